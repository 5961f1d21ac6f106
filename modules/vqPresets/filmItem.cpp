#include "filmItem.h"

#include <keys/xmlVocabulary.h>

FilmItem::FilmItem(int itemType, const QString& itemName, const QString& itemId, const QStringList& itemTags,
                   const QString& itemPath)
    : type(itemType)
    , name(itemName)
    , id(itemId)
    , tags(itemTags)
    , path(itemPath)
{
    attributes.insert(QString::fromLatin1(PresetXml::kExpert), QStringLiteral("false"));
}

QList<QPair<QString, QString>> filmItemsToNameIdList(const QList<FilmItem>& items)
{
    QList<QPair<QString, QString>> result;
    result.reserve(items.size());
    for (const FilmItem& item : items)
        result.append(qMakePair(item.name, item.id));
    return result;
}
