#pragma once

// 3x3 matrices of colour conversions, row-major: one type for every library, so a conversion built
// in one place can be handed to another. Double for building conversions; float where a pixel loop
// or a per-pixel table takes them (the arithmetic is done in the element type, so a float matrix
// product gives the same bits as a hand-written float one).

#include <array>
#include <cmath>
#include <optional>

namespace Qov::Colour {

template <typename T>
using TMatrix3 = std::array<T, 9>;
using CMatrix3 = TMatrix3<double>;
using CMatrix3f = TMatrix3<float>;
using CVector3 = std::array<double, 3>;

constexpr CMatrix3 kIdentity3{1, 0, 0, 0, 1, 0, 0, 0, 1};

template <typename T>
TMatrix3<T> multiply(const TMatrix3<T>& a, const TMatrix3<T>& b)
{
    TMatrix3<T> r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                r[i * 3 + j] += a[i * 3 + k] * b[k * 3 + j];
    return r;
}

inline CVector3 applyMatrix(const CMatrix3& m, const CVector3& v)
{
    return {m[0] * v[0] + m[1] * v[1] + m[2] * v[2], m[3] * v[0] + m[4] * v[1] + m[5] * v[2],
            m[6] * v[0] + m[7] * v[1] + m[8] * v[2]};
}

// The inverse, by cofactors worked out in double; nothing for a singular or non-finite matrix.
template <typename T>
std::optional<TMatrix3<T>> inverse(const TMatrix3<T>& m)
{
    const double a = m[0], b = m[1], c = m[2], d = m[3], e = m[4], f = m[5], g = m[6], h = m[7], i = m[8];
    const double det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    if (!std::isfinite(det) || std::abs(det) < 1e-12)
        return std::nullopt;
    const double s = 1.0 / det;
    return TMatrix3<T>{T((e * i - f * h) * s), T((c * h - b * i) * s), T((b * f - c * e) * s),
                       T((f * g - d * i) * s), T((a * i - c * g) * s), T((c * d - a * f) * s),
                       T((d * h - e * g) * s), T((b * g - a * h) * s), T((a * e - b * d) * s)};
}

inline CMatrix3 diagonal(const CVector3& d)
{
    return {d[0], 0, 0, 0, d[1], 0, 0, 0, d[2]};
}

inline CMatrix3f toFloats(const CMatrix3& m)
{
    CMatrix3f f{};
    for (int i = 0; i < 9; ++i)
        f[i] = float(m[i]);
    return f;
}

inline CMatrix3 toDoubles(const CMatrix3f& m)
{
    CMatrix3 d{};
    for (int i = 0; i < 9; ++i)
        d[i] = m[i];
    return d;
}

} // namespace Qov::Colour
