#include <QovEngineOps/vibrancyOperation.h>

#include "opSupport.h"

namespace Qov {

using namespace ops;

bool CVibrancyOperation::prepare(const Qov::Dictionary& params, const CImageInfo&)
{
    m_amount = float(std::clamp(number(params, "VibrancyIntensity"), -100.0, 100.0) / 100.0);
    m_neutral = switchedOff(params, "ColorAccentuationActive") || m_amount == 0.f;
    return true;
}

void CVibrancyOperation::process(const CTileView& in, CTileView& out) const
{
    if (m_neutral) {
        copyTile(in, out);
        return;
    }
    const float amount = m_amount;
    forEachRow(in, out, [amount](const float* src, float* dst, int width) {
        for (int x = 0; x < width; ++x) {
            const float r = src[3 * x], g = src[3 * x + 1], b = src[3 * x + 2];
            const float top = std::max(r, std::max(g, b));
            const float bottom = std::min(r, std::min(g, b));
            const float saturation = top > 1e-8f ? std::clamp((top - bottom) / top, 0.f, 1.f) : 0.f;
            const float muted = (1.f - saturation) * (1.f - saturation);
            const float scale = std::max(0.f, 1.f + amount * muted);
            const float y = luminance(r, g, b);
            dst[3 * x] = y + (r - y) * scale;
            dst[3 * x + 1] = y + (g - y) * scale;
            dst[3 * x + 2] = y + (b - y) * scale;
        }
    });
}

} // namespace Qov
