#include <QovEngineOps/channelMixerOperation.h>

#include "opSupport.h"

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
        for (int x = 0; x < width; ++x) {
            const float r = src[3 * x], g = src[3 * x + 1], b = src[3 * x + 2];
            float hue, saturation;
            hueSaturation(r, g, b, toSrgb.data(), hue, saturation);
            const int i = int(hue);
            const float t = hue - float(i);
            const float full = gains[std::size_t(i)] + t * (gains[std::size_t(i) + 1] - gains[std::size_t(i)]);
            const float gain = 1.f + saturation * (full - 1.f);
            dst[3 * x] = r * gain;
            dst[3 * x + 1] = g * gain;
            dst[3 * x + 2] = b * gain;
        }
    });
}

} // namespace Qov
