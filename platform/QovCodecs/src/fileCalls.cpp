/*
 * Routes the file system calls of a save through a replaceable interface. fileCalls() returns the
 * object installed by a living CFileCallsOverride, or the shared one that forwards to the system.
 */
#include <QovCodecs/fileCalls.h>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Qov::Codecs {

namespace {

IFileCalls& systemCalls()
{
    static CSystemFileCalls calls;
    return calls;
}

std::atomic<IFileCalls*> g_calls{nullptr};

} // namespace

ssize_t CSystemFileCalls::write(int fd, const void* data, size_t size)
{
    return ::write(fd, data, size);
}

int CSystemFileCalls::ftruncate(int fd, off_t length)
{
    return ::ftruncate(fd, length);
}

int CSystemFileCalls::fchmod(int fd, mode_t mode)
{
    return ::fchmod(fd, mode);
}

int CSystemFileCalls::fchown(int fd, uid_t owner, gid_t group)
{
    return ::fchown(fd, owner, group);
}

int CSystemFileCalls::fsync(int fd)
{
    return ::fsync(fd);
}

int CSystemFileCalls::close(int fd)
{
    return ::close(fd);
}

int CSystemFileCalls::rename(const char* from, const char* to)
{
    return ::rename(from, to);
}

int CSystemFileCalls::openFolder(const char* path)
{
    return ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

IFileCalls& fileCalls()
{
    // Acquire pairs with the release in the override, so a thread that sees the pointer also sees
    // the object behind it set up.
    IFileCalls* calls = g_calls.load(std::memory_order_acquire);
    return calls ? *calls : systemCalls();
}

// Remembers the object it displaces, so overrides nest and must end in reverse order. `calls` has
// to outlive the override.
CFileCallsOverride::CFileCallsOverride(IFileCalls& calls)
    : m_previous(g_calls.exchange(&calls, std::memory_order_acq_rel))
{
}

CFileCallsOverride::~CFileCallsOverride()
{
    g_calls.store(m_previous, std::memory_order_release);
}

} // namespace Qov::Codecs
