#pragma once

// Shared helpers of the tone and colour operations: the parameter reader,
// colour constants of the working space, tile walking,
// luminance look-up tables and box filters. Internal to QovEngineOps.

#include <QovEngineOps/rgbRows.h>
#include <QovEngineOps/sqrtLut.h>
#include <QovPixelOperation/parameterReader.h>
#include <QovPixelOperation/pixelOperation.h>

#include <QovColour/matrix3.h>
#include <QovColour/workingSpace.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>


// Pixel kernels that gain from eight lanes and from gathered table reads
// get a second build for processors with AVX2, chosen when the library
// loads. Both builds do the same IEEE operations in the same order (no FMA),
// so they give the same results.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define QOV_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define QOV_VECTOR_CLONES
#endif

namespace Qov::ops {

using Qov::CSqrtLut;
using Qov::joinRgb;
using Qov::prefetchRow;
using Qov::splitRgb;
using Qov::splitRgbRow;
using Qov::joinRgbRow;

// ---- parameters -----------------------------------------------------------

// The engine's one parameter reader (missing key: the table's default;
// clamped(): the table's range).
using Qov::Parameters::clamped;
using Qov::Parameters::explicitlyOn;
using Qov::Parameters::flag;
using Qov::Parameters::hasValue;
using Qov::Parameters::heldToRange;
using Qov::Parameters::number;
using Qov::Parameters::numbers;
using Qov::Parameters::switchedOff;
using Qov::Parameters::text;

// ---- colour ---------------------------------------------------------------

// Luminance of the working space (linear BT.2020), the colour library's.
using Qov::Colour::kLumB;
using Qov::Colour::kLumG;
using Qov::Colour::kLumR;
using Qov::Colour::luminance;

// sqrt of a luminance for the planes of spatial filters, kept finite (NaN
// and negative give 0, huge values are capped) so that one bad pixel cannot
// spread through a running sum.
inline float filterLightness(float y)
{
    return y > 0.f ? std::sqrt(std::min(y, 1e6f)) : 0.f;
}

// A value for a filter plane: NaN gives 0, infinities are capped.
inline float filterValue(float v)
{
    return v > -1e6f ? std::min(v, 1e6f) : 0.f;
}

// 3x3 matrices and the working space's conversions, the colour library's.
using Qov::Colour::CMatrix3;
using Qov::Colour::multiply;
using Qov::Colour::rec2020ToSrgb;
using Qov::Colour::rec2020ToXyz;
using Qov::Colour::srgbToRec2020;
using Qov::Colour::xyzToRec2020;

// Working-space colour (luminance 1) of a hue in degrees (0 red, 120 green,
// 240 blue, on the sRGB wheel) at a saturation in 0..1.
std::array<float, 3> hueColour(double hueDegrees, double saturation);

// Hue in degrees (0..360) and HSV saturation (0..1) of a working-space
// colour, measured on the sRGB wheel; `toSrgb` is rec2020ToSrgb() as floats.
inline void hueSaturation(float r, float g, float b, const float* toSrgb, float& hue, float& saturation)
{
    const float sr = toSrgb[0] * r + toSrgb[1] * g + toSrgb[2] * b;
    const float sg = toSrgb[3] * r + toSrgb[4] * g + toSrgb[5] * b;
    const float sb = toSrgb[6] * r + toSrgb[7] * g + toSrgb[8] * b;
    const float top = std::max(sr, std::max(sg, sb));
    const float chroma = top - std::min(sr, std::min(sg, sb));
    // Branch-free: the three sextant formulas, then a selection.
    const float inverse = chroma > 1e-8f ? 60.f / chroma : 0.f;
    const float fromRed = (sg - sb) * inverse + (sg < sb ? 360.f : 0.f);
    const float fromGreen = (sb - sr) * inverse + 120.f;
    const float fromBlue = (sr - sg) * inverse + 240.f;
    // Two selects in a row (the same priority: red, green, blue), which
    // the vectoriser handles where a nested choice defeats it.
    float h = top == sg ? fromGreen : fromBlue;
    h = top == sr ? fromRed : h;
    // Comparisons that are false for NaN keep table indices in range.
    hue = h > 0.f ? std::min(h, 359.999f) : 0.f;
    const float ratio = top > 1e-8f ? chroma / top : 0.f;
    saturation = ratio > 0.f ? std::min(ratio, 1.f) : 0.f;
}

// rec2020ToSrgb() as floats, made once.
const std::array<float, 9>& rec2020ToSrgbFloats();

// Perceptual encoding used by the tone functions (gamma 2.2).
inline double encode(double linear)
{
    return linear <= 0.0 ? 0.0 : std::pow(linear, 1.0 / 2.2);
}
inline double decode(double level)
{
    return level <= 0.0 ? 0.0 : std::pow(level, 2.2);
}

inline double smoothstep(double e0, double e1, double x)
{
    const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// ---- rows as planes -------------------------------------------------------

// True when `in` covers every pixel of `out` at the same scale.
bool covers(const CTileView& in, const CTileView& out);

// Pixel loops vectorise far better over separate red, green and blue rows
// than over interleaved pixels: a row is split into planes, worked on, and
// joined again (the planes stay in the first-level cache).

// Per-thread memory for row planes (apart from scratch(), which spatial
// operations use for whole tiles).
float* rowScratch(std::size_t floats);
// A second such buffer, for the per-pixel values a row operation keeps
// beside the planes.
float* rowExtra(std::size_t floats);

// Calls planes(r, g, b, width) for every row of `out` with the row of `in`
// split into planes; what the function leaves in the planes is written to
// `out`. Leaves `out` alone when `in` does not cover it.
template <typename PlaneFunction>
void forEachRowPlanes(const CTileView& in, CTileView& out, PlaneFunction&& planes)
{
    if (!covers(in, out))
        return;
    const std::size_t n = std::size_t(out.width);
    float* r = rowScratch(3 * n);
    float* g = r + n;
    float* b = g + n;
    const int dx = out.originX - in.originX;
    const int dy = out.originY - in.originY;
    for (int y = 0; y < out.height; ++y) {
        const float* src = in.rgb + (y + dy) * in.strideFloats + std::ptrdiff_t(dx) * 3;
        // The next row is fetched while this one is worked on: the passes
        // over the planes would otherwise leave the memory bus idle.
        if (y + 1 < out.height)
            prefetchRow(src + in.strideFloats, out.width);
        splitRgbRow(src, r, g, b, out.width);
        planes(r, g, b, out.width);
        joinRgbRow(r, g, b, out.rgb + y * out.strideFloats, out.width);
    }
}

#if defined(__SSE2__)
// table[index[k]] and table[index[k] + 1] of four indices, as two vectors.
inline void readPairs(const float* table, const int* index, __m128& here, __m128& next)
{
    __m128 low = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(table + index[0]));
    low = _mm_loadh_pi(low, reinterpret_cast<const __m64*>(table + index[1]));
    __m128 high = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(table + index[2]));
    high = _mm_loadh_pi(high, reinterpret_cast<const __m64*>(table + index[3]));
    here = _mm_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0));
    next = _mm_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1));
}

// Four values per pixel, as vectorOf(x) gives them, turned into four planes
// four pixels at a time; answers the first pixel left for the caller's
// one-pixel tail.
template <typename VectorOf>
inline int transposeIntoPlanes(int width, float* __restrict p0, float* __restrict p1, float* __restrict p2,
                               float* __restrict p3, VectorOf&& vectorOf)
{
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        __m128 a = vectorOf(x), b = vectorOf(x + 1), c = vectorOf(x + 2), d = vectorOf(x + 3);
        _MM_TRANSPOSE4_PS(a, b, c, d);
        _mm_storeu_ps(p0 + x, a);
        _mm_storeu_ps(p1 + x, b);
        _mm_storeu_ps(p2 + x, c);
        _mm_storeu_ps(p3 + x, d);
    }
    return x;
}
#endif

// out[x] = lut.at(position[x]) for a row of positions from
// CSqrtLut::position(): the same arithmetic, with four table reads per
// step (each read takes an entry and its step together).
inline void lookupRow(const CSqrtLut& lut, const float* position, float* out, int width)
{
    int x = 0;
#if defined(__SSE2__)
    const float* entries = lut.entries();
    alignas(16) int index[4];
    for (; x + 4 <= width; x += 4) {
        const __m128 p = _mm_loadu_ps(position + x);
        const __m128i i = _mm_cvttps_epi32(p);
        const __m128 t = _mm_sub_ps(p, _mm_cvtepi32_ps(i));
        _mm_store_si128(reinterpret_cast<__m128i*>(index), _mm_add_epi32(i, i));
        __m128 values, steps;
        readPairs(entries, index, values, steps);
        _mm_storeu_ps(out + x, _mm_add_ps(values, _mm_mul_ps(t, steps)));
    }
#endif
    for (; x < width; ++x)
        out[x] = lut.at(position[x]);
}

// out[x] = table[i] + t (table[i + 1] - table[i]) with i and t the whole
// and fractional parts of position[x] (0 <= position[x] and
// position[x] + 1 inside the table): linear interpolation of a row,
// four pixels per step.
inline void interpolateRow(const float* table, const float* position, float* out, int width)
{
    int x = 0;
#if defined(__SSE2__)
    alignas(16) int index[4];
    for (; x + 4 <= width; x += 4) {
        const __m128 p = _mm_loadu_ps(position + x);
        const __m128i i = _mm_cvttps_epi32(p);
        const __m128 t = _mm_sub_ps(p, _mm_cvtepi32_ps(i));
        _mm_store_si128(reinterpret_cast<__m128i*>(index), i);
        __m128 here, next;
        readPairs(table, index, here, next);
        _mm_storeu_ps(out + x, _mm_add_ps(here, _mm_mul_ps(t, _mm_sub_ps(next, here))));
    }
#endif
    for (; x < width; ++x) {
        const int i = int(position[x]);
        const float t = position[x] - float(i);
        out[x] = table[i] + t * (table[i + 1] - table[i]);
    }
}

// The same with the whole parts in `index` and the fractions in `t`.
inline void interpolateRow(const float* table, const int* index, const float* t, float* out, int width)
{
    int x = 0;
#if defined(__SSE2__)
    for (; x + 4 <= width; x += 4) {
        __m128 here, next;
        readPairs(table, index + x, here, next);
        _mm_storeu_ps(out + x, _mm_add_ps(here, _mm_mul_ps(_mm_loadu_ps(t + x), _mm_sub_ps(next, here))));
    }
#endif
    for (; x < width; ++x) {
        const int i = index[x];
        out[x] = table[i] + t[x] * (table[i + 1] - table[i]);
    }
}

// ---- tiles ---------------------------------------------------------------

// Copies the pixels of `out`'s rectangle from `in` (bit-exact pass-through).
void copyTile(const CTileView& in, CTileView& out);

// Calls row(src, dst, width) for every row of `out`, with `src` at the same
// output position in `in`. Leaves `out` alone when `in` does not cover it.
template <typename RowFunction>
void forEachRow(const CTileView& in, CTileView& out, RowFunction&& row)
{
    if (!covers(in, out))
        return;
    const int dx = out.originX - in.originX;
    const int dy = out.originY - in.originY;
    for (int y = 0; y < out.height; ++y) {
        const float* src = in.rgb + (y + dy) * in.strideFloats + std::ptrdiff_t(dx) * 3;
        float* dst = out.rgb + y * out.strideFloats;
        row(src, dst, out.width);
    }
}

// What process() does for an operation that offers processPlanes(): copies
// `in` when the operation is neutral, else runs every row of `out` through
// processPlanes() (called directly on the final class, as a kernel in the
// row loop would be). Leaves `out` alone when `in` does not cover it.
template <typename Operation>
void processAsPlanes(const Operation& operation, const CTileView& in, CTileView& out)
{
    if (operation.isNeutral()) {
        copyTile(in, out);
        return;
    }
    forEachRowPlanes(in, out, [&operation](float* r, float* g, float* b, int width) {
        operation.processPlanes({r, g, b, width});
    });
}

// Calls strip(inStrip, outStrip) for bands of at most `rows` rows of `out`,
// each with the rows of `in` within `context` rows of it (where `in` has
// them). A spatial operation whose planes for a whole tile would not stay in
// the core's cache works band by band; a band reads what the tile would
// within its context, so it gets the same values up to the rounding of
// running sums. `in` must cover `out`.
template <typename StripFunction>
void forEachStrip(const CTileView& in, CTileView& out, int context, int rows, StripFunction&& strip)
{
    rows = std::max(1, rows);
    for (int top = 0; top < out.height; top += rows) {
        CTileView outStrip = out;
        outStrip.rgb = out.rgb + std::ptrdiff_t(top) * out.strideFloats;
        outStrip.originY = out.originY + top;
        outStrip.height = std::min(rows, out.height - top);
        const int inTop = std::max(in.originY, outStrip.originY - context);
        const int inBottom = std::min(in.originY + in.height, outStrip.originY + outStrip.height + context);
        CTileView inStrip = in;
        inStrip.rgb = in.rgb + std::ptrdiff_t(inTop - in.originY) * in.strideFloats;
        inStrip.originY = inTop;
        inStrip.height = inBottom - inTop;
        strip(inStrip, outStrip);
    }
}

// r *= gainR, g *= gainG, b *= gainB on a row of planes in place.
void channelGainPlanes(float* r, float* g, float* b, int width, float gainR, float gainG, float gainB);
// rgb *= gain(luminance) on a row of planes in place: a tone change that
// keeps hue and saturation.
void luminanceGainPlanes(float* r, float* g, float* b, int width, const CSqrtLut& gain);

// Radius in pixels at `scale` of a radius given in full-resolution pixels;
// never below `minimum`.
int scaledRadius(double fullResolutionRadius, double scale, int minimum = 1);

// ---- planes and box filters ----------------------------------------------

// Per-thread scratch memory for spatial operations: grows on first use and
// is then reused, so process() does not allocate in the steady state.
float* scratch(std::size_t floats);

// Mean over the (2r+1)^2 window clamped to the plane (edge pixels average
// fewer samples). src and dst may be the same.
void boxMean(const float* src, float* dst, int w, int h, int r);

// Edge-aware smoothing of `guideAndInput` (self-guided filter): flat areas
// are averaged over radius r, structures whose local variance is well above
// `epsilon` are kept. Writes the smoothed plane to `out`. `work` holds 2*w*h.
void guidedSmooth(const float* input, float* out, float* work, int w, int h, int r, float epsilon);

// sqrt-luminance (filterLightness) of every pixel of `in`, as a plane of
// in.width x in.height.
void lightnessPlane(const CTileView& in, float* lightness);

// out = in * gain, with gain[y * gainStride + x] for the pixel (x, y) of
// `out`; `in` covers `out`.
void applyGainRows(const CTileView& in, CTileView& out, const float* gain, std::ptrdiff_t gainStride);

// Context in pixels that applyLocalContrast() with `radius` reads around
// each output pixel.
int localContrastOverlap(int radius);

// Local contrast: the detail of sqrt-luminance around an edge-aware base
// (guided filter of radius `radius`, edges with a local variance well above
// `epsilon` are part of the base and get no halo) is scaled by
// 1 + detailGain(base^2), or by 1 + constantGain without a table. Colours keep their hue. `in` must hold
// localContrastOverlap(radius) pixels around `out` where the picture has them.
void applyLocalContrast(const CTileView& in, CTileView& out, int radius, float epsilon, const CSqrtLut* detailGain,
                        float constantGain = 0.f);

} // namespace Qov::ops
