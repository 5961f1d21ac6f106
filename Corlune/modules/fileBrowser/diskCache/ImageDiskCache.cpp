/*
 * Keeps encoded copies of images in two files of one folder, an index and a data file. A handle
 * whose cache could not be opened has no private state, and its operations then do nothing. put
 * encodes outside the lock and stores under it; get compares the CRC of the bytes with the index
 * before decoding them. Changes mark the index dirty and restart a timer, whose timeout saves the
 * index on a pool thread; the destructor saves what remains.
 */
#include "ImageDiskCache.h"

#include <QDebug>

#include "CachedImageInfo.h"
#include "DiskCacheSlotFile.h"

#include <loggerSupport/qovLog.h>
#include <storageLocation/privateFolder.h>
#include <utilsDll/platform/boundedFile.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QHash>
#include <QImageWriter>
#include <QMutex>
#include <QReadWriteLock>
#include <QSaveFile>
#include <QThreadPool>
#include <QTimer>

#include <atomic>

namespace DiskCache {

namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// The fixed seed 0 keeps the name the same from run to run; a per-process seed would lose sight of
// the files already written. Without an application name there is no file name and open gives a
// handle without a cache.
QString baseName()
{
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QString() : QString::number(quint64(qHash(QStringView(name), 0)), 10);
}

// Applied when an index is read: an entry with user data of any other type is dropped then,
// although put accepts it.
bool isAcceptedUserData(const QVariant& userData)
{
    return userData.metaType() == QMetaType::fromType<CachedImageInfo>();
}

QByteArray encoded(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, CDiskCacheIndex::kFormat);
    writer.setQuality(CImageDiskCache::kQuality);
    return writer.write(image) ? bytes : QByteArray();
}

// The folder exists afterwards; one made here is its owner's only.
bool prepareFolder(const QString& folder)
{
    QDir dir(folder);
    if (!dir.exists() && !QOV_ztnv7::makePrivateFolder(dir.absolutePath()))
        return false;
    return dir.isReadable();
}

} // namespace

class CImageDiskCache::pimpl
{
public:
    QString indexPath;
    CDiskCacheIndex index;
    std::unique_ptr<CDiskCacheSlotFile> data;
    // Guards the index and the data file together: shared for lookups and image reads, exclusive
    // for changes.
    mutable QReadWriteLock lock;
    // Separate from the lock, so that writing the index file does not hold up readers or stores.
    QMutex saveMutex;
    // Atomic because save clears it without holding the lock.
    std::atomic<bool> dirty = false;
    QTimer saveTimer;
    // Runs the quiet-time saves, off the thread whose event loop times them.
    QThreadPool saver;
    // The index's bound, fixed once the cache is open: asked for without
    // the lock, so that a caller never waits for a write to the data file.
    int bound = 0;

    bool isWritable() const { return data && data->isWritable(); }

    enum class EIndexRead
    {
        Read,
        Unusable,   // none, or no index of ours: the cache starts empty
        Unreadable, // a read failed: the cache is not used in this run, so nothing is written over it
    };

    EIndexRead loadIndex(int slotCount)
    {
        // The index of thousands of thumbnails takes a few MiB; anything else
        // (a pipe, a huge file) is not read, and the cache starts empty.
        constexpr qint64 kMaxIndexBytes = qint64(256) << 20;
        QByteArray bytes;
        const QOV_ztnv7::BoundedFile::ERefusal why = QOV_ztnv7::BoundedFile::read(indexPath, kMaxIndexBytes, bytes);
        const bool unreadable = why == QOV_ztnv7::BoundedFile::ERefusal::ReadFailed;
        QOV_ztnv7::BoundedFile::logSkipped(QStringLiteral("thumbnail cache index"), indexPath, why, kMaxIndexBytes,
                                           unreadable ? QStringLiteral("the cache is not used in this run")
                                                      : QStringLiteral("the cache starts empty"));
        if (unreadable)
            return EIndexRead::Unreadable;
        if (why != QOV_ztnv7::BoundedFile::ERefusal::None || bytes.isEmpty())
            return EIndexRead::Unusable;
        QDataStream stream(bytes);
        return index.read(stream, isAcceptedUserData, slotCount) ? EIndexRead::Read : EIndexRead::Unusable;
    }

    // Under the exclusive lock. Writes the bytes into the key's own slot or
    // a new one (the oldest entry's when the cache is full).
    bool store(const QString& key, const QByteArray& bytes, const QVariant& userData, const QDateTime& fileTime)
    {
        // The bytes are written before the index changes, so a new entry never names a slot that
        // was not filled. If rewriting a known slot fails part-way, the entry keeps its old CRC
        // and get can notice the mismatch.
        const quint32 crc = crc32Of(bytes.constData(), bytes.size());
        if (const IndexEntry* known = index.entry(key)) {
            return data->write(known->offset, bytes, index.slotSize())
                   && index.update(key, bytes.size(), crc, userData, fileTime);
        }
        qint64 offset = index.nextSlot();
        if (offset < 0)
            return false;
        if (!data->write(offset, bytes, index.slotSize())) {
            // Make room once, as a damaged slot at the end of a full disk
            // would otherwise stop every later store.
            if (!index.removeOldest())
                return false;
            // Asked again, because the removal has changed the free list or, if it took the last
            // entry, restarted the index at offset 0.
            offset = index.nextSlot();
            if (offset < 0 || !data->write(offset, bytes, index.slotSize()))
                return false;
        }
        return index.add(key, offset, bytes.size(), crc, userData, fileTime);
    }
};

CImageDiskCache::CImageDiskCache()
{
}

CImageDiskCache::~CImageDiskCache()
{
    // A save running on the pool uses this handle, so it must end first. The save that follows
    // writes changes the timer had not yet got to.
    if (m_d)
        m_d->saver.waitForDone();
    save();
}

// Never returns null: each early return hands out a handle without private state, for which
// hasCache() is false.
std::unique_ptr<CImageDiskCache> CImageDiskCache::open(const QString& folder, int slotCount)
{
    // Must come before the index is read, as the QVariants in it name their type.
    CachedImageInfo::registerType();
    std::unique_ptr<CImageDiskCache> cache(new CImageDiskCache());
    const QString base = baseName();
    if (base.isEmpty() || folder.isEmpty() || !prepareFolder(folder))
        return cache;

    auto d = std::make_unique<pimpl>();
    const QDir dir(folder);
    d->indexPath = dir.absoluteFilePath(indexFileName());
    d->data = std::make_unique<CDiskCacheSlotFile>(dir.absoluteFilePath(dataFileName()), false);
    if (!d->data->isValid())
        return cache;
    // An empty data file, such as one just created, holds no images, so an index beside it is not
    // even read.
    const pimpl::EIndexRead read = d->data->size() > 0 ? d->loadIndex(slotCount) : pimpl::EIndexRead::Unusable;
    if (read == pimpl::EIndexRead::Unreadable)
        return cache;
    if (read != pimpl::EIndexRead::Read) {
        // A read-only cache is only of use with a readable index.
        if (!d->isWritable())
            return cache;
        d->index.reset(slotCount, CDiskCacheIndex::kDefaultBound, CDiskCacheIndex::kDefaultSlotSize);
        // Makes sure the new index is saved by the destructor even if nothing is ever put.
        d->dirty = true;
    }
    d->bound = d->index.bound();
    d->saveTimer.setSingleShot(true);
    d->saveTimer.setInterval(kQuietSaveMs);
    // One thread, so saves started by the timer run one after another.
    d->saver.setMaxThreadCount(1);
    // The index is written and synced to disk on a thread of the cache's own,
    // which the handle waits for when it goes.
    connect(&d->saveTimer, &QTimer::timeout, cache.get(),
            [raw = cache.get()] { raw->m_d->saver.start([raw] { raw->save(); }); });
    // Handed over last, when the state is complete.
    cache->m_d = std::move(d);
    return cache;
}

std::shared_ptr<CImageDiskCache> CImageDiskCache::shared(const QString& folder, int slotCount)
{
    static QMutex registryMutex;
    // Weak pointers, so the registry does not keep a cache open: when the last user lets go, its
    // destructor saves it, and a later call opens the folder again.
    static QHash<QString, std::weak_ptr<CImageDiskCache>> registry;
    // Different spellings of one path share a cache: /a/x/../b becomes /a/b.
    const QString canonical = QDir::cleanPath(QDir(folder).absolutePath());
    // Held during open as well, so two threads asking for the same folder cannot both open its
    // files.
    QMutexLocker locker(&registryMutex);
    if (std::shared_ptr<CImageDiskCache> existing = registry.value(canonical).lock())
        return existing;
    std::shared_ptr<CImageDiskCache> cache = open(folder, slotCount);
    registry.insert(canonical, cache);
    return cache;
}

QString CImageDiskCache::indexFileName()
{
    const QString base = baseName();
    return base.isEmpty() ? QString() : base + QStringLiteral(".idx");
}

QString CImageDiskCache::dataFileName()
{
    const QString base = baseName();
    return base.isEmpty() ? QString() : base + QStringLiteral(".idb");
}

// The path is used as the caller gave it, so a relative and an absolute path to one file are two
// different keys.
QString CImageDiskCache::keyFor(const QFileInfo& fileInfo)
{
    return QDir::toNativeSeparators(fileInfo.filePath());
}

bool CImageDiskCache::hasCache() const
{
    return m_d != nullptr;
}

bool CImageDiskCache::isReadOnly() const
{
    return m_d && !m_d->isWritable();
}

int CImageDiskCache::boundSize() const
{
    return m_d ? m_d->bound : 0;
}

int CImageDiskCache::slotCount() const
{
    // QReadLocker does nothing when given a null lock.
    QReadLocker locker(m_d ? &m_d->lock : nullptr);
    return m_d ? m_d->index.slotCount() : 0;
}

// Shrinks but never enlarges: with bound 700, an image of 1400 x 700 becomes 700 x 350, while one
// of 300 x 200 keeps its size. The 24-bit format has no alpha channel, so transparency is lost.
QImage CImageDiskCache::fitted(const QImage& image, int bound)
{
    QImage result = image;
    if (result.width() > bound || result.height() > bound)
        result = result.scaled(bound, bound, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (result.format() != QImage::Format_RGB888)
        result = result.convertToFormat(QImage::Format_RGB888);
    return result;
}

bool CImageDiskCache::put(const QImage& image, const QString& key, const QVariant& userData, const QDateTime& fileTime)
{
    if (!m_d || image.isNull() || key.isEmpty() || !m_d->isWritable())
        return false;
    {
        // Exclusive although it starts as a lookup, because the user data may be replaced. With a
        // valid, unchanged file time the stored picture is kept and not encoded again.
        QWriteLocker locker(&m_d->lock);
        if (!m_d->index.needsUpdate(key, fileTime)) {
            m_d->index.setUserData(key, userData);
            scheduleSave();
            return true;
        }
    }
    // Scaling and encoding are slow and run without the lock. Another thread may change the index
    // meanwhile, so store looks the key up afresh.
    const int bound = boundSize();
    const QImage stored = fitted(image, bound);
    const QByteArray bytes = encoded(stored);
    if (bytes.isEmpty())
        return false;
    QWriteLocker locker(&m_d->lock);
    // A slot cannot grow: with the default slot size, an encoding of more than 196608 bytes is
    // refused.
    if (bytes.size() > m_d->index.slotSize())
        return false;
    // Must be asked before store, which adds the entry.
    const bool isNew = m_d->index.entry(key) == nullptr;
    if (!m_d->store(key, bytes, userData, fileTime))
        return false;
    scheduleSave();
    // A new entry whose picture is not kept as given (smaller, or 24-bit)
    // says so; a rewrite of an entry's own slot does not.
    if (isNew && (stored.size() != image.size() || image.format() != stored.format()))
        qWarning() << "disk cache warning: image" << key
                   << QStringLiteral("was re-sampled (bound size = %1, image size = %2 x %3)!")
                          .arg(bound)
                          .arg(image.width())
                          .arg(image.height());
    return true;
}

bool CImageDiskCache::put(const QImage& image, const QFileInfo& fileInfo, const QVariant& userData)
{
    return put(image, keyFor(fileInfo), userData, fileInfo.lastModified());
}

QImage CImageDiskCache::get(const QString& key)
{
    if (!m_d)
        return QImage();
    QByteArray bytes;
    bool sound = false;
    {
        // The lock's scope ends before remove is called, which takes the same lock exclusively and
        // would wait for ever on a shared hold of its own thread.
        QReadLocker locker(&m_d->lock);
        const IndexEntry* found = m_d->index.entry(key);
        if (!found)
            return QImage();
        quint32 crc = 0;
        bytes = m_d->data->read(found->offset, found->size, &crc);
        sound = !bytes.isEmpty() && crc == found->crc;
    }
    // A missing or altered block costs its entry, so a later needsUpdate reports the image as due.
    // In a read-only cache remove refuses and the entry stays.
    if (!sound) {
        remove(key);
        return QImage();
    }
    // Decoded from the private copy, after the lock has been released.
    return QImage::fromData(bytes, CDiskCacheIndex::kFormat.constData());
}

QVariant CImageDiskCache::userData(const QString& key) const
{
    if (!m_d)
        return QVariant();
    QReadLocker locker(&m_d->lock);
    const IndexEntry* found = m_d->index.entry(key);
    return found ? found->userData : QVariant();
}

QDateTime CImageDiskCache::fileTime(const QString& key) const
{
    if (!m_d)
        return QDateTime();
    QReadLocker locker(&m_d->lock);
    const IndexEntry* found = m_d->index.entry(key);
    return found ? QDateTime::fromMSecsSinceEpoch(found->fileTime, Qt::LocalTime) : QDateTime();
}

bool CImageDiskCache::needsUpdate(const QString& key, const QDateTime& fileTime) const
{
    // False without a cache or a key, as there would be nowhere to store a new thumbnail.
    if (!m_d || key.isEmpty())
        return false;
    QReadLocker locker(&m_d->lock);
    return m_d->index.needsUpdate(key, fileTime);
}

bool CImageDiskCache::needsUpdate(const QFileInfo& fileInfo) const
{
    return needsUpdate(keyFor(fileInfo), fileInfo.lastModified());
}

bool CImageDiskCache::remove(const QString& key)
{
    if (!m_d || !m_d->isWritable())
        return false;
    QWriteLocker locker(&m_d->lock);
    // Recycling lets the next stored image use the slot; the old bytes stay in the data file until
    // then.
    const bool removed = m_d->index.remove(key, true);
    if (removed)
        scheduleSave();
    return removed;
}

bool CImageDiskCache::rename(const QString& oldKey, const QString& newKey)
{
    if (!m_d || !m_d->isWritable())
        return false;
    QWriteLocker locker(&m_d->lock);
    // Touches the index only; the image stays in its slot.
    const bool renamed = m_d->index.rename(oldKey, newKey);
    if (renamed)
        scheduleSave();
    return renamed;
}

QStringList CImageDiskCache::keys() const
{
    if (!m_d)
        return QStringList();
    QReadLocker locker(&m_d->lock);
    return m_d->index.keys();
}

// Callers hold the exclusive lock and have checked m_d. A QTimer may be started only in its own
// thread, so the start is passed to the handle's thread, where m_d is tested again because
// removeFiles may have run meanwhile. Each call restarts the interval, so a series of changes is
// saved once it pauses.
void CImageDiskCache::scheduleSave()
{
    m_d->dirty = true;
    QMetaObject::invokeMethod(this, [this] {
        if (m_d)
            m_d->saveTimer.start();
    });
}

void CImageDiskCache::save()
{
    // The flag is cleared before the index is copied, so a change made during the save sets it
    // again and is not forgotten.
    if (!m_d || !m_d->isWritable() || !m_d->dirty.exchange(false))
        return;
    QByteArray bytes;
    {
        // Only the copy into memory needs the lock; the slower file work comes after it.
        QReadLocker locker(&m_d->lock);
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        m_d->index.write(stream);
    }
    QMutexLocker saving(&m_d->saveMutex);
    // QSaveFile writes to a temporary file and replaces the index on commit, so a failed save
    // leaves the earlier index whole. The permissions are set before any data is written.
    QSaveFile file(m_d->indexPath);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(kOwnerOnly) || file.write(bytes) != bytes.size()
        || !file.commit()) {
        LOG_W("Cannot write " << m_d->indexPath << ": " << file.errorString());
        // No timer is started here: the next change or the destructor tries again.
        m_d->dirty = true;
    }
}

bool CImageDiskCache::removeFiles()
{
    if (!m_d || !m_d->isWritable())
        return false;
    // Both paths are copied out because the reset below destroys their owners.
    const QString indexPath = m_d->indexPath;
    const QString dataPath = m_d->data->path();
    // A save on the pool uses the private state, so it has to end before that state goes.
    m_d->saver.waitForDone();
    // Closes the data file and discards unsaved changes. The handle then acts as one without a
    // cache, and its destructor does not write the index again.
    m_d.reset();
    // A missing index counts as removed, since it may never have been saved; the data file has to
    // be there.
    const bool indexRemoved = !QFile::exists(indexPath) || QFile::remove(indexPath);
    return indexRemoved && QFile::remove(dataPath);
}

} // namespace DiskCache
