/*
 * Drives a mask painting view with simulated mouse strokes and checks the alpha left in the
 * drawing image, as well as where stamps fall along a move. Fixture sets up a shown view with a
 * mask and a stamp; tests then press, move and release on the viewport and read the mask back. A
 * press opens a stroke and a release ends it with pathCompleted, so the order of the mouse calls
 * decides which stamps share a stroke.
 */
#include <graphicView/DrawingAreaGraphicsView.h>
#include <qovTestSupport.h>

#include <QGraphicsScene>
#include <QSignalSpy>

using DrawingArea::detail::buildPath;
using DrawingArea::detail::stampSpacing;

namespace {
// A 200 x 200 view over a 200 x 200 scene with a mask of one alpha everywhere.
struct Fixture
{
    explicit Fixture(int maskAlpha, int brushType = 0)
        : scene(0, 0, 200, 200)
    {
        view.setScene(&scene);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setFrameShape(QFrame::NoFrame);
        view.resize(200, 200);
        view.show();
        QImage mask(200, 200, QImage::Format_ARGB32_Premultiplied);
        // fill() with a number stores it as the raw pixel, so for this format the colour has to be
        // premultiplied first: alpha 100 gives 0x64640000.
        mask.fill(qPremultiply(qRgba(255, 0, 0, maskAlpha)));
        view.setDrawingImage(mask);
        view.setDrawingEnabled(true);
        view.setColor(Qt::red);
        setStampAlpha(0, brushType);
    }
    // Replaces the stamp and the brush type together, so a test that erases has to pass 1 again
    // here, or the default 0 turns the view back to painting.
    void setStampAlpha(int alpha, int brushType = 0, int size = 9)
    {
        QImage stamp(size, size, QImage::Format_ARGB32);
        stamp.fill(qRgba(0, 0, 0, alpha));
        view.setStamp(stamp, brushType);
    }
    int alphaAt(QPoint p) const { return qAlpha(view.drawingImage().pixel(p - view.drawingRect().topLeft())); }
    // Declared before the view and so destroyed after it; the view does not own its scene.
    QGraphicsScene scene;
    DrawingAreaGraphicsView view;
};
} // namespace

class TestDrawingArea : public QObject
{
    Q_OBJECT

private slots:
    void stampCentresOfAMove_data()
    {
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<QList<QPoint>>("expected");
        const QPoint from(50, 50);
        // With a spacing of 10, moves of 8 and of exactly 10 give no stamp, and 13 gives a single
        // one, on the mouse.
        QTest::addRow("shorter than the spacing") << QPoint(58, 50) << QList<QPoint>{};
        QTest::addRow("as long as the spacing") << QPoint(60, 50) << QList<QPoint>{};
        QTest::addRow("up to twice the spacing") << QPoint(63, 50) << QList<QPoint>{{63, 50}};
        QList<QPoint> ten;
        for (int i = 1; i <= 10; ++i) {
            ten << QPoint(50 + 10 * i, 50);
        }
        QTest::addRow("hundred to the right") << QPoint(150, 50) << ten;
        QTest::addRow("up, ending on the mouse")
            << QPoint(50, 15) << QList<QPoint>{{50, 40}, {50, 30}, {50, 20}, {50, 15}};
        // These stamps lie 5 pixels apart on each axis, about 7.1 along the line, which is closer
        // than the spacing of 10.
        QTest::addRow("diagonal") << QPoint(70, 70) << QList<QPoint>{{55, 55}, {60, 60}, {65, 65}, {70, 70}};
    }
    void stampCentresOfAMove()
    {
        QFETCH(QPoint, to);
        QFETCH(QList<QPoint>, expected);
        QCOMPARE(buildPath(QPoint(50, 50), to, stampSpacing(200)), expected);
    }

    void spacingFollowsTheStamp_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<double>("spacing");
        // The rows fit a twentieth of the width held between 1 and 100: 10 would give 0.5 and is
        // raised to 1, 4000 would give 200 and is cut to 100.
        QTest::addRow("small stamp") << 10 << 1.0;
        QTest::addRow("200 pixels") << 200 << 10.0;
        QTest::addRow("huge stamp") << 4000 << 100.0;
    }
    void spacingFollowsTheStamp()
    {
        QFETCH(int, width);
        QFETCH(double, spacing);
        QCOMPARE(stampSpacing(width), spacing);
    }

    // A stamp combines with the mask as the stroke found it: within a
    // stroke a pixel takes the strongest stamp, not their sum.
    void stampAlpha_data()
    {
        QTest::addColumn<int>("brushType");
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("stamp");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("sameStroke");
        QTest::addColumn<int>("nextStroke");
        // Paint adds and erase subtracts, held within 0 and 255: 100 + 80 = 180, then 180 + 80 =
        // 260 ends at 255 in the next stroke, while 50 - 80 stops at 0.
        QTest::addRow("paint") << 0 << 100 << 80 << 180 << 180 << 255;
        QTest::addRow("erase") << 1 << 200 << 80 << 120 << 120 << 40;
        QTest::addRow("erase below zero") << 1 << 50 << 80 << 0 << 0 << 0;
        QTest::addRow("paint on empty") << 0 << 0 << 255 << 255 << 255 << 255;
    }
    void stampAlpha()
    {
        QFETCH(int, brushType);
        QFETCH(int, mask);
        QFETCH(int, stamp);
        QFETCH(int, first);
        QFETCH(int, sameStroke);
        QFETCH(int, nextStroke);
        Fixture f(mask, brushType);
        f.setStampAlpha(stamp, brushType);
        const QPoint centre(100, 100);
        QTest::mousePress(f.view.viewport(), Qt::LeftButton, {}, centre);
        QCOMPARE(f.alphaAt(centre), first);
        QTest::mouseMove(f.view.viewport(), centre + QPoint(2, 0));
        // The button is still down, so this second stamp on the same spot belongs to the first
        // stroke and must leave the alpha there unchanged.
        QVERIFY(f.view.paintSingleStamp(centre).isValid());
        QCOMPARE(f.alphaAt(centre), sameStroke);
        QTest::mouseRelease(f.view.viewport(), Qt::LeftButton, {}, centre);
        QTest::mousePress(f.view.viewport(), Qt::LeftButton, {}, centre);
        QCOMPARE(f.alphaAt(centre), nextStroke);
        QTest::mouseRelease(f.view.viewport(), Qt::LeftButton, {}, centre);
    }

    void maskColourIsPremultiplied()
    {
        Fixture f(0);
        f.setStampAlpha(128);
        QVERIFY(f.view.paintSingleStamp(QPoint(100, 100)).isValid());
        // pixel() returns the stored value for this format. Red at alpha 128 is stored as 0x80 in
        // both alpha and red; without premultiplying it would read 0x80ff0000.
        QCOMPARE(f.view.drawingImage().pixel(100, 100), 0x80800000u);
    }

    // A press outside the picture paints nothing but starts the stroke.
    void pressOutsideStillStartsAStroke()
    {
        QGraphicsScene scene(0, 0, 100, 100);
        DrawingAreaGraphicsView view;
        view.setScene(&scene);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.resize(300, 300);
        view.show();
        QImage mask(100, 100, QImage::Format_ARGB32_Premultiplied);
        mask.fill(Qt::transparent);
        view.setDrawingImage(mask);
        view.setDrawingEnabled(true);
        QImage stamp(5, 5, QImage::Format_ARGB32);
        stamp.fill(qRgba(0, 0, 0, 200));
        view.setStamp(stamp, 0);
        QSignalSpy completed(&view, &DrawingAreaGraphicsView::pathCompleted);
        // The 100 x 100 scene is centred in the larger view, so this corner lies well outside the
        // picture.
        QTest::mousePress(view.viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(view.isStroking());
        QTest::mouseMove(view.viewport(), view.drawingRect().center());
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, view.drawingRect().center());
        QCOMPARE(completed.size(), 1);
        const QList<QPointF> path = completed.at(0).at(0).value<QList<QPointF>>();
        QVERIFY(!path.isEmpty());
        QVERIFY(QRectF(0, 0, 100, 100).contains(path.last()));
        const QPoint middle = view.drawingRect().center() - view.drawingRect().topLeft();
        QCOMPARE(qAlpha(view.drawingImage().pixel(middle)), 200);
    }

    void withoutMaskNothingIsPainted()
    {
        Fixture f(100);
        f.setStampAlpha(80);
        f.view.setDrawingImage(QImage());
        QVERIFY(!f.view.paintSingleStamp(QPoint(100, 100)).isValid());
        QSignalSpy completed(&f.view, &DrawingAreaGraphicsView::pathCompleted);
        // There was no press before this release, yet the signal must still come once, with an
        // empty path.
        QTest::mouseRelease(f.view.viewport(), Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(completed.size(), 1);
        QVERIFY(completed.at(0).at(0).value<QList<QPointF>>().isEmpty());
    }
};

QOV_TEST_MAIN(TestDrawingArea)
#include "tst_drawingArea.moc"
