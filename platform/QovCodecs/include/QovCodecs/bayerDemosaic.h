#pragma once

// The full-size demosaic of a Bayer raw, on all cores. Green is interpolated along the direction
// of least change around the pixel (the horizontal or vertical estimate with its second-derivative
// correction, clamped between its two green neighbours), red and blue from their differences to
// green; the outer two rows and columns take the mean of each colour in their 3 x 3 neighbourhood.

#include <cstddef>
#include <cstdint>

namespace Qov::Codecs {

// The colour (0 red, 1 green, 2 blue) at a pixel of a Bayer pattern given in LibRaw's layout: two
// bits per pixel of a 8 x 2 tile, `filters` having had its second green folded into 1.
inline int bayerColour(unsigned filters, size_t row, size_t col)
{
    return int(filters >> ((((row << 1) & 14) | (col & 1)) << 1) & 3);
}

// True when `filters` describes a 2 x 2 pattern of red, green and blue only, which demosaicBayer
// handles.
bool isPlainBayer(unsigned filters);

// Fills the two missing colours of every pixel of a `width` x `height` mosaic in place. Each pixel
// holds its measured value in the channel bayerColour() names; channel 3 is left alone.
void demosaicBayer(uint16_t (*pixels)[4], size_t width, size_t height, unsigned filters);

} // namespace Qov::Codecs
