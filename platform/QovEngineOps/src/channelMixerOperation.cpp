#include <QovEngineOps/channelMixerOperation.h>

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
        const double value = std::clamp(number(params, keys[k]), -100.0, 100.0) / 100.0;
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

void CChannelMixerOperation::process(const CTileView& in, CTileView& out) const
{
    if (m_neutral) {
        copyTile(in, out);
        return;
    }
    const std::array<float, 9> toSrgb = toFloats(rec2020ToSrgb());
    const auto& gains = m_gains;
    forEachRow(in, out, [&](const float* src, float* dst, int width) {
        // First pass, vectorisable: hue and saturation of the row; second
        // pass: the table.
        thread_local std::vector<float> hues, saturations;
        if (hues.size() < std::size_t(width)) {
            hues.resize(std::size_t(width));
            saturations.resize(std::size_t(width));
        }
        float* rowHue = hues.data();
        float* rowSaturation = saturations.data();
        for (int x = 0; x < width; ++x)
            hueSaturation(src[3 * x], src[3 * x + 1], src[3 * x + 2], toSrgb.data(), rowHue[x], rowSaturation[x]);
        for (int x = 0; x < width; ++x) {
            const float hue = rowHue[x];
            const int i = int(hue);
            const float t = hue - float(i);
            const float full = gains[std::size_t(i)] + t * (gains[std::size_t(i) + 1] - gains[std::size_t(i)]);
            const float gain = 1.f + rowSaturation[x] * (full - 1.f);
            dst[3 * x] = src[3 * x] * gain;
            dst[3 * x + 1] = src[3 * x + 1] * gain;
            dst[3 * x + 2] = src[3 * x + 2] * gain;
        }
    });
}

} // namespace Qov
