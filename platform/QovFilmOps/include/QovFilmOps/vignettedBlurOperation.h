#pragma once

#include <QovPixelOperation/pixelOperation.h>
#include <QovFilmOps/vignetteShape.h>

namespace Qov::Film {

// Vignetted blur. Mode "Vignette": the picture blurs towards the edges,
// outside a sharp area of "VignettedBlurVignetteSize" around
// "VignettedBlurCenterPoint", over "VignettedBlurTransition", shaped by
// "VignettedBlurRoundness". Mode "SoftFocus": the whole picture gets the glow
// of a soft-focus lens (light spreading into the darker surroundings).
// "VignettedBlurRadius" (0..50) is the blur strength, "VignettedBlurBlendFactor"
// (0..100, 100 - diffusion) how much of the sharp picture is kept.
class CVignettedBlurOperation final : public IPixelOperation
{
public:
    bool prepare(const Qov::Dictionary& params, const CImageInfo& info) override;
    bool isNeutral() const override { return m_sigmaFullPx <= 0.f; }
    int overlapPx(double scale) const override;
    void process(const CTileView& in, CTileView& out) const override;

private:
    CVignetteShape m_shape;
    bool m_softFocus = false;
    float m_sigmaFullPx = 0.f; // blur standard deviation, full-resolution pixels
    float m_mix = 1.f;         // share of the blurred picture
    float m_sharpRadius = 0.5f;
    float m_transition = 0.5f;
};

} // namespace Qov::Film
