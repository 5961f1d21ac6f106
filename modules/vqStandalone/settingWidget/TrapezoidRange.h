#pragma once
// The four corners of a mask's luminosity range on the axis 0 (black) ..
// 1 (white): the feet l1 and r2, the shoulders l2 and r1, always kept in the
// order l1 <= l2 < r1 <= r2. Moving one corner pushes the others out of its
// way, so no edit can leave the range out of order.

#include <luminosityMask/LuminosityMaskItem.h>

#include <array>

class CTrapezoidRange
{
public:
    enum Corner : int
    {
        L1 = 0,
        L2 = 1,
        R1 = 2,
        R2 = 3,
        CornerCount = 4,
    };

    // `gap`: the least distance between the shoulders (one grey level).
    explicit CTrapezoidRange(double gap = 1.0 / 255);

    double gap() const { return m_gap; }
    void setGap(double gap) { m_gap = gap; }
    double value(int corner) const { return m_values.at(size_t(corner)); }
    TrapezoidPoints points() const;

    // Moves one corner to `x`; the corners it passes are pushed along. A value
    // outside 0..1 is ignored; a foot or shoulder is held one gap away from
    // the far end. False when nothing moved.
    bool setCorner(int corner, double x);
    // All four at once, in order l1, l2, r1, r2; false (nothing changed)
    // unless `points` is ordered and inside 0..1.
    bool setPoints(const TrapezoidPoints& points);
    static bool isValid(const TrapezoidPoints& points);
    // The order holds (l1 <= l2 < r1 <= r2).
    bool isOrdered() const;

    // The range `start` with its plateau moved by `d`: the plateau keeps its
    // width and stops at either end, the slopes keep their widths but are
    // cut off at 0 and 1.
    static TrapezoidPoints shifted(const TrapezoidPoints& start, double d);

private:
    void push(int corner, double x);

    double m_gap;
    std::array<double, CornerCount> m_values{};
};

// Where the corner grippers are drawn: a gripper near either end is squeezed
// inwards so that its icon stays whole inside a view of width `width`, while
// the corner itself lies at `x`. `half` is half the icon's width.
namespace TrapezoidGeometry {
double gripperCentre(double x, double width, double half);
// The corner position that shows its gripper centred at `centre`.
double cornerForGripper(double centre, double width, double half);
} // namespace TrapezoidGeometry
