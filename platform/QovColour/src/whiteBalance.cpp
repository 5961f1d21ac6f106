/*
 * Turns whites into channel multipliers and picked colours into whites, for camera raws and for
 * sRGB images. A white becomes XYZ, then the channels' response to it, which neutralising() turns
 * into multipliers; picking runs the other way, through XYZ to temperature and tint. Two further
 * functions trace a rendered colour back to camera values or build a matrix that rebalances
 * rendered XYZ.
 */
#include <QovColour/whiteBalance.h>

#include <QovColour/workingSpace.h>

#include <cmath>

namespace Qov::Colour {

namespace {

bool positive(const CVector3& v)
{
    // NaN fails the comparisons and infinity the sum. Zero is refused too, since callers divide by
    // these channels.
    return v[0] > 0 && v[1] > 0 && v[2] > 0 && std::isfinite(v[0] + v[1] + v[2]);
}

bool validWhite(double temperatureK, double tint)
{
    // Both temperature limits are inclusive, and so is a tint of 300 either way.
    return std::isfinite(temperatureK) && std::isfinite(tint) && temperatureK >= kMinTemperatureK
           && temperatureK <= kMaxTemperatureK && std::abs(tint) <= 300.0;
}

// Multipliers (green 1) that make a response neutral.
std::optional<CVector3> neutralising(const CVector3& response)
{
    if (!positive(response))
        return std::nullopt;
    // A response of (0.5, 1.0, 0.8) gives (2.0, 1.0, 1.25), which brings every channel to the
    // green value.
    return CVector3{response[1] / response[0], 1.0, response[1] / response[2]};
}

const CMatrix3& bradford()
{
    static const CMatrix3 m{0.8951, 0.2664, -0.1614, -0.7502, 1.7135, 0.0367, 0.0389, -0.0685, 1.0296};
    return m;
}

} // namespace

const std::vector<CWhiteBalanceEntry>& whiteBalancePresetTable()
{
    static const std::vector<CWhiteBalanceEntry> table{{"Daylight", 5500.f, 0.f},     {"Cloudy", 6500.f, 0.f},
                                                       {"Shade", 7500.f, 0.f},        {"Tungsten", 2850.f, 0.f},
                                                       {"Fluorescent", 3800.f, 21.f}, {"Flash", 5500.f, 0.f}};
    return table;
}

// The name must match exactly, including case; the result is a copy of the entry.
std::optional<CWhiteBalanceEntry> whiteBalancePreset(std::string_view name)
{
    for (const CWhiteBalanceEntry& entry : whiteBalancePresetTable())
        if (entry.name == name)
            return entry;
    return std::nullopt;
}

bool isUsableCameraMatrix(const CMatrix3& cameraFromXyz)
{
    return inverse(cameraFromXyz).has_value();
}

std::optional<CTemperatureTint> whiteOfCameraColour(const CMatrix3& cameraFromXyz, const CVector3& cameraRgb)
{
    const auto cameraToXyz = inverse(cameraFromXyz);
    if (!cameraToXyz || !positive(cameraRgb))
        return std::nullopt;
    // The tint found here is not clamped, so an extreme colour can yield one that validWhite()
    // refuses.
    return temperatureTintOfXyz(applyMatrix(*cameraToXyz, cameraRgb));
}

std::optional<CVector3> cameraMultipliersForWhite(const CMatrix3& cameraFromXyz, double temperatureK, double tint)
{
    if (!isUsableCameraMatrix(cameraFromXyz) || !validWhite(temperatureK, tint))
        return std::nullopt;
    // The matrix may be invertible and still give a channel of zero or less for this white;
    // neutralising() then answers nullopt.
    return neutralising(applyMatrix(cameraFromXyz, xyzOfWhite(temperatureK, tint)));
}

std::optional<CTemperatureTint> whiteOfSrgbColour(const CVector3& linearSrgb)
{
    if (!positive(linearSrgb))
        return std::nullopt;
    return temperatureTintOfXyz(applyMatrix(srgbToXyz(), linearSrgb));
}

std::optional<CVector3> srgbMultipliersForWhite(double temperatureK, double tint)
{
    if (!validWhite(temperatureK, tint))
        return std::nullopt;
    return neutralising(applyMatrix(xyzToSrgb(), xyzOfWhite(temperatureK, tint)));
}

std::optional<CVector3> cameraColourOfRendered(const CMatrix3& cameraFromXyz, const CVector3& renderedMultipliers,
                                               const CVector3& renderedXyz)
{
    // Rendered XYZ = cameraToXyz x diag(s) x diag(m) x camera, s the camera's response to D65.
    const CVector3 s = applyMatrix(cameraFromXyz, kD65White);
    // Both s and the multipliers divide below, so each channel must be above zero.
    if (!isUsableCameraMatrix(cameraFromXyz) || !positive(s) || !positive(renderedMultipliers))
        return std::nullopt;
    // Multiplying by cameraFromXyz cancels cameraToXyz and leaves the two diagonals, undone per
    // channel. The result is not checked, so a rendered colour outside the camera's range can give
    // negative channels.
    const CVector3 balanced = applyMatrix(cameraFromXyz, renderedXyz);
    CVector3 camera{};
    for (int c = 0; c < 3; ++c)
        camera[c] = balanced[c] / (s[c] * renderedMultipliers[c]);
    return camera;
}

std::optional<CMatrix3> cameraRebalanceXyz(const CMatrix3& cameraFromXyz, const CVector3& renderedMultipliers,
                                           const CVector3& wantedMultipliers)
{
    // The diagonal of the rows' normalisation commutes with the multipliers, so only their ratio
    // remains between the camera matrix and its inverse.
    const auto cameraToXyz = inverse(cameraFromXyz);
    if (!cameraToXyz || !positive(renderedMultipliers) || !positive(wantedMultipliers))
        return std::nullopt;
    // Wanted 2.0 over rendered 1.6 scales that channel by 1.25; equal multipliers give the
    // identity, up to rounding.
    const CMatrix3 ratio =
        diagonal({wantedMultipliers[0] / renderedMultipliers[0], wantedMultipliers[1] / renderedMultipliers[1],
                  wantedMultipliers[2] / renderedMultipliers[2]});
    // Applied right to left: XYZ to camera RGB, the channel scaling, then back to XYZ.
    return multiply(*cameraToXyz, multiply(ratio, cameraFromXyz));
}

CMatrix3 bradfordAdaptation(const CVector3& fromWhite, const CVector3& toWhite)
{
    const CVector3 a = applyMatrix(bradford(), fromWhite);
    const CVector3 b = applyMatrix(bradford(), toWhite);
    // Divides by the source white's response, so fromWhite must give no zero here. The result maps
    // fromWhite exactly onto toWhite, up to rounding.
    const CMatrix3 scale = diagonal({b[0] / a[0], b[1] / a[1], b[2] / a[2]});
    return multiply(*inverse(bradford()), multiply(scale, bradford()));
}

} // namespace Qov::Colour
