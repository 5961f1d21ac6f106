/*
 * Keeps the section rows and the preset items of the film model in step. An item row holds only an
 * id, so a preset shown in three sections has three rows but one FilmItem, and a change to that
 * item shows in all of them. The headers must be added first, because the row searches start at
 * kFirstItemRow. Thumbnails sit in a table of their own, which is updated together with the flags
 * in the item. Taking a preset out fully needs removeItemAt for its rows and removeId for its
 * shared data.
 */
#include "filmsCollection.h"

#include <vqPresets/filmTags.h>

#include <loggerSupport/qovLog.h>

#include <QReadLocker>
#include <QWriteLocker>

namespace {

const QString& favoriteTag()
{
    return FilmTags::key(FilmTags::Favorite);
}

} // namespace

CFilmsCollection::CFilmsCollection() = default;

ItemData* CFilmsCollection::rowData(int row)
{
    return row >= 0 && row < m_rows.size() ? &m_rows[row] : nullptr;
}

const ItemData* CFilmsCollection::rowData(int row) const
{
    return row >= 0 && row < m_rows.size() ? &m_rows[row] : nullptr;
}

void CFilmsCollection::addHeader(int kind, const QString& title)
{
    m_rows.append(ItemData{kind, title, false, QString()});
}

FilmItem* CFilmsCollection::itemAt(int row)
{
    const ItemData* data = rowData(row);
    return data && data->isItem ? item(data->id) : nullptr;
}

const FilmItem* CFilmsCollection::itemAt(int row) const
{
    const ItemData* data = rowData(row);
    return data && data->isItem ? item(data->id) : nullptr;
}

FilmItem* CFilmsCollection::item(const QString& id)
{
    // The pointer leads into the hash, so use it before the next addItem or removeId, which may
    // move or destroy the item.
    const auto it = m_items.find(id);
    return it == m_items.end() ? nullptr : &it.value();
}

const FilmItem* CFilmsCollection::item(const QString& id) const
{
    const auto it = m_items.constFind(id);
    return it == m_items.cend() ? nullptr : &it.value();
}

int CFilmsCollection::addItem(const FilmItem& newItem, int kind, bool reload)
{
    // An id already held keeps its stored item, and the contents of newItem are ignored. The row
    // is appended either way, so a second call with the same id and kind gives two rows.
    if (!m_items.contains(newItem.id))
        m_items.insert(newItem.id, newItem);
    m_rows.append(ItemData{kind, QString(), true, newItem.id});
    {
        // The lock covers this set alone; the rows and items have no lock and belong to the
        // model's thread.
        QWriteLocker lock(&m_enteredLock);
        m_enteredIds.insert(newItem.id);
    }
    FilmItem& stored = m_items[newItem.id];
    if (reload) {
        dropThumbnail(stored);
        stored.updateIfCustom();
    }
    // Brings the tag and the saved list into agreement in both directions. It runs after the
    // reload, so the tags compared are the current ones.
    if (m_favorites.contains(stored.id))
        setFavoriteMark(stored, true);
    else if (stored.tags.contains(favoriteTag()))
        m_favorites.setFavorite(stored.id, true); // a file that records the mark itself
    return rowCount() - 1;
}

void CFilmsCollection::removeItemAt(int row)
{
    ASSERT_X_RETURN(row >= kFirstItemRow && row < rowCount(), "invalid preset index");
    // Only the row goes. The item, its thumbnail and its entered id stay, as other sections may
    // still show the preset.
    m_rows.removeAt(row);
}

QList<int> CFilmsCollection::rowsOf(const QString& id) const
{
    QList<int> rows;
    for (int row = kFirstItemRow; row < rowCount(); ++row) {
        if (m_rows.at(row).id == id)
            rows.append(row);
    }
    return rows;
}

int CFilmsCollection::indexOf(const QString& id, int kind) const
{
    for (int row = kFirstItemRow; row < rowCount(); ++row) {
        const ItemData& data = m_rows.at(row);
        if (data.id == id && (kind < 0 || data.kind == kind))
            return row;
    }
    return -1;
}

bool CFilmsCollection::setFavoriteMark(FilmItem& target, bool mark)
{
    // The tag decides whether there is anything to do, so an unchanged mark does not touch the
    // saved list.
    const bool has = target.tags.contains(favoriteTag());
    if (has == mark)
        return false;
    if (mark)
        target.tags.append(favoriteTag());
    else
        target.tags.removeAll(favoriteTag());
    m_favorites.setFavorite(target.id, mark);
    return true;
}

bool CFilmsCollection::markFavorite(int row, bool mark)
{
    FilmItem* target = itemAt(row);
    ASSERT_X_RETURN_VALUE(target, "invalid preset index", false);
    return setFavoriteMark(*target, mark);
}

bool CFilmsCollection::isFavorite(int row) const
{
    const ItemData* data = rowData(row);
    ASSERT_X_RETURN_VALUE(data && data->isItem, "invalid preset index", false);
    return m_favorites.contains(data->id);
}

QList<int> CFilmsCollection::updatePreset(const QString& id)
{
    // The rows are checked first because operator[] below would create an empty item for an id
    // that is not held.
    const QList<int> rows = rowsOf(id);
    ASSERT_X_RETURN_VALUE(!rows.isEmpty(), "invalid preset ID", rows);
    FilmItem& stored = m_items[id];
    dropThumbnail(stored);
    stored.updateIfCustom();
    return rows;
}

void CFilmsCollection::setImageQueryFlag(int row, bool queried)
{
    FilmItem* target = itemAt(row);
    ASSERT_X_RETURN(target, "invalid preset index");
    target->imageQueried = queried;
}

bool CFilmsCollection::isEntered(const QString& id) const
{
    QReadLocker lock(&m_enteredLock);
    return m_enteredIds.contains(id);
}

bool CFilmsCollection::setThumbnail(const QString& id, const QPixmap& thumbnail)
{
    FilmItem* target = item(id);
    if (!target)
        return false;
    // A null pixmap counts as no render: it clears the entry and the ready flag.
    if (thumbnail.isNull())
        m_thumbnails.remove(id);
    else
        m_thumbnails.insert(id, thumbnail);
    target->thumbnailReady = !thumbnail.isNull();
    return target->thumbnailReady;
}

void CFilmsCollection::dropThumbnail(const QString& id)
{
    if (FilmItem* target = item(id))
        dropThumbnail(*target);
}

void CFilmsCollection::dropThumbnail(FilmItem& stored)
{
    stored.dropThumbnail();
    m_thumbnails.remove(stored.id);
}

void CFilmsCollection::rename(const QString& id, const QString& newName, QString* oldName)
{
    FilmItem* target = item(id);
    if (!target)
        return;
    if (oldName)
        *oldName = target->name;
    target->name = newName;
}

QStringList CFilmsCollection::dropAllThumbnails()
{
    // This changes items and thumbnails but inserts or removes no item, so the loop over m_items
    // stays valid.
    for (FilmItem& stored : m_items)
        dropThumbnail(stored);
    return m_items.keys();
}

void CFilmsCollection::reloadCustomPresets()
{
    for (FilmItem& stored : m_items) {
        dropThumbnail(stored);
        stored.updateIfCustom();
    }
}

void CFilmsCollection::removeId(const QString& id)
{
    // The rows are not touched; for one left behind, itemAt returns null.
    m_items.remove(id);
    m_thumbnails.remove(id);
    {
        QWriteLocker lock(&m_enteredLock);
        m_enteredIds.remove(id);
    }
    // Clears the saved mark too, so a preset entered later under this id does not inherit it.
    m_favorites.setFavorite(id, false);
}
