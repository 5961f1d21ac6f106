# ztnv7core: everything of the main program but its entry point, as a static
# library that the program ztnv7 and its tests link. Sources are collected
# from the program's module folders; a new file there is built without
# editing a list. Add a folder here when a new module folder appears.

set(ZTNV7_CORE_FOLDERS
    modules/vqStandalone
    modules/vqFileSaveDialog
    modules/vqPresets
    modules/FilmStrip
    modules/vqCorrection
    modules/vqCrop
    modules/vqHorizon
    modules/vqVignetting
    modules/vqUiControls
    modules/imageSaver/protocolApi
    modules/backgroundImageSaver
    modules/keys
    Corlune/modules/correctionEngine
    Corlune/modules/processEngine
    Corlune/modules/uiControls
    Corlune/modules/controls
    Corlune/modules/toneCurves
    Corlune/modules/luminosityMask
    Corlune/modules/undo
    Corlune/modules/fileBrowser
    Corlune/modules/dirView
    Corlune/modules/interprocessApi
    Corlune/modules/printing/printsender
    Corlune/modules/caf
    Corlune/modules/downloadManager
    Corlune/modules/checkForUpdate
    Corlune/modules/mixpanelStatisticSender
    Corlune/modules/crashReporter)

set(_core_dirs)
foreach(folder IN LISTS ZTNV7_CORE_FOLDERS)
    list(APPEND _core_dirs ${CMAKE_SOURCE_DIR}/${folder})
endforeach()
qov_glob_sources(ZTNV7_CORE_SOURCES ${_core_dirs})
# The program's entry point is not part of the library.
list(FILTER ZTNV7_CORE_SOURCES EXCLUDE REGEX "/main\\.cpp$")
file(GLOB_RECURSE ZTNV7_CORE_RESOURCES CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/modules/*.qrc)

if(ZTNV7_CORE_SOURCES)
    add_library(ztnv7core STATIC ${ZTNV7_CORE_SOURCES} ${ZTNV7_CORE_RESOURCES})
    target_include_directories(ztnv7core PUBLIC
        ${CMAKE_SOURCE_DIR}/modules
        ${CMAKE_SOURCE_DIR}/Corlune/modules)
    target_link_libraries(ztnv7core PUBLIC
        UtilsDllztnv7
        Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Network Qt6::Xml Qt6::Svg Qt6::SvgWidgets Qt6::PrintSupport)
    foreach(platformLib QovFramework QovCorrectionEngine QovParameterTable)
        if(TARGET ${platformLib})
            target_link_libraries(ztnv7core PUBLIC ${platformLib})
        endif()
    endforeach()
endif()
