/*
 * Tracks which fixed-size slot of a data file belongs to which key, without touching that file.
 * Storing takes two steps: nextSlot names an offset, the caller writes the bytes there, and add
 * accepts the offset only if nextSlot would still give it. The entries by key and the insertion
 * order by time mirror each other, so adding, dropping or renaming an entry must change both.
 * write streams the whole state, and read checks it, then rebuilds the order and the free list
 * from the entries it keeps.
 */
#include "DiskCacheIndex.h"

#include <QDataStream>
#include <QIODevice>
#include <QSet>

#include <algorithm>

namespace DiskCache {

namespace {

// Limits beyond which a stored header is taken as damage, not as settings.
constexpr int kMaxSlotCount = 1 << 20;
constexpr int kMaxBound = 1 << 14;
// At most 2^20 slots of 2^26 bytes make 2^46 bytes, so the capacity worked out from an accepted
// header fits a qint64.
constexpr qint64 kMaxSlotSize = qint64(64) << 20;

// The value gets a byte array of its own, whose stored length lets a reader go on to the next
// field even when the value itself cannot be decoded.
QByteArray encodeUserData(const QVariant& userData)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << userData;
    return bytes;
}

// A value that cannot be decoded becomes an invalid QVariant and leaves the outer stream's status
// alone; the user data check then decides about the entry.
QVariant decodeUserData(const QByteArray& bytes)
{
    QDataStream stream(bytes);
    QVariant value;
    stream >> value;
    return stream.status() == QDataStream::Ok ? value : QVariant();
}

} // namespace

// Changes the parameters only. Offsets already recorded are multiples of the old slot size, so an
// index with entries needs reset instead. With bound 700 and slot size 0, a slot gets 700 · 700 ·
// 3 + 100 = 1470100 bytes.
void CDiskCacheIndex::setup(int slotCount, int bound, qint64 slotSize)
{
    m_slotCount = std::max(slotCount, 1);
    m_bound = std::max(bound, kMinimumBound);
    m_slotSize = slotSize > 0 ? slotSize : qint64(m_bound) * m_bound * 3 + 100;
    m_capacity = qint64(m_slotCount) * m_slotSize;
}

void CDiskCacheIndex::reset(int slotCount, int bound, qint64 slotSize)
{
    setup(slotCount, bound, slotSize);
    m_format = kFormat;
    m_entries.clear();
    m_insertionOrder.clear();
    m_freeOffsets.clear();
    m_nextOffset = 0;
}

QString CDiskCacheIndex::oldestKey() const
{
    return m_insertionOrder.isEmpty() ? QString() : m_insertionOrder.first();
}

// Changes nothing, so it gives the same answer until the index changes. With three slots of 100
// bytes, an empty index gives 0, then 100, then 200; after that 300 + 100 exceeds the capacity of
// 300 and the oldest entry's offset is given. Before setup the capacity is 0 and the answer is -1.
qint64 CDiskCacheIndex::nextSlot() const
{
    if (m_capacity <= 0)
        return -1;
    if (!m_freeOffsets.isEmpty())
        return m_freeOffsets.first();
    if (m_nextOffset + m_slotSize <= m_capacity)
        return m_nextOffset;
    const IndexEntry* oldest = entry(oldestKey());
    return oldest ? oldest->offset : -1;
}

qint64 CDiskCacheIndex::newInsertionTime() const
{
    // Unique and increasing, so that two images stored within one
    // millisecond keep their own places in the first in, first out order.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Also holds when the clock goes back: with a last time of 5000 and a clock at 4990, the new
    // entry gets 5001.
    return m_insertionOrder.isEmpty() ? now : std::max(now, m_insertionOrder.lastKey() + 1);
}

bool CDiskCacheIndex::add(const QString& key, qint64 offset, qint64 size, quint32 crc, const QVariant& userData,
                          const QDateTime& fileTime)
{
    if (key.isEmpty() || size <= 0 || size > m_slotSize || offset < 0 || offset != nextSlot())
        return false;
    // Takes the slot in the same order of choice as nextSlot; the two must change together. The
    // oldest entry's slot is not recycled, because the new entry takes it over at once.
    if (!m_freeOffsets.isEmpty())
        m_freeOffsets.removeFirst();
    else if (m_nextOffset + m_slotSize <= m_capacity)
        m_nextOffset += m_slotSize;
    else
        dropEntry(oldestKey(), false);
    // An earlier entry under this key gives its slot back. remove would be wrong here: if that
    // entry were the only one, it would set the append position to 0, and the slot just taken
    // would be handed out again.
    dropEntry(key, true);

    IndexEntry added;
    added.offset = offset;
    added.size = size;
    added.fileTime = fileTime.toMSecsSinceEpoch();
    added.insertionTime = newInsertionTime();
    added.crc = crc;
    added.userData = userData;
    m_entries.insert(key, added);
    m_insertionOrder.insert(added.insertionTime, key);
    return true;
}

// The offset stays, so the caller must have written the new bytes into the entry's own slot. As
// the insertion time stays too, a rewritten image is not spared from being the oldest.
bool CDiskCacheIndex::update(const QString& key, qint64 size, quint32 crc, const QVariant& userData,
                             const QDateTime& fileTime)
{
    auto it = m_entries.find(key);
    if (it == m_entries.end() || size <= 0 || size > m_slotSize)
        return false;
    it->size = size;
    it->crc = crc;
    it->userData = userData;
    it->fileTime = fileTime.toMSecsSinceEpoch();
    return true;
}

bool CDiskCacheIndex::setUserData(const QString& key, const QVariant& userData)
{
    auto it = m_entries.find(key);
    if (it == m_entries.end())
        return false;
    it->userData = userData;
    return true;
}

bool CDiskCacheIndex::needsUpdate(const QString& key, const QDateTime& fileTime, SlotRef* slot) const
{
    const IndexEntry* found = entry(key);
    if (!found)
        return true;
    // Filled in for a known key whatever the result, so a caller can still reach the outdated
    // image.
    if (slot) {
        slot->offset = found->offset;
        slot->size = found->size;
    }
    // Times are compared for equality, so a source file replaced by an older copy counts as
    // changed too.
    return !fileTime.isValid() || found->fileTime != fileTime.toMSecsSinceEpoch();
}

bool CDiskCacheIndex::dropEntry(const QString& key, bool recycle)
{
    auto it = m_entries.find(key);
    if (key.isEmpty() || it == m_entries.end())
        return false;
    // The offset and the insertion time are read before the erase, which ends the iterator.
    if (recycle)
        m_freeOffsets.append(it->offset);
    m_insertionOrder.remove(it->insertionTime);
    m_entries.erase(it);
    return true;
}

bool CDiskCacheIndex::remove(const QString& key, bool recycle)
{
    if (!dropEntry(key, recycle))
        return false;
    // With no entry left every slot is free, so the index starts again at offset 0. This also wins
    // back slots that were dropped without recycling.
    if (m_entries.isEmpty()) {
        m_freeOffsets.clear();
        m_insertionOrder.clear();
        m_nextOffset = 0;
    }
    return true;
}

bool CDiskCacheIndex::removeOldest()
{
    return !m_insertionOrder.isEmpty() && remove(oldestKey(), true);
}

bool CDiskCacheIndex::rename(const QString& oldKey, const QString& newKey)
{
    if (oldKey.isEmpty() || newKey.isEmpty() || oldKey == newKey || !m_entries.contains(oldKey))
        return false;
    // The slot and insertion time travel with the entry, so no image bytes move. While it is out,
    // dropping the new key's entry may leave the map empty for a moment; dropEntry, unlike remove,
    // does not then reset the append position, which the moved entry still needs.
    const IndexEntry moved = m_entries.take(oldKey);
    m_insertionOrder.remove(moved.insertionTime);
    dropEntry(newKey, true);
    m_entries.insert(newKey, moved);
    m_insertionOrder.insert(moved.insertionTime, newKey);
    return true;
}

const IndexEntry* CDiskCacheIndex::entry(const QString& key) const
{
    auto it = m_entries.constFind(key);
    return it == m_entries.constEnd() ? nullptr : &it.value();
}

// The field order is the file format and must match readUnchecked. The slot size comes last, after
// both lists.
void CDiskCacheIndex::write(QDataStream& stream) const
{
    stream << m_format << m_nextOffset << qint32(m_slotCount) << qint32(m_bound);
    stream << quint32(m_entries.size());
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        const IndexEntry& e = it.value();
        stream << it.key() << e.offset << e.size << e.fileTime << e.insertionTime << encodeUserData(e.userData)
               << e.crc;
    }
    stream << quint32(m_insertionOrder.size());
    for (auto it = m_insertionOrder.cbegin(); it != m_insertionOrder.cend(); ++it)
        stream << it.key() << it.value();
    // QList streams as a 32-bit count followed by its elements, which is how readUnchecked steps
    // over it.
    stream << m_freeOffsets;
    stream << m_slotSize;
}

// Writes the format and append position straight into the members, even when it fails; read puts
// them right afterwards.
bool CDiskCacheIndex::readUnchecked(QDataStream& stream, QHash<QString, IndexEntry>& entries)
{
    qint32 slotCount = 0;
    qint32 bound = 0;
    stream >> m_format >> m_nextOffset >> slotCount >> bound;
    quint32 count = 0;
    stream >> count;
    // The status test ends the loop at the first failed read, so a damaged count cannot keep it
    // running past the end of the data.
    for (quint32 i = 0; i < count && stream.status() == QDataStream::Ok; ++i) {
        QString key;
        IndexEntry e;
        QByteArray userData;
        stream >> key >> e.offset >> e.size >> e.fileTime >> e.insertionTime >> userData >> e.crc;
        e.userData = decodeUserData(userData);
        if (stream.status() == QDataStream::Ok)
            entries.insert(key, e);
    }
    // The insertion order and the free list are rebuilt from the entries;
    // they are read to reach the slot size and to see that the file is whole.
    stream >> count;
    for (quint32 i = 0; i < count && stream.status() == QDataStream::Ok; ++i) {
        qint64 time = 0;
        QString key;
        stream >> time >> key;
    }
    stream >> count;
    for (quint32 i = 0; i < count && stream.status() == QDataStream::Ok; ++i) {
        qint64 offset = 0;
        stream >> offset;
    }
    qint64 slotSize = 0;
    stream >> slotSize;
    if (stream.status() != QDataStream::Ok || m_format != kFormat || slotCount < 1 || slotCount > kMaxSlotCount
        || bound < kMinimumBound || bound > kMaxBound || slotSize <= 0 || slotSize > kMaxSlotSize)
        return false;
    setup(slotCount, bound, slotSize);
    // The append position must lie on a slot boundary; it equals the capacity when all slots have
    // been handed out.
    return m_nextOffset >= 0 && m_nextOffset % m_slotSize == 0 && m_nextOffset <= m_capacity;
}

// Expects an index just reset, with the stored append position put back.
void CDiskCacheIndex::keepSoundEntries(const QHash<QString, IndexEntry>& entries, const UserDataCheck& userDataAccepted)
{
    // Newest first, so that of two entries naming one slot the one written
    // last (whose bytes the slot holds) is kept.
    QList<QPair<QString, IndexEntry>> sorted;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        sorted.append({it.key(), it.value()});
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        return a.second.insertionTime != b.second.insertionTime ? a.second.insertionTime > b.second.insertionTime
                                                                : a.first < b.first;
    });
    QSet<qint64> heldOffsets;
    qint64 end = m_nextOffset;
    for (const auto& [key, e] : sorted) {
        // Accepted offsets are multiples of the slot size, so two different ones never overlap,
        // and a set of offsets is enough to find entries that share a slot.
        const bool sound = !key.isEmpty() && e.offset >= 0 && e.offset % m_slotSize == 0
                           && e.offset + m_slotSize <= m_capacity && e.size > 0 && e.size <= m_slotSize
                           && !heldOffsets.contains(e.offset) && (!userDataAccepted || userDataAccepted(e.userData));
        if (!sound)
            continue;
        heldOffsets.insert(e.offset);
        // An entry beyond the stored append position pushes it on: with slots of 100 bytes, a
        // stored 200 and an entry at 300 give 400, so later images are not appended over it.
        end = std::max(end, e.offset + m_slotSize);
        m_entries.insert(key, e);
    }
    // Oldest first, times made unique again.
    for (auto it = sorted.crbegin(); it != sorted.crend(); ++it) {
        auto kept = m_entries.find(it->first);
        if (kept == m_entries.end() || kept->offset != it->second.offset)
            continue;
        // Stored times 10, 10 and 11 become 10, 11 and 12.
        if (!m_insertionOrder.isEmpty())
            kept->insertionTime = std::max(kept->insertionTime, m_insertionOrder.lastKey() + 1);
        m_insertionOrder.insert(kept->insertionTime, it->first);
    }
    m_nextOffset = m_entries.isEmpty() ? 0 : end;
    // Gaps below the append position, including the slots of dropped entries, become free. With
    // slots of 100 bytes, position 400 and entries at 0 and 300, the free list is 100, 200.
    for (qint64 offset = 0; offset < m_nextOffset; offset += m_slotSize)
        if (!heldOffsets.contains(offset))
            m_freeOffsets.append(offset);
}

bool CDiskCacheIndex::read(QDataStream& stream, const UserDataCheck& userDataAccepted, int fallbackSlotCount)
{
    QHash<QString, IndexEntry> entries;
    const bool readable = readUnchecked(stream, entries);
    const int slotCount = readable ? m_slotCount : fallbackSlotCount;
    const int bound = readable ? m_bound : kDefaultBound;
    const qint64 slotSize = readable ? m_slotSize : kDefaultSlotSize;
    // Saved because reset sets it to 0. reset also restores the format that readUnchecked may have
    // overwritten.
    const qint64 nextOffset = m_nextOffset;
    reset(slotCount, bound, slotSize);
    if (!readable)
        return false;
    m_nextOffset = nextOffset;
    keepSoundEntries(entries, userDataAccepted);
    return true;
}

} // namespace DiskCache
