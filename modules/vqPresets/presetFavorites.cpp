// The favourites file ("favorite.xml") and the host sessions file
// ("p_sessions.xml"). Both are rewritten whole and atomically, so a failed
// write leaves the previous file in place; a file that cannot be read whole
// is kept aside before a new one is written.

#include "presetFileText.h"
#include "presetUtils.h"

#include <keys/xmlVocabulary.h>
#include <loggerSupport/qovLog.h>
#include <storageLocation/storageLocation.h>

#include <QBuffer>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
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

// Reads the sessions file into `sessions`, dropping expired entries; true
// when a new file may be written. With `keepUnreadable`, a file that cannot
// be opened or is not XML is moved aside first; false when it cannot be.
bool readSessionsFile(SessionsMap& sessions, bool keepUnreadable)
{
    const QString path = sessionsFilePath();
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return true;
    QByteArray bytes;
    const QOV_ztnv7::BoundedFile::ERefusal why = QOV_ztnv7::BoundedFile::read(path, PresetFileText::kMaxBytes, bytes);
    QOV_ztnv7::BoundedFile::logSkipped(QStringLiteral("sessions"), path, why, PresetFileText::kMaxBytes,
                                       why == QOV_ztnv7::BoundedFile::ERefusal::ReadFailed
                                           ? QStringLiteral("it is left as it is")
                                           : QString());
    if (why == QOV_ztnv7::BoundedFile::ERefusal::None && QDomDocument().setContent(bytes)) {
        QBuffer buffer(&bytes);
        readSessions(buffer, sessions);
        return true;
    }
    // A file the disk fails to give is no damaged file: it may read whole next time.
    if (why == QOV_ztnv7::BoundedFile::ERefusal::ReadFailed)
        return false;
    return keepUnreadable && !keepUnreadableFile(path).isEmpty();
}

void writeSessionsFile(const SessionsMap& sessions)
{
    writePresetFile(sessionsFilePath(), sessionsXml(sessions));
}

enum class FileRead
{
    Missing,
    Whole,
    Damaged,    // cannot be opened, or not well-formed
    Unreadable, // a read failed: the file may be whole, and is neither read nor written over
};

// The characters of an element's text from a damaged file: its entities
// decoded, and any "&" that starts none taken as it stands.
QString decodeEntities(const QString& text)
{
    static const QRegularExpression strayAmpersand(
        QStringLiteral("&(?!(?:#x[0-9a-fA-F]+|#[0-9]+|amp|lt|gt|quot|apos);)"));
    QString escaped = text;
    escaped.replace(strayAmpersand, QStringLiteral("&amp;"));
    QXmlStreamReader reader(QStringLiteral("<x>") + escaped + QStringLiteral("</x>"));
    reader.readNextStartElement();
    const QString decoded = reader.readElementText();
    return reader.hasError() ? text : decoded;
}

// Every Id element found in a text that is not well-formed XML: what can be
// saved of a damaged file (a stray "&", bytes before the declaration).
QStringList recoverFavorites(const QByteArray& bytes)
{
    static const QRegularExpression element(QStringLiteral("<%1>([^<]*)</%1>").arg(QLatin1String(FavoritesXml::kId)));
    QStringList ids;
    for (auto it = element.globalMatch(QString::fromUtf8(bytes)); it.hasNext();) {
        const QString id = decodeEntities(it.next().captured(1));
        if (!id.isEmpty())
            ids.append(id);
    }
    return ids;
}

FileRead readFavorites(const QString& filePath, QStringList& ids)
{
    ids.clear();
    if (!QFileInfo::exists(filePath) && !QFileInfo(filePath).isSymLink())
        return FileRead::Missing;
    // What no favourites file is (a pipe, a device, a huge file) is neither
    // read nor waited on; it is kept aside before a new one is written.
    QByteArray bytes;
    const QOV_ztnv7::BoundedFile::ERefusal why = QOV_ztnv7::BoundedFile::read(filePath, PresetFileText::kMaxBytes,
                                                                              bytes);
    if (why == QOV_ztnv7::BoundedFile::ERefusal::Missing) {
        LOG_W("The favourites file cannot be opened: " << filePath);
        return FileRead::Damaged;
    }
    if (why == QOV_ztnv7::BoundedFile::ERefusal::ReadFailed) {
        QOV_ztnv7::BoundedFile::logSkipped(QStringLiteral("favourites"), filePath, why, PresetFileText::kMaxBytes,
                                           QStringLiteral("no favourites are read from it or written to it"));
        return FileRead::Unreadable;
    }
    if (why != QOV_ztnv7::BoundedFile::ERefusal::None) {
        QOV_ztnv7::BoundedFile::logSkipped(QStringLiteral("favourites"), filePath, why, PresetFileText::kMaxBytes,
                                           QStringLiteral("no favourites are read from it"));
        return FileRead::Damaged;
    }
    QXmlStreamReader reader(bytes);
    while (!reader.atEnd() && !reader.hasError()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() != QLatin1String(FavoritesXml::kId))
            continue;
        if (reader.readNext() == QXmlStreamReader::Characters)
            ids.append(reader.text().toString());
    }
    if (!reader.hasError())
        return FileRead::Whole;
    LOG_W("The favourites file " << filePath << " is damaged (" << reader.errorString() << "); reading what is left");
    ids = recoverFavorites(bytes);
    return FileRead::Damaged;
}

} // namespace

// --- Favourites ---

QString favoritesFilePath()
{
    return joinPath(QOV_ztnv7::CStorageLocation::favoritePresetPath(), QString::fromLatin1(FavoritesXml::kFileName));
}

QStringList loadFavorites(const QString& filePath)
{
    QStringList ids;
    readFavorites(filePath, ids);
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
    const QString path = favoritesFilePath();
    QStringList held;
    const FileRead read = readFavorites(path, held);
    if (read == FileRead::Unreadable || (read == FileRead::Damaged && keepUnreadableFile(path).isEmpty()))
        return false;
    return writePresetFile(path, favoritesXml(ids));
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
    if (!readSessionsFile(sessions, true))
        return;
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
    if (readSessionsFile(sessions, true))
        writeSessionsFile(sessions);
}

} // namespace CPresetUtils
