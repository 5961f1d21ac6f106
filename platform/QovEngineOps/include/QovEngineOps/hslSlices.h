#pragma once

// The eight hue slices of the HSL correction and the conversion of the
// six-channel HSL parameters of older presets to them.

#include <Qov/Dictionary.h>

#include <array>
#include <string_view>

namespace Qov {

// One hue slice: where it starts to fade in, is fully in, starts to fade
// out and is fully out, in whole degrees of hue (red ranges wrap through 0).
struct CHslSlice
{
    std::string_view label;
    int fadeInStart;
    int fadeInEnd;
    int fadeOutStart;
    int fadeOutEnd;
};

// Red, Yellow, Green, Cyan, Blue, Magenta, Orange, Purple.
const std::array<CHslSlice, 8>& hslSlices();

// Weight (0..1) of hue `hueDegrees` in a slice with the given fade angles.
double hslSliceWeight(double hueDegrees, int fadeInStart, int fadeInEnd, int fadeOutStart, int fadeOutEnd);

// Converts the HSL parameters of the six-channel layout ("HSLRedHue" ...
// "HSLMagentaLuminance") in `params` to the eight-slice layout: writes
// "HSLHueSlices", one dictionary per slice with "Label", "Hue",
// "Saturation", "Luminance", the fade angles and "Uniformity" 0. Red,
// yellow, green, cyan, blue and magenta keep their values; orange takes the
// mean of red and yellow and purple the mean of blue and magenta, the
// colours they were part of before they had slices of their own. A missing
// value counts as 0. The flat keys are left in place.
void ConvertHSLParameters2004ToHSLParameters2019(Qov::Dictionary& params);

} // namespace Qov
