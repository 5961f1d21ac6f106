/*
 * Checks the graphics item that lays a mask over the picture as a tint, where the grey level of
 * the mask becomes the alpha of the chosen colour. The item has two layers: a low-resolution one
 * stretched over the whole picture, and a high-resolution one for a region, which hides the first
 * while it is set. The tests hand in small generated masks and read back pixmaps, scales,
 * positions and visibility without a scene. Messages about bad sizes are part of the expected
 * behaviour and are counted through the log capture.
 */
#include <logCapture.h>
#include <qovTestSupport.h>

#include <luminosityMask/MaskOverlayItem.h>

#include <QGraphicsPixmapItem>
#include <QtTest>

namespace {

// A grey mask whose left half is `left` and right half `right`.
QImage splitMask(QSize size, int left, int right)
{
    QImage mask(size, QImage::Format_Grayscale8);
    for (int y = 0; y < size.height(); ++y) {
        // The middle is found by integer division: at width 8 columns 0 to 3 are left and 4 to 7
        // right.
        for (int x = 0; x < size.width(); ++x)
            mask.setPixel(x, y, x < size.width() / 2 ? qRgb(left, left, left) : qRgb(right, right, right));
    }
    return mask;
}

} // namespace

class CMaskOverlayTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test, so the capture is already active when the tests count
    // messages.
    void initTestCase() { m_log.start(); }

    void maskBecomesAlphaOfTheColour_data();
    void maskBecomesAlphaOfTheColour();
    void loResLayerCoversThePicture();
    void invalidLoResSizeIsRefused_data();
    void invalidLoResSizeIsRefused();
    void emptyMaskEmptiesTheLayerQuietly();
    void hiResRegionReplacesLoRes();
    void hiResWithNullSizeShowsUnscaled();
    void resetReturnsToLoResOnlyWithAPixmap();
    void loResArrivingUnderHiResStaysHidden();
    void colourChangeRecolours();

private:
    QovTest::CLogCapture m_log{QStringLiteral("tst_maskOverlay")};
};

void CMaskOverlayTest::maskBecomesAlphaOfTheColour_data()
{
    QTest::addColumn<QColor>("color");
    QTest::addColumn<int>("level");
    QTest::newRow("red, full") << QColor(255, 0, 0) << 255;
    QTest::newRow("red, none") << QColor(255, 0, 0) << 0;
    // At alpha 128 a green of 200 is stored premultiplied as 100 and reads back as about 199,
    // hence the tolerance of 2 in the test.
    QTest::newRow("green, half") << QColor(0, 200, 0) << 128;
    QTest::newRow("blue, a quarter") << QColor(20, 40, 255) << 64;
}

void CMaskOverlayTest::maskBecomesAlphaOfTheColour()
{
    QFETCH(QColor, color);
    QFETCH(int, level);
    CMaskOverlayItem item;
    item.setColor(color);
    // The right half is always 255 and serves as the full-strength reference next to the level
    // under test.
    item.setHiResMask(splitMask(QSize(8, 4), level, 255), QSize(8, 4), QPointF());
    const QImage overlay = item.hiResOverlayImage();
    QCOMPARE(overlay.format(), QImage::Format_ARGB32_Premultiplied);
    const QColor left = overlay.pixelColor(1, 1);
    const QColor right = overlay.pixelColor(6, 2);
    QCOMPARE(left.alpha(), level);
    QCOMPARE(right, color);
    // At alpha 0 a premultiplied pixel is all zeros, so there is no colour left to compare.
    if (level > 0) {
        // Unpremultiplied, the colour is the same at any strength (within rounding).
        QVERIFY(std::abs(left.red() - color.red()) <= 2);
        QVERIFY(std::abs(left.green() - color.green()) <= 2);
        QVERIFY(std::abs(left.blue() - color.blue()) <= 2);
    }
}

void CMaskOverlayTest::loResLayerCoversThePicture()
{
    // A 300 px mask of a 1200 x 800 picture: scaled by 4, at the origin.
    CMaskOverlayItem item;
    item.setLoResMask(splitMask(QSize(300, 200), 0, 255), QSize(1200, 800));
    QVERIFY(!item.loResLayer()->pixmap().isNull());
    QVERIFY(item.loResLayer()->isVisible());
    QCOMPARE(item.loResLayer()->scale(), 4.0);
    QCOMPARE(item.loResLayer()->pos(), QPointF());
    // Mapped to the parent, the rectangle takes in scale and position together, so a shifted or
    // wrongly scaled layer fails here.
    QCOMPARE(item.loResLayer()->mapRectToParent(item.loResLayer()->boundingRect()), QRectF(0, 0, 1200, 800));
}

void CMaskOverlayTest::invalidLoResSizeIsRefused_data()
{
    QTest::addColumn<QSize>("size");
    // A size is refused as soon as one side is zero or negative, even if the other is usable.
    QTest::newRow("invalid") << QSize(-1, -1);
    QTest::newRow("no width") << QSize(0, 5);
    QTest::newRow("no height") << QSize(5, 0);
}

void CMaskOverlayTest::invalidLoResSizeIsRefused()
{
    QFETCH(QSize, size);
    CMaskOverlayItem item;
    item.setLoResMask(splitMask(QSize(10, 10), 255, 255), QSize(100, 100));
    // The cache key identifies the pixmap's contents; an equal key afterwards means that the layer
    // was not redrawn.
    const qint64 shown = item.loResLayer()->pixmap().cacheKey();
    // The result is dropped on purpose: it clears away what was logged before, so that the count
    // covers only the call under test.
    m_log.newLines();
    item.setLoResMask(splitMask(QSize(10, 10), 0, 0), size);
    QCOMPARE(m_log.newLines().filter(QStringLiteral("BUG!")).size(), 1);
    // A direct recalculation reports the failure through its return value.
    QVERIFY(!item.recalculateLoResOverlay());
    // The previous picture stays.
    QCOMPARE(item.loResLayer()->pixmap().cacheKey(), shown);
}

void CMaskOverlayTest::emptyMaskEmptiesTheLayerQuietly()
{
    CMaskOverlayItem item;
    item.setLoResMask(splitMask(QSize(10, 10), 255, 255), QSize(100, 100));
    m_log.newLines();
    // The empty image is looked at before the size: the same (-1, -1) that is refused for a real
    // mask is accepted here and clears the layer.
    item.setLoResMask(QImage(), QSize(-1, -1));
    QVERIFY(item.loResLayer()->pixmap().isNull());
    QVERIFY(item.loResLayer()->isVisible());
    QCOMPARE(m_log.newLines().filter(QStringLiteral("ASSERT")).size(), 0);
}

void CMaskOverlayTest::hiResRegionReplacesLoRes()
{
    CMaskOverlayItem item;
    item.setLoResMask(splitMask(QSize(100, 80), 0, 255), QSize(1000, 800));
    // 500 mask pixels cover 250 picture pixels, which gives the scale 250 / 500 = 0.5; the
    // position is taken over as given.
    item.setHiResMask(splitMask(QSize(500, 400), 0, 255), QSize(250, 200), QPointF(40, 30));
    QCOMPARE(item.hiResLayer()->scale(), 0.5);
    QCOMPARE(item.hiResLayer()->pos(), QPointF(40, 30));
    QVERIFY(!item.loResLayer()->isVisible());
    // The overlay image keeps the resolution of the mask; only the layer is scaled.
    QCOMPARE(item.hiResOverlayImage().size(), QSize(500, 400));
}

void CMaskOverlayTest::hiResWithNullSizeShowsUnscaled()
{
    CMaskOverlayItem item;
    m_log.newLines();
    // A width of 0 would give the scale 0 and make the layer vanish. The mask is therefore shown
    // at scale 1 with one message, whereas the low-resolution layer refuses such a size.
    item.setHiResMask(splitMask(QSize(50, 40), 0, 255), QSize(0, 0), QPointF(5, 5));
    QCOMPARE(m_log.newLines().filter(QStringLiteral("BUG")).size(), 1);
    QVERIFY(!item.hiResLayer()->pixmap().isNull());
    QCOMPARE(item.hiResLayer()->scale(), 1.0);
}

void CMaskOverlayTest::resetReturnsToLoResOnlyWithAPixmap()
{
    CMaskOverlayItem withLoRes;
    withLoRes.setLoResMask(splitMask(QSize(10, 10), 0, 255), QSize(100, 100));
    withLoRes.setHiResMask(splitMask(QSize(20, 20), 0, 255), QSize(20, 20), QPointF());
    QVERIFY(!withLoRes.loResLayer()->isVisible());
    withLoRes.resetHiResMask();
    QVERIFY(withLoRes.loResLayer()->isVisible());
    QVERIFY(withLoRes.hiResLayer()->pixmap().isNull());
    QVERIFY(withLoRes.hiResOverlayImage().isNull());

    CMaskOverlayItem without;
    without.setHiResMask(splitMask(QSize(20, 20), 0, 255), QSize(20, 20), QPointF());
    // With no low-resolution pixmap there is nothing to go back to, so that layer stays hidden.
    without.resetHiResMask();
    QVERIFY(!without.loResLayer()->isVisible());
}

void CMaskOverlayTest::loResArrivingUnderHiResStaysHidden()
{
    CMaskOverlayItem item;
    item.setHiResMask(splitMask(QSize(20, 20), 0, 255), QSize(20, 20), QPointF());
    // The reverse order of arrival: the pixmap is prepared at once, but the layer must not appear
    // beneath the high-resolution one.
    item.setLoResMask(splitMask(QSize(10, 10), 0, 255), QSize(100, 100));
    QVERIFY(!item.loResLayer()->pixmap().isNull());
    QVERIFY(!item.loResLayer()->isVisible());
}

void CMaskOverlayTest::colourChangeRecolours()
{
    CMaskOverlayItem item;
    item.setLoResMask(splitMask(QSize(10, 10), 255, 255), QSize(10, 10));
    item.setHiResMask(splitMask(QSize(10, 10), 255, 255), QSize(10, 10), QPointF());
    // No new masks are passed in, so the item has to recolour both layers from the ones it was
    // given before.
    QVERIFY(item.setColor(QColor(0, 0, 255)));
    QCOMPARE(item.hiResOverlayImage().pixelColor(3, 3), QColor(0, 0, 255));
    QCOMPARE(item.loResLayer()->pixmap().toImage().pixelColor(3, 3), QColor(0, 0, 255));
}

QOV_TEST_MAIN(CMaskOverlayTest)
#include "tst_maskOverlay.moc"
