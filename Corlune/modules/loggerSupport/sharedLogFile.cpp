#include "sharedLogFile.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace QOV_ztnv7 {

namespace {

// Open-file-description locks: held by the descriptor, not the process, so
// that closing another descriptor of the file releases nothing. Byte 0 is
// the writers' lock, byte 1 the owner's claim.
constexpr off_t kWritersByte = 0;
constexpr off_t kClaimByte = 1;

bool lockByte(int file, off_t byte, short type, bool wait)
{
    struct flock range = {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = byte;
    range.l_len = 1;
    while (::fcntl(file, wait ? F_OFD_SETLKW : F_OFD_SETLK, &range) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

std::string lockFilePath(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    return path.substr(0, nameStart) + "." + path.substr(nameStart) + ".lock";
}

} // namespace

CSharedLogFile::CSharedLogFile(std::string path)
    : m_path(std::move(path))
{
    // Without the lock file (a folder that cannot be written) lines are still
    // written, unguarded: the logs are not worth stopping the program for.
    m_lockFile = ::open(lockFilePath(m_path).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
}

CSharedLogFile::~CSharedLogFile()
{
    if (m_lockFile >= 0)
        ::close(m_lockFile);
}

bool CSharedLogFile::claim()
{
    if (!m_claimed && m_lockFile >= 0)
        m_claimed = lockByte(m_lockFile, kClaimByte, F_WRLCK, false);
    return m_claimed;
}

CSharedLogFile::CWriteLock::CWriteLock(int lockFile)
    : m_lockFile(lockFile >= 0 && lockByte(lockFile, kWritersByte, F_WRLCK, true) ? lockFile : -1)
{
}

CSharedLogFile::CWriteLock::~CWriteLock()
{
    if (m_lockFile >= 0)
        lockByte(m_lockFile, kWritersByte, F_UNLCK, false);
}

CSharedLogFile::CWriteLock CSharedLogFile::lockWriters() const
{
    return CWriteLock(m_lockFile);
}

void CSharedLogFile::rollOver(int backups) const
{
    for (int i = backups - 1; i >= 1; --i)
        std::rename((m_path + "." + std::to_string(i)).c_str(), (m_path + "." + std::to_string(i + 1)).c_str());
    std::rename(m_path.c_str(), (m_path + ".1").c_str());
}

} // namespace QOV_ztnv7
