#pragma once

// White balance of a raw file as the user sees it (colour temperature in kelvin and a tint, in the
// units of <QovColour/chromaticity.h>) to and from the per-channel multipliers of its camera, and
// through sRGB for other images. The arithmetic is the colour library's, which the renderer's
// white-balance operation uses too; this file only reads the raw file's colour data.

#include <QovCodecs/codecTypes.h>

#include <QovColour/whiteBalance.h>

#include <array>
#include <optional>
#include <vector>

namespace Qov::Codecs {

using CWhiteBalanceEntry = Qov::Colour::CWhiteBalanceEntry;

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
// The balance that makes neutral a colour of the picture as decoded (rendered with the as-shot
// multipliers), given in linear sRGB.
std::optional<CWhiteBalanceEntry> whiteBalanceForRenderedNeutral(const CRawColourData& raw,
                                                                 const std::array<float, 3>& linearSrgb);
// Camera multipliers (G = 1) for a temperature and tint.
std::optional<std::array<float, 3>> multipliersForWhiteBalance(const CRawColourData& raw, float temperatureK,
                                                               float tint);

// The same for images without a camera matrix: colours and multipliers in linear sRGB.
std::optional<CWhiteBalanceEntry> whiteBalanceForSrgbNeutral(const std::array<float, 3>& linearRgb);
std::optional<std::array<float, 3>> srgbMultipliersForWhiteBalance(float temperatureK, float tint);

// The preset table of <QovColour/whiteBalance.h> for a raw file with a usable matrix; empty otherwise.
std::vector<CWhiteBalanceEntry> whiteBalancePresets(const CRawColourData& raw);

} // namespace Qov::Codecs
