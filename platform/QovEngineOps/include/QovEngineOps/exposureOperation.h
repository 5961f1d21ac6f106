#pragma once

#include <QovPixelOperation/pixelOperation.h>

namespace Qov {

// Exposure: "ExposureBias" in EV multiplies linear values by 2^EV (switch
// "ExposureActive").
class CExposureOperation final : public IPixelOperation
{
public:
    bool prepare(const Qov::Dictionary& params, const CImageInfo& info) override;
    bool isNeutral() const override { return m_neutral; }
    void process(const CTileView& in, CTileView& out) const override;
    bool supportsPlanes() const override { return true; }
    void processPlanes(const CRowPlanes& row) const override;

private:
    bool m_neutral = true;
    float m_gain = 1.f;
};

} // namespace Qov
