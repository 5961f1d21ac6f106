#pragma once

// Lookup tables and fixed values for the correction-engine adapter: EXIF
// orientation (1 to 8) against its rotation-and-flip form and against the
// engine's orientation names; the eight HSL colour slices with their default
// hue points; the loading-type sets handed to the image framework; and a few
// engine keys and values outside the engine-key list.

#include <keys/CEDualString.h>

#include <array>
#include <optional>
#include <string_view>

namespace EngineValueTables {

// ---- Orientation --------------------------------------------------------

struct COrientationForm
{
    int quarterTurns = 0; // clockwise, 0 to 3
    bool horizontalFlip = false;
    bool verticalFlip = false;

    friend constexpr bool operator==(const COrientationForm&, const COrientationForm&) = default;
};

// The orientation of a rotation-and-flip form; every combination of 0 to 3
// quarter turns and the two flips has one. Empty for quarter turns outside
// 0 to 3.
std::optional<int> orientationFromForm(const COrientationForm& form);

// The canonical form of an orientation 1 to 8 (the vertical flip is used only
// for orientation 4). Empty for any other number.
std::optional<COrientationForm> formFromOrientation(int orientation);

// The engine's name of an orientation 1 to 8 ("None" for 1). Empty for any
// other number; callers use "None" then.
std::optional<std::string_view> engineOrientationName(int orientation);

// The orientation of an engine name (case-sensitive). Empty for an unknown
// name; callers use 1 then.
std::optional<int> orientationFromEngineName(std::string_view name);

// ---- HSL slices ---------------------------------------------------------

struct CHslSlice
{
    int index;
    std::string_view name;
    // Degrees on the 0..360 circle: start of the rise, start of the plateau,
    // end of the plateau, end of the fall. A slice that crosses 0 has its
    // first points above its last.
    std::array<int, 4> huePoints;
};

// The eight slices, by index.
constexpr std::array<CHslSlice, 8> kHslSlices = {{
    {0, "Red", {325, 340, 9, 26}},
    {1, "Yellow", {37, 47, 52, 62}},
    {2, "Green", {52, 62, 150, 170}},
    {3, "Cyan", {150, 170, 195, 210}},
    {4, "Blue", {195, 210, 245, 268}},
    {5, "Magenta", {280, 300, 325, 340}},
    {6, "Orange", {9, 26, 37, 47}},
    {7, "Purple", {245, 268, 280, 300}},
}};

// Slice indexes in order round the hue circle: each slice's fall is the rise
// of the next one.
constexpr std::array<int, 8> kHslCircleOrder = {0, 6, 1, 2, 3, 4, 7, 5};

// ---- Loading types of the image framework -------------------------------

namespace LoadingTypes {
constexpr int kCameraRaw = 0;
constexpr int kOtherImages = 1; // JPEG, TIFF
constexpr int kMakerFormat = 2; // the camera maker's own format

constexpr std::array<int, 1> kOtherImagesOnly = {kOtherImages};
constexpr std::array<int, 2> kRawAndOtherImages = {kCameraRaw, kOtherImages};
// The adapter's loadability test when the engine was started in its mode 1.
constexpr std::array<int, 2> kMakerFormatAndOtherImages = {kMakerFormat, kOtherImages};
constexpr std::array<int, 3> kAll = {kCameraRaw, kOtherImages, kMakerFormat};
} // namespace LoadingTypes

// ---- Engine keys and values outside the key list ------------------------

// Key of settings-panel controls that are not bound to an engine parameter;
// the panel skips a control whose key equals it.
extern const CCEDualString kNotCEControl;
// The shared empty key that default-constructed keys refer to.
extern const CCEDualString kEmptyKey;

// Engine keys that may lack a default value, sorted.
constexpr std::array<std::string_view, 2> kKeysThatMayLackDefault = {"WhiteBalanceRawTemperature",
                                                                     "WhiteBalanceRawTint"};
constexpr bool mayLackDefault(std::string_view key)
{
    return key == kKeysThatMayLackDefault[0] || key == kKeysThatMayLackDefault[1];
}

// Values of "OutputSizeUnit" and "OutputInterpolation" for a full-resolution
// image load.
constexpr char kFullResolutionSizeUnit[] = "px";
constexpr char kFullResolutionInterpolation[] = "Bilinear";

} // namespace EngineValueTables
