#pragma once

// The system calls that put a saved file on the disk: the writes, the mode and group, the syncs,
// the closes and the rename over the destination. Saves make them through this interface so a
// test can watch their order and make one of them fail as a full or failing disk would.

#include <cstddef>
#include <sys/types.h>

namespace Qov::Codecs {

class IFileCalls
{
public:
    virtual ~IFileCalls() = default;
    // Each does what the system call of its name does and answers as it does (errno set on -1).
    virtual ssize_t write(int fd, const void* data, size_t size) = 0;
    virtual int ftruncate(int fd, off_t length) = 0;
    virtual int fchmod(int fd, mode_t mode) = 0;
    virtual int fchown(int fd, uid_t owner, gid_t group) = 0;
    virtual int fsync(int fd) = 0;
    virtual int close(int fd) = 0;
    virtual int rename(const char* from, const char* to) = 0;
    // A descriptor of `path`, a folder, to sync it.
    virtual int openFolder(const char* path) = 0;
};

// The system's own calls; a test derives from it to watch them or make one fail.
class CSystemFileCalls : public IFileCalls
{
public:
    ssize_t write(int fd, const void* data, size_t size) override;
    int ftruncate(int fd, off_t length) override;
    int fchmod(int fd, mode_t mode) override;
    int fchown(int fd, uid_t owner, gid_t group) override;
    int fsync(int fd) override;
    int close(int fd) override;
    int rename(const char* from, const char* to) override;
    int openFolder(const char* path) override;
};

// The calls saves make now: the system's unless a test set others.
IFileCalls& fileCalls();

// Makes every save of the process use `calls` while it lives, then the calls before. For tests:
// it is not meant to change while a save runs.
class CFileCallsOverride final
{
public:
    explicit CFileCallsOverride(IFileCalls& calls);
    ~CFileCallsOverride();
    CFileCallsOverride(const CFileCallsOverride&) = delete;
    CFileCallsOverride& operator=(const CFileCallsOverride&) = delete;

private:
    IFileCalls* m_previous;
};

} // namespace Qov::Codecs
