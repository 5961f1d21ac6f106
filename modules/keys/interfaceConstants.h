#pragma once

// Interface constants and small tables: product title, fixed identifiers,
// names of serialised UI state, object and property names, style sheets,
// colours, display formats, the film strip's fixed lists, animation keys,
// slogan pictures and a few derived numbers.

#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace InterfaceConstants {

// Title of message boxes and of the main window while no image is open.
constexpr char kProductTitle[] = "Qov Tintora 7";

// Fixed identifiers (QUuid text). The two snapshot identifiers are also
// CorrectionToolIds::kNoCorrectionSnapshot and kAutoCorrectionSnapshot.
constexpr char kOriginalSnapshotId[] = "{77A27C3C-BE20-49EA-A3EB-FFA7CD92A0D4}";
constexpr char kCurrentRenderingSnapshotId[] = "{4A2623FD-B877-46C4-9AAB-152CA86E2A64}";
constexpr char kToneCurveToolId[] = "{124EBF9A-4CF8-40CB-94A8-A9836ABF1633}";

} // namespace InterfaceConstants

// Names under which serialisable widgets store their state.
namespace SerializedStateNames {

constexpr char kCurrentControlTab[] = "current_control_tab";
constexpr char kColorBlackWhite[] = "SERIALIZED_PARAM_COLOR_BLACK_WHITE";
constexpr char kFilmViewSelectedPresetId[] = "SERIALIZED_PARAM_FILM_VIEW_SELECTED_PRESET_ID";
constexpr char kSelectedSnapshot[] = "SELECTED_INDEX";
constexpr char kCurrentCorrection[] = "currentCorrection";
constexpr char kCorrectionModuleHostId[] = "CORRECTION_MODULE_HOST_ID";
constexpr char kVignettingCenterX[] = "VignettingCorrectionXProp";
constexpr char kVignettingCenterY[] = "VignettingCorrectionYProp";
constexpr char kVignettingAngle[] = "VignettingCorrectionAngle";
constexpr char kVignettingEngineAngle[] = "CEVignettingCorrectionAngle";
constexpr char kBlurVignettingCenterX[] = "BlurVignettingCorrectionXProp";
constexpr char kBlurVignettingCenterY[] = "BlurVignettingCorrectionYProp";
constexpr char kBlurVignettingAngle[] = "BlurVignettingCorrectionAngle";
constexpr char kBlurVignettingEngineAngle[] = "BlurVignettingCECorrectionAngle";

} // namespace SerializedStateNames

namespace ObjectNames {

constexpr char kFilterButton[] = "filterButton";
constexpr char kFavoritesButton[] = "favoritesButton";
constexpr char kSortButton[] = "sortButton";
constexpr char kSearchButton[] = "searchButton";
constexpr char kTimeMachineButton[] = "timeMachineButton";
constexpr char kFileBrowserButtonPrimaryLabel[] = "fileBrowserButtonPrimaryLabel";
constexpr char kFileBrowserButtonSecondaryLabel[] = "fileBrowserButtonSecondryLabel"; // spelt so
constexpr char kShowErrorsLink[] = "showErrorslink";
// Dynamic property: focus-order number of a settings control.
constexpr char kSettingsFocusNumberProperty[] = "settingsFocusNumber";
// Property animated by the panel's geometry animations.
constexpr char kGeometryProperty[] = "geometry";
// Film-view filters that choose their own empty-result picture and text.
constexpr char kFavoriteFilter[] = "favorite";
constexpr char kCustomFilter[] = "custom";
constexpr char kNoFavoriteResultsIcon[] = ":/icons/side_bars/no-favorite-results.svg";
constexpr char kNoFavoriteResultsText[] =
    "No favorite preset is currently defined.%1Use the star button to mark your favorite presets.";
constexpr char kNoCustomResultsIcon[] = ":/icons/side_bars/no-custom-results.svg";
constexpr char kNoCustomResultsText[] =
    "No custom preset is currently defined.%1You can save settings at any time in a custom preset in order to "
    "reuse them later.";
// Values of the light-leak side control.
constexpr char kSideRandom[] = "Random";
constexpr char kSideLeft[] = "Left";
constexpr char kSideTop[] = "Top";
constexpr char kSideRight[] = "Right";
constexpr char kSideBottom[] = "Bottom";
// The custom colour entry of the toning colour picker.
constexpr char kCustomColor[] = "Custom";

} // namespace ObjectNames

namespace StyleConstants {

constexpr char kPreferencesBackgroundSwatch[] = "QLabel#labelColorPicker{background-color: rgb(%1, %1, %1);}";
constexpr char kFilmItemNameEditor[] =
    "QLineEdit{border-image: none;border: none;color: #FFFFFF;background-color: transparent;"
    "font-family: RobotoRegular;selection-background-color: #aaaaaa;selection-color: #030303;}";
constexpr char kColorComboBox[] = "background-color: #aaaaaa;";
constexpr char kFileBrowserPrimaryLabelUnchecked[] = "QLabel {color: #c7c7c7; font-family: RobotoRegular;}";
constexpr char kFileBrowserPrimaryLabelChecked[] = "QLabel {color: #ffffff; font-family: RobotoMedium;}";
constexpr char kFileBrowserSecondaryLabelUnchecked[] = "QLabel {color: #000000; font-family: RobotoRegular;}";
constexpr char kFileBrowserSecondaryLabelChecked[] = "QLabel {color: #000000; font-family: RobotoMedium;}";
constexpr char kPreviewBackgroundDialogStart[] = "#202020";
constexpr char kSwatchBackground[] = "#1B1B1B";
constexpr char kErrorLinkHovered[] = "#d57244";
constexpr char kErrorLinkNormal[] = "#999999";
constexpr char kSnapshotListPen[] = "#030303";
constexpr char kSliderBubbleFontFamily[] = "Roboto Light";
constexpr std::array<unsigned, 3> kCustomColorPickerColors = {0x999999, 0x999999, 0x232323};
constexpr unsigned kSliderColor = 0xA33F12;
constexpr unsigned kSliderBubbleColor = 0x1B1B1B;
// HSL hues (fractions of the circle) of Qt's pure red, yellow, green, cyan,
// blue and magenta.
constexpr std::array<double, 6> kNamedHues = {0.0, 1.0 / 6.0, 1.0 / 3.0, 0.5, 2.0 / 3.0, 5.0 / 6.0};

} // namespace StyleConstants

namespace DisplayFormats {

constexpr char kBackgroundSaveTempFile[] = "XXXXXX-XXXXXX.%1"; // %1: suffix
constexpr char kProgressBarText[] = "%1/%2    %3%";
constexpr char kImageReadFailed[] = "Error: [%1] read failed: %2";

} // namespace DisplayFormats

namespace FilmStripLists {

// Film-simulation renderings recognised when a camera records one.
constexpr std::array<std::string_view, 11> kFilmSimulationNames = {
    "FujiClassicChrome", "FujiClassicChromePlus", "FujiProNegativeHigh", "FujiProNegativeStd", "FujiClassicNeg",
    "FujiEterna",        "FujiAstiaSoft",         "FujiProvia",          "FujiVelviaVivid",    "FujiEternaBleachBypass",
    "DigitalFujiSepia"};

constexpr bool isFilmSimulationName(std::string_view name)
{
    for (std::string_view known : kFilmSimulationNames)
        if (known == name)
            return true;
    return false;
}

// Titles of the film strip's sections, in row order.
constexpr std::array<std::string_view, 8> kSectionTitles = {
    "Favorites",    "Legacy > Negative films", "Legacy > Slides films", "Designer presets",
    "DIGITAL FILM", "CINEMATIC LOOK FILM",     "Time Machine",          "My presets"};

// Film-tag index to section row. The section of tag 0 also takes every
// favourite.
constexpr std::array<std::pair<int, int>, 8> kTagSections = {
    {{0, 0}, {6, 1}, {7, 2}, {2, 3}, {8, 4}, {9, 5}, {14, 6}, {3, 7}}};

constexpr std::optional<int> sectionForTag(int tagIndex)
{
    for (const auto& [tag, section] : kTagSections)
        if (tag == tagIndex)
            return section;
    return std::nullopt;
}

} // namespace FilmStripLists

// Keys of the animation-parameters file, read as "%1/%2" (group, key).
namespace AnimationParameterKeys {

constexpr char kAnimation[] = "animation"; // under an element's group: its profile
constexpr char kDuration[] = "duration";
constexpr char kType[] = "type"; // easing type
constexpr char kAmplitude[] = "amplitude";
constexpr char kOvershoot[] = "overshoot";
constexpr char kPeriod[] = "period";
constexpr char kKeyFormat[] = "%1/%2";

} // namespace AnimationParameterKeys

namespace SloganPictures {

constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kByLanguage = {{
    {"fr", ":/icons/slogan_fr.svg"},
    {"ja", ":/icons/slogan_jp.svg"},
    {"en", ":/icons/slogan_en.svg"},
    {"zh_CN", ":/icons/slogan_zh_CN.svg"},
    {"de", ":/icons/slogan_de.svg"},
}};

// The slogan picture of an interface language; English for any other.
constexpr std::string_view forLanguage(std::string_view languageCode)
{
    for (const auto& [language, path] : kByLanguage)
        if (language == languageCode)
            return path;
    return ":/icons/slogan_en.svg";
}

} // namespace SloganPictures

namespace DerivedNumbers {

// Width of the first of the eleven luminosity zones, as a fraction of 0..1.
constexpr double kLuminosityZoneWidth = (23.0 - 0.0) / 255.0;
// The eleven luminosity zones (inclusive 8-bit bounds).
constexpr std::array<std::pair<int, int>, 11> kLuminosityZones = {{{0, 23},
                                                                   {24, 46},
                                                                   {47, 69},
                                                                   {70, 92},
                                                                   {93, 115},
                                                                   {116, 140},
                                                                   {141, 162},
                                                                   {163, 185},
                                                                   {186, 209},
                                                                   {210, 232},
                                                                   {233, 255}}};
// Tone-curve channel flags: master, red, green, blue.
constexpr std::array<int, 4> kToneCurveChannels = {1, 2, 4, 8};
// Roles sent with the file-browser models' data-changed notifications when a
// thumbnail changes (Qt::DecorationRole).
constexpr std::array<int, 1> kDecorationRoles = {1};

} // namespace DerivedNumbers
