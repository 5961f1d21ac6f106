/*
 * Turns the preset XML file into a table of one item per preset, with each text under a role
 * computed from its kind and language, and finds, describes and removes such items.
 * readPresetInfoFile walks the XML tokens and owns the preset under construction; fillPreset sorts
 * the start tags and fillPresetItem stores the child texts. presetCardSummary builds the same kind
 * of HTML description for user presets from their identity card.
 */
#include "presetInfoUtils.h"

#include <loggerSupport/qovLog.h>
#include <vqPresets/filmTags.h>

#include <QCoreApplication>
#include <QFile>
#include <QStandardItemModel>
#include <QTextDocument>
#include <QXmlStreamReader>

namespace PresetInfoRoles {

namespace {
// A language's position here is its offset from kTitleEn and kDescriptionEn. Five languages fill
// the gap exactly: kTitleEn + 5 is already kDescriptionEn, and kDescriptionEn + 5 is kCustom, so a
// sixth needs new role numbers.
const QStringList& languages()
{
    static const QStringList list{QStringLiteral("en"), QStringLiteral("fr"), QStringLiteral("ja"),
                                  QStringLiteral("de"), QStringLiteral("zh_CN")};
    return list;
}
} // namespace

int titleRole(const QString& language)
{
    // An unknown language has index -1, which is raised to 0, the English role; "de" has index 3
    // and gives kTitleEn + 3.
    return kTitleEn + int(std::max<qsizetype>(0, languages().indexOf(language)));
}

int descriptionRole(const QString& language)
{
    return kDescriptionEn + int(std::max<qsizetype>(0, languages().indexOf(language)));
}

} // namespace PresetInfoRoles

namespace PresetInfoUtils {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("PresetInfoUtils", text);
}

// The role of a child element, or 0; `description` tells the Base64 ones.
int roleOfElement(QStringView name, bool& description)
{
    static const QString titlePrefix = QStringLiteral("title_");
    static const QString descriptionPrefix = QStringLiteral("description_");
    description = name.startsWith(descriptionPrefix);
    const QStringView language = description                    ? name.mid(descriptionPrefix.size())
                                 : name.startsWith(titlePrefix) ? name.mid(titlePrefix.size())
                                                                : QStringView();
    // The order must equal that of languages(), or texts would be stored under one language and
    // looked up under another.
    static const QStringList known{QStringLiteral("en"), QStringLiteral("fr"), QStringLiteral("ja"),
                                   QStringLiteral("de"), QStringLiteral("zh_CN")};
    // Here an unknown language is not mapped to English, as its text would overwrite the English
    // one: "title_es" gives 0 and is skipped, while "description_zh_CN" gives kDescriptionEn + 4.
    const qsizetype index = language.isEmpty() ? -1 : known.indexOf(language.toString());
    if (index < 0)
        return 0;
    return int(index) + (description ? PresetInfoRoles::kDescriptionEn : PresetInfoRoles::kTitleEn);
}

// The display name of a tag of the vocabulary; a tag outside it shows itself.
QString tagName(const QString& tag)
{
    for (int index = 0; index < FilmTags::Count; ++index) {
        const QPair<QString, QString>& entry = FilmTags::translatedName(index);
        if (entry.first == tag)
            return entry.second;
    }
    return tag;
}

} // namespace

QStandardItemModel* readPresetInfoFile(const QString& path)
{
    auto* model = new QStandardItemModel;
    QFile file(path);
    // A file that can't be opened yields an empty model, so callers can search the result without
    // a null check.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        LOG_E("readPresetInfoFile: PresetInfoUtils:readPresetInfoFile : Cannot read preset file: " << path);
        return model;
    }
    QXmlStreamReader reader(&file);
    QStandardItem* current = nullptr;
    while (!reader.atEnd() && !reader.hasError()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        // Token and name are taken before fillPreset, which may read on to the end tag of a child
        // element.
        const bool isPreset = reader.name() == QLatin1String("preset");
        if (token == QXmlStreamReader::StartElement && isPreset)
            current = new QStandardItem;
        fillPreset(reader, token, current);
        if (token == QXmlStreamReader::EndElement && isPreset && current) {
            model->appendRow(current);
            // The model owns the item from here on; clearing the pointer keeps the delete after
            // the loop from freeing it again.
            current = nullptr;
        }
    }
    delete current; // a preset cut off by an error
    return model;
}

void fillPreset(QXmlStreamReader& reader, int tokenType, QStandardItem* item)
{
    if (tokenType != QXmlStreamReader::StartElement)
        return;
    if (reader.name() != QLatin1String("preset")) {
        fillPresetItem(reader, item);
        return;
    }
    if (!item)
        return;
    for (const QXmlStreamAttribute& attribute : reader.attributes()) {
        if (attribute.name() == QLatin1String("id"))
            item->setData(attribute.value().toString(), PresetInfoRoles::kId);
        else if (attribute.name() == QLatin1String("name"))
            item->setData(attribute.value().toString(), PresetInfoRoles::kName);
    }
}

void fillPresetItem(QXmlStreamReader& reader, QStandardItem* item)
{
    bool description = false;
    const int role = roleOfElement(reader.name(), description);
    // Must come before the item check: the root element also gets here, while no preset is open
    // and the item is null.
    if (role == 0)
        return;
    ASSERT_X_RETURN(item, "Trying to access pItem == nullptr");
    // Markup nested in the element is dropped; the default behaviour would raise an XML error, and
    // that would end the reading of the whole file.
    const QString text = reader.readElementText(QXmlStreamReader::SkipChildElements);
    if (!description) {
        item->setData(text, role);
        return;
    }
    const QByteArray decoded = QByteArray::fromBase64(text.toUtf8());
    item->setData(QString::fromUtf8(decoded), role);
}

QStandardItem* findPresetItem(const QString& id, const QStandardItemModel* model)
{
    if (!model || id.isEmpty())
        return nullptr;
    // A linear search, so the first of several rows with the same identifier wins, as it does in
    // removePresetInfo.
    for (int row = 0; row < model->rowCount(); ++row) {
        QStandardItem* item = model->item(row);
        if (item && item->data(PresetInfoRoles::kId).toString() == id)
            return item;
    }
    return nullptr;
}

QString presetCardSummary(const PresetIdCard& card)
{
    static const QString customTag = QStringLiteral("Custom");
    QString type = tr("Custom");
    // A tag is shown as the type just when it is the sole one and not "Custom"; no tags or several
    // give the translated "Custom".
    if (card.tags.size() == 1 && card.tags.first() != customTag)
        type = tagName(card.tags.first());
    static const QString pattern =
        QStringLiteral("<b>%1 </b> %2 <br/><b>%3 </b> %4 <br/><b>%5 </b> %6 <br/><b>%7 </b> %8");
    // All placeholders in one pass, so a "%2" in a creator's name stays as typed.
    QString summary = pattern.arg(tr("Creator:"), card.creator.toHtmlEscaped(), tr("Type:"), type.toHtmlEscaped(),
                                  tr("Creation year:"),
                                  card.date.isValid() ? card.date.toString(QStringLiteral("yyyy")) : QString(),
                                  tr("Year discontinued:"), tr("Still available"));
    // convertFromPlainText escapes the HTML characters itself, so the text is not escaped
    // beforehand.
    if (!card.description.isEmpty())
        summary += Qt::convertFromPlainText(card.description, Qt::WhiteSpacePre);
    return summary;
}

void removePresetInfo(QAbstractItemModel* model, const QString& id)
{
    if (!model) {
        LOG_E("removePresetInfo: Trying to access nullptr model");
        return;
    }
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, 0).data(PresetInfoRoles::kId).toString() == id) {
            model->removeRow(row);
            // Leaving at once matters, since the removal shifts the rows that the loop would go on
            // counting.
            return;
        }
    }
}

} // namespace PresetInfoUtils
