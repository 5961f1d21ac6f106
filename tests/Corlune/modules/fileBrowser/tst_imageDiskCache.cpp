// The thumbnail disk cache on real files: rights, round trips through a new
// handle, fitting, slot reuse and limits, damaged bytes and index files,
// renames, removal and the shared handle.

#include <qovTestSupport.h>
#include <testFiles.h>

#include <fileBrowser/diskCache/CachedImageInfo.h>
#include <fileBrowser/diskCache/DiskCacheIndex.h>
#include <fileBrowser/diskCache/ImageDiskCache.h>

#include <QDataStream>
#include <QDir>
#include <QPainter>
#include <QRandomGenerator>
#include <QtTest>

using namespace DiskCache;

#include <sys/stat.h>

namespace {

// Whole seconds, so tests can step the file time with addSecs and compare it exactly after a round
// trip.
const QDateTime kTime = QDateTime::fromMSecsSinceEpoch(1700000000000);
// Slots lie one after another in the data file: the second entry of a new cache starts at byte
// kSlot. The tests that cut or measure the file count on this.
constexpr qint64 kSlot = CDiskCacheIndex::kDefaultSlotSize;

// A smooth picture encodes to few bytes, so it fits a slot even at the size bound. The default
// format is 32-bit, which the cache has to convert before it stores the picture.
QImage gradient(int width, int height, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(width, height, format);
    QPainter painter(&image);
    QLinearGradient fill(0, 0, width, height);
    fill.setColorAt(0, Qt::darkBlue);
    fill.setColorAt(1, Qt::yellow);
    painter.fillRect(image.rect(), fill);
    return image;
}

// Noise does not compress: its JPEG is larger than a slot.
QImage noise(int side)
{
    QImage image(side, side, QImage::Format_RGB888);
    // The fixed seed gives the same pixels, and so the same encoded size, on every run.
    QRandomGenerator random(7);
    // fillRange counts 32-bit words while a row holds side * 3 bytes: 700 pixels are 2100 bytes,
    // or 525 words. The side must be a multiple of 4. With 6, the division gives 4 words, and the
    // last 2 of 18 bytes would stay unset.
    for (int y = 0; y < side; ++y)
        random.fillRange(reinterpret_cast<quint32*>(image.scanLine(y)), side * 3 / 4);
    return image;
}

// CachedImageInfo is the user data type that survives loading an index. An entry carrying another
// type is gone after the next open, as foreignUserDataIsDroppedOnLoad shows.
QVariant infoOf(const QSize& size)
{
    return QVariant::fromValue(CachedImageInfo(size));
}

QString dataPath(const QString& folder)
{
    return QDir(folder).absoluteFilePath(CImageDiskCache::dataFileName());
}

QString indexPath(const QString& folder)
{
    return QDir(folder).absoluteFilePath(CImageDiskCache::indexFileName());
}

// The mean colour difference of two images of one size.
double meanDifference(const QImage& a, const QImage& b)
{
    // With three bytes a pixel on both sides, alpha or filler bytes cannot count as a difference.
    // Only the size of x bounds the loops, so callers must have compared the sizes first.
    const QImage x = a.convertToFormat(QImage::Format_RGB888);
    const QImage y = b.convertToFormat(QImage::Format_RGB888);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int i = 0; i < x.width() * 3; ++i)
            sum += std::abs(int(x.constScanLine(row)[i]) - int(y.constScanLine(row)[i]));
    // The mean is per colour channel on the 0 to 255 scale. For 320 x 200 there are 192000 channel
    // bytes, so a sum of 576000 gives 3.
    return sum / (x.width() * x.height() * 3);
}

} // namespace

// Most tests close a handle by ending an inner block and then open the folder again, which forces
// the second handle to read what is on disk. Others keep one handle and change the files
// underneath it. Tests with data rows reuse one folder name, so they need scratchFolder to hand
// out an empty folder for each row.
class TestImageDiskCache : public QObject
{
    Q_OBJECT
private slots:
    void newCacheIsItsOwnersOnly()
    {
        // Neither "made" nor "here" is created by the test, so open has to make the whole path.
        const QString folder = QovTest::scratchFolder("rights") + "/made/here";
        {
            auto cache = CImageDiskCache::open(folder, 10);
            QVERIFY(cache->hasCache());
            QVERIFY(!cache->isReadOnly());
            QVERIFY(cache->put(gradient(80, 60), "/photos/a.jpg", infoOf({80, 60}), kTime));
        }
        // QFile::permissions also reports the rights of the current user as separate flags. The
        // masks below leave those out, or the comparison with ownerOnly would fail.
        const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        // Only group and other rights are checked here, since a folder also needs its owner's
        // execute right to be entered.
        QCOMPARE(QFile::permissions(folder) & others, QFileDevice::Permissions());
        QCOMPARE(QFile::permissions(dataPath(folder)) & (others | ownerOnly), ownerOnly);
        QCOMPARE(QFile::permissions(indexPath(folder)) & (others | ownerOnly), ownerOnly);
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2); // no temporary left
    }

    void storedImageComesBackInANewHandle()
    {
        const QString folder = QovTest::scratchFolder("roundTrip");
        const QImage image = gradient(320, 200);
        {
            auto cache = CImageDiskCache::open(folder, 10);
            // The user data holds the size of the original photo, not of the 320 x 200 thumbnail,
            // so the check below shows that it is stored apart from the picture.
            QVERIFY(cache->put(image, "/Photos/IMG_1.JPG", infoOf({6000, 4000}), kTime));
        }
        auto cache = CImageDiskCache::open(folder, 10);
        const QImage back = cache->get("/Photos/IMG_1.JPG");
        QCOMPARE(back.size(), image.size());
        QVERIFY2(meanDifference(back, image) < 3, "JPEG of quality 80 stays close");
        QCOMPARE(cache->userData("/Photos/IMG_1.JPG").value<CachedImageInfo>(), CachedImageInfo(QSize(6000, 4000)));
        QCOMPARE(cache->fileTime("/Photos/IMG_1.JPG"), kTime);
        QVERIFY(!cache->needsUpdate("/Photos/IMG_1.JPG", kTime));
        QVERIFY(cache->needsUpdate("/Photos/IMG_1.JPG", kTime.addSecs(1)));
        // Keys keep their case: another spelling is another file.
        QVERIFY(cache->get("/photos/img_1.jpg").isNull());
        QCOMPARE(cache->keys(), QStringList({"/Photos/IMG_1.JPG"}));
    }

    void imagesAreFittedAndStoredAsRgb_data()
    {
        // The longer side is brought down to 700 and the fraction of the other is cut: 4000 * 700
        // / 6000 = 466.67 gives 466, and 1000 * 700 / 3000 = 233.3 gives 233. A picture within the
        // bound is not enlarged.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("stored");
        QTest::newRow("6000 x 4000") << QSize(6000, 4000) << QSize(700, 466);
        QTest::newRow("portrait") << QSize(1000, 3000) << QSize(233, 700);
        QTest::newRow("small") << QSize(120, 80) << QSize(120, 80);
    }
    void imagesAreFittedAndStoredAsRgb()
    {
        QFETCH(QSize, size);
        const QImage fitted = CImageDiskCache::fitted(gradient(size.width(), size.height(), QImage::Format_ARGB32),
                                                      700);
        QTEST(fitted.size(), "stored");
        QCOMPARE(fitted.format(), QImage::Format_RGB888);

        auto cache = CImageDiskCache::open(QovTest::scratchFolder("fit"), 10);
        // The unfitted picture goes in, so put itself must fit it, and to the same bound of 700
        // that was passed to fitted above.
        QVERIFY(cache->put(gradient(size.width(), size.height()), "k", infoOf(size), kTime));
        QTEST(cache->get("k").size(), "stored");
    }

    // A new entry whose picture is not kept as given says so on Qt's warning
    // channel: larger than the bound, or not 24-bit RGB.
    void newEntryTellsWhenItsPictureWasResampled_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QImage::Format>("format");
        QTest::addColumn<QString>("warning"); // empty: none
        QTest::newRow("larger, 32-bit") << QSize(6000, 4000) << QImage::Format_RGB32
                                        << "bound size = 700, image size = 6000 x 4000";
        // Nothing is scaled at exactly 700 x 700; the 32-bit format alone causes the warning.
        QTest::newRow("fits, 32-bit") << QSize(700, 700) << QImage::Format_RGB32
                                      << "bound size = 700, image size = 700 x 700";
        QTest::newRow("fits, 24-bit") << QSize(700, 700) << QImage::Format_RGB888 << QString();
    }
    void newEntryTellsWhenItsPictureWasResampled()
    {
        QFETCH(QSize, size);
        QFETCH(QImage::Format, format);
        QFETCH(QString, warning);
        auto cache = CImageDiskCache::open(QovTest::scratchFolder("resampled"), 10);
        const QImage image = gradient(size.width(), size.height(), format);
        // ignoreMessage also fails the test when the message does not arrive, so both branches are
        // real checks. Both must be set up before put, which is what emits the warning. The text
        // is escaped because its brackets and full stop mean something else in a pattern.
        if (warning.isEmpty())
            QTest::failOnWarning(QRegularExpression("re-sampled"));
        else
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QRegularExpression::escape(
                                     "disk cache warning: image \"k\" \"was re-sampled (" + warning + ")!\"")));
        QVERIFY(cache->put(image, "k", infoOf(size), kTime));
        // Its own slot rewritten for a new file time: no word.
        QTest::failOnWarning(QRegularExpression("re-sampled"));
        // The later time is needed to get the picture written again: with an unchanged time, put
        // would replace only the user data.
        QVERIFY(cache->put(image, "k", infoOf(size), kTime.addSecs(1)));
    }

    void sameFileTimeOnlyReplacesUserData()
    {
        const QString folder = QovTest::scratchFolder("sameTime");
        auto cache = CImageDiskCache::open(folder, 10);
        QVERIFY(cache->put(gradient(100, 100), "k", infoOf({1, 1}), kTime));
        const QByteArray before = QovTest::readFile(dataPath(folder));
        // The picture differs in size from the stored one, so a rewrite would show both in the
        // file's bytes and in the size that get returns.
        QVERIFY(cache->put(gradient(50, 20), "k", infoOf({2, 2}), kTime));
        QCOMPARE(QovTest::readFile(dataPath(folder)), before);
        QCOMPARE(cache->get("k").size(), QSize(100, 100));
        QCOMPARE(cache->userData("k").value<CachedImageInfo>().imageSize, QSize(2, 2));
    }

    void newFileTimeRewritesTheEntrysOwnSlot()
    {
        const QString folder = QovTest::scratchFolder("newTime");
        auto cache = CImageDiskCache::open(folder, 10);
        QVERIFY(cache->put(gradient(100, 100), "a", infoOf({1, 1}), kTime));
        QVERIFY(cache->put(gradient(100, 100), "b", infoOf({1, 1}), kTime));
        QVERIFY(cache->put(gradient(60, 30), "a", infoOf({1, 1}), kTime.addSecs(5)));
        QCOMPARE(cache->get("a").size(), QSize(60, 30));
        QCOMPARE(cache->get("b").size(), QSize(100, 100));
        // Slot two starts at kSlot, and its small JPEG needs far less than 20000 bytes. The file
        // ends with the last picture and is not padded to a full slot.
        QVERIFY(QFileInfo(dataPath(folder)).size() <= kSlot + 20000); // still two slots
    }

    // With two slots, "third" pushes out "first" and "fourth" pushes out "second". All entries
    // carry the same file time, so age here means the order of the puts.
    void fullCacheGivesUpTheOldestFirst()
    {
        auto cache = CImageDiskCache::open(QovTest::scratchFolder("fifo"), 2);
        for (const char* key : {"first", "second", "third"})
            QVERIFY(cache->put(gradient(64, 64), key, infoOf({1, 1}), kTime));
        QVERIFY(cache->get("first").isNull());
        QVERIFY(!cache->get("second").isNull());
        QVERIFY(!cache->get("third").isNull());
        QVERIFY(cache->put(gradient(64, 64), "fourth", infoOf({1, 1}), kTime));
        QVERIFY(cache->get("second").isNull());
    }

    void storedCacheKeepsItsSlotCount()
    {
        const QString folder = QovTest::scratchFolder("slotCount");
        {
            auto cache = CImageDiskCache::open(folder, 2);
            QVERIFY(cache->put(gradient(64, 64), "a", infoOf({1, 1}), kTime));
        }
        // The 50 asked for is ignored, because the count kept with the stored cache wins over the
        // argument.
        QCOMPARE(CImageDiskCache::open(folder, 50)->slotCount(), 2);
    }

    void encodingLargerThanASlotIsRefused()
    {
        const QString folder = QovTest::scratchFolder("slotLimit");
        auto cache = CImageDiskCache::open(folder, 10);
        QVERIFY(cache->put(gradient(64, 64), "small", infoOf({1, 1}), kTime));
        const QByteArray before = QovTest::readFile(dataPath(folder));
        // At 700 x 700 and 24 bits the noise is neither scaled nor converted, so its encoded size
        // is the only ground for refusal. The refused put must leave the data file and the other
        // entry as they were.
        QVERIFY(!cache->put(noise(700), "noise", infoOf({1, 1}), kTime));
        QCOMPARE(QovTest::readFile(dataPath(folder)), before);
        QVERIFY(cache->get("noise").isNull());
        QVERIFY(!cache->get("small").isNull());
    }

    void flippedByteDropsTheEntry()
    {
        const QString folder = QovTest::scratchFolder("flip");
        auto cache = CImageDiskCache::open(folder, 10);
        QVERIFY(cache->put(gradient(64, 64), "a", infoOf({1, 1}), kTime));
        QVERIFY(cache->put(gradient(64, 64), "b", infoOf({1, 1}), kTime));
        // The handle is still open, so this relies on put having written the picture to the data
        // file before returning.
        QByteArray data = QovTest::readFile(dataPath(folder));
        // "a" was stored first and lies in the first slot; "b" starts at kSlot and is not touched.
        // A JPEG with one wrong bit may still decode, so decoding alone would not reveal the
        // change.
        data[200] = char(data[200] ^ 0x01); // inside the first slot
        QVERIFY(QovTest::writeFile(dataPath(folder), data));
        // This read meets the damage. The checks after it expect the entry to be gone, and a
        // missing key in a working cache needs an update.
        QVERIFY(cache->get("a").isNull());
        QVERIFY(cache->needsUpdate("a", kTime));
        QCOMPARE(cache->keys(), QStringList({"b"}));
        QVERIFY(!cache->get("b").isNull());
    }

    void entryBeyondTheDataFileIsDropped()
    {
        const QString folder = QovTest::scratchFolder("shortData");
        {
            auto cache = CImageDiskCache::open(folder, 10);
            QVERIFY(cache->put(gradient(64, 64), "a", infoOf({1, 1}), kTime));
            QVERIFY(cache->put(gradient(64, 64), "b", infoOf({1, 1}), kTime));
        }
        QFile data(dataPath(folder));
        // The index still lists both entries, but only 10 bytes of the second slot remain. The
        // first slot is whole, so "a" must survive.
        QVERIFY(data.resize(kSlot + 10)); // cuts the second image
        auto cache = CImageDiskCache::open(folder, 10);
        QVERIFY(!cache->get("a").isNull());
        QVERIFY(cache->get("b").isNull());
        QCOMPARE(cache->keys(), QStringList({"a"}));
    }

    void damagedIndexFileStartsAnEmptyCache_data()
    {
        QTest::addColumn<QByteArray>("indexBytes");
        QTest::newRow("garbage") << QByteArray("not an index at all, but long enough to be read as one");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("cut") << QByteArray::fromHex("000000034a504700000000");
        // Neither read nor waited on.
        QTest::newRow("a named pipe") << QByteArray("pipe");
    }
    void damagedIndexFileStartsAnEmptyCache()
    {
        QFETCH(QByteArray, indexBytes);
        const QString folder = QovTest::scratchFolder("damagedIndex");
        {
            auto cache = CImageDiskCache::open(folder, 10);
            QVERIFY(cache->put(gradient(64, 64), "a", infoOf({1, 1}), kTime));
        }
        // This row is told apart by its tag, and its bytes are not used. The old index has to go
        // first because mkfifo fails on an existing path. A plain blocking open of a pipe without
        // a writer would hang the test.
        if (QByteArray(QTest::currentDataTag()) == "a named pipe") {
            QVERIFY(QFile::remove(indexPath(folder)));
            QCOMPARE(::mkfifo(QFile::encodeName(indexPath(folder)).constData(), 0600), 0);
        } else {
            QVERIFY(QovTest::writeFile(indexPath(folder), indexBytes));
        }
        auto cache = CImageDiskCache::open(folder, 10);
        QVERIFY(cache->hasCache());
        // The data file still holds the picture of "a", but without an index entry nothing leads
        // to it.
        QVERIFY(cache->keys().isEmpty());
        QVERIFY(cache->put(gradient(64, 64), "b", infoOf({1, 1}), kTime));
        QVERIFY(!cache->get("b").isNull());
    }

    void foreignUserDataIsDroppedOnLoad()
    {
        const QString folder = QovTest::scratchFolder("foreign");
        {
            auto cache = CImageDiskCache::open(folder, 10);
            QVERIFY(cache->put(gradient(64, 64), "mine", infoOf({1, 1}), kTime));
            // put accepts any user data type; the type is checked when the index is loaded. One
            // foreign entry is dropped alone and does not cost the others.
            QVERIFY(cache->put(gradient(64, 64), "foreign", QVariant(QStringLiteral("text")), kTime));
        }
        auto cache = CImageDiskCache::open(folder, 10);
        QCOMPARE(cache->keys(), QStringList({"mine"}));
    }

    void renameMovesTheThumbnail()
    {
        auto cache = CImageDiskCache::open(QovTest::scratchFolder("rename"), 10);
        QVERIFY(cache->put(gradient(90, 60), "/a/old.jpg", infoOf({90, 60}), kTime));
        QVERIFY(cache->rename("/a/old.jpg", "/a/new.jpg"));
        QVERIFY(cache->get("/a/old.jpg").isNull());
        QCOMPARE(cache->get("/a/new.jpg").size(), QSize(90, 60));
        QCOMPARE(cache->fileTime("/a/new.jpg"), kTime);
        // The old key is gone after the first rename, and renaming an unknown key returns false.
        QVERIFY(!cache->rename("/a/old.jpg", "/a/other.jpg"));
    }

    void removeFilesDeletesBothFiles()
    {
        const QString folder = QovTest::scratchFolder("removeFiles");
        auto cache = CImageDiskCache::open(folder, 10);
        QVERIFY(cache->put(gradient(64, 64), "a", infoOf({1, 1}), kTime));
        // The index is otherwise written later, so save puts it on disk now and gives removeFiles
        // two files to delete.
        cache->save();
        QVERIFY(QFile::exists(indexPath(folder)));
        QVERIFY(cache->removeFiles());
        QVERIFY(!QFile::exists(indexPath(folder)));
        QVERIFY(!QFile::exists(dataPath(folder)));
        // The handle outlives its files but is left without a cache: put and a second removeFiles
        // return false, and get returns a null image.
        QVERIFY(!cache->hasCache());
        QVERIFY(!cache->put(gradient(64, 64), "a", infoOf({1, 1}), kTime));
        QVERIFY(cache->get("a").isNull());
        QVERIFY(!cache->removeFiles());
    }

    void unusableFolderGivesNoCache()
    {
        const QString file = QovTest::scratchFolder("notAFolder") + "/file";
        QVERIFY(QovTest::writeFile(file, "x"));
        // A regular file stands where the folder should be. open still returns a usable handle,
        // one without a cache, so callers test hasCache and not the pointer.
        auto cache = CImageDiskCache::open(file, 10);
        QVERIFY(!cache->hasCache());
        QVERIFY(!cache->isReadOnly());
        // Without a cache this is false, whereas a missing key in a working cache gives true.
        QVERIFY(!cache->needsUpdate("k", kTime));
        QCOMPARE(cache->boundSize(), 0);
    }

    void oneHandlePerFolder()
    {
        const QString folder = QovTest::scratchFolder("shared");
        auto first = CImageDiskCache::shared(folder, 10);
        // The added "/." is another spelling of the same folder, so paths must be normalised
        // before handles are looked up.
        auto second = CImageDiskCache::shared(folder + "/.", 10);
        QCOMPARE(first.get(), second.get());
        QVERIFY(first.get() != CImageDiskCache::shared(QovTest::scratchFolder("sharedOther"), 10).get());
        QVERIFY(first->put(gradient(64, 64), "a", infoOf({1, 1}), kTime));
        // No save lies between the two calls: the entry is seen because both pointers lead to one
        // object.
        QVERIFY(!second->get("a").isNull());
    }

    void indexIsWrittenAfterAQuietSecond()
    {
        const QString folder = QovTest::scratchFolder("quiet");
        auto cache = CImageDiskCache::open(folder, 10);
        QVERIFY(cache->put(gradient(64, 64), "a", infoOf({1, 1}), kTime));
        // Neither save nor closing the handle writes the index here, so it must come from the
        // cache's own delayed write. QTRY_VERIFY runs the event loop while it waits, which a plain
        // QVERIFY would not do.
        QTRY_VERIFY(QFileInfo(indexPath(folder)).size() > 43);
        // What was written is a whole index that holds the entry.
        auto other = CImageDiskCache::open(folder, 10);
        QCOMPARE(other->keys(), QStringList({"a"}));
    }
};

QOV_TEST_MAIN(TestImageDiskCache)
#include "tst_imageDiskCache.moc"
