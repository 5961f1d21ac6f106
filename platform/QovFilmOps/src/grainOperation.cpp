#include <QovFilmOps/grainOperation.h>

#include "filmMath.h"

#include <cmath>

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

// Smooth Gaussian noise of unit variance: hashed Gaussian values on a lattice
// of the given spacing (full-resolution pixels), B-spline interpolated and
// normalised at each position.
float latticeNoise(float fx, float fy, float spacingPx, uint32_t layer, uint32_t seed)
{
    const float gx = fx / spacingPx, gy = fy / spacingPx;
    const float ix = std::floor(gx), iy = std::floor(gy);
    float wx[4], wy[4];
    bsplineWeights(gx - ix, wx);
    bsplineWeights(gy - iy, wy);
    const int x0 = int(ix) - 1, y0 = int(iy) - 1;
    float sum = 0.f;
    for (int j = 0; j < 4; ++j) {
        float row = 0.f;
        for (int i = 0; i < 4; ++i)
            row += wx[i] * gaussianFromHash(hashPosition(x0 + i, y0 + j, layer, seed));
        sum += wy[j] * row;
    }
    float nx = 0.f, ny = 0.f;
    for (int i = 0; i < 4; ++i) {
        nx += wx[i] * wx[i];
        ny += wy[i] * wy[i];
    }
    return sum / std::sqrt(nx * ny);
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
    std::string type = stringParam(params, "GrainType", "");
    const double intensity = numberParam(params, "GrainIntensity", tableDefault("GrainIntensity", 100.)) / 100.;
    if (!boolParam(params, "GrainActive", true) || type.empty() || intensity <= 0.)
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
    const std::string rendering = boolParam(params, "ColorRenderingActive", true)
                                      ? stringParam(params, "ColorRenderingType", "") : std::string();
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

    const CGrainFormat* format = m_spGrain->format(stringParam(params, "GrainFilmFormat", "24x36"));
    if (!format)
        format = m_spGrain->format("24x36");
    double longSideMm = format ? format->longSideMm : 36.;
    if (format && format->custom)
        longSideMm /= std::clamp(numberParam(params, "GrainSize", 1.), 0.1, 10.);
    const double longSidePx = std::max(info.fullWidth, info.fullHeight);
    m_grainPx = sizeUm / 1000. / longSideMm * longSidePx;

    m_filmId = film->id;
    m_roughness = roughness;
    m_monoGrain = film->mono || (renderingLook && renderingLook->mono);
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

float CGrainOperation::grainNoise(float fx, float fy, uint32_t layer, double blockPx) const
{
    // blockPx: full-resolution pixels averaged into one pixel at this scale;
    // the block average of a field lowers its variance, which is what a
    // scaled-down picture shows.
    const double blockVariance = (blockPx * blockPx - 1.) / 12.;
    if (m_grainPx < 0.5) {
        // Grain finer than a pixel: white noise that averages out.
        const float white = gaussianFromHash(hashPosition(int(std::floor(fx + 0.5f)), int(std::floor(fy + 0.5f)),
                                                          layer * 2, m_seed));
        return white * float(2. * m_grainPx / blockPx);
    }
    const double sigma1 = 0.5 * m_grainPx, sigma2 = 1.5 * m_grainPx;
    const float a1 = float(sigma1 / std::sqrt(sigma1 * sigma1 + blockVariance));
    float n = std::sqrt(1.f - m_roughness * m_roughness) * a1
              * latticeNoise(fx, fy, float(sigma1) * kLatticePerSigma, layer * 2, m_seed);
    if (m_roughness > 0.f) {
        const float a2 = float(sigma2 / std::sqrt(sigma2 * sigma2 + blockVariance));
        n += m_roughness * a2 * latticeNoise(fx, fy, float(sigma2) * kLatticePerSigma, layer * 2 + 1, m_seed);
    }
    return n;
}

void CGrainOperation::process(const CTileView& in, CTileView& out) const
{
    if (isNeutral())
        return;
    const int dx = offsetX(in, out), dy = offsetY(in, out);
    const double blockPx = std::max(1., 1. / out.scale);
    const float common = std::sqrt(1.f - m_chroma * m_chroma);
    const float last = float(m_response.size() - 1);
    for (int y = 0; y < out.height; ++y) {
        const float fy = float((out.originY + y + 0.5) / out.scale - 0.5);
        const float* src = pixelAt(in, dx, y + dy);
        float* dst = pixelAt(out, 0, y);
        for (int x = 0; x < out.width; ++x, src += 3, dst += 3) {
            const float fx = float((out.originX + x + 0.5) / out.scale - 0.5);
            const float p = encodeTable()(luminance(src[0], src[1], src[2])) * last;
            const int i = std::min(int(p), int(last) - 1);
            const float strength = m_amountEv * (m_response[i] + (p - float(i)) * (m_response[i + 1] - m_response[i]));
            const float n = grainNoise(fx, fy, 0, blockPx);
            if (m_monoGrain) {
                const float gain = std::exp2(strength * n);
                for (int c = 0; c < 3; ++c)
                    dst[c] = src[c] * gain;
                continue;
            }
            for (int c = 0; c < 3; ++c) {
                float value = common * n;
                if (m_chroma > 0.f)
                    value += m_chroma * grainNoise(fx, fy, uint32_t(1 + c), blockPx);
                dst[c] = src[c] * std::exp2(strength * m_channels[c] * value);
            }
        }
    }
}

} // namespace Qov::Film
