#pragma once

// Small helpers shared by the film operations: transfer functions, luminance,
// position hashes, the parameter reader and tile addressing. Internal.

#include <QovPixelOperation/parameterReader.h>
#include <QovPixelOperation/pixelOperation.h>

#include <Qov/Dictionary.h>
#include <Qov/Value.h>

#include <QovColour/srgbTransfer.h>
#include <QovColour/workingSpace.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Loops over rows that vectorise get a second build for processors with
// AVX2, chosen when the library loads: eight lanes at once, the same results
// (no FMA contraction).
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define QOV_FILM_PASS __attribute__((target_clones("avx2", "default")))
#else
#define QOV_FILM_PASS
#endif

namespace Qov::Film::Detail {

// The working space's luminance (linear BT.2020) and the sRGB curve, the colour library's.
using Qov::Colour::luminance;

inline float encodeSrgb(float x)
{
    return Qov::Colour::srgbEncode(x);
}

inline float decodeSrgb(float v)
{
    return Qov::Colour::srgbDecode(v);
}

// 2^x for |x| below 126, within 2e-7 relative of std::exp2 and written
// without library calls or branches, so loops that use it vectorise.
inline float fastExp2(float x)
{
    x = std::clamp(x, -126.f, 126.f);
    // x = n + f with n whole and f in [-0.5, 0.5]; 2^f = e^(f ln 2) by its
    // series to the sixth power (remainder below 1.3e-7).
    const int n = int(x + (x >= 0.f ? 0.5f : -0.5f));
    const float g = (x - float(n)) * 0.69314718f;
    const float p =
        1.f + g * (1.f + g * (0.5f + g * (1.f / 6.f + g * (1.f / 24.f + g * (1.f / 120.f + g * (1.f / 720.f))))));
    const uint32_t bits = uint32_t(n + 127) << 23;
    float scale;
    std::memcpy(&scale, &bits, sizeof scale);
    return p * scale;
}

// Encoded value of linear x through a 4096-entry table (x clamped to 0..1).
class CEncodeTable
{
public:
    CEncodeTable()
    {
        for (int i = 0; i <= kSize; ++i)
            m_table[i] = encodeSrgb(float(i) / kSize);
    }
    float operator()(float x) const
    {
        const float p = std::clamp(x, 0.f, 1.f) * kSize;
        const int i = std::min(int(p), kSize - 1);
        const float f = p - float(i);
        return m_table[i] + f * (m_table[i + 1] - m_table[i]);
    }

private:
    static constexpr int kSize = 4096;
    float m_table[kSize + 1];
};

extern const CEncodeTable g_encodeTable;
inline const CEncodeTable& encodeTable()
{
    return g_encodeTable;
}

// A well-mixed 32-bit hash of a position, a layer and a seed.
inline uint32_t hashPosition(int32_t x, int32_t y, uint32_t layer, uint32_t seed)
{
    uint32_t h = seed * 0x9E3779B9u ^ layer * 0x85EBCA6Bu;
    h ^= uint32_t(x) * 0xC2B2AE35u;
    h = (h ^ (h >> 15)) * 0x2C1B3C6Du;
    h ^= uint32_t(y) * 0x27D4EB2Fu;
    h = (h ^ (h >> 13)) * 0x297A2D39u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

// Approximately Gaussian value of unit variance from a hash (sum of four
// uniform bytes, centred and scaled).
inline float gaussianFromHash(uint32_t h)
{
    const int sum = int(h & 0xFF) + int((h >> 8) & 0xFF) + int((h >> 16) & 0xFF) + int(h >> 24);
    // four uniforms on 0..255: mean 510, variance 4 * (256^2 - 1) / 12
    return float(sum - 510) * (1.f / 147.79f);
}

// The engine's one parameter reader (missing key: the table's default;
// clamped(): the table's range).
using Qov::Parameters::clamped;
using Qov::Parameters::flag;
using Qov::Parameters::number;
using Qov::Parameters::text;

// Reads a number list into out (up to n values); false when it is not a list
// of n numbers.
bool readNumbers(const Qov::Value& value, float* out, int n);

// Reads a whole text file; false when it cannot be read or exceeds maxBytes.
bool readTextFile(const std::string& path, std::string& text, size_t maxBytes);

// The pixel of a tile at (x, y) in the tile's own coordinates.
inline float* pixelAt(const CTileView& tile, int x, int y)
{
    return tile.rgb + std::ptrdiff_t(y) * tile.strideFloats + std::ptrdiff_t(x) * 3;
}

// Bilinear taps along one axis of an asset image, placed as
// CAssetImage::sample places them: the two neighbouring pixels (as offsets
// in bytes, stride bytes per pixel along the axis) and the weight of the
// second. Operations whose asset axes each follow one output axis compute
// them once per column and once per row.
struct CAxisTap
{
    int first = 0, second = 0;
    float weight = 0.f;
};

inline CAxisTap axisTap(float pos, int length, int stride)
{
    const float p = std::clamp(pos - 0.5f, 0.f, float(length - 1));
    const int i0 = std::min(int(p), length - 1);
    const int i1 = std::min(i0 + 1, length - 1);
    return {i0 * stride, i1 * stride, p - float(i0)};
}

#if defined(__SSE2__)
// Bilinear values of the four channels at the taps, with the same arithmetic
// as CAssetImage::sample, in one register.
inline __m128 sampleTapsSse(const uint8_t* pixels, const CAxisTap& tx, const CAxisTap& ty)
{
    auto load = [](const uint8_t* p) {
        int32_t v;
        std::memcpy(&v, p, sizeof v);
        const __m128i zero = _mm_setzero_si128();
        return _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(v), zero), zero);
    };
    const __m128i a = load(pixels + tx.first + ty.first), b = load(pixels + tx.second + ty.first);
    const __m128i d = load(pixels + tx.first + ty.second), e = load(pixels + tx.second + ty.second);
    const __m128 wx = _mm_set1_ps(tx.weight), wy = _mm_set1_ps(ty.weight);
    const __m128 top = _mm_add_ps(_mm_cvtepi32_ps(a), _mm_mul_ps(wx, _mm_cvtepi32_ps(_mm_sub_epi32(b, a))));
    const __m128 bottom = _mm_add_ps(_mm_cvtepi32_ps(d), _mm_mul_ps(wx, _mm_cvtepi32_ps(_mm_sub_epi32(e, d))));
    return _mm_add_ps(top, _mm_mul_ps(wy, _mm_sub_ps(bottom, top)));
}

// fastExp2 on four values, with the same arithmetic.
inline __m128 fastExp2Sse(__m128 x)
{
    x = _mm_min_ps(_mm_max_ps(x, _mm_set1_ps(-126.f)), _mm_set1_ps(126.f));
    const __m128 half = _mm_or_ps(_mm_and_ps(_mm_cmpge_ps(x, _mm_setzero_ps()), _mm_set1_ps(0.5f)),
                                  _mm_andnot_ps(_mm_cmpge_ps(x, _mm_setzero_ps()), _mm_set1_ps(-0.5f)));
    const __m128i n = _mm_cvttps_epi32(_mm_add_ps(x, half));
    const __m128 g = _mm_mul_ps(_mm_sub_ps(x, _mm_cvtepi32_ps(n)), _mm_set1_ps(0.69314718f));
    __m128 p = _mm_add_ps(_mm_set1_ps(1.f / 120.f), _mm_mul_ps(g, _mm_set1_ps(1.f / 720.f)));
    p = _mm_add_ps(_mm_set1_ps(1.f / 24.f), _mm_mul_ps(g, p));
    p = _mm_add_ps(_mm_set1_ps(1.f / 6.f), _mm_mul_ps(g, p));
    p = _mm_add_ps(_mm_set1_ps(0.5f), _mm_mul_ps(g, p));
    p = _mm_add_ps(_mm_set1_ps(1.f), _mm_mul_ps(g, p));
    p = _mm_add_ps(_mm_set1_ps(1.f), _mm_mul_ps(g, p));
    const __m128i bits = _mm_slli_epi32(_mm_add_epi32(n, _mm_set1_epi32(127)), 23);
    return _mm_mul_ps(p, _mm_castsi128_ps(bits));
}
#endif

// Bilinear values of the four channels at the taps, with the same arithmetic
// as CAssetImage::sample, each rounded to its nearest code (0..255): the
// codes of channels 0..3 in bytes 0..3 of the result. `last` receives the
// fourth channel's value unrounded. SSE2 computes the four channels in one
// register.
inline uint32_t sampleTaps(const uint8_t* pixels, const CAxisTap& tx, const CAxisTap& ty, float& last)
{
#if defined(__SSE2__)
    const __m128 value = sampleTapsSse(pixels, tx, ty);
    last = _mm_cvtss_f32(_mm_shuffle_ps(value, value, _MM_SHUFFLE(3, 3, 3, 3)));
    // The packs saturate to 0..255 as the clamp of the scalar form does.
    const __m128i code = _mm_cvttps_epi32(_mm_add_ps(value, _mm_set1_ps(0.5f)));
    const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(code, code), _mm_setzero_si128());
    return uint32_t(_mm_cvtsi128_si32(packed));
#else
    const uint8_t* a = pixels + tx.first + ty.first;
    const uint8_t* b = pixels + tx.second + ty.first;
    const uint8_t* d = pixels + tx.first + ty.second;
    const uint8_t* e = pixels + tx.second + ty.second;
    uint32_t codes = 0;
    for (int c = 0; c < 4; ++c) {
        const float top = float(a[c]) + tx.weight * float(b[c] - a[c]);
        const float bottom = float(d[c]) + tx.weight * float(e[c] - d[c]);
        const float value = top + ty.weight * (bottom - top);
        codes |= uint32_t(std::clamp(int(value + 0.5f), 0, 255)) << (8 * c);
        last = value;
    }
    return codes;
#endif
}

// Offset of `out` inside `in`, in pixels of `in`.
inline int offsetX(const CTileView& in, const CTileView& out)
{
    return out.originX - in.originX;
}
inline int offsetY(const CTileView& in, const CTileView& out)
{
    return out.originY - in.originY;
}

// Copies the pixels of `in` at the positions of `out` (nothing when in place):
// what an asset operation writes when its asset no longer decodes.
inline void copyThrough(const CTileView& in, CTileView& out)
{
    const int dx = offsetX(in, out), dy = offsetY(in, out);
    for (int y = 0; y < out.height; ++y) {
        const float* src = pixelAt(in, dx, y + dy);
        float* dst = pixelAt(out, 0, y);
        if (src != dst)
            std::memmove(dst, src, size_t(std::max(0, out.width)) * 3 * sizeof(float));
    }
}

// Full-resolution x of the centre of each column of `out`, times `factor`.
// The horizontal position depends on the column alone, so operations that
// sample an asset compute it once per tile. The buffer is the calling
// thread's own and is overwritten by the next call.
inline const float* columnPositions(const CTileView& out, float factor = 1.f)
{
    thread_local std::vector<float> columns;
    if (columns.size() < size_t(std::max(0, out.width)))
        columns.resize(size_t(out.width));
    for (int x = 0; x < out.width; ++x)
        columns[size_t(x)] = float((out.originX + x + 0.5) / out.scale) * factor;
    return columns.data();
}

// tapOf(position) for each column of `out`, the position as
// columnPositions(out, factor) gives it: the bilinear taps of an asset axis
// that follows the columns, once per tile. The buffer is the calling
// thread's own and is overwritten by the next call.
template <typename TapOf>
const CAxisTap* tapsOfColumns(const CTileView& out, float factor, TapOf&& tapOf)
{
    thread_local std::vector<CAxisTap> taps;
    if (taps.size() < size_t(std::max(0, out.width)))
        taps.resize(size_t(out.width));
    const float* columns = columnPositions(out, factor);
    for (int x = 0; x < out.width; ++x)
        taps[size_t(x)] = tapOf(columns[size_t(x)]);
    return taps.data();
}

// Walks `out` for an asset sampled through per-column and per-row taps:
// rowTapOf(position of the row, as columnPositions() places columns) gives
// each row's tap once, and pixel(src, dst, tapX, tapY) gets each pixel's
// input and output with the asset's x and y taps, the column giving x when
// columnGivesX and y otherwise.
template <typename RowTapOf, typename PixelFunction>
void forEachAssetTap(const CTileView& in, const CTileView& out, const CAxisTap* columnTaps, bool columnGivesX,
                     RowTapOf&& rowTapOf, PixelFunction&& pixel)
{
    const int dx = offsetX(in, out), dy = offsetY(in, out);
    for (int y = 0; y < out.height; ++y) {
        const CAxisTap row = rowTapOf(float((out.originY + y + 0.5) / out.scale));
        const float* src = pixelAt(in, dx, y + dy);
        float* dst = pixelAt(out, 0, y);
        for (int x = 0; x < out.width; ++x, src += 3, dst += 3) {
            const CAxisTap& column = columnTaps[size_t(x)];
            pixel(src, dst, columnGivesX ? column : row, columnGivesX ? row : column);
        }
    }
}

} // namespace Qov::Film::Detail
