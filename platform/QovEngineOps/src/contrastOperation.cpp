#include <QovEngineOps/contrastOperation.h>
#include <QovPixelOperation/operationRegistry.h>

#include "opSupport.h"

#include <numbers>

namespace Qov {

using namespace ops;

bool CContrastOperation::prepare(const Qov::Dictionary& params, const CImageInfo&)
{
    const double contrast = clamped(params, "ColorModeContrast");
    m_neutral = switchedOff(params, "ContrastControlGroupActive") || contrast == 0.0;
    if (m_neutral)
        return true;
    // l + a * s(l) with s a sine wave: the slope at the middle is 1 + a and
    // at the ends 1 - a, so |a| < 1 keeps the curve rising.
    const double a = 0.6 * contrast / 100.0;
    buildGainLut(m_gain, [a](double y) {
        const double l = encode(y);
        const double lc = std::min(l, 1.0);
        const double curved = l - a * std::sin(2.0 * std::numbers::pi * lc) / (2.0 * std::numbers::pi);
        return decode(curved);
    });
    return true;
}

void CContrastOperation::process(const CTileView& in, CTileView& out) const
{
    processAsPlanes(*this, in, out);
}

void CContrastOperation::processPlanes(const CRowPlanes& row) const
{
    if (!m_neutral)
        luminanceGainPlanes(row.r, row.g, row.b, row.width, m_gain);
}

} // namespace Qov

namespace {

// The group's place in the pipeline (docs/QovCorrectionEngine.md lists the order keys).
const Qov::CPixelOperationRegistration
    kRegistration({.order = 1500, .name = "contrast", .make = &Qov::makePlainOperation<Qov::CContrastOperation>});

} // namespace
