#pragma once

// White balance as the user sees it (colour temperature in kelvin and a tint) converted to and from
// the per-channel multipliers a renderer applies, through the camera matrix of a raw file or through
// sRGB for other images. Tint is the distance from the Planckian locus in CIE 1960 uv times 3000;
// positive is magenta (below the locus), negative green.

#include <QovCodecs/codecTypes.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace Qov::Codecs {

struct CWhiteBalanceEntry
{
    std::string name;
    float temperatureK = 0.f;
    float tint = 0.f;
};

// Temperature range the conversions accept and return.
constexpr float kMinTemperatureK = 2000.f;
constexpr float kMaxTemperatureK = 25000.f;

// True when the raw data carries an RGB camera matrix the conversions can use.
bool hasUsableCameraMatrix(const CRawColourData& raw);

// The as-shot balance of a raw file, named "AsShot"; empty without as-shot data or matrix.
std::optional<CWhiteBalanceEntry> whiteBalanceAsShot(const CRawColourData& raw);
// Temperature and tint whose light gives these camera multipliers (R, G, B; G normalised to 1).
std::optional<CWhiteBalanceEntry> whiteBalanceFromMultipliers(const CRawColourData& raw,
                                                              const std::array<float, 3>& multipliers);
// The balance that makes a colour picked in camera RGB (raw values above black) neutral.
std::optional<CWhiteBalanceEntry> whiteBalanceForCameraNeutral(const CRawColourData& raw,
                                                               const std::array<float, 3>& cameraRgb);
// Camera multipliers (G = 1) for a temperature and tint.
std::optional<std::array<float, 3>> multipliersForWhiteBalance(const CRawColourData& raw, float temperatureK,
                                                               float tint);

// The same for images without a camera matrix: colours and multipliers in linear sRGB.
std::optional<CWhiteBalanceEntry> whiteBalanceForSrgbNeutral(const std::array<float, 3>& linearRgb);
std::optional<std::array<float, 3>> srgbMultipliersForWhiteBalance(float temperatureK, float tint);

// Presets offered for a raw file with a usable matrix: Daylight, Cloudy, Shade, Tungsten,
// Fluorescent and Flash. Empty otherwise.
std::vector<CWhiteBalanceEntry> whiteBalancePresets(const CRawColourData& raw);

} // namespace Qov::Codecs
