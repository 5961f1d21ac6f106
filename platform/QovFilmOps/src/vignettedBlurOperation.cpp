/*
 * Blurs the picture and mixes the result back in, either by the distance from a centre point or,
 * in soft focus, evenly and only where it brightens. prepare turns the parameters into a full-size
 * sigma, a mix and the vignette limits. overlapPx converts that sigma into the margin the blur
 * needs around a tile, and process blurs the whole input tile before it writes the output part.
 */
#include <QovFilmOps/vignettedBlurOperation.h>
#include <QovPixelOperation/operationRegistry.h>

#include "filmMath.h"
#include "planeBlur.h"

#include <cmath>
#include <vector>

namespace Qov::Film {

using namespace Detail;

// Blur standard deviation at radius 50, as a share of the long side.
static constexpr double kMaxSigmaShare = 0.02;

bool CVignettedBlurOperation::prepare(const Qov::Dictionary& params, const CImageInfo& info)
{
    // Cleared first and set again only at the end, so the early returns below leave no sigma from
    // an earlier call.
    m_sigmaFullPx = 0.f;
    if (!flag(params, "VignettedBlurActive"))
        return true;
    m_softFocus = text(params, "VignettedBlurMode") == "SoftFocus";
    const double radius = clamped(params, "VignettedBlurRadius");
    const double blend = clamped(params, "VignettedBlurBlendFactor") / 100.;
    const double size = clamped(params, "VignettedBlurVignetteSize") / 100.;
    const double transition = clamped(params, "VignettedBlurTransition") / 100.;
    const double roundness = clamped(params, "VignettedBlurRoundness") / 100.;
    float centre[2] = {0.5f, 0.5f};
    readNumbers(params.GetValueForKey("VignettedBlurCenterPoint"), centre, 2);
    m_shape.setup(info.fullWidth, info.fullHeight, centre[0], centre[1], roundness);
    // Soft focus keeps "blend" of the sharp picture; the vignette blurs fully at
    // the edges at blend 100 and half as much with full diffusion.
    m_mix = float(m_softFocus ? 1. - blend : 0.5 + 0.5 * blend);
    m_sharpRadius = float(0.35 * size);
    // Transition 0 still leaves a width of 0.1, which keeps the divisor in process above zero.
    // Size 50 and transition 50 give a sharp radius of 0.175 and a full blur from 0.175 + 0.55 =
    // 0.725.
    m_transition = float(0.1 + 0.9 * transition);
    // Soft focus at blend 100 has a mix of 0 and needs no blur; the vignette's mix starts at 0.5.
    if (radius <= 0. || m_mix <= 0.f)
        return true;
    m_sigmaFullPx = float(radius / 50. * kMaxSigmaShare * std::max(info.fullWidth, info.fullHeight));
    return true;
}

int CVignettedBlurOperation::overlapPx(double scale) const
{
    // Covers the reach of the three box passes. Radius 50 on a long side of 6000 gives sigma 120;
    // at scale 0.25 that is 30, so the overlap is 92 pixels for a reach of 90.
    return isNeutral() ? 0 : int(std::ceil(3. * m_sigmaFullPx * scale)) + 2;
}

void CVignettedBlurOperation::process(const CTileView& in, CTileView& out) const
{
    if (isNeutral())
        return;
    // Per-thread planes, grown only when a larger tile comes.
    thread_local std::vector<float> planes, scratch;
    const size_t count = size_t(in.width) * size_t(in.height);
    // Both vectors grow together, so testing planes is enough to know that scratch is large enough
    // too.
    if (planes.size() < count * 3) {
        planes.resize(count * 3);
        scratch.resize(count);
    }
    for (int c = 0; c < 3; ++c) {
        // Planes are spaced by this tile's count, not by the vector's size, which may stem from a
        // larger tile; the read below must use the same spacing.
        float* plane = planes.data() + count * c;
        for (int y = 0; y < in.height; ++y) {
            const float* src = pixelAt(in, 0, y);
            for (int x = 0; x < in.width; ++x)
                plane[size_t(y) * in.width + x] = src[x * 3 + c];
        }
        gaussianBlurPlane(plane, in.width, in.height, float(m_sigmaFullPx * in.scale), scratch.data());
    }
    const int dx = offsetX(in, out), dy = offsetY(in, out);
    thread_local std::vector<float> radii;
    if (radii.size() < size_t(std::max(0, out.width)))
        radii.resize(size_t(out.width));
    const double inverseScale = 1. / out.scale;
    for (int y = 0; y < out.height; ++y) {
        const float fy = float((out.originY + y + 0.5) / out.scale);
        if (!m_softFocus)
            m_shape.radiusRow((out.originX + 0.5) * inverseScale, inverseScale, fy, out.width, radii.data());
        float* dst = pixelAt(out, 0, y);
        for (int x = 0; x < out.width; ++x, dst += 3) {
            const size_t index = size_t(y + dy) * in.width + size_t(x + dx);
            const float* src = pixelAt(in, x + dx, y + dy);
            float weight = m_mix;
            if (!m_softFocus) {
                // Smooth step from the sharp centre to the full mix: with the limits 0.175 and
                // 0.725, a radius of 0.45 gives t = 0.5 and half the mix.
                const float t = std::clamp((radii[size_t(x)] - m_sharpRadius) / m_transition, 0.f, 1.f);
                weight *= t * t * (3.f - 2.f * t);
            }
            for (int c = 0; c < 3; ++c) {
                float blurred = planes[count * c + index];
                // Taking the larger value lets highlights glow without darkening anything: at
                // weight 0.5, a source of 0.2 under a blur of 0.6 becomes 0.4, while a source of
                // 0.8 stays.
                if (m_softFocus)
                    blurred = std::max(blurred, src[c]);
                dst[c] = src[c] + weight * (blurred - src[c]);
            }
        }
    }
}

} // namespace Qov::Film

namespace {

// The group's place in the pipeline (docs/QovCorrectionEngine.md lists the order keys).
const Qov::CPixelOperationRegistration kRegistration(
    {.order = 3600, .name = "vignetted blur", .make = &Qov::makePlainOperation<Qov::Film::CVignettedBlurOperation>});

} // namespace
