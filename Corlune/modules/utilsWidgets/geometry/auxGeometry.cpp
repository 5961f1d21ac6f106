/*
 * Answers how a point lies relative to segments, polygons and rectangles: its perpendicular foot,
 * the nearest edge or corner, and whether it is inside. Polygons and rectangles are mostly turned
 * into lists of edges first, so the same segment code serves them all. auxGetPerpendicularCoord()
 * works on the endless line, and insideBox() then decides whether the foot falls on the segment
 * itself. The exported searches return (0, 0) when they find nothing, while the internal one uses
 * an optional to keep the two cases apart.
 */
#include "auxGeometry.h"

#include <QtMath>

#include <algorithm>
#include <cmath>
#include <optional>

namespace QOV_ztnv7 {

namespace {

// Closes the outline itself, so callers pass each corner once: three points give three edges. The
// closing edge runs from the first point to the last, and a single point gives one edge of zero
// length.
QList<QLineF> edgesOf(const QList<QPointF>& points)
{
    QList<QLineF> edges;
    if (points.isEmpty())
        return edges;
    for (qsizetype i = 0; i + 1 < points.size(); ++i)
        edges << QLineF(points.at(i), points.at(i + 1));
    edges << QLineF(points.first(), points.last());
    return edges;
}

QPolygonF rectOutline(const QRectF& rect)
{
    return QPolygonF({rect.bottomLeft(), rect.topLeft(), rect.topRight(), rect.bottomRight()});
}

// Taking the minimum and maximum makes the segment's direction irrelevant. For a slanted segment
// the box is wider than the line, so the test is meaningful only for points already on that line,
// such as the feet passed in here.
bool insideBox(const QLineF& segment, const QPointF& point, double grow)
{
    return std::min(segment.x1(), segment.x2()) - grow <= point.x()
           && point.x() <= std::max(segment.x1(), segment.x2()) + grow
           && std::min(segment.y1(), segment.y2()) - grow <= point.y()
           && point.y() <= std::max(segment.y1(), segment.y2()) + grow;
}

// The nearest reachable foot, or nothing: unlike the exported form, a foot
// at the origin is not mistaken for "none".
std::optional<QPointF> nearestPerpendicular(const QList<QLineF>& segments, const QPointF& point, double tolerance)
{
    if (segments.isEmpty())
        return std::nullopt;
    // A point already on a segment is settled first, and the first such segment in the list wins.
    for (const QLineF& segment : segments) {
        if (auxIsPointBelongsLine(segment, point, tolerance))
            return auxGetPerpendicularCoord(segment, point);
    }

    std::optional<QPointF> best;
    double bestDistance = 0;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const QLineF& segment = segments.at(i);
        const QPointF foot = auxGetPerpendicularCoord(segment, point);
        const QLineF probe(foot, point);
        // No intersection here means the probe has no usable direction, as when the point lies on
        // the segment's extension and the foot equals the point.
        if (probe.intersects(segment, nullptr) == QLineF::NoIntersection)
            continue;
        if (!insideBox(segment, foot, 0))
            continue;
        bool blocked = false;
        for (qsizetype j = 0; j < segments.size() && !blocked; ++j) {
            if (j == i)
                continue;
            QPointF crossing;
            // Another segment between the point and the foot hides this one, unless they meet on
            // this segment, as neighbours do at a shared corner. For a square from 0 to 10 and the
            // point (3, -2), the far edge's foot (3, 10) is hidden by the near edge, so (3, 0) is
            // the result.
            if (probe.intersects(segments.at(j), &crossing) == QLineF::BoundedIntersection
                && !auxIsPointBelongsLine(segment, crossing, tolerance))
                blocked = true;
        }
        if (blocked)
            continue;
        const double distance = auxGetDistance(foot, point);
        // The strict comparison keeps the earlier segment when two are equally near.
        if (!best || distance < bestDistance) {
            best = foot;
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace

double auxGetDistance(const QPointF& vector)
{
    return std::sqrt(vector.x() * vector.x() + vector.y() * vector.y());
}

double auxGetDistance(const QPointF& a, const QPointF& b)
{
    return auxGetDistance(a - b);
}

QPointF auxGetPerpendicularCoord(const QLineF& line, const QPointF& point)
{
    const double x1 = line.x1(), y1 = line.y1(), x2 = line.x2(), y2 = line.y2();
    const double px = point.x(), py = point.y();
    const double dy = y2 - y1;
    // Level and upright lines are handled apart because the general formula divides by both dy and
    // dx. The foot may lie beyond the ends of the segment.
    if (std::abs(dy) < kAuxEps)
        return QPointF(px, y2);
    const double dx = x2 - x1;
    if (std::abs(dx) < kAuxEps)
        return QPointF(x2, py);
    // The perpendicular is y = c - x * dx / dy, and fx is where it meets the line. For the line
    // (0, 0) to (4, 4) and the point (4, 0), c is 4, fx is 4 / 2 = 2 and fy is 2.
    const double c = py + dx * px / dy;
    const double fx = (dy * x1 / dx + c - y1) / (dx / dy + dy / dx);
    const double fy = c - dx * fx / dy;
    return QPointF(fx, fy);
}

bool auxIsPointBelongsLine(const QLineF& segment, const QPointF& point, double tolerance)
{
    const QPointF foot = auxGetPerpendicularCoord(segment, point);
    // Written as a negation so that a NaN distance is rejected too. The comparison is strict: with
    // a tolerance of 0 not even a point exactly on the line belongs to it.
    if (!(auxGetDistance(point, foot) < tolerance))
        return false;
    return insideBox(segment, foot, tolerance);
}

QPointF auxGetPerpendicularToNearestLine(const QList<QLineF>& segments, const QPointF& point, double tolerance)
{
    return nearestPerpendicular(segments, point, tolerance).value_or(QPointF(0, 0));
}

QPointF auxGetPerpendicularToNearestLine(const QPolygonF& polygon, const QPointF& point, double tolerance)
{
    return auxGetPerpendicularToNearestLine(edgesOf(polygon), point, tolerance);
}

QPointF auxGetPerpendicularToNearestLine(const QRectF& rect, const QPointF& point, double tolerance)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return QPointF(0, 0);
    const QList<QLineF> edges = {
        QLineF(rect.bottomRight(), rect.bottomLeft()),
        QLineF(rect.bottomLeft(), rect.topLeft()),
        QLineF(rect.topLeft(), rect.topRight()),
        QLineF(rect.topRight(), rect.bottomRight()),
    };
    return auxGetPerpendicularToNearestLine(edges, point, tolerance);
}

QPointF auxGetIntersectedPoint(const QRectF& rect, QLineF& segment)
{
    const QLineF edges[] = {
        QLineF(rect.bottomLeft(), rect.topLeft()),
        QLineF(rect.topLeft(), rect.topRight()),
        QLineF(rect.bottomRight(), rect.bottomLeft()),
        QLineF(rect.bottomRight(), rect.topRight()),
    };
    // The first edge hit in the order left, top, bottom, right wins, not the nearest. A segment
    // from (-5, 5) to (15, 5) across a square from 0 to 10 gives (0, 5). A segment wholly inside
    // hits no edge.
    for (const QLineF& edge : edges) {
        QPointF crossing;
        if (edge.intersects(segment, &crossing) == QLineF::BoundedIntersection)
            return crossing;
    }
    return QPointF(0, 0);
}

QLineF auxGetParallelLine(const QList<QPointF>& points, const QLineF& direction)
{
    if (points.isEmpty())
        return QLineF();
    double minX = points.first().x(), maxX = minX;
    double minY = points.first().y(), maxY = minY;
    for (const QPointF& p : points) {
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    }
    // The probe line runs through the middle of the bounding box, not the centre of mass of the
    // points.
    const double cx = (minX + maxX) * 0.5;
    const double cy = (minY + maxY) * 0.5;
    const double x1 = direction.x1(), y1 = direction.y1(), x2 = direction.x2(), y2 = direction.y2();

    QLineF probe;
    // Exact comparisons are enough here, as they only keep the slope below from dividing by zero.
    if (y1 == y2) {
        probe = QLineF(maxX, cy, minX, cy);
    } else if (x1 == x2) {
        probe = QLineF(cx, maxY, cx, minY);
    } else {
        // The line through (cx, cy) with the slope of the direction, evaluated at both sides of
        // the box so that the probe spans its full width.
        const auto y = [&](double x) { return (y1 - y2) * x / (x1 - x2) + cy - (y1 - y2) * cx / (x1 - x2); };
        probe = QLineF(maxX, y(maxX), minX, y(minX));
    }

    QList<QPointF> crossings;
    for (const QLineF& edge : edgesOf(points)) {
        QPointF crossing;
        if (edge.intersects(probe, &crossing) == QLineF::BoundedIntersection)
            crossings << crossing;
    }
    if (crossings.size() < 2)
        return QLineF();
    // Crossings come in edge order. For the corners (0, 0), (10, 0), (10, 10), (0, 10) and a level
    // direction, the probe at y = 5 gives the line from (10, 5) to (0, 5).
    return QLineF(crossings.at(0), crossings.at(1));
}

QPointF auxGetPointForImageCorner(const QPolygonF& polygon, const QPointF& point, double tolerance)
{
    if (const std::optional<QPointF> foot = nearestPerpendicular(edgesOf(polygon), point, tolerance))
        return *foot;

    // Reached when no edge has a reachable foot, typically diagonally outside a corner: for a
    // square from 0 to 10, the point (13, 14) gets (10, 10), at distance 5. An empty polygon gives
    // (0, 0).
    QPointF nearest(0, 0);
    double bestDistance = -1;
    for (const QPointF& vertex : polygon) {
        const double dx = vertex.x() - point.x();
        const double dy = vertex.y() - point.y();
        const double distance = std::pow(dx * dx + dy * dy, 0.5);
        if (bestDistance < 0 || distance < bestDistance) {
            bestDistance = distance;
            nearest = vertex;
        }
    }
    return nearest;
}

QPointF auxGetPointForImageCorner(const QRectF& rect, const QPointF& point, double tolerance)
{
    return auxGetPointForImageCorner(rectOutline(rect), point, tolerance);
}

bool auxContainsPointIncludingBorders(const QPolygonF& polygon, const QPointF& point, double tolerance)
{
    if (polygon.isEmpty())
        return false;
    if (polygon.containsPoint(point, Qt::OddEvenFill))
        return true;
    // The fill test does not count every border point as inside, so the edges are checked
    // separately, which also admits points just outside within the tolerance.
    const QList<QLineF> edges = edgesOf(polygon);
    return std::any_of(edges.cbegin(), edges.cend(),
                       [&](const QLineF& edge) { return auxIsPointBelongsLine(edge, point, tolerance); });
}

bool auxContainsPointIncludingBorders(const QRectF& rect, const QPointF& point, double tolerance)
{
    return auxContainsPointIncludingBorders(rectOutline(rect), point, tolerance);
}

bool auxContainsPointsIncludingBorders(const QRectF& rect, const QList<QPointF>& points, double tolerance)
{
    // An empty list gives true, as no point lies outside.
    return std::all_of(points.cbegin(), points.cend(),
                       [&](const QPointF& point) { return auxContainsPointIncludingBorders(rect, point, tolerance); });
}

} // namespace QOV_ztnv7
