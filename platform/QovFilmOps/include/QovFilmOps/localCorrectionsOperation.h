#pragma once

#include <QovPixelOperation/pixelOperation.h>

#include <string>
#include <vector>

namespace Qov::Film {

// Local corrections ("LocalParameters", "LocalParametersActive"): each entry
// is a mask (a luminosity range and brush strokes that add to or erase from
// it, optionally complemented, at an opacity) with its own exposure,
// lighting (highlights, midtones, shadows, blacks), contrast, micro-contrast,
// temperature and tint. With "RasterizationMaskArray" naming an entry's "Id"
// the output is that entry's mask as grey instead of the picture.
//
// Brush paths are points on the stored image as fractions of its width and
// height (mapped into the picture by CImageInfo::strokeMap, so a stroke stays
// on its content when crop or rotation change); "Size" is the brush diameter
// in stored-image pixels, "FeatherIntensity" (0..100) the share of the radius that
// fades out, "Opacity" (0..100) the stroke's strength.
class CLocalCorrectionsOperation final : public IPixelOperation
{
public:
    bool prepare(const Qov::Dictionary& params, const CImageInfo& info) override;
    bool isNeutral() const override { return m_masks.empty(); }
    int overlapPx(double scale) const override;
    void process(const CTileView& in, CTileView& out) const override;
    bool drawsMask() const override { return m_showMask; }

    // Why the last prepare() skipped an entry; empty when none was skipped.
    std::string lastError() const override { return m_lastError; }

private:
    struct CStroke
    {
        std::vector<float> path; // x0, y0, x1, y1, ... full-resolution pixels
        float radiusPx = 1.f;
        float hardRadiusPx = 1.f; // full strength inside this distance
        float opacity = 1.f;
        bool erase = false;
        float minX = 0.f, minY = 0.f, maxX = 0.f, maxY = 0.f;
    };
    struct CMask
    {
        bool hasRange = false;
        float range[4] = {}; // fade-in start/end, fade-out start/end (lightness 0..1)
        std::vector<CStroke> strokes;
        bool complement = false;
        float opacity = 1.f;
        float exposureEv = 0.f;
        float gains[3] = {1.f, 1.f, 1.f};                                    // white balance
        float contrast = 0.f;                                                // -1..1
        float microContrast = 0.f;                                           // -1..1
        float highlights = 0.f, midtones = 0.f, shadows = 0.f, blacks = 0.f; // -1..1
        bool showMask = false;
        // With no term that depends on the pixel's lightness or detail, the gain is the
        // exposure's alone: worked out once, it is the same number every pixel would compute.
        bool flatGain = false;
        float gain = 1.f;
    };

    static float rangeWeight(const CMask& mask, float lightness);
    static void drawStroke(const CStroke& stroke, const CTileView& out, float* weight, float* distance2);
    static bool maskWeights(const CMask& mask, const CTileView& out, const float* lightness, float* weight,
                            float* distance2);
    void applyCorrections(const CMask& mask, float weight, float detailEv, float* c) const;

    std::vector<CMask> m_masks;
    bool m_showMask = false;
    float m_detailSigmaFullPx = 0.f;
    std::string m_lastError;
};

} // namespace Qov::Film
