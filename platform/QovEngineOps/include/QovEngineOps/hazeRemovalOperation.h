#pragma once

#include <QovPixelOperation/pixelOperation.h>

namespace Qov {

// Haze removal ("HazeRemovalActive" written true, "DehazingValue"): removes
// the veil that haze adds, estimated per pixel from the darkest channel
// against a white airlight, which restores contrast and colour in hazy
// areas and leaves dark and saturated pixels alone. Runs only when the
// switch is present and true (the automatic set writes it).
class CHazeRemovalOperation final : public IPixelOperation
{
public:
    bool prepare(const Qov::Dictionary& params, const CImageInfo& info) override;
    bool isNeutral() const override { return m_neutral; }
    void process(const CTileView& in, CTileView& out) const override;
    bool supportsPlanes() const override { return true; }
    void processPlanes(const CRowPlanes& row) const override;

private:
    bool m_neutral = true;
    float m_strength = 0.f;
};

} // namespace Qov
