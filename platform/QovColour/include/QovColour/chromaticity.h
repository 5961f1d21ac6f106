#pragma once

// Chromaticity and correlated colour temperature. A white is named by a temperature in kelvin on
// the Planckian locus and a tint: the distance from the locus in CIE 1960 uv times kTintScale,
// positive towards green (above the locus), negative towards magenta. These are the units of the
// white-balance sliders and of every white-balance value the program stores: a positive tint says
// the light was greener, so balancing for it turns the picture magenta (the tint slider's groove
// runs from green to magenta), as a fluorescent light's positive tint does.

#include <QovColour/matrix3.h>

#include <array>
#include <optional>

namespace Qov::Colour {

using CChromaticity = std::array<double, 2>;

constexpr double kTintScale = 3000.0;
// Temperatures the conversions accept and return.
constexpr double kMinTemperatureK = 2000.0;
constexpr double kMaxTemperatureK = 25000.0;

CChromaticity xyFromUv(const CChromaticity& uv);
CChromaticity uvFromXy(const CChromaticity& xy);
// CIE 1960 uv of a blackbody (1667 K to 25000 K).
CChromaticity planckianUv(double temperatureK);

struct CTemperatureTint
{
    double temperatureK = 0.0;
    double tint = 0.0;
};

// CIE XYZ (Y = 1) of the white at this temperature and tint.
CVector3 xyzOfWhite(double temperatureK, double tint);
// Temperature (kMinTemperatureK..kMaxTemperatureK) and tint of the white nearest the colour;
// nothing for a colour without light.
std::optional<CTemperatureTint> temperatureTintOfXyz(const CVector3& xyz);

} // namespace Qov::Colour
