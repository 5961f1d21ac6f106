#pragma once

// How the document engine tells whether a number written to the parameters
// changes them.

#include <Qov/ValueArray.h>

#include <algorithm>
#include <cmath>

namespace ProcessEngineValues {

// |a - b| * 1e12 <= min(|a|, |b|): 0 equals only 0.
inline bool fuzzyEqual(double a, double b)
{
    return std::abs(a - b) * 1000000000000.0 <= std::min(std::abs(a), std::abs(b));
}

// A crop array {x, y, w, h} of finite numbers whose frame has an area.
inline bool isDrawableCrop(const Qov::ValueArray& crop)
{
    if (crop.Count() != 4)
        return false;
    for (int i = 0; i < 4; ++i) {
        if (!std::isfinite(crop[i].AsDouble()))
            return false;
    }
    return crop[2].AsDouble() > 0 && crop[3].AsDouble() > 0;
}

} // namespace ProcessEngineValues
