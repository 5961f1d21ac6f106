#include <QovEngineOps/whiteBalanceOperation.h>

#include "opSupport.h"

namespace Qov {

using namespace ops;

namespace {

constexpr double kRgbReferenceKelvin = 5200.0;
// One tint unit moves the white this far off the Planckian locus (CIE 1960 uv).
constexpr double kTintToDuv = 1.0 / 6000.0;

// CIE 1960 uv of a blackbody at `kelvin` (Krystek's approximation), shifted
// by `tint` units perpendicular to the locus; negative tints go towards green.
std::array<double, 2> whiteUv(double kelvin, double tint)
{
    auto locus = [](double t) {
        const double u = (0.860117757 + 1.54118254e-4 * t + 1.28641212e-7 * t * t)
                         / (1.0 + 8.42420235e-4 * t + 7.08145163e-7 * t * t);
        const double v = (0.317398726 + 4.22806245e-5 * t + 4.20481691e-8 * t * t)
                         / (1.0 - 2.89741816e-5 * t + 1.61456053e-7 * t * t);
        return std::array<double, 2>{u, v};
    };
    const double t = std::clamp(kelvin, 1000.0, 50000.0);
    const auto p = locus(t);
    const auto q = locus(t * 1.01);
    double du = q[0] - p[0];
    double dv = q[1] - p[1];
    const double length = std::hypot(du, dv);
    du /= length;
    dv /= length;
    // The normal (-dv, du) points away from green (towards magenta) for
    // increasing temperature along the locus; a light that is greener than
    // the locus therefore has a negative tint. A positive slider tint says
    // the light was greener, so the correction turns the picture magenta.
    const double shift = -tint * kTintToDuv;
    return {p[0] - dv * shift, p[1] + du * shift};
}

std::array<double, 3> whiteXyz(double kelvin, double tint)
{
    const auto uv = whiteUv(kelvin, tint);
    const double denominator = 2.0 * uv[0] - 8.0 * uv[1] + 4.0;
    const double x = 3.0 * uv[0] / denominator;
    const double y = 2.0 * uv[1] / denominator;
    return {x / y, 1.0, (1.0 - x - y) / y};
}

const CMatrix3& bradford()
{
    static const CMatrix3 m{0.8951, 0.2664, -0.1614, -0.7502, 1.7135, 0.0367, 0.0389, -0.0685, 1.0296};
    return m;
}

// Working-space matrix that makes a surface lit by `from` look as if it
// were lit by `to` (a white under `from` becomes the white of `to`).
CMatrix3 adaptation(const std::array<double, 3>& fromXyz, const std::array<double, 3>& toXyz)
{
    const auto a = applyMatrix(bradford(), fromXyz);
    const auto b = applyMatrix(bradford(), toXyz);
    const CMatrix3 scale{b[0] / a[0], 0, 0, 0, b[1] / a[1], 0, 0, 0, b[2] / a[2]};
    const CMatrix3 xyz = multiply(inverse(bradford()), multiply(scale, bradford()));
    return multiply(xyzToRec2020(), multiply(xyz, rec2020ToXyz()));
}

// Correction for a picture balanced for (t0, tint0) that should be balanced
// for (t1, tint1): neutral under the new light means a white under the new
// light, rendered by the old balance, is mapped to the old white.
CMatrix3 rebalance(double t0, double tint0, double t1, double tint1)
{
    return adaptation(whiteXyz(t1, tint1), whiteXyz(t0, tint0));
}

double chromaAfter(const CMatrix3& m, const std::array<double, 3>& rgb)
{
    const auto c = applyMatrix(m, rgb);
    const double y = luminance(float(c[0]), float(c[1]), float(c[2]));
    if (y <= 0.0)
        return 1e9;
    return std::hypot(c[0] / y - 1.0, c[1] / y - 1.0, c[2] / y - 1.0);
}

// Searches temperature and tint that make `rgb` grey after rebalancing from
// (t0, tint0): a coarse grid, then two refinements.
CWhiteBalancePreset solveNeutral(const std::array<double, 3>& rgb, double t0, double tint0)
{
    double bestT = t0, bestTint = tint0, best = 1e18;
    double logSpan = 1.6, tintSpan = 200.0;
    double centreLog = std::log(t0), centreTint = 0.0;
    for (int round = 0; round < 4; ++round) {
        for (int i = -12; i <= 12; ++i) {
            for (int j = -12; j <= 12; ++j) {
                const double t = std::clamp(std::exp(centreLog + logSpan * i / 12.0), 2000.0, 50000.0);
                const double tint = std::clamp(centreTint + tintSpan * j / 12.0, -200.0, 200.0);
                const double c = chromaAfter(rebalance(t0, tint0, t, tint), rgb);
                if (c < best) {
                    best = c;
                    bestT = t;
                    bestTint = tint;
                }
            }
        }
        centreLog = std::log(bestT);
        centreTint = bestTint;
        logSpan /= 6.0;
        tintSpan /= 6.0;
    }
    return {"ManualTemp", int(std::lround(bestT)), int(std::lround(bestTint))};
}

} // namespace

CWhiteBalancePreset asShotWhiteBalance(const CImageInfo& info)
{
    if (info.asShotTemperature > 0.0)
        return {"AsShot", int(std::lround(info.asShotTemperature)), int(std::lround(info.asShotTint))};
    const bool hasMatrix = std::any_of(info.cameraToXyz.begin(), info.cameraToXyz.end(),
                                       [](float v) { return v != 0.f; });
    const auto& mul = info.cameraMultipliers;
    if (info.isRaw && hasMatrix && mul[0] > 0.f && mul[1] > 0.f && mul[2] > 0.f) {
        // The camera's neutral is 1/multipliers in camera RGB; seen in the
        // working space without balance, it is the colour of the light.
        CMatrix3 camToXyz{};
        for (int i = 0; i < 9; ++i)
            camToXyz[i] = info.cameraToXyz[i];
        const auto xyz = applyMatrix(camToXyz, {1.0 / mul[0], 1.0 / mul[1], 1.0 / mul[2]});
        const auto light = applyMatrix(xyzToRec2020(), xyz);
        // The light is what a D65-balanced rendering shows for a grey under it.
        CWhiteBalancePreset found = solveNeutral(light, 6504.0, 0.0);
        found.name = "AsShot";
        return found;
    }
    return {"AsShot", int(kRgbReferenceKelvin), 0};
}

std::vector<CWhiteBalancePreset> whiteBalancePresets(const CImageInfo& info)
{
    const CWhiteBalancePreset shot = asShotWhiteBalance(info);
    return {shot,
            {"Daylight", 5500, 0},
            {"Cloudy", 6500, 10},
            {"Shade", 7500, 10},
            {"Tungsten", 2850, 0},
            {"Fluorescent", 3800, 21},
            {"Flash", 5500, 0},
            {"ManualTemp", shot.temperature, shot.tint}};
}

std::optional<CWhiteBalancePreset> whiteBalanceFromColour(const std::array<float, 3>& rgb, const CImageInfo& info)
{
    if (!(luminance(rgb[0], rgb[1], rgb[2]) > 0.f))
        return std::nullopt;
    const CWhiteBalancePreset shot = asShotWhiteBalance(info);
    return solveNeutral({rgb[0], rgb[1], rgb[2]}, shot.temperature, shot.tint);
}

bool CWhiteBalanceOperation::prepare(const Qov::Dictionary& params, const CImageInfo& info)
{
    m_neutral = true;
    CMatrix3 m{1, 0, 0, 0, 1, 0, 0, 0, 1};
    if (info.isRaw) {
        if (switchedOff(params, "WhiteBalanceRawActive"))
            return true;
        const CWhiteBalancePreset shot = asShotWhiteBalance(info);
        // Only a preset the dictionary names counts: without one, written
        // temperature and tint values apply.
        const std::string preset = hasValue(params, "WhiteBalanceRawPreset") ? text(params, "WhiteBalanceRawPreset")
                                                                             : std::string();
        if (preset == "AsShot" && !hasValue(params, "WhiteBalanceRawTemperature"))
            return true;
        double t = shot.temperature;
        double tint = shot.tint;
        for (const CWhiteBalancePreset& p : whiteBalancePresets(info)) {
            if (p.name == preset) {
                t = p.temperature;
                tint = p.tint;
            }
        }
        t = number(params, "WhiteBalanceRawTemperature", t);
        tint = number(params, "WhiteBalanceRawTint", tint);
        if (preset == "AsShot" || (t == shot.temperature && tint == shot.tint))
            return true;
        m = rebalance(shot.temperature, shot.tint, t, tint);
    } else {
        if (switchedOff(params, "WhiteBalanceRGBActive"))
            return true;
        const double t = number(params, "WhiteBalanceRGBTemperature", kRgbReferenceKelvin);
        const std::vector<double> picked = numbers(params, "WhiteBalanceRGBColor");
        if (t == kRgbReferenceKelvin && picked.size() != 3)
            return true;
        if (t != kRgbReferenceKelvin)
            m = rebalance(kRgbReferenceKelvin, 0.0, t, 0.0);
        if (picked.size() == 3) {
            // The picked grey comes as sRGB display values, 0..255 or (when
            // none is above 1) 0..1: decode them to linear sRGB, then scale
            // each channel so the grey is neutral at its own luminance.
            const double top = std::max({picked[0], picked[1], picked[2]});
            const double unit = top > 1.0 ? 255.0 : 1.0;
            if (top > 0.0) {
                std::array<double, 3> lin{};
                for (int c = 0; c < 3; ++c) {
                    const double v = std::clamp(picked[c] / unit, 0.0, 1.0);
                    lin[c] = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
                }
                const auto grey = applyMatrix(srgbToRec2020(), lin);
                const double y = luminance(float(grey[0]), float(grey[1]), float(grey[2]));
                if (y > 0.0 && grey[0] > 0.0 && grey[1] > 0.0 && grey[2] > 0.0) {
                    const CMatrix3 gains{y / grey[0], 0, 0, 0, y / grey[1], 0, 0, 0, y / grey[2]};
                    m = multiply(m, gains);
                }
            }
        }
    }
    for (int i = 0; i < 9; ++i)
        m_matrix[i] = float(m[i]);
    m_neutral = false;
    return true;
}

namespace {

QOV_VECTOR_CLONES
void matrixRow(float* __restrict r, float* __restrict g, float* __restrict b, int width, const float* m)
{
    const float m0 = m[0], m1 = m[1], m2 = m[2], m3 = m[3], m4 = m[4], m5 = m[5], m6 = m[6], m7 = m[7], m8 = m[8];
    for (int x = 0; x < width; ++x) {
        const float red = r[x], green = g[x], blue = b[x];
        r[x] = m0 * red + m1 * green + m2 * blue;
        g[x] = m3 * red + m4 * green + m5 * blue;
        b[x] = m6 * red + m7 * green + m8 * blue;
    }
}

} // namespace

void CWhiteBalanceOperation::process(const CTileView& in, CTileView& out) const
{
    processAsPlanes(*this, in, out);
}

void CWhiteBalanceOperation::processPlanes(const CRowPlanes& row) const
{
    if (!m_neutral)
        matrixRow(row.r, row.g, row.b, row.width, m_matrix.data());
}

} // namespace Qov
