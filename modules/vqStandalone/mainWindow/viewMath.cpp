#include "viewMath.h"

#include <algorithm>

namespace ViewMath {

namespace {

enum class Anchor
{
    ViewCentre, // the picture point goes to the middle of the view
    Cursor,     // the picture point stays under the cursor
};

// One direction of a zoom around a point: the scroll fraction that places
// the picture point under `point` (old zoom) as the anchor asks.
double axisFraction(double point, double oldPicture, double view, double oldCentre, double newPicture, Anchor anchor)
{
    if (newPicture - view <= 0)
        return 0.5;
    // The old view centre in old picture coordinates.
    const double centre = oldPicture - view <= 0 ? oldPicture / 2 : (oldPicture - view) * oldCentre + view / 2;
    // The picture point under the cursor, in new picture coordinates.
    const double pictureNew = (point - view / 2 + centre) * newPicture / oldPicture;
    const double left = anchor == Anchor::ViewCentre ? view / 2 : point;
    const double fraction = (pictureNew - left) / (newPicture - view);
    return std::max(0.0, std::min(1.0, fraction));
}

QPointF fractions(const QPointF& point, const QSizeF& oldPicture, const QSizeF& viewSize, const QPointF& oldCentre,
                  const QSizeF& newPicture, Anchor anchor)
{
    return {
        axisFraction(point.x(), oldPicture.width(), viewSize.width(), oldCentre.x(), newPicture.width(), anchor),
        axisFraction(point.y(), oldPicture.height(), viewSize.height(), oldCentre.y(), newPicture.height(), anchor)};
}

} // namespace

double zoomInStep(double zoom)
{
    return zoom * 100.0 / kZoomStepPercent;
}

double zoomOutStep(double zoom)
{
    return zoom * kZoomStepPercent / 100.0;
}

int displayedZoom(double zoom, double devicePixelRatio)
{
    return static_cast<int>(devicePixelRatio * zoom);
}

QPointF pointToRange(const QPointF& point, const QSizeF& oldPicture, const QSizeF& viewSize, const QPointF& oldCentre,
                     const QSizeF& newPicture)
{
    return fractions(point, oldPicture, viewSize, oldCentre, newPicture, Anchor::ViewCentre);
}

QPointF oldRangeToNewRange(const QPointF& point, const QSizeF& oldPicture, const QSizeF& viewSize,
                           const QPointF& oldCentre, const QSizeF& newPicture)
{
    return fractions(point, oldPicture, viewSize, oldCentre, newPicture, Anchor::Cursor);
}

QPointF wheelZoomProportion(const QPointF& mouse, const QSizeF& oldPicture, const QSizeF& viewSize,
                            const QPointF& oldCentre, const QSizeF& newPicture)
{
    return oldRangeToNewRange(mouse, oldPicture, viewSize, oldCentre, newPicture);
}

int orientationAngle(int orientation)
{
    switch (orientation) {
    case 3:
        return 180;
    case 5:
    case 6:
        return 90;
    case 7:
    case 8:
        return 270;
    default:
        return 0;
    }
}

} // namespace ViewMath
