#include <QovEngineOps/rawDetailOperation.h>
#include <QovPixelOperation/operationRegistry.h>

#include "opSupport.h"

namespace Qov {

using namespace ops;

namespace {
constexpr int kRadiusFullPx = 1;

// Overwrites `smooth` with the gain that takes each pixel to its smoothed
// lightness.
void gainOfRow(const float* __restrict lightness, float* __restrict smooth, float amount, int width)
{
    for (int x = 0; x < width; ++x) {
        const float l = lightness[x];
        const float lNew = l + amount * (smooth[x] - l);
        smooth[x] = l > 1e-4f ? (lNew * lNew) / (l * l) : 1.f;
    }
}
}

bool CRawDetailOperation::prepare(const Qov::Dictionary& params, const CImageInfo& info)
{
    const double intensity = hasValue(params, "BlurIntensity") ? clamped(params, "BlurIntensity") : 0.0;
    const double details = clamped(params, "BlurDetails") / 100.0;
    const double smooth = clamped(params, "BlurSmoothTransitions") / 100.0;
    m_neutral = !info.isRaw || switchedOff(params, "BlurActive") || intensity == 0.0;
    m_amount = float(intensity * (1.0 - 0.6 * details));
    m_epsilon = float(std::pow(0.005 + 0.03 * smooth, 2.0));
    return true;
}

int CRawDetailOperation::overlapPx(double scale) const
{
    return m_neutral ? 0 : 2 * scaledRadius(kRadiusFullPx, scale);
}

void CRawDetailOperation::process(const CTileView& in, CTileView& out) const
{
    // Below half resolution the smoothing is finer than a pixel.
    if (m_neutral || in.scale < 0.5) {
        copyTile(in, out);
        return;
    }
    if (!covers(in, out))
        return;
    const int w = in.width;
    const int h = in.height;
    const std::size_t n = std::size_t(w) * std::size_t(h);
    float* lightness = scratch(6 * n);
    float* smooth = lightness + n;
    float* work = lightness + 2 * n;
    lightnessPlane(in, lightness);
    guidedSmooth(lightness, smooth, work, w, h, scaledRadius(kRadiusFullPx, in.scale), m_epsilon);
    const int dx = out.originX - in.originX;
    const int dy = out.originY - in.originY;
    // The gain of each output pixel, written over the smoothed plane.
    for (int y = 0; y < out.height; ++y) {
        const std::size_t row = std::size_t(y + dy) * std::size_t(w) + std::size_t(dx);
        gainOfRow(lightness + row, smooth + row, m_amount, out.width);
    }
    applyGainRows(in, out, smooth + std::size_t(dy) * std::size_t(w) + std::size_t(dx), w);
}

} // namespace Qov

namespace {

// The group's place in the pipeline (docs/QovCorrectionEngine.md lists the order keys).
// Noise removal and raw detail close the tone groups, on finished tones.
const Qov::CPixelOperationRegistration
    kRegistration({.order = 2400, .name = "rawDetail", .make = &Qov::makePlainOperation<Qov::CRawDetailOperation>});

} // namespace
