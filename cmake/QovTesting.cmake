# qov_add_qtest(<name> SOURCES <files...> [LIBS <targets...>] [TIMEOUT <s>] [GUI])
#
# Builds one Qt Test executable and registers it with CTest. Each test runs
# headless (offscreen platform) and makes its own temporary HOME and XDG
# folders through QovTestSupport's QOV_TEST_MAIN. Files a test leaves for
# people to look at (the images of a failed comparison) go to
# build/tests/output/<name>, named by QOV_TEST_OUTPUT_DIR.
function(qov_add_qtest name)
    cmake_parse_arguments(ARG "GUI" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE QovTestSupport Qt6::Test ${ARG_LIBS})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
    add_test(NAME ${name} COMMAND ${name})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    set_tests_properties(${name} PROPERTIES
        TIMEOUT ${ARG_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QOV_TEST_DATA_DIR=${CMAKE_SOURCE_DIR}/tests/data;QOV_TEST_OUTPUT_DIR=${CMAKE_BINARY_DIR}/tests/output/${name}")
endfunction()
