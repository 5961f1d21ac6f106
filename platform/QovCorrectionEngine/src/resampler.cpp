#include "resampler.h"

#include "lensWarp.h"
#include "renderer.h"

#include <emmintrin.h>
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define QOV_RESAMPLER_WIDE
#endif

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>

namespace Qov {

namespace {

// Output columns per block when sampling a picture turned a quarter.
constexpr int kSampleBlock = 16;
// How far ahead along a source row such sampling prefetches (about 8 output rows ahead).
constexpr std::ptrdiff_t kPrefetchFloats = 48;
// Output pixels whose positions and weights are worked out together, before their taps are read.
constexpr int kRun = 64;

int floorToInt(double v)
{
    const int i = int(v);
    return v < double(i) ? i - 1 : i;
}

const float* clampedPixel(const CFloatImage& level, int x, int y)
{
    x = std::clamp(x, 0, level.width - 1);
    y = std::clamp(y, 0, level.height - 1);
    return level.row(y) + size_t(x) * 3;
}

// Weights of the three level pixels from `first` on that a box of `width` (1..2) centred on `at`
// covers, in proportion to the length each one covers.
void boxWeights(double at, double width, int& first, float weights[3])
{
    const double low = at - 0.5 * width;
    const double high = at + 0.5 * width;
    first = floorToInt(low + 0.5);
    const double edge = first + 0.5;
    const double scale = 1.0 / width;
    weights[0] = float((std::min(high, edge) - low) * scale);
    weights[1] = float(std::clamp(high - edge, 0.0, 1.0) * scale);
    weights[2] = float(std::max(0.0, high - edge - 1.0) * scale);
}

// Two lanes at once: floor of values in the int range (SSE2 has no rounding instruction).
inline __m128d floor2(__m128d v)
{
    const __m128d truncated = _mm_cvtepi32_pd(_mm_cvttpd_epi32(v));
    return _mm_sub_pd(truncated, _mm_and_pd(_mm_cmplt_pd(v, truncated), _mm_set1_pd(1.0)));
}

// Three floats from p on, in lanes 0..2 (lane 3: any), without reading past p[2].
inline __m128 loadLastPixel(const float* p)
{
    const __m128 v = _mm_loadu_ps(p - 1);
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 3, 2, 1));
}

inline void storePixel(float* out, __m128 value, bool spare)
{
    // `spare`: the float after the pixel belongs to a pixel written later.
    if (spare) {
        _mm_storeu_ps(out, value);
    } else {
        _mm_storel_pi(reinterpret_cast<__m64*>(out), value);
        _mm_store_ss(out + 2, _mm_movehl_ps(value, value));
    }
}

// Where the pixels of a run read the level: the first tap and the tap weights along x and y (box
// weights; for bilinear only the first, the fraction), and which pixels map inside the source.
struct CRunTaps
{
    alignas(16) int x0[kRun];
    alignas(16) int y0[kRun];
    alignas(16) float wx[3][kRun];
    alignas(16) float wy[3][kRun];
    uint64_t inside = 0; // bit i: pixel i maps inside the source
};

// The level positions of n (even count rounded up, <= kRun) pixels from column x on row y, two at
// a time, and which of them lie inside [min, max]; `perPair` gets each pair's positions.
template <typename PerPair>
uint64_t runPositions(const CAffine& map, int x, int y, int n, double minX, double maxX, double minY, double maxY,
                      PerPair perPair)
{
    const __m128d a = _mm_set1_pd(map.a);
    const __m128d c = _mm_set1_pd(map.c);
    const __m128d by = _mm_set1_pd(map.b * double(y));
    const __m128d dy = _mm_set1_pd(map.d * double(y));
    const __m128d tx = _mm_set1_pd(map.tx);
    const __m128d ty = _mm_set1_pd(map.ty);
    const __m128d lowX = _mm_set1_pd(minX);
    const __m128d highX = _mm_set1_pd(maxX);
    const __m128d lowY = _mm_set1_pd(minY);
    const __m128d highY = _mm_set1_pd(maxY);
    const __m128d two = _mm_set1_pd(2.0);
    __m128d column = _mm_setr_pd(double(x), double(x + 1));
    uint64_t inside = 0;
    for (int i = 0; i < n; i += 2, column = _mm_add_pd(column, two)) {
        // Same operations in the same order as CAffine::map, so the same positions.
        const __m128d lx = _mm_add_pd(_mm_add_pd(_mm_mul_pd(a, column), by), tx);
        const __m128d ly = _mm_add_pd(_mm_add_pd(_mm_mul_pd(c, column), dy), ty);
        const __m128d in = _mm_and_pd(_mm_and_pd(_mm_cmpge_pd(lx, lowX), _mm_cmple_pd(lx, highX)),
                                      _mm_and_pd(_mm_cmpge_pd(ly, lowY), _mm_cmple_pd(ly, highY)));
        inside |= uint64_t(_mm_movemask_pd(in)) << i;
        perPair(i, lx, ly);
    }
    return inside;
}

// boxWeights for two positions.
inline void boxWeights2(__m128d at, __m128d halfWidth, __m128d scale, int* first, float* w0, float* w1, float* w2)
{
    const __m128d half = _mm_set1_pd(0.5);
    const __m128d zero = _mm_setzero_pd();
    const __m128d one = _mm_set1_pd(1.0);
    const __m128d low = _mm_sub_pd(at, halfWidth);
    const __m128d high = _mm_add_pd(at, halfWidth);
    const __m128d start = floor2(_mm_add_pd(low, half));
    const __m128d edge = _mm_add_pd(start, half);
    const __m128d beyond = _mm_sub_pd(high, edge);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(first), _mm_cvttpd_epi32(start));
    const __m128d a = _mm_mul_pd(_mm_sub_pd(_mm_min_pd(high, edge), low), scale);
    const __m128d b = _mm_mul_pd(_mm_min_pd(_mm_max_pd(beyond, zero), one), scale);
    const __m128d c = _mm_mul_pd(_mm_max_pd(_mm_sub_pd(beyond, one), zero), scale);
    _mm_storel_pi(reinterpret_cast<__m64*>(w0), _mm_cvtpd_ps(a));
    _mm_storel_pi(reinterpret_cast<__m64*>(w1), _mm_cvtpd_ps(b));
    _mm_storel_pi(reinterpret_cast<__m64*>(w2), _mm_cvtpd_ps(c));
}


// What the filter of a run needs to know (the footprint: area filter only).
struct CAreaRun
{
    const CAffine& map;
    const CFloatImage& level;
    double footprint;
    double minX, maxX, minY, maxY;
    std::ptrdiff_t prefetch;
};

// One row of three taps: w0 p[0..2] + w1 p[3..5] + w2 (third).
__attribute__((always_inline)) inline __m128 tapRow(__m128 w0, __m128 w1, __m128 w2, const float* p, __m128 third)
{
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(w0, _mm_loadu_ps(p)), _mm_mul_ps(w1, _mm_loadu_ps(p + 3))),
                      _mm_mul_ps(w2, third));
}

// The 3x3 taps of the n pixels of a run whose positions and weights are worked out, a pixel's
// three channels at once (the same operations in the same order as one channel at a time).
// `more`: pixels of the same output row follow the run.
__attribute__((always_inline)) inline void areaTaps(const CAreaRun& run, const CRunTaps& taps, int n, bool more,
                                                    float* o)
{
    const CFloatImage& level = run.level;
    const float* pixels = level.pixels();
    const size_t stride = size_t(level.width) * 3;
    const std::ptrdiff_t total = std::ptrdiff_t(stride) * level.height;
    const unsigned lastX = unsigned(std::max(0, level.width - 2));
    const unsigned lastY = unsigned(std::max(0, level.height - 2));
    for (int i = 0; i < n; ++i, o += 3) {
        if (!(taps.inside >> i & 1)) {
            o[0] = o[1] = o[2] = CResampler::kFill;
            continue;
        }
        const int x0 = taps.x0[i];
        const int y0 = taps.y0[i];
        // 0 <= x0 < width - 2 and 0 <= y0 < height - 2: all nine taps inside the level.
        if (unsigned(x0) < lastX && unsigned(y0) < lastY) {
            const std::ptrdiff_t offset = std::ptrdiff_t(y0) * std::ptrdiff_t(stride) + std::ptrdiff_t(x0) * 3;
            const float* row = pixels + offset;
            if (run.prefetch) {
                // Quarter-turned: the next output rows read further along these source rows.
                const std::ptrdiff_t ahead = offset + run.prefetch;
                if (ahead >= 0 && ahead + 2 * std::ptrdiff_t(stride) < total) {
                    __builtin_prefetch(pixels + ahead);
                    __builtin_prefetch(pixels + ahead + stride);
                    __builtin_prefetch(pixels + ahead + 2 * stride);
                }
            }
            const __m128 wx0 = _mm_set1_ps(taps.wx[0][i]);
            const __m128 wx1 = _mm_set1_ps(taps.wx[1][i]);
            const __m128 wx2 = _mm_set1_ps(taps.wx[2][i]);
            const __m128 t0 = tapRow(wx0, wx1, wx2, row, _mm_loadu_ps(row + 6));
            const __m128 t1 = tapRow(wx0, wx1, wx2, row + stride, _mm_loadu_ps(row + stride + 6));
            // The last row may be the level's last: read its third pixel without going past it.
            const __m128 t2 = tapRow(wx0, wx1, wx2, row + 2 * stride, loadLastPixel(row + 2 * stride + 6));
            const __m128 sum = _mm_add_ps(
                _mm_add_ps(_mm_mul_ps(_mm_set1_ps(taps.wy[0][i]), t0), _mm_mul_ps(_mm_set1_ps(taps.wy[1][i]), t1)),
                _mm_mul_ps(_mm_set1_ps(taps.wy[2][i]), t2));
            storePixel(o, sum, more || i + 1 < n);
        } else {
            // At the level's edges: the edge pixels repeat outwards.
            float sum[3] = {0.f, 0.f, 0.f};
            for (int j = 0; j < 3; ++j)
                for (int k = 0; k < 3; ++k) {
                    const float* p = clampedPixel(level, x0 + k, y0 + j);
                    for (int c = 0; c < 3; ++c)
                        sum[c] += taps.wy[j][i] * taps.wx[k][i] * p[c];
                }
            o[0] = sum[0];
            o[1] = sum[1];
            o[2] = sum[2];
        }
    }
}

// The mean over the footprint's square: the positions and box weights of a run first (two pixels
// at a time, in double as the positions need), then the taps.
void areaRunPlain(const CAreaRun& run, int x, int y, int count, float* out)
{
    const __m128d halfWidth = _mm_set1_pd(0.5 * run.footprint);
    const __m128d scale = _mm_set1_pd(1.0 / run.footprint);
    CRunTaps taps;
    for (int start = 0; start < count; start += kRun) {
        const int n = std::min(kRun, count - start);
        taps.inside = runPositions(
            run.map, x + start, y, n, run.minX, run.maxX, run.minY, run.maxY, [&](int i, __m128d lx, __m128d ly) {
                boxWeights2(lx, halfWidth, scale, taps.x0 + i, taps.wx[0] + i, taps.wx[1] + i, taps.wx[2] + i);
                boxWeights2(ly, halfWidth, scale, taps.y0 + i, taps.wy[0] + i, taps.wy[1] + i, taps.wy[2] + i);
            });
        areaTaps(run, taps, n, start + n < count, out + size_t(start) * 3);
    }
}

#ifdef QOV_RESAMPLER_WIDE
// boxWeights for four positions (the same operations as boxWeights2).
__attribute__((target("avx2"), always_inline)) inline void boxWeights4(__m256d at, __m256d halfWidth, __m256d scale,
                                                                       int* first, float* w0, float* w1, float* w2)
{
    const __m256d half = _mm256_set1_pd(0.5);
    const __m256d zero = _mm256_setzero_pd();
    const __m256d one = _mm256_set1_pd(1.0);
    const __m256d low = _mm256_sub_pd(at, halfWidth);
    const __m256d high = _mm256_add_pd(at, halfWidth);
    const __m256d start = _mm256_floor_pd(_mm256_add_pd(low, half));
    const __m256d edge = _mm256_add_pd(start, half);
    const __m256d beyond = _mm256_sub_pd(high, edge);
    _mm_store_si128(reinterpret_cast<__m128i*>(first), _mm256_cvttpd_epi32(start));
    _mm_store_ps(w0, _mm256_cvtpd_ps(_mm256_mul_pd(_mm256_sub_pd(_mm256_min_pd(high, edge), low), scale)));
    _mm_store_ps(w1, _mm256_cvtpd_ps(_mm256_mul_pd(_mm256_min_pd(_mm256_max_pd(beyond, zero), one), scale)));
    _mm_store_ps(w2, _mm256_cvtpd_ps(_mm256_mul_pd(_mm256_max_pd(_mm256_sub_pd(beyond, one), zero), scale)));
}

// The level positions of the n (<= kRun) pixels of a run from column x on row y, four at a time
// with the operations of runPositions, into lx and ly; returns which of them lie inside the source.
__attribute__((target("avx2"), always_inline)) inline uint64_t runPositions4(const CAreaRun& run, int x, int y, int n,
                                                                             double* lx, double* ly)
{
    const __m256d a = _mm256_set1_pd(run.map.a);
    const __m256d c = _mm256_set1_pd(run.map.c);
    const __m256d by = _mm256_set1_pd(run.map.b * double(y));
    const __m256d dy = _mm256_set1_pd(run.map.d * double(y));
    const __m256d tx = _mm256_set1_pd(run.map.tx);
    const __m256d ty = _mm256_set1_pd(run.map.ty);
    const __m256d lowX = _mm256_set1_pd(run.minX);
    const __m256d highX = _mm256_set1_pd(run.maxX);
    const __m256d lowY = _mm256_set1_pd(run.minY);
    const __m256d highY = _mm256_set1_pd(run.maxY);
    const __m256d four = _mm256_set1_pd(4.0);
    const double first = double(x);
    __m256d column = _mm256_setr_pd(first, first + 1, first + 2, first + 3);
    uint64_t inside = 0;
    for (int i = 0; i < n; i += 4, column = _mm256_add_pd(column, four)) {
        const __m256d px = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(a, column), by), tx);
        const __m256d py = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(c, column), dy), ty);
        const __m256d in =
            _mm256_and_pd(_mm256_and_pd(_mm256_cmp_pd(px, lowX, _CMP_GE_OQ), _mm256_cmp_pd(px, highX, _CMP_LE_OQ)),
                          _mm256_and_pd(_mm256_cmp_pd(py, lowY, _CMP_GE_OQ), _mm256_cmp_pd(py, highY, _CMP_LE_OQ)));
        inside |= uint64_t(_mm256_movemask_pd(in)) << i;
        _mm256_store_pd(lx + i, px);
        _mm256_store_pd(ly + i, py);
    }
    return inside;
}

// areaRunPlain for processors with AVX2: positions and weights four pixels at a time (same values).
__attribute__((target("avx2"))) void areaRunWide(const CAreaRun& run, int x, int y, int count, float* out)
{
    const __m256d halfWidth = _mm256_set1_pd(0.5 * run.footprint);
    const __m256d scale = _mm256_set1_pd(1.0 / run.footprint);
    alignas(32) double lx[kRun];
    alignas(32) double ly[kRun];
    CRunTaps taps;
    for (int start = 0; start < count; start += kRun) {
        const int n = std::min(kRun, count - start);
        taps.inside = runPositions4(run, x + start, y, n, lx, ly);
        for (int i = 0; i < n; i += 4) {
            const __m256d px = _mm256_load_pd(lx + i);
            const __m256d py = _mm256_load_pd(ly + i);
            boxWeights4(px, halfWidth, scale, taps.x0 + i, taps.wx[0] + i, taps.wx[1] + i, taps.wx[2] + i);
            boxWeights4(py, halfWidth, scale, taps.y0 + i, taps.wy[0] + i, taps.wy[1] + i, taps.wy[2] + i);
        }
        areaTaps(run, taps, n, start + n < count, out + size_t(start) * 3);
    }
}
#endif

// The bilinear reads of the n pixels of a run whose first taps and fractions are worked out.
__attribute__((always_inline)) inline void bilinearTaps(const CFloatImage& level, const CRunTaps& taps, int n,
                                                        bool more, float* o)
{
    const float* pixels = level.pixels();
    const size_t stride = size_t(level.width) * 3;
    const unsigned lastX = unsigned(std::max(0, level.width - 1));
    const unsigned lastY = unsigned(std::max(0, level.height - 1));
    for (int i = 0; i < n; ++i, o += 3) {
        if (!(taps.inside >> i & 1)) {
            o[0] = o[1] = o[2] = CResampler::kFill;
            continue;
        }
        const int x0 = taps.x0[i];
        const int y0 = taps.y0[i];
        const float tx = taps.wx[0][i];
        const float ty = taps.wy[0][i];
        // 0 <= x0 < width - 1 and 0 <= y0 < height - 1: all four taps inside the level.
        if (unsigned(x0) < lastX && unsigned(y0) < lastY) {
            const float* p00 = pixels + size_t(y0) * stride + size_t(x0) * 3;
            const __m128 a = _mm_loadu_ps(p00);
            const __m128 b = _mm_loadu_ps(p00 + 3);
            const __m128 c = _mm_loadu_ps(p00 + stride);
            // The level's last pixel may be the lower right one.
            const __m128 d = loadLastPixel(p00 + stride + 3);
            const __m128 wx = _mm_set1_ps(tx);
            const __m128 top = _mm_add_ps(a, _mm_mul_ps(wx, _mm_sub_ps(b, a)));
            const __m128 bottom = _mm_add_ps(c, _mm_mul_ps(wx, _mm_sub_ps(d, c)));
            storePixel(o, _mm_add_ps(top, _mm_mul_ps(_mm_set1_ps(ty), _mm_sub_ps(bottom, top))), more || i + 1 < n);
        } else {
            const float* p00 = clampedPixel(level, x0, y0);
            const float* p10 = clampedPixel(level, x0 + 1, y0);
            const float* p01 = clampedPixel(level, x0, y0 + 1);
            const float* p11 = clampedPixel(level, x0 + 1, y0 + 1);
            for (int c = 0; c < 3; ++c) {
                const float top = p00[c] + tx * (p10[c] - p00[c]);
                const float bottom = p01[c] + tx * (p11[c] - p01[c]);
                o[c] = top + ty * (bottom - top);
            }
        }
    }
}

// Bilinear: the first taps and fractions of a run first (two pixels at a time), then the reads.
void bilinearRunPlain(const CAreaRun& run, int x, int y, int count, float* out)
{
    CRunTaps taps;
    for (int start = 0; start < count; start += kRun) {
        const int n = std::min(kRun, count - start);
        taps.inside = runPositions(
            run.map, x + start, y, n, run.minX, run.maxX, run.minY, run.maxY, [&](int i, __m128d lx, __m128d ly) {
                const __m128d fx = floor2(lx);
                const __m128d fy = floor2(ly);
                _mm_storel_epi64(reinterpret_cast<__m128i*>(taps.x0 + i), _mm_cvttpd_epi32(fx));
                _mm_storel_epi64(reinterpret_cast<__m128i*>(taps.y0 + i), _mm_cvttpd_epi32(fy));
                _mm_storel_pi(reinterpret_cast<__m64*>(taps.wx[0] + i), _mm_cvtpd_ps(_mm_sub_pd(lx, fx)));
                _mm_storel_pi(reinterpret_cast<__m64*>(taps.wy[0] + i), _mm_cvtpd_ps(_mm_sub_pd(ly, fy)));
            });
        bilinearTaps(run.level, taps, n, start + n < count, out + size_t(start) * 3);
    }
}

#ifdef QOV_RESAMPLER_WIDE
// bilinearRunPlain for processors with AVX2: first taps and fractions four pixels at a time.
__attribute__((target("avx2"))) void bilinearRunWide(const CAreaRun& run, int x, int y, int count, float* out)
{
    alignas(32) double lx[kRun];
    alignas(32) double ly[kRun];
    CRunTaps taps;
    for (int start = 0; start < count; start += kRun) {
        const int n = std::min(kRun, count - start);
        taps.inside = runPositions4(run, x + start, y, n, lx, ly);
        for (int i = 0; i < n; i += 4) {
            const __m256d px = _mm256_load_pd(lx + i);
            const __m256d py = _mm256_load_pd(ly + i);
            const __m256d fx = _mm256_floor_pd(px);
            const __m256d fy = _mm256_floor_pd(py);
            _mm_store_si128(reinterpret_cast<__m128i*>(taps.x0 + i), _mm256_cvttpd_epi32(fx));
            _mm_store_si128(reinterpret_cast<__m128i*>(taps.y0 + i), _mm256_cvttpd_epi32(fy));
            _mm_store_ps(taps.wx[0] + i, _mm256_cvtpd_ps(_mm256_sub_pd(px, fx)));
            _mm_store_ps(taps.wy[0] + i, _mm256_cvtpd_ps(_mm256_sub_pd(py, fy)));
        }
        bilinearTaps(run.level, taps, n, start + n < count, out + size_t(start) * 3);
    }
}
#endif

// Whether the processor runs the AVX2 builds of the kernels (the tests may turn them off).
std::atomic<bool> s_wideAllowed{true};

bool wideKernels()
{
#ifdef QOV_RESAMPLER_WIDE
    static const bool available = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return available && s_wideAllowed.load(std::memory_order_relaxed);
#else
    return false;
#endif
}

} // namespace

void CResampler::allowWideKernels(bool allowed)
{
    s_wideAllowed.store(allowed);
}

CResampler::CResampler(const CRenderSource& source, const CAffine& map, const CLensWarp* warp, int scale,
                       int frameWidth, int frameHeight)
    : m_warp(warp)
    , m_frameWidth(frameWidth)
    , m_frameHeight(frameHeight)
{
    double footprint = 1.0;
    chooseLevel(map, scale, source.levelCount(), m_levelIndex, footprint);
    m_level = &source.level(m_levelIndex);
    // A footprint of 1..2 level pixels: the mean over the footprint's square in this one level
    // (a box filter of that width), so no level finer than needed is read and none coarser.
    if (footprint > 1.0 + 1e-6) {
        m_area = true;
        m_footprint = std::min(footprint, 2.0);
    }
    const double toLevel = std::ldexp(1.0, scale - m_levelIndex);
    const double half = std::ldexp(0.5, scale);
    m_levelSize = std::ldexp(1.0, m_levelIndex);
    m_map.a = map.a * toLevel;
    m_map.b = map.b * toLevel;
    m_map.c = map.c * toLevel;
    m_map.d = map.d * toLevel;
    m_map.tx = (map.a * half + map.b * half + map.tx) / m_levelSize - 0.5;
    m_map.ty = (map.c * half + map.d * half + map.ty) / m_levelSize - 0.5;
    const double step = std::ldexp(1.0, scale);
    m_fullMap.a = map.a * step;
    m_fullMap.b = map.b * step;
    m_fullMap.c = map.c * step;
    m_fullMap.d = map.d * step;
    m_fullMap.tx = map.a * half + map.b * half + map.tx;
    m_fullMap.ty = map.c * half + map.d * half + map.ty;
    m_sourceWidth = source.width();
    m_sourceHeight = source.height();
    // A pixel centre outside the source rectangle: no picture there.
    m_minX = -0.5 - 1e-6;
    m_minY = m_minX;
    m_maxX = source.width() / m_levelSize - 0.5 + 1e-6;
    m_maxY = source.height() / m_levelSize - 0.5 + 1e-6;
    // A reduced picture whose output rows run along source columns (a quarter turn): sample in
    // narrow blocks, so the source rows they cross stay in the core's cache, and prefetch along
    // them. (At full size the plain row order is as fast.)
    m_transposed = m_area && !m_warp && std::abs(m_map.b) > std::abs(m_map.a);
    if (m_transposed)
        m_prefetch = m_map.b > 0 ? kPrefetchFloats : -kPrefetchFloats;
    auto unit = [](double v) { return v == 0.0 || v == 1.0 || v == -1.0; };
    auto integral = [](double v) { return std::abs(v - std::round(v)) < 1e-7; };
    m_wide = wideKernels();
    m_nearest = !m_warp && footprint <= 1.0 + 1e-9 && unit(m_map.a) && unit(m_map.b) && unit(m_map.c) && unit(m_map.d)
                && integral(m_map.tx) && integral(m_map.ty);
}

void CResampler::fill(const CFloatTile& tile) const
{
    const int first = std::clamp(-tile.x, 0, tile.width);
    const int last = std::clamp(m_frameWidth - tile.x, first, tile.width);
    for (int row = 0; row < tile.height; ++row) {
        const int y = tile.y + row;
        float* out = tile.row(row);
        if (y < 0 || y >= m_frameHeight) {
            std::fill_n(out, size_t(tile.width) * 3, kFill);
            continue;
        }
        std::fill_n(out, size_t(first) * 3, kFill);
        if (!m_transposed)
            sampleRun(tile.x + first, y, last - first, out + size_t(first) * 3);
        std::fill_n(out + size_t(last) * 3, size_t(tile.width - last) * 3, kFill);
    }
    if (!m_transposed)
        return;
    const int top = std::clamp(-tile.y, 0, tile.height);
    const int bottom = std::clamp(m_frameHeight - tile.y, top, tile.height);
    for (int left = first; left < last; left += kSampleBlock) {
        const int right = std::min(last, left + kSampleBlock);
        for (int row = top; row < bottom; ++row)
            sampleRun(tile.x + left, tile.y + row, right - left, tile.row(row) + size_t(left) * 3);
    }
}

void CResampler::sampleRun(int x, int y, int count, float* out) const
{
    if (count <= 0)
        return;
    if (m_warp) {
        for (int i = 0; i < count; ++i)
            sampleWarped(x + i, y, out + size_t(i) * 3);
    } else if (m_nearest) {
        sampleNearest(x, y, count, out);
    } else if (m_area) {
        sampleArea(x, y, count, out);
    } else {
        sampleBilinear(x, y, count, out);
    }
}

void CResampler::sampleNearest(int x, int y, int count, float* out) const
{
    if (m_map.a == 1.0 && m_map.b == 0.0 && m_map.c == 0.0 && m_map.d == 1.0) {
        // Unturned and unmirrored (every full-size render of an upright photo): the run is a part of one
        // source row, copied whole; the pixels are the ones the general loop below picks.
        sampleTranslated(x, y, count, out);
        return;
    }
    for (int i = 0; i < count; ++i, out += 3) {
        const double lx = m_map.a * (x + i) + m_map.b * y + m_map.tx;
        const double ly = m_map.c * (x + i) + m_map.d * y + m_map.ty;
        if (lx < m_minX || lx > m_maxX || ly < m_minY || ly > m_maxY) {
            out[0] = out[1] = out[2] = kFill;
            continue;
        }
        const float* p = clampedPixel(*m_level, floorToInt(lx + 0.5), floorToInt(ly + 0.5));
        out[0] = p[0];
        out[1] = p[1];
        out[2] = p[2];
    }
}

void CResampler::sampleTranslated(int x, int y, int count, float* out) const
{
    const auto column = [&](int i) { return m_map.a * (x + i) + m_map.b * y + m_map.tx; };
    const double ly = m_map.c * x + m_map.d * y + m_map.ty;
    if (ly < m_minY || ly > m_maxY) {
        std::fill_n(out, size_t(count) * 3, kFill);
        return;
    }
    // The columns inside the source: from the estimate, moved until the test of the general loop agrees.
    int first = std::clamp(int(std::ceil(m_minX - column(0))), 0, count);
    while (first > 0 && column(first - 1) >= m_minX)
        --first;
    while (first < count && column(first) < m_minX)
        ++first;
    int last = std::clamp(int(std::floor(m_maxX - column(0))) + 1, first, count);
    while (last < count && column(last) <= m_maxX)
        ++last;
    while (last > first && column(last - 1) > m_maxX)
        --last;
    std::fill_n(out, size_t(first) * 3, kFill);
    if (last > first) {
        const int sx = floorToInt(column(first) + 0.5);
        const int sy = std::clamp(floorToInt(ly + 0.5), 0, m_level->height - 1);
        const int inside =
            std::clamp(sx, 0, m_level->width - 1) == sx && sx + (last - first) <= m_level->width ? last - first : 0;
        std::copy_n(m_level->row(sy) + size_t(sx) * 3, size_t(inside) * 3, out + size_t(first) * 3);
        // Columns at the rounding edge of the source are clamped onto it, as the general loop does.
        for (int i = first + inside; i < last; ++i) {
            const float* p = clampedPixel(*m_level, floorToInt(column(i) + 0.5), sy);
            std::copy_n(p, 3, out + size_t(i) * 3);
        }
    }
    std::fill_n(out + size_t(last) * 3, size_t(count - last) * 3, kFill);
}

void CResampler::sampleArea(int x, int y, int count, float* out) const
{
    const CAreaRun run{m_map, *m_level, m_footprint, m_minX, m_maxX, m_minY, m_maxY, m_prefetch};
#ifdef QOV_RESAMPLER_WIDE
    if (m_wide) {
        areaRunWide(run, x, y, count, out);
        return;
    }
#endif
    areaRunPlain(run, x, y, count, out);
}

void CResampler::sampleBilinear(int x, int y, int count, float* out) const
{
    const CAreaRun run{m_map, *m_level, 0.0, m_minX, m_maxX, m_minY, m_maxY, 0};
#ifdef QOV_RESAMPLER_WIDE
    if (m_wide) {
        bilinearRunWide(run, x, y, count, out);
        return;
    }
#endif
    bilinearRunPlain(run, x, y, count, out);
}

// Through the lens warp: each channel from its own stored position, times the vignetting gain.
void CResampler::sampleWarped(int x, int y, float* out) const
{
    const double fx = m_fullMap.a * x + m_fullMap.b * y + m_fullMap.tx;
    const double fy = m_fullMap.c * x + m_fullMap.d * y + m_fullMap.ty;
    if (fx < -1e-6 || fy < -1e-6 || fx > m_sourceWidth + 1e-6 || fy > m_sourceHeight + 1e-6) {
        out[0] = out[1] = out[2] = kFill;
        return;
    }
    double positions[3][2];
    float gain = 1.f;
    m_warp->map(fx, fy, positions, gain);
    for (int c = 0; c < 3; ++c) {
        const double lx = positions[c][0] / m_levelSize - 0.5;
        const double ly = positions[c][1] / m_levelSize - 0.5;
        const float value = m_area ? areaChannel(lx, ly, c) : bilinearChannel(lx, ly, c);
        out[c] = value * gain;
    }
}

float CResampler::bilinearChannel(double lx, double ly, int c) const
{
    const CFloatImage& level = *m_level;
    const int x0 = floorToInt(lx);
    const int y0 = floorToInt(ly);
    const float tx = float(lx - x0);
    const float ty = float(ly - y0);
    const float top = clampedPixel(level, x0, y0)[c]
                      + tx * (clampedPixel(level, x0 + 1, y0)[c] - clampedPixel(level, x0, y0)[c]);
    const float bottom = clampedPixel(level, x0, y0 + 1)[c]
                         + tx * (clampedPixel(level, x0 + 1, y0 + 1)[c] - clampedPixel(level, x0, y0 + 1)[c]);
    return top + ty * (bottom - top);
}

float CResampler::areaChannel(double lx, double ly, int c) const
{
    int x0 = 0;
    int y0 = 0;
    float wx[3];
    float wy[3];
    boxWeights(lx, m_footprint, x0, wx);
    boxWeights(ly, m_footprint, y0, wy);
    float sum = 0.f;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            sum += wy[j] * wx[i] * clampedPixel(*m_level, x0 + i, y0 + j)[c];
    return sum;
}

} // namespace Qov
