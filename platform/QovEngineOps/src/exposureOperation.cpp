/*
 * Brightens or darkens the image by multiplying all three channels by one factor, which keeps
 * their ratios. prepare() derives the factor and the neutral flag; process() then applies them to
 * interleaved tiles and processPlanes() to separate planes in place.
 */
#include <QovEngineOps/exposureOperation.h>
#include <QovPixelOperation/operationRegistry.h>

#include "opSupport.h"

namespace Qov {

using namespace ops;

bool CExposureOperation::prepare(const Qov::Dictionary& params, const CImageInfo&)
{
    const double ev = clamped(params, "ExposureBias");
    m_neutral = switchedOff(params, "ExposureActive") || ev == 0.0;
    // A bias of 1 doubles the values and -1 halves them. The gain is set even when the group is
    // off, so m_neutral must be tested first.
    m_gain = float(std::exp2(ev));
    return true;
}

void CExposureOperation::process(const CTileView& in, CTileView& out) const
{
    if (m_neutral) {
        copyTile(in, out);
        return;
    }
    const float gain = m_gain;
    forEachRow(in, out, [gain](const float* src, float* dst, int width) {
        for (int i = 0; i < 3 * width; ++i)
            dst[i] = src[i] * gain;
    });
}

void CExposureOperation::processPlanes(const CRowPlanes& row) const
{
    if (!m_neutral)
        channelGainPlanes(row.r, row.g, row.b, row.width, m_gain, m_gain, m_gain);
}

} // namespace Qov

namespace {

// The group's place in the pipeline (docs/QovCorrectionEngine.md lists the order keys).
const Qov::CPixelOperationRegistration
    kRegistration({.order = 1100, .name = "exposure", .make = &Qov::makePlainOperation<Qov::CExposureOperation>});

} // namespace
