/*
 * Loads and saves the custom colours as XML and keeps a file from being replaced by less than it
 * held. CStore::load has to run before save: it records the list the file is known to hold, which
 * save compares against, and whether the file may be replaced at all. An absent file counts as an
 * empty success, while a refused or broken one sets the failed flag that blocks later writing.
 */
#include "customColorsFile.h"

#include <loggerSupport/qovLog.h>
#include <storageLocation/storageLocation.h>
#include <utilsDll/platform/boundedFile.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace CustomColorsFile {

namespace {

constexpr qint64 kMaxFileBytes = qint64(1) << 20;
const QString kRoot = QStringLiteral("CustomColors");
const QString kColor = QStringLiteral("Color");
const QString kHue = QStringLiteral("Hue");
const QString kSaturation = QStringLiteral("Saturation");

// The integer text of the element the reader stands on, or nothing when it
// is not a number in [min, max].
std::optional<int> readBoundedInt(QXmlStreamReader& reader, int min, int max)
{
    bool ok = false;
    // readElementText leaves the reader on the element's end tag, so the loop in read continues
    // with what follows. A child element inside raises a reader error, which ends that loop.
    const int value = reader.readElementText().trimmed().toInt(&ok);
    if (!ok || value < min || value > max)
        return std::nullopt;
    return value;
}

} // namespace

QString filePath()
{
    return QDir(QOV_ztnv7::CStorageLocation::customColorsPath()).filePath(QStringLiteral("customColors.xml"));
}

SReadResult read(const QString& path)
{
    SReadResult result;
    // exists() is false for a link whose target is gone; such a link goes on to the bounded read
    // instead of passing for an absent file.
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return result;
    // A few dozen colours: what is no such file (a pipe, a huge file) is
    // neither read nor waited on, and kept as it is.
    QByteArray bytes;
    const QOV_ztnv7::BoundedFile::ERefusal why = QOV_ztnv7::BoundedFile::read(path, kMaxFileBytes, bytes);
    if (why != QOV_ztnv7::BoundedFile::ERefusal::None) {
        if (why == QOV_ztnv7::BoundedFile::ERefusal::Missing)
            LOG_E("Cannot open file for reading: " << path);
        QOV_ztnv7::BoundedFile::logSkipped(QStringLiteral("custom colours"), path, why, kMaxFileBytes);
        result.failed = true;
        return result;
    }
    QXmlStreamReader reader(bytes);
    // Plain values with flags: gcc 12 takes optionals kept across loop turns for uninitialised.
    int hue = 0;
    int saturation = 0;
    bool hasHue = false;
    bool hasSaturation = false;
    while (!reader.atEnd() && !reader.hasError()) {
        reader.readNext();
        if (reader.isStartElement()) {
            if (reader.name() == kRoot) {
                const QString version = reader.attributes().value(QStringLiteral("version")).toString();
                // A missing attribute is an empty string, which toInt turns into 0, so it is
                // refused like version 1. Versions above kVersion are accepted.
                if (version.toInt() < kVersion) {
                    LOG_E("Custom colors file \"" << path << "\" has unsupported version \"" << version << "\"");
                    result.colors.clear();
                    result.failed = true;
                    return result;
                }
            } else if (reader.name() == kColor) {
                // Cleared for each colour, so one without a hue or saturation cannot inherit the
                // value of the colour before it.
                hasHue = false;
                hasSaturation = false;
            } else if (reader.name() == kHue) {
                const std::optional<int> value = readBoundedInt(reader, -180, 180);
                // A hue of 200 leaves hasHue false, so the 0 put in its place never reaches the
                // list.
                hasHue = value.has_value();
                hue = value.value_or(0);
            } else if (reader.name() == kSaturation) {
                const std::optional<int> value = readBoundedInt(reader, -100, 100);
                hasSaturation = value.has_value();
                saturation = value.value_or(0);
            }
        } else if (reader.isEndElement() && reader.name() == kColor && hasHue && hasSaturation) {
            result.colors.append(ColorData(true, hue, saturation, 100));
        }
    }
    // Colours completed before the error stay in the result; the failed flag lets CStore hand them
    // out and still leave the file alone.
    if (reader.hasError()) {
        LOG_E("Custom colors file \"" << path << "\" is broken at line " << reader.lineNumber() << ": "
                                      << reader.errorString());
        result.failed = true;
    }
    return result;
}

bool write(const QString& path, const QList<ColorData>& colors)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        LOG_E("Cannot write custom colors file " << path << ": " << file.errorString());
        return false;
    }
    QXmlStreamWriter writer(&file);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement(kRoot);
    writer.writeAttribute(QStringLiteral("version"), QString::number(kVersion));
    for (const ColorData& color : colors) {
        writer.writeStartElement(kColor);
        writer.writeTextElement(kHue, QString::number(color.hue));
        writer.writeTextElement(kSaturation, QString::number(color.saturation));
        writer.writeEndElement();
    }
    writer.writeEndElement();
    writer.writeEndDocument();
    // After a writer error commit is not reached, and QSaveFile discards its temporary file when
    // destroyed.
    if (writer.hasError() || !file.commit()) {
        LOG_E("Cannot write custom colors file " << path << ": " << file.errorString());
        return false;
    }
    return true;
}

CStore::CStore(QString path)
    : m_path(std::move(path))
{
}

QList<ColorData> CStore::load()
{
    SReadResult result = read(m_path);
    // Decided before the list is cut below: 21 colours keep the file from being written, exactly
    // 20 do not.
    m_keepFile = result.failed || result.colors.size() > kCapacity;
    if (result.colors.size() > kCapacity) {
        LOG_W("Custom colors file " << m_path << " holds " << result.colors.size() << " colors; the first " << kCapacity
                                    << " are shown and the file is kept as it is");
        result.colors.resize(kCapacity);
    }
    // Holds the cut list the caller receives, so passing that back to save counts as unchanged.
    m_saved = result.colors;
    return result.colors;
}

bool CStore::save(const QList<ColorData>& colors)
{
    // Tested before the keep flag, so an unchanged list ends without the warning.
    if (colors == m_saved)
        return false;
    if (m_keepFile) {
        LOG_W("Custom colors file " << m_path
                                    << " is kept: it did not load whole, so the colors of this run are not "
                                       "written over it");
        return false;
    }
    if (!write(m_path, colors))
        return false;
    // Set only after a successful write; after a failed one the next save still sees a difference
    // and tries again.
    m_saved = colors;
    return true;
}

} // namespace CustomColorsFile
