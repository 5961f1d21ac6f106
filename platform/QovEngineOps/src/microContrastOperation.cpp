/*
 * Strengthens or softens local contrast with a filter whose radius follows the picture size.
 * prepare() fixes the radius in full-size pixels, and overlapPx() and process() both scale it to
 * the tile.
 */
#include <QovEngineOps/microContrastOperation.h>
#include <QovPixelOperation/operationRegistry.h>

#include "opSupport.h"

namespace Qov {

using namespace ops;

namespace {
// A 6000 pixel long side gives a radius of 30.
constexpr double kRadiusOfLongSide = 0.005;
constexpr float kEpsilon = 0.01f;
}

bool CMicroContrastOperation::prepare(const Qov::Dictionary& params, const CImageInfo& info)
{
    m_amount = float(clamped(params, "LightingV2LocalContrastAmount"));
    m_neutral = switchedOff(params, "ContrastControlGroupActive") || m_amount == 0.f;
    // The 1 keeps the size positive when the picture dimensions are 0.
    const int longSide = std::max({info.fullWidth, info.fullHeight, 1});
    m_radiusFullPx = std::max(1, int(std::lround(kRadiusOfLongSide * longSide)));
    // +100 doubles the local detail, -100 removes most of it.
    m_detailGain = m_amount / 100.f * (m_amount > 0 ? 1.f : 0.8f);
    return true;
}

// Has to use the same scaled radius as process(), or the filter would lack context at tile edges.
int CMicroContrastOperation::overlapPx(double scale) const
{
    return m_neutral ? 0 : localContrastOverlap(scaledRadius(m_radiusFullPx, scale));
}

void CMicroContrastOperation::process(const CTileView& in, CTileView& out) const
{
    // The output is a separate tile, so it must be filled even when nothing changes.
    if (m_neutral)
        copyTile(in, out);
    else
        applyLocalContrast(in, out, scaledRadius(m_radiusFullPx, in.scale), kEpsilon, nullptr, m_detailGain);
}

} // namespace Qov

namespace {

// The group's place in the pipeline (docs/QovCorrectionEngine.md lists the order keys).
const Qov::CPixelOperationRegistration kRegistration({.order = 1600,
                                                      .name = "microContrast",
                                                      .make = &Qov::makePlainOperation<Qov::CMicroContrastOperation>});

} // namespace
