#pragma once

// Optical corrections from the calibration module of the image ("DCVCustomActive"): distortion
// ("DistortionActive", "DistortionType" "Auto", "DistortionIntensity" as a factor, 1 = the
// module's correction), vignetting ("VignettingActive", "VignettingType" "Auto",
// "VignettingIntensityAuto" or "VignettingIntensity" in percent, "VignettingClippingAuto" or
// "VignettingClipping": the largest brightening, in percent of 2 EV) and lateral chromatic
// aberration ("ChromaticAberrationActive" with "ChromaticAberrationLateralActive",
// "ChromaticAberrationIntensity" in percent). Without a module every part is neutral and the log
// says so. First in the pipeline: it acts on the stored pixels, through the resampler (the warp),
// so the picture is still resampled once.

#include "../lensWarp.h"
#include "../operation.h"

#include <memory>

namespace Qov {

class COpticsOperation final : public IOperation
{
public:
    const char* name() const override { return "optics"; }
    bool prepare(const Dictionary& params, const CPrepareContext& context) override;
    bool isNeutral() const override { return !m_warp; }
    void hashParameters(CHasher& hasher) const override;
    bool changesGeometry() const override { return true; }
    const CLensWarp* sourceWarp() const override { return m_warp.get(); }

private:
    std::unique_ptr<CLensWarp> m_warp;
};

} // namespace Qov
