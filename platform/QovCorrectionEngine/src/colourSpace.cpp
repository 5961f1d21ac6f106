#include "colourSpace.h"

#include <QovCodecs/colourProfile.h>
#include <QovCodecs/workerPool.h>

#include <lcms2.h>

#include <emmintrin.h>
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define QOV_OUTPUT_WIDE
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <list>
#include <mutex>
#include <vector>

namespace Qov {

namespace {

cmsHPROFILE workingProfile()
{
    // Built once; lcms2 profiles are read-only after creation.
    static cmsHPROFILE profile = [] {
        cmsCIExyY white;
        cmsWhitePointFromTemp(&white, 6504);
        const cmsCIExyYTRIPLE primaries = {{0.708, 0.292, 1.0}, {0.170, 0.797, 1.0}, {0.131, 0.046, 1.0}};
        cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
        cmsToneCurve* curves[3] = {linear, linear, linear};
        cmsHPROFILE created = cmsCreateRGBProfile(&white, &primaries, curves);
        cmsFreeToneCurve(linear);
        return created;
    }();
    return profile;
}

// The inverse as the colour library works it out (in double, rounded once); false when singular.
bool invert(const CMatrix3& m, CMatrix3& out)
{
    const auto inverse = Colour::inverse(m);
    if (inverse)
        out = *inverse;
    return inverse.has_value();
}

// Linear RGB -> PCS XYZ (D50) from the colorant tags of a matrix-and-curve RGB profile.
bool colorantMatrix(cmsHPROFILE profile, CMatrix3& m)
{
    const auto* r = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, cmsSigRedColorantTag));
    const auto* g = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, cmsSigGreenColorantTag));
    const auto* b = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, cmsSigBlueColorantTag));
    if (!r || !g || !b)
        return false;
    m = {float(r->X), float(g->X), float(b->X), float(r->Y), float(g->Y),
         float(b->Y), float(r->Z), float(g->Z), float(b->Z)};
    return true;
}

bool isMatrixRgb(cmsHPROFILE profile)
{
    return cmsGetColorSpace(profile) == cmsSigRgbData && cmsIsMatrixShaper(profile);
}

const cmsTagSignature kTrcTags[3] = {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag};

// mask ? a : b, lane by lane.
inline __m128 select(__m128 mask, __m128 a, __m128 b)
{
    return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
}

// Four interleaved RGB pixels (in a, b, c) to one vector per channel.
__attribute__((always_inline)) inline void deinterleave(__m128 a, __m128 b, __m128 c, __m128& r, __m128& g, __m128& bl)
{
    const __m128 r01g1b1 = _mm_shuffle_ps(a, b, _MM_SHUFFLE(1, 0, 3, 0));  // r0 r1 g1 b1
    const __m128 r2g2r3g3 = _mm_shuffle_ps(b, c, _MM_SHUFFLE(2, 1, 3, 2)); // r2 g2 r3 g3
    const __m128 g0g1 = _mm_shuffle_ps(a, b, _MM_SHUFFLE(0, 0, 0, 1));     // g0 r0 g1 g1
    const __m128 b0b1 = _mm_shuffle_ps(a, b, _MM_SHUFFLE(1, 1, 2, 2));     // b0 b0 b1 b1
    r = _mm_shuffle_ps(r01g1b1, r2g2r3g3, _MM_SHUFFLE(2, 0, 1, 0));
    g = _mm_shuffle_ps(g0g1, r2g2r3g3, _MM_SHUFFLE(3, 1, 2, 0));
    bl = _mm_shuffle_ps(b0b1, c, _MM_SHUFFLE(3, 0, 2, 0));
}

// One vector per channel back to four interleaved RGB pixels at out.
__attribute__((always_inline)) inline void interleave(__m128 r, __m128 g, __m128 b, float* out)
{
    const __m128 rgLow = _mm_unpacklo_ps(r, g);                             // r0 g0 r1 g1
    const __m128 rgHigh = _mm_unpackhi_ps(r, g);                            // r2 g2 r3 g3
    const __m128 b0r1 = _mm_shuffle_ps(b, rgLow, _MM_SHUFFLE(2, 2, 0, 0));  // b0 b0 r1 r1
    const __m128 g1b1 = _mm_shuffle_ps(rgLow, b, _MM_SHUFFLE(1, 1, 3, 3));  // g1 g1 b1 b1
    const __m128 b2r3 = _mm_shuffle_ps(b, rgHigh, _MM_SHUFFLE(2, 2, 2, 2)); // b2 b2 r3 r3
    const __m128 g3b3 = _mm_shuffle_ps(rgHigh, b, _MM_SHUFFLE(3, 3, 3, 3)); // g3 g3 b3 b3
    _mm_storeu_ps(out, _mm_shuffle_ps(rgLow, b0r1, _MM_SHUFFLE(2, 0, 1, 0)));
    _mm_storeu_ps(out + 4, _mm_shuffle_ps(g1b1, rgHigh, _MM_SHUFFLE(1, 0, 2, 0)));
    _mm_storeu_ps(out + 8, _mm_shuffle_ps(b2r3, g3b3, _MM_SHUFFLE(2, 0, 2, 0)));
}

#ifdef QOV_OUTPUT_WIDE
// Table entries at and after eight indices: a 64-bit read of each pair (cheaper than two gathers).
__attribute__((target("avx2"), always_inline)) inline void tablePairs(const float* curve, __m256i at, __m256& c0,
                                                                      __m256& c1)
{
    alignas(32) int32_t index[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(index), at);
    __m128 first[2];
    __m128 second[2];
    for (int half = 0; half < 2; ++half) {
        const int* k = index + half * 4;
        // movq through the unaligned 64-bit load: entry i need not sit on an 8-byte boundary.
        auto pair = [curve](int i) {
            return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(curve + i)));
        };
        const __m128 low = _mm_unpacklo_ps(pair(k[0]), pair(k[1]));
        const __m128 high = _mm_unpacklo_ps(pair(k[2]), pair(k[3]));
        first[half] = _mm_movelh_ps(low, high);
        second[half] = _mm_movehl_ps(high, low);
    }
    c0 = _mm256_set_m128(first[1], first[0]);
    c1 = _mm256_set_m128(second[1], second[0]);
}

// The encoding of eight linear values through a table over the float's bits (as in
// COutputConversion::convertRow), with the table reads gathered.
__attribute__((target("avx2"), always_inline)) inline __m256 encodeWide(__m256 linear, const float* curve,
                                                                        float toeSlope, int curveSize, int firstIndex)
{
    const __m256 zero = _mm256_setzero_ps();
    const __m256 one = _mm256_set1_ps(1.f);
    const __m256i bits = _mm256_castps_si256(linear);
    const __m256i index = _mm256_sub_epi32(_mm256_srli_epi32(bits, 16), _mm256_set1_epi32(firstIndex));
    const __m256 toe = _mm256_castsi256_ps(_mm256_cmpgt_epi32(_mm256_setzero_si256(), index));
    const __m256 positive = _mm256_cmp_ps(linear, zero, _CMP_GT_OQ);
    const __m256 table = _mm256_andnot_ps(toe, _mm256_and_ps(positive, _mm256_cmp_ps(linear, one, _CMP_LT_OQ)));
    const __m256i at = _mm256_and_si256(index, _mm256_castps_si256(table));
    __m256 c0, c1;
    tablePairs(curve, at, c0, c1);
    const __m256 fraction = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_and_si256(bits, _mm256_set1_epi32(0xffff))),
                                          _mm256_set1_ps(1.f / 65536.f));
    __m256 result = _mm256_add_ps(c0, _mm256_mul_ps(fraction, _mm256_sub_ps(c1, c0)));
    result = _mm256_blendv_ps(result, _mm256_mul_ps(linear, _mm256_set1_ps(toeSlope)), toe);
    result = _mm256_blendv_ps(result, _mm256_set1_ps(curve[curveSize]), _mm256_cmp_ps(linear, one, _CMP_GE_OQ));
    return _mm256_and_ps(positive, result);
}

// One row of the matrix on eight pixels: m[k] r + m[k + 1] g + m[k + 2] b.
__attribute__((target("avx2"), always_inline)) inline __m256 matrixRowWide(const float* m, __m256 r, __m256 g, __m256 b)
{
    return _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(m[0]), r), _mm256_mul_ps(_mm256_set1_ps(m[1]), g)),
                         _mm256_mul_ps(_mm256_set1_ps(m[2]), b));
}

// Linear -> encoded as COutputConversion::convertRow does, eight pixels at a time, for processors
// with AVX2 (the same operations, so the same values). Returns the pixels done: count rounded down
// to a multiple of eight.
__attribute__((target("avx2"))) uint32_t encodeRowsWide(const float* in, float* out, uint32_t count, const CMatrix3& m,
                                                        const float* const curves[3], const float toeSlope[3],
                                                        int curveSize, int firstIndex)
{
    uint32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const float* p = in + size_t(i) * 3;
        __m128 r0, g0, b0, r1, g1, b1;
        deinterleave(_mm_loadu_ps(p), _mm_loadu_ps(p + 4), _mm_loadu_ps(p + 8), r0, g0, b0);
        deinterleave(_mm_loadu_ps(p + 12), _mm_loadu_ps(p + 16), _mm_loadu_ps(p + 20), r1, g1, b1);
        const __m256 r = _mm256_set_m128(r1, r0);
        const __m256 g = _mm256_set_m128(g1, g0);
        const __m256 b = _mm256_set_m128(b1, b0);
        const __m256 er = encodeWide(matrixRowWide(&m[0], r, g, b), curves[0], toeSlope[0], curveSize, firstIndex);
        const __m256 eg = encodeWide(matrixRowWide(&m[3], r, g, b), curves[1], toeSlope[1], curveSize, firstIndex);
        const __m256 eb = encodeWide(matrixRowWide(&m[6], r, g, b), curves[2], toeSlope[2], curveSize, firstIndex);
        float* q = out + size_t(i) * 3;
        interleave(_mm256_castps256_ps128(er), _mm256_castps256_ps128(eg), _mm256_castps256_ps128(eb), q);
        interleave(_mm256_extractf128_ps(er, 1), _mm256_extractf128_ps(eg, 1), _mm256_extractf128_ps(eb, 1), q + 12);
    }
    return i;
}
#endif

cmsHPROFILE openProfile(const std::vector<uint8_t>& icc)
{
    if (icc.empty())
        return nullptr;
    cmsHPROFILE profile = cmsOpenProfileFromMem(icc.data(), cmsUInt32Number(icc.size()));
    if (profile && cmsGetColorSpace(profile) != cmsSigRgbData) {
        cmsCloseProfile(profile);
        return nullptr;
    }
    return profile;
}

} // namespace

std::vector<uint8_t> workingSpaceIcc()
{
    cmsUInt32Number size = 0;
    std::vector<uint8_t> bytes;
    if (cmsSaveProfileToMem(workingProfile(), nullptr, &size) && size > 0) {
        bytes.resize(size);
        if (cmsSaveProfileToMem(workingProfile(), bytes.data(), &size))
            Codecs::setBuiltInProfileDate(bytes);
        else
            bytes.clear();
    }
    return bytes;
}

std::vector<uint8_t> srgbIcc()
{
    static const std::vector<uint8_t> bytes = Codecs::CColourProfile::srgb().iccBytes();
    return bytes;
}

namespace {

// The conversions of the few profiles a session meets, newest first; the oldest goes when a fifth
// arrives. Built outside the lock: two threads asking at once for a new profile both build it,
// and the first one kept is the one both use.
template <typename TConversion>
class CRecentConversions
{
public:
    template <typename FMake>
    std::shared_ptr<const TConversion> get(const std::vector<uint8_t>& icc, uint32_t bits, FMake&& make)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (auto kept = takeKept(icc, bits))
                return kept;
        }
        std::shared_ptr<const TConversion> conversion = make();
        std::lock_guard<std::mutex> lock(m_mutex);
        // Another thread may have kept the same one meanwhile: one entry a profile.
        if (auto kept = takeKept(icc, bits))
            return kept;
        m_kept.push_front({icc, bits, conversion});
        if (m_kept.size() > kKept)
            m_kept.pop_back();
        return conversion;
    }

private:
    // The kept conversion of `icc` at `bits`, moved to the front; null when none. Under m_mutex.
    std::shared_ptr<const TConversion> takeKept(const std::vector<uint8_t>& icc, uint32_t bits)
    {
        for (auto it = m_kept.begin(); it != m_kept.end(); ++it) {
            if (it->bits == bits && it->icc == icc) {
                m_kept.splice(m_kept.begin(), m_kept, it);
                return m_kept.front().conversion;
            }
        }
        return nullptr;
    }

    struct CEntry
    {
        std::vector<uint8_t> icc;
        uint32_t bits = 0;
        std::shared_ptr<const TConversion> conversion;
    };
    static constexpr size_t kKept = 4;
    std::mutex m_mutex;
    std::list<CEntry> m_kept;
};

// Encoded samples of `Channels` a pixel (gray, RGB, RGBA with alpha ignored) through the per-channel
// tables and the matrix into working-space floats.
template <typename TSample, uint32_t Channels>
void convertMatrixRow(const void* row, const CMatrix3& m, const float* const curves[3], float* out, uint32_t count)
{
    const auto* samples = static_cast<const TSample*>(row);
    for (uint32_t i = 0; i < count; ++i) {
        const TSample* pixel = samples + size_t(i) * Channels;
        const float r = curves[0][pixel[0]];
        const float g = curves[1][pixel[Channels == 1 ? 0 : 1]];
        const float b = curves[2][pixel[Channels == 1 ? 0 : 2]];
        float* target = out + size_t(i) * 3;
        target[0] = m[0] * r + m[1] * g + m[2] * b;
        target[1] = m[3] * r + m[4] * g + m[5] * b;
        target[2] = m[6] * r + m[7] * g + m[8] * b;
    }
}

// The entries of a straight curve (gamma 1: a raw decoded into the linear working space) are their
// inputs; every 256th one is checked against the curve, so a curve that only looks straight is
// evaluated whole.
bool fillStraightCurve(const cmsToneCurve* curve, std::vector<float>& table)
{
    const cmsFloat64Number* params = cmsGetToneCurveParams(curve);
    if (cmsGetToneCurveParametricType(curve) != 1 || !params || params[0] != 1.0)
        return false;
    const size_t last = table.size() - 1;
    for (size_t i = 0; i <= last; ++i)
        table[i] = float(double(i) / double(last));
    const auto holds = [&](size_t i) { return table[i] == cmsEvalToneCurveFloat(curve, table[i]); };
    for (size_t i = 0; i < last; i += 256)
        if (!holds(i))
            return false;
    return holds(last);
}

// table[i] = curve(i / (size - 1)); a 16-bit table is 65536 evaluations, each a pow() or so, shared
// out over the workers.
void fillCurveTable(const cmsToneCurve* curve, std::vector<float>& table)
{
    if (fillStraightCurve(curve, table))
        return;
    constexpr size_t kEntriesPerTask = 4096;
    const size_t entries = table.size();
    float* values = table.data();
    const std::function<bool(int)> fill = [&](int task) {
        const size_t end = std::min(entries, size_t(task + 1) * kEntriesPerTask);
        for (size_t i = size_t(task) * kEntriesPerTask; i < end; ++i)
            values[i] = cmsEvalToneCurveFloat(curve, float(double(i) / double(entries - 1)));
        return true;
    };
    Codecs::runOnWorkers(int((entries + kEntriesPerTask - 1) / kEntriesPerTask), fill);
}

template <typename TSample>
void convertMatrixRows(const void* row, uint32_t channels, const CMatrix3& m, const float* const curves[3], float* out,
                       uint32_t count)
{
    if (channels == 1)
        convertMatrixRow<TSample, 1>(row, m, curves, out, count);
    else if (channels == 3)
        convertMatrixRow<TSample, 3>(row, m, curves, out, count);
    else
        convertMatrixRow<TSample, 4>(row, m, curves, out, count);
}

} // namespace

CInputConversion::CInputConversion(const std::vector<uint8_t>& iccBytes, uint32_t bitsPerSample)
    : m_bits(bitsPerSample > 8 ? 16 : 8)
{
    cmsHPROFILE profile = openProfile(iccBytes);
    if (!profile) {
        m_fallback = true;
        profile = openProfile(srgbIcc());
    }
    if (!profile)
        return;
    CMatrix3 working{};
    CMatrix3 workingInverse{};
    CMatrix3 source{};
    if (isMatrixRgb(profile) && colorantMatrix(workingProfile(), working) && invert(working, workingInverse)
        && colorantMatrix(profile, source)) {
        m_matrix = Colour::multiply(workingInverse, source);
        const size_t entries = m_bits == 8 ? 256 : 65536;
        m_valid = true;
        const cmsToneCurve* read[3] = {};
        for (int c = 0; c < 3; ++c) {
            const auto* curve = static_cast<const cmsToneCurve*>(cmsReadTag(profile, kTrcTags[c]));
            read[c] = curve;
            if (!curve) {
                m_valid = false;
                break;
            }
            // Channels whose tags are linked to one curve (most profiles, the working space's
            // among them) share its table: a 16-bit table takes 65536 evaluations, each a pow(),
            // on the way from a raw's decode to its render.
            if (c > 0 && curve == read[c - 1]) {
                m_curves[c] = m_curves[c - 1];
                continue;
            }
            m_curves[c].resize(entries);
            fillCurveTable(curve, m_curves[c]);
        }
    }
    if (!m_valid) {
        m_transform = cmsCreateTransform(profile, m_bits == 8 ? TYPE_RGB_8 : TYPE_RGB_16, workingProfile(),
                                         TYPE_RGB_FLT, INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE);
        m_valid = m_transform != nullptr;
    }
    cmsCloseProfile(profile);
}

std::shared_ptr<const CInputConversion> CInputConversion::shared(const std::vector<uint8_t>& iccBytes,
                                                                uint32_t bitsPerSample)
{
    static CRecentConversions<CInputConversion> recent;
    const uint32_t bits = bitsPerSample > 8 ? 16 : 8;
    return recent.get(iccBytes, bits, [&] { return std::make_shared<const CInputConversion>(iccBytes, bits); });
}

CInputConversion::~CInputConversion()
{
    if (m_transform)
        cmsDeleteTransform(static_cast<cmsHTRANSFORM>(m_transform));
}

void CInputConversion::convertRow(const uint8_t* samples, uint32_t channels, float* out, uint32_t count) const
{
    const auto* wide = reinterpret_cast<const uint16_t*>(samples);
    auto sample = [&](uint32_t index) -> uint32_t { return m_bits == 8 ? samples[index] : wide[index]; };
    if (m_transform) {
        // lcms2 wants interleaved RGB: expand gray and drop alpha in small batches.
        uint16_t staging[3 * 256];
        for (uint32_t start = 0; start < count; start += 256) {
            const uint32_t n = std::min<uint32_t>(256, count - start);
            for (uint32_t i = 0; i < n; ++i)
                for (uint32_t c = 0; c < 3; ++c) {
                    const uint32_t v = sample((start + i) * channels + (channels == 1 ? 0 : c));
                    if (m_bits == 8)
                        reinterpret_cast<uint8_t*>(staging)[i * 3 + c] = uint8_t(v);
                    else
                        staging[i * 3 + c] = uint16_t(v);
                }
            cmsDoTransform(static_cast<cmsHTRANSFORM>(m_transform), staging, out + size_t(start) * 3, n);
        }
        return;
    }
    const float* const curves[3] = {m_curves[0].data(), m_curves[1].data(), m_curves[2].data()};
    // One loop per layout, so the per-sample choices are made once a row (the same arithmetic).
    if (m_bits == 8)
        convertMatrixRows<uint8_t>(samples, channels, m_matrix, curves, out, count);
    else
        convertMatrixRows<uint16_t>(wide, channels, m_matrix, curves, out, count);
}

std::shared_ptr<const COutputConversion> COutputConversion::shared(const std::vector<uint8_t>& iccBytes)
{
    static CRecentConversions<COutputConversion> recent;
    return recent.get(iccBytes, 0, [&] { return std::make_shared<const COutputConversion>(iccBytes); });
}

COutputConversion::COutputConversion(const std::vector<uint8_t>& iccBytes)
{
    cmsHPROFILE profile = openProfile(iccBytes);
    if (!profile)
        return;
    m_icc = iccBytes;
    CMatrix3 working{};
    CMatrix3 target{};
    CMatrix3 targetInverse{};
    if (isMatrixRgb(profile) && colorantMatrix(workingProfile(), working) && colorantMatrix(profile, target)
        && invert(target, targetInverse)) {
        m_matrix = Colour::multiply(targetInverse, working);
        m_valid = true;
        const cmsToneCurve* read[3] = {};
        for (int c = 0; c < 3 && m_valid; ++c) {
            const auto* curve = static_cast<const cmsToneCurve*>(cmsReadTag(profile, kTrcTags[c]));
            read[c] = curve;
            // Channels linked to one curve share its reversal (building one samples it thousands of times).
            if (curve && c > 0 && curve == read[c - 1]) {
                m_curves[c] = m_curves[c - 1];
                m_toeSlope[c] = m_toeSlope[c - 1];
                continue;
            }
            cmsToneCurve* reversed = curve ? cmsReverseToneCurve(curve) : nullptr;
            if (!reversed) {
                m_valid = false;
                break;
            }
            m_curves[c].resize(kCurveSize + 1);
            for (int i = 0; i <= kCurveSize; ++i) {
                const uint32_t bits = uint32_t(i + ((127 - kOctaves) << 7)) << 16;
                float linear = 0;
                std::memcpy(&linear, &bits, sizeof(linear));
                m_curves[c][size_t(i)] = std::clamp(cmsEvalToneCurveFloat(reversed, linear), 0.f, 1.f);
            }
            m_toeSlope[c] = m_curves[c][0] * float(1 << kOctaves);
            cmsFreeToneCurve(reversed);
        }
    }
    if (!m_valid) {
        m_transform = cmsCreateTransform(workingProfile(), TYPE_RGB_FLT, profile, TYPE_RGB_FLT, INTENT_PERCEPTUAL,
                                         cmsFLAGS_NOCACHE);
        m_valid = m_transform != nullptr;
    }
    cmsCloseProfile(profile);
}

COutputConversion::~COutputConversion()
{
    if (m_transform)
        cmsDeleteTransform(static_cast<cmsHTRANSFORM>(m_transform));
}

void COutputConversion::convertRow(const float* in, float* out, uint32_t count) const
{
    if (m_transform) {
        if (in == out) {
            // In place (a band of the renderer): lcms2 reads from a copy of the row.
            thread_local std::vector<float> t_row;
            t_row.assign(in, in + size_t(count) * 3);
            in = t_row.data();
        }
        cmsDoTransform(static_cast<cmsHTRANSFORM>(m_transform), in, out, count);
        for (uint32_t i = 0; i < count * 3; ++i)
            out[i] = std::clamp(out[i], 0.f, 1.f);
        return;
    }
    const CMatrix3& m = m_matrix;
    const float* curves[3] = {m_curves[0].data(), m_curves[1].data(), m_curves[2].data()};
    // Linear -> encoded through the table over the float's bits (see kOctaves).
    auto encode = [&](int channel, float linear) -> float {
        if (!(linear > 0.f))
            return 0.f;
        if (linear >= 1.f)
            return curves[channel][kCurveSize];
        uint32_t bits = 0;
        std::memcpy(&bits, &linear, sizeof(bits));
        const int index = int(bits >> 16) - ((127 - kOctaves) << 7);
        if (index < 0)
            return linear * m_toeSlope[channel];
        const float fraction = float(bits & 0xffffu) * (1.f / 65536.f);
        const float* curve = curves[channel];
        return curve[index] + fraction * (curve[index + 1] - curve[index]);
    };
    // Four pixels at a time: the same operations as encode() on four lanes, only the table reads
    // one lane at a time.
    const __m128i firstIndex = _mm_set1_epi32((127 - kOctaves) << 7);
    const __m128i fractionBits = _mm_set1_epi32(0xffff);
    const __m128 fractionScale = _mm_set1_ps(1.f / 65536.f);
    const __m128 zero = _mm_setzero_ps();
    const __m128 one = _mm_set1_ps(1.f);
    auto encode4 = [&](int channel, __m128 linear) -> __m128 {
        const __m128i bits = _mm_castps_si128(linear);
        const __m128i index = _mm_sub_epi32(_mm_srli_epi32(bits, 16), firstIndex);
        const __m128i toe = _mm_cmplt_epi32(index, _mm_setzero_si128());
        const __m128 table = _mm_andnot_ps(_mm_castsi128_ps(toe),
                                           _mm_and_ps(_mm_cmpgt_ps(linear, zero), _mm_cmplt_ps(linear, one)));
        alignas(16) int32_t at[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(at), _mm_and_si128(index, _mm_castps_si128(table)));
        const float* curve = curves[channel];
        auto pair = [&](int lane) {
            return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(curve + at[lane])));
        };
        const __m128 low = _mm_unpacklo_ps(pair(0), pair(1));  // c0[0] c0[1] c1[0] c1[1]
        const __m128 high = _mm_unpacklo_ps(pair(2), pair(3)); // c0[2] c0[3] c1[2] c1[3]
        const __m128 c0 = _mm_movelh_ps(low, high);
        const __m128 c1 = _mm_movehl_ps(high, low);
        const __m128 fraction = _mm_mul_ps(_mm_cvtepi32_ps(_mm_and_si128(bits, fractionBits)), fractionScale);
        __m128 result = _mm_add_ps(c0, _mm_mul_ps(fraction, _mm_sub_ps(c1, c0)));
        result = select(_mm_castsi128_ps(toe), _mm_mul_ps(linear, _mm_set1_ps(m_toeSlope[channel])), result);
        result = select(_mm_cmpge_ps(linear, one), _mm_set1_ps(curve[kCurveSize]), result);
        return _mm_and_ps(_mm_cmpgt_ps(linear, zero), result);
    };
    const __m128 m0 = _mm_set1_ps(m[0]), m1 = _mm_set1_ps(m[1]), m2 = _mm_set1_ps(m[2]);
    const __m128 m3 = _mm_set1_ps(m[3]), m4 = _mm_set1_ps(m[4]), m5 = _mm_set1_ps(m[5]);
    const __m128 m6 = _mm_set1_ps(m[6]), m7 = _mm_set1_ps(m[7]), m8 = _mm_set1_ps(m[8]);
    uint32_t i = 0;
#ifdef QOV_OUTPUT_WIDE
    static const bool wide = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    if (wide)
        i = encodeRowsWide(in, out, count, m, curves, m_toeSlope, kCurveSize, (127 - kOctaves) << 7);
#endif
    for (; i + 4 <= count; i += 4) {
        const float* p = in + size_t(i) * 3;
        __m128 r, g, b;
        deinterleave(_mm_loadu_ps(p), _mm_loadu_ps(p + 4), _mm_loadu_ps(p + 8), r, g, b);
        const __m128 er = encode4(0, _mm_add_ps(_mm_add_ps(_mm_mul_ps(m0, r), _mm_mul_ps(m1, g)), _mm_mul_ps(m2, b)));
        const __m128 eg = encode4(1, _mm_add_ps(_mm_add_ps(_mm_mul_ps(m3, r), _mm_mul_ps(m4, g)), _mm_mul_ps(m5, b)));
        const __m128 eb = encode4(2, _mm_add_ps(_mm_add_ps(_mm_mul_ps(m6, r), _mm_mul_ps(m7, g)), _mm_mul_ps(m8, b)));
        float* q = out + size_t(i) * 3;
        interleave(er, eg, eb, q);
    }
    for (; i < count; ++i) {
        const float* p = in + size_t(i) * 3;
        const float r = p[0], g = p[1], b = p[2];
        float* q = out + size_t(i) * 3;
        q[0] = encode(0, m[0] * r + m[1] * g + m[2] * b);
        q[1] = encode(1, m[3] * r + m[4] * g + m[5] * b);
        q[2] = encode(2, m[6] * r + m[7] * g + m[8] * b);
    }
}

} // namespace Qov
