/*
 * Changes local contrast by scaling how far each pixel departs from a smoothed base, with a
 * strength that depends on the tone of that base. prepare() turns the four intensities into a gain
 * table and a radius in full-size pixels. overlapPx() and process() scale that radius the same
 * way, so the context asked for fits the filter that runs.
 */
#include <QovEngineOps/contrastEnhancementOperation.h>
#include <QovPixelOperation/operationRegistry.h>

#include "opSupport.h"

namespace Qov {

using namespace ops;

namespace {
constexpr double kRadiusOfLongSide = 0.0012;
constexpr float kEpsilon = 0.004f;
}

bool CContrastEnhancementOperation::prepare(const Qov::Dictionary& params, const CImageInfo& info)
{
    auto read = [&](const char* key) { return clamped(params, key) / 100.0; };
    const double global = read("ContrastEnhancementGlobalIntensity");
    const double high = read("ContrastEnhancementHighlightIntensity");
    const double mid = read("ContrastEnhancementMidlightIntensity");
    const double low = read("ContrastEnhancementLowlightIntensity");
    m_neutral = !flag(params, "ContrastEnhancementActive") || (global == 0 && high == 0 && mid == 0 && low == 0);
    // Taken from the full image, so the radius does not depend on the tile: 6000 pixels give 7,
    // while 1000 would give 1 and are raised to 2.
    const int longSide = std::max({info.fullWidth, info.fullHeight, 1});
    m_radiusFullPx = std::max(2, int(std::lround(kRadiusOfLongSide * longSide)));
    // The detail gain depends on the tone of the base: three overlapping
    // bands over perceptual lightness (sqrt of luminance).
    m_detailGain.build([=](double y) {
        const double l = std::sqrt(y);
        const double lowBand = (1.0 - l) * (1.0 - l);
        const double midBand = 4.0 * l * (1.0 - l);
        const double highBand = l * l;
        // With only mid at 1 and y = 0.25, l is 0.5, midBand is 1 and the gain 1.5, so detail
        // grows 2.5 times.
        return 1.5 * (global + low * lowBand + mid * midBand + high * highBand);
    });
    return true;
}

int CContrastEnhancementOperation::overlapPx(double scale) const
{
    return m_neutral ? 0 : localContrastOverlap(scaledRadius(m_radiusFullPx, scale));
}

void CContrastEnhancementOperation::process(const CTileView& in, CTileView& out) const
{
    if (m_neutral)
        copyTile(in, out);
    else
        applyLocalContrast(in, out, scaledRadius(m_radiusFullPx, in.scale), kEpsilon, &m_detailGain);
}

} // namespace Qov

namespace {

// The group's place in the pipeline (docs/QovCorrectionEngine.md lists the order keys).
const Qov::CPixelOperationRegistration
    kRegistration({.order = 1700,
                   .name = "contrastEnhancement",
                   .make = &Qov::makePlainOperation<Qov::CContrastEnhancementOperation>});

} // namespace
