#include <QovEngineOps/channelMixerOperation.h>
#include <QovPixelOperation/operationRegistry.h>

#include "opSupport.h"

#include <vector>

namespace Qov {

using namespace ops;

bool CChannelMixerOperation::prepare(const Qov::Dictionary& params, const CImageInfo&)
{
    static const char* const keys[6] = {"ChannelMixerRed",  "ChannelMixerYellow", "ChannelMixerGreen",
                                        "ChannelMixerCyan", "ChannelMixerBlue",   "ChannelMixerMagenta"};
    std::array<double, 361> stops{};
    bool any = false;
    for (int k = 0; k < 6; ++k) {
        const double value = clamped(params, keys[k]) / 100.0;
        if (value == 0.0)
            continue;
        any = true;
        // Each colour reaches 60 degrees to either side, so neighbouring
        // colours share the hues between them.
        const double centre = 60.0 * k;
        for (int degree = 0; degree <= 360; ++degree) {
            double distance = std::abs(degree - centre);
            distance = std::min(distance, 360.0 - distance);
            const double weight = std::max(0.0, 1.0 - distance / 60.0);
            stops[std::size_t(degree)] += weight * value;
        }
    }
    // -100..100 spans one stop down to one stop up for a saturated colour;
    // less saturated colours move proportionally less, greys not at all.
    for (std::size_t degree = 0; degree <= 360; ++degree)
        m_gains[degree] = float(std::exp2(stops[degree]));
    m_neutral = switchedOff(params, "ChannelMixerActive") || !any;
    return true;
}

namespace {

// Hue and saturation of the row (vectorises), the table, the gains.
QOV_VECTOR_CLONES
void mixRow(float* __restrict r, float* __restrict g, float* __restrict b, float* hue, float* __restrict saturation,
            int width, const float* gains, const float* toSrgb)
{
    float m[9];
    for (int i = 0; i < 9; ++i)
        m[i] = toSrgb[i];
    for (int x = 0; x < width; ++x)
        hueSaturation(r[x], g[x], b[x], m, hue[x], saturation[x]);
    interpolateRow(gains, hue, hue, width);
    for (int x = 0; x < width; ++x)
        hue[x] = 1.f + saturation[x] * (hue[x] - 1.f);
    for (int x = 0; x < width; ++x) {
        r[x] *= hue[x];
        g[x] *= hue[x];
        b[x] *= hue[x];
    }
}

} // namespace

void CChannelMixerOperation::process(const CTileView& in, CTileView& out) const
{
    processAsPlanes(*this, in, out);
}

void CChannelMixerOperation::processPlanes(const CRowPlanes& row) const
{
    if (m_neutral)
        return;
    const std::size_t n = std::size_t(row.width);
    float* hue = rowExtra(2 * n);
    mixRow(row.r, row.g, row.b, hue, hue + n, row.width, m_gains.data(), rec2020ToSrgbFloats().data());
}

} // namespace Qov

namespace {

// The group's place in the pipeline (docs/QovCorrectionEngine.md lists the order keys).
const Qov::CPixelOperationRegistration kRegistration({.order = 2000,
                                                      .name = "channelMixer",
                                                      .make = &Qov::makePlainOperation<Qov::CChannelMixerOperation>});

} // namespace
