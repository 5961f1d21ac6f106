/*
 * Reads the optical parameters into strengths and builds a lens warp from them and the image's
 * calibration module. No pixels are processed here: the pipeline picks the warp up through
 * sourceWarp(), and a null warp is what makes the operation neutral.
 */
#include "opticsOperation.h"

#include "../engineLog.h"
#include <QovPixelOperation/parameterReader.h>

#include <cmath>

namespace Qov {

bool COpticsOperation::prepare(const Dictionary& params, const CPrepareContext& context)
{
    // Cleared first, so the early returns below leave no warp from an earlier prepare.
    m_warp.reset();
    if (!Parameters::flag(params, "DCVCustomActive"))
        return true;
    CLensWarp::CStrengths strengths;
    if (Parameters::flag(params, "DistortionActive", false)
        && Parameters::text(params, "DistortionType", "Auto") == "Auto")
        strengths.distortion = Parameters::number(params, "DistortionIntensity", 1.0);
    if (Parameters::flag(params, "VignettingActive", false)
        && Parameters::text(params, "VignettingType", "Auto") == "Auto") {
        strengths.vignetting = Parameters::flag(params, "VignettingIntensityAuto", true)
                                   ? 1.0
                                   : Parameters::number(params, "VignettingIntensity", 100.0) / 100.0;
        if (!Parameters::flag(params, "VignettingClippingAuto", true)) {
            const double clipping = Parameters::number(params, "VignettingClipping", 100.0);
            // The percentage scales 2 EV: 100 gives a largest gain of 4, 50 gives 2 and 0 gives 1,
            // which is no brightening.
            strengths.maxGain = std::exp2(2.0 * std::clamp(clipping, 0.0, 100.0) / 100.0);
        }
    }
    if (Parameters::flag(params, "ChromaticAberrationActive", false)
        && Parameters::flag(params, "ChromaticAberrationLateralActive", true))
        strengths.tca = Parameters::number(params, "ChromaticAberrationIntensity", 100.0) / 100.0;
    // A strength that is not finite switches off its own part and leaves the others as they are.
    for (double* value : {&strengths.distortion, &strengths.vignetting, &strengths.tca})
        if (!std::isfinite(*value))
            *value = 0;
    if (strengths.distortion <= 0 && strengths.vignetting <= 0 && strengths.tca <= 0)
        return true;
    // Tested after the strengths, so the log mentions a missing module just when a correction was
    // asked for.
    if (!context.lens) {
        engineLog(ELogLevel::Info, "optics: no calibration module for this image, optical corrections stay neutral");
        return true;
    }
    auto warp = std::make_unique<CLensWarp>(*context.lens, strengths, context.sourceWidth, context.sourceHeight);
    if (!warp->isNeutral())
        m_warp = std::move(warp);
    return true;
}

void COpticsOperation::hashParameters(CHasher& hasher) const
{
    if (m_warp)
        hasher.add(m_warp->fingerprint());
}

} // namespace Qov
