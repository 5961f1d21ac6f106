# Project-wide compiler settings and small helpers shared by every target.

# The compiler cache serves every clone of the repository, wherever it lies:
# paths below the repository are hashed relative to the build folder, and the
# build folder itself is neither hashed nor written into the debug info.
# Precompiled headers are made during the build, just before the sources that
# use them: the sloppiness lets the cache take them (they hold no define or
# time of their own that the sources' hash would miss). The command that makes
# one also names it with -include, so the header made by the last build would
# look to the cache like one the command reads, and its old contents would be
# hashed: the launcher removes it first, and every clone hashes alike.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
    set(_qov_launcher ${CMAKE_BINARY_DIR}/tools/compilerCache)
    file(CONFIGURE OUTPUT ${_qov_launcher} CONTENT "#!/bin/sh
# The compiler through ccache, as every clone runs it (cmake/QovCommon.cmake).
previous=
for argument in \"$@\"; do
    if [ \"$previous\" = -o ]; then
        case \"$argument\" in *.gch | *.pch) rm -f \"$argument\" ;; esac
    fi
    previous=$argument
done
CCACHE_BASEDIR='${CMAKE_SOURCE_DIR}'
CCACHE_NOHASHDIR=true
CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
# Parts these results from those made while the relative source prefix map
# was wrong: ccache does not tell the two maps apart.
CCACHE_NAMESPACE=qov-relative-paths
export CCACHE_BASEDIR CCACHE_NOHASHDIR CCACHE_SLOPPINESS CCACHE_NAMESPACE
exec '${CCACHE_PROGRAM}' \"$@\"
" @ONLY)
    file(CHMOD ${_qov_launcher} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
        WORLD_READ WORLD_EXECUTE)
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

# Paths for the tests, benchmarks and tools of the build tree. A define that
# holds an absolute path differs between clones, so the compiler cache could
# not serve a clone at another path: such paths are defined relative to the
# build folder or the source tree instead, and found again at run time
# (QovBuildTree::path() of tools/buildTree/qovBuildTree.h).
add_library(QovBuildTree INTERFACE)
target_include_directories(QovBuildTree INTERFACE ${CMAKE_SOURCE_DIR}/tools/buildTree)

# qov_path_definitions(<target> <NAME> <path> [<NAME> <path>]...)
#
# Defines each NAME for <target>'s sources as its path, absolute in the build
# folder or the source tree (or a generator expression that names a build
# output, such as $<TARGET_FILE:...>), written "build:<path in the build
# folder>" or "source:<path in the source tree>"; links QovBuildTree.
function(qov_path_definitions target)
    set(pairs ${ARGN})
    list(LENGTH pairs count)
    math(EXPR odd "${count} % 2")
    if(odd OR count EQUAL 0)
        message(FATAL_ERROR "qov_path_definitions(${target}): takes pairs of a name and a path")
    endif()
    while(pairs)
        list(POP_FRONT pairs name path)
        if(path MATCHES "^\\$<")
            set(value "build:$<PATH:RELATIVE_PATH,${path},${CMAKE_BINARY_DIR}>")
        else()
            cmake_path(IS_PREFIX CMAKE_BINARY_DIR "${path}" NORMALIZE in_build)
            if(in_build)
                file(RELATIVE_PATH relative ${CMAKE_BINARY_DIR} ${path})
                set(value "build:${relative}")
            else()
                file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${path})
                set(value "source:${relative}")
            endif()
        endif()
        target_compile_definitions(${target} PRIVATE ${name}="${value}")
    endwhile()
    target_link_libraries(${target} PRIVATE QovBuildTree)
endfunction()

# qov_qt_same_in_every_clone(): what Qt adds to the build in a form that
# differs between clones, made the same in all of them; call it after
# find_package(Qt6).
# - rcc writes each file's modification time into the resource data it
#   generates, and a fresh clone's files are as new as the clone; above each
#   file's data it writes the file's absolute path in a comment, which the
#   cache hashes with the rest. rcc runs through a wrapper, for AUTORCC and
#   qt_add_resources alike, with a fixed time (SOURCE_DATE_EPOCH, one second
#   past 1970 unless the caller sets one: rcc takes 0 for no time and writes
#   the file's own), and the wrapper writes those paths relative to the build
#   folder or the source tree, so the generated sources are the same in every
#   clone and the compiler cache serves them too.
# - Qt's test module defines the absolute source and build folder of each test
#   (QT_TESTCASE_SOURCEDIR, QT_TESTCASE_BUILDDIR), which only QFINDTESTDATA
#   reads (no test of ours): they are left out, so every test compiles alike
#   in every clone and the tests can share one set of precompiled headers.
function(qov_qt_same_in_every_clone)
    if(TARGET Qt6::Test)
        get_target_property(definitions Qt6::Test INTERFACE_COMPILE_DEFINITIONS)
        list(FILTER definitions EXCLUDE REGEX "^QT_TESTCASE_(SOURCE|BUILD)DIR=")
        set_target_properties(Qt6::Test PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${definitions}")
    endif()
    if(NOT TARGET Qt6::rcc)
        return()
    endif()
    get_target_property(configurations Qt6::rcc IMPORTED_CONFIGURATIONS)
    set(real_rcc)
    foreach(configuration IN LISTS configurations)
        get_target_property(location Qt6::rcc IMPORTED_LOCATION_${configuration})
        if(location)
            set(real_rcc ${location})
        endif()
    endforeach()
    if(NOT real_rcc)
        get_target_property(real_rcc Qt6::rcc IMPORTED_LOCATION)
    endif()
    if(NOT real_rcc)
        message(FATAL_ERROR "qov_qt_same_in_every_clone: Qt's rcc was not found")
    endif()
    set(wrapper ${CMAKE_BINARY_DIR}/tools/rcc)
    file(CONFIGURE OUTPUT ${wrapper} CONTENT "#!/bin/sh
# Qt's rcc with a fixed time for the files it embeds, and the paths in its
# comments relative to this clone (cmake/QovCommon.cmake).
SOURCE_DATE_EPOCH=\${SOURCE_DATE_EPOCH:-1}
export SOURCE_DATE_EPOCH
output=
previous=
for argument in \"$@\"; do
    case \"$previous\" in -o | --output) output=$argument ;; esac
    case \"$argument\" in --output=*) output=\${argument#--output=} ;; esac
    previous=$argument
done
\"${real_rcc}\" \"$@\" || exit
case \"$output\" in
*.cpp) sed -i -e 's|^\\( *// \\)${CMAKE_BINARY_DIR}/|\\1<build>/|' -e 's|^\\( *// \\)${CMAKE_SOURCE_DIR}/|\\1|' \"$output\" ;;
esac
" @ONLY)
    file(CHMOD ${wrapper} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
        WORLD_READ WORLD_EXECUTE)
    set_target_properties(Qt6::rcc PROPERTIES IMPORTED_LOCATION ${wrapper})
    foreach(configuration IN LISTS configurations)
        set_target_properties(Qt6::rcc PROPERTIES IMPORTED_LOCATION_${configuration} ${wrapper})
    endforeach()
endfunction()
