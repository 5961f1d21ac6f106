/*
 * Builds a line's coordinates from a point list and folds any line direction to its deviation from
 * the nearest horizontal or vertical.
 */
#include "HorizonDefines.h"

#include <correctionEngine/ImageOrientation.h>
#include <loggerSupport/qovLog.h>

HorizonLineCoords::HorizonLineCoords(const QList<QPointF>& points)
{
    ASSERT(points.size() == 2);
    // An empty list leaves both points at (0, 0).
    if (points.isEmpty())
        return;
    leftPoint = points.first();
    rightPoint = points.last();
}

namespace HorizonAngles {

double foldedLineAngle(double lineAngle, double current, int orientation)
{
    const bool mirrored = orientation == 2 || orientation == 4;
    // With orientation 1 and current 3, a line at 100 gives 103 and folds to 13.
    double t = (mirrored ? -lineAngle : lineAngle) + current;
    ImageOrientation::normalizedAngle(t);
    // Each boundary goes to the lower interval: 45 gives -45, 135 gives 45.
    if (t >= 45 && t <= 135)
        return t - 90;
    if (t > 135 && t <= 225)
        return t - 180;
    if (t > 225 && t <= 315)
        return t - 270;
    if (t > 315 && t <= 360)
        return t - 360;
    return t;
}

} // namespace HorizonAngles
