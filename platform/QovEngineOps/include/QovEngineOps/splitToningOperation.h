#pragma once

#include <QovPixelOperation/pixelOperation.h>
#include <QovEngineOps/sqrtLut.h>

#include <array>

namespace Qov {

// Split toning ("ToningActive", "ToningMode" "split"): the highlights take
// the colour of "HighlightToningStyle" and the shadows that of
// "LowlightToningStyle" (named toning colours, or "Custom" with the custom
// hue in degrees and saturation 0..100), each at its intensity (0..200,
// 100 nominal). "HighlighsLowlightsSeparation" (0..1) moves the border
// between the two. The tint keeps each pixel's luminance. With a
// "...DisableDesaturation" switch written false the tone replaces the
// pixel's own colour instead of adding to it.
class CSplitToningOperation final : public IPixelOperation
{
public:
    bool prepare(const Qov::Dictionary& params, const CImageInfo& info) override;
    bool isNeutral() const override { return m_neutral; }
    void process(const CTileView& in, CTileView& out) const override;
    bool supportsPlanes() const override { return true; }
    void processPlanes(const CRowPlanes& row) const override;

private:
    bool m_neutral = true;
    std::array<CSqrtLut, 3> m_tint; // added per channel, in units of luminance
    CSqrtLut m_desaturation;        // 0 keeps colour, 1 replaces it by grey
    // The four tables side by side: per entry the four values, then their
    // four steps, so one read serves all four at a pixel.
    std::array<float, 8 * (CSqrtLut::kSize + 2)> m_entries{};
    bool m_desaturates = false;
};

} // namespace Qov
