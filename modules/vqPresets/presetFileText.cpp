#include "presetFileText.h"

#include <loggerSupport/qovLog.h>

#include <QCoreApplication>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PresetFileText {

namespace {

bool isResource(const QString& path)
{
    return path.startsWith(QLatin1String(":/")) || path.startsWith(QLatin1String("qrc:"));
}

// Each refused file is named once per run: the presets folder is read again
// and again (the strip, every lookup).
void logRefusal(const QString& path, ERefusal why)
{
    if (why == ERefusal::Missing)
        return;
    static QMutex mutex;
    static QSet<QString> told;
    const QString key = QString::number(int(why)) + QLatin1Char(' ') + path;
    {
        const QMutexLocker lock(&mutex);
        if (told.contains(key))
            return;
        told.insert(key);
    }
    LOG_W("The preset file " << path << " is skipped: " << reasonText(why));
}

ERefusal readResource(const QString& path, QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ERefusal::Missing;
    if (file.size() > kMaxBytes)
        return ERefusal::TooLarge;
    bytes = file.read(kMaxBytes + 1);
    return bytes.size() > kMaxBytes ? ERefusal::TooLarge : ERefusal::None;
}

// Opened without waiting (a pipe with no writer would hold the open), then
// looked at before a byte is read.
ERefusal readFile(const QString& path, QByteArray& bytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return ERefusal::Missing;
    struct stat info;
    ERefusal refusal = ERefusal::None;
    if (::fstat(fd, &info) != 0)
        refusal = ERefusal::Missing;
    else if (!S_ISREG(info.st_mode))
        refusal = ERefusal::NotRegular;
    else if (info.st_size > kMaxBytes)
        refusal = ERefusal::TooLarge;
    if (refusal == ERefusal::None) {
        // A file growing while it is read still stops at the bound.
        bytes.resize(qsizetype(info.st_size) + 1);
        qsizetype filled = 0;
        while (filled <= kMaxBytes) {
            if (filled == bytes.size())
                bytes.resize(std::min<qsizetype>(bytes.size() * 2, kMaxBytes + 1));
            const ssize_t count = ::read(fd, bytes.data() + filled, size_t(bytes.size() - filled));
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0)
                break;
            filled += count;
        }
        bytes.truncate(filled);
        if (filled > kMaxBytes)
            refusal = ERefusal::TooLarge;
    }
    ::close(fd);
    return refusal;
}

} // namespace

bool read(const QString& path, QByteArray& bytes, ERefusal* why)
{
    bytes.clear();
    const ERefusal refusal = path.isEmpty()     ? ERefusal::Missing
                             : isResource(path) ? readResource(path, bytes)
                                                : readFile(path, bytes);
    if (why)
        *why = refusal;
    if (refusal == ERefusal::None)
        return true;
    bytes.clear();
    logRefusal(path, refusal);
    return false;
}

bool readText(const QString& path, QString& text, ERefusal* why)
{
    QByteArray bytes;
    if (!read(path, bytes, why)) {
        text.clear();
        return false;
    }
    text = QString::fromUtf8(bytes);
    return true;
}

QString reasonText(ERefusal why)
{
    switch (why) {
    case ERefusal::None:
        break;
    case ERefusal::Missing:
        return QCoreApplication::translate("PresetFileText", "it cannot be opened");
    case ERefusal::NotRegular:
        return QCoreApplication::translate("PresetFileText", "it is not a regular file");
    case ERefusal::TooLarge:
        return QCoreApplication::translate("PresetFileText", "it is larger than %1 MiB").arg(kMaxBytes >> 20);
    }
    return QString();
}

} // namespace PresetFileText
