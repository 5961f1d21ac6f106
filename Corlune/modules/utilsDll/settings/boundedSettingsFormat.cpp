/*
 * Supplies a QSettings format that refuses to load files above a fixed size. Reading collects the
 * bytes in memory and lets Qt parse a temporary copy; writing lets Qt produce the INI text in a
 * temporary file and copies it to the device. Both directions share the set of refused paths, so a
 * read has to record its outcome before a later write consults it.
 */
#include "boundedSettingsFormat.h"

#include <utilsDll/platform/boundedFile.h>

#include <QDir>
#include <QFileInfo>
#include <QFileDevice>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QTemporaryFile>

namespace QOV_ztnv7 {

namespace {

constexpr qint64 kBound = BoundedFile::kSettingsMaxBytes;

// Guards g_refused, since settings objects in different threads can run the callbacks at the same
// time.
QMutex g_refusedMutex;
QSet<QString> g_refused; // files whose last read was refused

QString fileNameOf(const QIODevice& device)
{
    // QFileDevice is the common base of QFile and QSaveFile, so reading and writing find the same
    // path. Another kind of device gives an empty one.
    const auto* file = qobject_cast<const QFileDevice*>(&device);
    return file ? file->fileName() : QString();
}

void noteRefused(const QString& path, bool refused)
{
    const QMutexLocker lock(&g_refusedMutex);
    if (refused)
        g_refused.insert(path);
    else
        g_refused.remove(path);
}

bool isRefused(const QString& path)
{
    const QMutexLocker lock(&g_refusedMutex);
    return g_refused.contains(path);
}

// At most the bound and one byte more, or a refusal.
BoundedFile::ERefusal readWithin(QIODevice& device, QByteArray& bytes)
{
    if (device.size() > kBound)
        return BoundedFile::ERefusal::TooLarge;
    // The spare byte lets an unchanged file reach its end without regrowing: 100 bytes get a
    // buffer of 101, and the second read returns 0. It also keeps the size above zero, so doubling
    // works.
    bytes.resize(qsizetype(device.size()) + 1);
    qsizetype filled = 0;
    while (filled <= kBound) {
        if (filled == bytes.size())
            bytes.resize(std::min<qsizetype>(bytes.size() * 2, qsizetype(kBound) + 1));
        const qint64 count = device.read(bytes.data() + filled, bytes.size() - filled);
        if (count < 0)
            return BoundedFile::ERefusal::ReadFailed;
        if (count == 0)
            break;
        filled += qsizetype(count);
    }
    bytes.truncate(filled);
    // Catches a file that grew after the size check.
    return filled > kBound ? BoundedFile::ERefusal::TooLarge : BoundedFile::ERefusal::None;
}

// Qt's own parser reads the bytes from a private file of their own (it
// parses no memory), so the values are those Qt's format gives.
bool parse(const QByteArray& bytes, QSettings::SettingsMap& map)
{
    QTemporaryFile copy(QDir::tempPath() + QStringLiteral("/qov-settings-XXXXXX.conf"));
    if (!copy.open() || copy.write(bytes) != bytes.size() || !copy.flush())
        return false;
    copy.close();
    const QSettings ini(copy.fileName(), QSettings::IniFormat);
    for (const QString& key : ini.allKeys())
        map.insert(key, ini.value(key));
    return ini.status() == QSettings::NoError;
}

bool readBounded(QIODevice& device, QSettings::SettingsMap& map)
{
    const QString path = fileNameOf(device);
    QByteArray bytes;
    const BoundedFile::ERefusal why = readWithin(device, bytes);
    // Recorded on success too, so a later good read lifts an earlier refusal.
    noteRefused(path, why != BoundedFile::ERefusal::None);
    if (why != BoundedFile::ERefusal::None) {
        BoundedFile::logSkipped(QStringLiteral("settings"), path, why, kBound,
                                QStringLiteral("its settings are neither read nor written in this run"));
        return false;
    }
    return parse(bytes, map);
}

bool writeBounded(QIODevice& device, const QSettings::SettingsMap& map)
{
    // Written over, a refused file would lose what could not be read. One
    // that is gone or empty since (Qt reads neither) holds nothing to lose.
    const QString path = fileNameOf(device);
    if (isRefused(path)) {
        if (QFileInfo(path).size() > 0)
            return false;
        noteRefused(path, false);
    }
    QTemporaryFile copy(QDir::tempPath() + QStringLiteral("/qov-settings-XXXXXX.conf"));
    if (!copy.open())
        return false;
    copy.close();
    QByteArray bytes;
    {
        QSettings ini(copy.fileName(), QSettings::IniFormat);
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            ini.setValue(it.key(), it.value());
        // Forces the write now, so that status() covers it and the file is complete before it is
        // read back.
        ini.sync();
        if (ini.status() != QSettings::NoError)
            return false;
    }
    // Opened afresh by name, because QSettings may have replaced the file rather than written into
    // it.
    QFile written(copy.fileName());
    if (!written.open(QIODevice::ReadOnly))
        return false;
    bytes = written.readAll();
    return device.write(bytes) == bytes.size();
}

} // namespace

QSettings::Format boundedSettingsFormat()
{
    // Each registerFormat() call takes another of Qt's few custom format slots, so the static
    // registers just once.
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("conf"), &readBounded, &writeBounded, Qt::CaseSensitive);
    return format;
}

} // namespace QOV_ztnv7
