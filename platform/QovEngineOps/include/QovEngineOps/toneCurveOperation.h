#pragma once

#include <QovPixelOperation/pixelOperation.h>
#include <QovEngineOps/sqrtLut.h>

#include <array>

namespace Qov {

// Tone curves ("ToneCurveMasterPoints", "ToneCurveRedPoints",
// "ToneCurveGreenPoints", "ToneCurveBluePoints", switch "ToneCurveActive"):
// each channel goes through its own curve and then the master curve, on
// gamma 2.2 encoded levels, exactly as the curve editor draws the curves.
// Values above 1 keep the slope the curve has at white (x * f(1)).
class CToneCurveOperation final : public IPixelOperation
{
public:
    bool prepare(const Qov::Dictionary& params, const CImageInfo& info) override;
    bool isNeutral() const override { return m_neutral; }
    void process(const CTileView& in, CTileView& out) const override;
    bool supportsPlanes() const override { return true; }
    void processPlanes(const CRowPlanes& row) const override;

private:
    bool m_neutral = true;
    std::array<CSqrtLut, 3> m_curves;
    std::array<float, 3> m_white{}; // each curve at 1, its slope beyond
};

} // namespace Qov
