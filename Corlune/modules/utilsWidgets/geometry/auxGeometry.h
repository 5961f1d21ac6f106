#pragma once

// Plane geometry that keeps points on or inside an image outline that is no
// longer an upright rectangle (after a rotation). Tolerances are distances
// in the coordinates' units. Edges of an outline P0..Pk are (P0,P1), ...,
// (Pk-1,Pk) and last the closing edge (P0,Pk). Functions that find no point
// return (0, 0).

#include <utilsWidgets/utilsWidgetsExport.h>

#include <QLineF>
#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>

namespace QOV_ztnv7 {

// Below this a segment counts as horizontal or vertical.
inline constexpr double kAuxEps = 1e-7;

UTILSWIDGETS_EXPORT double auxGetDistance(const QPointF& vector);
UTILSWIDGETS_EXPORT double auxGetDistance(const QPointF& a, const QPointF& b);

// Foot of the perpendicular from the point on the infinite line.
UTILSWIDGETS_EXPORT QPointF auxGetPerpendicularCoord(const QLineF& line, const QPointF& point);

// Whether the point lies on the segment: nearer than the tolerance to its
// line, its foot within the segment's box grown by the tolerance.
UTILSWIDGETS_EXPORT bool auxIsPointBelongsLine(const QLineF& segment, const QPointF& point, double tolerance);

// The point of the outline a point should move to: its foot on the first
// edge it already lies on, else the nearest foot that lies within its edge
// and that no other edge blocks; (0, 0) when there is none.
UTILSWIDGETS_EXPORT QPointF auxGetPerpendicularToNearestLine(const QList<QLineF>& segments, const QPointF& point,
                                                         double tolerance);
UTILSWIDGETS_EXPORT QPointF auxGetPerpendicularToNearestLine(const QPolygonF& polygon, const QPointF& point,
                                                         double tolerance);
UTILSWIDGETS_EXPORT QPointF auxGetPerpendicularToNearestLine(const QRectF& rect, const QPointF& point, double tolerance);

// First crossing of the segment with the rectangle's left, top, bottom and
// right edges, in that order; (0, 0) when it crosses none.
UTILSWIDGETS_EXPORT QPointF auxGetIntersectedPoint(const QRectF& rect, QLineF& segment);

// The chord of the point outline parallel to the direction through the
// centre of the points' bounding box. A null line when the points are
// empty or the chord does not cross two edges.
UTILSWIDGETS_EXPORT QLineF auxGetParallelLine(const QList<QPointF>& points, const QLineF& direction);

// Where a crop corner outside the outline goes: the nearest reachable point
// on the outline, else the nearest vertex.
UTILSWIDGETS_EXPORT QPointF auxGetPointForImageCorner(const QPolygonF& polygon, const QPointF& point, double tolerance);
UTILSWIDGETS_EXPORT QPointF auxGetPointForImageCorner(const QRectF& rect, const QPointF& point, double tolerance);

// Inside the outline or within the tolerance of one of its edges.
UTILSWIDGETS_EXPORT bool auxContainsPointIncludingBorders(const QPolygonF& polygon, const QPointF& point, double tolerance);
UTILSWIDGETS_EXPORT bool auxContainsPointIncludingBorders(const QRectF& rect, const QPointF& point, double tolerance);
// Every point contained (true for an empty list).
UTILSWIDGETS_EXPORT bool auxContainsPointsIncludingBorders(const QRectF& rect, const QList<QPointF>& points,
                                                       double tolerance);

} // namespace QOV_ztnv7
