#include <QovEngineOps/highlightRecoveryOperation.h>
#include <QovPixelOperation/operationRegistry.h>

#include "opSupport.h"

namespace Qov {

using namespace ops;

bool CHighlightRecoveryOperation::prepare(const Qov::Dictionary& params, const CImageInfo& info)
{
    m_neutral = !info.isRaw || !explicitlyOn(params, "HLRActive");
    // Exposure runs before this operation, so the clip moves with it.
    double ev = 0.0;
    if (!switchedOff(params, "ExposureActive"))
        ev = clamped(params, "ExposureBias");
    m_clip = float(std::exp2(ev));
    return true;
}

void CHighlightRecoveryOperation::process(const CTileView& in, CTileView& out) const
{
    processAsPlanes(*this, in, out);
}

namespace {

// Each channel pulled towards the brightest one as that nears the clip.
QOV_VECTOR_CLONES
void recoverRow(float* __restrict r, float* __restrict g, float* __restrict b, int width, float knee,
                float inverseRange)
{
    for (int x = 0; x < width; ++x) {
        const float red = r[x], green = g[x], blue = b[x];
        const float top = std::max(red, std::max(green, blue));
        // 0 below the knee, 1 once the brightest channel reaches the clip.
        float w = std::clamp((top - knee) * inverseRange, 0.f, 1.f);
        w = w * w * (3.f - 2.f * w);
        r[x] = red + w * (top - red);
        g[x] = green + w * (top - green);
        b[x] = blue + w * (top - blue);
    }
}

} // namespace

void CHighlightRecoveryOperation::processPlanes(const CRowPlanes& row) const
{
    if (m_neutral)
        return;
    const float knee = 0.8f * m_clip;
    recoverRow(row.r, row.g, row.b, row.width, knee, 1.f / (m_clip - knee));
}

} // namespace Qov

namespace {

// The group's place in the pipeline (docs/QovCorrectionEngine.md lists the order keys).
const Qov::CPixelOperationRegistration kRegistration(
    {.order = 1200, .name = "highlightRecovery", .make = &Qov::makePlainOperation<Qov::CHighlightRecoveryOperation>});

} // namespace
