#pragma once

#include <QovPixelOperation/pixelOperation.h>

namespace Qov {

// Vibrancy ("VibrancyIntensity", -100..100, switch
// "ColorAccentuationActive"): raises (or lowers) the saturation of muted
// colours much more than that of colours that are already saturated. The
// "Saturation" slider of the same block is the HSL master saturation.
class CVibrancyOperation final : public IPixelOperation
{
public:
    bool prepare(const Qov::Dictionary& params, const CImageInfo& info) override;
    bool isNeutral() const override { return m_neutral; }
    void process(const CTileView& in, CTileView& out) const override;
    bool supportsPlanes() const override { return true; }
    void processPlanes(const CRowPlanes& row) const override;

private:
    bool m_neutral = true;
    float m_amount = 0.f;
};

} // namespace Qov
