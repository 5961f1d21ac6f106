#pragma once

// The rows and items behind the film model: eight section headers, then one
// row per (item, section); one FilmItem per id shared by all its rows; the
// ids entered so far (read by the builder's worker under a lock) and the
// favourites, which are saved on every change.

#include <vqPresets/favoritePresets.h>
#include <vqPresets/filmItem.h>

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QPixmap>
#include <QReadWriteLock>
#include <QSet>
#include <QString>

// One row of the film model.
struct ItemData
{
    int kind = 0;  // the section: a tag index
    QString title; // a header's translated title
    bool isItem = false;
    QString id; // an item row's preset id
};
Q_DECLARE_METATYPE(ItemData*)

class CFilmsCollection
{
public:
    // Rows from this one on are item rows.
    static constexpr int kFirstItemRow = 8;

    CFilmsCollection();

    int rowCount() const { return int(m_rows.size()); }
    ItemData* rowData(int row);
    const ItemData* rowData(int row) const;
    void addHeader(int kind, const QString& title);

    // The item of an item row; null for a header or a bad row.
    FilmItem* itemAt(int row);
    const FilmItem* itemAt(int row) const;
    FilmItem* item(const QString& id);
    const FilmItem* item(const QString& id) const;
    QStringList ids() const { return m_items.keys(); }

    // Enters the item for one section (keeping an item already stored under
    // its id), reloads it from its file when asked and gives it the
    // favourite tag when it is a favourite; returns its new row.
    int addItem(const FilmItem& item, int kind, bool reload);
    void removeItemAt(int row);
    // Every item row of the id, ascending.
    QList<int> rowsOf(const QString& id) const;
    // The first item row of the id (of the section `kind` when it is not
    // negative); -1 when none.
    int indexOf(const QString& id, int kind = -1) const;

    // Sets or clears the favourite mark of the row's item; true when it
    // changed.
    bool markFavorite(int row, bool mark);
    bool isFavorite(int row) const;
    bool isFavoriteId(const QString& id) const { return m_favorites.contains(id); }
    bool hasFavorites() const { return !m_favorites.ids().isEmpty(); }

    // Reloads the item from its file; its rows, empty when it has none.
    QList<int> updatePreset(const QString& id);
    void setImageQueryFlag(int row, bool queried);
    // Whether the id was entered; any thread.
    bool isEntered(const QString& id) const;
    // Stores a render of a held id; the new ready flag (false for an id that
    // is not held).
    bool setThumbnail(const QString& id, const QPixmap& thumbnail);
    // The render of the preset on the open image; null until one arrived.
    QPixmap thumbnail(const QString& id) const { return m_thumbnails.value(id); }
    // The item of the id loses its thumbnail and both thumbnail flags.
    void dropThumbnail(const QString& id);
    void rename(const QString& id, const QString& newName, QString* oldName = nullptr);
    // Every item loses its thumbnail; returns the ids of all items.
    QStringList dropAllThumbnails();
    void reloadCustomPresets();
    void removeId(const QString& id);

private:
    // Marks or unmarks one stored item; true when it changed.
    bool setFavoriteMark(FilmItem& item, bool mark);
    void dropThumbnail(FilmItem& stored);

    QList<ItemData> m_rows;
    QHash<QString, FilmItem> m_items;
    // The items' thumbnails by id: kept here, not in FilmItem, so that the
    // preset readers (which make FilmItems) need no Qt Gui.
    QHash<QString, QPixmap> m_thumbnails;
    QSet<QString> m_enteredIds;
    mutable QReadWriteLock m_enteredLock{QReadWriteLock::Recursive};
    CFavoritePresets m_favorites;
};
