/*
 * Reads a preset pack: the archive is unpacked into a temporary folder under size limits, and its
 * top-level files are parsed into memory. One file gives the pack's identifier, and the others are
 * each read as a preset and indexed by identifier for later look-up. Files that do not give a
 * valid preset are listed as invalid and make open() fail, while presets that were skipped or lie
 * in sub-folders are only noted and logged. The look-ups have content only after open() has run.
 */
#include "presetPack.h"
#include "presetFileText.h"

#include <keys/textHelpers.h>
#include <keys/xmlVocabulary.h>
#include <loggerSupport/qovLog.h>
#include <utilsDll/settings/settings.h>
#include <utilsDll/zip/compressDir.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QtEndian>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <stdexcept>

namespace {

QString attribute(const char* name)
{
    return QString::fromLatin1(name);
}

// Whether `text` is the hexadecimal text of qCompress data that unpacks to
// its stored length. Logs nothing.
bool isPackedText(const QString& text)
{
    static const QRegularExpression hex(QStringLiteral("^(?:[0-9a-fA-F]{2})+$"));
    if (!hex.match(text).hasMatch())
        return false;
    const QByteArray packed = QByteArray::fromHex(text.toLatin1());
    if (packed.size() <= 4)
        return false;
    // qCompress puts the unpacked length in front of its data as four bytes, highest first, so 00
    // 00 00 0C announces 12 bytes. That is why four bytes or fewer cannot hold any data.
    const quint32 storedSize = qFromBigEndian<quint32>(packed.constData());
    // Passwords are short; a larger stored length is no password.
    if (storedSize == 0 || storedSize > 4096)
        return false;
    const QByteArray unpacked = qUncompress(packed);
    // qUncompress returns an empty array when it fails, and storedSize is not zero here, so a
    // failure cannot pass as a match.
    return static_cast<quint32>(unpacked.size()) == storedSize;
}

} // namespace

// --- RawItem ---

bool PresetPack::RawItem::isValid() const
{
    for (const char* key : {PresetXml::kId, PresetXml::kName, PresetXml::kVersion, PresetXml::kExpert}) {
        if (attributes.value(attribute(key)).isEmpty())
            return false;
    }
    return !params.isEmpty();
}

QVariant PresetPack::RawItem::id() const
{
    const auto it = attributes.constFind(attribute(PresetXml::kId));
    // An absent attribute gives an invalid QVariant, which readRawItem uses to tell it from one
    // that is present.
    return it == attributes.cend() ? QVariant() : QVariant(it.value());
}

QString PresetPack::RawItem::name(const QString& languageAbbreviation) const
{
    // For the language "de" the key is the name attribute with "_de" added; without such an entry
    // the plain name is used.
    const auto localized = attributes.constFind(attribute(PresetXml::kName) + QLatin1Char('_') + languageAbbreviation);
    if (localized != attributes.cend())
        return localized.value();
    return attributes.value(attribute(PresetXml::kName));
}

// --- RawItemCallback ---

bool PresetPack::RawItemCallback::accept(const QString& id)
{
    // With no inner callback every preset that has an identifier is taken.
    return m_inner ? m_inner->accept(id) : !id.isEmpty();
}

bool PresetPack::RawItemCallback::stop()
{
    return m_inner ? m_inner->stop() : false;
}

void PresetPack::RawItemCallback::presetReaded(int /*options*/, PresetHeader* header, StringsMap* params)
{
    if (!header || !params || !m_item)
        return;
    // Each call overwrites the item, so a file that delivers several presets leaves only the last
    // one.
    m_item->tags = header->tags;
    m_item->attributes = header->attributes;
    m_item->params = *params;
}

// --- PresetPack ---

PresetPack::PresetPack(const QString& path)
    : m_fileInfo(path)
{
}

QString PresetPack::password()
{
    const QString defaultPacked = QString::fromLatin1(PresetPackXml::kDefaultPassword);
    QString packed = defaultPacked;
    try {
        packed = QOV_ztnv7::CSettings::getStringFromPreferencesFile(
            QString::fromLatin1(PresetPackXml::kPasswordPreferenceKey), defaultPacked);
    } catch (const std::runtime_error&) {
        // No preferences file yet (tests, early start-up): the default holds.
    }
    // The unpacker logs what it cannot read; a secret must not reach the
    // log, so the setting is checked quietly first.
    if (!isPackedText(packed)) {
        LOG_W("The preset pack password setting cannot be read; preset packs will not open");
        return QString();
    }
    return uncompressHexString(packed.toLatin1().constData());
}

QString PresetPack::entryLabel(const QString& entryName) const
{
    return QDir::toNativeSeparators(m_fileInfo.fileName() + QLatin1Char('/') + entryName);
}

UnZipMod::CExtractLimits PresetPack::extractLimits()
{
    UnZipMod::CExtractLimits limits;
    // 1u << 20 is 1 MiB an entry and 128u << 20 is 128 MiB in all, so 128 entries of full size use
    // up the total long before 50000 is reached.
    limits.maxEntries = 50000;
    limits.maxEntrySize = 1u << 20;
    limits.maxTotalSize = 128u << 20;
    limits.maxRatio = 200;
    return limits;
}

bool PresetPack::open(PresetReaderCallback* callback)
{
    if (!m_fileInfo.exists())
        return false;

    // The folder is deleted when open() returns, on every path, so all that is needed later must
    // be in the members by then.
    const QTemporaryDir temporary;
    if (!temporary.isValid()) {
        LOG_W("No temporary folder for opening the preset pack " << m_fileInfo.fileName());
        return false;
    }
    // Entries that would leave the content folder are skipped by the
    // extraction; entries in sub-folders are not read.
    const QString content = temporary.filePath(QStringLiteral("content"));
    QStringList skipped;
    if (!QOV_ztnv7::DecompressFiles(m_fileInfo, QDir(content), password(), extractLimits(), &skipped)) {
        LOG_W("The preset pack " << m_fileInfo.fileName() << " does not extract whole");
        return false;
    }
    noteRefusedEntries(content, skipped);

    const QFileInfoList entries = QDir(content).entryInfoList(
        {QStringLiteral("*")}, QDir::Files | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo& entry : entries) {
        if (entry.fileName() == QLatin1String(PresetPackXml::kFileName)) {
            const QString id = readPackId(entry);
            // A second identifier is refused, one left from an earlier open() included: the
            // members are not emptied first, so open each pack with a new object.
            if (id.isEmpty() || !m_id.isEmpty())
                return false;
            m_id = id;
            continue;
        }
        const RawItem item = readRawItem(entry, callback);
        // Asked after the file was read and before it is noted, so the preset that brought the
        // stop is in none of the lists.
        if (callback && callback->stop())
            break;
        const QString label = entryLabel(entry.fileName());
        m_files.append(label);
        if (item.isValid()) {
            // The index is taken before the append, so it is the position the item is about to
            // get.
            m_itemOfId.insert(item.id().toString(), m_items.size());
            m_items.append(item);
        } else
            m_invalidFiles.append(label);
    }
    return m_invalidFiles.isEmpty() && !m_items.isEmpty() && !m_id.isEmpty();
}

bool PresetPack::containsPreset(const QString& id) const
{
    return m_itemOfId.contains(id);
}

StringsMap PresetPack::presetParams(const QString& id) const
{
    const auto it = m_itemOfId.constFind(id);
    return it == m_itemOfId.cend() ? StringsMap() : m_items.at(it.value()).params;
}

void PresetPack::noteRefusedEntries(const QString& content, const QStringList& skipped)
{
    m_refusedEntries.clear();
    const auto isPreset = [](const QString& name) {
        return name.endsWith(QLatin1String(".preset"), Qt::CaseInsensitive);
    };
    for (const QString& name : skipped) {
        if (isPreset(name))
            m_refusedEntries.append(
                QCoreApplication::translate("PresetPack", "%1 (its name leads out of the pack)").arg(entryLabel(name)));
    }
    // Only the top level of a pack holds its presets.
    QDirIterator below(content, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (below.hasNext()) {
        const QString path = below.next();
        const QString relative = QDir(content).relativeFilePath(path);
        // Relative paths use "/" on every platform, so "set/warm.preset" is reported and
        // "warm.preset" at the top is not.
        if (relative.contains(QLatin1Char('/')) && isPreset(relative))
            m_refusedEntries.append(QCoreApplication::translate("PresetPack", "%1 (it lies in a folder of the pack)")
                                        .arg(entryLabel(relative)));
    }
    if (!m_refusedEntries.isEmpty())
        LOG_W("The preset pack " << m_fileInfo.fileName() << " holds presets that are not read: "
                                 << m_refusedEntries.join(QStringLiteral(", ")));
}

QString PresetPack::readPackId(const QFileInfo& infoFile)
{
    QFile file(infoFile.absoluteFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QString id;
    QXmlStreamReader reader(&file);
    while (!reader.atEnd() && !reader.hasError()) {
        if (reader.readNext() != QXmlStreamReader::StartElement || reader.name() != QLatin1String(PresetPackXml::kInfo))
            continue;
        const QXmlStreamAttributes attributes = reader.attributes();
        // A later info element with an identifier replaces an earlier one, and a parse error ends
        // the loop with what was found so far.
        if (attributes.hasAttribute(QLatin1String(PresetPackXml::kId)))
            id = attributes.value(QLatin1String(PresetPackXml::kId)).toString();
    }
    return id;
}

PresetPack::RawItem PresetPack::readRawItem(const QFileInfo& presetFile, PresetReaderCallback* callback) const
{
    QString text;
    if (!PresetFileText::readText(presetFile.absoluteFilePath(), text))
        return RawItem();
    RawItem item;
    RawItemCallback reader(&item, callback);
    const int delivered = readPresets(ReadPresetHeader | ReadPresetParams, text, &reader, QString());
    if (delivered == 0)
        return RawItem();
    const QVariant id = item.id();
    // An identifier already in the pack makes this file invalid, so of two presets sharing one
    // only the first read is kept and open() returns false. This works because open() adds an item
    // only after this call.
    if (id.isValid() && containsPreset(id.toString()))
        return RawItem();
    return item;
}
