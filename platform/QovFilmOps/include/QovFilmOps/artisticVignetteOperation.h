#pragma once

#include <QovPixelOperation/pixelOperation.h>
#include <QovFilmOps/vignetteShape.h>

#include <array>

namespace Qov::Film {

// Artistic vignetting: "ArtisticVignettingCornerAttenuation" (-100..100,
// positive darkens the corners, negative lightens them), "...MidFieldAttenuation"
// (where the fall-off starts), "...Roundness", "...Transition" (softness) and
// "...CenterPoint" (share of the frame). The shape follows the whole output
// frame, not the tile.
class CArtisticVignetteOperation final : public IPixelOperation
{
public:
    bool prepare(const Qov::Dictionary& params, const CImageInfo& info) override;
    bool isNeutral() const override { return m_cornerEv == 0.f; }
    void process(const CTileView& in, CTileView& out) const override;

private:
    CVignetteShape m_shape;
    float m_cornerEv = 0.f;     // exposure change at the corners
    float m_startRadius = 0.4f; // radius where the fall-off begins
    float m_exponent = 1.f;     // shape of the fall-off
    // Gain over the normalised distance t (0..kGainRange past the start of
    // the fall-off), read with linear interpolation.
    static constexpr int kGainSize = 4096;
    static constexpr float kGainRange = 1.5f;
    std::array<float, kGainSize + 2> m_gain{};
};

} // namespace Qov::Film
