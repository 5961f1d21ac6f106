/*
 * Keeps thumbnails in a hash and, beside it, an order map from insertion time to key that decides
 * who is evicted. An entry with a cost has one record in the order map and its cost in the running
 * total; a state-only entry has neither. Insert, take, rename and eviction must therefore change
 * hash, order and total together. Looking an entry up does not renew its place, so eviction
 * follows insertion, not use.
 */
#include "ThumbnailPixmapCache.h"

#include <loggerSupport/qovLog.h>

#include <QDateTime>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QScreen>
#include <QThreadPool>

#include <cmath>
#include <vector>

CFileBrowserThumbnailPixmapCache::CFileBrowserThumbnailPixmapCache(qint64 bytes)
    : m_maxCost(costFromBytes(bytes))
{
}

double CFileBrowserThumbnailPixmapCache::costFromSize(const QSize& size)
{
    if (size.width() < 1 || size.height() < 1)
        return 0;
    // Rounded to whole kilopixels, so adding and later subtracting a cost leaves no drift in the
    // total: 160 × 120 is 19200 pixels and costs 19.
    return std::round(double(size.width()) * double(size.height()) / 1000.0);
}

double CFileBrowserThumbnailPixmapCache::costOf(const CFileBrowserThumbnailPixmap& pixmap)
{
    // A null pixmap costs nothing even when a source picture is set, since insert() then keeps
    // only the state.
    return pixmap.isNull() ? 0 : costFromSize(pixmap.size()) + costFromSize(pixmap.source().size());
}

int CFileBrowserThumbnailPixmapCache::bytesPerPixel()
{
    // Without a screen (or with one that reports no depth) a 32-bit screen
    // is assumed, so that a budget never becomes an infinite capacity.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int depth = screen ? screen->depth() : 0;
    return depth >= 8 ? depth / 8 : 4;
}

double CFileBrowserThumbnailPixmapCache::costFromBytes(qint64 bytes)
{
    // For example, 64000000 bytes at 4 bytes per pixel give a capacity of 16000 kilopixels.
    return bytes <= 0 ? 0 : double(bytes) / bytesPerPixel() / 1000.0;
}

CFileBrowserThumbnailPixmap CFileBrowserThumbnailPixmapCache::insert(const QString& key,
                                                                     const CFileBrowserThumbnailPixmap& pixmap)
{
    ASSERT_X(!key.isEmpty(), "empty key");
    const double cost = costOf(pixmap);
    // Refused before any eviction: freeRoom() would otherwise empty the cache for a picture that
    // still could not fit.
    if (cost == 0 || cost > m_maxCost)
        return insertWithZeroCost(key, pixmap);
    auto existing = m_entries.find(key);
    if (existing != m_entries.end()) {
        const double old = costOf(*existing);
        // Same cost, so the total and the order record remain right and the value can be replaced
        // in place.
        if (old == cost) {
            *existing = pixmap;
            return pixmap;
        }
        if (old > 0) {
            // Keeps its place in the order, at its new cost.
            m_currentCost -= old;
            // The old cost has already left the total, so this key must be spared: evicting it
            // would subtract that cost twice and lose its order record.
            freeRoom(cost, key);
            m_currentCost += cost;
            m_entries.insert(key, pixmap);
            return pixmap;
        }
        // A state-only entry has no order record, so it is dropped and the picture enters below as
        // a new insertion.
        m_entries.erase(existing);
    }
    freeRoom(cost, QString());
    m_entries.insert(key, pixmap);
    m_currentCost += cost;
    // Strictly increasing, so that eviction follows insertion exactly.
    m_lastInsertion = std::max(QDateTime::currentMSecsSinceEpoch(), m_lastInsertion + 1);
    m_insertionOrder.insert(m_lastInsertion, key);
    return pixmap;
}

CFileBrowserThumbnailPixmap
CFileBrowserThumbnailPixmapCache::insertWithZeroCost(const QString& key, const CFileBrowserThumbnailPixmap& pixmap)
{
    // Removes the cost and order record of a picture stored earlier under this key, which would
    // otherwise outlive it.
    take(key);
    const CFileBrowserThumbnailPixmap stateOnly(QPixmap(), pixmap.state());
    m_entries.insert(key, stateOnly);
    return stateOnly;
}

void CFileBrowserThumbnailPixmapCache::freeRoom(double cost, const QString& spared)
{
    // An entry's pictures (the pixmap's pixels and the picture kept to fit
    // again) go back to the allocator on a pool thread, so that the GUI
    // thread does not wait for it while decoders allocate. A raster pixmap
    // shares its pixels with the image it gives.
    std::vector<QImage> pictures;
    // Runs when the function returns, after the loop has erased the entries, and starts no pool
    // job when nothing was collected.
    const auto release = qScopeGuard([&pictures] {
        if (!pictures.empty())
            QThreadPool::globalInstance()->start([released = std::move(pictures)]() mutable { released.clear(); });
    });
    auto it = m_insertionOrder.begin();
    // With a capacity of 100, a total of 90 and a cost of 30, the earliest entries go until the
    // total is 70 or less.
    while (cost > m_maxCost - m_currentCost && it != m_insertionOrder.end()) {
        if (it.value() == spared) {
            ++it;
            continue;
        }
        auto entry = m_entries.find(it.value());
        if (entry != m_entries.end()) {
            m_currentCost -= costOf(*entry);
            if (!entry->source().isNull())
                pictures.push_back(entry->source());
            if (!entry->isNull())
                pictures.push_back(entry->toImage());
            m_entries.erase(entry);
        }
        // Erasing returns the next record, so the walk goes on without using an invalid iterator.
        it = m_insertionOrder.erase(it);
    }
}

void CFileBrowserThumbnailPixmapCache::removeFromOrder(const QString& key)
{
    // The order map is sorted by time, not by key, so the record is found by a linear search.
    for (auto it = m_insertionOrder.begin(); it != m_insertionOrder.end(); ++it) {
        if (it.value() == key) {
            m_insertionOrder.erase(it);
            return;
        }
    }
}

CFileBrowserThumbnailPixmap CFileBrowserThumbnailPixmapCache::take(const QString& key)
{
    ASSERT_X(!key.isEmpty(), "empty key");
    auto it = m_entries.find(key);
    if (it == m_entries.end())
        return CFileBrowserThumbnailPixmap();
    const CFileBrowserThumbnailPixmap taken = *it;
    m_entries.erase(it);
    const double cost = costOf(taken);
    if (cost > 0) {
        m_currentCost -= cost;
        removeFromOrder(key);
    }
    return taken;
}

const CFileBrowserThumbnailPixmap* CFileBrowserThumbnailPixmapCache::pixmap(const QString& key) const
{
    auto it = m_entries.constFind(key);
    return it == m_entries.constEnd() ? nullptr : &it.value();
}

bool CFileBrowserThumbnailPixmapCache::rename(const QString& oldKey, const QString& newKey)
{
    ASSERT_X(!oldKey.isEmpty() && !newKey.isEmpty(), "empty key");
    if (oldKey == newKey || !m_entries.contains(oldKey))
        return false;
    // Whatever newKey held goes first, with its cost and order record; otherwise two records would
    // name the same key.
    take(newKey);
    // This is the hash's own take(), which leaves total and order alone: the picture keeps its
    // cost and its age.
    const CFileBrowserThumbnailPixmap moved = m_entries.take(oldKey);
    for (auto it = m_insertionOrder.begin(); it != m_insertionOrder.end(); ++it) {
        if (it.value() == oldKey) {
            it.value() = newKey;
            break;
        }
    }
    m_entries.insert(newKey, moved);
    return true;
}

bool CFileBrowserThumbnailPixmapCache::revertState(const QString& key, int state)
{
    auto it = m_entries.find(key);
    // An entry that has meanwhile moved to another state is left as it is.
    if (it == m_entries.end() || it->state() != state)
        return false;
    it->fallBackState();
    return true;
}

void CFileBrowserThumbnailPixmapCache::revertAllStates(int state, QStringList* keys)
{
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->state() != state)
            continue;
        // Changes values only, never the hash's structure, so the iteration stays valid.
        it->fallBackState();
        if (keys)
            keys->append(it.key());
    }
}

void CFileBrowserThumbnailPixmapCache::clear()
{
    m_entries.clear();
    m_insertionOrder.clear();
    m_currentCost = 0;
}
