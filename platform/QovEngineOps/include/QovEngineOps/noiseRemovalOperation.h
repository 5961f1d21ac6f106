#pragma once

#include <QovPixelOperation/pixelOperation.h>

namespace Qov {

// Noise removal ("NoiseActive"): luminance noise ("NoiseLuminance" 0..100,
// or "NoiseLuminanceAuto" for a medium strength) and chrominance noise
// ("NoiseChrominance" 0..100, or "NoiseChrominanceAuto"), by guided
// filtering: lightness is smoothed where its local variance is at noise
// level and kept across edges; colour is averaged where the lightness is
// flat and kept where it has edges. "NoiseRemovalMethod" "ultra" uses twice the
// radius of "standard". "NoiseLuminanceContrastAuto" puts back a little of
// the removed fine texture. Needs twice the radius of context.
class CNoiseRemovalOperation final : public IPixelOperation
{
public:
    bool prepare(const Qov::Dictionary& params, const CImageInfo& info) override;
    bool isNeutral() const override { return m_neutral; }
    int overlapPx(double scale) const override;
    void process(const CTileView& in, CTileView& out) const override;

private:
    // process() on a band of rows, with the filter radius `r` at this scale.
    void processBand(const CTileView& in, CTileView& out, int r) const;

    bool m_neutral = true;
    float m_lumEpsilon = 0.f;
    float m_chromaEpsilon = 0.f;
    float m_textureKept = 0.f;
    int m_radiusFullPx = 2;
    bool m_luminance = false;
    bool m_chrominance = false;
};

} // namespace Qov
