#pragma once

// How the document engine tells whether a number written to the parameters
// changes them.

#include <algorithm>
#include <cmath>

namespace ProcessEngineValues {

// |a - b| * 1e12 <= min(|a|, |b|): 0 equals only 0.
inline bool fuzzyEqual(double a, double b)
{
    return std::abs(a - b) * 1000000000000.0 <= std::min(std::abs(a), std::abs(b));
}

} // namespace ProcessEngineValues
