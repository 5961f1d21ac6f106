// The fixed-ratio geometry of the crop frame: corner drags along the
// diagonal, edge drags, the minimum size, fitting to a new ratio and turning
// the frame.

#include <qovTestSupport.h>

#include <vqCrop/CropAspectRatioCalculator.h>

#include <QTest>

namespace {

// Square, with its origin at zero, so a clamped coordinate in the rows reads directly as 0 or
// 1000.
const QRectF kBounds(0, 0, 1000, 1000);

// The tolerance is absolute and per axis, because many expected points are quotients: 410 / 1.7 is
// about 241.18.
bool fuzzyPoint(QPointF a, QPointF b)
{
    return std::abs(a.x() - b.x()) < 0.01 && std::abs(a.y() - b.y()) < 0.01;
}

// Comparing the two corners covers position and size together, since a wrong width or height
// shifts the bottom-right corner.
bool fuzzyRect(const QRectF& a, const QRectF& b)
{
    return fuzzyPoint(a.topLeft(), b.topLeft()) && fuzzyPoint(a.bottomRight(), b.bottomRight());
}

} // namespace

class tst_cropAspectRatioCalculator : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs a slot once per row of the slot that has the same name plus `_data`. Rename
    // both together, or QFETCH finds no data.
    void cornerDrag_data();
    void cornerDrag();
    void cornerDragKeepsTheRatio_data();
    void cornerDragKeepsTheRatio();
    void edgeDrag_data();
    void edgeDrag();
    void adjustedRect_data();
    void adjustedRect();
    void minimalSize_data();
    void minimalSize();
};

// Corner rows expect only the dragged corner; the opposite corner is the anchor and stays put. Off
// the diagonal, the point is where a line through the mouse crosses the frame's diagonal. For
// mouse (300, 200), y = -0.7x + 410 meets y = x at x = 410 / 1.7.
void tst_cropAspectRatioCalculator::cornerDrag_data()
{
    QTest::addColumn<QString>("corner");
    QTest::addColumn<QRectF>("current");
    QTest::addColumn<QRectF>("bounds");
    // Ratio is width over height. Qt Test checks a streamed value against the column type, so
    // write 1.0, not 1.
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QPointF>("mouse");
    QTest::addColumn<QPointF>("expected");
    QTest::addColumn<bool>("rotated");

    const QRectF square(100, 100, 200, 200);
    QTest::newRow("bottom-right on the diagonal")
        << "BR" << square << kBounds << 1.0 << QPointF(250, 250) << QPointF(250, 250) << false;
    // The mouse line of slope -0.7 through (300, 200) meets the diagonal y = x.
    QTest::newRow("bottom-right off the diagonal")
        << "BR" << square << kBounds << 1.0 << QPointF(300, 200) << QPointF(410.0 / 1.7, 410.0 / 1.7) << false;
    // The mouse line of slope +1 through (400, 100) meets y = -x + 400 (anchor bottom-left (100, 300)).
    QTest::newRow("top-right on the anti-diagonal")
        << "TR" << square << kBounds << 1.0 << QPointF(400, 100) << QPointF(350, 50) << false;
    QTest::newRow("top-left held at the top edge")
        << "TL" << square << kBounds << 1.0 << QPointF(-500, -400) << QPointF(0, 0) << false;
    // The anchor is (600, 100). Stopping at x = 1000 leaves a width of 400, and ratio 2 gives a
    // height of 200, hence y = 300. Clamping x alone would break the ratio.
    QTest::newRow("bottom-right held at the right bound")
        << "BR" << QRectF(600, 100, 200, 100) << kBounds << 2.0 << QPointF(2000, 700) << QPointF(1000, 300) << false;
    // The anchor is the top-right corner (600, 800). The bottom bound leaves a height of 200, so
    // the width is 200 and x = 400.
    QTest::newRow("bottom-left held at the bottom bound")
        << "BL" << QRectF(500, 800, 100, 100) << kBounds << 1.0 << QPointF(100, 1500) << QPointF(400, 1000) << false;
    // Beyond the anchor: the minimum frame on the dragged corner's side.
    QTest::newRow("top-left past the anchor snaps to the minimum")
        << "TL" << square << kBounds << 1.0 << QPointF(400, 400) << QPointF(300 - 32, 300 - 32) << false;
    // The smaller side gets the minimum of 32 and the other follows from the ratio: 32 * 16 / 9 is
    // about 56.89, measured from the anchor (100, 100).
    QTest::newRow("bottom-right 16:9 past the anchor") << "BR" << QRectF(100, 100, 320, 180) << kBounds << 16.0 / 9
                                                       << QPointF(50, 50) << QPointF(100 + 32 * 16.0 / 9, 132) << false;
    // A 3:2 frame pulled above its top edge near its right side turns to 2:3.
    const QRectF landscape(300, 500, 300, 200);
    // The anchor is (600, 700). The 2:3 diagonal y = 1.5x - 200 meets the mouse line y = -0.7x +
    // 650 at about (386.4, 379.5), giving a frame of about 213.6 x 320.5.
    QTest::newRow("top-left turns a landscape frame")
        << "TL" << landscape << kBounds << 1.5 << QPointF(500, 300)
        << QPointF((700 - 1.5 * 600 - 0.7 * 500 - 300) / (-0.7 - 1.5),
                   1.5 * (700 - 1.5 * 600 - 0.7 * 500 - 300) / (-0.7 - 1.5) + 700 - 1.5 * 600)
        << true;
    // With the mouse at x = 200 the 3:2 diagonal y = x / 1.5 + 300 still applies. It meets y =
    // -0.7x + 440 at about (102.4, 368.3).
    QTest::newRow("top-left far left does not turn")
        << "TL" << landscape << kBounds << 1.5 << QPointF(200, 300)
        << QPointF((700 - 600 / 1.5 - 0.7 * 200 - 300) / (-0.7 - 1 / 1.5),
                   (700 - 600 / 1.5 - 0.7 * 200 - 300) / (-0.7 - 1 / 1.5) / 1.5 + 700 - 600 / 1.5)
        << false;
    // The turned frame would leave the bounds: the normal drag follows.
    QTest::newRow("no turn outside the bounds") << "TL" << QRectF(100, 300, 900, 600) << kBounds << 1.5
                                                << QPointF(600, -400) << QPointF(0, 900 - 1000 / 1.5) << false;
}

void tst_cropAspectRatioCalculator::cornerDrag()
{
    QFETCH(QString, corner);
    QFETCH(QRectF, current);
    QFETCH(QRectF, bounds);
    QFETCH(double, ratio);
    QFETCH(QPointF, mouse);
    QFETCH(QPointF, expected);
    QFETCH(bool, rotated);
    const CropAspectRatioCalculator calculator(32, 32);
    // Starts false so that a row without a turn also passes when the call leaves the flag alone.
    bool turned = false;
    QPointF point;
    // Any tag other than TL, TR or BR runs the bottom-left case, so a mistyped tag would silently
    // test the wrong corner.
    if (corner == QLatin1String("TL"))
        point = calculator.pointForTopLeftPoint(current, bounds, ratio, mouse, turned);
    else if (corner == QLatin1String("TR"))
        point = calculator.pointForTopRightPoint(current, bounds, ratio, mouse, turned);
    else if (corner == QLatin1String("BR"))
        point = calculator.pointForBottomRightPoint(current, bounds, ratio, mouse, turned);
    else
        point = calculator.pointForBottomLeftPoint(current, bounds, ratio, mouse, turned);
    QVERIFY2(fuzzyPoint(point, expected), qPrintable(QStringLiteral("(%1, %2) instead of (%3, %4)")
                                                         .arg(point.x())
                                                         .arg(point.y())
                                                         .arg(expected.x())
                                                         .arg(expected.y())));
    QCOMPARE(turned, rotated);
}

void tst_cropAspectRatioCalculator::cornerDragKeepsTheRatio_data()
{
    QTest::addColumn<double>("ratio");
    QTest::newRow("3:2") << 1.5;
    QTest::newRow("1:1") << 1.0;
    QTest::newRow("4:5") << 0.8;
    QTest::newRow("16:9") << 16.0 / 9;
}

// Wherever the mouse goes, the frame made of the dragged corner and its
// anchor keeps the ratio, stays inside the bounds and at least the minimum.
void tst_cropAspectRatioCalculator::cornerDragKeepsTheRatio()
{
    QFETCH(double, ratio);
    const CropAspectRatioCalculator calculator(32, 32);
    // The frame starts with the tested ratio, for example 225 x 150 for 3:2, and its anchor (400,
    // 400) lies inside the bounds.
    const QRectF current(400, 400, 150 * ratio, 150);
    // 21 x 21 mouse positions per ratio, reaching 200 past the bounds on each side and also above
    // and left of the anchor.
    for (int mx = -200; mx <= 1200; mx += 70) {
        for (int my = -200; my <= 1200; my += 70) {
            bool turned = false;
            const QPointF p = calculator.pointForBottomRightPoint(current, kBounds, ratio, QPointF(mx, my), turned);
            // A turned frame has the inverse ratio, 2:3 instead of 3:2, so the checks below would
            // not fit it.
            if (turned)
                continue;
            const QRectF frame(current.topLeft(), p);
            QVERIFY(std::abs(frame.width() / frame.height() - ratio) < 1e-6);
            QVERIFY(frame.right() <= 1000 + 1e-9 && frame.bottom() <= 1000 + 1e-9);
            // Also catches a corner that lands beyond the anchor: width and height would both be
            // negative there, and their quotient would still match the ratio.
            QVERIFY(frame.height() >= calculator.minimalHeight(ratio) - 1e-9);
        }
    }
}

// Edge rows pass the drag as an offset, not as a mouse position, and expect the whole frame. The
// opposite edge stays, and the other dimension grows or shrinks around the frame's centre line.
void tst_cropAspectRatioCalculator::edgeDrag_data()
{
    QTest::addColumn<QString>("edge");
    QTest::addColumn<QRectF>("current");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QPointF>("offset");
    QTest::addColumn<QRectF>("expected");

    const QRectF frame(400, 400, 200, 100);
    QTest::newRow("top up, centred") << "top" << frame << 2.0 << QPointF(0, -50) << QRectF(350, 350, 300, 150);
    // The bottom stays at 500, so the height stops at 500. Ratio 2 then gives a width of 1000,
    // which just fits around the centre x = 500.
    QTest::newRow("top held at 0") << "top" << frame << 2.0 << QPointF(0, -900) << QRectF(0, 0, 1000, 500);
    // The minimum for ratio 2 is 64 x 32; it sits on the bottom edge 500 and around x = 500, hence
    // 468 for both x and y.
    QTest::newRow("top down to the minimum") << "top" << frame << 2.0 << QPointF(0, 500) << QRectF(468, 468, 64, 32);
    // Centred near the left edge: the width stops at 2 cx, the bottom stays.
    QTest::newRow("top past the left bound")
        << "top" << QRectF(50, 400, 100, 100) << 1.0 << QPointF(0, -200) << QRectF(0, 300, 200, 200);
    QTest::newRow("bottom down") << "bottom" << frame << 2.0 << QPointF(0, 50) << QRectF(350, 400, 300, 150);
    QTest::newRow("bottom held at the bound")
        << "bottom" << QRectF(400, 800, 100, 100) << 1.0 << QPointF(0, 500) << QRectF(350, 800, 200, 200);
    QTest::newRow("right") << "right" << frame << 2.0 << QPointF(100, 0) << QRectF(400, 375, 300, 150);
    // The centre y = 925 is 75 away from the bottom bound, so the height stops at 150 and the
    // width at 300, although the offset asks for 400.
    QTest::newRow("right past the bottom bound")
        << "right" << QRectF(400, 900, 100, 50) << 2.0 << QPointF(300, 0) << QRectF(400, 850, 300, 150);
    QTest::newRow("left") << "left" << frame << 2.0 << QPointF(-100, 0) << QRectF(300, 375, 300, 150);
    QTest::newRow("left to the minimum") << "left" << frame << 2.0 << QPointF(500, 0) << QRectF(536, 434, 64, 32);
}

void tst_cropAspectRatioCalculator::edgeDrag()
{
    QFETCH(QString, edge);
    QFETCH(QRectF, current);
    QFETCH(double, ratio);
    QFETCH(QPointF, offset);
    QFETCH(QRectF, expected);
    const CropAspectRatioCalculator calculator(32, 32);
    QRectF frame;
    // Any tag other than top, bottom or right runs the left edge.
    if (edge == QLatin1String("top"))
        frame = calculator.rectForTopMiddlePoint(current, kBounds, ratio, offset);
    else if (edge == QLatin1String("bottom"))
        frame = calculator.rectForBottomMidlePoint(current, kBounds, ratio, offset);
    else if (edge == QLatin1String("right"))
        frame = calculator.rectForRightMiddlePoint(current, kBounds, ratio, offset);
    else
        frame = calculator.rectForLeftMiddlePoint(current, kBounds, ratio, offset);
    QVERIFY2(
        fuzzyRect(frame, expected),
        qPrintable(QStringLiteral("%1,%2 %3x%4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())));
}

void tst_cropAspectRatioCalculator::adjustedRect_data()
{
    QTest::addColumn<QRectF>("current");
    QTest::addColumn<QRectF>("bounds");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QRectF>("expected");
    QTest::newRow("free keeps the frame") << QRectF(10, 20, 300, 100) << kBounds << -1.0 << QRectF(10, 20, 300, 100);
    // The orientation of the bounds decides which side is kept. Here 600 / 2 gives a height of
    // 300, centred at y = 50.
    QTest::newRow("landscape bounds keep the width")
        << QRectF(0, 0, 600, 400) << QRectF(0, 0, 600, 400) << 2.0 << QRectF(0, 50, 600, 300);
    // Keeping the width would need a height of 600 where only 400 is available.
    QTest::newRow("landscape bounds, too high: keep the height")
        << QRectF(0, 0, 600, 400) << QRectF(0, 0, 600, 400) << 1.0 << QRectF(100, 0, 400, 400);
    QTest::newRow("portrait bounds keep the height")
        << QRectF(0, 0, 400, 600) << QRectF(0, 0, 400, 600) << 0.5 << QRectF(50, 0, 300, 600);
    // The result keeps the centre (120, 105) of the old frame: 120 - 16 = 104 and 105 - 16 = 89.
    QTest::newRow("below the minimum") << QRectF(100, 100, 40, 10) << kBounds << 1.0 << QRectF(104, 89, 32, 32);
    // Size and ratio already fit, so the frame is only shifted.
    QTest::newRow("moved inside") << QRectF(-20, 980, 40, 40) << kBounds << 1.0 << QRectF(0, 960, 40, 40);
}

void tst_cropAspectRatioCalculator::adjustedRect()
{
    QFETCH(QRectF, current);
    QFETCH(QRectF, bounds);
    QFETCH(double, ratio);
    QFETCH(QRectF, expected);
    const CropAspectRatioCalculator calculator(32, 32);
    const QRectF frame = calculator.adjustedRect(current, bounds, ratio);
    QVERIFY2(
        fuzzyRect(frame, expected),
        qPrintable(QStringLiteral("%1,%2 %3x%4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())));
}

void tst_cropAspectRatioCalculator::minimalSize_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QSizeF>("minimum");
    QTest::newRow("16:9") << 16.0 / 9 << QSizeF(32 * 16.0 / 9, 32);
    QTest::newRow("1:1") << 1.0 << QSizeF(32, 32);
    // Below 1:1 the width is the smaller side: it gets 32, and the height becomes 32 / 0.8 = 40.
    QTest::newRow("4:5") << 0.8 << QSizeF(32, 40);
}

void tst_cropAspectRatioCalculator::minimalSize()
{
    QFETCH(double, ratio);
    QFETCH(QSizeF, minimum);
    const CropAspectRatioCalculator calculator(32, 32);
    // QCOMPARE on doubles is fuzzy, so a different order of multiplying and dividing does not fail
    // the row.
    QCOMPARE(calculator.minimalWidth(ratio), minimum.width());
    QCOMPARE(calculator.minimalHeight(ratio), minimum.height());
}

// Q_OBJECT is used in a .cpp here, so the .moc include below must stay: it supplies the class's
// meta-object code.
QOV_TEST_MAIN(tst_cropAspectRatioCalculator)
#include "tst_cropAspectRatioCalculator.moc"
