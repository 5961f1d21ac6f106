/*
 * Opens files of the user's under a size bound and tightens the permissions of private ones. check
 * and read share openChecked, which judges the opened descriptor, not the path, so the file that
 * was examined is the one that is read. read then fills a growing buffer through readSome, which a
 * test can redirect by way of g_reads. Refusals come back as ERefusal values, which reasonText
 * words and logSkipped writes to the log.
 */
#include "boundedFile.h"

#include <loggerSupport/qovLog.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace QOV_ztnv7::BoundedFile {

namespace {

std::atomic<IFileReads*> g_reads{nullptr};

ssize_t readSome(int fd, void* buffer, size_t size)
{
    IFileReads* reads = g_reads.load(std::memory_order_acquire);
    return reads ? reads->read(fd, buffer, size) : ::read(fd, buffer, size);
}

// Opened without waiting (a pipe with no writer would hold the open), then
// looked at before a byte is read. The descriptor is left open for reading
// when the file may be read.
ERefusal openChecked(const QString& path, qint64 maxBytes, int& fd, qint64& size)
{
    fd = path.isEmpty() ? -1 : ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return ERefusal::Missing;
    struct stat info;
    ERefusal refusal = ERefusal::None;
    if (::fstat(fd, &info) != 0)
        refusal = ERefusal::Missing;
    else if (!S_ISREG(info.st_mode))
        refusal = ERefusal::NotRegular;
    else if (info.st_size > maxBytes)
        refusal = ERefusal::TooLarge;
    size = refusal == ERefusal::None ? qint64(info.st_size) : 0;
    if (refusal != ERefusal::None) {
        ::close(fd);
        fd = -1;
    }
    return refusal;
}

} // namespace

ERefusal check(const QString& path, qint64 maxBytes)
{
    int fd = -1;
    qint64 size = 0;
    const ERefusal refusal = openChecked(path, maxBytes, fd, size);
    if (fd >= 0)
        ::close(fd);
    return refusal;
}

ERefusal read(const QString& path, qint64 maxBytes, QByteArray& bytes)
{
    bytes.clear();
    int fd = -1;
    qint64 size = 0;
    ERefusal refusal = openChecked(path, maxBytes, fd, size);
    if (refusal != ERefusal::None)
        return refusal;
    // One byte more than the reported size lets the end of the file show without growing the
    // buffer. The size is only a first guess, as the file may grow meanwhile.
    bytes.resize(qsizetype(size) + 1);
    qsizetype filled = 0;
    int error = 0;
    // Runs up to one byte past the bound, as that byte proves the file too large. With a bound of
    // 10 and a reported size of 4 the buffer goes 5, 10, 11; eleven bytes read end the loop and
    // give TooLarge.
    while (filled <= maxBytes) {
        if (filled == bytes.size())
            bytes.resize(std::min<qsizetype>(bytes.size() * 2, qsizetype(maxBytes) + 1));
        const ssize_t count = readSome(fd, bytes.data() + filled, size_t(bytes.size() - filled));
        if (count < 0 && errno == EINTR)
            continue;
        // errno is saved here because the close below may overwrite it.
        if (count < 0)
            error = errno;
        if (count <= 0)
            break;
        filled += count;
    }
    ::close(fd);
    bytes.truncate(filled);
    if (error != 0) {
        // The end of what could be read is not the end of the file.
        LOG_W("Reading " << path << " failed after " << filled << " bytes: " << std::strerror(error));
        bytes.clear();
        refusal = ERefusal::ReadFailed;
    } else if (filled > maxBytes) {
        bytes.clear();
        refusal = ERefusal::TooLarge;
    }
    return refusal;
}

QString reasonText(ERefusal why, qint64 maxBytes)
{
    switch (why) {
    case ERefusal::None:
        break;
    case ERefusal::Missing:
        return QCoreApplication::translate("BoundedFile", "it cannot be opened");
    case ERefusal::NotRegular:
        return QCoreApplication::translate("BoundedFile", "it is not a regular file");
    case ERefusal::TooLarge:
        return QCoreApplication::translate("BoundedFile", "it is larger than %1 MiB").arg(maxBytes >> 20);
    case ERefusal::ReadFailed:
        return QCoreApplication::translate("BoundedFile", "it cannot be read whole");
    }
    return QString();
}

void logSkipped(const QString& kind, const QString& path, ERefusal why, qint64 maxBytes, const QString& consequence)
{
    if (why == ERefusal::None || why == ERefusal::Missing)
        return;
    static QMutex mutex;
    static QSet<QString> told;
    const QString key = QString::number(int(why)) + QLatin1Char(' ') + kind + QLatin1Char(' ') + path;
    {
        // The check and the insert share one lock, so two threads cannot both log the same line.
        const QMutexLocker lock(&mutex);
        if (told.contains(key))
            return;
        told.insert(key);
    }
    LOG_W("The " << kind << " file " << path << " is skipped: " << reasonText(why, maxBytes)
                 << (consequence.isEmpty() ? QString() : QStringLiteral("; ") + consequence));
}

// Overrides nest: each keeps the reads it replaced, so they must end in the reverse order of their
// creation.
CFileReadsOverride::CFileReadsOverride(IFileReads& reads)
    : m_previous(g_reads.exchange(&reads, std::memory_order_acq_rel))
{
}

CFileReadsOverride::~CFileReadsOverride()
{
    g_reads.store(m_previous, std::memory_order_release);
}

void makePrivateFile(const QString& path)
{
    if (path.isEmpty())
        return;
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray native = QFile::encodeName(path);
    // O_EXCL makes the call fail on anything already there, a link included, so a new file starts
    // out with mode 0600 and an existing one goes on to the check below.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
        ::close(fd);
        return;
    }
    struct stat info;
    // lstat looks at a link itself, so a link fails the regular file test and its target keeps its
    // permissions. A mode of 0644 becomes 0600.
    if (errno == EEXIST && ::lstat(native.constData(), &info) == 0 && S_ISREG(info.st_mode)
        && info.st_uid == ::geteuid() && (info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        ::chmod(native.constData(), info.st_mode & ~mode_t(S_IRWXG | S_IRWXO));
}

} // namespace QOV_ztnv7::BoundedFile
