#include <QovFilmOps/artisticVignetteOperation.h>
#include <QovPixelOperation/operationRegistry.h>

#include "filmMath.h"

#include <cmath>
#include <vector>

namespace Qov::Film {

using namespace Detail;

// Largest exposure change at the corners, at intensity 100.
static constexpr float kMaxCornerEv = 2.f;

static bool readCentre(const Qov::Dictionary& params, std::string_view key, double& cx, double& cy)
{
    float centre[2] = {0.5f, 0.5f};
    if (!readNumbers(params.GetValueForKey(key), centre, 2))
        return false;
    cx = centre[0];
    cy = centre[1];
    return true;
}

bool CArtisticVignetteOperation::prepare(const Qov::Dictionary& params, const CImageInfo& info)
{
    m_cornerEv = 0.f;
    if (!flag(params, "ArtisticVignettingActive"))
        return true;
    const double intensity = clamped(params, "ArtisticVignettingCornerAttenuation");
    const double midField = clamped(params, "ArtisticVignettingMidFieldAttenuation");
    const double roundness = clamped(params, "ArtisticVignettingRoundness");
    const double transition = clamped(params, "ArtisticVignettingTransition");
    double cx = 0.5, cy = 0.5;
    readCentre(params, "ArtisticVignettingCenterPoint", cx, cy);
    m_shape.setup(info.fullWidth, info.fullHeight, cx, cy, roundness / 100.);
    // Midpoint 0 starts the fall-off at the centre, 100 near the corners.
    m_startRadius = float(midField / 100. * 0.85);
    // Transition 0 is a firm fall-off, 100 a very gradual one.
    m_exponent = float(1.6 - 1.1 * transition / 100.);
    m_cornerEv = float(-intensity / 100. * kMaxCornerEv);
    // The gain as a function of t: smooth (the smoothstep turns the power's
    // steep start into a linear one), so a linear read of 4096 steps stays
    // within 1e-6 of the formula.
    for (int k = 0; k <= kGainSize; ++k) {
        const double t = double(k) / kGainSize * kGainRange;
        const double s = t >= 1. ? t : t * t * (3. - 2. * t);
        m_gain[size_t(k)] = float(std::exp2(double(m_cornerEv) * std::pow(s, double(m_exponent))));
    }
    m_gain[kGainSize + 1] = m_gain[kGainSize];
    return true;
}

void CArtisticVignetteOperation::process(const CTileView& in, CTileView& out) const
{
    if (isNeutral())
        return;
    const int dx = offsetX(in, out), dy = offsetY(in, out);
    const float span = 1.f - m_startRadius;
    const float toIndex = float(kGainSize) / kGainRange;
    const float* table = m_gain.data();
    thread_local std::vector<float> radii;
    if (radii.size() < size_t(out.width))
        radii.resize(size_t(out.width));
    float* radius = radii.data();
    const double inverseScale = 1. / out.scale;
    for (int y = 0; y < out.height; ++y) {
        const float fy = float((out.originY + y + 0.5) / out.scale);
        m_shape.radiusRow((out.originX + 0.5) * inverseScale, inverseScale, fy, out.width, radius);
        const float* src = pixelAt(in, dx, y + dy);
        float* dst = pixelAt(out, 0, y);
        for (int x = 0; x < out.width; ++x) {
            // Comparisons written so that NaN reads the first entry.
            const float t = (radius[x] - m_startRadius) / span;
            const float p = t > 0.f ? std::min(t, kGainRange) * toIndex : 0.f;
            const int i = int(p);
            const float gain = table[i] + (p - float(i)) * (table[i + 1] - table[i]);
            dst[3 * x] = src[3 * x] * gain;
            dst[3 * x + 1] = src[3 * x + 1] * gain;
            dst[3 * x + 2] = src[3 * x + 2] * gain;
        }
    }
}

} // namespace Qov::Film

namespace {

// The group's place in the pipeline (docs/QovCorrectionEngine.md lists the order keys).
const Qov::CPixelOperationRegistration
    kRegistration({.order = 3500,
                   .name = "artistic vignetting",
                   .make = &Qov::makePlainOperation<Qov::Film::CArtisticVignetteOperation>});

} // namespace
