#include "opticsOperation.h"

#include "../engineLog.h"
#include "../parameters.h"

#include <cmath>

namespace Qov {

bool COpticsOperation::prepare(const Dictionary& params, const CPrepareContext& context)
{
    m_warp.reset();
    if (!Parameters::readBool(params, "DCVCustomActive", true))
        return true;
    CLensWarp::CStrengths strengths;
    if (Parameters::readBool(params, "DistortionActive", false)
        && Parameters::readString(params, "DistortionType", "Auto") == "Auto")
        strengths.distortion = Parameters::readDouble(params, "DistortionIntensity", 1.0);
    if (Parameters::readBool(params, "VignettingActive", false)
        && Parameters::readString(params, "VignettingType", "Auto") == "Auto") {
        strengths.vignetting = Parameters::readBool(params, "VignettingIntensityAuto", true)
                                   ? 1.0
                                   : Parameters::readDouble(params, "VignettingIntensity", 100.0) / 100.0;
        if (!Parameters::readBool(params, "VignettingClippingAuto", true)) {
            const double clipping = Parameters::readDouble(params, "VignettingClipping", 100.0);
            strengths.maxGain = std::exp2(2.0 * std::clamp(clipping, 0.0, 100.0) / 100.0);
        }
    }
    if (Parameters::readBool(params, "ChromaticAberrationActive", false)
        && Parameters::readBool(params, "ChromaticAberrationLateralActive", true))
        strengths.tca = Parameters::readDouble(params, "ChromaticAberrationIntensity", 100.0) / 100.0;
    for (double* value : {&strengths.distortion, &strengths.vignetting, &strengths.tca})
        if (!std::isfinite(*value))
            *value = 0;
    if (strengths.distortion <= 0 && strengths.vignetting <= 0 && strengths.tca <= 0)
        return true;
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
