#pragma once

// The thumbnails a list shows, by file name, bounded by the pixels they
// hold (kilopixels) rather than by bytes, so that the bound follows what the
// pixmaps take on screen. When a new picture does not fit, the entries
// inserted earliest go first. An entry without a picture only records its
// file's state: it costs nothing and is never evicted; so does a picture
// larger than the whole cache. GUI thread only.

#include "ThumbnailPixmap.h"

#include <QHash>
#include <QMultiMap>
#include <QString>
#include <QStringList>

class CFileBrowserThumbnailPixmapCache
{
public:
    // bytes: the budget, turned into kilopixels with the screen's bytes per
    // pixel (4 when no screen tells).
    explicit CFileBrowserThumbnailPixmapCache(qint64 bytes);

    static double costFromSize(const QSize& size);
    // The pixmap's and the kept source picture's pixels.
    static double costOf(const CFileBrowserThumbnailPixmap& pixmap);
    static double costFromBytes(qint64 bytes);
    static int bytesPerPixel();

    // The value now stored for the key (a state-only value when the
    // picture is larger than the whole cache).
    CFileBrowserThumbnailPixmap insert(const QString& key, const CFileBrowserThumbnailPixmap& pixmap);
    // The entry removed, or an Empty one.
    CFileBrowserThumbnailPixmap take(const QString& key);
    // Valid until the cache next changes; null when absent.
    const CFileBrowserThumbnailPixmap* pixmap(const QString& key) const;
    bool rename(const QString& oldKey, const QString& newKey);
    // Falls back (see CFileBrowserThumbnailPixmap::fallBackState) when the
    // entry is in the state; false for a missing key or another state.
    bool revertState(const QString& key, int state);
    // The same for every entry in the state; their keys go to the list.
    void revertAllStates(int state, QStringList* keys = nullptr);
    void clear();

    double maxCost() const { return m_maxCost; }
    double currentCost() const { return m_currentCost; }
    int count() const { return static_cast<int>(m_entries.size()); }

private:
    CFileBrowserThumbnailPixmap insertWithZeroCost(const QString& key, const CFileBrowserThumbnailPixmap& pixmap);
    void freeRoom(double cost, const QString& spared);
    void removeFromOrder(const QString& key);

    double m_maxCost = 0;
    double m_currentCost = 0;
    QHash<QString, CFileBrowserThumbnailPixmap> m_entries;
    QMultiMap<qint64, QString> m_insertionOrder;
    qint64 m_lastInsertion = 0;
};
