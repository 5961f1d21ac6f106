#include <QovEngineOps/hazeRemovalOperation.h>
#include <QovPixelOperation/operationRegistry.h>

#include "opSupport.h"

namespace Qov {

using namespace ops;

bool CHazeRemovalOperation::prepare(const Qov::Dictionary& params, const CImageInfo&)
{
    const double value = clamped(params, "DehazingValue");
    m_neutral = !explicitlyOn(params, "HazeRemovalActive") || value == 0.0;
    // At 100 the veil is removed up to 90 %, so white stays white and the
    // division below stays bounded.
    m_strength = float(0.9 * value / 100.0);
    return true;
}

namespace {

QOV_VECTOR_CLONES
void hazeRow(float* __restrict r, float* __restrict g, float* __restrict b, int width, float strength)
{
    for (int x = 0; x < width; ++x) {
        const float red = r[x], green = g[x], blue = b[x];
        // Haze model I = J t + A (1 - t) with airlight A = 1 and the
        // veil taken from the darkest channel: t = 1 - s * dark.
        const float dark = std::clamp(std::min(red, std::min(green, blue)), 0.f, 1.f);
        const float veil = strength * dark;
        const float inverseT = 1.f / (1.f - veil);
        r[x] = (red - veil) * inverseT;
        g[x] = (green - veil) * inverseT;
        b[x] = (blue - veil) * inverseT;
    }
}

} // namespace

void CHazeRemovalOperation::process(const CTileView& in, CTileView& out) const
{
    processAsPlanes(*this, in, out);
}

void CHazeRemovalOperation::processPlanes(const CRowPlanes& row) const
{
    if (!m_neutral)
        hazeRow(row.r, row.g, row.b, row.width, m_strength);
}

} // namespace Qov

namespace {

// The group's place in the pipeline (docs/QovCorrectionEngine.md lists the order keys).
const Qov::CPixelOperationRegistration
    kRegistration({.order = 1400, .name = "hazeRemoval", .make = &Qov::makePlainOperation<Qov::CHazeRemovalOperation>});

} // namespace
