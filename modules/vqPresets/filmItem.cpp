/*
 * Builds film-strip entries and lets a user preset refresh itself from its file. updateIfCustom()
 * reads the one preset back through CFilmsReader, takes over the whole item and then resets the
 * thumbnail flags, so the old render no longer counts.
 */
#include "filmItem.h"

#include <vqPresets/filmTags.h>
#include <vqPresets/filmsReader.h>

#include <keys/xmlVocabulary.h>
#include <loggerSupport/qovLog.h>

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

void FilmItem::updateIfCustom()
{
    if (type != Custom)
        return;
    QString file = path;
    if (file.isEmpty()) {
        ASSERT_X(false, "A user preset without a file");
        file = CFilmsReader::defaultPresetsPath();
    }
    StandardFilmItemsCollector collector;
    CFilmsReader(file).read(&collector, id);
    const QList<FilmItem>& found = collector.items();
    const auto it = std::find_if(found.cbegin(), found.cend(), [this](const FilmItem& item) { return item.id == id; });
    // A file that cannot be read leaves the collector empty, so it ends here as well and the item
    // keeps its old values.
    if (it == found.cend())
        return;
    // Must be read before the assignment below, which replaces the tags with the file's list.
    const bool wasFavorite = FilmTags::contains(tags, FilmTags::Favorite);
    *this = *it;
    dropThumbnail();
    if (wasFavorite && !FilmTags::contains(tags, FilmTags::Favorite))
        tags.append(FilmTags::key(FilmTags::Favorite));
}

void FilmItem::dropThumbnail()
{
    imageQueried = false;
    thumbnailReady = false;
}

QList<QPair<QString, QString>> filmItemsToNameIdList(const QList<FilmItem>& items)
{
    QList<QPair<QString, QString>> result;
    result.reserve(items.size());
    for (const FilmItem& item : items)
        result.append(qMakePair(item.name, item.id));
    return result;
}
