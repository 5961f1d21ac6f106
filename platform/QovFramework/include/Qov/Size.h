#pragma once

namespace Qov {

// A size in pixels.
class Size
{
public:
    constexpr Size() = default;
    constexpr Size(int width, int height)
        : m_width(width)
        , m_height(height)
    {
    }

    constexpr int Width() const { return m_width; }
    constexpr int Height() const { return m_height; }
    constexpr void SetWidth(int width) { m_width = width; }
    constexpr void SetHeight(int height) { m_height = height; }
    // True when either side is 0 or negative.
    constexpr bool IsEmpty() const { return m_width <= 0 || m_height <= 0; }

    friend constexpr bool operator==(const Size&, const Size&) = default;

private:
    int m_width = 0;
    int m_height = 0;
};

} // namespace Qov
