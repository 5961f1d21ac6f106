#pragma once

#include <QovPixelOperation/pixelOperation.h>

#include <QovEngineOps/sqrtLut.h>

namespace Qov {

// Lighting: the tonal sliders "LightingV3BlackPoint", "LightingV3Shadows",
// "LightingV3MidTones", "LightingV3Highlights" and "LightingV3WhitePoint"
// (-100..100, switch "SelectiveTonalControlActive") and the automatic
// "V3Slight" lighting ("LightingActive" written true, "LightingMode",
// "LightingV3Intensity"), as one tone curve on luminance that keeps hues.
// Each slider works on its own band of perceptual lightness: shadows lift
// dark tones more than light ones, highlights the reverse.
class CLightingOperation final : public IPixelOperation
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
