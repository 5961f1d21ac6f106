// The favourites file ("favorite.xml") and the host sessions file
// ("p_sessions.xml"). Both are rewritten whole and atomically, so a failed
// write leaves the previous file in place.

#include "presetUtils.h"

#include <keys/xmlVocabulary.h>
#include <loggerSupport/qovLog.h>
#include <storageLocation/storageLocation.h>

#include <QDomDocument>
#include <QFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace CPresetUtils {

namespace {

const char kXmlDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>";
const char kSessionsDocType[] = "Qov_Sessions";
const char kSessionsRoot[] = "Sessions";

QString textDate(const QDateTime& time)
{
    return time.toString(Qt::TextDate);
}

// Reads the sessions file into `sessions`, dropping expired entries. With
// `keepUnreadable`, a file that is not XML is moved aside (not overwritten)
// before the caller writes a new one.
void readSessionsFile(SessionsMap& sessions, bool keepUnreadable)
{
    const QString path = sessionsFilePath();
    QFile file(path);
    if (!file.exists())
        return;
    readSessions(file, sessions);
    if (!keepUnreadable || !sessions.isEmpty())
        return;
    QFile check(path);
    QDomDocument document;
    if (check.open(QIODevice::ReadOnly) && !document.setContent(check.readAll())) {
        check.close();
        const QString aside = path + QStringLiteral(".unreadable");
        QFile::remove(aside);
        if (QFile::rename(path, aside))
            LOG_W("Unreadable sessions file kept as " << aside);
    }
}

void writeSessionsFile(const SessionsMap& sessions)
{
    writePresetFile(sessionsFilePath(), sessionsXml(sessions));
}

} // namespace

// --- Favourites ---

QString favoritesFilePath()
{
    return joinPath(QOV_ztnv7::CStorageLocation::favoritePresetPath(), QString::fromLatin1(FavoritesXml::kFileName));
}

QStringList loadFavorites(const QString& filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList ids;
    QXmlStreamReader reader(&file);
    while (!reader.atEnd() && !reader.hasError()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() != QLatin1String(FavoritesXml::kId))
            continue;
        if (reader.readNext() == QXmlStreamReader::Characters)
            ids.append(reader.text().toString());
    }
    return ids;
}

QByteArray favoritesXml(const QStringList& ids)
{
    QByteArray content;
    QXmlStreamWriter writer(&content);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(4);
    writer.writeStartDocument();
    writer.writeStartElement(QString::fromLatin1(FavoritesXml::kRoot));
    writer.writeAttribute(QString::fromLatin1(FavoritesXml::kVersionAttribute),
                          QString::fromLatin1(FavoritesXml::kVersion));
    for (const QString& id : ids)
        writer.writeTextElement(QString::fromLatin1(FavoritesXml::kId), id);
    writer.writeEndElement();
    writer.writeEndDocument();
    return content;
}

bool saveFavorites(const QStringList& ids)
{
    return writePresetFile(favoritesFilePath(), favoritesXml(ids));
}

// --- Sessions ---

QString sessionsFilePath()
{
    return joinPath(QOV_ztnv7::CStorageLocation::getPresetDir(), QString::fromLatin1(SessionsXml::kFileName));
}

void readSessions(QIODevice& device, SessionsMap& sessions)
{
    if (!device.isOpen() && !device.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QDomDocument document;
    const bool parsed = document.setContent(device.readAll());
    device.close();
    if (!parsed || document.documentElement().isNull())
        return;
    const QDateTime now = QDateTime::currentDateTime();
    const QDomNodeList elements = document.elementsByTagName(QString::fromLatin1(SessionsXml::kSession));
    for (int i = 0; i < elements.count(); ++i) {
        const QDomElement session = elements.at(i).toElement();
        if (!session.hasAttributes())
            continue;
        const QDateTime time = QDateTime::fromString(session.attribute(QString::fromLatin1(SessionsXml::kTime)),
                                                     Qt::TextDate);
        // A time that cannot be read could never expire; it is dropped.
        if (!time.isValid() || time.secsTo(now) >= kSessionLifetimeSeconds)
            continue;
        sessions.insert(session.attribute(QString::fromLatin1(SessionsXml::kId)),
                        SessionRecord{time, session.attribute(QString::fromLatin1(SessionsXml::kPresetId))});
    }
}

QByteArray sessionsXml(const SessionsMap& sessions)
{
    QDomDocument document(
        QDomImplementation().createDocumentType(QString::fromLatin1(kSessionsDocType), QString(), QString()));
    QDomElement root = document.createElement(QString::fromLatin1(kSessionsRoot));
    document.appendChild(root);
    for (auto it = sessions.cbegin(); it != sessions.cend(); ++it) {
        QDomElement session = document.createElement(QString::fromLatin1(SessionsXml::kSession));
        session.setAttribute(QString::fromLatin1(SessionsXml::kId), it.key());
        session.setAttribute(QString::fromLatin1(SessionsXml::kTime), textDate(it.value().time));
        session.setAttribute(QString::fromLatin1(SessionsXml::kPresetId), it.value().presetId);
        root.appendChild(session);
    }
    return QByteArray(kXmlDeclaration) + document.toByteArray(0);
}

void writeSessions(QIODevice& device, const SessionsMap& sessions)
{
    if (!device.isOpen() && !device.open(QIODevice::WriteOnly | QIODevice::Text))
        return;
    device.write(sessionsXml(sessions));
    device.close();
}

void setSessionPreset(const QString& sessionId, const QString& presetId)
{
    SessionsMap sessions;
    readSessionsFile(sessions, true);
    sessions.insert(sessionId, SessionRecord{QDateTime::currentDateTime(), presetId});
    writeSessionsFile(sessions);
}

QString sessionPreset(const QString& sessionId)
{
    SessionsMap sessions;
    readSessionsFile(sessions, false);
    return sessions.value(sessionId).presetId;
}

void removeExpiredSessions()
{
    SessionsMap sessions;
    readSessionsFile(sessions, true);
    writeSessionsFile(sessions);
}

} // namespace CPresetUtils
