/*
 * Keeps an anchor set ordered by x: one binary search finds both the insert position and the only
 * point that could be a duplicate.
 */
#include "ToneCurvesTypes.h"

#include <algorithm>

bool insertToneCurvePoint(ToneCurvesPoints& points, const QPointF& point)
{
    const auto at = std::lower_bound(points.begin(), points.end(), point.x(),
                                     [](const QPointF& p, double x) { return p.x() < x; });
    if (at != points.end() && at->x() == point.x())
        return false;
    points.insert(at, point);
    return true;
}

ToneCurvesPoints identityToneCurvePoints()
{
    return {QPointF(0, 0), QPointF(255, 255)};
}
