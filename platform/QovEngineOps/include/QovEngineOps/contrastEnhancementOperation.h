#pragma once

#include <QovPixelOperation/pixelOperation.h>
#include <QovEngineOps/sqrtLut.h>

namespace Qov {

// Contrast enhancement ("ContrastEnhancementActive", off by default):
// fine local contrast over a small edge-aware radius (0.12 % of the long
// side), "ContrastEnhancementGlobalIntensity" for all tones and the
// highlight, midtone and lowlight intensities for their own tonal range
// (-100..100 each).
class CContrastEnhancementOperation final : public IPixelOperation
{
public:
    bool prepare(const Qov::Dictionary& params, const CImageInfo& info) override;
    bool isNeutral() const override { return m_neutral; }
    int overlapPx(double scale) const override;
    void process(const CTileView& in, CTileView& out) const override;

private:
    bool m_neutral = true;
    int m_radiusFullPx = 1;
    CSqrtLut m_detailGain;
};

} // namespace Qov
