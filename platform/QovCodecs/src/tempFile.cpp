// The temporary files of saves: made beside the destination, so the final rename stays on one
// file system (fileReplacement.h puts them in place).
//
// Temporary files are named ".<name>.qovsave-<pid>-XXXXXX<suffix>": a save killed half-way leaves
// one behind, and the next save into that folder removes those whose process has ended; the
// record of saves under way (saveRecord.h) lets a later start remove it wherever it is.

#include "codecInternal.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Qov::Codecs::Internal {

namespace {

constexpr char kTempMarker[] = ".qovsave-";

// The process that made a temporary file of ours, or 0 when `name` is none of ours.
pid_t tempFileOwner(const std::string& name)
{
    if (name.empty() || name[0] != '.')
        return 0;
    const size_t marker = name.rfind(kTempMarker);
    if (marker == std::string::npos)
        return 0;
    const char* digits = name.c_str() + marker + sizeof(kTempMarker) - 1;
    char* end = nullptr;
    const long pid = std::strtol(digits, &end, 10);
    return end != digits && *end == '-' && pid > 0 ? pid_t(pid) : 0;
}

// Removes the temporary files of saves in `folder` whose process no longer runs.
void removeLeftovers(const std::string& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        const pid_t owner = tempFileOwner(entry->d_name);
        if (owner == 0 || owner == ::getpid() || ::kill(owner, 0) == 0 || errno != ESRCH)
            continue;
        const std::string leftover = folder + "/" + entry->d_name;
        struct stat info;
        if (::lstat(leftover.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid())
            ::unlink(leftover.c_str());
    }
    ::closedir(dir);
}

} // namespace

std::string fileSuffix(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = path.find_last_of('.');
    return dot == std::string::npos || dot < nameStart ? std::string() : path.substr(dot);
}

CStatus createTempBeside(const std::string& path, const std::string& suffix, std::string& temp, int& fd)
{
    // The temporary file sits in the destination folder so the final rename stays on one file system.
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    removeLeftovers(folder);
    const std::string prefix = folder + "/." + name + kTempMarker + std::to_string(::getpid()) + "-";
    const std::string wanted = prefix + "XXXXXX" + suffix;
    std::vector<char> pattern(wanted.begin(), wanted.end());
    pattern.push_back('\0');
    // Recorded first: a kill at any later moment leaves a file the record names.
    const std::string entry = recordSaveStart(prefix);
    fd = ::mkostemps(pattern.data(), int(suffix.size()), O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        recordSaveTemp(entry, std::string());
        return CStatus::failure(EStatusCode::WriteFailed,
                                "cannot create a temporary file beside " + path + ": " + std::strerror(error));
    }
    temp.assign(pattern.data());
    recordSaveTemp(entry, temp);
    return CStatus::success();
}

} // namespace Qov::Codecs::Internal
