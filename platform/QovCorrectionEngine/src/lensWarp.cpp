/*
 * Turns a lens correction and its strengths into coefficients once, then maps corrected positions
 * to stored ones. The constructor scales the coefficients, flags each correction that has an
 * effect and, with distortion on, searches for the picture scale. map() then applies scale,
 * distortion, the red and blue factors and the vignetting gain, in that order, without changing a
 * member. fingerprint() packs the same coefficients for hashing.
 */
#include "lensWarp.h"

#include <algorithm>
#include <cmath>

namespace Qov {

CLensWarp::CLensWarp(const CalibrationModule::Correction& correction, const CStrengths& strengths, double width,
                     double height)
{
    m_cx = width / 2;
    m_cy = height / 2;
    // The lower bound of 1 keeps the division finite for an empty picture. A 6000 x 4000 picture
    // gives 2 / 4000 = 0.0005, so the middle of the top edge, 2000 pixels from the centre, has
    // radius 1.
    m_distortionNorm = 2.0 / std::max(1.0, std::min(width, height));
    m_vignettingNorm = 2.0 / std::max(1.0, std::hypot(width, height));
    m_maxGain = std::max(1.0, strengths.maxGain);
    const double d = std::clamp(strengths.distortion, 0.0, 2.0);
    const double t = std::clamp(strengths.tca, 0.0, 2.0);
    const double v = std::clamp(strengths.vignetting, 0.0, 2.0);
    m_model = correction.distortionModel;
    if (d > 0 && m_model != CalibrationModule::DistortionModel::None) {
        for (int i = 0; i < 3; ++i)
            m_k[size_t(i)] = correction.distortion[size_t(i)] * d;
        m_distortion = m_k[0] != 0 || m_k[1] != 0 || m_k[2] != 0;
    }
    m_tcaModel = correction.tcaModel;
    if (t > 0 && m_tcaModel == CalibrationModule::TCAModel::Linear) {
        // These factors are neutral at 1, so the strength scales their distance from 1: 1.002 at
        // strength 0.5 becomes 1.001.
        m_t[0] = 1 + (correction.tca[0] - 1) * t;
        m_t[1] = 1 + (correction.tca[1] - 1) * t;
        m_tca = m_t[0] != 1 || m_t[1] != 1;
    } else if (t > 0 && m_tcaModel == CalibrationModule::TCAModel::Poly3) {
        m_t[0] = 1 + (correction.tca[0] - 1) * t; // vr
        m_t[1] = 1 + (correction.tca[1] - 1) * t; // vb
        // The higher terms are neutral at 0 and take the strength directly.
        for (size_t i = 2; i < 6; ++i)
            m_t[i] = correction.tca[i] * t; // cr, cb, br, bb
        m_tca = m_t[0] != 1 || m_t[1] != 1 || m_t[2] != 0 || m_t[3] != 0 || m_t[4] != 0 || m_t[5] != 0;
    }
    if (v > 0 && correction.hasVignetting) {
        for (int i = 0; i < 3; ++i)
            m_v[size_t(i)] = correction.vignetting[size_t(i)] * v;
        m_vignetting = m_v[0] != 0 || m_v[1] != 0 || m_v[2] != 0;
    }
    if (!m_distortion)
        return;
    // The smallest scale at which every point of the frame's border lands inside the stored
    // picture (bisection; the border decides, as the distortion is monotonic over the frame).
    auto fits = [&](double scale) {
        const int steps = 64;
        for (int i = 0; i <= steps; ++i) {
            const double f = double(i) / steps;
            const double border[4][2] = {{f * width, 0}, {f * width, height}, {0, f * height}, {width, f * height}};
            for (const auto& p : border) {
                const double dx = (p[0] - m_cx) / scale * m_distortionNorm;
                const double dy = (p[1] - m_cy) / scale * m_distortionNorm;
                const double factor = distortionFactor(dx * dx + dy * dy);
                // The 1e-9 slack keeps rounding from rejecting a point that lies exactly on the
                // edge.
                if (std::abs(dx * factor) > (m_cx * m_distortionNorm) * (1 + 1e-9)
                    || std::abs(dy * factor) > (m_cy * m_distortionNorm) * (1 + 1e-9))
                    return false;
            }
        }
        return true;
    };
    double low = 0.5;
    double high = 2.0;
    if (fits(low)) {
        m_scale = low;
    } else if (!fits(high)) {
        m_scale = high;
    } else {
        // Here low does not fit and high does, and each halving keeps it so. Forty of them shrink
        // the interval of 1.5 to about 1.4e-12, and ending on high picks a scale that passed the
        // test.
        for (int i = 0; i < 40; ++i) {
            const double middle = (low + high) / 2;
            (fits(middle) ? high : low) = middle;
        }
        m_scale = high;
    }
}

// Poly3 and PtLens give exactly 1 at radius 1 whatever the coefficients, so points there stay put;
// Poly5 gives 1 at the centre instead. Poly3 with coefficient 0.02 at r2 = 0.25 gives 1 - 0.02 +
// 0.005 = 0.985.
double CLensWarp::distortionFactor(double r2) const
{
    switch (m_model) {
    case CalibrationModule::DistortionModel::Poly3:
        return 1 - m_k[0] + m_k[0] * r2;
    case CalibrationModule::DistortionModel::Poly5:
        return 1 + m_k[0] * r2 + m_k[1] * r2 * r2;
    case CalibrationModule::DistortionModel::PtLens: {
        const double r = std::sqrt(r2);
        return m_k[0] * r2 * r + m_k[1] * r2 + m_k[2] * r + 1 - m_k[0] - m_k[1] - m_k[2];
    }
    case CalibrationModule::DistortionModel::None:
        break;
    }
    return 1;
}

double CLensWarp::tcaFactor(int channel, double r) const
{
    // Red and blue alternate in m_t, so i, 2 + i and 4 + i pick the constant, linear and quadratic
    // terms of one channel. Green must not come here, as it would get the factor of blue.
    const size_t i = channel == 0 ? 0 : 1;
    if (m_tcaModel == CalibrationModule::TCAModel::Linear)
        return m_t[i];
    return m_t[4 + i] * r * r + m_t[2 + i] * r + m_t[i];
}

void CLensWarp::map(double x, double y, double positions[3][2], float& gain) const
{
    double dx = (x - m_cx) * m_distortionNorm;
    double dy = (y - m_cy) * m_distortionNorm;
    if (m_distortion) {
        // Scaling comes before the distortion, as in the search in the constructor; another order
        // would make the scale found there wrong. A scale above 1 reads nearer the centre and so
        // enlarges the picture.
        dx /= m_scale;
        dy /= m_scale;
        const double factor = distortionFactor(dx * dx + dy * dy);
        dx *= factor;
        dy *= factor;
    }
    for (int c = 0; c < 3; ++c) {
        double fx = dx;
        double fy = dy;
        if (m_tca && c != 1) {
            const double factor = tcaFactor(c, std::sqrt(dx * dx + dy * dy));
            fx *= factor;
            fy *= factor;
        }
        positions[c][0] = m_cx + fx / m_distortionNorm;
        positions[c][1] = m_cy + fy / m_distortionNorm;
    }
    gain = 1.f;
    if (m_vignetting) {
        // Uses the stored position of green, so the falloff is taken where the pixel was recorded
        // and not at its corrected place.
        const double vx = (positions[1][0] - m_cx) * m_vignettingNorm;
        const double vy = (positions[1][1] - m_cy) * m_vignettingNorm;
        const double r2 = vx * vx + vy * vy;
        const double falloff = 1 + m_v[0] * r2 + m_v[1] * r2 * r2 + m_v[2] * r2 * r2 * r2;
        // With a cap of 4, a falloff of 0.5 gives gain 2 and one of 0.2 gives 4. Testing before
        // dividing also sends a zero or negative polynomial value to the cap.
        gain = float(falloff > 1.0 / m_maxGain ? std::min(m_maxGain, 1.0 / falloff) : m_maxGain);
    }
}

std::array<double, 16> CLensWarp::fingerprint() const
{
    // The three flags share one number: distortion with vignetting gives 1 + 4 = 5.
    return {double(m_distortion) + 2 * double(m_tca) + 4 * double(m_vignetting),
            double(int(m_model)),
            m_k[0],
            m_k[1],
            m_k[2],
            double(int(m_tcaModel)),
            m_t[0],
            m_t[1],
            m_t[2],
            m_t[3],
            m_t[4],
            m_t[5],
            m_v[0],
            m_v[1],
            m_v[2],
            m_scale * 1e3 + m_maxGain};
}

} // namespace Qov
