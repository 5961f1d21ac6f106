#pragma once

// The optical corrections of a calibration module as a map from the corrected picture to the
// stored pixels: distortion (radial, normalised to half the shorter side), lateral chromatic
// aberration (red and blue scaled radially against green, on the distorted radius) and
// vignetting (a gain from the radius normalised to half the diagonal, capped). The picture is
// scaled about its centre so the corrected frame holds picture everywhere. Immutable; used by
// the resampler on worker threads.

#include <Qov/CalibrationModule.h>

#include <array>

namespace Qov {

class CLensWarp final
{
public:
    struct CStrengths
    {
        double distortion = 0; // 0 none .. 1 the module's full correction
        double tca = 0;
        double vignetting = 0;
        double maxGain = 4.0; // vignetting correction is capped at this gain
    };

    CLensWarp(const CalibrationModule::Correction& correction, const CStrengths& strengths, double width,
              double height);

    bool isNeutral() const { return !m_distortion && !m_tca && !m_vignetting; }
    bool movesPixels() const { return m_distortion || m_tca; }
    // Corrected full-resolution source position -> stored position of each channel (x, y) and
    // the vignetting gain there.
    void map(double x, double y, double positions[3][2], float& gain) const;
    // Everything that changes the result, for hashes.
    std::array<double, 16> fingerprint() const;

private:
    double distortionFactor(double r2) const;
    double tcaFactor(int channel, double r) const;

    double m_cx = 0, m_cy = 0;
    double m_distortionNorm = 1; // 1 / half the shorter side
    double m_vignettingNorm = 1; // 1 / half the diagonal
    double m_scale = 1;          // corrected radius is divided by this before the distortion
    bool m_distortion = false;
    bool m_tca = false;
    bool m_vignetting = false;
    CalibrationModule::DistortionModel m_model = CalibrationModule::DistortionModel::None;
    std::array<double, 3> m_k{};
    CalibrationModule::TCAModel m_tcaModel = CalibrationModule::TCAModel::None;
    std::array<double, 6> m_t{};
    std::array<double, 3> m_v{};
    double m_maxGain = 4.0;
};

} // namespace Qov
