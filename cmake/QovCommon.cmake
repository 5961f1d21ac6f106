# Project-wide compiler settings and small helpers shared by every target.

# The compiler cache serves every clone of the repository, wherever it lies:
# paths below the repository are hashed relative to the build folder, and the
# build folder itself is neither hashed nor written into the debug info.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
    # The namespace parts these results from those made while the relative
    # source prefix map was wrong: ccache does not tell the two maps apart.
    set(_qov_launcher ${CMAKE_COMMAND} -E env
        CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=true CCACHE_NAMESPACE=qov-relative-paths
        ${CCACHE_PROGRAM})
    set(CMAKE_C_COMPILER_LAUNCHER ${_qov_launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${_qov_launcher})
endif()

# Warnings are fixed in our code, not silenced. CI builds with QOV_WERROR=ON
# so a new warning fails there; local builds keep it off by default, so a
# compiler newer than Debian 12's (with warnings of its own) still builds.
add_compile_options(-Wall -Wextra)
option(QOV_WERROR "Treat compiler warnings as errors" OFF)
if(QOV_WERROR)
    add_compile_options(-Werror)
endif()
# Sanitizers for every target, in -fsanitize= form ("address,undefined",
# "thread"); set by the asan-ubsan and tsan presets that tools/check.sh uses.
set(QOV_SANITIZE "" CACHE STRING "Sanitizers for every target, e.g. address,undefined or thread")
if(QOV_SANITIZE)
    add_compile_options(-fsanitize=${QOV_SANITIZE} -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${QOV_SANITIZE})
    if(QOV_SANITIZE MATCHES "undefined")
        # Undefined behaviour stops the program, so the test that hits it fails.
        add_compile_options(-fno-sanitize-recover=undefined)
    endif()
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        # clang puts its sanitizer runtime into programs only (its shared
        # runtime starts too late for the system libraries that allocate while
        # loading), so a shared library's calls into it stay open until the
        # program is linked. -z undefs, placed after each library's own
        # --no-undefined, allows that in these builds only.
        string(APPEND CMAKE_SHARED_LIBRARY_CREATE_CXX_FLAGS " -Wl,-z,undefs")
    endif()
endif()

# Source paths in log and assertion lines are relative to the repository,
# which also lets ccache share results between checkouts.
# The relative forms are what the compiler sees behind ccache's base folder.
file(RELATIVE_PATH _qov_source_from_build ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
string(REGEX REPLACE "/$" "" _qov_source_from_build "${_qov_source_from_build}")
add_compile_options(-fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=
    -fmacro-prefix-map=${_qov_source_from_build}/=
    -fdebug-prefix-map=${CMAKE_BINARY_DIR}=.)

# Version of our image framework, written into each log header.
set(QOV_FRAMEWORK_VERSION "24.13.1.3")

# Build identity for the log header: branch and abbreviated commit.
find_package(Git QUIET)
set(QOV_GIT_BRANCH "unknown")
set(QOV_GIT_HASH "000000000")
if(GIT_FOUND AND EXISTS ${CMAKE_SOURCE_DIR}/.git)
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --abbrev-ref HEAD
        WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE _branch
        OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE _rc1)
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --short=9 HEAD
        WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE _hash
        OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE _rc2)
    if(_rc1 EQUAL 0 AND _branch)
        set(QOV_GIT_BRANCH "${_branch}")
    endif()
    if(_rc2 EQUAL 0 AND _hash)
        set(QOV_GIT_HASH "${_hash}")
    endif()
endif()

# qov_glob_sources(<var> <dir>...)
# Collects the C++ sources and headers below each folder. New files are picked
# up at the next build without editing any list.
function(qov_glob_sources var)
    set(result)
    foreach(dir IN LISTS ARGN)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS
            ${dir}/*.cpp ${dir}/*.h ${dir}/*.hpp ${dir}/*.ui)
        list(APPEND result ${found})
    endforeach()
    set(${var} ${result} PARENT_SCOPE)
endfunction()
