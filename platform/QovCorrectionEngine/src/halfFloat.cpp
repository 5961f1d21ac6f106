/*
 * Converts between 32-bit floats and 16-bit halves, and samples half RGB pixels bilinearly. The
 * public array and sampling functions test one processor flag and run either an F16C version or a
 * scalar loop built on the single-value conversions. The F16C array loops also finish their last
 * few values with those scalar conversions, so a change to the rounding there affects both paths.
 */
#include "halfFloat.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Qov {

namespace {

int floorToInt(double v)
{
    const int i = int(v);
    return v < double(i) ? i - 1 : i;
}

// The target attribute enables F16C for this function only, so it may be called only after g_f16c
// has been checked.
__attribute__((target("f16c"))) void halvesFromFloatsF16c(const float *in, uint16_t *out, int count)
{
    int i = 0;
    // Four halves fill the 64 bits stored each time, and the bound keeps the access inside the
    // arrays. A count of 7 takes one vector step and three scalar ones.
    for (; i + 4 <= count; i += 4)
        _mm_storel_epi64(reinterpret_cast<__m128i *>(out + i),
                         _mm_cvtps_ph(_mm_loadu_ps(in + i), _MM_FROUND_TO_NEAREST_INT));
    for (; i < count; ++i)
        out[i] = floatToHalf(in[i]);
}

__attribute__((target("f16c"))) void floatsFromHalvesF16c(const uint16_t *in, float *out, int count)
{
    int i = 0;
    for (; i + 4 <= count; i += 4)
        _mm_storeu_ps(out + i, _mm_cvtph_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(in + i))));
    for (; i < count; ++i)
        out[i] = halfToFloat(in[i]);
}

// Reads the pixel and the first half of the next one (the level has a spare pixel at its end).
__attribute__((target("f16c"))) inline __m128 loadPixelF16c(const uint16_t *p)
{
    return _mm_cvtph_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(p)));
}

__attribute__((target("f16c"))) void bilinearHalfF16c(const uint16_t *p00, const uint16_t *p10,
                                                      const uint16_t *p01, const uint16_t *p11, float tx, float ty,
                                                      float *out)
{
    // Each load brings a fourth lane that belongs to the following pixel. It goes through the
    // arithmetic unused and is dropped at the end.
    const __m128 a = loadPixelF16c(p00);
    const __m128 b = loadPixelF16c(p10);
    const __m128 c = loadPixelF16c(p01);
    const __m128 d = loadPixelF16c(p11);
    const __m128 vx = _mm_set1_ps(tx);
    const __m128 top = _mm_add_ps(a, _mm_mul_ps(vx, _mm_sub_ps(b, a)));
    const __m128 bottom = _mm_add_ps(c, _mm_mul_ps(vx, _mm_sub_ps(d, c)));
    const __m128 r = _mm_add_ps(top, _mm_mul_ps(_mm_set1_ps(ty), _mm_sub_ps(bottom, top)));
    // The store writes four floats but the caller provides room for three, so it goes through a
    // local array.
    float values[4];
    _mm_storeu_ps(values, r);
    out[0] = values[0];
    out[1] = values[1];
    out[2] = values[2];
}

const bool g_f16c = __builtin_cpu_supports("f16c");

} // namespace

bool hasF16c() { return g_f16c; }

// Widens the exponent bias from 15 to 127 by adding 112 and moves the mantissa up 13 bits. For
// 0x3c00 the exponent 15 becomes 127 with an empty mantissa, which is 1.0.
float halfToFloat(uint16_t half)
{
    const uint32_t sign = uint32_t(half & 0x8000u) << 16;
    const uint32_t exponent = (half >> 10) & 0x1fu;
    const uint32_t mantissa = half & 0x3ffu;
    uint32_t bits;
    // Zero and subnormals have no implicit leading one, so the value is the mantissa times 2^-24.
    // Negating afterwards also preserves negative zero.
    if (exponent == 0) {
        const float value = float(mantissa) * 5.9604644775390625e-8f;  // 2^-24
        return sign ? -value : value;
    }
    // An all-ones exponent stays all ones: an empty mantissa remains infinity and any other
    // remains NaN.
    if (exponent == 31)
        bits = sign | 0x7f800000u | (mantissa << 13);
    else
        bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

uint16_t floatToHalf(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    const uint16_t sign = uint16_t((bits >> 16) & 0x8000u);
    const uint32_t magnitude = bits & 0x7fffffffu;
    // A NaN keeps its sign but not its payload; the set mantissa bit stops it from turning into
    // infinity.
    if (magnitude >= 0x7f800000u)  // infinity or NaN
        return uint16_t(sign | 0x7c00u | (magnitude > 0x7f800000u ? 0x200u : 0u));
    // The limit is 65520, halfway between the largest half, 65504, and 65536. The tie goes to
    // infinity.
    if (magnitude >= 0x477ff000u)  // rounds to 65536 or more
        return uint16_t(sign | 0x7c00u);
    if (magnitude < 0x38800000u) {  // below the smallest normal half: a subnormal, rounded
        // Scaling by a power of two is exact, so rounding happens once, to even in the default
        // rounding mode. A result of 1024 is 0x400, already the pattern of the smallest normal
        // half.
        const float scaled = std::abs(value) * 16777216.f;  // in units of 2^-24
        return uint16_t(sign | uint16_t(std::nearbyint(scaled)));
    }
    // Normal: drop 13 mantissa bits, rounding to nearest even.
    const uint32_t rounded = magnitude + 0xfffu + ((magnitude >> 13) & 1u);
    // Subtracting 0x38000000 lowers the exponent by 112, and a rounding carry from the mantissa
    // moves into the exponent by itself. 1.0 is 0x3f800000, which ends as 0x3c00.
    return uint16_t(sign | ((rounded - 0x38000000u) >> 13));
}

void halvesFromFloats(const float *in, uint16_t *out, int count)
{
    if (g_f16c)
        return halvesFromFloatsF16c(in, out, count);
    for (int i = 0; i < count; ++i)
        out[i] = floatToHalf(in[i]);
}

void floatsFromHalves(const uint16_t *in, float *out, int count)
{
    if (g_f16c)
        return floatsFromHalvesF16c(in, out, count);
    for (int i = 0; i < count; ++i)
        out[i] = halfToFloat(in[i]);
}

void bilinearHalf(const uint16_t *pixels, int width, int height, double lx, double ly, float *out)
{
    const int x0 = floorToInt(lx);
    const int y0 = floorToInt(ly);
    // The fractions are taken before clamping. At lx = -0.25, x0 is -1 and tx is 0.75, but both
    // columns clamp to 0, so the edge pixel comes out unchanged. Width and height must be at least
    // 1.
    const float tx = float(lx - x0);
    const float ty = float(ly - y0);
    const int xa = std::clamp(x0, 0, width - 1);
    const int xb = std::clamp(x0 + 1, 0, width - 1);
    const int ya = std::clamp(y0, 0, height - 1);
    const int yb = std::clamp(y0 + 1, 0, height - 1);
    // Widening to size_t before multiplying keeps the offset of a large level from overflowing an
    // int.
    const uint16_t *p00 = pixels + (size_t(ya) * width + xa) * 3;
    const uint16_t *p10 = pixels + (size_t(ya) * width + xb) * 3;
    const uint16_t *p01 = pixels + (size_t(yb) * width + xa) * 3;
    const uint16_t *p11 = pixels + (size_t(yb) * width + xb) * 3;
    // This path reads four halves per pixel, which is why the level needs its spare pixel when p11
    // is the last one.
    if (g_f16c)
        return bilinearHalfF16c(p00, p10, p01, p11, tx, ty, out);
    for (int c = 0; c < 3; ++c) {
        const float a = halfToFloat(p00[c]);
        const float b = halfToFloat(p10[c]);
        const float d = halfToFloat(p01[c]);
        const float e = halfToFloat(p11[c]);
        const float top = a + tx * (b - a);
        const float bottom = d + tx * (e - d);
        out[c] = top + ty * (bottom - top);
    }
}

} // namespace Qov
