/*
 * Shrinks a rectangle to the part it shares with another, computing in 64 bits because origin plus
 * size can exceed int.
 */
#include <Qov/Rect.h>

#include <algorithm>
#include <cstdint>

namespace Qov {

bool Rect::Intersect(const Rect& other)
{
    const int64_t left = std::max<int64_t>(m_x, other.m_x);
    const int64_t top = std::max<int64_t>(m_y, other.m_y);
    const int64_t right = std::min<int64_t>(int64_t(m_x) + m_width, int64_t(other.m_x) + other.m_width);
    const int64_t bottom = std::min<int64_t>(int64_t(m_y) + m_height, int64_t(other.m_y) + other.m_height);
    m_x = static_cast<int>(left);
    m_y = static_cast<int>(top);
    // Tested while the old size is still in place. Without overlap the size becomes 0, but the
    // origin has already moved.
    if (IsEmpty() || other.IsEmpty() || right <= left || bottom <= top) {
        m_width = 0;
        m_height = 0;
        return false;
    }
    m_width = static_cast<int>(right - left);
    m_height = static_cast<int>(bottom - top);
    return true;
}

} // namespace Qov
