#include <QovFilmOps/filmRenderingOperation.h>

#include "filmMath.h"
#include "planeBlur.h"

#include <QovFilmOps/grainData.h>

#include <QovEngineOps/rgbPlanes.h>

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

constexpr int kHueBinCount = 720;

// Film matrix and bias, clipped at 0, then the HSV saturation and the hue
// bin of each pixel (planes r, g, b are overwritten with the film colour).
void matrixAndHue(const CFilmLook& look, float* __restrict r, float* __restrict g, float* __restrict b,
                  float* __restrict saturation, int* __restrict bins, int count)
{
    const float* m = look.matrix;
    const float m0 = m[0], m1 = m[1], m2 = m[2], m3 = m[3], m4 = m[4], m5 = m[5], m6 = m[6], m7 = m[7], m8 = m[8];
    const float bias0 = look.bias[0], bias1 = look.bias[1], bias2 = look.bias[2];
    constexpr float toBin = kHueBinCount / 360.f;
    for (int x = 0; x < count; ++x) {
        const float b0 = r[x] * bias0, b1 = g[x] * bias1, b2 = b[x] * bias2;
        const float red = std::max(0.f, m0 * b0 + m1 * b1 + m2 * b2);
        const float green = std::max(0.f, m3 * b0 + m4 * b1 + m5 * b2);
        const float blue = std::max(0.f, m6 * b0 + m7 * b1 + m8 * b2);
        r[x] = red;
        g[x] = green;
        b[x] = blue;
        // HSV hue and saturation, the three sextant formulas then a choice.
        const float mx = std::max(red, std::max(green, blue));
        const float mn = std::min(red, std::min(green, blue));
        const float delta = mx - mn;
        saturation[x] = mx > 0.f ? delta / mx : 0.f;
        const float safeDelta = delta > 0.f ? delta : 1.f;
        const float fromRed = 60.f * (green - blue) / safeDelta;
        const float fromGreen = 60.f * ((blue - red) / safeDelta + 2.f);
        const float fromBlue = 60.f * ((red - green) / safeDelta + 4.f);
        float hue = mx == green ? fromGreen : fromBlue;
        hue = mx == red ? fromRed : hue;
        hue = hue < 0.f ? hue + 360.f : hue;
        hue = delta > 0.f ? hue : 0.f;
        // Written so that NaN and infinities read the first bin.
        const float bin = hue * toBin;
        bins[x] = int(bin > 0.f ? std::min(bin, float(kHueBinCount - 1)) : 0.f);
    }
}

// Hue rotation and saturation of the look, pulled back into the gamut; the
// B&W mix of the result goes to `mono` (which held the HSV saturation).
void colourResponse(float* __restrict r, float* __restrict g, float* __restrict b, float* __restrict mono,
                    const float* __restrict cosines, const float* __restrict sines,
                    const float* __restrict satScale, float intent, const float* weights, int count)
{
    const float w0 = weights[0], w1 = weights[1], w2 = weights[2];
    constexpr float kInvSqrt3 = 0.57735027f;
    for (int x = 0; x < count; ++x) {
        // Rotation of the chroma about the grey axis; d is orthogonal to the axis.
        float red = r[x], green = g[x], blue = b[x];
        const float mean = (red + green + blue) / 3.f;
        const float d0 = red - mean, d1 = green - mean, d2 = blue - mean;
        const float k0 = (d2 - d1) * kInvSqrt3, k1 = (d0 - d2) * kInvSqrt3, k2 = (d1 - d0) * kInvSqrt3;
        const float cs = cosines[x], sn = sines[x];
        red = mean + d0 * cs + k0 * sn;
        green = mean + d1 * cs + k1 * sn;
        blue = mean + d2 * cs + k2 * sn;
        const float y = luminance(red, green, blue);
        float sat = satScale[x];
        const float hsvSaturation = mono[x];
        sat = sat > 1.f ? 1.f + (sat - 1.f) * (1.f - intent * hsvSaturation) : sat;
        red = y + sat * (red - y);
        green = y + sat * (green - y);
        blue = y + sat * (blue - y);
        const float mn = std::min(red, std::min(green, blue));
        const float k = mn < 0.f ? (y > 0.f ? y / (y - mn) : 0.f) : 1.f;
        const float pulledRed = y + k * (red - y);
        const float pulledGreen = y + k * (green - y);
        const float pulledBlue = y + k * (blue - y);
        red = mn < 0.f ? pulledRed : red;
        green = mn < 0.f ? pulledGreen : green;
        blue = mn < 0.f ? pulledBlue : blue;
        r[x] = red;
        g[x] = green;
        b[x] = blue;
        mono[x] = std::max(0.f, w0 * red + w1 * green + w2 * blue);
    }
}

// The look's toning between its shadow and highlight colours, by the
// encoded lightness of each pixel.
void toning(const CFilmLook& look, float* __restrict r, float* __restrict g, float* __restrict b,
            const float* __restrict lightness, int count)
{
    const float s0 = look.toneShadows[0], s1 = look.toneShadows[1], s2 = look.toneShadows[2];
    const float h0 = look.toneHighlights[0], h1 = look.toneHighlights[1], h2 = look.toneHighlights[2];
    for (int x = 0; x < count; ++x) {
        const float l = lightness[x];
        r[x] = r[x] * ((1.f - l) * s0 + l * h0);
        g[x] = g[x] * ((1.f - l) * s1 + l * h1);
        b[x] = b[x] * ((1.f - l) * s2 + l * h2);
    }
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

void CFilmRenderingOperation::renderRow(const float* in, float* out, int count) const
{
    // The pixel formulas in passes over the row: the arithmetic passes have
    // no reads by index and vectorise, the table reads are passes of their
    // own. `in` and `out` may be the same row.
    const CFilmLook& look = *m_look;
    thread_local std::vector<float> buffer;
    const size_t n = size_t(std::max(0, count));
    if (buffer.size() < 8 * n)
        buffer.resize(8 * n);
    float* c0 = buffer.data();
    float* c1 = c0 + n;
    float* c2 = c1 + n;
    float* hueSat = c2 + n;  // HSV saturation, then the slice saturation
    float* cosines = hueSat + n;
    float* sines = cosines + n;
    float* satScale = sines + n;
    int* bins = reinterpret_cast<int*>(satScale + n);
    static_assert(sizeof(int) == sizeof(float));

    static_assert(kHueBins == kHueBinCount);
    splitRgb(in, c0, c1, c2, count);
    matrixAndHue(look, c0, c1, c2, hueSat, bins, count);
    const float* tableSat = m_hueSat.data();
    const float* tableCos = m_hueCos.data();
    const float* tableSin = m_hueSin.data();
    for (int x = 0; x < count; ++x) {
        const int bin = bins[x];
        cosines[x] = tableCos[bin];
        sines[x] = tableSin[bin];
        satScale[x] = tableSat[bin];
    }
    colourResponse(c0, c1, c2, hueSat, cosines, sines, satScale, m_intent, m_bwWeights, count);
    // The characteristic curves: sqrt positions first, then the tables.
    const int channels = look.mono ? 1 : 3;
    float* planes[3] = {look.mono ? hueSat : c0, c1, c2};
    for (int c = 0; c < channels; ++c) {
        float* v = planes[c];
        float* position = cosines;
        for (int x = 0; x < count; ++x)
            position[x] = std::sqrt(std::max(0.f, v[x])) * kCurveSize;
        const float* table = m_curve[c].data();
        for (int x = 0; x < count; ++x) {
            if (v[x] > 1.f) {
                v[x] = curve(c, v[x]);
                continue;
            }
            const float p = position[x];
            const int i = std::min(int(p), kCurveSize - 1);
            v[x] = table[i] + (p - float(i)) * (table[i + 1] - table[i]);
        }
    }
    if (look.mono) {
        for (int x = 0; x < count; ++x)
            c0[x] = c1[x] = c2[x] = hueSat[x];
    }
    const CEncodeTable& encode = encodeTable();
    for (int x = 0; x < count; ++x)
        sines[x] = encode(luminance(c0[x], c1[x], c2[x]));
    toning(look, c0, c1, c2, sines, count);
    joinRgb(c0, c1, c2, out, count);
}

void CFilmRenderingOperation::process(const CTileView& in, CTileView& out) const
{
    if (!m_look)
        return;
    const int dx = offsetX(in, out), dy = offsetY(in, out);
    const float intensity = m_intensity;
    const bool halation = m_look->halationAmount > 0.f;
    if (!halation) {
        thread_local std::vector<float> renderedRow;
        if (renderedRow.size() < size_t(out.width) * 3)
            renderedRow.resize(size_t(out.width) * 3);
        float* rendered = renderedRow.data();
        for (int y = 0; y < out.height; ++y) {
            const float* src = pixelAt(in, dx, y + dy);
            float* dst = pixelAt(out, 0, y);
            renderRow(src, rendered, out.width);
            for (int i = 0; i < 3 * out.width; ++i)
                dst[i] = src[i] + intensity * (rendered[i] - src[i]);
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
        float* row = &rendered[size_t(y) * in.width * 3];
        renderRow(pixelAt(in, 0, y), row, in.width);
        float* glowRow = &glow[size_t(y) * in.width];
        for (int x = 0; x < in.width; ++x)
            glowRow[x] = std::max(0.f, luminance(row[3 * x], row[3 * x + 1], row[3 * x + 2]) - threshold);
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
