#pragma once

#include <QovPixelOperation/pixelOperation.h>

namespace Qov {

// Micro-contrast ("LightingV2LocalContrastAmount", -100..100, switch
// "ContrastControlGroupActive"): strengthens or softens local detail around
// an edge-aware base of radius 0.5 % of the long side, so large edges get
// no halos. Needs twice the radius of context around a tile.
class CMicroContrastOperation final : public IPixelOperation
{
public:
    bool prepare(const Qov::Dictionary& params, const CImageInfo& info) override;
    bool isNeutral() const override { return m_neutral; }
    int overlapPx(double scale) const override;
    void process(const CTileView& in, CTileView& out) const override;

private:
    bool m_neutral = true;
    float m_amount = 0.f;
    int m_radiusFullPx = 1;
    float m_detailGain = 0.f; // detail is scaled by 1 + this
};

} // namespace Qov
