# Configures the layer-check fixture for one case and, when that succeeds,
# builds it; prints what CMake and the compiler said, and a last line
# "fixture configured: yes|no, built: yes|no" for the test to match.
#   cmake -DCASE=<case> -DSOURCE=<fixture> -DBINARY=<folder> -DLAYERS=<QovLayers.cmake> -P runFixture.cmake
file(REMOVE_RECURSE ${BINARY})
execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BINARY} -G Ninja
            -DQOV_FIXTURE_CASE=${CASE} -DQOV_LAYERS_MODULE=${LAYERS}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE configured)
message("${out}${err}")
set(built 1)
if(configured EQUAL 0)
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY}
        OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE built)
    message("${out}${err}")
endif()
set(configuredText no)
set(builtText no)
if(configured EQUAL 0)
    set(configuredText yes)
endif()
if(built EQUAL 0)
    set(builtText yes)
endif()
message("fixture configured: ${configuredText}, built: ${builtText}")
