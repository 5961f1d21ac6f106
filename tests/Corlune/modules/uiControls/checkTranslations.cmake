# Runs lupdate over source folders into a copy of a translation file and
# fails when a user-visible text of the sources is missing from the file or
# is there without a translation (an id would show as it is written).
#   cmake -DLUPDATE=<lupdate> -DTS_FILE=<file.ts> -DWORK_DIR=<dir>
#         -DSOURCE_DIRS=<dir;dir> -P checkTranslations.cmake
file(MAKE_DIRECTORY ${WORK_DIR})
get_filename_component(name ${TS_FILE} NAME)
set(copy ${WORK_DIR}/${name})
file(COPY_FILE ${TS_FILE} ${copy})
execute_process(
    COMMAND ${LUPDATE} -locations none -no-obsolete ${SOURCE_DIRS} -ts ${copy}
    OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "lupdate failed (${result}):\n${output}${errors}")
endif()
string(REGEX MATCH "Found ([0-9]+) source text\\(s\\) \\(([0-9]+) new" found "${output}")
if(NOT found)
    message(FATAL_ERROR "lupdate reported no texts:\n${output}${errors}")
endif()
set(total ${CMAKE_MATCH_1})
set(new ${CMAKE_MATCH_2})
if(total EQUAL 0)
    message(FATAL_ERROR "lupdate found no source texts in ${SOURCE_DIRS}")
endif()
if(NOT new EQUAL 0)
    file(READ ${copy} updated)
    string(REGEX MATCHALL "<source>[^<]*</source>\n[ ]*<translation type=\"unfinished\">" missing "${updated}")
    message(FATAL_ERROR "${new} text(s) of the sources are missing from ${TS_FILE}:\n${missing}")
endif()
file(READ ${copy} updated)
string(REGEX MATCHALL "<source>[^<]*</source>\n[ ]*<translation( type=\"unfinished\")?></translation>" untranslated
       "${updated}")
if(untranslated)
    message(FATAL_ERROR "Text(s) of ${TS_FILE} without a translation:\n${untranslated}")
endif()
message(STATUS "${total} source text(s), all in ${name}")
