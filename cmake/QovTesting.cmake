# qov_add_qtest(<name> SOURCES <files...> [LIBS <targets...>] [LABELS <labels...>]
#               [TIMEOUT <s>] [GUI])
#
# Builds one Qt Test executable and registers it with CTest. Each test runs
# headless (offscreen platform) and makes its own temporary HOME and XDG
# folders through QovTestSupport's QOV_TEST_MAIN. Files a test leaves for
# people to look at (the images of a failed comparison) go to
# build/tests/output/<name>, named by QOV_TEST_OUTPUT_DIR.
#
# Each test is labelled with what it tests, from its folder: tests under
# tests/platform/<Lib>/ get <Lib>, under tests/Corlune/modules/<module>/ or
# tests/modules/<module>/ get <module>, any other the first folder below
# tests/. `ctest -L 'QovFramework|processEngine'` runs those groups. LABELS
# adds labels of its own, for tests that belong to a group across folders.

# Sanitizer builds run several times slower; their presets raise this factor
# on every test's timeout.
set(QOV_TEST_TIMEOUT_SCALE 1 CACHE STRING "Factor applied to every test's timeout")

function(qov_test_label out dir)
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/tests ${dir})
    if(rel MATCHES "^(platform|modules|Corlune/modules)/([^/]+)")
        set(${out} ${CMAKE_MATCH_2} PARENT_SCOPE)
    elseif(rel MATCHES "^([^/]+)")
        set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
    else()
        set(${out} tests PARENT_SCOPE)
    endif()
endfunction()

function(qov_add_qtest name)
    cmake_parse_arguments(ARG "GUI" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE QovTestSupport Qt6::Test ${ARG_LIBS})
    qov_use_test_precompiled_headers(${name})
    if(QOV_SANITIZE MATCHES "thread")
        # ThreadSanitizer cannot see Qt's event-queue lock; this tells it.
        target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tools/sanitizers/tsanQtHandoff.cpp)
    endif()
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
    add_test(NAME ${name} COMMAND ${name})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    math(EXPR ARG_TIMEOUT "${ARG_TIMEOUT} * ${QOV_TEST_TIMEOUT_SCALE}")
    qov_test_label(label ${CMAKE_CURRENT_SOURCE_DIR})
    set_tests_properties(${name} PROPERTIES
        TIMEOUT ${ARG_TIMEOUT}
        LABELS "${label};${ARG_LABELS}"
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QOV_TEST_DATA_DIR=${CMAKE_SOURCE_DIR}/tests/data;QOV_TEST_OUTPUT_DIR=${CMAKE_BINARY_DIR}/tests/output/${name}")
endfunction()
