#pragma once

namespace Qov {

namespace Details {
// Tells points apart from other pairs of the same value type.
struct PointTag;
} // namespace Details

// Two coordinates of one value type; the tag keeps a point from being passed
// where another kind of pair is meant.
template <typename T, typename Tag>
struct VecBase2D_T
{
    T x{};
    T y{};

    constexpr VecBase2D_T() = default;
    constexpr VecBase2D_T(T xValue, T yValue)
        : x(xValue)
        , y(yValue)
    {
    }

    friend constexpr bool operator==(const VecBase2D_T&, const VecBase2D_T&) = default;
};

// A point with whole coordinates (pixels, or levels 0..255).
using PointI = VecBase2D_T<int, Details::PointTag>;

} // namespace Qov
