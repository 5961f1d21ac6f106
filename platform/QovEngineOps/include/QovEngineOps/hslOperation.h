#pragma once

#include <QovPixelOperation/pixelOperation.h>
#include <array>

namespace Qov {

// HSL in the nested form: "HSLMaster" ("Hue" in degrees, "Saturation"
// -100..100, -100 gives grey) and "HSLHueSlices" (per slice: fade angles,
// "Hue" in degrees, "Saturation" and "Luminance" -100..100, "Uniformity"
// 0..1). The flat keys ("HSLMasterHue", "HSLRedSaturation", ...) are read
// when the nested form is absent. Hue is measured on the sRGB wheel; a
// slice acts on the hues inside its fade range, weighted by the pixel's
// saturation unless its uniformity is 1. Switch "HSLActive".
class CHslOperation final : public IPixelOperation
{
public:
    bool prepare(const Qov::Dictionary& params, const CImageInfo& info) override;
    bool isNeutral() const override { return m_neutral; }
    void process(const CTileView& in, CTileView& out) const override;
    bool supportsPlanes() const override { return true; }
    void processPlanes(const CRowPlanes& row) const override;

    // Levels of the saturation weight in the table (see m_table).
    static constexpr int kWeightSteps = 8;

private:
    bool m_neutral = true;
    // The whole adjustment as a function of hue (whole degrees 0..360) and
    // of the pixel's saturation weight (kWeightSteps + 1 levels from 0 to 1):
    // cosine and sine of the hue rotation, saturation scale, luminance gain.
    struct CEntry
    {
        float cosine = 1.f, sine = 0.f, saturation = 1.f, gain = 1.f;
    };
    std::array<CEntry, 361 * (kWeightSteps + 1)> m_table{};
    bool m_shiftsHue = false;
};

} // namespace Qov
