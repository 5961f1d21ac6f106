#pragma once

// The working space of the correction engine: linear RGB with BT.2020 primaries and a D65 white,
// 1.0 the diffuse white. Its luminance is the one measure of lightness every operation uses.

#include <QovColour/matrix3.h>

namespace Qov::Colour {

// Luminance weights of linear BT.2020 (the Y row of its matrix to CIE XYZ).
constexpr float kLumR = 0.2627f;
constexpr float kLumG = 0.6780f;
constexpr float kLumB = 0.0593f;

inline float luminance(float r, float g, float b)
{
    return kLumR * r + kLumG * g + kLumB * b;
}

// CIE XYZ of the D65 white, Y = 1.
constexpr CVector3 kD65White{0.95047, 1.0, 1.08883};

// Linear BT.2020 <-> CIE XYZ (D65), linear sRGB <-> CIE XYZ (D65), linear sRGB <-> linear BT.2020.
const CMatrix3& rec2020ToXyz();
const CMatrix3& xyzToRec2020();
const CMatrix3& srgbToXyz();
const CMatrix3& xyzToSrgb();
const CMatrix3& srgbToRec2020();
const CMatrix3& rec2020ToSrgb();

} // namespace Qov::Colour
