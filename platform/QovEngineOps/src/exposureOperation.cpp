#include <QovEngineOps/exposureOperation.h>

#include "opSupport.h"

namespace Qov {

using namespace ops;

bool CExposureOperation::prepare(const Qov::Dictionary& params, const CImageInfo&)
{
    const double ev = std::clamp(number(params, "ExposureBias"), -4.0, 4.0);
    m_neutral = switchedOff(params, "ExposureActive") || ev == 0.0;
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

namespace {

QOV_VECTOR_CLONES
void gainRow(float* __restrict r, float* __restrict g, float* __restrict b, int width, float gain)
{
    for (int x = 0; x < width; ++x) {
        r[x] *= gain;
        g[x] *= gain;
        b[x] *= gain;
    }
}

} // namespace

void CExposureOperation::processPlanes(const CRowPlanes& row) const
{
    if (!m_neutral)
        gainRow(row.r, row.g, row.b, row.width, m_gain);
}

} // namespace Qov
