# The program is a stack of libraries. Each library belongs to one layer and
# may link (and so include) only libraries of lower layers; libraries of one
# layer stand beside each other and do not link each other. The check at the
# end of configuration refuses any other link, and a library's headers are
# reachable only by targets that link it, so an include in the wrong
# direction does not compile either.
#
# Layers, lowest first. A new module names its layer in
# qov_add_program_library(); a new layer goes into this list at its place,
# and into the map of docs/ARCHITECTURE.md, which a test checks.
set(QOV_LAYERS
    # our image libraries
    platformColour      # QovColour
    platformBase        # QovParameterTable, QovCodecs, QovTileSupport
    framework           # QovFramework
    operationContract   # QovPixelOperation
    engineOperations    # QovEngineOps, QovFilmOps
    correctionEngine    # QovCorrectionEngine
    # the program
    sharedLibrary       # UtilsDllztnv7: settings, logging, waits, zip, resources
    sharedWidgets       # UtilsWidgetsztnv7: base widgets, dialogs, style, crash reports, network
    programLink         # the link between our programs (main program, image saver)
    keys                # engine keys and program constants
    engineAdapter       # engine start, loading, dictionaries, image proxy
    calibration         # calibration modules of the open image
    processEngine       # the document engine and its tasks
    undo                # undo history and the program's undo steps
    presets             # preset storage, packs, import and export, controller
    controlBase         # what every engine-bound control is: its key, value, reset and memory
    controls            # shared widget kit
    services            # beside the interface chain: printing and the print manager, the save dialog,
                        # background saving, online services, the welcome pages
    productControls     # the product's own controls
    catalogueModels     # combo lists and models, film-strip proxies, preset information
    timeMachine         # the decades of film history, their list and the event overlay
    views               # scenes, views, zoom, split compare, navigator, histogram
    fileBrowser         # folder and recent-image models, thumbnail loaders, disk thumbnail cache
    dirView             # the file browser's folder tree, its scanner and volume observer
    snapshots           # snapshot strip, its list and the compare button
    filmStrip           # every look as thumbnails of the photo
    canvasTools         # the on-canvas tools and their host
    masks               # tone curves and luminosity masks
    settingsPanel       # the adjustment palettes
    mainWindow          # the editor window
    shell)              # the application: start-up, command line, forwarding

set_property(GLOBAL PROPERTY QOV_LAYERED_TARGETS "")

# qov_set_layer(<target> <layer>): puts an existing target into a layer.
function(qov_set_layer target layer)
    list(FIND QOV_LAYERS ${layer} rank)
    if(rank EQUAL -1)
        message(FATAL_ERROR "${target}: unknown layer '${layer}' (cmake/QovLayers.cmake lists the layers)")
    endif()
    set_property(TARGET ${target} PROPERTY QOV_LAYER ${layer})
    set_property(TARGET ${target} PROPERTY QOV_LAYER_RANK ${rank})
    set_property(GLOBAL APPEND PROPERTY QOV_LAYERED_TARGETS ${target})
endfunction()

# qov_expose_folder(<target> <folder>): makes the source folder <folder>
# (absolute) includable as <name/...>, name being its last path element, by
# <target> and by every target that links it, and by nothing else. The
# folder is reached through a link in the build tree; assertion and log
# lines still name the file by its path in the repository.
function(qov_expose_folder target folder)
    set(root ${CMAKE_BINARY_DIR}/exposedHeaders/${target})
    get_filename_component(name ${folder} NAME)
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${folder} ${root}/${name} SYMBOLIC)
    set_property(TARGET ${target} APPEND PROPERTY QOV_EXPOSED_FOLDERS ${folder})
    file(RELATIVE_PATH inRepository ${CMAKE_SOURCE_DIR} ${folder})
    target_include_directories(${target} PUBLIC ${root})
    # Also the relative form, for compiler launchers that make paths relative
    # to the build folder (ccache with base_dir).
    file(RELATIVE_PATH inBuild ${CMAKE_BINARY_DIR} ${root})
    target_compile_options(${target} PUBLIC
        "-fmacro-prefix-map=${root}/${name}/=${inRepository}/"
        "-fmacro-prefix-map=${inBuild}/${name}/=${inRepository}/")
endfunction()

# The sources below <folder> that no folder taken before (by any library)
# holds: a folder belongs to one library, so a subfolder with a library of
# its own, added earlier, is not compiled again here. Takes <folder> for
# the libraries that come after.
function(_qov_take_folder_sources out folder)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
        ${folder}/*.cpp ${folder}/*.h ${folder}/*.ui ${folder}/*.qrc)
    get_property(taken GLOBAL PROPERTY QOV_LIBRARY_FOLDERS)
    set(sources)
    foreach(source IN LISTS found)
        set(own TRUE)
        foreach(other IN LISTS taken)
            string(FIND "${source}" "${other}/" at)
            if(at EQUAL 0)
                set(own FALSE)
                break()
            endif()
        endforeach()
        if(own)
            list(APPEND sources ${source})
        endif()
    endforeach()
    set_property(GLOBAL APPEND PROPERTY QOV_LIBRARY_FOLDERS ${folder})
    set(${out} ${sources} PARENT_SCOPE)
endfunction()

# Makes <folder> one of <target>'s folders: its headers includable (as
# <name/...>, or through the given include roots below it), the folder a
# private include root, and the folder on the target's list QOV_FOLDERS,
# which the architecture map reads.
function(_qov_attach_folder target folder)
    set(roots ${ARGN})
    if(NOT roots)
        set(roots ${folder})
    endif()
    foreach(root IN LISTS roots)
        qov_expose_folder(${target} ${root})
        target_include_directories(${target} PRIVATE ${root})
    endforeach()
    set_property(TARGET ${target} APPEND PROPERTY QOV_FOLDERS ${folder})
endfunction()

# qov_add_program_library(<target> LAYER <layer> [SHARED]
#                         [INCLUDE_ROOTS <subfolder>...] [EXCLUDE <regex>...]
#                         [LINKS <library>...] [PRIVATE_LINKS <library>...])
#
# One library of the program from the sources of the current source folder
# and its subfolders (new files are built without editing a list). Another
# folder joins the library with qov_add_library_folder() in a CMakeLists.txt
# of its own, so the folder a file sits in tells its library. The folder is
# exposed under its own name (see qov_expose_folder) and is a private include
# root of the library itself; with INCLUDE_ROOTS, those subfolders are, each
# under its own name, instead. LINKS are public: what the library's headers
# need; PRIVATE_LINKS only its sources.
function(qov_add_program_library target)
    cmake_parse_arguments(ARG "SHARED" "LAYER" "INCLUDE_ROOTS;EXCLUDE;LINKS;PRIVATE_LINKS" ${ARGN})
    if(ARG_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "qov_add_program_library: ${target} does not take '${ARG_UNPARSED_ARGUMENTS}'\n"
            "  a library is made from its own folder; another folder joins it with qov_add_library_folder()")
    endif()
    if(NOT ARG_LAYER)
        message(FATAL_ERROR "${target}: qov_add_program_library needs a LAYER")
    endif()
    set(folder ${CMAKE_CURRENT_SOURCE_DIR})
    _qov_take_folder_sources(sources ${folder})
    foreach(pattern IN LISTS ARG_EXCLUDE)
        list(FILTER sources EXCLUDE REGEX "${pattern}")
    endforeach()
    if(ARG_SHARED)
        add_library(${target} SHARED ${sources})
    else()
        add_library(${target} STATIC ${sources})
    endif()
    list(TRANSFORM ARG_INCLUDE_ROOTS PREPEND ${folder}/)
    _qov_attach_folder(${target} ${folder} ${ARG_INCLUDE_ROOTS})
    target_link_libraries(${target} PUBLIC ${ARG_LINKS} PRIVATE ${ARG_PRIVATE_LINKS})
    qov_set_layer(${target} ${ARG_LAYER})
endfunction()

# qov_add_library_folder(<target>)
#
# Joins the current source folder to <target>, a library made before by
# qov_add_program_library() in another folder: its sources are built into
# that library and its headers are included as <name/...>, as the library's
# own folder's are. The top CMakeLists.txt adds such a folder right after
# its library's.
function(qov_add_library_folder target)
    set(folder ${CMAKE_CURRENT_SOURCE_DIR})
    if(ARGN)
        message(FATAL_ERROR "qov_add_library_folder: takes only the library, not '${ARGN}'\n"
            "  ${folder} joins ${target}")
    endif()
    if(NOT TARGET ${target})
        message(FATAL_ERROR "qov_add_library_folder: ${target} is not made yet\n"
            "  ${folder} joins it; add the folder after the library's own")
    endif()
    get_target_property(layer ${target} QOV_LAYER)
    if(NOT layer)
        message(FATAL_ERROR "qov_add_library_folder: ${target} is not a library of the layers\n"
            "  ${folder} joins it")
    endif()
    get_property(taken GLOBAL PROPERTY QOV_LIBRARY_FOLDERS)
    foreach(other IN LISTS taken)
        string(FIND "${folder}/" "${other}/" at)
        if(at EQUAL 0)
            message(FATAL_ERROR "qov_add_library_folder: a library builds this folder already\n"
                "  ${other} holds ${folder}, which cannot join ${target}")
        endif()
    endforeach()
    _qov_take_folder_sources(sources ${folder})
    target_sources(${target} PRIVATE ${sources})
    _qov_attach_folder(${target} ${folder})
endfunction()

# The direct links of a target, with generator expressions such as
# $<LINK_ONLY:...> stripped.
function(_qov_direct_links target out)
    set(links)
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
        get_target_property(found ${target} ${property})
        if(found)
            foreach(lib IN LISTS found)
                string(REGEX REPLACE "^\\$<[A-Z_]+:(.*)>$" "\\1" lib "${lib}")
                list(APPEND links ${lib})
            endforeach()
        endif()
    endforeach()
    list(REMOVE_DUPLICATES links)
    set(${out} ${links} PARENT_SCOPE)
endfunction()

# Fails configuration when a layered target links a layered target of its
# own or a higher layer.
function(qov_check_layers)
    get_property(targets GLOBAL PROPERTY QOV_LAYERED_TARGETS)
    set(errors)
    foreach(target IN LISTS targets)
        get_target_property(rank ${target} QOV_LAYER_RANK)
        get_target_property(layer ${target} QOV_LAYER)
        _qov_direct_links(${target} links)
        foreach(lib IN LISTS links)
            if(NOT TARGET ${lib})
                continue()
            endif()
            get_target_property(aliased ${lib} ALIASED_TARGET)
            if(aliased)
                set(lib ${aliased})
            endif()
            get_target_property(libRank ${lib} QOV_LAYER_RANK)
            if(libRank STREQUAL "libRank-NOTFOUND")
                continue()
            endif()
            if(NOT libRank LESS rank)
                get_target_property(libLayer ${lib} QOV_LAYER)
                list(APPEND errors "${target} (layer ${layer}) must not link ${lib} (layer ${libLayer}): a library links only lower layers")
            endif()
        endforeach()
    endforeach()
    if(errors)
        list(JOIN errors "\n  " text)
        message(FATAL_ERROR "Links against the layer order:\n  ${text}")
    endif()
    _qov_check_exposed_folders(${targets})
endfunction()

# Fails configuration when a library exposes a folder that holds a folder of
# a library of a higher layer: that library's headers would be reachable,
# through the lower one's include root, by the lower library and everything
# that links it, and an include against the layer order would compile.
function(_qov_check_exposed_folders)
    set(errors)
    foreach(target IN LISTS ARGN)
        get_target_property(rank ${target} QOV_LAYER_RANK)
        get_target_property(roots ${target} QOV_EXPOSED_FOLDERS)
        if(NOT roots)
            continue()
        endif()
        foreach(other IN LISTS ARGN)
            if(other STREQUAL target)
                continue()
            endif()
            get_target_property(otherRank ${other} QOV_LAYER_RANK)
            get_target_property(folders ${other} QOV_FOLDERS)
            if(NOT otherRank GREATER rank OR NOT folders)
                continue()
            endif()
            foreach(root IN LISTS roots)
                foreach(folder IN LISTS folders)
                    string(FIND "${folder}/" "${root}/" at)
                    if(at EQUAL 0)
                        get_target_property(layer ${target} QOV_LAYER)
                        get_target_property(otherLayer ${other} QOV_LAYER)
                        file(RELATIVE_PATH shownRoot ${CMAKE_SOURCE_DIR} ${root})
                        file(RELATIVE_PATH shownFolder ${CMAKE_SOURCE_DIR} ${folder})
                        list(APPEND errors "${target} (layer ${layer}) exposes ${shownRoot}, which holds ${shownFolder} of ${other} (layer ${otherLayer}): a library's folders sit outside those of the libraries below it")
                    endif()
                endforeach()
            endforeach()
        endforeach()
    endforeach()
    if(errors)
        list(JOIN errors "\n  " text)
        message(FATAL_ERROR "Headers reachable against the layer order:\n  ${text}")
    endif()
endfunction()

# The targets that <directory> and its subdirectories make.
function(_qov_targets_below directory out)
    get_property(found DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
    foreach(subdirectory IN LISTS subdirectories)
        _qov_targets_below(${subdirectory} more)
        list(APPEND found ${more})
    endforeach()
    set(${out} ${found} PARENT_SCOPE)
endfunction()

# Writes the map of the layers for the check of docs/ARCHITECTURE.md:
# <build>/architecture/layerMap.json holds the layers, lowest first, each
# layered library in layer order with its layer, its kind and its folders
# (relative to the source tree), and the names of all the build's targets.
function(qov_write_layer_map)
    get_property(targets GLOBAL PROPERTY QOV_LAYERED_TARGETS)
    set(layers "[]")
    set(libraries "[]")
    set(layerIndex 0)
    set(libraryIndex 0)
    foreach(layer IN LISTS QOV_LAYERS)
        string(JSON layers SET "${layers}" ${layerIndex} "\"${layer}\"")
        math(EXPR layerIndex "${layerIndex} + 1")
        foreach(target IN LISTS targets)
            get_target_property(targetLayer ${target} QOV_LAYER)
            if(NOT targetLayer STREQUAL layer)
                continue()
            endif()
            get_target_property(folders ${target} QOV_FOLDERS)
            if(NOT folders)
                get_target_property(folders ${target} SOURCE_DIR)
            endif()
            get_target_property(kind ${target} TYPE)
            set(entry "{}")
            string(JSON entry SET "${entry}" name "\"${target}\"")
            string(JSON entry SET "${entry}" layer "\"${layer}\"")
            string(JSON entry SET "${entry}" kind "\"${kind}\"")
            set(folderList "[]")
            set(folderIndex 0)
            foreach(folder IN LISTS folders)
                file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${folder})
                string(JSON folderList SET "${folderList}" ${folderIndex} "\"${folder}\"")
                math(EXPR folderIndex "${folderIndex} + 1")
            endforeach()
            string(JSON entry SET "${entry}" folders "${folderList}")
            string(JSON libraries SET "${libraries}" ${libraryIndex} "${entry}")
            math(EXPR libraryIndex "${libraryIndex} + 1")
        endforeach()
    endforeach()
    _qov_targets_below(${CMAKE_SOURCE_DIR} all)
    list(SORT all)
    list(TRANSFORM all PREPEND "\"")
    list(TRANSFORM all APPEND "\"")
    list(JOIN all ", " names)
    set(map "{}")
    string(JSON map SET "${map}" layers "${layers}")
    string(JSON map SET "${map}" libraries "${libraries}")
    string(JSON map SET "${map}" targets "[${names}]")
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/architecture/layerMap.json CONTENT "${map}\n" @ONLY)
endfunction()

# Checked and written once the whole project is configured, so links and
# folders added later by any file are seen too.
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL qov_check_layers)
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL qov_write_layer_map)
