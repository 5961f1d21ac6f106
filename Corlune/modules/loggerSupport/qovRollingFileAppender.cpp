#include "qovRollingFileAppender.h"

#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace QOV_ztnv7 {

namespace {

constexpr mode_t kOwnerOnly = S_IRUSR | S_IWUSR;

// Creates the file readable by its owner only, or takes that right from
// everyone else on a file an older run left readable; gives back the path,
// so that the base class opens a file that is private already.
const std::string& privateFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, kOwnerOnly);
    if (fd >= 0) {
        ::fchmod(fd, kOwnerOnly);
        ::close(fd);
    }
    return path;
}

void makeBackupsPrivate(const std::string& path, int backups)
{
    for (int i = 1; i <= backups; ++i)
        ::chmod((path + "." + std::to_string(i)).c_str(), kOwnerOnly);
}

} // namespace

QovRollingFileAppender::QovRollingFileAppender(const std::string& filePath, bool ownFile)
    : log4cplus::RollingFileAppender(privateFile(filePath), ownFile ? kMaxFileSize : std::numeric_limits<long>::max(),
                                     kMaxBackups,
                                     /*immediateFlush*/ true, /*createDirs*/ true)
{
    if (!ownFile)
        return;
    rollover();
    ::chmod(filePath.c_str(), kOwnerOnly);
    makeBackupsPrivate(filePath, kMaxBackups);
}

QovRollingFileAppender::~QovRollingFileAppender()
{
    destructorImpl();
}

void QovRollingFileAppender::open(std::ios_base::openmode mode)
{
    privateFile(filename);
    log4cplus::RollingFileAppender::open(mode);
}

} // namespace QOV_ztnv7
