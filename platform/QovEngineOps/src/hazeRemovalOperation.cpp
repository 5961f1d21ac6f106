#include <QovEngineOps/hazeRemovalOperation.h>

#include "opSupport.h"

namespace Qov {

using namespace ops;

bool CHazeRemovalOperation::prepare(const Qov::Dictionary& params, const CImageInfo&)
{
    const double value = std::clamp(number(params, "DehazingValue", 15.0), 0.0, 100.0);
    m_neutral = !explicitlyOn(params, "HazeRemovalActive") || value == 0.0;
    // At 100 the veil is removed up to 90 %, so white stays white and the
    // division below stays bounded.
    m_strength = float(0.9 * value / 100.0);
    return true;
}

void CHazeRemovalOperation::process(const CTileView& in, CTileView& out) const
{
    if (m_neutral) {
        copyTile(in, out);
        return;
    }
    const float strength = m_strength;
    forEachRow(in, out, [strength](const float* src, float* dst, int width) {
        for (int x = 0; x < width; ++x) {
            const float r = src[3 * x], g = src[3 * x + 1], b = src[3 * x + 2];
            // Haze model I = J t + A (1 - t) with airlight A = 1 and the
            // veil taken from the darkest channel: t = 1 - s * dark.
            const float dark = std::clamp(std::min(r, std::min(g, b)), 0.f, 1.f);
            const float veil = strength * dark;
            const float inverseT = 1.f / (1.f - veil);
            dst[3 * x] = (r - veil) * inverseT;
            dst[3 * x + 1] = (g - veil) * inverseT;
            dst[3 * x + 2] = (b - veil) * inverseT;
        }
    });
}

} // namespace Qov
