#pragma once

#include <Qov/QovFrameworkExport.h>
#include <Qov/Size.h>

namespace Qov {

// An integer rectangle in pixels: left, top, width and height. The right and
// bottom edges (x + width, y + height) are exclusive.
class QOVFRAMEWORK_EXPORT Rect
{
public:
    constexpr Rect() = default;
    constexpr Rect(int x, int y, int width, int height)
        : m_x(x)
        , m_y(y)
        , m_width(width)
        , m_height(height)
    {
    }

    constexpr int X() const { return m_x; }
    constexpr int Y() const { return m_y; }
    constexpr int Width() const { return m_width; }
    constexpr int Height() const { return m_height; }
    constexpr Size GetSize() const { return Size(m_width, m_height); }
    constexpr void SetX(int x) { m_x = x; }
    constexpr void SetY(int y) { m_y = y; }
    constexpr void SetWidth(int width) { m_width = width; }
    constexpr void SetHeight(int height) { m_height = height; }
    // True when either side is 0 or negative.
    constexpr bool IsEmpty() const { return m_width <= 0 || m_height <= 0; }

    // Replaces this rectangle by its intersection with other. When they do
    // not overlap (or either is empty) the result is empty: width and height
    // 0 at this rectangle's clamped origin. Returns whether the result is
    // non-empty. Computed in 64-bit, so huge rectangles do not overflow.
    bool Intersect(const Rect& other);

    friend constexpr bool operator==(const Rect&, const Rect&) = default;

private:
    int m_x = 0;
    int m_y = 0;
    int m_width = 0;
    int m_height = 0;
};

} // namespace Qov
