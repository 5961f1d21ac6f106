# The program is a stack of libraries. Each library belongs to one layer and
# may link (and so include) only libraries of lower layers; libraries of one
# layer stand beside each other and do not link each other. The check at the
# end of configuration refuses any other link, and a library's headers are
# reachable only by targets that link it, so an include in the wrong
# direction does not compile either.
#
# Layers, lowest first. A new module names its layer in
# qov_add_program_library(); a new layer goes into this list at its place.
set(QOV_LAYERS
    # our image libraries
    platformColour      # QovColour
    platformBase        # QovParameterTable, QovCodecs, QovTileSupport
    framework           # QovFramework
    operationContract   # QovPixelOperation
    engineOperations    # QovEngineOps, QovFilmOps
    correctionEngine    # QovCorrectionEngine
    # the program
    sharedLibrary       # UtilsDllztnv7: settings, logging, waits, widgets, zip
    programLink         # the link between our programs (main program, image saver)
    keys                # engine keys and program constants
    engineAdapter       # engine start, loading, dictionaries, image proxy
    calibration         # calibration modules of the open image
    processEngine       # the document engine and its tasks
    undo                # undo history and the program's undo steps
    presets             # preset storage, packs, import and export, controller
    controlBase         # what every engine-bound control is: its key, value, reset and memory
    controls            # shared widget kit
    services            # beside the interface chain: file dialogs, printing, file browser, online services
    productControls     # the product's own controls
    catalogueModels
    timeMachine         # the decades of film history, their list and the event overlay
    views               # image views and snapshots
    fileBrowser         # folder and recent-image models, thumbnail loaders, disk thumbnail cache
    dirView             # the file browser's folder tree, its scanner and volume observer
    snapshots           # snapshot strip, its list and the compare button
    filmStrip
    canvasTools
    masks
    settingsPanel
    mainWindow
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
    file(RELATIVE_PATH inRepository ${CMAKE_SOURCE_DIR} ${folder})
    target_include_directories(${target} PUBLIC ${root})
    # Also the relative form, for compiler launchers that make paths relative
    # to the build folder (ccache with base_dir).
    file(RELATIVE_PATH inBuild ${CMAKE_BINARY_DIR} ${root})
    target_compile_options(${target} PUBLIC
        "-fmacro-prefix-map=${root}/${name}/=${inRepository}/"
        "-fmacro-prefix-map=${inBuild}/${name}/=${inRepository}/")
endfunction()

# qov_add_program_library(<target> LAYER <layer> [SHARED]
#                         [FOLDERS <folder>...] [EXCLUDE <regex>...]
#                         [LINKS <library>...] [PRIVATE_LINKS <library>...])
#
# One library of the program from the sources of its folders (default: the
# current source folder; new files are built without editing a list). Each
# folder is exposed under its own name (see qov_expose_folder) and is a
# private include root of the library itself. LINKS are public: what the
# library's headers need; PRIVATE_LINKS only its sources.
function(qov_add_program_library target)
    cmake_parse_arguments(ARG "SHARED" "LAYER" "FOLDERS;EXCLUDE;LINKS;PRIVATE_LINKS" ${ARGN})
    if(NOT ARG_LAYER)
        message(FATAL_ERROR "${target}: qov_add_program_library needs a LAYER")
    endif()
    if(NOT ARG_FOLDERS)
        set(ARG_FOLDERS ${CMAKE_CURRENT_SOURCE_DIR})
    endif()
    set(folders)
    foreach(folder IN LISTS ARG_FOLDERS)
        cmake_path(ABSOLUTE_PATH folder NORMALIZE)
        list(APPEND folders ${folder})
    endforeach()
    set(ARG_FOLDERS ${folders})
    set(found_sources)
    foreach(folder IN LISTS ARG_FOLDERS)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS
            ${folder}/*.cpp ${folder}/*.h ${folder}/*.ui ${folder}/*.qrc)
        list(APPEND found_sources ${found})
    endforeach()
    # A folder belongs to one library: a subfolder that an earlier library
    # took (added before this one) is not compiled here again.
    get_property(claimed GLOBAL PROPERTY QOV_LIBRARY_FOLDERS)
    set(sources)
    foreach(source IN LISTS found_sources)
        set(own TRUE)
        foreach(other IN LISTS claimed)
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
    set_property(GLOBAL APPEND PROPERTY QOV_LIBRARY_FOLDERS ${ARG_FOLDERS})
    foreach(pattern IN LISTS ARG_EXCLUDE)
        list(FILTER sources EXCLUDE REGEX "${pattern}")
    endforeach()
    if(ARG_SHARED)
        add_library(${target} SHARED ${sources})
    else()
        add_library(${target} STATIC ${sources})
    endif()
    foreach(folder IN LISTS ARG_FOLDERS)
        qov_expose_folder(${target} ${folder})
        target_include_directories(${target} PRIVATE ${folder})
    endforeach()
    target_link_libraries(${target} PUBLIC ${ARG_LINKS} PRIVATE ${ARG_PRIVATE_LINKS})
    qov_set_layer(${target} ${ARG_LAYER})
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
endfunction()

# Checked once the whole project is configured, so links added later by any
# file are seen too.
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL qov_check_layers)
