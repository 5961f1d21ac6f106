#pragma once

// The tone curve through a channel's anchors. The curve editor draws its
// curve from the same table (256 levels joined by straight lines) and the
// tone-curve operation renders with it, so the picture follows what the
// editor shows.

#include <array>
#include <utility>
#include <vector>

namespace Qov {

// Anchor in the editor's levels: x (input) and y (output), 0..255.
using CToneCurveAnchor = std::pair<int, int>;

// Anchors from an engine point array (x0, y0, x1, y1, ... in 0..1), read as
// the editor reads it: an odd count or fewer than two values give none; a
// later point with the x of an earlier one is dropped; fewer than two points
// are completed by (0, 0) and (255, 255); coordinates are scaled by 255 and
// rounded to whole levels (halves away from zero); sorted by x.
std::vector<CToneCurveAnchor> toneCurveAnchors(const std::vector<double>& values);

// Fills `levels` with the output level for every input level 0..255: a
// monotone cubic through the anchors (no overshoot between anchors, flat
// where neighbouring anchors are level), constant before the first and after
// the last anchor, clamped to 0..255. False when there are fewer than two
// anchors (then `levels` is unchanged).
bool calculateToneCurve(const std::vector<CToneCurveAnchor>& anchors, std::array<float, 256>& levels);

// The curve at a level in 0..255 (linear between whole levels, as drawn).
float toneCurveAt(const std::array<float, 256>& levels, float level);

} // namespace Qov
