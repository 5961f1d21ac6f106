#pragma once

#include <QovPixelOperation/pixelOperation.h>
#include <array>

namespace Qov {

// Channel mixer ("ChannelMixerRed", "...Yellow", "...Green", "...Cyan",
// "...Blue", "...Magenta", -100..100, switch "ChannelMixerActive"): brightens
// or darkens the colours near each of the six hues, in proportion to their
// saturation, so greys keep their tone. Before black and white it decides
// how each colour turns into grey.
class CChannelMixerOperation final : public IPixelOperation
{
public:
    bool prepare(const Qov::Dictionary& params, const CImageInfo& info) override;
    bool isNeutral() const override { return m_neutral; }
    void process(const CTileView& in, CTileView& out) const override;
    bool supportsPlanes() const override { return true; }
    void processPlanes(const CRowPlanes& row) const override;

private:
    bool m_neutral = true;
    std::array<float, 361> m_gains{}; // luminance gain per hue degree for a fully saturated colour
};

} // namespace Qov
