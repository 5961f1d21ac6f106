#pragma once

// Interleaved RGB rows to and from separate red, green and blue rows. Pixel
// loops vectorise far better over separate rows than over interleaved
// pixels, so the operations split a row, work on the planes (which stay in
// the first-level cache) and join it again.

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Qov {

// Splits `count` interleaved pixels into three rows.
inline void splitRgb(const float* src, float* __restrict r, float* __restrict g, float* __restrict b, int count)
{
    int x = 0;
#if defined(__SSE2__)
    for (; x + 4 <= count; x += 4) {
        const __m128 p0 = _mm_loadu_ps(src + 3 * x);     // r0 g0 b0 r1
        const __m128 p1 = _mm_loadu_ps(src + 3 * x + 4); // g1 b1 r2 g2
        const __m128 p2 = _mm_loadu_ps(src + 3 * x + 8); // b2 r3 g3 b3
        const __m128 reds = _mm_shuffle_ps(p0, _mm_shuffle_ps(p1, p2, _MM_SHUFFLE(1, 1, 2, 2)),
                                           _MM_SHUFFLE(2, 0, 3, 0));
        const __m128 greens = _mm_shuffle_ps(_mm_shuffle_ps(p0, p1, _MM_SHUFFLE(0, 0, 1, 1)),
                                             _mm_shuffle_ps(p1, p2, _MM_SHUFFLE(2, 2, 3, 3)), _MM_SHUFFLE(2, 0, 2, 0));
        const __m128 blues = _mm_shuffle_ps(_mm_shuffle_ps(p0, p1, _MM_SHUFFLE(1, 1, 2, 2)),
                                            _mm_shuffle_ps(p2, p2, _MM_SHUFFLE(3, 3, 0, 0)), _MM_SHUFFLE(2, 0, 2, 0));
        _mm_storeu_ps(r + x, reds);
        _mm_storeu_ps(g + x, greens);
        _mm_storeu_ps(b + x, blues);
    }
#endif
    for (; x < count; ++x) {
        r[x] = src[3 * x];
        g[x] = src[3 * x + 1];
        b[x] = src[3 * x + 2];
    }
}

// Writes three rows as `count` interleaved pixels.
inline void joinRgb(const float* __restrict r, const float* __restrict g, const float* __restrict b, float* dst,
                    int count)
{
    int x = 0;
#if defined(__SSE2__)
    for (; x + 4 <= count; x += 4) {
        const __m128 reds = _mm_loadu_ps(r + x);
        const __m128 greens = _mm_loadu_ps(g + x);
        const __m128 blues = _mm_loadu_ps(b + x);
        const __m128 p0 = _mm_shuffle_ps(_mm_shuffle_ps(reds, greens, _MM_SHUFFLE(0, 0, 0, 0)),
                                         _mm_shuffle_ps(blues, reds, _MM_SHUFFLE(1, 1, 0, 0)), _MM_SHUFFLE(2, 0, 2, 0));
        const __m128 p1 = _mm_shuffle_ps(_mm_shuffle_ps(greens, blues, _MM_SHUFFLE(1, 1, 1, 1)),
                                         _mm_shuffle_ps(reds, greens, _MM_SHUFFLE(2, 2, 2, 2)),
                                         _MM_SHUFFLE(2, 0, 2, 0));
        const __m128 p2 = _mm_shuffle_ps(_mm_shuffle_ps(blues, reds, _MM_SHUFFLE(3, 3, 2, 2)),
                                         _mm_shuffle_ps(greens, blues, _MM_SHUFFLE(3, 3, 3, 3)),
                                         _MM_SHUFFLE(2, 0, 2, 0));
        _mm_storeu_ps(dst + 3 * x, p0);
        _mm_storeu_ps(dst + 3 * x + 4, p1);
        _mm_storeu_ps(dst + 3 * x + 8, p2);
    }
#endif
    for (; x < count; ++x) {
        dst[3 * x] = r[x];
        dst[3 * x + 1] = g[x];
        dst[3 * x + 2] = b[x];
    }
}

// Asks for the cache lines of a row of `count` interleaved pixels.
inline void prefetchRow(const float* src, int count)
{
    const char* begin = reinterpret_cast<const char*>(src);
    const std::size_t bytes = std::size_t(count) * 3 * sizeof(float);
    for (std::size_t offset = 0; offset < bytes; offset += 64)
        __builtin_prefetch(begin + offset);
}

} // namespace Qov
