#include <QovFilmOps/filmRenderingOperation.h>
#include <QovPixelOperation/operationRegistry.h>

#include "filmMath.h"
#include "planeBlur.h"

#include <QovFilmOps/grainData.h>

#include <QovTileSupport/rgbPlanes.h>

#include <cmath>
#include <cstdint>
#include <cstring>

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
double characteristic(double x, double exposureEv, double gamma, double black, double white, double toe,
                      double shoulder)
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

// The film's shoulder above its white: the characteristic keeps rising past an input of 1, so the
// brightest highlights would print beyond the paper. From 90 % of `white` up the value bends
// smoothly (same slope at the bend) towards `white` and never reaches it, so highlights keep
// their gradation instead of clipping. A white of 1 is no paper (the neutral B&W): no bend.
double rollOff(double value, double white)
{
    const double knee = 0.9 * white;
    if (!(value > knee) || !(white > 0.) || !(white < 1.))
        return value;
    const double room = white - knee;
    return knee + room * (1. - std::exp(-(value - knee) / room));
}

// Film's finite gamut, taken as the Rec. 709 gamut of the usual output: a rendered colour (linear
// Rec. 2020, the working space) that would leave it loses chroma towards its own luminance, its hue
// kept, instead of one output channel clipping while the others go on (a flat orange patch, skin
// turning yellow). Within 80 % of the film's white nothing changes; above, the brightest channel
// bends towards the white and never passes it, and a channel that would go below 0 stops there.
constexpr float kGamutKnee = 0.8f;

QOV_FILM_PASS
void gamutCompress(float* __restrict r, float* __restrict g, float* __restrict b, float white, int count)
{
    const float knee = kGamutKnee * white;
    const float room = white - knee;
    for (int x = 0; x < count; ++x) {
        const float red = r[x], green = g[x], blue = b[x];
        // The colour in Rec. 709, and the luminance both spaces share.
        const float r7 = 1.6605f * red - 0.5876f * green - 0.0728f * blue;
        const float g7 = -0.1246f * red + 1.1329f * green - 0.0083f * blue;
        const float b7 = -0.0182f * red - 0.1006f * green + 1.1187f * blue;
        const float y = 0.2627f * red + 0.6780f * green + 0.0593f * blue;
        const float top = std::max(r7, std::max(g7, b7));
        const float low = std::min(r7, std::min(g7, b7));
        // The brightest channel soft-limited: same slope at the knee, the white at infinity.
        const float over = std::max(0.f, top - knee) / room;
        const float target = std::max(knee + room * (over / (1.f + over)), y);
        float k = top > knee && top > y ? (target - y) / (top - y) : 1.f;
        k = low < 0.f && y > low ? std::min(k, y / (y - low)) : k;
        k = std::clamp(k, 0.f, 1.f);
        r[x] = y + k * (red - y);
        g[x] = y + k * (green - y);
        b[x] = y + k * (blue - y);
    }
}

// Pixels of a row rendered together: the planes of a block stay in the
// first-level cache.
constexpr int kBlock = 256;

constexpr int kHueBins = 720;

// A characteristic curve is a table of segments, each the value at its start
// and the rise to its end, so that a lookup is one read. Segment 0 runs from
// 0 to 2^kLowOctave; then come 2^kStepsLog2 segments per octave up to
// 2^kHighOctave, found from the float's exponent and mantissa bits (no
// logarithm), and last one segment (0, 1) that passes its fraction through:
// the few inputs beyond the table take the formula and come through it.
constexpr int kLowOctave = -30;
constexpr int kHighOctave = 12;
constexpr int kStepsLog2 = 6;
constexpr int kOctaveSegments = (kHighOctave - kLowOctave) << kStepsLog2;
constexpr int kPassSegment = 1 + kOctaveSegments;
constexpr int kCurveSegments = kPassSegment + 1;
constexpr float kLowLimit = 1.f / float(1 << -kLowOctave);
constexpr float kHighLimit = float(1 << kHighOctave);
constexpr float kBelowHighLimit = kHighLimit - kHighLimit / float(1 << 24);
constexpr uint32_t kLowLimitBits = uint32_t(127 + kLowOctave) << 23;
constexpr int kStepShift = 23 - kStepsLog2;
constexpr uint32_t kStepMask = (1u << kStepShift) - 1;

// The input at the start of octave segment j.
double segmentInput(int j)
{
    return std::ldexp(1. + double(j & ((1 << kStepsLog2) - 1)) / double(1 << kStepsLog2),
                      kLowOctave + (j >> kStepsLog2));
}

// Segment and fraction of each value in a curve table; true when a value
// lies beyond the table (its entries then are to be replaced).
QOV_FILM_PASS
bool curvePositions(const float* __restrict values, int* __restrict index, float* __restrict fraction, int count)
{
    int beyond = 0;
    for (int x = 0; x < count; ++x) {
        const float v = values[x];
        // Written so that NaN and values below 0 read the start of segment 0.
        const float octaves = std::min(std::max(kLowLimit, v), kBelowHighLimit);
        uint32_t bits;
        std::memcpy(&bits, &octaves, sizeof bits);
        const uint32_t offset = bits - kLowLimitBits;
        const bool low = !(v >= kLowLimit);
        index[x] = low ? 0 : 1 + int(offset >> kStepShift);
        fraction[x] = low ? std::max(0.f, v) * (1.f / kLowLimit)
                          : float(offset & kStepMask) * (1.f / float(kStepMask + 1));
        beyond |= int(v >= kHighLimit);
    }
    return beyond != 0;
}

// Values of a segment table at the positions.
void lookup(const float* __restrict segments, const int* __restrict index, const float* __restrict fraction,
            float* __restrict out, int count)
{
    for (int x = 0; x < count; ++x) {
        const float* segment = segments + 2 * index[x];
        out[x] = segment[0] + fraction[x] * segment[1];
    }
}

// The sRGB encoding as segments, the same values as filmMath's encode table.
constexpr int kEncodeSize = 4096;
const std::vector<float>& encodeSegments()
{
    static const std::vector<float> segments = [] {
        std::vector<float> table(2 * kEncodeSize);
        float previous = encodeSrgb(0.f);
        for (int i = 0; i < kEncodeSize; ++i) {
            const float next = encodeSrgb(float(i + 1) / kEncodeSize);
            table[2 * i] = previous;
            table[2 * i + 1] = next - previous;
            previous = next;
        }
        return table;
    }();
    return segments;
}

// Positions in the encode segments of the luminance of each pixel.
QOV_FILM_PASS
void lightnessPositions(const float* c0, const float* c1, const float* c2, int* __restrict index,
                        float* __restrict fraction, int count)
{
    for (int x = 0; x < count; ++x) {
        // Written so that NaN reads the first segment.
        const float p = std::min(std::max(0.f, luminance(c0[x], c1[x], c2[x])), 1.f) * float(kEncodeSize);
        const int i = std::min(int(p), kEncodeSize - 1);
        index[x] = i;
        fraction[x] = p - float(i);
    }
}

// Film matrix and bias, clipped at 0: the film colour c of the source r, g, b.
QOV_FILM_PASS
void filmMatrix(const CFilmLook& look, const float* __restrict r, const float* __restrict g, const float* __restrict b,
                float* __restrict c0, float* __restrict c1, float* __restrict c2, int count)
{
    const float* m = look.matrix;
    const float m0 = m[0], m1 = m[1], m2 = m[2], m3 = m[3], m4 = m[4], m5 = m[5], m6 = m[6], m7 = m[7], m8 = m[8];
    const float bias0 = look.bias[0], bias1 = look.bias[1], bias2 = look.bias[2];
    for (int x = 0; x < count; ++x) {
        const float b0 = r[x] * bias0, b1 = g[x] * bias1, b2 = b[x] * bias2;
        c0[x] = std::max(0.f, m0 * b0 + m1 * b1 + m2 * b2);
        c1[x] = std::max(0.f, m3 * b0 + m4 * b1 + m5 * b2);
        c2[x] = std::max(0.f, m6 * b0 + m7 * b1 + m8 * b2);
    }
}

// The HSV saturation and the hue bin of each pixel.
QOV_FILM_PASS
void hueAndSaturation(const float* __restrict red, const float* __restrict green, const float* __restrict blue,
                      float* __restrict saturation, int* __restrict bins, int count)
{
    constexpr float toBin = kHueBins / 360.f;
    for (int x = 0; x < count; ++x) {
        const float r = red[x], g = green[x], b = blue[x];
        // HSV hue and saturation, the three sextant formulas then a choice.
        const float mx = std::max(r, std::max(g, b));
        const float mn = std::min(r, std::min(g, b));
        const float delta = mx - mn;
        saturation[x] = mx > 0.f ? delta / mx : 0.f;
        // The sextant's formula, with one division: 60 (g - b) / delta from
        // red, else 60 ((b - r) / delta + 2) from green or 60 ((r - g) / delta + 4).
        const float safeDelta = delta > 0.f ? delta : 1.f;
        const bool fromRed = mx == r, fromGreen = mx == g;
        const float numerator = fromRed ? 60.f * (g - b) : (fromGreen ? b - r : r - g);
        const float quotient = numerator / safeDelta;
        float hue = 60.f * (quotient + (fromGreen ? 2.f : 4.f));
        hue = fromRed ? quotient : hue;
        hue = hue < 0.f ? hue + 360.f : hue;
        hue = delta > 0.f ? hue : 0.f;
        // Written so that NaN and infinities read the first bin.
        const float bin = hue * toBin;
        bins[x] = int(bin > 0.f ? std::min(bin, float(kHueBins - 1)) : 0.f);
    }
}

// The hue controls of each pixel's bin.
void hueControls(const float* __restrict table, const int* __restrict bins, float* __restrict cosines,
                 float* __restrict sines, float* __restrict satScale, int count)
{
    for (int x = 0; x < count; ++x) {
        const float* entry = table + 4 * bins[x];
        cosines[x] = entry[0];
        sines[x] = entry[1];
        satScale[x] = entry[2];
    }
}

// Hue rotation and saturation of the look, pulled back into the gamut; with
// kMono the B&W mix of the result goes to `mono`. kPerHue: the rotation and
// the saturation of each pixel's hue (cosines, sines, satScale), lowered by
// the intent by the HSV saturation `hsv`. Otherwise no rotation and the
// saturation `flatSat`, lowered by the intent when kProtect.
template <bool kPerHue, bool kProtect, bool kMono>
QOV_FILM_PASS void colourResponse(float* __restrict r, float* __restrict g, float* __restrict b, float* __restrict mono,
                                  const float* __restrict hsv, const float* __restrict cosines,
                                  const float* __restrict sines, const float* __restrict satScale, float flatSat,
                                  float intent, const float* weights, int count)
{
    const float w0 = weights[0], w1 = weights[1], w2 = weights[2];
    constexpr float kInvSqrt3 = 0.57735027f;
    for (int x = 0; x < count; ++x) {
        float red = r[x], green = g[x], blue = b[x];
        float sat = flatSat;
        if constexpr (kPerHue) {
            // Rotation of the chroma about the grey axis; d is orthogonal to the axis.
            const float mean = (red + green + blue) / 3.f;
            const float d0 = red - mean, d1 = green - mean, d2 = blue - mean;
            const float k0 = (d2 - d1) * kInvSqrt3, k1 = (d0 - d2) * kInvSqrt3, k2 = (d1 - d0) * kInvSqrt3;
            const float cs = cosines[x], sn = sines[x];
            red = mean + d0 * cs + k0 * sn;
            green = mean + d1 * cs + k1 * sn;
            blue = mean + d2 * cs + k2 * sn;
            const float hsvSaturation = hsv[x];
            sat = satScale[x];
            sat = sat > 1.f ? 1.f + (sat - 1.f) * (1.f - intent * hsvSaturation) : sat;
        } else if constexpr (kProtect) {
            const float mx = std::max(red, std::max(green, blue));
            const float mn = std::min(red, std::min(green, blue));
            const float hsvSaturation = mx > 0.f ? (mx - mn) / mx : 0.f;
            sat = 1.f + (flatSat - 1.f) * (1.f - intent * hsvSaturation);
        }
        const float y = luminance(red, green, blue);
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
        if constexpr (kMono)
            mono[x] = std::max(0.f, w0 * red + w1 * green + w2 * blue);
    }
}

// The B&W mix of a colour that the look's colour response leaves alone.
QOV_FILM_PASS
void monoMix(const float* __restrict r, const float* __restrict g, const float* __restrict b, float* __restrict mono,
             const float* weights, int count)
{
    const float w0 = weights[0], w1 = weights[1], w2 = weights[2];
    for (int x = 0; x < count; ++x)
        mono[x] = std::max(0.f, w0 * r[x] + w1 * g[x] + w2 * b[x]);
}

// The look's toning between its shadow and highlight colours, by the
// encoded lightness of each pixel: of the grey `mono` (kMono) into c0, c1,
// c2, else of c0, c1, c2 in place.
template <bool kMono>
QOV_FILM_PASS void toning(const CFilmLook& look, const float* __restrict mono, float* __restrict c0,
                          float* __restrict c1, float* __restrict c2, const float* __restrict lightness, int count)
{
    const float s0 = look.toneShadows[0], s1 = look.toneShadows[1], s2 = look.toneShadows[2];
    const float h0 = look.toneHighlights[0], h1 = look.toneHighlights[1], h2 = look.toneHighlights[2];
    for (int x = 0; x < count; ++x) {
        const float l = lightness[x];
        const float v0 = kMono ? mono[x] : c0[x];
        const float v1 = kMono ? mono[x] : c1[x];
        const float v2 = kMono ? mono[x] : c2[x];
        c0[x] = v0 * ((1.f - l) * s0 + l * h0);
        c1[x] = v1 * ((1.f - l) * s1 + l * h1);
        c2[x] = v2 * ((1.f - l) * s2 + l * h2);
    }
}

// The source blended towards the rendering by the intensity, in place.
QOV_FILM_PASS
void blendPlane(float* __restrict source, const float* __restrict rendered, float intensity, int count)
{
    for (int x = 0; x < count; ++x)
        source[x] = source[x] + intensity * (rendered[x] - source[x]);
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
    const std::string type = text(params, "ColorRenderingType");
    m_intensity = float(number(params, "ColorRenderingIntensity") / 100.);
    m_intent = float(clamped(params, "ColorRenderingIntent") / 100.);
    if (!flag(params, "ColorRenderingActive") || type.empty() || m_intensity == 0.f)
        return true;
    if (!m_spLooks) {
        m_spLooks = CFilmLooks::shared(m_looksPath, &m_lastError);
        if (!m_spLooks)
            return false;
        m_lastError.clear();
    }
    const CFilmLook* look = m_spLooks->find(type);
    if (!look)
        return true; // an unknown rendering renders as no rendering

    m_diagonalFullPx = std::hypot(double(info.fullWidth), double(info.fullHeight));
    std::copy(look->bwWeights, look->bwWeights + 3, m_bwWeights);
    const std::string filter = text(params, "ColorModeFilter");
    if (look->mono && !filter.empty() && flag(params, "ColorFilterActive") && !m_grainDataPath.empty()) {
        // A lens filter in front of the film: weights times its transmission,
        // scaled back so that grey keeps its brightness. The intensity moves
        // the transmission from clear (0) through the filter (100) beyond it.
        const auto grainData = CGrainData::shared(m_grainDataPath);
        const std::array<float, 3>* transmission = grainData ? grainData->colorFilter(filter) : nullptr;
        const float density = float(clamped(params, "ColorModeFilterIntensity") / 100.);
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
    // One table for every channel unless the channels cross over.
    bool crossover = false;
    for (int c = 1; c < 3; ++c)
        crossover = crossover || look->crossoverGamma[c] != look->crossoverGamma[0]
                    || look->crossoverOffsetEv[c] != look->crossoverOffsetEv[0];
    const int channels = look->mono || !crossover ? 1 : 3;
    for (int c = 0; c < 3; ++c) {
        m_curveOf[c] = c < channels ? c : 0;
        std::vector<float>& table = m_curve[c];
        table.assign(c < channels ? 2 * kCurveSegments : 0, 0.f);
        if (c >= channels)
            continue;
        const auto curveAt = [&](double x) {
            return float(rollOff(characteristic(x, look->exposureEv + look->crossoverOffsetEv[c],
                                                look->gamma * look->crossoverGamma[c], look->black, look->white,
                                                look->toe, look->shoulder),
                                 look->white));
        };
        float previous = curveAt(0.);
        for (int j = 0; j <= kOctaveSegments; ++j) {
            const float next = curveAt(segmentInput(j));
            table[2 * j] = previous;
            table[2 * j + 1] = next - previous;
            previous = next;
        }
        table[2 * kPassSegment] = 0.f;
        table[2 * kPassSegment + 1] = 1.f;
    }

    // Saturation and hue shift by hue, or one saturation when they do not
    // vary with it (no rotation, and the same saturation in every bin).
    m_perHue = false;
    for (int i = 0; i < 8; ++i)
        m_perHue = m_perHue || look->hueShiftDegrees[i] != 0.f || look->hueSat[i] != look->hueSat[0];
    m_flatSaturation = look->saturation * look->hueSat[0];
    m_colourResponse = m_perHue || m_flatSaturation != 1.f;
    m_protect = m_intent > 0.f && m_flatSaturation > 1.f;
    m_hue.assign(m_perHue ? 4 * kHueBins : 0, 0.f);
    for (int i = 0; m_perHue && i < kHueBins; ++i) {
        const float hue = (float(i) + 0.5f) * 360.f / kHueBins;
        const float t = sliceValue(look->hueShiftDegrees, hue) * float(M_PI / 180.);
        m_hue[4 * i] = std::cos(t);
        m_hue[4 * i + 1] = std::sin(t);
        m_hue[4 * i + 2] = look->saturation * sliceValue(look->hueSat, hue);
    }
    m_toning = false;
    for (int i = 0; i < 3; ++i)
        m_toning = m_toning || look->toneShadows[i] != 1.f || look->toneHighlights[i] != 1.f;
    m_look = look;
    return true;
}

int CFilmRenderingOperation::overlapPx(double scale) const
{
    if (!m_look || m_look->halationAmount <= 0.f)
        return 0;
    return int(std::ceil(3. * m_look->halationRadius * m_diagonalFullPx * scale));
}

float CFilmRenderingOperation::exactCurve(int channel, float x) const
{
    const CFilmLook& look = *m_look;
    return float(rollOff(characteristic(x, look.exposureEv + look.crossoverOffsetEv[channel],
                                        look.gamma * look.crossoverGamma[channel], look.black, look.white, look.toe,
                                        look.shoulder),
                         look.white));
}

void CFilmRenderingOperation::applyCurve(int channel, float* values, int* index, float* fraction, int count) const
{
    if (curvePositions(values, index, fraction, count)) {
        for (int x = 0; x < count; ++x) {
            if (values[x] >= kHighLimit) {
                index[x] = kPassSegment;
                fraction[x] = exactCurve(channel, values[x]);
            }
        }
    }
    lookup(m_curve[m_curveOf[channel]].data(), index, fraction, values, count);
}

void CFilmRenderingOperation::renderRow(const float* in, float* out, int count, bool blend) const
{
    for (int x = 0; x < count; x += kBlock)
        renderBlock(in + 3 * std::ptrdiff_t(x), out + 3 * std::ptrdiff_t(x), std::min(kBlock, count - x), blend);
}

void CFilmRenderingOperation::renderBlock(const float* in, float* out, int count, bool blend) const
{
    // The pixel formulas in passes over separate planes: the arithmetic
    // passes have no reads by index and vectorise, the table reads are
    // passes of their own. Steps that change nothing for this look are left
    // out, and a B&W look works on its one grey plane.
    const CFilmLook& look = *m_look;
    alignas(64) float r[kBlock], g[kBlock], b[kBlock]; // the source
    alignas(64) float c0[kBlock], c1[kBlock], c2[kBlock], mono[kBlock];
    alignas(64) float hsv[kBlock], cosines[kBlock], sines[kBlock], satScale[kBlock];
    alignas(64) float fraction[kBlock];
    alignas(64) int index[kBlock];

    splitRgb(in, r, g, b, count);
    filmMatrix(look, r, g, b, c0, c1, c2, count);
    const float* weights = m_bwWeights;
    if (m_perHue) {
        hueAndSaturation(c0, c1, c2, hsv, index, count);
        hueControls(m_hue.data(), index, cosines, sines, satScale, count);
        if (look.mono)
            colourResponse<true, false, true>(c0, c1, c2, mono, hsv, cosines, sines, satScale, 1.f, m_intent, weights,
                                              count);
        else
            colourResponse<true, false, false>(c0, c1, c2, mono, hsv, cosines, sines, satScale, 1.f, m_intent, weights,
                                               count);
    } else if (m_colourResponse) {
        const float s = m_flatSaturation;
        if (m_protect && look.mono)
            colourResponse<false, true, true>(c0, c1, c2, mono, hsv, cosines, sines, satScale, s, m_intent, weights,
                                              count);
        else if (m_protect)
            colourResponse<false, true, false>(c0, c1, c2, mono, hsv, cosines, sines, satScale, s, m_intent, weights,
                                               count);
        else if (look.mono)
            colourResponse<false, false, true>(c0, c1, c2, mono, hsv, cosines, sines, satScale, s, m_intent, weights,
                                               count);
        else
            colourResponse<false, false, false>(c0, c1, c2, mono, hsv, cosines, sines, satScale, s, m_intent, weights,
                                                count);
    } else if (look.mono) {
        monoMix(c0, c1, c2, mono, weights, count);
    }

    const float* rendered[3] = {c0, c1, c2};
    if (look.mono) {
        applyCurve(0, mono, index, fraction, count);
        rendered[0] = rendered[1] = rendered[2] = mono;
    } else {
        applyCurve(0, c0, index, fraction, count);
        applyCurve(1, c1, index, fraction, count);
        applyCurve(2, c2, index, fraction, count);
        gamutCompress(c0, c1, c2, look.white, count);
    }
    if (m_toning) {
        float* lightness = hsv;
        lightnessPositions(rendered[0], rendered[1], rendered[2], index, fraction, count);
        lookup(encodeSegments().data(), index, fraction, lightness, count);
        if (look.mono)
            toning<true>(look, mono, c0, c1, c2, lightness, count);
        else
            toning<false>(look, nullptr, c0, c1, c2, lightness, count);
        rendered[0] = c0;
        rendered[1] = c1;
        rendered[2] = c2;
    }
    if (blend) {
        blendPlane(r, rendered[0], m_intensity, count);
        blendPlane(g, rendered[1], m_intensity, count);
        blendPlane(b, rendered[2], m_intensity, count);
        joinRgb(r, g, b, out, count);
    } else {
        joinRgb(rendered[0], rendered[1], rendered[2], out, count);
    }
}

void CFilmRenderingOperation::process(const CTileView& in, CTileView& out) const
{
    if (!m_look)
        return;
    const int dx = offsetX(in, out), dy = offsetY(in, out);
    const bool halation = m_look->halationAmount > 0.f;
    if (!halation) {
        for (int y = 0; y < out.height; ++y)
            renderRow(pixelAt(in, dx, y + dy), pixelAt(out, 0, y), out.width, true);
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
    const float intensity = m_intensity;
    const float threshold = kMidGrey * std::exp2(m_look->halationThresholdEv);
    for (int y = 0; y < in.height; ++y) {
        float* row = &rendered[size_t(y) * in.width * 3];
        renderRow(pixelAt(in, 0, y), row, in.width, false);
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
                // The glow rolls off into the film's white like the light under it.
                const float lit = r[i] + m_look->halationAmount * glow[index] * m_look->halationColor[i];
                const float value = lit > r[i] ? std::max(r[i], float(rollOff(lit, m_look->white))) : lit;
                dst[i] = src[i] + intensity * (value - src[i]);
            }
        }
    }
}

} // namespace Qov::Film

namespace {

// The group's place in the pipeline (docs/QovCorrectionEngine.md lists the order keys).
// The film acts on the white-balanced, exposed, denoised colour picture, like light on the emulsion.
const Qov::CPixelOperationRegistration
    kRegistration({.order = 3000,
                   .name = "film rendering",
                   .make = [](const Qov::COperationMakeArgs& args) -> std::unique_ptr<Qov::IPixelOperation> {
                       return std::make_unique<Qov::Film::CFilmRenderingOperation>(args.looksPath, args.grainDataPath);
                   }});

} // namespace
