#pragma once

#include <Qov/PixelData.h>
#include <Qov/QovFrameworkExport.h>

namespace Qov {

class Image;

// Render scales are powers of two: scale s renders at 1/2^s of the full size.

// The scale of a full-size render: 0.
QOVFRAMEWORK_EXPORT unsigned FullScaleForImage(const Image* image);
// The long side a small render keeps at least.
constexpr int kLowScaleMinLongSide = 1024;
// The scale of a small render (file browser previews): the largest scale that
// keeps the long side at least kLowScaleMinLongSide pixels (0 for smaller
// images and null).
QOVFRAMEWORK_EXPORT unsigned LowScaleForImage(const Image* image);

// Fills pixels (sample type 1, layout 14, (2 radius + 1) pixels square) with a
// round brush stamp: white, alpha = opacity inside (1 - feather) x radius,
// falling smoothly to 0 at the radius. feather and opacity are clamped to
// 0..1. False (pixels untouched) for a negative radius or a buffer of another
// type, layout or size.
QOVFRAMEWORK_EXPORT bool GenerateOneBrushStampPattern(int radius, float feather, float opacity, PixelData& pixels);

} // namespace Qov
