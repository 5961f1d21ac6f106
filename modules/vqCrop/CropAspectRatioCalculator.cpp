/*
 * Computes where a crop frame of fixed ratio goes when an edge or corner is dragged or a new ratio
 * is chosen. An edge drag holds the opposite edge and the centre of the other axis, and derives
 * the second side from the first. A corner drag holds the opposite corner: cornerPoint first lets
 * turnedPoint decide whether the frame flips between landscape and portrait, and otherwise slides
 * the corner along the diagonal. The results are only returned, so the caller has to place the
 * frame.
 */
#include "CropAspectRatioCalculator.h"

#include <loggerSupport/qovLog.h>

#include <QtMath>

#include <cmath>

namespace {

// The dragged corner stays on the line of slope k through the anchor; the
// mouse line through m picks the place on it.
constexpr double kMainMouseSlope = -0.7;

// Intersects the two lines. k is positive for a positive ratio, so the divisor -0.7 - k cannot be
// zero. Anchor (0, 0), k 0.5 and mouse (120, 0) give x = -84 / -1.2 = 70 and y = 35.
QPointF pointOnMainDiagonal(QPointF anchor, QPointF mouse, double k)
{
    const double x = (anchor.y() - k * anchor.x() + kMainMouseSlope * mouse.x() - mouse.y()) / (kMainMouseSlope - k);
    return {x, k * x + anchor.y() - k * anchor.x()};
}

// The anti-diagonal (slope -k) met by a mouse line of slope +1.
QPointF pointOnAntiDiagonal(QPointF anchor, QPointF mouse, double k)
{
    // Anchor (0, 100), k 0.5 and mouse (90, 40) give x = 150 / 1.5 = 100 and y = 50.
    const double x = (k * anchor.x() + anchor.y() - mouse.y() + mouse.x()) / (k + 1);
    return {x, mouse.y() + x - mouse.x()};
}

// The largest extent centred on centre that stays within 0..limit.
double extentCentredWithin(double centre, double limit)
{
    // The nearer end decides: with limit 100, centre 30 gives 60 and centre 80 gives 40. A centre
    // outside 0..limit would give a negative extent.
    return std::abs(limit - centre) > centre ? 2 * centre : 2 * (limit - centre);
}

} // namespace

CropAspectRatioCalculator::CropAspectRatioCalculator(double minimumWidth, double minimumHeight)
    : m_minimumWidth(minimumWidth)
    , m_minimumHeight(minimumHeight)
{
}

// Pairs with minimalHeight: for the same ratio the two give a frame of exactly that ratio.
// Minimums of 32 and 32 give 64 x 32 for ratio 2 and 32 x 64 for ratio 0.5.
double CropAspectRatioCalculator::minimalWidth(double ratio) const
{
    return ratio > 1 ? ratio * m_minimumHeight : m_minimumWidth;
}

double CropAspectRatioCalculator::minimalHeight(double ratio) const
{
    return ratio > 1 ? m_minimumHeight : m_minimumWidth / ratio;
}

QRectF CropAspectRatioCalculator::rectForTopMiddlePoint(const QRectF& current, const QRectF& bounds, double ratio,
                                                        QPointF offset) const
{
    ASSERT(ratio > 0);
    const double cx = current.center().x();
    const double bottom = current.bottom();
    double top = std::max(0.0, current.top() + offset.y());
    // Applied after the clamp to 0, so the minimum wins and the top edge cannot cross the bottom
    // one.
    if (top + minimalHeight(ratio) > bottom)
        top = bottom - minimalHeight(ratio);
    double width = (bottom - top) * ratio;
    const double half = width / 2;
    // The width is cut to what fits around cx and the height follows, so the top ends lower than
    // the mouse asked. With bounds 200 wide, cx 50, ratio 2, top 0 and bottom 100, the width drops
    // from 200 to 100 and the top moves to 50.
    if (cx + half > bounds.width() || cx - half < 0) {
        width = extentCentredWithin(cx, bounds.width());
        const double height = width / ratio;
        return {cx - width / 2, bottom - height, width, height};
    }
    return {cx - half, top, width, bottom - top};
}

QRectF CropAspectRatioCalculator::rectForBottomMidlePoint(const QRectF& current, const QRectF& bounds, double ratio,
                                                          QPointF offset) const
{
    ASSERT(ratio > 0);
    const double cx = current.center().x();
    const double top = current.top();
    double bottom = std::min(bounds.height(), current.bottom() + offset.y());
    if (top > bottom - minimalHeight(ratio))
        bottom = top + minimalHeight(ratio);
    double width = (bottom - top) * ratio;
    const double half = width / 2;
    if (cx + half > bounds.width() || cx - half < 0) {
        width = extentCentredWithin(cx, bounds.width());
        return {cx - width / 2, top, width, width / ratio};
    }
    return {cx - half, top, width, bottom - top};
}

QRectF CropAspectRatioCalculator::rectForRightMiddlePoint(const QRectF& current, const QRectF& bounds, double ratio,
                                                          QPointF offset) const
{
    ASSERT(ratio > 0);
    const double cy = current.center().y();
    const double left = current.left();
    double right = std::min(bounds.width(), current.right() + offset.x());
    if (left > right - minimalWidth(ratio))
        right = left + minimalWidth(ratio);
    double height = (right - left) / ratio;
    const double half = height / 2;
    // With bounds 100 high, cy 30, ratio 2 and a width of 160, the height of 80 would start at
    // -10, so it becomes 60 and the width 120.
    if (cy + half > bounds.height() || cy - half < 0) {
        height = extentCentredWithin(cy, bounds.height());
        // The frame touches the nearer of the top and the bottom bound.
        const double y = std::abs(bounds.height() - cy) > cy ? 0.0 : bounds.height() - height;
        return {left, y, height * ratio, height};
    }
    return {left, cy - half, right - left, height};
}

QRectF CropAspectRatioCalculator::rectForLeftMiddlePoint(const QRectF& current, const QRectF& bounds, double ratio,
                                                         QPointF offset) const
{
    ASSERT(ratio > 0);
    const double cy = current.center().y();
    const double right = current.right();
    double left = std::max(0.0, current.left() + offset.x());
    if (left + minimalWidth(ratio) > right)
        left = right - minimalWidth(ratio);
    double height = (right - left) / ratio;
    const double half = height / 2;
    if (cy + half > bounds.height() || cy - half < 0) {
        height = extentCentredWithin(cy, bounds.height());
        // The frame touches the nearer of the top and the bottom bound.
        const double y = std::abs(bounds.height() - cy) > cy ? 0.0 : bounds.height() - height;
        // The right edge is the fixed one, so the left is worked out again from the reduced width;
        // keeping the dragged left would pull the right edge inwards.
        const double width = height * ratio;
        return {right - width, y, width, height};
    }
    return {left, cy - half, right - left, height};
}

QPointF CropAspectRatioCalculator::pointForTopLeftPoint(const QRectF& current, const QRectF& bounds, double ratio,
                                                        QPointF mouse, bool& rotated) const
{
    return cornerPoint(Corner::TopLeft, current, bounds, ratio, mouse, rotated);
}

QPointF CropAspectRatioCalculator::pointForTopRightPoint(const QRectF& current, const QRectF& bounds, double ratio,
                                                         QPointF mouse, bool& rotated) const
{
    return cornerPoint(Corner::TopRight, current, bounds, ratio, mouse, rotated);
}

QPointF CropAspectRatioCalculator::pointForBottomRightPoint(const QRectF& current, const QRectF& bounds, double ratio,
                                                            QPointF mouse, bool& rotated) const
{
    return cornerPoint(Corner::BottomRight, current, bounds, ratio, mouse, rotated);
}

QPointF CropAspectRatioCalculator::pointForBottomLeftPoint(const QRectF& current, const QRectF& bounds, double ratio,
                                                           QPointF mouse, bool& rotated) const
{
    return cornerPoint(Corner::BottomLeft, current, bounds, ratio, mouse, rotated);
}

QPointF CropAspectRatioCalculator::cornerPoint(Corner corner, const QRectF& current, const QRectF& bounds, double ratio,
                                               QPointF mouse, bool& rotated) const
{
    // A turned corner skips the clamps below because turnedPoint has already tested it against the
    // bounds. While rotated stays false the returned point is dropped.
    const QPointF turned = turnedPoint(corner, bounds, ratio, current, mouse, rotated);
    if (rotated)
        return turned;
    ASSERT(ratio > 0);
    const double minW = minimalWidth(ratio);
    const double minH = minimalHeight(ratio);
    const double k = 1 / ratio;
    const double width = bounds.width();
    const double height = bounds.height();
    QPointF p;
    switch (corner) {
    case Corner::TopLeft: {
        const QPointF a = current.bottomRight();
        p = pointOnMainDiagonal(a, mouse, k);
        // Both clamps slide p along the diagonal, so the ratio survives, and the second only
        // brings p nearer the anchor, so the first still holds. Anchor (300, 100) with ratio 2: x
        // = 0 gives y = -50, so p moves on to (100, 0).
        if (p.x() < 0)
            p = {0, a.y() - k * a.x()};
        if (p.y() < 0)
            p = {a.x() - ratio * a.y(), 0};
        // The height alone is enough to test, as minW / minH has the ratio of the diagonal. It
        // also catches a mouse dragged past the anchor, where the difference is negative. Coming
        // last, the minimum outranks the bounds.
        if (minH >= a.y() - p.y())
            p = {a.x() - minW, a.y() - minH};
        break;
    }
    case Corner::TopRight: {
        const QPointF a = current.bottomLeft();
        p = pointOnAntiDiagonal(a, mouse, k);
        if (p.x() > width)
            p = {width, a.y() - (width - a.x()) * k};
        if (p.y() < 0)
            p = {a.x() + ratio * a.y(), 0};
        if (minH >= a.y() - p.y())
            p = {a.x() + minW, a.y() - minH};
        break;
    }
    case Corner::BottomRight: {
        const QPointF a = current.topLeft();
        p = pointOnMainDiagonal(a, mouse, k);
        // Anchor (20, 10), bounds 200 x 100 and ratio 1: x = 200 gives y = 190, below the bottom,
        // so p ends at (110, 100).
        if (p.x() > width)
            p = {width, a.y() + (width - a.x()) * k};
        if (p.y() > height)
            p = {a.x() + (height - a.y()) * ratio, height};
        if (minH >= p.y() - a.y())
            p = {a.x() + minW, a.y() + minH};
        break;
    }
    case Corner::BottomLeft: {
        const QPointF a = current.topRight();
        p = pointOnAntiDiagonal(a, mouse, k);
        if (p.x() < 0)
            p = {0, a.y() + k * a.x()};
        if (p.y() > height)
            p = {a.x() - (height - a.y()) * ratio, height};
        if (minH >= p.y() - a.y())
            p = {a.x() - minW, a.y() + minH};
        break;
    }
    }
    return p;
}

// Takes bounds and ratio before current, unlike cornerPoint; swapping the two rectangles would
// still compile.
QPointF CropAspectRatioCalculator::turnedPoint(Corner corner, const QRectF& bounds, double ratio, const QRectF& current,
                                               QPointF mouse, bool& rotated) const
{
    ASSERT(ratio > 0);
    ASSERT(!rotated);
    const double l = current.left(), r = current.right(), t = current.top(), b = current.bottom();
    const double w = current.width(), h = current.height();
    const QPointF m = mouse;
    // A square counts as portrait, and the test of h guards the division.
    const bool landscape = h > 0 && w / h > 1;
    bool turns = false;
    switch (corner) {
    case Corner::TopLeft:
        // A landscape frame turns when the mouse is level with or above the top and over a quarter
        // of the width in from the dragged side: with r = 200 and w = 200, m.x() above 50. A
        // portrait one turns when the mouse is at or beyond its side, in the quarter of the height
        // next to the fixed edge.
        turns = landscape ? (r - m.x() < 0.75 * w && m.x() <= r && m.y() <= t)
                          : (b - m.y() < 0.25 * h && m.x() <= l && m.y() <= b);
        break;
    case Corner::TopRight:
        turns = landscape ? (m.x() - l < 0.75 * w && m.x() >= l && m.y() <= t)
                          : (b - m.y() < 0.25 * h && m.x() >= r && m.y() <= b);
        break;
    case Corner::BottomRight:
        turns = landscape ? (m.x() - l < 0.75 * w && m.x() >= l && m.y() >= b)
                          : (m.y() - t < 0.25 * h && m.x() >= r && m.y() >= t);
        break;
    case Corner::BottomLeft:
        turns = landscape ? (r - m.x() < 0.75 * w && m.x() <= r && m.y() >= b)
                          : (m.y() - t < 0.25 * h && m.x() <= l && m.y() >= t);
        break;
    }
    if (!turns)
        return {};
    QRectF candidate = current;
    QPointF p;
    switch (corner) {
    case Corner::TopLeft:
        // The slope is ratio, not 1 / ratio, so the frame comes out inverted: ratio 2 makes it
        // twice as high as wide. setTopLeft leaves the bottom-right corner in place.
        p = pointOnMainDiagonal(current.bottomRight(), m, ratio);
        candidate.setTopLeft(p);
        break;
    case Corner::TopRight:
        p = pointOnAntiDiagonal(current.bottomLeft(), m, ratio);
        candidate.setTopRight(p);
        break;
    case Corner::BottomRight:
        p = pointOnMainDiagonal(current.topLeft(), m, ratio);
        candidate.setBottomRight(p);
        break;
    case Corner::BottomLeft:
        p = pointOnAntiDiagonal(current.topRight(), m, ratio);
        candidate.setBottomLeft(p);
        break;
    }
    // The candidate is compared with its own ratio, so only size and bounds can reject it. Nothing
    // is clamped here: if the turned frame does not fit, rotated stays false and the drag goes on
    // unturned.
    if (candidate.height() > 0 && isRectValid(candidate, candidate.width() / candidate.height(), bounds)) {
        rotated = true;
        return p;
    }
    switch (corner) {
    case Corner::TopLeft:
        return current.topLeft();
    case Corner::TopRight:
        return current.topRight();
    case Corner::BottomRight:
        return current.bottomRight();
    case Corner::BottomLeft:
        break;
    }
    return current.bottomLeft();
}

QRectF CropAspectRatioCalculator::adjustedRect(const QRectF& current, const QRectF& bounds, double ratio) const
{
    if (ratio == -1)
        return current;
    ASSERT(ratio > 0);
    const double w = current.width();
    const double h = current.height();
    double width = 0;
    double height = 0;
    // Both branches reach the largest frame of this ratio within w x h and differ only in the side
    // tried first. From 300 x 200, ratio 1 gives 200 x 200 and ratio 3 gives 300 x 100.
    if (bounds.width() > bounds.height()) {
        width = w;
        height = w / ratio;
        if (height > h) {
            height = h;
            width = h * ratio;
        }
    } else {
        height = h;
        width = h * ratio;
        if (width > w) {
            width = w;
            height = w / ratio;
        }
    }
    // One side below its minimum replaces both, which keeps the ratio but can exceed the current
    // frame.
    if (m_minimumWidth > width || m_minimumHeight > height) {
        width = minimalWidth(ratio);
        height = minimalHeight(ratio);
    }
    const QPointF c = current.center();
    return moveInsideBounds(QRectF(c.x() - width / 2, c.y() - height / 2, width, height), bounds);
}

// Moves without resizing, so rect must be no larger than the bounds to end up inside them.
QRectF CropAspectRatioCalculator::moveInsideBounds(QRectF rect, const QRectF& bounds) const
{
    rect.moveLeft(std::max(0.0, rect.x()));
    rect.moveTop(std::max(0.0, rect.y()));
    if (rect.right() > bounds.width())
        rect.moveLeft(bounds.width() - rect.width());
    if (rect.bottom() > bounds.height())
        rect.moveTop(bounds.height() - rect.height());
    return rect;
}

bool CropAspectRatioCalculator::isRectValid(const QRectF& rect, double ratio, const QRectF& bounds) const
{
    // The sign tests come first because they guard the division.
    if (rect.width() <= 0 || rect.height() <= 0 || !qFuzzyCompare(rect.width() / rect.height(), ratio))
        return false;
    if (rect.left() < 0 || rect.top() < 0 || rect.right() > bounds.width() || rect.bottom() > bounds.height())
        return false;
    if (ratio > 1)
        return rect.height() >= m_minimumHeight && rect.width() >= ratio * m_minimumWidth;
    return rect.width() >= m_minimumWidth && rect.height() >= ratio * m_minimumHeight;
}
