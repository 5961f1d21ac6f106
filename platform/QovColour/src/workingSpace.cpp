/*
 * Two fixed RGB to XYZ matrices, from which the inverses and direct conversions are derived once,
 * on first use, so editing a constant updates them all.
 */
#include <QovColour/workingSpace.h>

namespace Qov::Colour {

const CMatrix3& rec2020ToXyz()
{
    static const CMatrix3 m{0.6369580, 0.1446169, 0.1688810, 0.2627002, 0.6779981,
                            0.0593017, 0.0000000, 0.0280727, 1.0609851};
    return m;
}

const CMatrix3& xyzToRec2020()
{
    static const CMatrix3 m = *inverse(rec2020ToXyz());
    return m;
}

const CMatrix3& srgbToXyz()
{
    static const CMatrix3 m{0.4123908, 0.3575843, 0.1804808, 0.2126390, 0.7151687,
                            0.0721923, 0.0193308, 0.1191948, 0.9505322};
    return m;
}

const CMatrix3& xyzToSrgb()
{
    static const CMatrix3 m = *inverse(srgbToXyz());
    return m;
}

const CMatrix3& srgbToRec2020()
{
    // No white adaptation is needed: both matrices take RGB (1, 1, 1) to the same white, with X =
    // 0.9504559.
    static const CMatrix3 m = multiply(xyzToRec2020(), srgbToXyz());
    return m;
}

const CMatrix3& rec2020ToSrgb()
{
    static const CMatrix3 m = *inverse(srgbToRec2020());
    return m;
}

} // namespace Qov::Colour
