#include <QovFilmOps/grainOperation.h>
#include <QovPixelOperation/operationRegistry.h>

#include "filmMath.h"

#include <QovTileSupport/rgbPlanes.h>

#include <cmath>
#include <vector>

namespace Qov::Film {

using namespace Detail;

namespace {

// Spacing of the noise lattice for a Gaussian low-pass of standard deviation
// sigma: a cubic B-spline lattice of spacing 1.73 sigma has the same
// correlation length.
constexpr float kLatticePerSigma = 1.7320508f;

inline void bsplineWeights(float t, float w[4])
{
    const float t2 = t * t, t3 = t2 * t;
    w[0] = (1.f - 3.f * t + 3.f * t2 - t3) / 6.f;
    w[1] = (4.f - 6.f * t2 + 3.f * t3) / 6.f;
    w[2] = (1.f + 3.f * t + 3.f * t2 - 3.f * t3) / 6.f;
    w[3] = t3 / 6.f;
}

// Lattice values of one lattice row (columns firstColumn onwards). Integer
// hashing is most of the grain's cost; the AVX2 build multiplies eight
// 32-bit lanes at once.
QOV_FILM_PASS
void latticeRow(float* values, int firstColumn, int count, int row, uint32_t layer, uint32_t seed)
{
    for (int k = 0; k < count; ++k)
        values[k] = gaussianFromHash(hashPosition(firstColumn + k, row, layer, seed));
}

// White noise for grain finer than a pixel, at positions fx0 + x * dfx.
QOV_FILM_PASS
void whiteNoiseRow(float* row, int width, float fx0, float dfx, int iy, uint32_t layer, uint32_t seed, float amplitude)
{
    for (int x = 0; x < width; ++x) {
        // floor without a library call, so the loop vectorises
        const float position = fx0 + dfx * float(x) + 0.5f;
        int ix = int(position);
        ix -= float(ix) > position ? 1 : 0;
        row[x] = amplitude * gaussianFromHash(hashPosition(ix, iy, layer, seed));
    }
}

// The grain's strength at each pixel's tone: luminance, its encoded value
// and the response read from the table.
void strengthRow(const float* __restrict r, const float* __restrict g, const float* __restrict b,
                 float* __restrict strength, int width, const float* __restrict response, int lastEntry, float amount)
{
    const float last = float(lastEntry + 1);
    for (int x = 0; x < width; ++x) {
        const float p = encodeTable()(luminance(r[x], g[x], b[x])) * last;
        const int i = std::min(int(p), lastEntry);
        strength[x] = amount * (response[i] + (p - float(i)) * (response[i + 1] - response[i]));
    }
}

// Mono grain: one gain per pixel on all three channels.
QOV_FILM_PASS
void monoGrainRow(const float* __restrict strength, const float* __restrict noise, float* __restrict r,
                  float* __restrict g, float* __restrict b, int width)
{
    for (int x = 0; x < width; ++x) {
        const float gain = fastExp2(strength[x] * noise[x]);
        r[x] *= gain;
        g[x] *= gain;
        b[x] *= gain;
    }
}

// Colour grain on one channel: the common field and the channel's own.
QOV_FILM_PASS
void colourGrainRow(const float* __restrict strength, const float* __restrict noise, const float* __restrict own,
                    float common, float chroma, float channel, float* __restrict v, int width)
{
    for (int x = 0; x < width; ++x) {
        const float value = common * noise[x] + chroma * own[x];
        v[x] *= fastExp2(strength[x] * channel * value);
    }
}

} // namespace

CGrainOperation::CGrainOperation(std::string grainDataPath, std::string looksPath)
    : m_grainDataPath(std::move(grainDataPath))
    , m_looksPath(std::move(looksPath))
{
}

void CGrainOperation::setDataPaths(const std::string& grainDataPath, const std::string& looksPath)
{
    m_grainDataPath = grainDataPath;
    m_looksPath = looksPath;
    m_spGrain.reset();
    m_spLooks.reset();
}

bool CGrainOperation::prepare(const Qov::Dictionary& params, const CImageInfo& info)
{
    m_amountEv = 0.f;
    m_filmId.clear();
    m_lastError.clear();
    std::string type = text(params, "GrainType");
    const double intensity = number(params, "GrainIntensity") / 100.;
    if (!flag(params, "GrainActive") || type.empty() || intensity <= 0.)
        return true;
    if (!m_spGrain) {
        m_spGrain = CGrainData::shared(m_grainDataPath, &m_lastError);
        if (!m_spGrain)
            return false;
    }
    if (!m_spLooks && !m_looksPath.empty())
        m_spLooks = CFilmLooks::shared(m_looksPath, nullptr);
    m_lastError.clear();

    // The picture's rendering decides whether it is black and white, and
    // gives its grain when the grain follows the rendering.
    const std::string rendering = flag(params, "ColorRenderingActive") ? text(params, "ColorRenderingType")
                                                                       : std::string();
    const CFilmLook* renderingLook = m_spLooks ? m_spLooks->find(rendering) : nullptr;
    if (type == "CurrentColorRendering")
        type = rendering;

    const CGrainFilm* film = m_spGrain->film(type);
    float sizeUm = film ? film->sizeUm : 0.f;
    float roughness = film ? film->roughness : 0.f;
    if (!film) {
        const CFilmLook* look = m_spLooks ? m_spLooks->find(type) : nullptr;
        if (look)
            film = m_spGrain->film(look->grainFilm);
        if (film) {
            sizeUm = look->grainSizeUm > 0.f ? look->grainSizeUm : film->sizeUm;
            roughness = std::clamp(look->grainRoughness, 0.f, 1.f);
        }
    }
    if (!film) {
        film = m_spGrain->film("Original");
        sizeUm = film->sizeUm;
        roughness = film->roughness;
    }

    const CGrainFormat* format = m_spGrain->format(text(params, "GrainFilmFormat"));
    if (!format)
        format = m_spGrain->format("24x36");
    double longSideMm = format ? format->longSideMm : 36.;
    if (format && format->custom)
        longSideMm /= clamped(params, "GrainSize");
    const double longSidePx = std::max(info.fullWidth, info.fullHeight);
    m_grainPx = sizeUm / 1000. / longSideMm * longSidePx;

    m_filmId = film->id;
    m_roughness = roughness;
    m_monoGrain = film->mono || (renderingLook && renderingLook->mono)
                  || (flag(params, "ColorModeActive") && flag(params, "BlackAndWhiteActive"));
    m_chroma = m_monoGrain ? 0.f : film->chroma;
    for (int i = 0; i < 3; ++i)
        m_channels[i] = m_monoGrain ? 1.f : film->channels[i];
    for (int k = 0; k < int(m_response.size()); ++k) {
        const float p = float(k) / float(m_response.size() - 1) * 8.f;
        const int i = std::min(int(p), 7);
        m_response[k] = film->response[i] + (p - float(i)) * (film->response[i + 1] - film->response[i]);
    }
    m_amountEv = float(film->amountEv * intensity);
    return true;
}

bool CGrainOperation::fineFieldAsWhiteNoise(double blockPx) const
{
    // Only reduced pictures: the full-resolution render always uses the field.
    return blockPx > 1. && blockPx >= 2. * 0.5 * m_grainPx * double(kLatticePerSigma);
}

void CGrainOperation::buildColumnTaps(CColumnTaps& taps, int width, float fx0, float dfx, float spacingPx)
{
    // The horizontal B-spline taps depend on x alone: computed once per tile
    // and spacing, normalised so that the field keeps unit variance.
    taps.spacingPx = spacingPx;
    const float fxEnd = fx0 + dfx * float(width - 1);
    taps.firstColumn = int(std::floor(std::min(fx0, fxEnd) / spacingPx)) - 1;
    taps.lastColumn = int(std::floor(std::max(fx0, fxEnd) / spacingPx)) + 2;
    if (taps.offsets.size() < size_t(width)) {
        taps.offsets.resize(size_t(width));
        taps.weights.resize(size_t(width) * 4);
    }
    for (int x = 0; x < width; ++x) {
        const float gx = (fx0 + dfx * float(x)) / spacingPx;
        const float ix = std::floor(gx);
        float w[4];
        bsplineWeights(gx - ix, w);
        const float norm = 1.f / std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2] + w[3] * w[3]);
        taps.offsets[size_t(x)] = int(ix) - 1 - taps.firstColumn;
        for (int i = 0; i < 4; ++i)
            taps.weights[size_t(x) * 4 + i] = w[i] * norm;
    }
}

void CGrainOperation::addRowField(float* row, int width, float fy, const CColumnTaps& taps, uint32_t layer,
                                  float amplitude, float* columns) const
{
    // One vertical combination per lattice column, then four taps per pixel:
    // the cost per pixel falls with the grain size.
    const float gy = fy / taps.spacingPx;
    const float iy = std::floor(gy);
    float wy[4];
    bsplineWeights(gy - iy, wy);
    const float normY = wy[0] * wy[0] + wy[1] * wy[1] + wy[2] * wy[2] + wy[3] * wy[3];
    const float scale = amplitude / std::sqrt(normY);
    const int y0 = int(iy) - 1;
    // The lattice values of a lattice row serve every output row within
    // four lattice rows of it: kept per layer in a ring of four rows and
    // hashed only when a new lattice row comes into reach.
    struct CLatticeRows
    {
        uint32_t layer = 0, seed = 0;
        int firstColumn = 0, count = -1;
        int rowOf[4] = {};
        std::vector<float> values; // 4 rows of `count` values
    };
    thread_local CLatticeRows cache[8];
    const int count = taps.lastColumn - taps.firstColumn + 1;
    CLatticeRows& rows = cache[layer & 7u];
    if (rows.layer != layer || rows.seed != m_seed || rows.firstColumn != taps.firstColumn || rows.count != count) {
        rows.layer = layer;
        rows.seed = m_seed;
        rows.firstColumn = taps.firstColumn;
        rows.count = count;
        if (rows.values.size() < size_t(count) * 4)
            rows.values.resize(size_t(count) * 4);
        // Rows that cannot be the one asked for: each slot holds rows with
        // its own value modulo 4.
        for (int slot = 0; slot < 4; ++slot)
            rows.rowOf[slot] = y0 + 4 + slot;
    }
    const float* lattice[4];
    for (int j = 0; j < 4; ++j) {
        const int row = y0 + j;
        const int slot = row & 3;
        float* values = rows.values.data() + size_t(slot) * size_t(count);
        if (rows.rowOf[slot] != row) {
            rows.rowOf[slot] = row;
            latticeRow(values, taps.firstColumn, count, row, layer, m_seed);
        }
        lattice[j] = values;
    }
    const float* g0 = lattice[0];
    const float* g1 = lattice[1];
    const float* g2 = lattice[2];
    const float* g3 = lattice[3];
    for (int k = 0; k < count; ++k) {
        float sum = 0.f;
        sum += wy[0] * g0[k];
        sum += wy[1] * g1[k];
        sum += wy[2] * g2[k];
        sum += wy[3] * g3[k];
        columns[k] = sum * scale;
    }
    const int* offsets = taps.offsets.data();
    const float* weights = taps.weights.data();
    int x = 0;
#if defined(__SSE2__)
    // Four pixels at a time: their four products each, transposed so that
    // the sums run in the same order as below (same results).
    for (; x + 4 <= width; x += 4) {
        const float* w = weights + size_t(x) * 4;
        __m128 p0 = _mm_mul_ps(_mm_loadu_ps(w), _mm_loadu_ps(columns + offsets[x]));
        __m128 p1 = _mm_mul_ps(_mm_loadu_ps(w + 4), _mm_loadu_ps(columns + offsets[x + 1]));
        __m128 p2 = _mm_mul_ps(_mm_loadu_ps(w + 8), _mm_loadu_ps(columns + offsets[x + 2]));
        __m128 p3 = _mm_mul_ps(_mm_loadu_ps(w + 12), _mm_loadu_ps(columns + offsets[x + 3]));
        _MM_TRANSPOSE4_PS(p0, p1, p2, p3);
        const __m128 sum = _mm_add_ps(_mm_add_ps(_mm_add_ps(p0, p1), p2), p3);
        _mm_storeu_ps(row + x, _mm_add_ps(_mm_loadu_ps(row + x), sum));
    }
#endif
    for (; x < width; ++x) {
        const float* c = columns + offsets[x];
        const float* w = weights + size_t(x) * 4;
        row[x] += w[0] * c[0] + w[1] * c[1] + w[2] * c[2] + w[3] * c[3];
    }
}

void CGrainOperation::fillRowNoise(float* row, int width, float fy, float fx0, float dfx, uint32_t layer,
                                   double blockPx, const CColumnTaps* taps, float* columns) const
{
    // blockPx: full-resolution pixels averaged into one pixel at this scale;
    // the block average of a field lowers its variance, which is what a
    // scaled-down picture shows.
    std::fill(row, row + width, 0.f);
    const double blockVariance = (blockPx * blockPx - 1.) / 12.;
    if (m_grainPx < 0.5) {
        // Grain finer than a pixel: white noise that averages out.
        const float amplitude = float(2. * m_grainPx / blockPx);
        const int iy = int(std::floor(fy + 0.5f));
        whiteNoiseRow(row, width, fx0, dfx, iy, layer * 2, m_seed, amplitude);
        return;
    }
    const double sigma1 = 0.5 * m_grainPx, sigma2 = 1.5 * m_grainPx;
    const float a1 = float(sigma1 / std::sqrt(sigma1 * sigma1 + blockVariance));
    const float fineAmplitude = std::sqrt(1.f - m_roughness * m_roughness) * a1;
    if (fineFieldAsWhiteNoise(blockPx)) {
        // Pixels two lattice spacings apart or more are practically
        // uncorrelated (correlation below 0.05), so the fine field seen at
        // this pitch is white noise of the same spread: one hash per pixel
        // instead of the lattice around it (written over the row: the fine
        // field comes first).
        const int iy = int(std::floor(fy + 0.5f));
        whiteNoiseRow(row, width, fx0, dfx, iy, layer * 2, m_seed, fineAmplitude);
    } else {
        addRowField(row, width, fy, taps[0], layer * 2, fineAmplitude, columns);
    }
    if (m_roughness > 0.f) {
        const float a2 = float(sigma2 / std::sqrt(sigma2 * sigma2 + blockVariance));
        addRowField(row, width, fy, taps[1], layer * 2 + 1, m_roughness * a2, columns);
    }
}

void CGrainOperation::process(const CTileView& in, CTileView& out) const
{
    if (isNeutral())
        return;
    const int dx = offsetX(in, out), dy = offsetY(in, out);
    const double blockPx = std::max(1., 1. / out.scale);
    const float common = std::sqrt(1.f - m_chroma * m_chroma);
    const float last = float(m_response.size() - 1);
    const float dfx = float(1. / out.scale);
    const float fx0 = float((out.originX + 0.5) / out.scale - 0.5);
    // Per-thread rows of noise (common field and one per channel) and lattice
    // columns; they grow only when a wider tile comes.
    thread_local std::vector<float> rows, columns;
    thread_local CColumnTaps taps[2];
    const size_t width = size_t(out.width);
    const size_t columnCount = size_t(std::ceil(double(out.width) * dfx / std::max(0.25, 0.5 * m_grainPx))) + 8;
    if (rows.size() < width * 4)
        rows.resize(width * 4);
    if (columns.size() < columnCount)
        columns.resize(columnCount);
    if (m_grainPx >= 0.5) {
        if (!fineFieldAsWhiteNoise(blockPx))
            buildColumnTaps(taps[0], out.width, fx0, dfx, float(0.5 * m_grainPx) * kLatticePerSigma);
        buildColumnTaps(taps[1], out.width, fx0, dfx, float(1.5 * m_grainPx) * kLatticePerSigma);
    }
    const bool perChannel = !m_monoGrain && m_chroma > 0.f;
    thread_local std::vector<float> strengths;
    if (strengths.size() < width * 4)
        strengths.resize(width * 4);
    float* strength = strengths.data();
    float* red = strength + width;
    float* green = red + width;
    float* blue = green + width;
    const float* response = m_response.data();
    const int lastEntry = int(last) - 1;
    const float amount = m_amountEv;
    for (int y = 0; y < out.height; ++y) {
        const float fy = float((out.originY + y + 0.5) / out.scale - 0.5);
        fillRowNoise(rows.data(), out.width, fy, fx0, dfx, 0, blockPx, taps, columns.data());
        if (perChannel)
            for (uint32_t c = 0; c < 3; ++c)
                fillRowNoise(rows.data() + width * (c + 1), out.width, fy, fx0, dfx, 1 + c, blockPx, taps,
                             columns.data());
        splitRgb(pixelAt(in, dx, y + dy), red, green, blue, out.width);
        // The grain's strength at each pixel's tone (table reads), then the
        // gains in loops without reads by index that vectorise.
        strengthRow(red, green, blue, strength, out.width, response, lastEntry, amount);
        const float* n = rows.data();
        if (m_monoGrain) {
            monoGrainRow(strength, n, red, green, blue, out.width);
        } else {
            const float chroma = perChannel ? m_chroma : 0.f;
            float* planes[3] = {red, green, blue};
            for (size_t c = 0; c < 3; ++c)
                colourGrainRow(strength, n, perChannel ? rows.data() + width * (c + 1) : n, common, chroma,
                               m_channels[c], planes[c], out.width);
        }
        joinRgb(red, green, blue, pixelAt(out, 0, y), out.width);
    }
}

} // namespace Qov::Film

namespace {

// The group's place in the pipeline (docs/QovCorrectionEngine.md lists the order keys).
// On the final tones.
const Qov::CPixelOperationRegistration
    kRegistration({.order = 3400,
                   .name = "grain",
                   .make = [](const Qov::COperationMakeArgs& args) -> std::unique_ptr<Qov::IPixelOperation> {
                       auto upGrain = std::make_unique<Qov::Film::CGrainOperation>(args.grainDataPath, args.looksPath);
                       upGrain->setSeed(args.seed);
                       return upGrain;
                   },
                   .seeded = true});

} // namespace
