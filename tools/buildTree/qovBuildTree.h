#pragma once

// Where a test, benchmark or tool of the build tree finds the build folder and the source tree at
// run time. The build hands them paths as "build:<path>" or "source:<path>" (relative to the
// build folder or the source tree, qov_path_definitions in cmake/QovCommon.cmake) rather than
// as absolute paths, so that every clone compiles the same text and the compiler cache serves
// a clone at any path. The build folder is the nearest folder at or above the running program
// that holds CMakeCache.txt; the source tree is the one that cache was configured from.
// Plain C++; with Qt at hand, qPath() gives a QString.

#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

#if __has_include(<QString>)
#include <QString>
#endif

namespace QovBuildTree {

namespace Detail {

inline std::string parentOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos || slash == 0 ? std::string() : path.substr(0, slash);
}

inline std::string runningProgram()
{
    char buffer[4096];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    return length > 0 ? std::string(buffer, size_t(length)) : std::string();
}

inline std::string findBuildFolder()
{
    for (std::string folder = parentOf(runningProgram()); !folder.empty(); folder = parentOf(folder)) {
        if (std::ifstream(folder + "/CMakeCache.txt"))
            return folder;
    }
    return {};
}

inline std::string readSourceFolder(const std::string& buildFolder)
{
    std::ifstream cache(buildFolder + "/CMakeCache.txt");
    const std::string_view key = "CMAKE_HOME_DIRECTORY:INTERNAL=";
    for (std::string line; std::getline(cache, line);) {
        if (line.compare(0, key.size(), key) == 0)
            return line.substr(key.size());
    }
    return {};
}

} // namespace Detail

// The build folder the running program belongs to; empty outside a build tree.
inline const std::string& buildFolder()
{
    static const std::string folder = Detail::findBuildFolder();
    return folder;
}

// The source tree that build folder was configured from; empty outside a build tree.
inline const std::string& sourceFolder()
{
    static const std::string folder = Detail::readSourceFolder(buildFolder());
    return folder;
}

// "build:bin/x" and "source:tests/data" made absolute; any other path as it is. Outside a build
// tree the path stays relative (to the working folder), never a folder from the root.
inline std::string path(std::string_view named)
{
    const auto under = [](const std::string& folder, std::string_view rest) {
        return folder.empty() ? std::string(rest) : folder + "/" + std::string(rest);
    };
    constexpr std::string_view build = "build:";
    constexpr std::string_view source = "source:";
    if (named.substr(0, build.size()) == build)
        return under(buildFolder(), named.substr(build.size()));
    if (named.substr(0, source.size()) == source)
        return under(sourceFolder(), named.substr(source.size()));
    return std::string(named);
}

#if __has_include(<QString>)
inline QString qPath(std::string_view named)
{
    return QString::fromStdString(path(named));
}
#endif

} // namespace QovBuildTree
