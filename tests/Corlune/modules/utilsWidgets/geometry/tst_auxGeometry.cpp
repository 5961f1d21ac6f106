/*
 * Checks the geometry helpers that find perpendicular feet, snap points to an outline, test
 * containment with a tolerance and cut lines with rectangles or polygons. Most tests are tables on
 * a square of side 10 with tolerance 1, so the expected points can be worked out by hand. Several
 * helpers return (0, 0) when they find nothing, so some rows tell that answer apart from a real
 * hit at the origin.
 */
#include <qovTestSupport.h>

#include <utilsWidgets/geometry/auxGeometry.h>

using namespace QOV_ztnv7;

Q_DECLARE_METATYPE(QLineF)

namespace {

// The edges run y = 0, x = 10, y = 10, x = 0, and this order decides ties and the direction of
// chords. The first point is not repeated at the end, so the last edge exists only if a helper
// closes the outline.
const QPolygonF kSquare({QPointF(0, 0), QPointF(10, 0), QPointF(10, 10), QPointF(0, 10)});

// The tolerance is absolute and per coordinate: wide enough for rounding, yet finer than the 5e-8
// offset used in the almost horizontal row.
bool near(const QPointF& a, const QPointF& b)
{
    return qAbs(a.x() - b.x()) < 1e-9 && qAbs(a.y() - b.y()) < 1e-9;
}

} // namespace

class CAuxGeometryTest : public QObject
{
    Q_OBJECT
private slots:
    // The perpendicular foot, including the nearly horizontal and vertical cases.
    void perpendicularFoot_data()
    {
        QTest::addColumn<QLineF>("line");
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<QPointF>("foot");
        QTest::newRow("horizontal") << QLineF(0, 0, 10, 0) << QPointF(5, 7) << QPointF(5, 0);
        QTest::newRow("vertical") << QLineF(3, 0, 3, 10) << QPointF(5, 7) << QPointF(3, 7);
        // The exact line has y = 2 + 2e-8 at x = 4. The row expects 2 + 5e-8, the height of the
        // second end, so such a line is treated as flat at that height.
        QTest::newRow("almost horizontal") << QLineF(0, 2, 10, 2 + 5e-8) << QPointF(4, 9) << QPointF(4, 2 + 5e-8);
        // A line without length counts as horizontal: the foot keeps the point's x of 4 and takes
        // the line's y of 1, and is not the line's only point.
        QTest::newRow("zero length") << QLineF(1, 1, 1, 1) << QPointF(4, 9) << QPointF(4, 1);
        QTest::newRow("diagonal") << QLineF(0, 0, 10, 10) << QPointF(10, 0) << QPointF(5, 5);
        // The projection is (5 * 1 + 0 * 2) / 5 = 1 times the direction (1, 2), so the foot falls
        // exactly on the second end.
        QTest::newRow("steep") << QLineF(0, 0, 1, 2) << QPointF(5, 0) << QPointF(1, 2);
    }
    void perpendicularFoot()
    {
        QFETCH(QLineF, line);
        QFETCH(QPointF, point);
        QFETCH(QPointF, foot);
        const QPointF result = auxGetPerpendicularCoord(line, point);
        QVERIFY2(near(result, foot), qPrintable(QStringLiteral("(%1, %2)").arg(result.x()).arg(result.y())));
        // With one argument the distance is measured from the origin; both checks are 3-4-5
        // triangles.
        QCOMPARE(auxGetDistance(QPointF(3, 4)), 5.0);
        QCOMPARE(auxGetDistance(QPointF(1, 1), QPointF(4, 5)), 5.0);
    }

    // On-segment test: the distance must stay strictly below the tolerance, the ends are grown by it.
    void pointOnSegment_data()
    {
        QTest::addColumn<QLineF>("segment");
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<bool>("onIt");
        const QLineF segment(0, 0, 10, 0);
        QTest::newRow("half a unit off") << segment << QPointF(5, 0.5) << true;
        QTest::newRow("exactly the tolerance off") << segment << QPointF(5, 1) << false;
        // The end at x = 10 is grown to 11, so 10.5 still counts and 11.5 in the next row does
        // not.
        QTest::newRow("past the end within tolerance") << segment << QPointF(10.5, 0) << true;
        QTest::newRow("past the end beyond tolerance") << segment << QPointF(11.5, 0) << false;
        // The point is about 1.35 away, more than the tolerance, yet it counts: x and y are judged
        // separately. Here x may differ by the full 1, while y must differ by less than 1, as the
        // next row shows.
        QTest::newRow("point segment, near") << QLineF(2, 2, 2, 2) << QPointF(3, 2.9) << true;
        QTest::newRow("point segment, y at tolerance") << QLineF(2, 2, 2, 2) << QPointF(2, 3) << false;
        QTest::newRow("point segment, x beyond") << QLineF(2, 2, 2, 2) << QPointF(3.1, 2) << false;
    }
    void pointOnSegment()
    {
        QFETCH(QLineF, segment);
        QFETCH(QPointF, point);
        QFETCH(bool, onIt);
        QCOMPARE(auxIsPointBelongsLine(segment, point, 1.0), onIt);
    }

    // Where a point outside the square is moved, and what counts as inside.
    void squareOutline_data()
    {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<QPointF>("perpendicular");
        QTest::addColumn<QPointF>("corner");
        QTest::addColumn<bool>("contained");
        QTest::newRow("right of the square") << QPointF(12, 5) << QPointF(10, 5) << QPointF(10, 5) << false;
        // Every perpendicular foot lies 2 past the end of its edge, beyond the tolerance, so the
        // first helper finds none and returns (0, 0). The corner helper falls back to the nearest
        // vertex.
        QTest::newRow("beyond a corner") << QPointF(12, 12) << QPointF(0, 0) << QPointF(10, 10) << false;
        QTest::newRow("near the right edge") << QPointF(10.5, 5) << QPointF(10, 5) << QPointF(10, 5) << true;
        QTest::newRow("just too far") << QPointF(11.5, 5) << QPointF(10, 5) << QPointF(10, 5) << false;
        // Within the tolerance of the first edge, though the left edge is nearer.
        QTest::newRow("first edge wins") << QPointF(0.2, 0.9) << QPointF(0.2, 0) << QPointF(0.2, 0) << true;
        // The centre is 5 away from all four edges, and the first edge, y = 0, wins the tie.
        QTest::newRow("inside") << QPointF(5, 5) << QPointF(5, 0) << QPointF(5, 0) << true;
    }
    void squareOutline()
    {
        QFETCH(QPointF, point);
        QFETCH(QPointF, perpendicular);
        QFETCH(QPointF, corner);
        QFETCH(bool, contained);
        QVERIFY(near(auxGetPerpendicularToNearestLine(kSquare, point, 1.0), perpendicular));
        QVERIFY(near(auxGetPointForImageCorner(kSquare, point, 1.0), corner));
        QCOMPARE(auxContainsPointIncludingBorders(kSquare, point, 1.0), contained);
        const QRectF rect(0, 0, 10, 10);
        QCOMPARE(auxContainsPointIncludingBorders(rect, point, 1.0), contained);
        // The rectangle's outline starts at another edge; outside points land alike.
        if (!contained)
            QVERIFY(near(auxGetPointForImageCorner(rect, point, 1.0), corner));
    }

    // A corner whose true foot is the origin stays there instead of jumping to a vertex.
    void footAtOriginIsKept()
    {
        // The first edge passes through the origin, so the true foot of (0, -3) equals the value
        // that otherwise means no foot was found.
        const QPolygonF outline({QPointF(-10, 0), QPointF(10, 0), QPointF(10, 10), QPointF(-10, 10)});
        QVERIFY(near(auxGetPointForImageCorner(outline, QPointF(0, -3), 1.0), QPointF(0, 0)));
    }

    // The blocked and degenerate cases of the nearest perpendicular.
    void nearestPerpendicularEdges()
    {
        // Without any edges the answer is (0, 0); a rectangle of zero width is treated the same
        // way.
        QVERIFY(near(auxGetPerpendicularToNearestLine(QList<QLineF>(), QPointF(1, 1), 1.0), QPointF(0, 0)));
        QVERIFY(near(auxGetPerpendicularToNearestLine(QPolygonF(), QPointF(1, 1), 1.0), QPointF(0, 0)));
        QVERIFY(near(auxGetPerpendicularToNearestLine(QRectF(0, 0, 0, 10), QPointF(1, 1), 1.0), QPointF(0, 0)));
        QVERIFY(near(auxGetPerpendicularToNearestLine(QRectF(0, 0, 10, 10), QPointF(12, 5), 1.0), QPointF(10, 5)));
        // A wall (whose own foot lies off it) between the point and the nearer segment makes the farther one win.
        const QList<QLineF> open = {QLineF(0, 0, 10, 0), QLineF(0, 12, 10, 12)};
        // The way from (5, 5) down to (5, 0) meets the wall at (5, 1.5). That rules out the foot
        // at distance 5 and leaves the one at (5, 12), 7 away.
        const QList<QLineF> walled = open + QList<QLineF>{QLineF(4, 1, 6, 2)};
        QVERIFY(near(auxGetPerpendicularToNearestLine(open, QPointF(5, 5), 1.0), QPointF(5, 0)));
        QVERIFY(near(auxGetPerpendicularToNearestLine(walled, QPointF(5, 5), 1.0), QPointF(5, 12)));
        // An empty set of points counts as contained, while a single point outside is enough to
        // fail the whole set.
        QVERIFY(auxContainsPointsIncludingBorders(QRectF(0, 0, 10, 10), {}, 1.0));
        QVERIFY(!auxContainsPointsIncludingBorders(QRectF(0, 0, 10, 10), {QPointF(1, 1), QPointF(20, 1)}, 1.0));
        QVERIFY(!auxContainsPointIncludingBorders(QPolygonF(), QPointF(0, 0), 1.0));
    }

    // The first rectangle edge crossed, in the order left, top, bottom, right.
    void intersectedPoint_data()
    {
        QTest::addColumn<QLineF>("segment");
        QTest::addColumn<QPointF>("crossing");
        QTest::newRow("down through the bottom") << QLineF(5, 5, 5, 20) << QPointF(5, 10);
        QTest::newRow("out through the left") << QLineF(5, 5, -5, 5) << QPointF(0, 5);
        // The line meets the outline at (0, 0) and (10, 10); the left edge is tried first, so the
        // answer is (0, 0).
        QTest::newRow("corner to corner, left first") << QLineF(-5, -5, 15, 15) << QPointF(0, 0);
        // No edge is crossed and the result is again (0, 0), so a caller cannot tell this from a
        // crossing at the origin.
        QTest::newRow("inside") << QLineF(2, 2, 8, 8) << QPointF(0, 0);
    }
    void intersectedPoint()
    {
        QFETCH(QLineF, segment);
        QFETCH(QPointF, crossing);
        QLineF copy = segment;
        QVERIFY(near(auxGetIntersectedPoint(QRectF(0, 0, 10, 10), copy), crossing));
        // The call must leave the line it was given unchanged.
        QCOMPARE(copy, segment);
    }

    // The chord through the centre parallel to the direction, points in the order the edges cross it.
    void parallelChord_data()
    {
        QTest::addColumn<QLineF>("direction");
        QTest::addColumn<QLineF>("chord");
        // Edge y = 0 is parallel and gives no point, then x = 10 gives (10, 5) and x = 0 gives (0,
        // 5), so the chord runs from right to left.
        QTest::newRow("horizontal") << QLineF(0, 0, 3, 0) << QLineF(10, 5, 0, 5);
        // Only the direction matters, not the position: the line lies at x = 1, the chord at x = 5
        // through the centre.
        QTest::newRow("vertical") << QLineF(1, 0, 1, 3) << QLineF(5, 0, 5, 10);
        // Each corner belongs to two edges, but the chord must still join two different corners.
        QTest::newRow("diagonal") << QLineF(0, 0, 1, 1) << QLineF(0, 0, 10, 10);
    }
    void parallelChord()
    {
        QFETCH(QLineF, direction);
        QFETCH(QLineF, chord);
        const QLineF result = auxGetParallelLine(kSquare, direction);
        QVERIFY2(
            near(result.p1(), chord.p1()) && near(result.p2(), chord.p2()),
            qPrintable(
                QStringLiteral("(%1,%2)-(%3,%4)").arg(result.x1()).arg(result.y1()).arg(result.x2()).arg(result.y2())));
        // An empty polygon has no centre to pass through and gives a default line.
        QCOMPARE(auxGetParallelLine({}, direction), QLineF());
    }
};

QOV_TEST_GUILESS_MAIN(CAuxGeometryTest)
#include "tst_auxGeometry.moc"
