/*
 * Converts orientation numbers 1 to 8 to and from rotation-and-flip forms and engine names. Forms
 * go through two directly indexed tables behind range checks, names through one table scanned in
 * either direction; input outside the tables gives an empty result.
 */
#include "engineValueTables.h"

#include <utility>

namespace EngineValueTables {

const CCEDualString kNotCEControl("NotCEControl");
const CCEDualString kEmptyKey;

namespace {

// One table serves both directions, so names round-trip.
constexpr std::array<std::pair<int, std::string_view>, 8> kOrientationNames = {{
    {1, "None"},
    {2, "HorizontalFlip"},
    {3, "180CW"},
    {4, "VerticalFlip"},
    {5, "270CWAndHorizontalFlip"},
    {6, "90CW"},
    {7, "90CWAndHorizontalFlip"},
    {8, "270CW"},
}};

// Canonical forms of orientations 1 to 8.
constexpr std::array<COrientationForm, 8> kCanonicalForms = {{
    {0, false, false},
    {0, true, false},
    {2, false, false},
    {0, false, true},
    {3, true, false},
    {1, false, false},
    {1, true, false},
    {3, false, false},
}};

// Orientation by [quarter turns][flips], flips = horizontal + 2 * vertical.
constexpr int kOrientationByForm[4][4] = {
    {1, 2, 4, 3},
    {6, 7, 5, 8},
    {3, 4, 2, 1},
    {8, 5, 7, 6},
};

} // namespace

std::optional<int> orientationFromForm(const COrientationForm& form)
{
    if (form.quarterTurns < 0 || form.quarterTurns > 3)
        return std::nullopt;
    // Packs the flips into a column 0 to 3. One quarter turn with only a vertical flip reads row
    // 1, column 2, hence 5, which formFromOrientation() returns as three turns with a horizontal
    // flip: sixteen forms share eight orientations, so a form may come back changed.
    const int flips = (form.horizontalFlip ? 1 : 0) + (form.verticalFlip ? 2 : 0);
    return kOrientationByForm[form.quarterTurns][flips];
}

std::optional<COrientationForm> formFromOrientation(int orientation)
{
    if (orientation < 1 || orientation > 8)
        return std::nullopt;
    // Orientation 1 sits at index 0, so 6 reads index 5: one quarter turn, no flips.
    return kCanonicalForms[orientation - 1];
}

std::optional<std::string_view> engineOrientationName(int orientation)
{
    for (const auto& [value, name] : kOrientationNames)
        if (value == orientation)
            return name;
    return std::nullopt;
}

std::optional<int> orientationFromEngineName(std::string_view name)
{
    for (const auto& [value, known] : kOrientationNames)
        if (known == name)
            return value;
    return std::nullopt;
}

} // namespace EngineValueTables
