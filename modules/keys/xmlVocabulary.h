#pragma once

// Element and attribute names, file names and fixed name lists of the XML
// files that the program reads and writes. Names compare case-sensitively.

#include <array>
#include <string_view>

// Preset sessions file, in the preset folder.
namespace SessionsXml {

constexpr char kFileName[] = "p_sessions.xml";
constexpr char kSession[] = "Session";
constexpr char kId[] = "id";
constexpr char kTime[] = "time";
constexpr char kPresetId[] = "preset_id";

} // namespace SessionsXml

namespace FavoritesXml {

constexpr char kFileName[] = "favorite.xml";
constexpr char kRoot[] = "Favorite";
constexpr char kVersionAttribute[] = "version";
constexpr char kVersion[] = "1";
constexpr char kId[] = "Id";

} // namespace FavoritesXml

// One preset file holds one "Presets" element with one "Preset" element.
namespace PresetXml {

constexpr char kPresets[] = "Presets";
constexpr char kPreset[] = "Preset";
constexpr char kId[] = "id";
constexpr char kExpert[] = "expert";
constexpr char kType[] = "type";
constexpr char kName[] = "name";
constexpr char kNameEn[] = "name_en";
constexpr char kVersion[] = "version";
constexpr char kDate[] = "date";
constexpr char kParam[] = "Param";
constexpr char kValue[] = "value";
constexpr char kTags[] = "Tags";
constexpr char kTag[] = "Tag";
constexpr char kIdCard[] = "IDCard";
constexpr char kCreator[] = "creator";
constexpr char kIdCardEn[] = "IDCardEn";
constexpr char kIdCardFr[] = "IDCardFr";
constexpr char kIdCardDe[] = "IDCardDe";
constexpr char kIdCardJa[] = "IDCardJa";
// A parameter of older presets that the preset upgrade rescales.
constexpr char kLegacyColorModeSaturation[] = "colormodesaturation";
// Folder appended to the preset folder for the backup before an upgrade.
constexpr char kLegacyPresetsFolder[] = "LegacyPresets";

// The identity-card element for an interface language code ("en", "fr",
// "de", "ja", ...); "IDCardEn" for a language without its own variant.
constexpr std::string_view idCardElementFor(std::string_view languageCode)
{
    const std::string_view language = languageCode.substr(0, 2);
    if (language == "fr")
        return kIdCardFr;
    if (language == "de")
        return kIdCardDe;
    if (language == "ja")
        return kIdCardJa;
    return kIdCardEn;
}

} // namespace PresetXml

// "Info.xml" inside an unpacked preset pack: an "Info" element whose "id"
// attribute is the pack's identifier.
namespace PresetPackXml {

constexpr char kFileName[] = "Info.xml";
constexpr char kInfo[] = "Info";
constexpr char kId[] = "id";

// Preset packs are password-protected zip archives. The password is a
// deployment setting: it is read from the preferences file under this key,
// as the hexadecimal text of qCompress data (unpack it with
// uncompressHexString); without the key the default below applies, the
// password packs made for the program are encrypted with. It is never logged.
constexpr char kPasswordPreferenceKey[] = "PresetPacks/Password";
// The default password, packed the same way (tools/packHexString.py).
constexpr char kDefaultPassword[] = "00000011789cf34ef50d4accc80f292dcb34d6b5303031040034fd055d";

} // namespace PresetPackXml

// Flat HSL parameters of presets: "HSL" + slice name + component, for example
// "HSLOrangeHue". The engine's nested form uses the keys "HSLHueSlices" and
// "Label" (CorrectionEngineKeys).
namespace HslPresetNames {

constexpr char kPrefix[] = "HSL";
constexpr char kHue[] = "Hue";
constexpr char kSaturation[] = "Saturation";
constexpr char kLuminance[] = "Luminance";
constexpr std::array<std::string_view, 8> kSliceNames = {"Red",  "Yellow",  "Green",  "Cyan",
                                                         "Blue", "Magenta", "Orange", "Purple"};

} // namespace HslPresetNames

namespace CustomColorsXml {

constexpr char kFileName[] = "customColors.xml";
constexpr char kRoot[] = "CustomColors";
constexpr char kVersionAttribute[] = "version";
constexpr char kVersion[] = "2";
constexpr char kColor[] = "Color";
constexpr char kHue[] = "Hue";
constexpr char kSaturation[] = "Saturation";
// The picker entry for a colour given by its own hue and saturation.
constexpr char kCustom[] = "Custom";

} // namespace CustomColorsXml

// Decade information of the time machine, read from the resources.
namespace DecadesXml {

constexpr char kResourcePath[] = ":/timeMachine/decadesInfo.xml";
constexpr char kDecade[] = "decade";
constexpr char kId[] = "id";
constexpr char kName[] = "name";
constexpr char kLocalizedName[] = "name_%1"; // %1: de, fr, ja, zh_CN
constexpr char kDecadeFilms[] = "decade_films";
constexpr char kFilm[] = "film";
constexpr char kEvents[] = "events";
constexpr char kEvent[] = "event";
constexpr char kImage[] = "image";
constexpr char kThumbnail[] = "thumbnail";
constexpr char kCopyright[] = "copyright";
constexpr char kEventFilms[] = "event_films";
constexpr std::array<std::string_view, 5> kTitles = {"title_en", "title_fr", "title_ja", "title_de", "title_zh_CN"};
constexpr std::array<std::string_view, 5> kDescriptions = {"description_en", "description_fr", "description_ja",
                                                           "description_de", "description_zh_CN"};

} // namespace DecadesXml

// Preset information shown by the film strip, read from the resources.
namespace PresetInfoXml {

constexpr char kPreset[] = "preset";
constexpr char kId[] = "id";
constexpr char kName[] = "name";
constexpr std::array<std::string_view, 5> kTitles = DecadesXml::kTitles;
constexpr std::array<std::string_view, 5> kDescriptions = DecadesXml::kDescriptions;

} // namespace PresetInfoXml
