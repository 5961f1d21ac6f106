#pragma once

#include <QovPixelOperation/pixelOperation.h>

namespace Qov {

// Highlight recovery of raw pictures ("HLRActive"): where a channel nears
// the sensor clip (1.0 times the exposure gain), the clipped colour is pulled
// towards the brightest channel so blown skies and lamps turn white instead
// of magenta or yellow.
class CHighlightRecoveryOperation final : public IPixelOperation
{
public:
    bool prepare(const Qov::Dictionary& params, const CImageInfo& info) override;
    bool isNeutral() const override { return m_neutral; }
    void process(const CTileView& in, CTileView& out) const override;
    bool supportsPlanes() const override { return true; }
    void processPlanes(const CRowPlanes& row) const override;

private:
    bool m_neutral = true;
    float m_clip = 1.f;
};

} // namespace Qov
