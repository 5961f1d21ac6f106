#include <QovFilmOps/artisticVignetteOperation.h>

#include "filmMath.h"

#include <cmath>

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
    if (!boolParam(params, "ArtisticVignettingActive", true))
        return true;
    const double intensity = std::clamp(numberParam(params, "ArtisticVignettingCornerAttenuation", 0.), -100., 100.);
    const double midField = std::clamp(numberParam(params, "ArtisticVignettingMidFieldAttenuation", 50.), 0., 100.);
    const double roundness = std::clamp(numberParam(params, "ArtisticVignettingRoundness", 50.), 0., 100.);
    const double transition = std::clamp(numberParam(params, "ArtisticVignettingTransition", 0.), 0., 100.);
    double cx = 0.5, cy = 0.5;
    readCentre(params, "ArtisticVignettingCenterPoint", cx, cy);
    m_shape.setup(info.fullWidth, info.fullHeight, cx, cy, roundness / 100.);
    // Midpoint 0 starts the fall-off at the centre, 100 near the corners.
    m_startRadius = float(midField / 100. * 0.85);
    // Transition 0 is a firm fall-off, 100 a very gradual one.
    m_exponent = float(1.6 - 1.1 * transition / 100.);
    m_cornerEv = float(-intensity / 100. * kMaxCornerEv);
    return true;
}

void CArtisticVignetteOperation::process(const CTileView& in, CTileView& out) const
{
    if (isNeutral())
        return;
    const int dx = offsetX(in, out), dy = offsetY(in, out);
    const float span = 1.f - m_startRadius;
    for (int y = 0; y < out.height; ++y) {
        const float fy = float((out.originY + y + 0.5) / out.scale);
        const float* src = pixelAt(in, dx, y + dy);
        float* dst = pixelAt(out, 0, y);
        for (int x = 0; x < out.width; ++x, src += 3, dst += 3) {
            const float fx = float((out.originX + x + 0.5) / out.scale);
            const float t = std::clamp((m_shape.radius(fx, fy) - m_startRadius) / span, 0.f, 1.5f);
            const float s = t >= 1.f ? t : t * t * (3.f - 2.f * t);
            const float gain = std::exp2(m_cornerEv * std::pow(s, m_exponent));
            for (int c = 0; c < 3; ++c)
                dst[c] = src[c] * gain;
        }
    }
}

} // namespace Qov::Film
