#pragma once

// IEEE 754 half floats for the preview levels of the pyramid. The conversions use the processor's
// F16C instructions where it has them (checked once at run time) and exact bit arithmetic
// otherwise, so both give the same values.

#include <cstdint>

namespace Qov {

bool hasF16c();
float halfToFloat(uint16_t half);
uint16_t floatToHalf(float value);  // rounds to nearest even; overflow gives infinity

// Converts `count` values (any count) between floats and halves.
void halvesFromFloats(const float *in, uint16_t *out, int count);
void floatsFromHalves(const uint16_t *in, float *out, int count);

// Bilinear sample of an interleaved half RGB level (width x height, 3 halves per pixel, one spare
// pixel after the last) at level pixel-centre coordinates (lx, ly), edges clamped.
void bilinearHalf(const uint16_t *pixels, int width, int height, double lx, double ly, float *out);

} // namespace Qov
