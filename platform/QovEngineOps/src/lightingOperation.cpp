#include <QovEngineOps/lightingOperation.h>
#include <QovPixelOperation/operationRegistry.h>

#include "opSupport.h"

namespace Qov {

using namespace ops;

namespace {

// Largest lift of a band at slider 100, in perceptual levels; kept below the
// value at which the curve would stop rising.
constexpr double kBandAmount = 0.14;
// Bumps normalised to a peak of 1: shadows peak at 1/3, highlights at 2/3.
double shadowBand(double l)
{
    return 6.75 * l * (1.0 - l) * (1.0 - l);
}
double highlightBand(double l)
{
    return 6.75 * l * l * (1.0 - l);
}

struct CTonalSliders
{
    double blacks = 0, shadows = 0, midtones = 0, highlights = 0, white = 0;
    bool isZero() const { return blacks == 0 && shadows == 0 && midtones == 0 && highlights == 0 && white == 0; }
};

// The curve on perceptual lightness l in [0, 1].
double tonalCurve(double l, const CTonalSliders& s)
{
    // White point: stretches (positive) or compresses (negative) the top.
    const double whiteScale = std::exp2(s.white / 100.0 * 0.5);
    l = l * whiteScale;
    // Black point: positive lifts the blacks, negative clips them.
    const double blackLevel = -s.blacks / 100.0 * 0.1;
    l = blackLevel >= 0 ? std::max(0.0, (l - blackLevel) / (1.0 - blackLevel)) : l * (1.0 + blackLevel) - blackLevel;
    const double lc = std::clamp(l, 0.0, 1.0);
    // Midtones: a gamma that leaves 0 and 1 alone.
    const double gamma = std::exp2(-s.midtones / 100.0);
    double result = l + (std::pow(lc, gamma) - lc);
    result += kBandAmount * s.shadows / 100.0 * shadowBand(lc);
    result += kBandAmount * s.highlights / 100.0 * highlightBand(lc);
    return result;
}

} // namespace

bool CLightingOperation::prepare(const Qov::Dictionary& params, const CImageInfo&)
{
    CTonalSliders sliders;
    if (!switchedOff(params, "SelectiveTonalControlActive")) {
        sliders.blacks = clamped(params, "LightingV3BlackPoint");
        sliders.shadows = clamped(params, "LightingV3Shadows");
        sliders.midtones = clamped(params, "LightingV3MidTones");
        sliders.highlights = clamped(params, "LightingV3Highlights");
        sliders.white = clamped(params, "LightingV3WhitePoint");
    }
    // The automatic light: a gentle opening of the shadows and holding back
    // of the highlights, scaled by the intensity. The engine has no whole
    // picture in a tile, so it is a fixed curve rather than a measured one.
    if (explicitlyOn(params, "LightingActive") && text(params, "LightingMode") == "V3Slight") {
        const double intensity = clamped(params, "LightingV3Intensity");
        sliders.shadows = std::clamp(sliders.shadows + intensity * 0.8, -100.0, 100.0);
        sliders.highlights = std::clamp(sliders.highlights - intensity * 0.4, -100.0, 100.0);
    }
    m_neutral = sliders.isZero();
    if (m_neutral)
        return true;
    buildGainLut(m_gain, [&](double y) { return decode(std::max(0.0, tonalCurve(encode(y), sliders))); });
    return true;
}

void CLightingOperation::process(const CTileView& in, CTileView& out) const
{
    processAsPlanes(*this, in, out);
}

void CLightingOperation::processPlanes(const CRowPlanes& row) const
{
    if (!m_neutral)
        luminanceGainPlanes(row.r, row.g, row.b, row.width, m_gain);
}

} // namespace Qov

namespace {

// The group's place in the pipeline (docs/QovCorrectionEngine.md lists the order keys).
const Qov::CPixelOperationRegistration
    kRegistration({.order = 1300, .name = "lighting", .make = &Qov::makePlainOperation<Qov::CLightingOperation>});

} // namespace
