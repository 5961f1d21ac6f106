/*
 * Turns a channel's anchors into 256 curve samples and answers level queries from them. Changing
 * the anchors only marks the samples stale; the next valueAt recalculates them and then reads the
 * result. The framework's table is scratch space shared by all interpolators, so each copies its
 * samples out.
 */
#include "ToneCurvesSplineInterpolator.h"

#include <Qov/ToneCurve.h>

#include <cmath>
#include <vector>

namespace {

// The framework's table, made once and kept for the program's lifetime (the
// editor runs on the GUI thread only).
Qov::Lut& sharedTable()
{
    static Qov::Lut table(Qov::kSampleTypeFloat32, 256, Qov::Lut::kLutInitIdentity);
    return table;
}

// Equal under a relative tolerance of 1e-12 (0 equals 0).
bool nearlyEqual(double a, double b)
{
    return std::abs(a - b) * 1e12 <= std::min(std::abs(a), std::abs(b));
}

} // namespace

void ToneCurvesSplineInterpolator::setAnchors(const ToneCurvesPoints& points)
{
    m_points = points;
    invalidate();
}

void ToneCurvesSplineInterpolator::clearAnchors()
{
    m_points.clear();
    invalidate();
}

double ToneCurvesSplineInterpolator::valueAt(double x)
{
    recalculate();
    return interpolate(x);
}

void ToneCurvesQovSplineInterpolator::recalculate()
{
    // With fewer than two anchors the curve stays stale, which makes interpolate return 0.
    if (!m_invalidated || m_points.size() < 2)
        return;
    std::vector<Qov::PointI> pairs;
    pairs.reserve(std::size_t(m_points.size()));
    for (const QPointF& p : m_points)
        pairs.emplace_back(int(std::lround(p.x())), int(std::lround(p.y())));
    Qov::Lut& table = sharedTable();
    if (Qov::CalculateToneCurve(pairs, 1.f, table)) {
        for (unsigned int i = 0; i < 256; ++i)
            m_table[i] = QPointF(i, table[i]);
        m_tableSize = 256;
    }
    // Cleared even after a refusal, so the same anchors are not tried again on every query.
    m_invalidated = false;
}

double ToneCurvesQovSplineInterpolator::interpolate(double x)
{
    if (m_invalidated || m_tableSize < 2)
        return 0.0;
    // Rounding lands on a sample: 100.4 becomes 100, which equals b.x() at i = 100 and returns
    // sample 100 unblended.
    const double at = double(std::lround(x));
    for (int i = 1; i < m_tableSize; ++i) {
        const QPointF& a = m_table[std::size_t(i) - 1];
        const QPointF& b = m_table[std::size_t(i)];
        if (at < a.x() || at > b.x())
            continue;
        if (nearlyEqual(at, a.x()))
            return a.y();
        if (nearlyEqual(at, b.x()))
            return b.y();
        return a.y() + (b.y() - a.y()) * (at - a.x()) / (b.x() - a.x());
    }
    return 0.0;
}
