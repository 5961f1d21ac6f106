#pragma once

#include <QList>
#include <QPointF>

// The horizon line's two handles in fractions of the picture.
struct HorizonLineCoords
{
    HorizonLineCoords() = default;
    HorizonLineCoords(QPointF left, QPointF right)
        : leftPoint(left)
        , rightPoint(right)
    {
    }
    // Exactly two points are expected; otherwise the first and the last are taken.
    explicit HorizonLineCoords(const QList<QPointF>& points);
    QList<QPointF> toPointList() const { return {leftPoint, rightPoint}; }

    QPointF leftPoint;
    QPointF rightPoint;
};

inline const HorizonLineCoords defaultHorizonLineCoords{QPointF(0.25, 0.5), QPointF(0.75, 0.5)};

namespace HorizonAngles {

constexpr double kLimit = 45;

// The straightening angle (within -45..45) of a line laid at lineAngle
// (Qt's line angle: degrees counter-clockwise from the right, 0..360) on a
// picture already turned by current; mirrored orientations (2 and 4) turn the
// other way.
double foldedLineAngle(double lineAngle, double current, int orientation);

} // namespace HorizonAngles
