#include "qovRollingFileAppender.h"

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
    : log4cplus::RollingFileAppender(privateFile(filePath), kMaxFileSize, kMaxBackups,
                                     /*immediateFlush*/ true, /*createDirs*/ true)
    , m_shared(filePath)
{
    const CSharedLogFile::CWriteLock lock = m_shared.lockWriters();
    if (ownFile && m_shared.claim()) {
        m_shared.rollOver(maxBackupIndex);
        makeBackupsPrivate(filePath, maxBackupIndex);
    }
    // Opened again under the lock: the file the base class opened may have
    // been rolled over by another process since.
    openCurrentFile();
}

QovRollingFileAppender::~QovRollingFileAppender()
{
    destructorImpl();
}

void QovRollingFileAppender::open(std::ios_base::openmode mode)
{
    privateFile(filename);
    // Never truncated: another process may have started the new file already.
    log4cplus::RollingFileAppender::open((mode & ~std::ios_base::trunc) | std::ios_base::out | std::ios_base::app);
}

void QovRollingFileAppender::openCurrentFile()
{
    out.close();
    out.clear();
    open(std::ios_base::out | std::ios_base::app);
    struct stat info;
    if (::stat(filename.c_str(), &info) == 0) {
        m_openDevice = info.st_dev;
        m_openInode = info.st_ino;
    }
}

bool QovRollingFileAppender::pathIsTheOpenFile() const
{
    struct stat info;
    return ::stat(filename.c_str(), &info) == 0 && info.st_dev == m_openDevice && info.st_ino == m_openInode;
}

void QovRollingFileAppender::append(const log4cplus::spi::InternalLoggingEvent& event)
{
    const CSharedLogFile::CWriteLock lock = m_shared.lockWriters();
    if (!pathIsTheOpenFile())
        openCurrentFile();
    log4cplus::FileAppenderBase::append(event);
    // Appending, the stream's position is the end of the file, whoever wrote last.
    if (out.tellp() > maxFileSize) {
        m_shared.rollOver(maxBackupIndex);
        openCurrentFile();
    }
}

} // namespace QOV_ztnv7
