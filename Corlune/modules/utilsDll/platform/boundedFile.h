#pragma once

// The one rule for the files the programs read of the user's (settings,
// preferences, favourites, presets): only a regular file (a link is followed
// to what it names), and only up to a size no real one reaches. Anything
// else (a folder, a device such as /dev/zero, a pipe, a huge or sparse file)
// is refused without reading it or waiting on it. Any thread.

#include <utilsDll/utilsDllExport.h>

#include <QByteArray>
#include <QString>

#include <sys/types.h>

namespace QOV_ztnv7::BoundedFile {

// The bound of the program's own settings and preferences files: a real one
// holds a few KiB.
constexpr qint64 kSettingsMaxBytes = qint64(8) << 20;

enum class ERefusal
{
    None,
    Missing,    // no such file, or it cannot be opened
    NotRegular, // a folder, a device, a pipe or a socket
    TooLarge,   // more than the bound
    ReadFailed, // a read failed (a failing disk, a share gone): nothing of it is given
};

// Whether the file may be read, looked at without reading a byte.
UTILSDLL_EXPORT ERefusal check(const QString& path, qint64 maxBytes);
// The whole file when it may be read (a file growing while it is read still
// stops at the bound); `bytes` is empty on a refusal. A read that fails
// half-way gives nothing (the log names the file and the system's reason):
// the bytes before it are no file to parse, or to write back.
UTILSDLL_EXPORT ERefusal read(const QString& path, qint64 maxBytes, QByteArray& bytes);
// "it is not a regular file", "it is larger than 8 MiB", ... (translated).
UTILSDLL_EXPORT QString reasonText(ERefusal why, qint64 maxBytes);
// Logs "The <kind> file <path> is skipped: <reason>" (with `consequence`
// after it when given), once per file and reason in a run; a missing file is
// not logged.
UTILSDLL_EXPORT void logSkipped(const QString& kind, const QString& path, ERefusal why, qint64 maxBytes,
                                const QString& consequence = QString());
// The read call of bounded reads, so a test can make one fail as a failing
// disk would.
class UTILSDLL_EXPORT IFileReads
{
public:
    virtual ~IFileReads() = default;
    // As the system's read(2), errno set on -1.
    virtual ssize_t read(int fd, void* buffer, size_t size) = 0;
};

// Makes every bounded read use `reads` while it lives, then the reads before.
// For tests: it is not meant to change while a file is read.
class UTILSDLL_EXPORT CFileReadsOverride final
{
public:
    explicit CFileReadsOverride(IFileReads& reads);
    ~CFileReadsOverride();
    CFileReadsOverride(const CFileReadsOverride&) = delete;
    CFileReadsOverride& operator=(const CFileReadsOverride&) = delete;

private:
    IFileReads* m_previous;
};

// Makes a file of the user's that only the user may read: created empty with
// mode 0600 when missing, its group and other permissions taken away when it
// is the user's own regular file. Links are not followed when creating it.
UTILSDLL_EXPORT void makePrivateFile(const QString& path);

} // namespace QOV_ztnv7::BoundedFile
