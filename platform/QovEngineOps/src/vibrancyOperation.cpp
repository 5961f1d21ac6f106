/*
 * Strengthens or weakens colour by moving each channel away from or towards the pixel's luminance,
 * acting most on pixels with little saturation. prepare() reduces the parameters to an amount and
 * a neutral flag, which processPlanes() then only reads while changing rows in place.
 */
#include <QovEngineOps/vibrancyOperation.h>
#include <QovPixelOperation/operationRegistry.h>

#include "opSupport.h"

namespace Qov {

using namespace ops;

bool CVibrancyOperation::prepare(const Qov::Dictionary& params, const CImageInfo&)
{
    m_amount = float(clamped(params, "VibrancyIntensity") / 100.0);
    // At amount 0 the scale below is 1 for each pixel, so skipping the row loses nothing.
    m_neutral = switchedOff(params, "ColorAccentuationActive") || m_amount == 0.f;
    return true;
}

namespace {

QOV_VECTOR_CLONES
void vibrancyRow(float* __restrict r, float* __restrict g, float* __restrict b, int width, float amount)
{
    for (int x = 0; x < width; ++x) {
        const float red = r[x], green = g[x], blue = b[x];
        const float top = std::max(red, std::max(green, blue));
        const float bottom = std::min(red, std::min(green, blue));
        // The threshold avoids dividing by zero on black; the clamp handles a negative channel,
        // where top 0.5 and bottom -0.1 would give 1.2.
        const float saturation = top > 1e-8f ? std::clamp((top - bottom) / top, 0.f, 1.f) : 0.f;
        // For (0.8, 0.6, 0.4) saturation is 0.5 and muted 0.25, so amount 0.5 gives scale 1.125; a
        // fully saturated pixel keeps scale 1.
        const float muted = (1.f - saturation) * (1.f - saturation);
        // The floor of 0 stops at grey instead of flipping to the opposite hue.
        const float scale = std::max(0.f, 1.f + amount * muted);
        const float y = luminance(red, green, blue);
        r[x] = y + (red - y) * scale;
        g[x] = y + (green - y) * scale;
        b[x] = y + (blue - y) * scale;
    }
}

} // namespace

void CVibrancyOperation::process(const CTileView& in, CTileView& out) const
{
    processAsPlanes(*this, in, out);
}

void CVibrancyOperation::processPlanes(const CRowPlanes& row) const
{
    if (!m_neutral)
        vibrancyRow(row.r, row.g, row.b, row.width, m_amount);
}

} // namespace Qov

namespace {

// The group's place in the pipeline (docs/QovCorrectionEngine.md lists the order keys).
const Qov::CPixelOperationRegistration
    kRegistration({.order = 1800, .name = "vibrancy", .make = &Qov::makePlainOperation<Qov::CVibrancyOperation>});

} // namespace
