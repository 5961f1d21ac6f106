#pragma once

#include <QFile>

// A file whose exclusive lock tells the first instance of the program from
// later ones. The lock is an advisory flock() on the open file: the kernel
// drops it when the holder's process ends, however it ends, so a lock left
// by a dead process never blocks the next start.
class QtLockedFile : public QFile
{
public:
    enum LockMode
    {
        NoLock = 0,
        ReadLock = 1,
        WriteLock = 2,
    };

    QtLockedFile();
    explicit QtLockedFile(const QString& name);
    ~QtLockedFile() override;

    // Opens (creating when missing, mode 0600) without following a symbolic
    // link at the path. Truncation is refused.
    bool open(OpenMode mode) override;

    // Takes the exclusive lock without waiting; false when another process
    // holds it or the file is not open.
    bool lock();
    bool unlock();
    bool hasLock() const { return m_lockMode == WriteLock; }

private:
    LockMode m_lockMode = NoLock;
};
