#include <QovFilmOps/filmRenderingOperation.h>

#include "filmMath.h"
#include "planeBlur.h"

#include <QovFilmOps/grainData.h>

#include <cmath>

namespace Qov::Film {

using namespace Detail;

namespace {

constexpr float kMidGrey = 0.18f;
constexpr float kSliceCentres[9] = {0.f, 30.f, 60.f, 120.f, 180.f, 240.f, 270.f, 300.f, 360.f};

// Value of a per-slice table at a hue in degrees, interpolated between the two
// neighbouring slice centres and wrapping from magenta back to red.
float sliceValue(const float* slices, float hueDegrees)
{
    for (int i = 0; i < 8; ++i) {
        if (hueDegrees <= kSliceCentres[i + 1]) {
            const float t = (hueDegrees - kSliceCentres[i]) / (kSliceCentres[i + 1] - kSliceCentres[i]);
            return slices[i] + t * (slices[(i + 1) % 8] - slices[i]);
        }
    }
    return slices[0];
}

// The characteristic curve of one channel: log-log with a shoulder reaching
// `white` at an input of 1 and a toe approaching `black` at 0.
double characteristic(double x, double exposureEv, double gamma, double black, double white,
                      double toe, double shoulder)
{
    if (x <= 0.)
        return black;
    const double u = std::log2(x / kMidGrey) + exposureEv;
    double y = 0.;
    if (u >= 0.) {
        const double yw = std::log2(white / kMidGrey);
        const double u1 = std::log2(1. / kMidGrey) + exposureEv;
        const double gu1 = gamma * u1;
        if (gu1 > yw) {
            const double p = 1. + 5. * (1. - shoulder);
            const double h = gu1 / std::pow(std::pow(gu1 / yw, p) - 1., 1. / p);
            y = gamma * u / std::pow(1. + std::pow(gamma * u / h, p), 1. / p);
        } else {
            y = gamma * u + (yw - gu1) * (u / u1) * (u / u1);
        }
    } else if (black > 0.) {
        const double yb = std::log2(kMidGrey / black);
        const double q = 1. + 5. * (1. - toe);
        const double a = gamma * -u;
        y = -a / std::pow(1. + std::pow(a / yb, q), 1. / q);
    } else {
        y = gamma * u;
    }
    return kMidGrey * std::exp2(y);
}

// HSV hue in degrees and HSV saturation of linear RGB.
inline void hueAndSaturation(const float* c, float& hue, float& saturation)
{
    const float mx = std::max({c[0], c[1], c[2]});
    const float mn = std::min({c[0], c[1], c[2]});
    const float delta = mx - mn;
    saturation = mx > 0.f ? delta / mx : 0.f;
    if (delta <= 0.f) {
        hue = 0.f;
        return;
    }
    if (mx == c[0])
        hue = 60.f * (c[1] - c[2]) / delta;
    else if (mx == c[1])
        hue = 60.f * ((c[2] - c[0]) / delta + 2.f);
    else
        hue = 60.f * ((c[0] - c[1]) / delta + 4.f);
    if (hue < 0.f)
        hue += 360.f;
}

} // namespace

CFilmRenderingOperation::CFilmRenderingOperation(std::string looksPath, std::string grainDataPath)
    : m_looksPath(std::move(looksPath))
    , m_grainDataPath(std::move(grainDataPath))
{
}

bool CFilmRenderingOperation::prepare(const Qov::Dictionary& params, const CImageInfo& info)
{
    m_look = nullptr;
    m_lastError.clear();
    const std::string type = stringParam(params, "ColorRenderingType", "");
    m_intensity = float(numberParam(params, "ColorRenderingIntensity", tableDefault("ColorRenderingIntensity", 100.)) / 100.);
    m_intent = std::clamp(float(numberParam(params, "ColorRenderingIntent", 0.) / 100.), 0.f, 1.f);
    if (!boolParam(params, "ColorRenderingActive", true) || type.empty() || m_intensity == 0.f)
        return true;
    if (!m_spLooks) {
        m_spLooks = CFilmLooks::shared(m_looksPath, &m_lastError);
        if (!m_spLooks)
            return false;
        m_lastError.clear();
    }
    const CFilmLook* look = m_spLooks->find(type);
    if (!look)
        return true;   // an unknown rendering renders as no rendering

    m_diagonalFullPx = std::hypot(double(info.fullWidth), double(info.fullHeight));
    std::copy(look->bwWeights, look->bwWeights + 3, m_bwWeights);
    const std::string filter = stringParam(params, "ColorModeFilter", "");
    if (look->mono && !filter.empty() && boolParam(params, "ColorFilterActive", true) && !m_grainDataPath.empty()) {
        // A lens filter in front of the film: weights times its transmission,
        // scaled back so that grey keeps its brightness. The intensity moves
        // the transmission from clear (0) through the filter (100) beyond it.
        const auto grainData = CGrainData::shared(m_grainDataPath);
        const std::array<float, 3>* transmission = grainData ? grainData->colorFilter(filter) : nullptr;
        const float density = float(std::clamp(numberParam(params, "ColorModeFilterIntensity", 100.), 0., 200.) / 100.);
        if (transmission) {
            float sum = 0.f;
            float weights[3];
            for (int i = 0; i < 3; ++i) {
                const float t = std::max(0.f, 1.f + density * ((*transmission)[i] - 1.f));
                weights[i] = look->bwWeights[i] * t;
                sum += weights[i];
            }
            if (sum > 1e-4f)
                for (int i = 0; i < 3; ++i)
                    m_bwWeights[i] = weights[i] / sum;
        }
    }
    const int channels = look->mono ? 1 : 3;
    for (int c = 0; c < 3; ++c)
        m_curve[c].assign(c < channels ? kCurveSize + 1 : 0, 0.f);
    for (int c = 0; c < channels; ++c) {
        for (int k = 0; k <= kCurveSize; ++k) {
            // sampled over sqrt(x): fine steps in the shadows, one sqrt to look up
            const double x = double(k) / kCurveSize * double(k) / kCurveSize;
            m_curve[c][k] = float(characteristic(x, look->exposureEv + look->crossoverOffsetEv[c],
                                                 look->gamma * look->crossoverGamma[c], look->black,
                                                 look->white, look->toe, look->shoulder));
        }
    }
    for (int i = 0; i < kHueBins; ++i) {
        const float hue = (float(i) + 0.5f) * 360.f / kHueBins;
        m_hueSat[i] = look->saturation * sliceValue(look->hueSat, hue);
        const float t = sliceValue(look->hueShiftDegrees, hue) * float(M_PI / 180.);
        m_hueCos[i] = std::cos(t);
        m_hueSin[i] = std::sin(t);
    }
    m_look = look;
    return true;
}

int CFilmRenderingOperation::overlapPx(double scale) const
{
    if (!m_look || m_look->halationAmount <= 0.f)
        return 0;
    return int(std::ceil(3. * m_look->halationRadius * m_diagonalFullPx * scale));
}

float CFilmRenderingOperation::curve(int channel, float x) const
{
    const CFilmLook& look = *m_look;
    if (x > 1.f)
        return float(characteristic(x, look.exposureEv + look.crossoverOffsetEv[channel],
                                    look.gamma * look.crossoverGamma[channel], look.black, look.white,
                                    look.toe, look.shoulder));
    const std::vector<float>& table = m_curve[channel];
    const float p = std::sqrt(std::max(0.f, x)) * kCurveSize;
    const int i = std::min(int(p), kCurveSize - 1);
    return table[i] + (p - float(i)) * (table[i + 1] - table[i]);
}

void CFilmRenderingOperation::renderPixel(const float* in, float* out) const
{
    const CFilmLook& look = *m_look;
    const float* m = look.matrix;
    const float b0 = in[0] * look.bias[0], b1 = in[1] * look.bias[1], b2 = in[2] * look.bias[2];
    float c[3] = {std::max(0.f, m[0] * b0 + m[1] * b1 + m[2] * b2),
                  std::max(0.f, m[3] * b0 + m[4] * b1 + m[5] * b2),
                  std::max(0.f, m[6] * b0 + m[7] * b1 + m[8] * b2)};

    float hue = 0.f, hsvSaturation = 0.f;
    hueAndSaturation(c, hue, hsvSaturation);
    const int bin = std::min(int(hue * (kHueBins / 360.f)), kHueBins - 1);
    // Rotation of the chroma about the grey axis; d is orthogonal to the axis.
    const float mean = (c[0] + c[1] + c[2]) / 3.f;
    const float d[3] = {c[0] - mean, c[1] - mean, c[2] - mean};
    constexpr float kInvSqrt3 = 0.57735027f;
    const float kd[3] = {(d[2] - d[1]) * kInvSqrt3, (d[0] - d[2]) * kInvSqrt3, (d[1] - d[0]) * kInvSqrt3};
    const float cs = m_hueCos[bin], sn = m_hueSin[bin];
    for (int i = 0; i < 3; ++i)
        c[i] = mean + d[i] * cs + kd[i] * sn;

    const float y = luminance(c[0], c[1], c[2]);
    float s = m_hueSat[bin];
    if (s > 1.f)
        s = 1.f + (s - 1.f) * (1.f - m_intent * hsvSaturation);
    for (float& v : c)
        v = y + s * (v - y);
    const float mn = std::min({c[0], c[1], c[2]});
    if (mn < 0.f) {
        const float k = y > 0.f ? y / (y - mn) : 0.f;
        for (float& v : c)
            v = y + k * (v - y);
    }

    if (look.mono) {
        const float v = curve(0, std::max(0.f, m_bwWeights[0] * c[0] + m_bwWeights[1] * c[1]
                                                   + m_bwWeights[2] * c[2]));
        c[0] = c[1] = c[2] = v;
    } else {
        for (int i = 0; i < 3; ++i)
            c[i] = curve(i, c[i]);
    }

    const float lightness = encodeTable()(luminance(c[0], c[1], c[2]));
    for (int i = 0; i < 3; ++i)
        out[i] = c[i] * ((1.f - lightness) * look.toneShadows[i] + lightness * look.toneHighlights[i]);
}

void CFilmRenderingOperation::process(const CTileView& in, CTileView& out) const
{
    if (!m_look)
        return;
    const int dx = offsetX(in, out), dy = offsetY(in, out);
    const float intensity = m_intensity;
    const bool halation = m_look->halationAmount > 0.f;
    if (!halation) {
        for (int y = 0; y < out.height; ++y) {
            const float* src = pixelAt(in, dx, y + dy);
            float* dst = pixelAt(out, 0, y);
            for (int x = 0; x < out.width; ++x, src += 3, dst += 3) {
                const float original[3] = {src[0], src[1], src[2]};
                float rendered[3];
                renderPixel(original, rendered);
                for (int i = 0; i < 3; ++i)
                    dst[i] = original[i] + intensity * (rendered[i] - original[i]);
            }
        }
        return;
    }

    // Halation: render the whole input tile (margin included), blur the light
    // above the threshold and add it back as a glow. Per-thread scratch grows
    // only when a larger tile comes.
    thread_local std::vector<float> rendered, glow, scratch;
    const size_t count = size_t(in.width) * size_t(in.height);
    if (rendered.size() < count * 3) {
        rendered.resize(count * 3);
        glow.resize(count);
        scratch.resize(count);
    }
    const float threshold = kMidGrey * std::exp2(m_look->halationThresholdEv);
    for (int y = 0; y < in.height; ++y) {
        const float* src = pixelAt(in, 0, y);
        for (int x = 0; x < in.width; ++x, src += 3) {
            float* r = &rendered[(size_t(y) * in.width + x) * 3];
            renderPixel(src, r);
            glow[size_t(y) * in.width + x] = std::max(0.f, luminance(r[0], r[1], r[2]) - threshold);
        }
    }
    const float sigmaPx = float(m_look->halationRadius * m_diagonalFullPx * in.scale / 2.);
    gaussianBlurPlane(glow.data(), in.width, in.height, sigmaPx, scratch.data());
    for (int y = 0; y < out.height; ++y) {
        float* dst = pixelAt(out, 0, y);
        for (int x = 0; x < out.width; ++x, dst += 3) {
            const size_t index = size_t(y + dy) * in.width + size_t(x + dx);
            const float* r = &rendered[index * 3];
            const float* src = pixelAt(in, x + dx, y + dy);
            for (int i = 0; i < 3; ++i) {
                const float value = r[i] + m_look->halationAmount * glow[index] * m_look->halationColor[i];
                dst[i] = src[i] + intensity * (value - src[i]);
            }
        }
    }
}

} // namespace Qov::Film
