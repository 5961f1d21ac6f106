#pragma once

// The sRGB transfer curve (IEC 61966-2-1): linear light to encoded values and back, on values
// clamped to 0..1.

#include <algorithm>
#include <cmath>

namespace Qov::Colour {

template <typename T>
inline T srgbEncode(T linear)
{
    const T x = std::clamp(linear, T(0), T(1));
    return x <= T(0.0031308) ? T(12.92) * x : T(1.055) * std::pow(x, T(1) / T(2.4)) - T(0.055);
}

template <typename T>
inline T srgbDecode(T encoded)
{
    const T v = std::clamp(encoded, T(0), T(1));
    return v <= T(0.04045) ? v / T(12.92) : std::pow((v + T(0.055)) / T(1.055), T(2.4));
}

} // namespace Qov::Colour
