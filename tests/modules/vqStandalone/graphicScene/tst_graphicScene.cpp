/*
 * Drives a graphics scene that shows a low-resolution picture of a whole photo and, above it, a
 * sharper region. The tests set the scene size first, then hand in pixmaps as a renderer would,
 * and check scale, position, stacking and the painted pixels. Scene coordinates are pixels of the
 * full-size photo, so a smaller pixmap is enlarged to cover the same area. Later tests paint the
 * scene into images to check the background, smooth shrinking, exact copying and what the sharp
 * region hides.
 */
#include <graphicScene/graphicScene.h>
#include <graphicScene/previewPixmapItem.h>
#include <imageComparison.h>
#include <logCapture.h>
#include <qovTestSupport.h>

#include <QGraphicsPixmapItem>
#include <QGraphicsView>
#include <QPainter>
#include <QSignalSpy>

namespace {
// Has the same 4:3 shape as the 1000 by 750 pixmaps used below, which are therefore exact quarters
// of it.
const QSize kFullSize(4000, 3000);

// The repository's photo at the given pixel size, as a render would arrive.
QPixmap photoAt(const QSize& size)
{
    // Read from disk once and kept for later calls. Each call scales from this original, so sizes
    // do not build on one another.
    static const QImage photo(QovTest::testDataDir() + QStringLiteral("/photos/canon_eos_6d_adobergb_small.jpg"));
    return QPixmap::fromImage(photo.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

// Stretches the scene rectangle over the image, keeping its proportions as QGraphicsScene::render
// does by default. Asking for the scene's own size gives one pixel per unit, a smaller size
// shrinks the picture. The black fill marks what nobody painted.
QImage renderScene(QGraphicsScene& scene, const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    scene.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)), scene.sceneRect());
    return image;
}
// Columns one pixel wide, black and white in turn: any sampling that skips
// pixels shows pure black or white, a smooth one shows grey.
QPixmap stripes(const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, x % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    return QPixmap::fromImage(image);
}

// Gives null when the scene holds another kind of item, or none.
CPreviewPixmapItem* previewItem(QGraphicsPixmapItem* item)
{
    return dynamic_cast<CPreviewPixmapItem*>(item);
}
} // namespace

class TestGraphicScene : public QObject
{
    Q_OBJECT
    QovTest::CLogCapture m_log{QStringLiteral("tst_graphicScene")};

private slots:
    void initTestCase()
    {
        m_log.start();
        // An unreadable photo would give null pixmaps everywhere. Failing here makes Qt Test leave
        // out the other tests instead of reporting misleading errors from each.
        QVERIFY(!photoAt(QSize(10, 10)).isNull());
    }

    void lowResPictureCoversTheFullSizeGrid_data()
    {
        QTest::addColumn<QSize>("pixmapSize");
        QTest::addColumn<QSize>("original");
        QTest::addColumn<double>("scale");
        QTest::addRow("quarter") << QSize(1000, 750) << kFullSize << 0.25;
        QTest::addRow("full size") << QSize(4000, 3000) << kFullSize << 1.0;
        QTest::addRow("half portrait") << QSize(1500, 2000) << QSize(3000, 4000) << 0.5;
        // The expected scale follows the width: 999 / 4000 is 0.24975, while the heights would
        // give 0.25. Enlarged by the width's factor, 750 rows come to slightly more than 3000, and
        // the test compares the covered width but not the height.
        QTest::addRow("odd width") << QSize(999, 750) << kFullSize << 999.0 / 4000.0;
    }
    void lowResPictureCoversTheFullSizeGrid()
    {
        QFETCH(QSize, pixmapSize);
        QFETCH(QSize, original);
        QFETCH(double, scale);
        CGraphicScene scene(nullptr, false);
        scene.changeSceneSize(original);
        scene.onLowResImageRendered(photoAt(pixmapSize), original);
        QCOMPARE(scene.lowResScale(), scale);
        QVERIFY(scene.lowResItem());
        QCOMPARE(scene.lowResItem()->zValue(), 1.0);
        QCOMPARE(scene.lowResItem()->sceneBoundingRect().topLeft(), QPointF(0, 0));
        QCOMPARE(scene.lowResItem()->sceneBoundingRect().width(), double(original.width()));
        QCOMPARE(scene.sceneRect(), QRectF(QPointF(0, 0), QSizeF(original)));
        QCOMPARE(m_log.countNew(QStringLiteral("ASSERT")), 0);
    }

    // A picture whose full size is unknown is centred with the last scale
    // and moves to the origin once the size arrives.
    void unknownSizeCentresThenSizeMovesToOrigin()
    {
        CGraphicScene scene(nullptr, false);
        scene.changeSceneSize(kFullSize);
        scene.onLowResImageRendered(photoAt(QSize(1000, 750)), kFullSize);
        // The scale of 0.25 stays from the render before, so 500 by 250 pixels cover 2000 by 1000
        // units. Centring leaves (4000 - 2000) / 2 = 1000 on the left and (3000 - 1000) / 2 = 1000
        // on top.
        scene.onLowResImageRendered(photoAt(QSize(500, 250)), QSize(-1, -1));
        QCOMPARE(scene.lowResScale(), 0.25);
        QCOMPARE(scene.lowResItem()->sceneBoundingRect(), QRectF(1000, 1000, 2000, 1000));
        // The second argument matters: the new size differs from the old one, and the table of the
        // next test shows such a change dropping the pictures when it is false.
        scene.changeSceneSize(QSize(2000, 1000), true);
        QVERIFY(scene.lowResItem());
        QCOMPARE(scene.lowResItem()->pos(), QPointF(0, 0));
    }

    void sizeChangeKeepsOrDropsPictures_data()
    {
        QTest::addColumn<QSize>("newSize");
        QTest::addColumn<bool>("rotating");
        QTest::addColumn<bool>("kept");
        // Width and height swapped count as the same photo turned, so the pictures stay even
        // without the rotating flag. Otherwise a single pixel of difference is enough to drop
        // them, as the next row shows.
        QTest::addRow("quarter turn") << QSize(3000, 4000) << false << true;
        QTest::addRow("one pixel narrower") << QSize(3999, 3000) << false << false;
        QTest::addRow("crop during rotation") << QSize(3999, 3000) << true << true;
        QTest::addRow("larger") << QSize(6000, 4000) << false << false;
    }
    void sizeChangeKeepsOrDropsPictures()
    {
        QFETCH(QSize, newSize);
        QFETCH(bool, rotating);
        QFETCH(bool, kept);
        CGraphicScene scene(nullptr, true);
        scene.changeSceneSize(kFullSize);
        scene.onLowResImageRendered(photoAt(QSize(1000, 750)), kFullSize);
        scene.onHiResRegionRendered(photoAt(QSize(400, 300)), QRectF(100, 100, 400, 300), QSize(400, 300));
        // Watching starts after the setup, so the one signal expected below belongs to the size
        // change itself, whether or not pictures were dropped.
        QSignalSpy rectChanged(&scene, &QGraphicsScene::sceneRectChanged);
        scene.changeSceneSize(newSize, rotating);
        QCOMPARE(scene.lowResItem() != nullptr, kept);
        QCOMPARE(scene.hiResItem() != nullptr, kept);
        // Two items are the low-resolution picture and the sharp region; zero shows that dropped
        // ones left the scene and not just the accessors.
        QCOMPARE(scene.items().size(), kept ? 2 : 0);
        QCOMPARE(rectChanged.size(), 1);
        QCOMPARE(scene.sceneRect(), QRectF(QPointF(0, 0), QSizeF(newSize)));
    }

    void sameSizeChangesNothing()
    {
        CGraphicScene scene(nullptr, false);
        scene.changeSceneSize(kFullSize);
        scene.onLowResImageRendered(photoAt(QSize(1000, 750)), kFullSize);
        // Setting the size already in use must neither signal nor drop the picture, so a repeated
        // call costs the viewer nothing.
        QSignalSpy rectChanged(&scene, &QGraphicsScene::sceneRectChanged);
        scene.changeSceneSize(kFullSize);
        QCOMPARE(rectChanged.size(), 0);
        QVERIFY(scene.lowResItem());
    }

    void emptySizeIsLoggedAndStillSet_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("failures");
        // One ASSERT is expected for each dimension that is not above zero: 0 by 3000 logs one, 0
        // by 0 logs two, 100 by -5 logs one. The scene still takes the size.
        QTest::addRow("zero width") << QSize(0, 3000) << 1;
        QTest::addRow("zero both") << QSize(0, 0) << 2;
        QTest::addRow("negative height") << QSize(100, -5) << 1;
    }
    void emptySizeIsLoggedAndStillSet()
    {
        QFETCH(QSize, size);
        QFETCH(int, failures);
        CGraphicScene scene(nullptr, false);
        scene.changeSceneSize(kFullSize);
        // Sets aside what the valid size or earlier rows may have logged before the bad size is
        // tried.
        m_log.newLines();
        scene.changeSceneSize(size);
        QCOMPARE(m_log.countNew(QStringLiteral("ASSERT")), failures);
        QCOMPARE(scene.sceneRect().size(), QSizeF(size));
    }

    void hiResRegionPlacement_data()
    {
        QTest::addColumn<QSize>("pixmapSize");
        QTest::addColumn<QRectF>("region");
        QTest::addColumn<QSize>("original");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QRectF>("covered");
        // This scale runs the other way from lowResScale: it is scene units per pixel, here 1000 /
        // 500 = 2, where the low-resolution one is pixels per unit, such as 1000 / 4000 = 0.25.
        QTest::addRow("half resolution") << QSize(500, 400) << QRectF(300, 200, 1000, 800) << QSize(1000, 800) << 2.0
                                         << QRectF(300, 200, 1000, 800);
        QTest::addRow("full resolution") << QSize(800, 600) << QRectF(1200, 900, 800, 600) << QSize(800, 600) << 1.0
                                         << QRectF(1200, 900, 800, 600);
        QTest::addRow("quarter resolution")
            << QSize(400, 300) << QRectF(0, 0, 1600, 1200) << QSize(1600, 1200) << 4.0 << QRectF(0, 0, 1600, 1200);
        // Unknown region size: the region is shown as it came, unscaled.
        QTest::addRow("zero original") << QSize(400, 300) << QRectF(10, 20, 400, 300) << QSize(0, 0) << 1.0
                                       << QRectF(10, 20, 400, 300);
        QTest::addRow("negative original")
            << QSize(400, 300) << QRectF(10, 20, 400, 300) << QSize(-1, -1) << 1.0 << QRectF(10, 20, 400, 300);
    }
    void hiResRegionPlacement()
    {
        QFETCH(QSize, pixmapSize);
        QFETCH(QRectF, region);
        QFETCH(QSize, original);
        QFETCH(double, scale);
        QFETCH(QRectF, covered);
        CGraphicScene scene(nullptr, false);
        scene.changeSceneSize(kFullSize);
        scene.onLowResImageRendered(photoAt(QSize(1000, 750)), kFullSize);
        scene.onHiResRegionRendered(photoAt(pixmapSize), region, original);
        QVERIFY(scene.hiResItem());
        QCOMPARE(scene.hiResItem()->scale(), scale);
        // Far above the low-resolution picture's 1, so the sharp region is painted on top of it.
        QCOMPARE(scene.hiResItem()->zValue(), 200.0);
        QCOMPARE(scene.hiResItem()->sceneBoundingRect(), covered);
        QCOMPARE(scene.sceneRect(), QRectF(QPointF(0, 0), QSizeF(kFullSize)));
        // A second region replaces the first.
        scene.onHiResRegionRendered(photoAt(pixmapSize), region, original);
        // The low-resolution picture plus one region; a third item would mean that the earlier
        // region was left behind.
        QCOMPARE(scene.items().size(), 2);
    }

    // A render with no usable full size leaves the scale as it was, so the
    // picture is never collapsed or blown up.
    void unusableOriginalSizeKeepsScale_data()
    {
        QTest::addColumn<QSize>("original");
        QTest::addRow("zero") << QSize(0, 0);
        // One good dimension must not be used alone: 750 / 3000 would give 0.25, yet the starting
        // scale of 1.0 has to remain.
        QTest::addRow("zero width") << QSize(0, 3000);
        QTest::addRow("zero height") << QSize(4000, 0);
    }
    void unusableOriginalSizeKeepsScale()
    {
        QFETCH(QSize, original);
        CGraphicScene scene(nullptr, false);
        // As large as the pixmap, so the expected position is the origin even if the picture gets
        // centred: (1000 - 1000) / 2 = 0.
        scene.changeSceneSize(QSize(1000, 750));
        scene.onLowResImageRendered(photoAt(QSize(1000, 750)), original);
        QCOMPARE(scene.lowResScale(), 1.0);
        QCOMPARE(scene.lowResItem()->scale(), 1.0);
        QCOMPARE(scene.lowResItem()->pos(), QPointF(0, 0));
    }

    void cropKeepsThePartOfThePicture()
    {
        CGraphicScene scene(nullptr, false);
        scene.changeSceneSize(kFullSize);
        const QPixmap picture = photoAt(QSize(1000, 750));
        scene.onLowResImageRendered(picture, kFullSize);
        scene.onHiResRegionRendered(photoAt(QSize(400, 300)), QRectF(0, 0, 400, 300), QSize(400, 300));
        // The crop is given in scene units and has to be turned into pixels with the scale of
        // 0.25: 400, 300, 2000, 1500 becomes 100, 75, 500, 375. What is left moves to the origin,
        // and the sharp region, which belonged to the old coordinates, goes.
        scene.cropScene(QRectF(400, 300, 2000, 1500));
        QVERIFY(!scene.hiResItem());
        QCOMPARE(scene.sceneRect(), QRectF(0, 0, 2000, 1500));
        const QImage cropped = scene.lowResItem()->pixmap().toImage();
        QCOMPARE(cropped, picture.copy(100, 75, 500, 375).toImage());
        // The scale survives the crop, so 500 by 375 pixels still cover 2000 by 1500 units.
        QCOMPARE(scene.lowResItem()->sceneBoundingRect(), QRectF(0, 0, 2000, 1500));
    }

    void cropWithoutPictureOnlySetsRect()
    {
        CGraphicScene scene(nullptr, false);
        scene.cropScene(QRectF(10, 10, 300, 200));
        // The crop's offset of 10, 10 is gone: the scene starts at the origin again and keeps only
        // the size.
        QCOMPARE(scene.sceneRect(), QRectF(0, 0, 300, 200));
        QVERIFY(scene.items().isEmpty());
    }

    // The scene background shows only under the picture: a transparent
    // picture lets it through, the margin around it stays unpainted.
    void backgroundOnlyUnderPicture()
    {
        CGraphicScene scene(nullptr, false);
        scene.setBackgroundBrush(QColor(255, 0, 0));
        scene.changeSceneSize(QSize(400, 300));
        QImage empty = renderScene(scene, QSize(400, 300));
        // As long as there is no picture the background fills the whole scene.
        QCOMPARE(empty.pixel(5, 5), qRgb(255, 0, 0));

        QPixmap clear(200, 150);
        clear.fill(Qt::transparent);
        scene.onLowResImageRendered(clear, QSize(200, 150));
        // The picture now covers x from 100 to 300 and y from 100 to 250. Of the points read
        // below, 200, 200 lies inside, while 50, 50 and 350, 60 lie in the margin and keep the
        // black of the image.
        scene.moveImageToNewPosition(QPointF(100, 100));
        const QImage shown = renderScene(scene, QSize(400, 300));
        QCOMPARE(shown.pixel(200, 200), qRgb(255, 0, 0));
        QCOMPARE(shown.pixel(50, 50), qRgb(0, 0, 0));
        QCOMPARE(shown.pixel(350, 60), qRgb(0, 0, 0));
    }

    // A picture shown smaller than its pixels paints from a smoothly scaled
    // copy made off the GUI thread; the copy of another size is never used.
    void smallerPictureShowsItsSmoothCopy_data()
    {
        QTest::addColumn<QList<QSize>>("shownSizes");
        QTest::addRow("half") << QList<QSize>{QSize(200, 100)};
        // Width decides the factor here: 133 / 400 is 0.3325, which makes 66.5 of the 200 rows,
        // and the copy is expected to be a whole 67 high.
        QTest::addRow("odd fraction") << QList<QSize>{QSize(133, 67)};
        QTest::addRow("second size replaces the first") << QList<QSize>{QSize(200, 100), QSize(300, 150)};
    }
    void smallerPictureShowsItsSmoothCopy()
    {
        QFETCH(QList<QSize>, shownSizes);
        const QPixmap picture = stripes(QSize(400, 200));
        CGraphicScene scene(nullptr, false);
        scene.changeSceneSize(picture.size());
        scene.onLowResImageRendered(picture, picture.size());
        CPreviewPixmapItem* item = previewItem(scene.lowResItem());
        QVERIFY(item);
        for (const QSize& shown : shownSizes) {
            // This first painting is thrown away; it is there to make the item ask for a copy of
            // the shown size. The wait below keeps events running until that copy has arrived, and
            // only the second painting is compared.
            renderScene(scene, shown);
            QVERIFY(QTest::qWaitFor([item, shown] { return item->scaledCopySize() == shown; }, 10000));
            QVERIFY(!item->isScaling());
            // Scaled by Qt in one step from the same pixels, so the painted result has to match it
            // exactly. Both sides are brought to one format first.
            const QImage expected = picture.toImage()
                                        .scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                        .convertToFormat(QImage::Format_RGB32);
            const QImage painted = renderScene(scene, shown).convertToFormat(QImage::Format_RGB32);
            // The smooth scaling, not the columns a skipping one would show.
            QCOMPARE(QovTest::largestDifference(painted, expected), 0);
        }
    }

    // Shown at its own size the picture is copied pixel for pixel, at whole
    // pixels, without any scaled copy.
    void pictureAtItsOwnSizeIsCopiedExactly()
    {
        const QPixmap picture = photoAt(QSize(300, 200));
        CGraphicScene scene(nullptr, false);
        scene.changeSceneSize(QSize(300, 200));
        scene.onLowResImageRendered(picture, QSize(300, 200));
        const QImage painted = renderScene(scene, QSize(300, 200)).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(QovTest::largestDifference(painted, picture.toImage().convertToFormat(QImage::Format_RGB32)), 0);
        QVERIFY(!previewItem(scene.lowResItem())->isScaling());
        // An invalid size means that no copy was ever stored, not merely that none is being made
        // now.
        QVERIFY(!previewItem(scene.lowResItem())->scaledCopySize().isValid());
    }

    // A view inside a window paints the copied pixels where the picture lies
    // in that view, not offset by the view's place in the window.
    void copiedPictureLandsInItsView()
    {
        QPixmap red(200, 100);
        red.fill(Qt::red);
        CGraphicScene scene(nullptr, false);
        scene.changeSceneSize(QSize(200, 100));
        scene.onLowResImageRendered(red, QSize(200, 100));
        QWidget window;
        window.resize(400, 300);
        window.setStyleSheet(QStringLiteral("background: black;"));
        QGraphicsView view(&scene, &window);
        // Without frame and scroll bars the viewport is exactly the 200 by 100 of the scene, so
        // the picture fills it unscaled and unscrolled.
        view.setFrameShape(QFrame::NoFrame);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setGeometry(150, 120, 200, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QImage shown = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The grabbed image uses window coordinates, hence the view's 150, 120 is added to points
        // 5 pixels inside two opposite corners of the picture.
        QCOMPARE(shown.pixel(150 + 5, 120 + 5), qRgb(255, 0, 0));
        QCOMPARE(shown.pixel(150 + 195, 120 + 95), qRgb(255, 0, 0));
        // A picture painted at the window's origin instead would cover 0, 0 to 200, 100 and turn
        // this point red.
        QVERIFY(shown.pixel(20, 20) != qRgb(255, 0, 0));
        QVERIFY(shown.pixel(390, 290) != qRgb(255, 0, 0));
    }

    // The sharp region hides the picture under it only where it lies: a view
    // reaching past it still shows the low-resolution picture there.
    void sharpRegionHidesOnlyWhatItCovers()
    {
        QPixmap red(400, 300);
        red.fill(Qt::red);
        QPixmap green(200, 150);
        green.fill(Qt::green);
        CGraphicScene scene(nullptr, false);
        scene.changeSceneSize(QSize(400, 300));
        scene.onLowResImageRendered(red, QSize(400, 300));
        // Region and pixmap have the same size, so the green lies unscaled over x from 100 to 300
        // and y from 100 to 250, with red left on all sides.
        scene.onHiResRegionRendered(green, QRectF(100, 100, 200, 150), QSize(200, 150));
        QImage whole(400, 300, QImage::Format_RGB32);
        whole.fill(Qt::black);
        {
            QPainter painter(&whole);
            scene.render(&painter, QRectF(0, 0, 400, 300), QRectF(0, 0, 400, 300));
        }
        QCOMPARE(whole.pixel(50, 50), qRgb(255, 0, 0));
        QCOMPARE(whole.pixel(200, 200), qRgb(0, 255, 0));
        QCOMPARE(whole.pixel(350, 280), qRgb(255, 0, 0));
        // Only the covered part asked for: the region alone.
        QImage inside(100, 100, QImage::Format_RGB32);
        inside.fill(Qt::black);
        {
            QPainter painter(&inside);
            // The source rectangle, 150 to 250 across and 120 to 220 down, lies wholly inside the
            // green region. The pixel read below is scene point 200, 170.
            scene.render(&painter, QRectF(0, 0, 100, 100), QRectF(150, 120, 100, 100));
        }
        QCOMPARE(inside.pixel(50, 50), qRgb(0, 255, 0));
    }

    void clearRemovesEverything()
    {
        CGraphicScene scene(nullptr, false);
        scene.changeSceneSize(kFullSize);
        scene.onLowResImageRendered(photoAt(QSize(1000, 750)), kFullSize);
        scene.onHiResRegionRendered(photoAt(QSize(400, 300)), QRectF(0, 0, 800, 600), QSize(800, 600));
        // Both accessors must give null afterwards as well as the items being gone, or a later
        // call could reach a deleted item.
        scene.clearImage();
        QVERIFY(!scene.lowResItem());
        QVERIFY(!scene.hiResItem());
        QVERIFY(scene.items().isEmpty());
    }
};

QOV_TEST_MAIN(TestGraphicScene)
#include "tst_graphicScene.moc"
