/*
 * Arithmetic on centres given as fractions of a picture or scene: quarter and half turns swap or
 * mirror the coordinates, and a change of scene size shifts them. An angle that is no such turn
 * leaves the centre as it is.
 */
#include "VignettingMapping.h"

#include <correctionEngine/ImageOrientation.h>

#include <QSizeF>
#include <QtGlobal>

#include <algorithm>

namespace {

bool isAngle(double angle, double value)
{
    return qFuzzyCompare(angle, value);
}

bool isQuarterLeft(double angle)
{
    return isAngle(angle, -90) || isAngle(angle, 270);
}

bool isHalf(double angle)
{
    return isAngle(angle, 180) || isAngle(angle, -180);
}

bool isQuarterRight(double angle)
{
    return isAngle(angle, 90) || isAngle(angle, -270);
}

double keepOnAxis(double value, double oldExtent, double newExtent)
{
    if (!(oldExtent > 0) || !(newExtent > 0))
        return value;
    // Half of the added extent lies before the picture. From 1000 to 1200, 0.25 becomes (100 +
    // 250) / 1200, about 0.29. A place cropped away ends on the border.
    return std::clamp(((newExtent - oldExtent) * 0.5 + oldExtent * value) / newExtent, 0.0, 1.0);
}

} // namespace

namespace VignettingMapping {

QPointF toDisplay(QPointF c, double angle)
{
    if (isQuarterLeft(angle))
        return {c.y(), 1 - c.x()};
    if (isHalf(angle))
        return {1 - c.x(), 1 - c.y()};
    // At 90 degrees (0.2, 0.3) shows at (0.7, 0.2), and toEngine() turns that back.
    if (isQuarterRight(angle))
        return {1 - c.y(), c.x()};
    return c;
}

QPointF toEngine(QPointF c, double angle)
{
    if (isQuarterLeft(angle))
        return {1 - c.y(), c.x()};
    if (isHalf(angle))
        return {1 - c.x(), 1 - c.y()};
    if (isQuarterRight(angle))
        return {c.y(), 1 - c.x()};
    return c;
}

double angleOfOrientation(int orientation)
{
    if (orientation < 1 || orientation > 8)
        return 0;
    return ImageOrientation(orientation).angle();
}

QPointF keepPlaceInResizedScene(QPointF centre, QSizeF oldSize, QSizeF newSize)
{
    return {keepOnAxis(centre.x(), oldSize.width(), newSize.width()),
            keepOnAxis(centre.y(), oldSize.height(), newSize.height())};
}

} // namespace VignettingMapping
