#pragma once

#include <QovPixelOperation/pixelOperation.h>

namespace Qov {

// Raw smoothing and detail ("BlurActive", "BlurIntensity" 0..1,
// "BlurDetails" 0..100, "BlurSmoothTransitions" 0..100), the camera
// defaults written for raw pictures: a light edge-aware smoothing of
// lightness over one pixel that calms demosaicing grit. "BlurDetails" keeps
// part of the fine detail, "BlurSmoothTransitions" widens what counts as
// flat. Raw pictures only; no intensity means no smoothing.
class CRawDetailOperation final : public IPixelOperation
{
public:
    bool prepare(const Qov::Dictionary& params, const CImageInfo& info) override;
    bool isNeutral() const override { return m_neutral; }
    int overlapPx(double scale) const override;
    void process(const CTileView& in, CTileView& out) const override;

private:
    bool m_neutral = true;
    float m_amount = 0.f;
    float m_epsilon = 0.f;
};

} // namespace Qov
