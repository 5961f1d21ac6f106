#pragma once

// The thumbnail disk cache: small versions of browsed images kept from one
// run to the next. Images are fitted into a square of the index's bound
// (700 pixels), converted to 24-bit RGB and stored as JPEG (quality 80) in
// fixed slots of a data file; an index file beside it says which slot holds
// which file's thumbnail. When every slot is taken the oldest entry gives up
// its slot. Both files are readable and writable by their owner only, in a
// folder made for them with the same rights.
//
// One handle per cache folder and process (shared()), so that every user
// sees the same index. Any thread may call it: reads share the lock, changes
// take it alone, and encoding and decoding happen outside it; the bound is
// read without the lock. The index reaches its file atomically, one quiet
// second after the last change (written on a thread of the handle's own)
// and when the handle goes away. A handle without a cache (folder unusable)
// answers every call with its neutral value.

#include "DiskCacheIndex.h"

#include <QDateTime>
#include <QFileInfo>
#include <QImage>
#include <QObject>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace DiskCache {

class CImageDiskCache : public QObject
{
    Q_OBJECT
public:
    static constexpr int kDefaultSlotCount = 3000;
    static constexpr int kQuality = 80;
    static constexpr int kQuietSaveMs = 1000;

    // The process's handle on the cache in folder (made on first request,
    // with slotCount slots for a new cache; a stored cache keeps its own).
    // Call from the thread whose event loop should run the quiet-time save.
    static std::shared_ptr<CImageDiskCache> shared(const QString& folder, int slotCount);
    // A handle of its own; shared() for everything but tests.
    static std::unique_ptr<CImageDiskCache> open(const QString& folder, int slotCount);
    ~CImageDiskCache() override;

    // "<hash of the application name>.idx" / ".idb"; empty without a name.
    static QString indexFileName();
    static QString dataFileName();
    // The file's path in native separators, case kept.
    static QString keyFor(const QFileInfo& fileInfo);

    bool hasCache() const;
    bool isReadOnly() const;
    int boundSize() const;
    int slotCount() const;

    // Stores the image under the key. A key stored with the same file time
    // only takes the new user data; a known key is rewritten in its own slot.
    bool put(const QImage& image, const QString& key, const QVariant& userData, const QDateTime& fileTime);
    bool put(const QImage& image, const QFileInfo& fileInfo, const QVariant& userData);
    // Null when absent; an entry whose bytes fail their CRC is dropped.
    QImage get(const QString& key);
    QVariant userData(const QString& key) const;
    QDateTime fileTime(const QString& key) const;
    // True when nothing current is stored for the key; false for an empty key.
    bool needsUpdate(const QString& key, const QDateTime& fileTime) const;
    bool needsUpdate(const QFileInfo& fileInfo) const;
    bool remove(const QString& key);
    bool rename(const QString& oldKey, const QString& newKey);
    QStringList keys() const;

    // Writes the index now (atomically) when it changed.
    void save();
    // Closes the cache and deletes both files; the handle then has no cache.
    bool removeFiles();

    // The image as stored: fitted into bound × bound, 24-bit RGB.
    static QImage fitted(const QImage& image, int bound);

private:
    CImageDiskCache();
    void scheduleSave();

    class pimpl;
    std::unique_ptr<pimpl> m_d;
};

} // namespace DiskCache
