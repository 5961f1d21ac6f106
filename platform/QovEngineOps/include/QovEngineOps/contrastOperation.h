#pragma once

#include <QovPixelOperation/pixelOperation.h>

#include <QovEngineOps/sqrtLut.h>

namespace Qov {

// Contrast ("ColorModeContrast", -100..100, switch
// "ContrastControlGroupActive"): an S-curve on perceptual lightness pivoting
// at the middle, black and white stay fixed; applied as a luminance gain.
class CContrastOperation final : public IPixelOperation
{
public:
    bool prepare(const Qov::Dictionary& params, const CImageInfo& info) override;
    bool isNeutral() const override { return m_neutral; }
    void process(const CTileView& in, CTileView& out) const override;
    bool supportsPlanes() const override { return true; }
    void processPlanes(const CRowPlanes& row) const override;

private:
    bool m_neutral = true;
    CSqrtLut m_gain;
};

} // namespace Qov
