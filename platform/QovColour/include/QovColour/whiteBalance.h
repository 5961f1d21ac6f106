#pragma once

// White balance: named whites (temperature and tint, see chromaticity.h) to the per-channel
// multipliers of a camera and back, the preset table, and the matrices that rebalance a rendered
// picture. One implementation for the picker and preset list the program shows and for the
// operation that renders the choice, so a white picked neutral renders neutral.
//
// A raw picture is rendered as LibRaw renders it: camera values times the as-shot multipliers,
// then the camera matrix, its rows normalised so that a balanced camera white is the D65 white.
// In CIE XYZ that rendering is cameraToXyz x diag(cameraFromXyz x D65) x diag(multipliers), which
// is all the rebalancing below needs to know of it.

#include <QovColour/chromaticity.h>
#include <QovColour/matrix3.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Qov::Colour {

struct CWhiteBalanceEntry
{
    std::string name;
    float temperatureK = 0.f;
    float tint = 0.f;
};

// The named presets offered for a raw picture besides "AsShot" and "ManualTemp", in the order
// shown: Daylight, Cloudy, Shade, Tungsten, Fluorescent, Flash.
const std::vector<CWhiteBalanceEntry>& whiteBalancePresetTable();
// The preset of that name in the table; nothing for any other name.
std::optional<CWhiteBalanceEntry> whiteBalancePreset(std::string_view name);

// The raw reference of white balance of pictures that are not raw: their sliders count from it.
constexpr double kRgbReferenceTemperatureK = 5200.0;

// True when cameraFromXyz (camera RGB from CIE XYZ, D65) can be used by the conversions below.
bool isUsableCameraMatrix(const CMatrix3& cameraFromXyz);

// The white whose light the camera records as `cameraRgb` (camera values above black); nothing
// for a colour without light or an unusable matrix.
std::optional<CTemperatureTint> whiteOfCameraColour(const CMatrix3& cameraFromXyz, const CVector3& cameraRgb);
// Camera multipliers (green 1) that make this white neutral.
std::optional<CVector3> cameraMultipliersForWhite(const CMatrix3& cameraFromXyz, double temperatureK, double tint);

// The same for pictures without a camera: colours and multipliers in linear sRGB.
std::optional<CTemperatureTint> whiteOfSrgbColour(const CVector3& linearSrgb);
std::optional<CVector3> srgbMultipliersForWhite(double temperatureK, double tint);

// Camera values (as a white-balance picker needs them) of a colour of the picture rendered with
// `renderedMultipliers`, given as CIE XYZ.
std::optional<CVector3> cameraColourOfRendered(const CMatrix3& cameraFromXyz, const CVector3& renderedMultipliers,
                                               const CVector3& renderedXyz);
// CIE XYZ -> CIE XYZ: the picture rendered with `renderedMultipliers` as if rendered with
// `wantedMultipliers`.
std::optional<CMatrix3> cameraRebalanceXyz(const CMatrix3& cameraFromXyz, const CVector3& renderedMultipliers,
                                           const CVector3& wantedMultipliers);

// CIE XYZ -> CIE XYZ: a surface lit by `fromWhite` as if lit by `toWhite` (Bradford).
CMatrix3 bradfordAdaptation(const CVector3& fromWhite, const CVector3& toWhite);

} // namespace Qov::Colour
