# Precompiled headers: the Qt and standard headers that nearly every source of
# the libraries, programs and tests that use Qt's widgets includes are compiled
# once per target, and once for all the tests, instead of once per source
# file. A target's set holds only headers of what it links (Qt Core, Gui,
# Widgets, Test, the image framework), so no source sees a header its library
# could not include: the layer rules stand (a module includes only the layers
# below it, tests/layerCheck). The sets are given at the end of configuration,
# when every link is known.
#
# QOV_PRECOMPILED_HEADERS=OFF compiles every source without them, which also
# shows a source that forgot an include the set holds for it.

option(QOV_PRECOMPILED_HEADERS "Precompile the Qt and standard headers the program's libraries and tests share" ON)

set(QOV_PCH_STANDARD <algorithm> <array> <functional> <map> <memory> <mutex> <optional> <set> <string> <utility>
    <vector>)
set(QOV_PCH_CORE <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QList> <QMap>
    <QMetaType> <QObject> <QPointer> <QSet> <QString> <QStringList> <QTimer> <QUuid> <QVariant>)
set(QOV_PCH_GUI <QColor> <QFont> <QIcon> <QImage> <QMouseEvent> <QPainter> <QPixmap>)
set(QOV_PCH_WIDGETS <QAction> <QApplication> <QComboBox> <QHBoxLayout> <QLabel> <QMenu> <QPushButton> <QScrollBar>
    <QToolButton> <QVBoxLayout> <QWidget>)
set(QOV_PCH_FRAMEWORK <Qov/Dictionary.h> <Qov/Value.h> <Qov/ValueArray.h>)
set(QOV_PCH_TEST <QSignalSpy> <QTest>)

# Targets with fewer sources than this compile faster without a header set of
# their own (making the set costs about what two sources cost).
set(QOV_PCH_MIN_SOURCES 4)

set_property(GLOBAL PROPERTY QOV_PCH_TEST_TARGETS "")

# The targets whose headers <target>'s sources can include, into <out>: what it
# links itself, and what those pass on to their users (not what they only link).
function(_qov_link_closure target out)
    set(seen)
    set(pending ${target})
    set(first TRUE)
    while(pending)
        list(POP_FRONT pending current)
        if(NOT TARGET ${current} OR current IN_LIST seen)
            continue()
        endif()
        list(APPEND seen ${current})
        get_target_property(aliased ${current} ALIASED_TARGET)
        if(aliased)
            list(APPEND pending ${aliased})
        endif()
        if(first)
            set(properties LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
            set(first FALSE)
        else()
            set(properties INTERFACE_LINK_LIBRARIES)
        endif()
        foreach(property IN LISTS properties)
            get_target_property(links ${current} ${property})
            if(NOT links)
                continue()
            endif()
            foreach(link IN LISTS links)
                if(link MATCHES "^\\$<")
                    continue() # $<LINK_ONLY:...> and other conditions pass no headers on
                endif()
                list(APPEND pending ${link})
            endforeach()
        endforeach()
    endwhile()
    set(${out} ${seen} PARENT_SCOPE)
endfunction()

# The header set of <target> by what it links, into <out>.
function(_qov_pch_headers target out)
    _qov_link_closure(${target} closure)
    set(headers ${QOV_PCH_STANDARD})
    foreach(module CORE GUI WIDGETS)
        string(TOLOWER ${module} lower)
        string(SUBSTRING ${lower} 0 1 first)
        string(TOUPPER ${first} first)
        string(SUBSTRING ${lower} 1 -1 rest)
        if("Qt6::${first}${rest}" IN_LIST closure)
            list(APPEND headers ${QOV_PCH_${module}})
        endif()
    endforeach()
    if("QovFramework" IN_LIST closure)
        list(APPEND headers ${QOV_PCH_FRAMEWORK})
    endif()
    if("Qt6::Test" IN_LIST closure)
        list(APPEND headers ${QOV_PCH_TEST})
    endif()
    set(${out} ${headers} PARENT_SCOPE)
endfunction()

# Registers a test for the tests' shared header set (qov_add_qtest calls it).
function(qov_use_test_precompiled_headers target)
    set_property(GLOBAL APPEND PROPERTY QOV_PCH_TEST_TARGETS ${target})
endfunction()

function(qov_apply_precompiled_headers)
    if(NOT QOV_PRECOMPILED_HEADERS)
        return()
    endif()
    get_property(tests GLOBAL PROPERTY QOV_PCH_TEST_TARGETS)
    # Every library and program of the build with sources enough, each its own set.
    _qov_targets_below(${CMAKE_SOURCE_DIR} targets)
    foreach(target IN LISTS targets)
        get_target_property(kind ${target} TYPE)
        if(NOT kind MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$"
           OR target IN_LIST tests)
            continue()
        endif()
        get_target_property(sources ${target} SOURCES)
        list(FILTER sources INCLUDE REGEX "\\.cpp$")
        list(LENGTH sources count)
        if(count LESS QOV_PCH_MIN_SOURCES)
            continue()
        endif()
        # The sets pay off where Qt's widget headers are read; the image libraries below read no
        # more than Qt Core (and gcc 12 warns falsely of array bounds in one with a set of headers).
        _qov_link_closure(${target} closure)
        if(NOT "Qt6::Widgets" IN_LIST closure)
            continue()
        endif()
        _qov_pch_headers(${target} headers)
        target_precompile_headers(${target} PRIVATE ${headers})
    endforeach()
    # The tests share one set, compiled once by a target of their own that
    # links what every test links.
    if(tests AND TARGET QovTestSupport)
        file(WRITE ${CMAKE_BINARY_DIR}/precompiledHeaders/testHeaders.cpp
            "// Compiles the tests' precompiled headers once (cmake/QovPrecompiledHeaders.cmake).\n")
        add_library(QovTestPrecompiledHeaders OBJECT ${CMAKE_BINARY_DIR}/precompiledHeaders/testHeaders.cpp)
        target_link_libraries(QovTestPrecompiledHeaders PRIVATE QovTestSupport Qt6::Test)
        set_target_properties(QovTestPrecompiledHeaders PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
        _qov_pch_headers(QovTestPrecompiledHeaders headers)
        target_precompile_headers(QovTestPrecompiledHeaders PRIVATE ${headers})
        foreach(test IN LISTS tests)
            target_precompile_headers(${test} REUSE_FROM QovTestPrecompiledHeaders)
        endforeach()
    endif()
endfunction()

cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL qov_apply_precompiled_headers)
