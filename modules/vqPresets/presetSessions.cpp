/*
 * Converts the sessions document between XML and a map keyed by session identifier, and can
 * rewrite the file in that normal form. rewriteSessionsFile reads the bytes up to a size limit,
 * parses them with readSessions and writes the map back with writeSessions. What the map does not
 * hold, such as unknown elements or attributes, is not carried over.
 */
#include "presetSessions.h"

#include "presetFileText.h"

#include <keys/xmlVocabulary.h>
#include <loggerSupport/qovLog.h>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

constexpr char kSessionsRoot[] = "Sessions";

} // namespace

namespace CPresetUtils {

bool readSessions(QIODevice& device, PresetSessions& sessions)
{
    sessions.clear();
    QXmlStreamReader reader(&device);
    // Filled apart from the caller's map, so an error late in the document does not leave half the
    // sessions there.
    PresetSessions read;
    bool hasRoot = false;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        // The first element counts as the root whatever its name, and is not itself read as a
        // session.
        if (!hasRoot) {
            hasRoot = true;
            continue;
        }
        if (reader.name() != QLatin1String(SessionsXml::kSession))
            continue;
        const QXmlStreamAttributes attributes = reader.attributes();
        const QString id = attributes.value(QLatin1String(SessionsXml::kId)).toString();
        if (id.isEmpty())
            continue;
        // A repeated identifier replaces the earlier entry, so the last one in the document wins.
        read.insert(id, {attributes.value(QLatin1String(SessionsXml::kTime)).toString(),
                         attributes.value(QLatin1String(SessionsXml::kPresetId)).toString()});
    }
    // A document cut off in the middle ends the loop with a reader error, so it is refused here.
    if (reader.hasError() || !hasRoot) {
        LOG_W("The sessions file cannot be read: " << reader.errorString());
        return false;
    }
    sessions = read;
    return true;
}

bool writeSessions(QIODevice& device, const PresetSessions& sessions)
{
    QXmlStreamWriter writer(&device);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement(QLatin1String(kSessionsRoot));
    // QMap iterates in key order, so sessions are written sorted by identifier.
    for (auto it = sessions.constBegin(); it != sessions.constEnd(); ++it) {
        writer.writeStartElement(QLatin1String(SessionsXml::kSession));
        writer.writeAttribute(QLatin1String(SessionsXml::kId), it.key());
        writer.writeAttribute(QLatin1String(SessionsXml::kTime), it->time);
        writer.writeAttribute(QLatin1String(SessionsXml::kPresetId), it->presetId);
        writer.writeEndElement();
    }
    writer.writeEndElement();
    writer.writeEndDocument();
    return !writer.hasError();
}

bool rewriteSessionsFile(const QString& path)
{
    // exists follows links and is false for a dangling one; the link test sends that on to the
    // read instead of passing it off as a missing file.
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return true;
    PresetSessions sessions;
    QByteArray bytes;
    const QOV_ztnv7::BoundedFile::ERefusal why = QOV_ztnv7::BoundedFile::read(path, PresetFileText::kMaxBytes, bytes);
    QBuffer buffer(&bytes);
    if (why != QOV_ztnv7::BoundedFile::ERefusal::None || !buffer.open(QIODevice::ReadOnly)
        || !readSessions(buffer, sessions)) {
        QOV_ztnv7::BoundedFile::logSkipped(QStringLiteral("sessions"), path, why, PresetFileText::kMaxBytes);
        LOG_W("Keeping the sessions file as it is: " << path);
        return false;
    }

    QSaveFile out(path);
    // A failure to open or write skips commit, and QSaveFile then discards its temporary file.
    if (!out.open(QIODevice::WriteOnly) || !writeSessions(out, sessions) || !out.commit()) {
        LOG_E("Cannot rewrite the sessions file: " << path << ": " << out.errorString());
        return false;
    }
    return true;
}

} // namespace CPresetUtils
