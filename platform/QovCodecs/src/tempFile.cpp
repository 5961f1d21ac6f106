// Saving through a temporary file beside the destination, renamed over it once complete.

#include "codecInternal.h"

#include <cerrno>
#include <cstring>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace Qov::Codecs::Internal {

CStatus createTempBeside(const std::string& path, const std::string& suffix, std::string& temp, int& fd)
{
    // The temporary file sits in the destination folder so the final rename stays on one file system.
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string wanted = folder + "/." + name + ".XXXXXX" + suffix;
    std::vector<char> pattern(wanted.begin(), wanted.end());
    pattern.push_back('\0');
    fd = ::mkstemps(pattern.data(), int(suffix.size()));
    if (fd < 0) {
        return CStatus::failure(EStatusCode::WriteFailed,
                                "cannot create a temporary file beside " + path + ": " + std::strerror(errno));
    }
    temp.assign(pattern.data());
    return CStatus::success();
}

CStatus replaceWithTemp(const std::string& temp, const std::string& path)
{
    // mkstemps creates the file private; a saved picture gets the usual permissions.
    ::chmod(temp.c_str(), 0644);
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        return CStatus::failure(EStatusCode::WriteFailed, "cannot replace " + path + ": " + std::strerror(errno));
    }
    return CStatus::success();
}

} // namespace Qov::Codecs::Internal
