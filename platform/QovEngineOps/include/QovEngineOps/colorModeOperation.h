#pragma once

#include <QovPixelOperation/pixelOperation.h>

namespace Qov {

// Colour or black and white ("BlackAndWhiteActive", or the neutral black and
// white rendering "DefaultBW" of "ColorRenderingType" with
// "ColorRenderingActive"): black and white writes the luminance to all
// three channels.
class CColorModeOperation final : public IPixelOperation
{
public:
    bool prepare(const Qov::Dictionary& params, const CImageInfo& info) override;
    bool isNeutral() const override { return m_neutral; }
    void process(const CTileView& in, CTileView& out) const override;
    bool supportsPlanes() const override { return true; }
    void processPlanes(const CRowPlanes& row) const override;

private:
    bool m_neutral = true;
};

} // namespace Qov
