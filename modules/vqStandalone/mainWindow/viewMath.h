#pragma once

// Arithmetic of the preview: where to scroll when the zoom changes around a
// point, the zoom steps of the zoom commands and the wheel, and the angle
// an orientation stands for. Scroll positions are fractions 0..1 of the
// scroll range; 0.5 for a picture that fits into the view.

#include <QPointF>
#include <QSizeF>

namespace ViewMath {

// Zoom commands step by this factor (in percent of an image pixel).
inline constexpr double kZoomStepPercent = 90.5;

double zoomInStep(double zoom);
double zoomOutStep(double zoom);
// The zoom shown to the user: device pixel ratio times zoom, truncated.
int displayedZoom(double zoom, double devicePixelRatio);

// Scroll fractions after a zoom change that puts the picture point under
// `point` (view coordinates) in the middle of the view. oldPicture and
// newPicture are the picture's sizes in the view before and after.
QPointF pointToRange(const QPointF& point, const QSizeF& oldPicture, const QSizeF& viewSize, const QPointF& oldCentre,
                     const QSizeF& newPicture);
// The same, keeping the picture point under `point` where it is.
QPointF oldRangeToNewRange(const QPointF& point, const QSizeF& oldPicture, const QSizeF& viewSize,
                           const QPointF& oldCentre, const QSizeF& newPicture);
// A wheel step zooms around the mouse: the point under it stays.
QPointF wheelZoomProportion(const QPointF& mouse, const QSizeF& oldPicture, const QSizeF& viewSize,
                            const QPointF& oldCentre, const QSizeF& newPicture);

// Degrees an orientation (1..8) turns the picture: 180 for 3, 90 for 5 and
// 6, 270 for 7 and 8, else 0.
int orientationAngle(int orientation);

} // namespace ViewMath
