/*
 * Measures how far a pixel lies from the vignette centre, blending an elliptical and a circular
 * distance by the roundness. Both are scaled to reach 1 in the corners when the centre is in the
 * middle; an off-centre vignette goes above 1. setup has to run before radiusRow.
 */
#include <QovFilmOps/vignetteShape.h>

#include <algorithm>
#include <cmath>

namespace Qov::Film {

void CVignetteShape::setup(int fullWidth, int fullHeight, double centreX, double centreY, double roundness)
{
    const float w = float(std::max(1, fullWidth)), h = float(std::max(1, fullHeight));
    m_cx = float(std::clamp(centreX, 0., 1.)) * w;
    m_cy = float(std::clamp(centreY, 0., 1.)) * h;
    m_invHalfW = 2.f / w;
    m_invHalfH = 2.f / h;
    m_invHalfDiag = 2.f / std::hypot(w, h);
    m_roundness = float(std::clamp(roundness, 0., 1.));
}

void CVignetteShape::radiusRow(double fx0, double dfx, float fy, int count, float* out) const
{
    const float dy = fy - m_cy;
    const float v = dy * m_invHalfH;
    for (int i = 0; i < count; ++i) {
        // Computed from the index in double instead of by repeated addition, so rounding does not
        // build up along the row.
        const float dx = float(fx0 + dfx * double(i)) - m_cx;
        const float u = dx * m_invHalfW;
        const float elliptical = std::sqrt(0.5f * (u * u + v * v));
        const float circular = std::sqrt(dx * dx + dy * dy) * m_invHalfDiag;
        out[i] = elliptical + m_roundness * (circular - elliptical);
    }
}

} // namespace Qov::Film
