// The thumbnail pixmap cache: costs (with the kept source picture), first in
// first out eviction, state-only entries, renames and state fallbacks; and
// the fitting of a picture to the grid's cells.

#include <qovTestSupport.h>

#include <fileBrowser/memoryStorage/ThumbnailPixmapCache.h>
#include <fileBrowser/memoryStorage/thumbnailFitting.h>

#include <QtTest>

using namespace FileBrowser;

namespace {

// Drives the thumbnail pixmap cache through its public calls and compares what is left in it:
// which keys still answer, their state and the running cost. The tests build small caches with
// cacheOf and fill them with gray pictures of 100 x 100, so a picture costs 10 and the evictions
// can be counted by hand. An entry without a picture still carries a state, which is why
// holdsPicture asks for both an entry and a pixmap. The fitting tests stand apart: they call
// fitThumbnail on images and use no cache.
CFileBrowserThumbnailPixmap picture(int width, int height, int state = Preview)
{
    QPixmap pixmap(width, height);
    pixmap.fill(Qt::gray);
    return CFileBrowserThumbnailPixmap(pixmap, state);
}

// A cache of exactly that many kilopixels.
CFileBrowserThumbnailPixmapCache cacheOf(double kilopixels)
{
    // The constructor takes bytes, so the kilopixels are turned back: with 4 bytes a pixel,
    // cacheOf(30) passes 120000 and the cache's limit is a cost of 30.
    return CFileBrowserThumbnailPixmapCache(
        qint64(kilopixels * 1000 * CFileBrowserThumbnailPixmapCache::bytesPerPixel()));
}

// An entry may exist for its state alone, so a found key does not prove a picture. Tests that only
// want to know whether the key has gone check pixmap(key) for null instead.
bool holdsPicture(const CFileBrowserThumbnailPixmapCache& cache, const QString& key)
{
    const CFileBrowserThumbnailPixmap* entry = cache.pixmap(key);
    return entry && !entry->isNull();
}

} // namespace

class TestThumbnailPixmapCache : public QObject
{
    Q_OBJECT
private slots:
    // The columns are the starting state, then the return value and the resulting state for both
    // directions. A true from falling back does not mean that the state changed: Outdated and
    // Preview answer true and stay as they are, while Empty and Failed answer false. Going
    // forward, only Full and Failed refuse.
    void statesAdvanceAndFallBack_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("advances");
        QTest::addColumn<int>("advanced");
        QTest::addColumn<bool>("fallsBack");
        QTest::addColumn<int>("fallenBack");
        QTest::newRow("empty") << int(Empty) << true << int(PreviewPending) << false << int(Empty);
        QTest::newRow("outdated") << int(Outdated) << true << int(PreviewPending) << true << int(Outdated);
        QTest::newRow("preview pending") << int(PreviewPending) << true << int(Preview) << true << int(Empty);
        QTest::newRow("preview") << int(Preview) << true << int(FullPending) << true << int(Preview);
        QTest::newRow("full pending") << int(FullPending) << true << int(Full) << true << int(Preview);
        QTest::newRow("full") << int(Full) << false << int(Full) << true << int(Preview);
        QTest::newRow("failed") << int(Failed) << false << int(Failed) << false << int(Failed);
    }
    // Uses two separate pixmaps from the same starting state, because advancing changes the object
    // and would spoil the starting point for the fall back.
    void statesAdvanceAndFallBack()
    {
        QFETCH(int, state);
        CFileBrowserThumbnailPixmap advancing(QPixmap(), state);
        QTEST(advancing.advanceState(), "advances");
        QTEST(advancing.state(), "advanced");
        CFileBrowserThumbnailPixmap falling(QPixmap(), state);
        QTEST(falling.fallBackState(), "fallsBack");
        QTEST(falling.state(), "fallenBack");
    }

    void costsCountKilopixels()
    {
        // Costs are whole kilopixels, rounded to the nearest: 160 x 120 is 19200 pixels and gives
        // 19, while 700 x 467 is 326900 and gives 327. A side of zero costs nothing.
        QCOMPARE(CFileBrowserThumbnailPixmapCache::costFromSize(QSize(160, 120)), 19.0);
        QCOMPARE(CFileBrowserThumbnailPixmapCache::costFromSize(QSize(700, 467)), 327.0);
        QCOMPARE(CFileBrowserThumbnailPixmapCache::costFromSize(QSize(0, 50)), 0.0);
        QVERIFY(CFileBrowserThumbnailPixmapCache::bytesPerPixel() > 0);
        // The expected limit holds only for 4 bytes a pixel: 3000000 / 4 / 1000 = 750. With
        // another pixel size the check is left out.
        if (CFileBrowserThumbnailPixmapCache::bytesPerPixel() == 4)
            QCOMPARE(CFileBrowserThumbnailPixmapCache(3000000).maxCost(), 750.0);
    }

    // The source a pixmap was fitted from counts too: both take memory.
    void keptSourceIsPaidFor()
    {
        auto cache = cacheOf(30);
        QImage source(100, 100, QImage::Format_RGB32); // 10 kilopixels
        source.fill(Qt::gray);
        QPixmap fitted(50, 40); // 2 kilopixels
        fitted.fill(Qt::gray);
        // The entry costs 10 for the source and 2 for the fitted pixmap, so 12. Two entries make
        // 24 of 30; a third would make 36, and dropping the oldest brings it back to 24.
        const CFileBrowserThumbnailPixmap entry(fitted, source, Preview);
        QCOMPARE(CFileBrowserThumbnailPixmapCache::costOf(entry), 12.0);
        cache.insert("a", entry);
        cache.insert("b", entry);
        QCOMPARE(cache.currentCost(), 24.0);
        cache.insert("c", entry); // no room for three: the first goes
        QVERIFY(!cache.pixmap("a"));
        QVERIFY(holdsPicture(cache, "b") && holdsPicture(cache, "c"));
        QCOMPARE(cache.pixmap("c")->source().size(), source.size());
        // Taking an entry out must give back the source's share as well as the pixmap's, or the
        // cost would stay at 22 instead of 12.
        cache.take("b");
        QCOMPARE(cache.currentCost(), 12.0);
    }

    void fittingKeepsTheShapeInTheBox_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<QSize>("fitted");
        // The tighter side decides the scale and the other side is cut to whole pixels. Here the
        // width is tighter: 107 x 150 / 160 = 100.3, so 100. For the tall picture it is the
        // height: 400 x 130 / 600 = 86.7, which gives 86 and not 87.
        QTest::newRow("camera preview into a cell") << QSize(160, 107) << QSize(150, 130) << QSize(150, 100);
        QTest::newRow("tall picture") << QSize(400, 600) << QSize(150, 130) << QSize(86, 130);
        QTest::newRow("small picture grows") << QSize(100, 50) << QSize(300, 300) << QSize(300, 150);
        QTest::newRow("fits exactly") << QSize(120, 80) << QSize(120, 80) << QSize(120, 80);
        // A default QSize is invalid (-1 x -1), and fitThumbnail takes that as no limit and keeps
        // the picture's size.
        QTest::newRow("no box: as it is") << QSize(120, 80) << QSize() << QSize(120, 80);
    }
    void fittingKeepsTheShapeInTheBox()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, box);
        // The source is RGB888 on purpose, so that the RGB32 expected below can only come from a
        // conversion inside fitThumbnail.
        QImage source(picture, QImage::Format_RGB888);
        source.fill(QColor(200, 40, 40));
        const QImage fitted = FileBrowser::fitThumbnail(source, box);
        QTEST(fitted.size(), "fitted");
        // A format a pixmap takes without converting it on the GUI thread.
        QCOMPARE(fitted.format(), QImage::Format_RGB32);
        // One colour throughout must survive the scaling unchanged, so the centre pixel is
        // compared exactly.
        QCOMPARE(fitted.pixelColor(fitted.rect().center()), QColor(200, 40, 40));
    }

    void fittingKeepsTransparency()
    {
        QImage clear(64, 32, QImage::Format_ARGB32);
        clear.fill(Qt::transparent);
        // 64 x 32 is halved to fit the 32 wide box. An image with an alpha channel must come back
        // premultiplied, and its clear pixels must still have alpha 0 after the scaling.
        const QImage fitted = FileBrowser::fitThumbnail(clear, QSize(32, 32));
        QCOMPARE(fitted.size(), QSize(32, 16));
        QCOMPARE(fitted.format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(qAlpha(fitted.pixel(5, 5)), 0);
        // A null image gives a null image back, even with a valid box.
        QVERIFY(FileBrowser::fitThumbnail(QImage(), QSize(32, 32)).isNull());
    }

    void oldestEntriesGoFirst()
    {
        auto cache = cacheOf(30);
        cache.insert("first", picture(100, 100)); // 10 kilopixels each
        cache.insert("second", picture(100, 100));
        cache.insert("third", picture(100, 100));
        // The cache is full at 30 and the new picture costs 20, so two entries of 10 must go,
        // oldest first. What stays is 10 + 20, exactly the limit, which shows that a cache may be
        // filled to the brim.
        cache.insert("big", picture(200, 100)); // needs the room of two
        QVERIFY(!cache.pixmap("first"));
        QVERIFY(!cache.pixmap("second"));
        QVERIFY(holdsPicture(cache, "third"));
        QVERIFY(holdsPicture(cache, "big"));
        QCOMPARE(cache.currentCost(), 30.0);
    }

    void stateOnlyEntriesCostNothingAndStay()
    {
        // Eviction makes room by cost, so entries without a picture have nothing to give and must
        // outlast the pictures that come and go around them.
        auto cache = cacheOf(20);
        const CFileBrowserThumbnailPixmap pending =
            cache.insert("pending", CFileBrowserThumbnailPixmap(QPixmap(), PreviewPending));
        QCOMPARE(pending.state(), int(PreviewPending));
        // 300 x 300 costs 90, more than the whole cache of 20. The picture is dropped but the
        // state is kept, and insert returns the entry as it was stored, so a caller can see that
        // the pixmap is null.
        const CFileBrowserThumbnailPixmap huge = cache.insert("huge", picture(300, 300, Full));
        QVERIFY(huge.isNull());
        QCOMPARE(huge.state(), int(Full));
        // Five pictures of 10 pass through a cache of 20, which forces several evictions, yet both
        // state-only entries must still be there afterwards.
        for (int i = 0; i < 5; ++i)
            cache.insert(QStringLiteral("p%1").arg(i), picture(100, 100));
        QCOMPARE(cache.pixmap("pending")->state(), int(PreviewPending));
        QCOMPARE(cache.pixmap("huge")->state(), int(Full));
        QVERIFY(cache.currentCost() <= cache.maxCost());
    }

    void replacingKeepsPlaceAndCost()
    {
        auto cache = cacheOf(20);
        cache.insert("a", picture(100, 100, Preview));
        cache.insert("b", picture(100, 100, Preview));
        // Replacing must take the old cost off before the new one counts, or the cost would read
        // 30. It also must not move the key to the back of the queue: the next insert drops "a",
        // not "b".
        cache.insert("a", picture(100, 100, Full)); // same size: same place
        QCOMPARE(cache.pixmap("a")->state(), int(Full));
        QCOMPARE(cache.currentCost(), 20.0);
        cache.insert("c", picture(100, 100));
        QVERIFY(!cache.pixmap("a")); // still the oldest
        QVERIFY(holdsPicture(cache, "b"));
    }

    void nullPictureGivesItsCostBack()
    {
        auto cache = cacheOf(20);
        cache.insert("a", picture(100, 100));
        // Storing a null pixmap under a key in use frees the picture's 10 and keeps the key with
        // its new state. Two more pictures then fit into the 20 without an eviction.
        cache.insert("a", CFileBrowserThumbnailPixmap(QPixmap(), Failed));
        QCOMPARE(cache.currentCost(), 0.0);
        cache.insert("b", picture(100, 100));
        cache.insert("c", picture(100, 100));
        QCOMPARE(cache.pixmap("a")->state(), int(Failed));
        QVERIFY(holdsPicture(cache, "b"));
        QVERIFY(holdsPicture(cache, "c"));
    }

    void takeAndRename()
    {
        auto cache = cacheOf(20);
        // Taking an unknown key is allowed and returns an entry in state Empty.
        QCOMPARE(cache.take("missing").state(), int(Empty));
        cache.insert("old", picture(100, 100, Full));
        // Renaming a key to itself reports false and leaves the entry alone, as the next rename of
        // the same key shows.
        QVERIFY(!cache.rename("old", "old"));
        // A rename carries the picture, its state and its place in the queue along. Were it put in
        // again as new, the insert of "y" would push out "x" instead of "new".
        QVERIFY(cache.rename("old", "new"));
        QVERIFY(!cache.pixmap("old"));
        QCOMPARE(cache.pixmap("new")->state(), int(Full));
        cache.insert("x", picture(100, 100));
        cache.insert("y", picture(100, 100)); // the renamed entry is the oldest
        QVERIFY(!cache.pixmap("new"));
        QCOMPARE(cache.take("y").state(), int(Preview));
        QCOMPARE(cache.currentCost(), 10.0);
    }

    void revertingStates()
    {
        // Room for 100 keeps eviction out of this test; the pictures of 10 x 10 pixels are tiny
        // beside it.
        auto cache = cacheOf(100);
        cache.insert("p1", CFileBrowserThumbnailPixmap(QPixmap(), PreviewPending));
        cache.insert("p2", CFileBrowserThumbnailPixmap(QPixmap(), PreviewPending));
        cache.insert("shown", picture(10, 10, Preview));
        cache.insert("full", picture(10, 10, FullPending));
        QStringList reverted;
        // Touches only the entries in the given state and reports their keys. The list is sorted
        // before the comparison so that the test does not depend on the order of the report.
        cache.revertAllStates(PreviewPending, &reverted);
        reverted.sort();
        QCOMPARE(reverted, QStringList({"p1", "p2"}));
        QCOMPARE(cache.pixmap("p1")->state(), int(Empty));
        QCOMPARE(cache.pixmap("shown")->state(), int(Preview));
        // revertState acts only if the entry is in the named state now, so a late call for an
        // older request cannot undo a newer one. From FullPending the entry falls back to Preview,
        // not to Empty.
        QVERIFY(!cache.revertState("full", PreviewPending));
        QVERIFY(cache.revertState("full", FullPending));
        QCOMPARE(cache.pixmap("full")->state(), int(Preview));
    }
};

QOV_TEST_MAIN(TestThumbnailPixmapCache)
#include "tst_thumbnailPixmapCache.moc"
