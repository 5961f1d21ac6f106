/*
 * Keeps the corners in order by letting a moved corner push its neighbours, recursively, until
 * nothing is in the way. setCorner and setPoints both store through push; shifted and the gripper
 * functions are pure calculations that leave the range alone. A new range holds four zeros, which
 * isOrdered rejects, so it needs points before use.
 */
#include "TrapezoidRange.h"

#include <algorithm>

CTrapezoidRange::CTrapezoidRange(double gap)
    : m_gap(gap)
{
}

TrapezoidPoints CTrapezoidRange::points() const
{
    return TrapezoidPoints(m_values[L1], m_values[L2], m_values[R1], m_values[R2]);
}

bool CTrapezoidRange::isValid(const TrapezoidPoints& p)
{
    // Testing the two feet is enough, as the order check below keeps the shoulders between them.
    const bool inside = p.l1 >= 0.0 && p.r2 <= 1.0;
    return inside && p.l1 <= p.l2 && p.l2 < p.r1 && p.r1 <= p.r2;
}

bool CTrapezoidRange::isOrdered() const
{
    return m_values[L1] <= m_values[L2] && m_values[L2] < m_values[R1] && m_values[R1] <= m_values[R2];
}

bool CTrapezoidRange::setPoints(const TrapezoidPoints& p)
{
    if (!isValid(p))
        return false;
    // Going from left to right, no step disturbs a corner already placed if the shoulders are a
    // gap apart. Closer ones pass isValid but are spread: with a gap of 1/255, l2 0.5 and r1 0.501
    // leave l2 near 0.497.
    setCorner(L1, p.l1);
    setCorner(L2, p.l2);
    setCorner(R1, p.r1);
    setCorner(R2, p.r2);
    return true;
}

bool CTrapezoidRange::setCorner(int corner, double x)
{
    if (corner < 0 || corner >= CornerCount || x < 0.0 || x > 1.0)
        return false;
    const auto before = m_values;
    push(corner, x);
    return before != m_values;
}

void CTrapezoidRange::push(int corner, double x)
{
    if (x < 0.0 || x > 1.0)
        return;
    // A left corner at the very end would leave no room for the plateau.
    x = corner <= L2 ? std::min(x, 1.0 - m_gap) : std::max(x, m_gap);
    // Ends the recursion. The value is stored before the neighbours are pushed, so pushes coming
    // back see it. With gap 0.125 and corners 0, 0.25, 0.5, 0.5625, moving L2 to 0.5 pushes R1 to
    // 0.625, which pushes R2 to 0.625.
    if (x == m_values[size_t(corner)])
        return;
    m_values[size_t(corner)] = x;
    // Each push reads the values as they are at that moment: one push may
    // already have moved a corner the next one looks at.
    switch (corner) {
    case L1:
    case L2:
        if (corner == L1 && x > m_values[L2])
            push(L2, x);
        if (corner == L2 && m_values[L1] > x)
            push(L1, x);
        if (x + m_gap > m_values[R1])
            push(R1, x + m_gap);
        if (x + m_gap > m_values[R2])
            push(R2, x + m_gap);
        break;
    default:
        if (m_values[L1] > x - m_gap)
            push(L1, x - m_gap);
        if (m_values[L2] > x - m_gap)
            push(L2, x - m_gap);
        if (corner == R1 && x > m_values[R2])
            push(R2, x);
        if (corner == R2 && m_values[R1] > x)
            push(R1, x);
        break;
    }
}

TrapezoidPoints CTrapezoidRange::shifted(const TrapezoidPoints& start, double d)
{
    // For 0.1, 0.3, 0.6, 0.8 moved by -0.4, the plateau stops at 0..0.3, l1 is cut off at 0 and r2
    // becomes 0.5.
    const double middle = start.r1 - start.l2;
    double l2 = start.l2 + d;
    double r1 = start.r1 + d;
    if (l2 < 0.0) {
        l2 = 0.0;
        r1 = middle;
    } else if (r1 > 1.0) {
        r1 = 1.0;
        l2 = 1.0 - middle;
    }
    const double l1 = std::clamp(l2 - (start.l2 - start.l1), 0.0, 1.0);
    const double r2 = std::clamp(r1 + (start.r2 - start.r1), 0.0, 1.0);
    return TrapezoidPoints(l1, l2, r1, r2);
}

namespace TrapezoidGeometry {

namespace {
// The squeezed bands: the outer 15 % of the view on each side.
constexpr double kBand = 0.15;
} // namespace

// Linear within each band and unchanged between them. For width 200 and half 5, x 0 is drawn at 5,
// 15 at 17.5, 30 at 30 and 200 at 196.
double gripperCentre(double x, double width, double half)
{
    if (width == 0.0)
        return x;
    const double left = kBand * width;
    const double right = (1.0 - kBand) * width;
    if (x < left)
        return left == 0.0 ? 0.0 : half + x / left * (left - half);
    if (x > right) {
        const double span = width - right;
        return span == 0.0 ? 0.0 : right + (x - right) / span * (width - half + 1.0 - right);
    }
    return x;
}

// Inverse of gripperCentre. The band edges map to themselves, so the same comparisons select the
// matching branch. A centre closer to the border than `half` gives a negative corner, which the
// caller has to clamp.
double cornerForGripper(double centre, double width, double half)
{
    if (width == 0.0)
        return centre;
    const double left = kBand * width;
    const double right = (1.0 - kBand) * width;
    if (centre < left) {
        const double span = left - half;
        return span == 0.0 ? 0.0 : (centre - half) * left / span;
    }
    if (centre > right) {
        const double span = width - half + 1.0 - right;
        return span == 0.0 ? 0.0 : right + (centre - right) * (width - right) / span;
    }
    return centre;
}

} // namespace TrapezoidGeometry
