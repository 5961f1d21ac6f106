/*
 * Turns each pixel into grey of its own luminance when the parameters call for black and white.
 * prepare() settles that once in m_neutral, so it has to run before process() or processPlanes(),
 * which only read the flag.
 */
#include <QovEngineOps/colorModeOperation.h>
#include <QovPixelOperation/operationRegistry.h>

#include "opSupport.h"

namespace Qov {

using namespace ops;

bool CColorModeOperation::prepare(const Qov::Dictionary& params, const CImageInfo&)
{
    // DefaultBW counts only while colour rendering is on. It or BlackAndWhiteActive alone is
    // enough, but switching ColorModeActive off overrides both.
    const bool defaultBlackAndWhite = !switchedOff(params, "ColorRenderingActive")
                                      && text(params, "ColorRenderingType") == "DefaultBW";
    m_neutral = switchedOff(params, "ColorModeActive")
                || !(flag(params, "BlackAndWhiteActive") || defaultBlackAndWhite);
    return true;
}

void CColorModeOperation::process(const CTileView& in, CTileView& out) const
{
    processAsPlanes(*this, in, out);
}

namespace {

QOV_VECTOR_CLONES
void greyRow(float* __restrict r, float* __restrict g, float* __restrict b, int width)
{
    for (int x = 0; x < width; ++x) {
        // Computed before the first write, because the planes are overwritten in place.
        const float y = luminance(r[x], g[x], b[x]);
        r[x] = y;
        g[x] = y;
        b[x] = y;
    }
}

} // namespace

void CColorModeOperation::processPlanes(const CRowPlanes& row) const
{
    if (!m_neutral)
        greyRow(row.r, row.g, row.b, row.width);
}

} // namespace Qov

namespace {

// The group's place in the pipeline (docs/QovCorrectionEngine.md lists the order keys).
// After the film: a B&W film sees colour.
const Qov::CPixelOperationRegistration
    kRegistration({.order = 3100, .name = "colorMode", .make = &Qov::makePlainOperation<Qov::CColorModeOperation>});

} // namespace
