/*
 * Reads preset XML as a stream and hands the presets a callback accepts to it, as a header, a
 * parameter map or both, depending on the options. readPresets looks for the start of a Preset
 * element, parsePreset filters it by identifier and callback, and readBody consumes it up to its
 * end tag. Identity cards take another way: they go to PresetEnvironment while the body is being
 * read. One QXmlStreamReader is passed through all these steps, so the token on which a helper
 * leaves it is part of its contract with its caller.
 */
#include "presetsBaseReader.h"

#include <vqPresets/filmTags.h>
#include <vqPresets/presetEnvironment.h>

#include <keys/correctionEngineKeys.h>
#include <keys/xmlVocabulary.h>
#include <loggerSupport/qovLog.h>

#include <QXmlStreamReader>

#include <memory>

namespace {

const QString& languageCardName()
{
    // Built on the first call and kept for the life of the process, so a later change of the
    // language does not alter which card is chosen.
    static const QString name =
        QString::fromLatin1(PresetXml::idCardElementFor(PresetEnvironment::languageAbbreviation().toStdString()));
    return name;
}

QStringList readTags(QXmlStreamReader& reader)
{
    QStringList tags;
    if (!reader.isStartElement() && reader.name() == QLatin1String(PresetXml::kTags))
        return tags;
    // Ends on the closing Tags token, not after it; the readNext in readBody's loop then steps
    // past it. A Tag without a name attribute is skipped.
    while (!reader.atEnd() && !reader.hasError()) {
        if (reader.isEndElement() && reader.name() == QLatin1String(PresetXml::kTags))
            break;
        if (reader.isStartElement() && reader.name() == QLatin1String(PresetXml::kTag)) {
            const QXmlStreamAttributes attributes = reader.attributes();
            if (attributes.hasAttribute(QLatin1String(PresetXml::kName)))
                tags.append(attributes.value(QLatin1String(PresetXml::kName)).toString());
        }
        reader.readNext();
    }
    return tags;
}

void readCardFields(QXmlStreamReader& reader, PresetIdCard& card)
{
    // The attributes belong to the current start tag, so they are taken before readNext moves on.
    // Missing ones leave the card's fields as they were.
    const QXmlStreamAttributes attributes = reader.attributes();
    if (attributes.hasAttribute(QLatin1String(PresetXml::kDate)))
        card.date = QDateTime::fromString(attributes.value(QLatin1String(PresetXml::kDate)).toString(), Qt::ISODate);
    if (attributes.hasAttribute(QLatin1String(PresetXml::kCreator)))
        card.creator = attributes.value(QLatin1String(PresetXml::kCreator)).toString();
    // Moves the reader by exactly one token, which readIdCard's loop relies on. Only CDATA in that
    // token becomes the description; ordinary text there is ignored.
    reader.readNext();
    if (reader.isCDATA())
        card.description = reader.text().toString();
}

// Makes the colour tag of a user preset agree with its "PresetType".
void verifyTags(StringsMap& params, QStringList& tags)
{
    // Without a type parameter the tags stay as they are.
    const auto type = params.constFind(CorrectionEngineKeys::kPresetType.qString());
    if (type == params.constEnd())
        return;
    QString selected;
    QString other;
    if (*type == CorrectionEngineKeys::kColorPreset.qString()) {
        selected = FilmTags::key(FilmTags::Color);
        other = FilmTags::key(FilmTags::BlackAndWhite);
    } else if (*type == CorrectionEngineKeys::kBWPreset.qString()) {
        selected = FilmTags::key(FilmTags::BlackAndWhite);
        other = FilmTags::key(FilmTags::Color);
    } else {
        ASSERT_BARE(false);
        return;
    }
    // The opposite tag goes, and the right one is added only if it is missing. A colour preset
    // tagged custom and black-and-white ends up tagged custom and colour.
    if (!tags.isEmpty()) {
        tags.removeAll(other);
        if (tags.contains(selected))
            return;
    }
    tags.append(selected);
}

void readBody(const QString& id, const QString& name, QXmlStreamReader& reader, PresetHeader* header,
              StringsMap* params)
{
    // `header` and `params` may each be null, meaning the caller did not ask for that part.
    if (header)
        header->tags.clear();
    if (params)
        params->clear();
    QStringList tags;
    bool userPreset = false;
    std::unique_ptr<StringsMap> privateParams;

    while (!reader.atEnd()) {
        if (reader.hasError())
            break;
        if (reader.isEndElement() && reader.name() == QLatin1String(PresetXml::kPreset))
            break;
        if (reader.isStartElement()) {
            const auto element = reader.name();
            if (element == QLatin1String(PresetXml::kTags)) {
                tags = readTags(reader);
                userPreset = tags.contains(FilmTags::key(FilmTags::Custom));
                // The parameters correct the tags, so read them even when the
                // caller did not ask for them.
                if (!params) {
                    // From here `params` points to this private map, so the code below fills and
                    // checks it like a caller's map. It is dropped on return; only its effect on
                    // the tags remains.
                    privateParams = std::make_unique<StringsMap>();
                    params = privateParams.get();
                }
            } else if (element == QLatin1String(PresetXml::kIdCard)) {
                PresetIdCard card = readIdCard(reader);
                // The card gets the tags and the user-preset flag read so far, so the order of
                // Tags and IDCard in the file matters. verifyTags runs only after the loop.
                card.tags = tags;
                PresetEnvironment::addPresetInfo(id, name, card, userPreset);
            } else if (element == QLatin1String(PresetXml::kParam) && params) {
                const QXmlStreamAttributes attributes = reader.attributes();
                const QString paramName = attributes.value(QLatin1String(PresetXml::kName)).toString();
                // A Param without a name has no key and is skipped; one without a value is stored
                // with an empty text.
                if (!paramName.isEmpty())
                    params->insert(paramName, attributes.value(QLatin1String(PresetXml::kValue)).toString());
            }
        }
        reader.readNext();
    }

    if (params) {
        const QString framingOutside = CorrectionEngineKeys::kFramingOutside.qString();
        // Overrides the value only where the preset has this parameter; it is not added to others.
        if (PresetEnvironment::isPhotoshopMode() && params->contains(framingOutside))
            params->insert(framingOutside, QStringLiteral("false"));
        if (userPreset)
            verifyTags(*params, tags);
    }
    // Assigned last, so the header receives the tags as verifyTags corrected them.
    if (header)
        header->tags = tags;
}

} // namespace

PresetIdCard readIdCard(QXmlStreamReader& reader)
{
    PresetIdCard general;
    PresetIdCard language;
    const QString& languageName = languageCardName();
    if (!reader.isStartElement() && reader.name() == QLatin1String(PresetXml::kIdCard))
        return general;

    while (!reader.atEnd() && !reader.hasError()) {
        if (reader.isEndElement() && reader.name() == QLatin1String(PresetXml::kIdCard))
            break;
        // No readNext follows readCardFields, since it has already advanced. For an empty card
        // element it stands on the end tag, and another step would run past the token that ends
        // this loop.
        if (reader.isStartElement() && reader.name() == QLatin1String(PresetXml::kIdCard))
            readCardFields(reader, general);
        else if (reader.isStartElement() && reader.name() == languageName)
            readCardFields(reader, language);
        else
            reader.readNext();
    }
    // The language card is used only when it has both creator and description; otherwise the
    // general card is returned whole. Fields of the two are never mixed.
    if (!language.creator.isEmpty() && !language.description.isEmpty())
        return language;
    return general;
}

// Returns how many presets were handed to the callback, not how many the text holds. An empty
// `requestedId` lets every identifier through to the callback's own filter.
int CPresetsBaseReader::readPresets(int options, const QString& xml, IReaderCallback* callback,
                                    const QString& requestedId)
{
    if (xml.isEmpty() || !callback)
        return 0;
    QXmlStreamReader reader(xml);
    int count = 0;
    while (!reader.atEnd()) {
        if (reader.hasError() || callback->stop())
            break;
        // Advancing first suits both cases: a new reader has no token yet, and after a parsed
        // preset it stands on that preset's end tag. After a refused preset, its inner tokens are
        // passed over here one by one.
        reader.readNext();
        if (!reader.isStartElement() || reader.name() != QLatin1String(PresetXml::kPreset))
            continue;
        bool found = false;
        if (parsePreset(options, callback, reader, found, requestedId))
            ++count;
        if (found)
            break;
    }
    // Presets handed over before the error stay delivered and counted; the error only ends the
    // walk and is logged.
    if (reader.hasError())
        LOG_D("Preset XML read stopped at line " << reader.lineNumber() << ": " << reader.errorString());
    return count;
}

bool CPresetsBaseReader::parsePreset(int options, IReaderCallback* callback, QXmlStreamReader& reader, bool& found,
                                     const QString& requestedId)
{
    if (!callback || !reader.isStartElement() || reader.name() != QLatin1String(PresetXml::kPreset))
        return false;
    const QXmlStreamAttributes attributes = reader.attributes();
    const QString idKey = QString::fromLatin1(PresetXml::kId);
    // Comes before accept(), so with a requested identifier the callback is not asked about other
    // presets.
    if (!requestedId.isEmpty() && attributes.value(idKey) != requestedId)
        return false;

    std::unique_ptr<PresetHeader> header;
    std::unique_ptr<StringsMap> params;
    if (options & ReadPresetHeader)
        header = std::make_unique<PresetHeader>();
    if (options & ReadPresetParams)
        params = std::make_unique<StringsMap>();

    QString id;
    if (header) {
        for (const QXmlStreamAttribute& attribute : attributes) {
            const QString attributeName = attribute.qualifiedName().toString();
            if (!attributeName.isEmpty())
                header->attributes.insert(attributeName, attribute.value().toString());
        }
        id = header->attributes.value(idKey);
    } else {
        id = attributes.value(idKey).toString();
    }
    if (!header && !params) {
        ASSERT_X(false, "invalid options for read preset");
        return false;
    }
    // Asked before the body is read, so a refused preset costs no parsing of tags and parameters
    // and registers no identity card.
    if (!callback->accept(id))
        return false;

    const QString name = attributes.value(QLatin1String(PresetXml::kName)).toString();
    readBody(id, name, reader, header.get(), params.get());
    // Both objects are destroyed when this method returns, so a callback must copy what it wants
    // to keep. The part that was not asked for is null.
    callback->presetReaded(options, header.get(), params.get());
    // Stays false without a requested identifier, so readPresets goes on to the next preset; with
    // one, the first match ends the walk.
    found = !id.isEmpty() && !requestedId.isEmpty() && id == requestedId;
    return true;
}
