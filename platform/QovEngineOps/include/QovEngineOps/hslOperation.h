#pragma once

#include <QovEngineOps/toneOperation.h>
#include <array>

namespace Qov {

// HSL in the nested form: "HSLMaster" ("Hue" in degrees, "Saturation"
// -100..100, -100 gives grey) and "HSLHueSlices" (per slice: fade angles,
// "Hue" in degrees, "Saturation" and "Luminance" -100..100, "Uniformity"
// 0..1). The flat keys ("HSLMasterHue", "HSLRedSaturation", ...) are read
// when the nested form is absent. Hue is measured on the sRGB wheel; a
// slice acts on the hues inside its fade range, weighted by the pixel's
// saturation unless its uniformity is 1. Switch "HSLActive".
class CHslOperation final : public IToneOperation
{
public:
    bool prepare(const Qov::Dictionary& params, const CImageInfo& info) override;
    bool isNeutral() const override { return m_neutral; }
    void process(const CTileView& in, CTileView& out) const override;

private:
    bool m_neutral = true;
    struct CHueEntry
    {
        // Per hue degree: shift in degrees, saturation change (slider / 100)
        // and luminance gain; the "uniform" parts apply to every pixel, the
        // others in proportion to the pixel's saturation.
        float hueUniform = 0, hueWeighted = 0;
        float satUniform = 0, satWeighted = 0;
        float gainUniform = 1, gainWeighted = 1;
    };
    std::array<CHueEntry, 361> m_hues{};
    float m_masterHueDegrees = 0.f;
    float m_masterSaturation = 1.f;
    bool m_shiftsHue = false;
};

} // namespace Qov
