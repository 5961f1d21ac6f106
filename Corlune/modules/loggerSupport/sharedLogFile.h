#pragma once

// One log file that several processes write at once: the running program,
// the launches that hand it their files, a host's launch beside it, the
// helpers of a batch. Every process appends. Each line is written, and the
// file rolled over (it becomes backup .1), under a lock that every writer of
// the file takes, so that no line goes into a file being renamed and every
// writer follows a roll with its next line. The first process that claims
// the file is its owner until it ends; only an owner rolls the file over as
// it starts, so a launch beside the owner never moves (and after ten
// launches deletes) the file the owner writes.

#include <string>

namespace QOV_ztnv7 {

class CSharedLogFile final
{
public:
    // The lock lives in a hidden file beside the log: ".<name>.lock".
    explicit CSharedLogFile(std::string path);
    ~CSharedLogFile();
    CSharedLogFile(const CSharedLogFile&) = delete;
    CSharedLogFile& operator=(const CSharedLogFile&) = delete;

    // Claims the file unless another running process holds the claim; true
    // when this process holds it (now or from an earlier call).
    bool claim();

    // Holds the lock of the file's writers while it lives.
    class CWriteLock final
    {
    public:
        explicit CWriteLock(int lockFile);
        ~CWriteLock();
        CWriteLock(const CWriteLock&) = delete;
        CWriteLock& operator=(const CWriteLock&) = delete;

    private:
        int m_lockFile;
    };
    CWriteLock lockWriters() const;

    // Under the writers' lock: each backup moves up by one (.9 replaces .10,
    // the oldest) and the file becomes backup .1; the next write starts a new
    // file.
    void rollOver(int backups) const;

    const std::string& path() const { return m_path; }

private:
    std::string m_path;
    int m_lockFile = -1;
    bool m_claimed = false;
};

} // namespace QOV_ztnv7
