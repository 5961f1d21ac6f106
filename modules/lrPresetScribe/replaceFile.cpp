/*
 * Replaces a file in one step by writing a temporary file beside it and renaming that over the
 * target. The path yields a hidden name pattern, the lines go through the open descriptor one
 * after another, and a single flag carries the first failure down to the cleanup.
 */
#include "replaceFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>

namespace LrPresetScribe {

namespace {

bool writeAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
        // An interrupted call wrote nothing, so the same range is tried again.
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += static_cast<size_t>(written);
    }
    return true;
}

std::string temporaryPattern(const std::string& path)
{
    const size_t slash = path.rfind('/');
    // "presets/a.lua" becomes "presets/.a.lua.XXXXXX" and "a.lua" becomes "./.a.lua.XXXXXX".
    // Sharing the folder keeps the final rename within one file system.
    const std::string folder = slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Hidden, so a host listing the folder's presets does not pick it up half-written.
    return folder + "." + name + ".XXXXXX";
}

} // namespace

EReplaceResult replaceFile(const std::string& path, const std::vector<std::string>& lines)
{
    std::string temporary = temporaryPattern(path);
    // mkostemp overwrites the six X in place, so temporary then holds the real name that rename
    // and unlink need.
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return EReplaceResult::CannotCreate;

    // mkostemp creates the file with mode 0600; fchmod widens it regardless of the umask.
    bool written = ::fchmod(fd, 0644) == 0;
    for (const std::string& line : lines) {
        if (!written)
            break;
        written = writeAll(fd, line);
    }
    // The rename must never publish text that is still only in the page cache.
    written = written && ::fsync(fd) == 0;
    // close stands first so that the descriptor is released even after a failed write.
    written = ::close(fd) == 0 && written;
    if (!written) {
        ::unlink(temporary.c_str());
        return EReplaceResult::CannotWrite;
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return EReplaceResult::CannotCreate;
    }
    return EReplaceResult::Replaced;
}

} // namespace LrPresetScribe
