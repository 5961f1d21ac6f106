#pragma once

// The radial shape shared by artistic vignetting and vignetted blur: a
// normalised distance from the centre that is 1 at the frame's far corner
// when centred, elliptical (following the frame) at roundness 0 and circular
// at roundness 1.

namespace Qov::Film {

class CVignetteShape
{
public:
    // frame size in full-resolution pixels; centre as a share of it.
    void setup(int fullWidth, int fullHeight, double centreX, double centreY, double roundness);
    // Distances along a row at full-resolution positions fx0 + i * dfx, fy
    // (i from 0 to count - 1), written to out.
    void radiusRow(double fx0, double dfx, float fy, int count, float* out) const;

private:
    float m_cx = 0.f, m_cy = 0.f;
    float m_invHalfW = 1.f, m_invHalfH = 1.f, m_invHalfDiag = 1.f;
    float m_roundness = 0.5f;
};

} // namespace Qov::Film
