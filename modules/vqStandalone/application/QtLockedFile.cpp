/*
 * Opens a file through a descriptor of its own and keeps one exclusive advisory lock on it. open()
 * must succeed before lock(), because the lock is taken on the descriptor that handle() returns.
 * m_lockMode remembers the result, so a repeated lock() or unlock() returns true without a system
 * call.
 */
#include "QtLockedFile.h"

#include <loggerSupport/qovLog.h>

#include <QtGlobal>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

QtLockedFile::QtLockedFile() = default;

QtLockedFile::QtLockedFile(const QString& name)
    : QFile(name)
{
}

QtLockedFile::~QtLockedFile()
{
    // The test keeps unlock() from warning about a file that was never opened.
    if (isOpen())
        unlock();
}

bool QtLockedFile::open(OpenMode mode)
{
    if (mode & QIODevice::Truncate) {
        qWarning("QtLockedFile::open(): Truncate mode not allowed.");
        return false;
    }
    int flags = O_CLOEXEC | O_NOFOLLOW | O_CREAT;
    flags |= (mode & QIODevice::WriteOnly) ? ((mode & QIODevice::ReadOnly) ? O_RDWR : O_WRONLY) : O_RDONLY;
    const int fd = ::open(QFile::encodeName(fileName()).constData(), flags, 0600);
    if (fd < 0) {
        qWarning("QtLockedFile::open(): cannot open %s: %s", qPrintable(fileName()), std::strerror(errno));
        return false;
    }
    // AutoCloseHandle makes QFile close the descriptor later; when this open fails, it is closed
    // here instead.
    if (!QFile::open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

bool QtLockedFile::lock()
{
    if (!isOpen()) {
        qWarning("QtLockedFile::lock(): file is not opened");
        return false;
    }
    if (m_lockMode == WriteLock)
        return true;
    int result = 0;
    // A signal may interrupt flock(), so EINTR is retried. EWOULDBLOCK means another holder and
    // gives false without a warning.
    do {
        result = ::flock(handle(), LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        if (errno != EWOULDBLOCK)
            qWarning("QtLockedFile::lock(): flock failed: %s", std::strerror(errno));
        return false;
    }
    m_lockMode = WriteLock;
    return true;
}

bool QtLockedFile::unlock()
{
    if (!isOpen()) {
        qWarning("QtLockedFile::unlock(): file is not opened");
        return false;
    }
    if (m_lockMode == NoLock)
        return true;
    ::flock(handle(), LOCK_UN);
    m_lockMode = NoLock;
    return true;
}
