#pragma once

#include <QovPixelOperation/pixelOperation.h>
#include <array>

namespace Qov {

// Colour filter ("ColorModeFilter", "ColorModeFilterIntensity" 0..200,
// switch "ColorFilterActive"): a lens filter in front of the picture. Each
// channel is multiplied by the filter's transmission raised to the
// density (intensity / 100), normalised so that grey keeps its luminance.
// Filters: "Red", "Orange", "Yellow", "Green", "Cyan", "Blue", "Magenta",
// "WarmTone", "CoolTone"; an unknown name leaves the picture alone.
class CColorFilterOperation final : public IPixelOperation
{
public:
    bool prepare(const Qov::Dictionary& params, const CImageInfo& info) override;
    bool isNeutral() const override { return m_neutral; }
    void process(const CTileView& in, CTileView& out) const override;
    bool supportsPlanes() const override { return true; }
    void processPlanes(const CRowPlanes& row) const override;

private:
    bool m_neutral = true;
    std::array<float, 3> m_gains{1.f, 1.f, 1.f};
};

} // namespace Qov
