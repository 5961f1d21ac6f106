// The disk cache's index: its byte layout, slot hand-out and reuse, and how
// it reads damaged or crafted files.

#include <qovTestSupport.h>

#include <fileBrowser/diskCache/CachedImageInfo.h>
#include <fileBrowser/diskCache/DiskCacheIndex.h>

#include <QDataStream>
#include <QSet>
#include <QtTest>

using namespace DiskCache;

namespace {

// Slot offsets are multiples of this size. It is 0x30000, or 196608 bytes, as the last field in
// freshIndexHasFixedBytes() shows, so the first slots begin at 0, 196608 and 393216.
constexpr qint64 kSlot = CDiskCacheIndex::kDefaultSlotSize;
// One fixed file time for all entries, so needsUpdateFollowsTheFileTime() can step exactly one
// millisecond past it.
const QDateTime kTime = QDateTime::fromMSecsSinceEpoch(1700000000000);

// The saved form holds the index's whole stored state, so comparing two results shows whether a
// call changed anything in it.
QByteArray bytesOf(const CDiskCacheIndex& index)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    index.write(stream);
    return bytes;
}

// read() gets this as its judge of an entry's user data. An invalid QVariant has no matching type
// either, so an entry without user data is refused as well.
bool acceptInfo(const QVariant& value)
{
    return value.metaType() == QMetaType::fromType<CachedImageInfo>();
}

QVariant info()
{
    return QVariant::fromValue(CachedImageInfo(QSize(640, 480)));
}

// Adds an entry in the slot the index hands out.
bool addNext(CDiskCacheIndex& index, const QString& key, qint64 size = 1000)
{
    // add() takes no offset but the one nextSlot() names, so the two calls belong together, with
    // no other change to the index between them.
    return index.add(key, index.nextSlot(), size, 0xC0FFEE, info(), kTime);
}

// One entry as the file stores it.
struct RawEntry
{
    QString key;
    // Rows such as RawEntry{"bad", kSlot, 10} fill the fields by position and leave the rest at
    // their defaults; moving a field would silently change what they mean.
    qint64 offset = 0;
    qint64 size = 1000;
    QVariant userData = info();
    // A smaller number is an older entry.
    qint64 insertionTime = 1;
};

// An index file written field by field, for layouts write() never makes.
QByteArray craftedIndex(const QList<RawEntry>& entries, qint64 nextOffset, int slotCount = 4,
                        const QByteArray& format = "JPG", qint64 slotSize = kSlot)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // The casts fix the width of each field. A plain int or a container size of another width
    // would shift everything after it.
    stream << format << nextOffset << qint32(slotCount) << qint32(700) << quint32(entries.size());
    for (const RawEntry& e : entries) {
        // User data goes into a byte array of its own first, so the file stores it with a length
        // before it.
        QByteArray userData;
        QDataStream nested(&userData, QIODevice::WriteOnly);
        nested << e.userData;
        stream << e.key << e.offset << e.size << kTime.toMSecsSinceEpoch() << e.insertionTime << userData << quint32(7);
    }
    // The second list repeats each entry as insertion time and key. It is written in the order of
    // `entries`, not sorted by time.
    stream << quint32(entries.size());
    for (const RawEntry& e : entries)
        stream << e.insertionTime << e.key;
    // The list of free slots is left empty, so a gap below nextOffset is not announced by the
    // file.
    stream << QList<qint64>() << slotSize;
    return bytes;
}

bool readInto(CDiskCacheIndex& index, const QByteArray& bytes)
{
    // The 3000 is the slot count the index falls back to when the bytes cannot be used; a good
    // file brings its own count.
    QDataStream stream(bytes);
    return index.read(stream, acceptInfo, 3000);
}

} // namespace

Q_DECLARE_METATYPE(RawEntry)

class TestDiskCacheIndex : public QObject
{
    Q_OBJECT
private slots:
    // A QVariant with a custom type is streamed by the type's name, so the type is registered
    // before any index is written or read.
    void initTestCase() { CachedImageInfo::registerType(); }

    void freshIndexHasFixedBytes()
    {
        CDiskCacheIndex index;
        index.reset(3000, CDiskCacheIndex::kDefaultBound, kSlot);
        // 43 bytes in big-endian order. The format is a byte array, hence its length 3 before the
        // letters; 0xbb8 is 3000, 0x2bc is 700 and 0x30000 is 196608. A change here means that
        // index files already on disk no longer fit.
        const QByteArray expected = QByteArray::fromHex("000000034a5047"   // "JPG"
                                                        "0000000000000000" // next offset
                                                        "00000bb8"         // 3000 slots
                                                        "000002bc"         // bound 700
                                                        "00000000"         // entries
                                                        "00000000"         // insertion order
                                                        "00000000"         // free slots
                                                        "0000000000030000" // slot size
        );
        QCOMPARE(bytesOf(index).toHex(), expected.toHex());
    }

    void setupNormalises_data()
    {
        QTest::addColumn<int>("slotCount");
        QTest::addColumn<int>("bound");
        QTest::addColumn<qint64>("slotSize");
        QTest::addColumn<int>("expectedSlots");
        QTest::addColumn<int>("expectedBound");
        QTest::addColumn<qint64>("expectedSlotSize");
        QTest::newRow("no slots") << 0 << 700 << kSlot << 1 << 700 << kSlot;
        QTest::newRow("tiny bound") << 5 << 10 << kSlot << 5 << 32 << kSlot;
        // A slot size of 0 asks for one worked out from the bound: 1470100 is 3 * 700 * 700 + 100.
        QTest::newRow("slot size from bound") << 5 << 700 << qint64(0) << 5 << 700 << qint64(1470100);
    }
    void setupNormalises()
    {
        QFETCH(int, slotCount);
        QFETCH(int, bound);
        QFETCH(qint64, slotSize);
        CDiskCacheIndex index;
        index.reset(slotCount, bound, slotSize);
        QTEST(index.slotCount(), "expectedSlots");
        QTEST(index.bound(), "expectedBound");
        QTEST(index.slotSize(), "expectedSlotSize");
        QCOMPARE(index.capacity(), index.slotSize() * index.slotCount());
    }

    void fullIndexReusesOldestSlot()
    {
        CDiskCacheIndex index;
        index.reset(2, 700, kSlot);
        QCOMPARE(index.nextSlot(), 0);
        QVERIFY(addNext(index, "first"));
        QCOMPARE(index.nextSlot(), kSlot);
        QVERIFY(addNext(index, "second"));
        // Both slots are held, so the next one is that of the oldest entry, "first", at offset 0.
        // Adding "third" there removes "first".
        QCOMPARE(index.nextSlot(), 0);
        QVERIFY(addNext(index, "third"));
        QVERIFY(!index.entry("first"));
        QCOMPARE(index.entry("third")->offset, 0);
        // The slot passed straight from the old entry to the new one, without a stay in the list
        // of free slots.
        QVERIFY(index.freeOffsets().isEmpty());
        QCOMPARE(index.nextSlot(), kSlot);
        QCOMPARE(index.keysByAge(), QStringList({"second", "third"}));
    }

    void entriesAddedInOneMillisecondKeepTheirOrder()
    {
        // Far more additions than milliseconds pass: each must keep its own
        // place, and the full cache must give up slots oldest first.
        CDiskCacheIndex index;
        // 200 additions to 50 slots push out the first 150 keys, so k150 to k199 remain, in the
        // order they were added.
        index.reset(50, 700, kSlot);
        QStringList added;
        for (int i = 0; i < 200; ++i) {
            const QString key = QStringLiteral("k%1").arg(i);
            QVERIFY(addNext(index, key));
            added.append(key);
        }
        QCOMPARE(index.keysByAge(), added.mid(150));
        QSet<qint64> offsets;
        for (const QString& key : index.keys())
            offsets.insert(index.entry(key)->offset);
        // Fewer than 50 different offsets would mean that two entries share a slot and one image
        // has overwritten another.
        QCOMPARE(offsets.size(), 50);
    }

    void removingRecyclesSlots()
    {
        CDiskCacheIndex index;
        index.reset(4, 700, kSlot);
        QVERIFY(addNext(index, "a"));
        QVERIFY(addNext(index, "b"));
        QVERIFY(index.remove("a", true));
        // "b" still holds the slot behind, so slot 0 becomes a gap that is remembered and handed
        // out before new space.
        QCOMPARE(index.freeOffsets(), QList<qint64>({0}));
        QCOMPARE(index.nextSlot(), 0);
        QVERIFY(index.remove("b", true));
        // With the last entry gone the index starts over: no free slots listed and the append
        // position back at 0.
        QVERIFY(index.freeOffsets().isEmpty());
        QCOMPARE(index.nextOffset(), 0);
        QVERIFY(!index.remove("b", true));
    }

    void replacingTheOnlyEntryKeepsItsSlotHeld()
    {
        // Storing a key again while it is the only entry must not make the
        // index forget that the new slot is taken.
        CDiskCacheIndex index;
        index.reset(3, 700, kSlot);
        QVERIFY(addNext(index, "a"));
        // "a" holds slot 0 and now gets the one at kSlot, which leaves its old entry to be
        // dropped. "b" and "c" must then find the two other slots.
        QVERIFY(addNext(index, "a"));
        QVERIFY(addNext(index, "b"));
        QVERIFY(addNext(index, "c"));
        QSet<qint64> offsets;
        for (const QString& key : index.keys())
            offsets.insert(index.entry(key)->offset);
        QCOMPARE(offsets.size(), index.entryCount());
    }

    void addRefusesOtherOffsetsAndSizes_data()
    {
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<qint64>("size");
        QTest::newRow("not the next slot") << kSlot << qint64(10);
        QTest::newRow("empty image") << qint64(0) << qint64(0);
        // One byte too many: 196609 bytes would run into the slot behind.
        QTest::newRow("larger than a slot") << qint64(0) << kSlot + 1;
    }
    void addRefusesOtherOffsetsAndSizes()
    {
        QFETCH(qint64, offset);
        QFETCH(qint64, size);
        CDiskCacheIndex index;
        index.reset(4, 700, kSlot);
        // A refused add() has to leave the index as it was, down to the saved bytes.
        const QByteArray before = bytesOf(index);
        QVERIFY(!index.add("a", offset, size, 1, info(), kTime));
        QCOMPARE(bytesOf(index), before);
    }

    void needsUpdateFollowsTheFileTime()
    {
        CDiskCacheIndex index;
        index.reset(4, 700, kSlot);
        QVERIFY(index.needsUpdate("a", kTime));
        QVERIFY(addNext(index, "a", 1234));
        QVERIFY(!index.needsUpdate("a", kTime));
        QVERIFY(index.needsUpdate("a", kTime.addMSecs(1)));
        SlotRef slot;
        // An invalid time always asks for an update, yet the slot is still filled in, so a caller
        // can find the stored image.
        QVERIFY(index.needsUpdate("a", QDateTime(), &slot));
        QCOMPARE(slot.offset, 0);
        QCOMPARE(slot.size, 1234);
    }

    void renameMovesSlotAndDropsTarget()
    {
        CDiskCacheIndex index;
        index.reset(4, 700, kSlot);
        QVERIFY(addNext(index, "old", 111));
        QVERIFY(addNext(index, "taken", 222));
        QVERIFY(!index.rename("old", "old"));
        // "old" keeps its slot 0 and its size 111 under the new key; the slot that "taken" held at
        // kSlot becomes free.
        QVERIFY(index.rename("old", "taken"));
        QVERIFY(!index.entry("old"));
        QCOMPARE(index.entry("taken")->offset, 0);
        QCOMPARE(index.entry("taken")->size, 111);
        QCOMPARE(index.freeOffsets(), QList<qint64>({kSlot}));
        QCOMPARE(index.keysByAge(), QStringList({"taken"}));
    }

    void savedIndexReadsBack()
    {
        CDiskCacheIndex index;
        index.reset(8, 700, kSlot);
        for (const char* key : {"a", "b", "c", "d"})
            QVERIFY(addNext(index, key, 100 + int(index.entryCount())));
        // Removing an entry from the middle leaves a free slot, so the saved list of free slots is
        // not empty.
        QVERIFY(index.remove("b", true));

        CDiskCacheIndex loaded;
        QVERIFY(readInto(loaded, bytesOf(index)));
        // 8 comes from the file; the fallback given by readInto() would show as 3000.
        QCOMPARE(loaded.slotCount(), 8);
        QCOMPARE(loaded.slotSize(), kSlot);
        QCOMPARE(loaded.nextOffset(), index.nextOffset());
        QCOMPARE(loaded.freeOffsets(), index.freeOffsets());
        QCOMPARE(loaded.keysByAge(), index.keysByAge());
        for (const QString& key : index.keys()) {
            QVERIFY(loaded.entry(key));
            QCOMPARE(loaded.entry(key)->offset, index.entry(key)->offset);
            QCOMPARE(loaded.entry(key)->size, index.entry(key)->size);
            QCOMPARE(loaded.entry(key)->crc, index.entry(key)->crc);
            QCOMPARE(loaded.entry(key)->userData, index.entry(key)->userData);
        }
    }

    void damagedFilesStartEmpty_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        CDiskCacheIndex index;
        index.reset(8, 700, kSlot);
        for (const char* key : {"a", "b", "c"})
            addNext(index, key);
        const QByteArray whole = bytesOf(index);
        // With 27 bytes before the entries, 3 cuts the length of the format, 20 the bound and 40
        // the offset of the first entry; the last cut lacks one byte of the slot size.
        for (int cut : {0, 3, 20, 40, 90, int(whole.size()) - 1})
            QTest::addRow("cut at %d", cut) << whole.left(cut);
        QTest::newRow("other format") << craftedIndex({}, 0, 4, "PNG");
        QTest::newRow("next offset inside a slot") << craftedIndex({}, 5);
        QTest::newRow("next offset past the end") << craftedIndex({}, 5 * kSlot);
        QTest::newRow("no slot size") << craftedIndex({}, 0, 4, "JPG", 0);
        QTest::newRow("huge slot count") << craftedIndex({}, 0, 1 << 30);
        // The count claims 4294967295 entries, but the data ends right after it.
        QTest::newRow("entry count beyond the data") << QByteArray::fromHex("000000034a5047"
                                                                            "0000000000000000"
                                                                            "00000004000002bc"
                                                                            "ffffffff");
    }
    void damagedFilesStartEmpty()
    {
        QFETCH(QByteArray, bytes);
        CDiskCacheIndex index;
        QVERIFY(!readInto(index, bytes));
        QCOMPARE(index.entryCount(), 0);
        // A file that is refused leaves nothing of itself behind: slot count and slot size are the
        // fallbacks, not values read before the damage was met.
        QCOMPARE(index.slotCount(), 3000);
        QCOMPARE(index.slotSize(), kSlot);
        QCOMPARE(index.nextSlot(), 0);
    }

    void unsoundEntriesAreDropped_data()
    {
        QTest::addColumn<RawEntry>("bad");
        QTest::newRow("offset inside a slot") << RawEntry{"bad", kSlot + 10};
        // With four slots the last offset is 3 * kSlot, so 4 * kSlot is the first one outside.
        QTest::newRow("offset past the slots") << RawEntry{"bad", 4 * kSlot};
        QTest::newRow("negative offset") << RawEntry{"bad", -kSlot};
        QTest::newRow("size 0") << RawEntry{"bad", kSlot, 0};
        QTest::newRow("larger than a slot") << RawEntry{"bad", kSlot, kSlot + 1};
        QTest::newRow("foreign user data") << RawEntry{"bad", kSlot, 10, QVariant(QStringLiteral("x"))};
        QTest::newRow("no user data") << RawEntry{"bad", kSlot, 10, QVariant()};
        QTest::newRow("empty key") << RawEntry{"", kSlot};
        // Both entries claim offset 0. The one inserted at 0 is older than the good one inserted
        // at 5, and the newer entry keeps the slot.
        QTest::newRow("slot of an older entry") << RawEntry{"bad", 0, 10, info(), 0};
    }
    void unsoundEntriesAreDropped()
    {
        QFETCH(RawEntry, bad);
        const RawEntry good{"good", 0, 500, info(), 5};
        CDiskCacheIndex index;
        // One bad entry does not cost the others: the read succeeds, unlike with a damaged header.
        QVERIFY(readInto(index, craftedIndex({good, bad}, 2 * kSlot)));
        QCOMPARE(index.keys(), QStringList({"good"}));
        QCOMPARE(index.entry("good")->size, 500);
        // The slots the index hands out next never hold a kept entry.
        for (int i = 0; i < 3; ++i) {
            // Four slots less the one "good" holds make three additions. A fourth would find the
            // index full and rightly take the oldest entry's slot.
            const qint64 next = index.nextSlot();
            QVERIFY(next != 0);
            QVERIFY(addNext(index, QStringLiteral("new%1").arg(i)));
        }
        QCOMPARE(index.entry("good")->offset, 0);
    }

    void slotsAboveTheAppendPositionAreKnownAsHeld()
    {
        // A stored append position below a held slot would hand that slot
        // out again.
        const RawEntry high{"high", 3 * kSlot, 10, info(), 5};
        CDiskCacheIndex index;
        QVERIFY(readInto(index, craftedIndex({high}, 0)));
        // The held slot begins at 3 * kSlot, so the append position moves to its end, 4 * kSlot,
        // in place of the stored 0.
        QCOMPARE(index.nextOffset(), 4 * kSlot);
        QSet<qint64> handedOut;
        for (int i = 0; i < 3; ++i) {
            handedOut.insert(index.nextSlot());
            QVERIFY(addNext(index, QStringLiteral("n%1").arg(i)));
        }
        // The three slots below are free again although the file listed none as free. Their order
        // is left open.
        QCOMPARE(handedOut, QSet<qint64>({0, kSlot, 2 * kSlot}));
        QCOMPARE(index.entry("high")->offset, 3 * kSlot);
    }
};

QOV_TEST_GUILESS_MAIN(TestDiskCacheIndex)
#include "tst_diskCacheIndex.moc"
