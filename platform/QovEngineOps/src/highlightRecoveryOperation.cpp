#include <QovEngineOps/highlightRecoveryOperation.h>

#include "opSupport.h"

namespace Qov {

using namespace ops;

bool CHighlightRecoveryOperation::prepare(const Qov::Dictionary& params, const CImageInfo& info)
{
    m_neutral = !info.isRaw || !explicitlyOn(params, "HLRActive");
    // Exposure runs before this operation, so the clip moves with it.
    double ev = 0.0;
    if (!switchedOff(params, "ExposureActive"))
        ev = std::clamp(number(params, "ExposureBias"), -4.0, 4.0);
    m_clip = float(std::exp2(ev));
    return true;
}

void CHighlightRecoveryOperation::process(const CTileView& in, CTileView& out) const
{
    if (m_neutral) {
        copyTile(in, out);
        return;
    }
    const float clip = m_clip;
    const float knee = 0.8f * clip;
    const float inverseRange = 1.f / (clip - knee);
    forEachRow(in, out, [=](const float* src, float* dst, int width) {
        for (int x = 0; x < width; ++x) {
            const float r = src[3 * x], g = src[3 * x + 1], b = src[3 * x + 2];
            const float top = std::max(r, std::max(g, b));
            // 0 below the knee, 1 once the brightest channel reaches the clip.
            float w = std::clamp((top - knee) * inverseRange, 0.f, 1.f);
            w = w * w * (3.f - 2.f * w);
            dst[3 * x] = r + w * (top - r);
            dst[3 * x + 1] = g + w * (top - g);
            dst[3 * x + 2] = b + w * (top - b);
        }
    });
}

namespace {

// process() on planes: the same expressions pixel by pixel.
QOV_VECTOR_CLONES
void recoverRow(float* __restrict r, float* __restrict g, float* __restrict b, int width, float knee,
                float inverseRange)
{
    for (int x = 0; x < width; ++x) {
        const float red = r[x], green = g[x], blue = b[x];
        const float top = std::max(red, std::max(green, blue));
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
