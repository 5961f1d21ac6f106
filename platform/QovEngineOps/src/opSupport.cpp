/*
 * Supplies the shared machinery for colour operations that work row by row: tint colours, tile
 * checks and copies, gains on planes, and the change between interleaved pixels and separate
 * planes. A row is split into planes, altered in place by a kernel and joined again, with an AVX2
 * path picked at run time where it was built. The buffers behind this belong to the calling
 * thread, and three separate ones exist so that planes, per-pixel values and whole-tile data can
 * be in use together.
 */
#include "opSupport.h"

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace Qov::ops {

// ---- colour ---------------------------------------------------------------

const std::array<float, 9>& rec2020ToSrgbFloats()
{
    static const std::array<float, 9> m = Qov::Colour::toFloats(rec2020ToSrgb());
    return m;
}

std::array<float, 3> hueColour(double hueDegrees, double saturation)
{
    // fmod keeps the sign of its input, so -30 stays -30 here and becomes 330 below.
    double h = std::fmod(hueDegrees, 360.0);
    if (h < 0)
        h += 360.0;
    const double s = std::clamp(saturation, 0.0, 1.0);
    // HSV with value 1 on the sRGB wheel, in linear light.
    auto channel = [&](double n) {
        // The offsets 5, 3 and 1 turn one curve into red, green and blue. Hue 120 at saturation
        // 0.35 gives k = 1, 5 and 3, hence (0.65, 1, 0.65).
        const double k = std::fmod(n + h / 60.0, 6.0);
        return 1.0 - s * std::clamp(std::min(k, 4.0 - k), 0.0, 1.0);
    };
    const std::array<double, 3> srgb{channel(5), channel(3), channel(1)};
    const std::array<double, 3> rgb = Qov::Colour::applyMatrix(srgbToRec2020(), srgb);
    // Dividing by luminance makes every hue equally bright, so mixing towards the colour tints
    // without lightening; the floor keeps the divisor above zero.
    const double y = std::max(1e-6, double(luminance(float(rgb[0]), float(rgb[1]), float(rgb[2]))));
    return {float(rgb[0] / y), float(rgb[1] / y), float(rgb[2] / y)};
}

// ---- tiles ---------------------------------------------------------------

bool covers(const CTileView& in, const CTileView& out)
{
    // An empty output counts as not covered, so the row walkers built on this test do nothing for
    // it.
    if (!in.rgb || !out.rgb || out.width <= 0 || out.height <= 0)
        return false;
    return out.originX >= in.originX && out.originY >= in.originY && out.originX + out.width <= in.originX + in.width
           && out.originY + out.height <= in.originY + in.height;
}

void copyTile(const CTileView& in, CTileView& out)
{
    // In-place calls cost nothing, and memmove keeps a row correct when source and destination
    // partly overlap.
    forEachRow(in, out, [](const float* src, float* dst, int width) {
        if (src != dst)
            std::memmove(dst, src, std::size_t(width) * 3 * sizeof(float));
    });
}

namespace {

// rgb *= gain(luminance) over a row of planes; `k` is room for the gains.
// Positions, table reads and products are separate loops so that each
// vectorises (the reads as gathers where the processor has them).
QOV_VECTOR_CLONES
void luminanceGainRow(float* __restrict r, float* __restrict g, float* __restrict b, float* __restrict k, int width,
                      const CSqrtLut& gain)
{
    for (int x = 0; x < width; ++x)
        k[x] = CSqrtLut::position(luminance(r[x], g[x], b[x]));
    // Positions are replaced by gains in the same plane. This works because lookupRow() loads each
    // group of positions before it stores over them.
    lookupRow(gain, k, k, width);
    for (int x = 0; x < width; ++x) {
        // One factor for all three channels keeps their ratios. It comes from the luminance before
        // any channel was changed.
        r[x] *= k[x];
        g[x] *= k[x];
        b[x] *= k[x];
    }
}

} // namespace

QOV_VECTOR_CLONES
void channelGainPlanes(float* __restrict r, float* __restrict g, float* __restrict b, int width, float gainR,
                       float gainG, float gainB)
{
    for (int x = 0; x < width; ++x) {
        r[x] *= gainR;
        g[x] *= gainG;
        b[x] *= gainB;
    }
}

void luminanceGainPlanes(float* r, float* g, float* b, int width, const CSqrtLut& gain)
{
    // The gains go to rowExtra() because forEachRowPlanes() keeps the planes themselves in
    // rowScratch(). A caller must not expect its own rowExtra() values to survive this call.
    luminanceGainRow(r, g, b, rowExtra(std::size_t(width)), width, gain);
}

int scaledRadius(double fullResolutionRadius, double scale, int minimum)
{
    // lround takes halves away from zero: radius 1 at scale 0.5 gives 1, while at 0.25 it gives 0
    // and the minimum applies.
    return std::max(minimum, int(std::lround(fullResolutionRadius * scale)));
}

// ---- rows as planes ------------------------------------------------------

namespace {

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
// Marks that the AVX2 kernels exist; without it splitRgbRow() and joinRgbRow() use splitRgb() and
// joinRgb() for the whole row.
#define QOV_HAS_AVX2_ROWS 1

bool hasAvx2()
{
    // The processor is asked once, under the thread-safe initialisation of a local static. The
    // explicit init call keeps the query valid even before static constructors have run.
    static const bool avx2 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return avx2;
}

// Eight pixels are three 256-bit vectors whose low halves hold pixels 0-3
// and high halves pixels 4-7 in the layout splitRgb() works on, so its
// shuffles act on both halves at once.
__attribute__((target("avx2"))) void splitRowAvx2(const float* src, float* __restrict r, float* __restrict g,
                                                  float* __restrict b, int count)
{
    int x = 0;
    // Each step reads exactly 24 floats, so nothing past the row is touched. With count 19, two
    // steps handle 16 pixels and the tail call takes 3.
    for (; x + 8 <= count; x += 8) {
        const float* p = src + 3 * x;
        const __m256 p0 = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(p)), _mm_loadu_ps(p + 12), 1);
        const __m256 p1 = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(p + 4)), _mm_loadu_ps(p + 16), 1);
        const __m256 p2 = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(p + 8)), _mm_loadu_ps(p + 20), 1);
        // Per half, p0 is r0 g0 b0 r1, p1 is g1 b1 r2 g2 and p2 is b2 r3 g3 b3. The inner shuffle
        // gathers r2 r2 r3 r3, the outer one takes r0 and r1 from p0 and one copy each of r2 and
        // r3.
        const __m256 reds = _mm256_shuffle_ps(p0, _mm256_shuffle_ps(p1, p2, _MM_SHUFFLE(1, 1, 2, 2)),
                                              _MM_SHUFFLE(2, 0, 3, 0));
        const __m256 greens = _mm256_shuffle_ps(_mm256_shuffle_ps(p0, p1, _MM_SHUFFLE(0, 0, 1, 1)),
                                                _mm256_shuffle_ps(p1, p2, _MM_SHUFFLE(2, 2, 3, 3)),
                                                _MM_SHUFFLE(2, 0, 2, 0));
        const __m256 blues = _mm256_shuffle_ps(_mm256_shuffle_ps(p0, p1, _MM_SHUFFLE(1, 1, 2, 2)),
                                               _mm256_shuffle_ps(p2, p2, _MM_SHUFFLE(3, 3, 0, 0)),
                                               _MM_SHUFFLE(2, 0, 2, 0));
        _mm256_storeu_ps(r + x, reds);
        _mm256_storeu_ps(g + x, greens);
        _mm256_storeu_ps(b + x, blues);
    }
    splitRgb(src + 3 * x, r + x, g + x, b + x, count - x);
}

__attribute__((target("avx2"))) void joinRowAvx2(const float* __restrict r, const float* __restrict g,
                                                 const float* __restrict b, float* dst, int count)
{
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        const __m256 reds = _mm256_loadu_ps(r + x);
        const __m256 greens = _mm256_loadu_ps(g + x);
        const __m256 blues = _mm256_loadu_ps(b + x);
        // The inverse of the split: r0 r0 g0 g0 and b0 b0 r1 r1 are reduced to r0 g0 b0 r1.
        // Likewise p1 becomes g1 b1 r2 g2 and p2 becomes b2 r3 g3 b3.
        const __m256 p0 = _mm256_shuffle_ps(_mm256_shuffle_ps(reds, greens, _MM_SHUFFLE(0, 0, 0, 0)),
                                            _mm256_shuffle_ps(blues, reds, _MM_SHUFFLE(1, 1, 0, 0)),
                                            _MM_SHUFFLE(2, 0, 2, 0));
        const __m256 p1 = _mm256_shuffle_ps(_mm256_shuffle_ps(greens, blues, _MM_SHUFFLE(1, 1, 1, 1)),
                                            _mm256_shuffle_ps(reds, greens, _MM_SHUFFLE(2, 2, 2, 2)),
                                            _MM_SHUFFLE(2, 0, 2, 0));
        const __m256 p2 = _mm256_shuffle_ps(_mm256_shuffle_ps(blues, reds, _MM_SHUFFLE(3, 3, 2, 2)),
                                            _mm256_shuffle_ps(greens, blues, _MM_SHUFFLE(3, 3, 3, 3)),
                                            _MM_SHUFFLE(2, 0, 2, 0));
        float* p = dst + 3 * x;
        // The low halves hold pixels 0-3 and must all go out before the high halves, which hold
        // pixels 4-7 and start 12 floats later.
        _mm_storeu_ps(p, _mm256_castps256_ps128(p0));
        _mm_storeu_ps(p + 4, _mm256_castps256_ps128(p1));
        _mm_storeu_ps(p + 8, _mm256_castps256_ps128(p2));
        _mm_storeu_ps(p + 12, _mm256_extractf128_ps(p0, 1));
        _mm_storeu_ps(p + 16, _mm256_extractf128_ps(p1, 1));
        _mm_storeu_ps(p + 20, _mm256_extractf128_ps(p2, 1));
    }
    joinRgb(r + x, g + x, b + x, dst + 3 * x, count - x);
}
#endif

} // namespace

} // namespace Qov::ops

namespace Qov {

#if defined(QOV_HAS_AVX2_ROWS)
using ops::hasAvx2;
#endif

void splitRgbRow(const float* src, float* r, float* g, float* b, int count)
{
#if defined(QOV_HAS_AVX2_ROWS)
    // This test must guard the call, since the kernel's instructions fault on a processor without
    // AVX2. The kernel only moves values, so its vector loop rounds nothing.
    if (hasAvx2()) {
        ops::splitRowAvx2(src, r, g, b, count);
        return;
    }
#endif
    splitRgb(src, r, g, b, count);
}

void joinRgbRow(const float* r, const float* g, const float* b, float* dst, int count)
{
#if defined(QOV_HAS_AVX2_ROWS)
    if (hasAvx2()) {
        ops::joinRowAvx2(r, g, b, dst, count);
        return;
    }
#endif
    joinRgb(r, g, b, dst, count);
}

} // namespace Qov

namespace Qov::ops {

// ---- scratch memory ----------------------------------------------------

namespace {

// `buffer` grown to hold `floats` at least.
float* atLeast(std::vector<float>& buffer, std::size_t floats)
{
    // The buffer never shrinks and old contents stay, so callers must write before they read.
    // Growing can move the memory, which ends the life of pointers from earlier calls on the same
    // buffer.
    if (buffer.size() < floats)
        buffer.resize(floats);
    return buffer.data();
}

} // namespace

float* rowScratch(std::size_t floats)
{
    // Each of these functions has its own static, so a request here cannot move or overwrite what
    // rowExtra() or scratch() handed out on this thread.
    thread_local std::vector<float> buffer;
    return atLeast(buffer, floats);
}

float* rowExtra(std::size_t floats)
{
    thread_local std::vector<float> buffer;
    return atLeast(buffer, floats);
}

float* scratch(std::size_t floats)
{
    thread_local std::vector<float> buffer;
    return atLeast(buffer, floats);
}

} // namespace Qov::ops
