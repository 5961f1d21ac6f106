#pragma once

// The in-memory index of the thumbnail disk cache: which slot of the data
// file holds the image of which key, the encoding's size and CRC-32, the
// source file's time and the caller's user data, plus the bookkeeping that
// hands out slots (append position, freed slots, insertion order for first
// in, first out reuse). It is written and read as a whole through
// QDataStream in a fixed byte layout; reading checks every entry and drops
// the ones that could name bytes outside their slot.
//
// No lock of its own: the cache front calls it under its lock.

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QDataStream;

namespace DiskCache {

struct IndexEntry
{
    qint64 offset = 0;
    qint64 size = 0;
    qint64 fileTime = 0;      // ms since the epoch
    qint64 insertionTime = 0; // ms since the epoch, unique within one index
    quint32 crc = 0;
    QVariant userData;
};

struct SlotRef
{
    qint64 offset = -1;
    qint64 size = 0;
    bool isValid() const { return offset != -1 && size != 0; }
};

class CDiskCacheIndex
{
public:
    static constexpr int kDefaultBound = 700;
    static constexpr qint64 kDefaultSlotSize = 0x30000;
    static constexpr int kMinimumBound = 32;
    static inline const QByteArray kFormat = QByteArrayLiteral("JPG");

    using UserDataCheck = std::function<bool(const QVariant&)>;

    // Slot count at least 1, bound at least 32, slot size (when not
    // positive) bound² · 3 + 100.
    void setup(int slotCount, int bound, qint64 slotSize);
    // setup, then empty.
    void reset(int slotCount, int bound, qint64 slotSize);

    // Where the next image goes: a freed slot, else the append position,
    // else (full) the oldest entry's slot; -1 when none.
    qint64 nextSlot() const;
    // Records an image written at the offset nextSlot() gave; any other
    // offset, an empty key or a size outside 1..slot size changes nothing
    // (false). Reusing the oldest entry's slot drops that entry.
    bool add(const QString& key, qint64 offset, qint64 size, quint32 crc, const QVariant& userData,
             const QDateTime& fileTime);
    // Replaces slot data of an existing entry; keeps its insertion time.
    bool update(const QString& key, qint64 size, quint32 crc, const QVariant& userData, const QDateTime& fileTime);
    bool setUserData(const QString& key, const QVariant& userData);
    // True for an unknown key, an invalid time or another stored time; the
    // slot (when given) receives a known key's slot.
    bool needsUpdate(const QString& key, const QDateTime& fileTime, SlotRef* slot = nullptr) const;
    // recycle: the slot goes to the free list (while other entries remain).
    bool remove(const QString& key, bool recycle);
    bool removeOldest();
    // Moves an entry with its slot; an entry under the new key is dropped.
    bool rename(const QString& oldKey, const QString& newKey);

    const IndexEntry* entry(const QString& key) const;
    QStringList keys() const { return m_entries.keys(); }
    // Oldest first.
    QStringList keysByAge() const { return m_insertionOrder.values(); }
    QList<qint64> freeOffsets() const { return m_freeOffsets; }
    qint64 nextOffset() const { return m_nextOffset; }
    int entryCount() const { return static_cast<int>(m_entries.size()); }

    const QByteArray& format() const { return m_format; }
    int slotCount() const { return m_slotCount; }
    int bound() const { return m_bound; }
    qint64 slotSize() const { return m_slotSize; }
    qint64 capacity() const { return m_capacity; }

    void write(QDataStream& stream) const;
    // Reads an index written by write(). False, leaving the index empty
    // with the fallback parameters, when the stream is damaged or its
    // parameters are not sane; otherwise entries whose slot, size or user
    // data (checked by userDataAccepted) are not sound are dropped, and the
    // free list and insertion order are rebuilt from the kept entries.
    bool read(QDataStream& stream, const UserDataCheck& userDataAccepted, int fallbackSlotCount);

private:
    // Takes an entry out without the reset that an empty index gets, for
    // callers that store another entry at once.
    bool dropEntry(const QString& key, bool recycle);
    bool readUnchecked(QDataStream& stream, QHash<QString, IndexEntry>& entries);
    void keepSoundEntries(const QHash<QString, IndexEntry>& entries, const UserDataCheck& userDataAccepted);
    qint64 newInsertionTime() const;
    QString oldestKey() const;

    qint64 m_nextOffset = 0;
    QHash<QString, IndexEntry> m_entries;
    QMap<qint64, QString> m_insertionOrder;
    QList<qint64> m_freeOffsets;
    QByteArray m_format = kFormat;
    int m_slotCount = 0;
    int m_bound = 0;
    qint64 m_slotSize = 0;
    qint64 m_capacity = 0;
};

} // namespace DiskCache
