#pragma once

// The tone curve through a channel's anchors. The curve editor draws its
// curve from the same table (256 levels joined by straight lines) and the
// tone-curve operation renders with it, so the picture follows what the
// editor shows.

#include <Qov/Lut.h>
#include <Qov/Point.h>
#include <Qov/QovFrameworkExport.h>

#include <vector>

namespace Qov {

// Anchors from an engine point array (x0, y0, x1, y1, ... in 0..1), read as
// the editor reads it: an odd count or fewer than two values give none; a
// later point with the x of an earlier one is dropped; fewer than two points
// are completed by (0, 0) and (255, 255); coordinates are scaled by 255 and
// rounded to whole levels (halves away from zero); sorted by x.
QOVFRAMEWORK_EXPORT std::vector<PointI> ToneCurveAnchors(const std::vector<double>& values);

// Fills `lut` (a float table of 256 entries) with the output level for every
// input level 0..255: a monotone cubic through the anchors (no overshoot
// between anchors, flat where neighbouring anchors are level), constant
// before the first and after the last anchor, clamped to 0..255 and then
// multiplied by `outputScale` (1 keeps the levels' units). False, with `lut`
// unchanged, when there are fewer than two anchors, their x values do not
// increase, the scale is not a positive number or the table is not a
// 256-entry float table.
QOVFRAMEWORK_EXPORT bool CalculateToneCurve(const std::vector<PointI>& anchors, float outputScale, Lut& lut);

// The curve of a 256-entry table at a level in 0..255 (linear between whole
// levels, as drawn).
QOVFRAMEWORK_EXPORT float ToneCurveAt(const Lut& lut, float level);

} // namespace Qov
