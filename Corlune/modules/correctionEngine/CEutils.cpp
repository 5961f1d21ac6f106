/*
 * Turns a set of correction parameters into the dictionary the engine renders with.
 * enableVQCorrections strips one copy of the parameters of what sits at its default and collects
 * the hashes of the keys that remain. On a second, full copy it then writes a group's switch true
 * when one of the group's keys was collected, as a rule unless that switch was written false; some
 * groups follow rules of their own. Automatic noise, optics and camera values, the preset type and
 * fixed switches are added in an order that matters. Lists derived from the parameter table are
 * built once and then only read.
 */
#include "CEutils.h"

#include <keys/correctionEngineKeys.h>
#include <keys/engineValueTables.h>
#include <keys/processingIds.h>
#include <loggerSupport/qovLog.h>

#include <QovParameterTable/parameterTable.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

using namespace CorrectionEngineKeys;
using Qov::Dictionary;
using Qov::Value;
using Qov::ValueArray;

// ---- Key hashes and the collector ------------------------------------------

uint32_t engineKeyHash(std::string_view key)
{
    // Each byte shifts the hash left by four bits and is added to it. "HSL" gives 0x48, then 0x480
    // + 0x53 = 0x4D3, then 0x4D30 + 0x4C = 0x4D7C. An empty key gives 0, and a key with an
    // embedded null hashes as the text before it.
    uint32_t hash = 0;
    for (const char c : key) {
        if (c == '\0')
            break;
        // The byte is taken as signed and sign-extended.
        hash = (hash << 4) + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
        // Bits 28 to 31 are folded into bits 5 to 8 and then cleared. The hash thus stays within
        // 28 bits, and the next shift by four loses nothing.
        hash ^= (hash & 0xF0000000u) >> 23;
        hash &= 0x0FFFFFFFu;
    }
    return hash;
}

bool CDictionaryKeysCollector::operator()(const std::string& key, const Value&)
{
    // Presence is what counts: the value is ignored, so a key stored as false or 0 is collected
    // too unless it was removed beforehand. Only the hash is kept, so two keys with the same hash
    // cannot be told apart later.
    m_hashes.insert(engineKeyHash(key));
    return true;
}

namespace {

// Hands out a reference, so copy the value before writing to the same dictionary. Callers test
// IsValid where a missing key must be told from a written one.
const Value& valueOf(const Dictionary& dictionary, const CCEDualString& key)
{
    return dictionary.GetValueForKey(key.stdString());
}

void setValue(Dictionary& dictionary, const CCEDualString& key, const Value& value)
{
    dictionary.SetValueForKey(key.stdString(), value);
}

void removeKey(Dictionary& dictionary, const CCEDualString& key)
{
    dictionary.RemoveValueForKey(key.stdString());
}

bool textIsEmpty(const Dictionary& dictionary, const CCEDualString& key)
{
    return valueOf(dictionary, key).AsStringView().empty();
}

// The answer does not show whether the key was written at all; isSwitchedOffInDictionary is the
// test for a switch that was deliberately written false.
bool readsTrue(const Dictionary& dictionary, const CCEDualString& key)
{
    return valueOf(dictionary, key).AsBool();
}

void removeKeys(Dictionary& dictionary, std::initializer_list<const CCEDualString*> keys)
{
    for (const CCEDualString* key : keys)
        removeKey(dictionary, *key);
}

// One collected key is enough; an empty list gives false.
bool collectedAny(const CDictionaryKeysCollector& collector, std::initializer_list<const CCEDualString*> keys)
{
    for (const CCEDualString* key : keys)
        if (collector.containsKey(*key))
            return true;
    return false;
}

// True when `value` equals the engine's own default from the parameter
// table, compared as the table's type (integer, real, text, array, switch).
bool equalsTableDefault(const Value& value, const Qov::CParameterRow& tableRow)
{
    switch (tableRow.defaultKind) {
    case Qov::EDefaultKind::Bool:
        return value.AsBool() == tableRow.boolDefault;
    case Qov::EDefaultKind::Number:
        // Integer and real defaults share one field of the row, so the row's type picks how the
        // two sides are compared.
        if (tableRow.type == Qov::EParameterType::Int)
            return value.AsInt() == static_cast<int>(tableRow.numberDefault);
        // The default is rounded to float first, so that it equals a value that has passed through
        // a float: 0.1 becomes about 0.1000000015, while 0.5 is exact either way.
        return value.AsDouble() == static_cast<double>(static_cast<float>(tableRow.numberDefault));
    case Qov::EDefaultKind::String: {
        // A value that is not text never matches, not even "".
        const char* text = value.AsCStr();
        return text && std::string_view(text) == tableRow.stringDefault;
    }
    case Qov::EDefaultKind::Array: {
        ValueArray array;
        for (const double number : tableRow.arrayDefault)
            array.Append(Value(number));
        return value.AsValueArray() == array;
    }
    // Without a default there is nothing to equal, so the key is kept.
    case Qov::EDefaultKind::NotGiven:
        break;
    }
    return false;
}

bool removeIfTableDefault(Dictionary& dictionary, const Qov::CParameterRow& tableRow)
{
    const Value& value = dictionary.GetValueForKey(tableRow.key);
    // A missing key is turned away before the comparison, so an absent value is not taken for a
    // default such as 0 or false.
    if (!value.IsValid() || !equalsTableDefault(value, tableRow))
        return false;
    return dictionary.RemoveValueForKey(tableRow.key);
}

// Removes `key` when it equals the engine's own default from the parameter
// table.
bool removeIfEngineDefault(Dictionary& dictionary, const CCEDualString& key)
{
    // Asking for a key that has no row, or a row without a default, is a programming error: the
    // assertion gives up with false and the dictionary stays as it was.
    const Qov::CParameterRow* tableRow = Qov::findParameter(key.stdString());
    ASSERT_X_RETURN_VALUE(tableRow && tableRow->hasDefault(),
                          "No default in the parameter table for " << key.qString(), false);
    return removeIfTableDefault(dictionary, *tableRow);
}

void removeIfEngineDefault(Dictionary& dictionary, std::initializer_list<const CCEDualString*> keys)
{
    for (const CCEDualString* key : keys)
        removeIfEngineDefault(dictionary, *key);
}

// Values of the automatic raw and camera set, written by
// setDefaultCameraParametersInDictionary and recognised again by
// removeDefaultCameraParameters.
namespace CameraDefaults {
constexpr int kBlurDetails = 50;
constexpr int kBlurSmoothTransitions = 50;
constexpr int kLightingIntensity = 25;
constexpr int kNightHighlights = -10;
constexpr int kNightMidTones = 0;
constexpr int kNightShadows = -15;
constexpr int kNightBlackPoint = 0;
constexpr int kDehazing = 15;
} // namespace CameraDefaults

// Groups of the parameter table whose switch is not written true merely
// because one of their keys is set; each is handled by hand, for the reason
// given.
constexpr std::string_view kGroupsWithOwnEnabler[] = {
    "Anamorphosis",        // no control sets its keys: the switch is passed on as written
    "BlackAndWhite",       // the preset type decides (applyPresetType)
    "Blur",                // raw detail is part of the camera defaults
    "ColorAccentuation",   // also switched by HSLMasterSaturation, a key of the HSL group
    "ColorRendering",      // the automatic intent switches it too and drops the intent
    "ContrastEnhancement", // also switched by the contrast keys of ContrastControlGroup
    "Crop",                // automatic crop and the crop tools decide
    "EdgeTexturing",       // an overlay: never drawn while an on-canvas tool is edited
    "Framing",             // an overlay: never drawn while an on-canvas tool is edited
    "Grain",               // a grain film the engine lacks is replaced once switched on
    "HazeRemoval",         // part of the camera defaults
    "HSL",                 // switched on by its flat keys even when written off
    "Histogram",           // the document engine asks for it with a preview
    "Keystoning",          // straightening writes KeystoningHorizonActive; this switch is passed on
    "Lighting",            // its sliders switch SelectiveTonalControlActive instead
    "LocalParameters",     // on unless written off; each adjustment carries its own settings
    "LuminosityMap",       // a render mode asked for by its caller, not a correction
    "Noise",               // the default noise set writes it
    "Texturing",           // an overlay: never drawn while an on-canvas tool is edited
    "Toning",              // also writes the mode and the desaturation switches
    "WhiteBalanceRaw",     // one of the two white balances, by the kind of picture
    "WhiteBalanceRGB",     // one of the two white balances, by the kind of picture
};

// Groups whose keys are not simply removed at their table default; each is
// handled by hand, for the reason given.
constexpr std::string_view kGroupsWithOwnRemoval[] = {
    "ArtisticVignetting", // no attenuation drops every key of the group
    "Blur",               // camera defaults, by the kind of picture
    "ColorFilter",        // no filter drops its intensity
    "ColorRendering",     // no film drops its intensity; the intent goes with the automatic one
    "EdgeTexturing",      // no light leak drops every key of the group
    "Framing",            // no frame drops every key of the group
    "Grain",              // no grain film drops every key of the group
    "HazeRemoval",        // camera defaults, by the kind of picture
    "Lighting",           // camera defaults; the white point is kept
    "LocalParameters",    // the local adjustments keep their switch
    "LuminosityMap",      // a render mode asked for by its caller, kept as written
    "Texturing",          // no texture drops every key of the group
    "Toning",             // no tone drops every key of the group
    "VignettedBlur",      // no radius drops every key of the group; the diffusion is stored reversed
    "WhiteBalanceRaw",    // "As Shot" drops temperature and tint too
    "WhiteBalanceRGB",    // its switch always goes, with the raw one
};

// Group names must match in full. The linear search costs little, because both callers run it only
// while they build a static list.
bool isListed(std::span<const std::string_view> groups, std::string_view group)
{
    return std::find(groups.begin(), groups.end(), group) != groups.end();
}

// A group's switch carries the group's name: "Grain" gives "GrainActive". A group whose switch is
// named otherwise is not found by tableGroups.
std::string switchOf(std::string_view group)
{
    return std::string(group) + "Active";
}

// The stored blur-vignetting diffusion at its default; the engine gets 100
// minus the stored value.
constexpr int kStoredBlendFactorDefault = 0;
constexpr int kBlendFactorScale = 100;

// The scene is one value of a masked field, so the whole field is compared; testing single bits
// could also match another scene that shares them.
bool isLandscapeScene(uint32_t flags)
{
    return (flags & CeUtils::ImageFlags::kSceneMask) == CeUtils::ImageFlags::kLandscapeScene;
}

} // namespace

namespace CeUtils {

// ---- Enabling correction groups --------------------------------------------

const HslKeyGroups& hslKeyGroups()
{
    // Built on the first call and constant afterwards. The three arrays run in parallel: index i
    // stands for the same colour range in hue, saturation and luminance.
    static const HslKeyGroups groups = [] {
        static constexpr std::array<std::string_view, 9> kNames = {"Blue", "Cyan",   "Green",  "Magenta", "Master",
                                                                   "Red",  "Yellow", "Orange", "Purple"};
        HslKeyGroups built{};
        for (std::size_t i = 0; i < kNames.size(); ++i) {
            // "Blue" gives the keys HSLBlueHue, HSLBlueSaturation and HSLBlueLuminance; nine names
            // make 27 hashes.
            const std::string base = "HSL" + std::string(kNames[i]);
            built.hue[i] = engineKeyHash(base + "Hue");
            built.saturation[i] = engineKeyHash(base + "Saturation");
            built.luminance[i] = engineKeyHash(base + "Luminance");
        }
        return built;
    }();
    return groups;
}

// A switch has three states here: missing, written true and written false. Only the last counts as
// switched off; a missing switch leaves the enabling functions free to write it true.
bool isSwitchedOffInDictionary(const CCEDualString& key, const Dictionary& dictionary)
{
    const Value& value = valueOf(dictionary, key);
    return value.IsValid() && !value.AsBool();
}

// Returns true only when this call wrote the switch. False does not mean that the group is off: a
// switch already written true stays true when the member key was not collected.
bool enableInDictionary(const CDictionaryKeysCollector& collector, Dictionary& dictionary,
                        const CCEDualString& switchKey, const CCEDualString& memberKey)
{
    ASSERT_X_RETURN_VALUE(switchKey.qString() != memberKey.qString(), "copypaste typo?", false);
    if (isSwitchedOffInDictionary(switchKey, dictionary))
        return false;
    if (!collector.containsKey(memberKey))
        return false;
    setValue(dictionary, switchKey, Value(true));
    return true;
}

// Follows the rule of enableInDictionary with several member keys, of which one collected key is
// enough. An empty list never switches the group on.
bool enableInDictionary2(const CDictionaryKeysCollector& collector, Dictionary& dictionary,
                         const CCEDualString& switchKey, const std::vector<CCEDualString>& memberKeys)
{
    if (isSwitchedOffInDictionary(switchKey, dictionary))
        return false;
    // All members are checked before anything is written, so a switch listed among its own members
    // ends the call with the dictionary unchanged.
    for (const CCEDualString& member : memberKeys)
        ASSERT_X_RETURN_VALUE(member.qString() != switchKey.qString(), "copypaste typo?", false);
    for (const CCEDualString& member : memberKeys) {
        if (collector.containsHash(engineKeyHash(member.stdString()))) {
            setValue(dictionary, switchKey, Value(true));
            return true;
        }
    }
    return false;
}

namespace {

// A group of the table with a switch: the switch and the hashes of its other keys.
struct CTableGroup
{
    std::string switchKey;
    std::vector<uint32_t> memberHashes;
};

// Every group of the table with a switch, by name; made once.
const std::map<std::string_view, CTableGroup>& tableGroups()
{
    // Two passes are needed because a group's rows may stand in the table before the row of its
    // switch. The map's keys are views of the table's own group names, so the table must live as
    // long as the map.
    static const std::map<std::string_view, CTableGroup> groups = [] {
        std::map<std::string_view, CTableGroup> result;
        // Only a Bool row named after its group counts as a switch. A group without one gets no
        // entry, and the second pass skips its rows.
        for (const Qov::CParameterRow& tableRow : Qov::parameterTable())
            if (tableRow.key == switchOf(tableRow.group) && tableRow.type == Qov::EParameterType::Bool)
                result[tableRow.group].switchKey = std::string(tableRow.key);
        for (const Qov::CParameterRow& tableRow : Qov::parameterTable()) {
            const auto found = result.find(tableRow.group);
            if (found != result.end() && tableRow.key != found->second.switchKey)
                found->second.memberHashes.push_back(engineKeyHash(tableRow.key));
        }
        return result;
    }();
    return groups;
}

// The same rule as enableInDictionary2, but with member hashes computed in advance, since this
// runs over many groups for each dictionary.
bool enableTableGroup(const CDictionaryKeysCollector& collector, Dictionary& dictionary, const CTableGroup& group)
{
    const Value& current = dictionary.GetValueForKey(group.switchKey);
    if (current.IsValid() && !current.AsBool())
        return false;
    for (const uint32_t hash : group.memberHashes) {
        if (collector.containsHash(hash)) {
            dictionary.SetValueForKey(group.switchKey, Value(true));
            return true;
        }
    }
    return false;
}

} // namespace

// Works for a single group by its table name, including one listed in kGroupsWithOwnEnabler,
// because that list is not consulted here. An unknown name fails the assertion and changes
// nothing.
bool enableGroupInDictionary(const CDictionaryKeysCollector& collector, Dictionary& dictionary, std::string_view group)
{
    const auto found = tableGroups().find(group);
    ASSERT_X_RETURN_VALUE(found != tableGroups().end(),
                          "No switch in the parameter table for the group " << QString::fromStdString(switchOf(group)),
                          false);
    return enableTableGroup(collector, dictionary, found->second);
}

void enableTableGroupsInDictionary(const CDictionaryKeysCollector& collector, Dictionary& dictionary)
{
    // A group added to the table with a switch is enabled by its keys automatically unless it is
    // also listed in kGroupsWithOwnEnabler. The pointers stay valid because the map they point
    // into is not changed after it is built.
    static const std::vector<const CTableGroup*> keySwitched = [] {
        std::vector<const CTableGroup*> result;
        for (const auto& [name, group] : tableGroups())
            if (!isListed(kGroupsWithOwnEnabler, name))
                result.push_back(&group);
        return result;
    }();
    // The order of the groups does not matter: each call writes only its own switch and looks for
    // members in the collector, which the loop leaves alone.
    for (const CTableGroup* group : keySwitched)
        enableTableGroup(collector, dictionary, *group);
}

// Temperature or tint switches the group on; a preset alone does not. With "As Shot"
// removeDefaultWhiteBalanceParameters has dropped both from the collected keys, so the switch is
// left as written.
void enableWhiteBalanceRawInDictionary(const CDictionaryKeysCollector& collector, Dictionary& dictionary)
{
    enableInDictionary2(collector, dictionary, kWhiteBalanceRawActive,
                        {kWhiteBalanceRawTemperature, kWhiteBalanceRawTint});
}

// The counterpart for pictures that are not raw; enableVQCorrections calls one of the two, never
// both.
void enableWhiteBalanceRGBInDictionary(const CDictionaryKeysCollector& collector, Dictionary& dictionary)
{
    enableInDictionary2(collector, dictionary, kWhiteBalanceRGBActive,
                        {kWhiteBalanceRGBTemperature, kWhiteBalanceRGBColor});
}

// The film is replaced only when this call switched grain on. If grain is written off, or no grain
// type was collected, the type stays as written.
void enableGrainInDictionary(const CDictionaryKeysCollector& collector, Dictionary& dictionary)
{
    if (enableInDictionary(collector, dictionary, kGrainActive, kGrainType))
        replaceUnsupportedGrainType(dictionary);
}

void enableColorAccentuationInDictionary(const CDictionaryKeysCollector& collector, Dictionary& dictionary)
{
    enableInDictionary2(collector, dictionary, kColorAccentuationActive, {kVibrancyIntensity, kHSLMasterSaturation});
}

// Contrast sliders from several groups share this one switch, which is why the members are listed
// by hand instead of being taken from the table.
void enableContrastEnhancementInDictionary(const CDictionaryKeysCollector& collector, Dictionary& dictionary)
{
    enableInDictionary2(collector, dictionary, kContrastEnhancementActive,
                        {kContrastEnhancementGlobalIntensity, kContrastEnhancementHighlightIntensity,
                         kColorModeContrast.key(), kLightingV2LocalContrastAmount.key(),
                         kContrastEnhancementMidlightIntensity, kContrastEnhancementLowlightIntensity});
}

void enableColorRenderingInDictionary(const CDictionaryKeysCollector& collector, Dictionary& dictionary)
{
    if (isSwitchedOffInDictionary(kColorRenderingActive, dictionary))
        return;
    // Read from the dictionary and not from the collector: removeDefaultParameters drops this key
    // when it is true, so the collector would miss exactly the case that matters.
    const bool autoIntent = readsTrue(dictionary, kColorIntentAutoActive);
    if (collectedAny(collector, {&kColorRenderingType, &kColorRenderingIntensity, &kColorRenderingIntent})
        || autoIntent)
        setValue(dictionary, kColorRenderingActive, Value(true));
    // A written intent would compete with the automatic one, so it is removed. When colour
    // rendering is written off the function has already returned, and the intent stays.
    if (autoIntent)
        removeKey(dictionary, kColorRenderingIntent);
}

void enableToningInDictionary(const CDictionaryKeysCollector& collector, Dictionary& dictionary)
{
    if (isSwitchedOffInDictionary(kToningActive, dictionary))
        return;
    // Only the two styles and the two intensities count. A custom hue or saturation alone does not
    // switch toning on.
    if (!collectedAny(collector, {&kHighlightToningStyle, &kHighlightToningIntensity, &kLowlightToningStyle,
                                  &kLowlightToningIntensity}))
        return;
    // The mode and the three desaturation switches go with the switch and replace whatever was
    // written; without toning they are left untouched.
    setValue(dictionary, kToningActive, Value(true));
    setValue(dictionary, kToningMode, Value(kSplit.stdString()));
    setValue(dictionary, kToningDisableDesaturation, Value(true));
    setValue(dictionary, kHighlightToningDisableDesaturation, Value(true));
    setValue(dictionary, kLowlightToningDisableDesaturation, Value(true));
}

namespace {

// Texture, light leak and frame: switched on by any of their keys, and never
// drawn while an on-canvas tool is being edited.
void enableOverlayInDictionary(const CDictionaryKeysCollector& collector, Dictionary& dictionary,
                               const CCEDualString& switchKey, std::initializer_list<const CCEDualString*> keys)
{
    // A switch written false ends the call here, so it stays in the dictionary as false even while
    // a tool is edited.
    if (isSwitchedOffInDictionary(switchKey, dictionary))
        return;
    if (collectedAny(collector, keys))
        setValue(dictionary, switchKey, Value(true));
    // Done after the enabling step, so it takes back a switch just written as well as one that was
    // already true in the parameters.
    if (!textIsEmpty(dictionary, kActiveCorrectionID))
        removeKey(dictionary, switchKey);
}

} // namespace

void enableTexturingInDictionary(const CDictionaryKeysCollector& collector, Dictionary& dictionary)
{
    enableOverlayInDictionary(collector, dictionary, kTexturingActive,
                              {&kTextureID, &kTexturingOpacity, &kTexturingSeed});
}

void enableEdgeTexturingInDictionary(const CDictionaryKeysCollector& collector, Dictionary& dictionary)
{
    enableOverlayInDictionary(collector, dictionary, kEdgeTexturingActive,
                              {&kEdgeTextureID, &kEdgeTexturingOpacity, &kEdgeTexturingSeed});
}

void enableFramingInDictionary(const CDictionaryKeysCollector& collector, Dictionary& dictionary)
{
    enableOverlayInDictionary(collector, dictionary, kFramingActive, {&kFrameID, &kFramingSeed});
}

void enableHslInDictionary(const HslKeyGroups& groups, const CDictionaryKeysCollector& collector,
                           Dictionary& dictionary)
{
    // One of the 27 hashes is enough. The switch is not consulted first, so a value of false is
    // replaced.
    if (dictionaryKeysContainAny(collector, groups.hue) || dictionaryKeysContainAny(collector, groups.saturation)
        || dictionaryKeysContainAny(collector, groups.luminance))
        setValue(dictionary, kHSLActive, Value(true));
}

// The active tool is stored as the text of its identifier and must match it exactly. The two texts
// are made once, on the first call; a missing key means that no tool is active.
bool isCropOrHorizonToolActive(const Dictionary& dictionary)
{
    static const std::string cropTool = CorrectionToolIds::kCrop.toString().toStdString();
    static const std::string horizonTool = CorrectionToolIds::kHorizon.toString().toStdString();
    const Value& value = valueOf(dictionary, kActiveCorrectionID);
    if (!value.IsValid())
        return false;
    const std::string_view text = value.AsStringView();
    return text == cropTool || text == horizonTool;
}

void enableCropInDictionary(const CDictionaryKeysCollector& collector, Dictionary& dictionary)
{
    // A collector filled from removeDefaultParameters never holds CropActive.
    ASSERT_X(valueOf(dictionary, kAutoCropCalculations).IsValid() || !collector.containsKey(kCropActive),
             "CropActive collected without AutoCropCalculations");
    // While the crop or horizon tool is edited, the crop keys stay exactly as the parameters have
    // them and nothing is switched on.
    if (isCropOrHorizonToolActive(dictionary)) {
        ASSERT_X(!collector.containsKey(kCropActive), "CropActive collected while a crop tool is active");
        return;
    }
    // An explicit rectangle wins over automatic crop: with both collected, CropActive is written
    // true and CropAuto is removed, so the engine gets only one instruction. CropActive as written
    // is not consulted in either case.
    if (collector.containsKey(kCropRect)) {
        setValue(dictionary, kCropActive, Value(true));
        removeKey(dictionary, kCropAuto);
        return;
    }
    if (collector.containsKey(kCropAuto)) {
        setValue(dictionary, kCropActive, Value(true));
        return;
    }
    ASSERT_X(false, "At least auto crop must be always applied");
}

void replaceUnsupportedGrainType(Dictionary& dictionary)
{
    // This step must come first. It turns "the film of the current colour rendering" into a real
    // film name, which may itself be one of the unsupported ones that the next step replaces.
    if (valueOf(dictionary, kGrainType).AsStringView() == kCurrentColorRendering.stdString()) {
        const Value& rendering = valueOf(dictionary, kColorRenderingType);
        // The value is copied before the write because rendering refers into the dictionary that
        // is about to change.
        if (rendering.IsValid())
            setValue(dictionary, kGrainType, Value(rendering));
        else
            setValue(dictionary, kGrainType, Value(kGrainTypeOriginal.stdString()));
    }
    static const QList<QString> unsupportedGrainTypes = {kAstia.qString(), kProvia.qString(), kVelvia.qString(),
                                                         kEkta100VS.qString(), kKod64.qString()};
    // The key is read again here because the step above may have rewritten it.
    const QString grain = QString::fromStdString(valueOf(dictionary, kGrainType).AsString());
    if (unsupportedGrainTypes.contains(grain))
        setValue(dictionary, kGrainType, Value(kGrainTypeOriginal.stdString()));
}

// ---- Removing default parameters -------------------------------------------

bool removeKeyIfEqual(Dictionary& dictionary, const CCEDualString& key, bool expected)
{
    // The type of expected chooses the overload and with it the conversion of the stored value: 50
    // compares through AsInt, 0.5f through AsDouble, a C string as text. Passing another type can
    // therefore change which stored values match. The result is that of the removal itself.
    if (valueOf(dictionary, key).AsBool() != expected)
        return false;
    return dictionary.RemoveValueForKey(key.stdString());
}

bool removeKeyIfEqual(Dictionary& dictionary, const CCEDualString& key, int expected)
{
    if (valueOf(dictionary, key).AsInt() != expected)
        return false;
    return dictionary.RemoveValueForKey(key.stdString());
}

bool removeKeyIfEqual(Dictionary& dictionary, const CCEDualString& key, float expected)
{
    // A stored NaN equals nothing, so it is kept.
    if (!(valueOf(dictionary, key).AsDouble() == static_cast<double>(expected)))
        return false;
    return dictionary.RemoveValueForKey(key.stdString());
}

bool removeKeyIfEqual(Dictionary& dictionary, const CCEDualString& key, const char* expected)
{
    // Null-safe: a value that is not text never matches, not even "".
    const char* text = valueOf(dictionary, key).AsCStr();
    if (!text || !expected || std::strcmp(text, expected) != 0)
        return false;
    return dictionary.RemoveValueForKey(key.stdString());
}

bool removeKeyIfEqual(Dictionary& dictionary, const CCEDualString& key, const ValueArray& expected)
{
    if (!(valueOf(dictionary, key).AsValueArray() == expected))
        return false;
    return dictionary.RemoveValueForKey(key.stdString());
}

bool removeKeyIfEqual(Dictionary& dictionary, const CeParamT<int>& descriptor)
{
    // A descriptor without a default removes nothing.
    if (!descriptor.defaultValue())
        return false;
    return removeKeyIfEqual(dictionary, descriptor.key(), *descriptor.defaultValue());
}

// The night flag is tested first and wins over the scene: night with portrait gives 0.5, portrait
// or landscape alone gives 1.0, and the rest give 0. The three values are exact in float and
// double, so the comparison in removeDefaultCameraParameters can use plain equality.
float defaultBlurIntensity(uint32_t imageFlags)
{
    if (imageFlags & ImageFlags::kNightScene)
        return 0.5f;
    const uint32_t scene = imageFlags & ImageFlags::kSceneMask;
    if (scene == ImageFlags::kPortraitScene || scene == ImageFlags::kLandscapeScene)
        return 1.0f;
    return 0.0f;
}

// The pattern of the group rules below: one deciding key tells whether the group does anything. At
// attenuation 0 the other keys have no effect and go whatever their values; otherwise each goes
// only at its table default and the attenuation stays. The input is not changed, the result is a
// copy.
Dictionary removeDefaultArtisticVignettingParameters(const Dictionary& dictionary)
{
    Dictionary result = dictionary;
    if (valueOf(result, kArtisticVignettingCornerAttenuation).AsInt() == 0) {
        removeKeys(result,
                   {&kArtisticVignettingCornerAttenuation, &kArtisticVignettingMidFieldAttenuation,
                    &kArtisticVignettingRoundness, &kArtisticVignettingTransition, &kArtisticVignettingCenterPoint});
        return result;
    }
    removeIfEngineDefault(result, {&kArtisticVignettingMidFieldAttenuation, &kArtisticVignettingRoundness,
                                   &kArtisticVignettingTransition, &kArtisticVignettingCenterPoint});
    return result;
}

Dictionary removeDefaultVignettedBlurParameters(const Dictionary& dictionary)
{
    Dictionary result = dictionary;
    // Radius 0 means no blur, so a centre point or mode that was set goes too.
    if (valueOf(result, kVignettedBlurRadius).AsInt() == 0) {
        removeKeys(result, {&kVignettedBlurRadius, &kVignettedBlurCenterPoint, &kVignettedBlurVignetteSize,
                            &kVignettedBlurTransition, &kVignettedBlurRoundness, &kVignettedBlurBlendFactor,
                            &kVignettedBlurMode});
        return result;
    }
    removeIfEngineDefault(result, {&kVignettedBlurCenterPoint, &kVignettedBlurVignetteSize, &kVignettedBlurTransition,
                                   &kVignettedBlurRoundness, &kVignettedBlurMode});
    // The stored diffusion counts the other way from the engine's value.
    removeKeyIfEqual(result, kVignettedBlurBlendFactor, kStoredBlendFactorDefault);
    return result;
}

Dictionary removeDefaultToningParameters(const Dictionary& dictionary)
{
    Dictionary result = dictionary;
    // Each half has its own style, and one style is enough to keep the group. With no highlight
    // style but a lowlight style, only the highlight style key is dropped here, and the other keys
    // go just where they equal their defaults.
    if (textIsEmpty(result, kHighlightToningStyle)) {
        removeKey(result, kHighlightToningStyle);
        if (textIsEmpty(result, kLowlightToningStyle)) {
            removeKeys(result,
                       {&kLowlightToningStyle, &kLowlightToningIntensity, &kLowlightToningCustomHue,
                        &kLowlightToningCustomSaturation, &kHighlightToningIntensity, &kHighlightToningCustomHue,
                        &kHighlightToningCustomSaturation, &kHighlighsLowlightsSeparation, &kFramingApplyToning,
                        &kEdgeTexturingApplyToning, &kTexturingApplyToning});
            return result;
        }
    }
    removeIfEngineDefault(result,
                          {&kLowlightToningCustomHue, &kLowlightToningCustomSaturation, &kLowlightToningIntensity,
                           &kHighlightToningCustomHue, &kHighlightToningCustomSaturation, &kHighlightToningIntensity,
                           &kHighlighsLowlightsSeparation, &kFramingApplyToning, &kEdgeTexturingApplyToning,
                           &kTexturingApplyToning});
    return result;
}

Dictionary removeDefaultFramingParameters(const Dictionary& dictionary)
{
    Dictionary result = dictionary;
    if (textIsEmpty(result, kFrameID)) {
        // FramingOutside goes only together with the whole group. With a frame chosen it is kept
        // as written, even at its default.
        removeKeys(result, {&kFrameID, &kFramingOutside, &kFramingSeed, &kFramingScaleFactor});
        return result;
    }
    removeIfEngineDefault(result, {&kFramingSeed, &kFramingScaleFactor});
    return result;
}

// Without a texture, opacity and seed have nothing to act on. With one, the identifier always
// stays, so enableTexturingInDictionary finds at least that key.
Dictionary removeDefaultTexturingParameters(const Dictionary& dictionary)
{
    Dictionary result = dictionary;
    if (textIsEmpty(result, kTextureID)) {
        removeKeys(result, {&kTextureID, &kTexturingOpacity, &kTexturingSeed});
        return result;
    }
    removeIfEngineDefault(result, {&kTexturingOpacity, &kTexturingSeed});
    return result;
}

Dictionary removeDefaultEdgeTexturingParameters(const Dictionary& dictionary)
{
    Dictionary result = dictionary;
    // The same rule as for textures, with the position as an additional dependent key.
    if (textIsEmpty(result, kEdgeTextureID)) {
        removeKeys(result, {&kEdgeTextureID, &kEdgeTexturingOpacity, &kEdgeTexturingSeed, &kEdgeTexturingPosition});
        return result;
    }
    removeIfEngineDefault(result, {&kEdgeTexturingOpacity, &kEdgeTexturingSeed, &kEdgeTexturingPosition});
    return result;
}

Dictionary removeDefaultColorFilterParameters(const Dictionary& dictionary)
{
    Dictionary result = dictionary;
    if (textIsEmpty(result, kColorModeFilter))
        removeKeys(result, {&kColorModeFilter, &kColorModeFilterIntensity});
    else
        removeIfEngineDefault(result, kColorModeFilterIntensity);
    return result;
}

Dictionary removeDefaultColorRenderingParameters(const Dictionary& dictionary)
{
    Dictionary result = dictionary;
    // Only the film and its intensity are settled here. The rendering intent does not depend on a
    // film; removeDefaultParameters deals with it separately.
    if (textIsEmpty(result, kColorRenderingType))
        removeKeys(result, {&kColorRenderingType, &kColorRenderingIntensity});
    else
        removeIfEngineDefault(result, kColorRenderingIntensity);
    return result;
}

Dictionary removeDefaultGrainParameters(const Dictionary& dictionary)
{
    Dictionary result = dictionary;
    // An empty grain type means no grain. Otherwise the type is kept, and it is the key
    // enableGrainInDictionary looks for.
    if (textIsEmpty(result, kGrainType)) {
        removeKeys(result, {&kGrainType, &kGrainSize, &kGrainIntensity, &kGrainFilmFormat});
        return result;
    }
    removeIfEngineDefault(result, {&kGrainSize, &kGrainIntensity, &kGrainFilmFormat});
    return result;
}

Dictionary removeDefaultWhiteBalanceParameters(const Dictionary& dictionary)
{
    Dictionary result = dictionary;
    // Both switches go whatever they say, so that in the collector only the values themselves
    // speak for a white balance.
    removeKeys(result, {&kWhiteBalanceRawActive, &kWhiteBalanceRGBActive});
    // "As Shot" takes its values from the picture, so stored temperature and tint do not count.
    // Under another preset both are kept, even at their table defaults, because the group is
    // exempt from the plain rule.
    if (valueOf(result, kWhiteBalanceRawPreset).AsStringView() == kAsShot.stdString())
        removeKeys(result, {&kWhiteBalanceRawPreset, &kWhiteBalanceRawTemperature, &kWhiteBalanceRawTint});
    removeIfEngineDefault(result, kWhiteBalanceRGBTemperature);
    return result;
}

// Used twice for a picture whose flags do not allow optics: on the stripped copy, so that the keys
// are not collected, and on the render dictionary, so that the engine does not get them.
void removeOpticsParameters(Dictionary& dictionary)
{
    removeKeys(dictionary,
               {&kDistortionActive, &kDistortionType, &kDistortionIntensity, &kDistortionKeepRatio, &kVignettingActive,
                &kVignettingType, &kVignettingIntensity, &kVignettingIntensityAuto, &kVignettingClipping,
                &kVignettingClippingAuto, &kVignettingMidFieldIntensity, &kChromaticAberrationActive,
                &kChromaticAberrationIntensity, &kChromaticAberrationIntensityAuto, &kChromaticAberrationPurpleActive,
                &kChromaticAberrationSize, &kChromaticAberrationSizeAuto, &kChromaticAberrationLateralActive,
                &kDCVCustomActive});
}

// Used in the same two places as removeOpticsParameters. NoiseCrossTalkAuto is not among the keys,
// since enableVQCorrections writes it for every picture.
void removeNoiseParameters(Dictionary& dictionary)
{
    removeKeys(dictionary,
               {&kNoiseActive, &kNoiseChrominanceAuto, &kNoiseLuminance, &kNoiseLuminanceAuto,
                &kNoiseLuminanceContrastAuto, &kNoiseDeadPixelAuto, &kNoiseCustomActive, &kNoiseRemovalMethod});
}

// The mirror of setDefaultCameraParametersInDictionary: a value is dropped only under the
// conditions in which that function would write it. Keep both in step, or automatic values will
// count as deliberate settings.
void removeDefaultCameraParameters(const ImageKind& kind, uint32_t imageFlags, Dictionary& dictionary)
{
    if (!kind.isRaw)
        return;
    removeKeyIfEqual(dictionary, kBlurActive, true);
    // Both branches are float, which selects the overload that compares reals; an int here would
    // compare through AsInt and could not express 0.5.
    removeKeyIfEqual(dictionary, kBlurIntensity, kind.isPocketa ? defaultBlurIntensity(imageFlags) : 0.0f);
    removeKeyIfEqual(dictionary, kBlurDetails, CameraDefaults::kBlurDetails);
    removeKeyIfEqual(dictionary, kBlurSmoothTransitions, CameraDefaults::kBlurSmoothTransitions);
    if (!kind.isPocketa)
        return;
    removeKeyIfEqual(dictionary, kLightingActive, true);
    // The pointer comes from a temporary string that lives until the end of this statement, which
    // is long enough for the call.
    removeKeyIfEqual(dictionary, kLightingMode, kV3Slight.stdString().c_str());
    removeKeyIfEqual(dictionary, kLightingV3Intensity, CameraDefaults::kLightingIntensity);
    // These tones are automatic only at night. In another scene a highlight value of -10 is a
    // setting of its own and stays.
    if (imageFlags & ImageFlags::kNightScene) {
        removeKeyIfEqual(dictionary, kSelectiveTonalControlActive, true);
        removeKeyIfEqual(dictionary, kLightingV3Highlights.key(), CameraDefaults::kNightHighlights);
        removeKeyIfEqual(dictionary, kLightingV3MidTones.key(), CameraDefaults::kNightMidTones);
        removeKeyIfEqual(dictionary, kLightingV3Shadows.key(), CameraDefaults::kNightShadows);
        removeKeyIfEqual(dictionary, kLightingV3BlackPoint.key(), CameraDefaults::kNightBlackPoint);
    }
    if (isLandscapeScene(imageFlags)) {
        removeKeyIfEqual(dictionary, kHazeRemovalActive, true);
        removeKeyIfEqual(dictionary, kDehazingValue, CameraDefaults::kDehazing);
    }
}

void removeTableDefaults(Dictionary& dictionary)
{
    // A row added to the table falls under this rule automatically unless its group is listed in
    // kGroupsWithOwnRemoval. The pointers refer to the table's own rows, so those must not move.
    static const std::vector<const Qov::CParameterRow*> plainRule = [] {
        std::vector<const Qov::CParameterRow*> result;
        for (const Qov::CParameterRow& tableRow : Qov::parameterTable())
            if (tableRow.hasDefault() && !isListed(kGroupsWithOwnRemoval, tableRow.group))
                result.push_back(&tableRow);
        return result;
    }();
    for (const Qov::CParameterRow* tableRow : plainRule)
        removeIfTableDefault(dictionary, *tableRow);
}

// What remains are the keys that ask for something beyond the defaults. enableVQCorrections uses
// only their names, through the collector, and renders from the full parameters, so a key removed
// here is not lost for the render. Empty parameters give an empty result.
Dictionary removeDefaultParameters(const Dictionary& parameters, const ImageKind& kind, uint32_t imageFlags,
                                   ImageOrientation orientation)
{
    if (parameters.IsEmpty())
        return {};
    Dictionary result = removeDefaultArtisticVignettingParameters(parameters);
    result = removeDefaultVignettedBlurParameters(result);
    result = removeDefaultToningParameters(result);
    result = removeDefaultFramingParameters(result);
    result = removeDefaultTexturingParameters(result);
    result = removeDefaultEdgeTexturingParameters(result);
    result = removeDefaultColorFilterParameters(result);
    result = removeDefaultColorRenderingParameters(result);
    result = removeDefaultGrainParameters(result);
    result = removeDefaultWhiteBalanceParameters(result);

    // These go whatever their value. CropActive has to, because enableCropInDictionary asserts
    // that it was not collected without AutoCropCalculations or while a crop tool is active.
    removeKeys(result, {&kOutputICCProfile, &kCropActive, &kKeystoningKeepOriginalSize});
    // An orientation equal to the picture's own changes nothing; a different one is kept.
    removeKeyIfEqual(result, kOutputOrientation, orientation.toEngineString().c_str());
    removeTableDefaults(result);
    // Of the groups with rules of their own: what goes at its default whatever the other keys say.
    removeIfEngineDefault(result, {&kColorRenderingIntent, &kLightingV3BlackPoint.key(), &kLightingV3Shadows.key(),
                                   &kLightingV3MidTones.key(), &kLightingV3Highlights.key()});
    // A switch that is true says nothing that the group's own keys do not say. One written false
    // is kept.
    for (const CCEDualString* key :
         {&kArtisticVignettingActive, &kColorFilterActive, &kColorRenderingActive, &kGrainActive, &kToningActive,
          &kTexturingActive, &kEdgeTexturingActive, &kFramingActive, &kVignettedBlurActive})
        removeKeyIfEqual(result, *key, true);
    removeKey(result, kHLRActive);

    if (!(imageFlags & ImageFlags::kOpticsAllowed))
        removeOpticsParameters(result);
    if (!(imageFlags & ImageFlags::kAutoNoiseAllowed))
        removeNoiseParameters(result);
    removeKeyIfEqual(result, kColorIntentAutoActive, true);
    // Called after the table defaults are gone; it looks only at the keys the automatic set writes
    // for this kind of picture.
    removeDefaultCameraParameters(kind, imageFlags, result);
    return result;
}

// ---- Preparing a render dictionary -----------------------------------------

void setDefaultNoiseInDictionary(const ImageKind& kind, uint32_t imageFlags, Dictionary& dictionary)
{
    // The automatic set is written only on request, through NoiseCustomActive. Without it the
    // noise keys stay as the parameters have them.
    if (isSwitchedOffInDictionary(kNoiseCustomActive, dictionary) || !readsTrue(dictionary, kNoiseCustomActive))
        return;
    setValue(dictionary, kNoiseActive, Value(true));
    setValue(dictionary, kNoiseChrominanceAuto, Value(true));
    // A picture of the Pocketa kind gets a fixed luminance of 60 unless it is a landscape; all
    // others leave the strength to the engine's automatic mode.
    if (kind.isPocketa && !isLandscapeScene(imageFlags))
        setValue(dictionary, kNoiseLuminance, Value(int32_t{60}));
    else
        setValue(dictionary, kNoiseLuminanceAuto, Value(true));
    setValue(dictionary, kNoiseLuminanceContrastAuto, Value(true));
    setValue(dictionary, kNoiseDeadPixelAuto, Value(true));
    setValue(dictionary, kNoiseRemovalMethod, Value((kind.isPocketa ? kUltra : kStandard).stdString()));
}

void setDefaultOpticsInDictionary(Dictionary& dictionary, const ImageKind& kind)
{
    // Without this request the optics keys pass through as written; with it, the values below
    // replace them.
    if (!readsTrue(dictionary, kDCVCustomActive))
        return;
    setValue(dictionary, kDistortionActive, Value(true));
    setValue(dictionary, kDistortionFocus, Value(int32_t{128}));
    setValue(dictionary, kDistortionIntensity, Value(int32_t{1}));
    setValue(dictionary, kDistortionKeepRatio, Value(kind.isPocketa));
    setValue(dictionary, kDistortionType, Value(kAuto.stdString()));
    setValue(dictionary, kVignettingActive, Value(true));
    setValue(dictionary, kVignettingClippingAuto, Value(true));
    setValue(dictionary, kVignettingIntensityAuto, Value(true));
    setValue(dictionary, kVignettingMidFieldIntensity, Value(int32_t{0}));
    setValue(dictionary, kVignettingType, Value(kAuto.stdString()));
    setValue(dictionary, kChromaticAberrationActive, Value(true));
    // The intensity is 100 for raw and 0 for other pictures, with the automatic mode requested
    // just below in both cases.
    setValue(dictionary, kChromaticAberrationIntensity, Value(int32_t{kind.isRaw ? 100 : 0}));
    setValue(dictionary, kChromaticAberrationIntensityAuto, Value(true));
    setValue(dictionary, kChromaticAberrationLateralActive, Value(true));
    setValue(dictionary, kChromaticAberrationPurpleActive, Value(false));
    setValue(dictionary, kChromaticAberrationSize, Value(int32_t{3}));
    setValue(dictionary, kChromaticAberrationSizeAuto, Value(true));
}

void setDefaultKeystoningInDictionary(Dictionary& dictionary)
{
    // Written as a negation so that a NaN angle counts as not zero.
    if (!(valueOf(dictionary, kKeystoningHorizon).AsDouble() != 0.0))
        return;
    // An angle of 1.5 writes all three keys and replaces an OutputImageMaxSize that was already
    // there; an angle of 0 writes none.
    setValue(dictionary, kKeystoningHorizonActive, Value(true));
    setValue(dictionary, kOutputImageMaxSize, Value(300.0));
    setValue(dictionary, kKeystoningKeepCenter, Value(true));
}

// Each of blur, lighting and haze removal is skipped when its switch is written false. Otherwise
// the automatic values replace what the dictionary holds, so calling this before other writes to
// the same keys would lose them.
void setDefaultCameraParametersInDictionary(const ImageKind& kind, uint32_t imageFlags, Dictionary& dictionary)
{
    if (!kind.isRaw)
        return;
    if (!(imageFlags & ImageFlags::kNoRawDefaultBlur) && !isSwitchedOffInDictionary(kBlurActive, dictionary)) {
        setValue(dictionary, kBlurActive, Value(true));
        // A raw picture that is not of the Pocketa kind gets intensity 0 with the same detail and
        // transition values.
        setValue(dictionary, kBlurIntensity,
                 Value(static_cast<double>(kind.isPocketa ? defaultBlurIntensity(imageFlags) : 0.0f)));
        setValue(dictionary, kBlurDetails, Value(double{CameraDefaults::kBlurDetails}));
        setValue(dictionary, kBlurSmoothTransitions, Value(double{CameraDefaults::kBlurSmoothTransitions}));
    }
    if (!kind.isPocketa)
        return;
    if (!isSwitchedOffInDictionary(kLightingActive, dictionary)) {
        setValue(dictionary, kLightingActive, Value(true));
        setValue(dictionary, kLightingMode, Value(kV3Slight.stdString()));
        setValue(dictionary, kLightingV3Intensity, Value(double{CameraDefaults::kLightingIntensity}));
        // Nested under lighting on purpose of the data: with lighting written off, the night tones
        // are not written either.
        if (imageFlags & ImageFlags::kNightScene) {
            setValue(dictionary, kSelectiveTonalControlActive, Value(true));
            setValue(dictionary, kLightingV3Highlights.key(), Value(double{CameraDefaults::kNightHighlights}));
            setValue(dictionary, kLightingV3MidTones.key(), Value(double{CameraDefaults::kNightMidTones}));
            setValue(dictionary, kLightingV3Shadows.key(), Value(double{CameraDefaults::kNightShadows}));
            setValue(dictionary, kLightingV3BlackPoint.key(), Value(double{CameraDefaults::kNightBlackPoint}));
        }
    }
    // Haze removal has a switch of its own and does not depend on lighting, so it is tested
    // outside the block above.
    if (isLandscapeScene(imageFlags) && !isSwitchedOffInDictionary(kHazeRemovalActive, dictionary)) {
        setValue(dictionary, kHazeRemovalActive, Value(true));
        setValue(dictionary, kDehazingValue, Value(int32_t{CameraDefaults::kDehazing}));
    }
}

void enableTnrEisInDictionary(const ImageKind& kind, Dictionary& dictionary)
{
    // All three conditions must hold. Otherwise both keys are removed, even if they were written
    // true, so the dictionary ends with both set or with neither.
    if (kind.isPocketa && readsTrue(dictionary, kNoiseCustomActive) && kind.isKind2) {
        setValue(dictionary, kTNRActive, Value(true));
        setValue(dictionary, kEISActive, Value(true));
    } else {
        removeKeys(dictionary, {&kTNRActive, &kEISActive});
    }
}

namespace {

// Must run after enableColorRenderingInDictionary, which reads ColorIntentAutoActive: writing it
// false earlier would keep a written intent from being dropped. A preset type other than the two
// named here changes nothing.
void applyPresetType(const Dictionary& parameters, Dictionary& result)
{
    const std::string_view presetType = valueOf(parameters, kPresetType).AsStringView();
    // This refers into result, so it is read only before the writes below.
    const Value& blackAndWhite = valueOf(result, kBlackAndWhiteActive);
    if (presetType == kBWPreset.stdString()) {
        ASSERT_X(!(blackAndWhite.IsValid() && !blackAndWhite.AsBool()),
                 "A black and white preset switches black and white off");
        setValue(result, kBlackAndWhiteActive, Value(true));
        setValue(result, kColorIntentAutoActive, Value(false));
        // The test is for a missing text, not for an empty one: a rendering written as "" counts
        // as given and is not replaced by the default black and white rendering.
        if (!valueOf(parameters, kColorRenderingType).AsCStr()) {
            setValue(result, kColorRenderingType, Value(kDefaultBW.stdString()));
            setValue(result, kColorRenderingActive, Value(true));
        }
    } else if (presetType == kColorPreset.stdString()) {
        ASSERT_X(!(blackAndWhite.IsValid() && blackAndWhite.AsBool()), "A colour preset switches black and white on");
        setValue(result, kBlackAndWhiteActive, Value(false));
    }
}

} // namespace

namespace {

// The stored diffusion counts the other way from the engine's blend factor; the turn is its own inverse.
void reverseBlendFactor(const Dictionary& from, Dictionary& into)
{
    // A stored 30 becomes 70, and 70 becomes 30 again. The subtraction is done in 64 bits because
    // 100 minus the smallest int is 2147483748, beyond the int range; the clamp makes it
    // 2147483647, and such extremes do not turn back exactly. A missing value stays missing.
    const Value& blendFactor = valueOf(from, kVignettedBlurBlendFactor);
    if (blendFactor.IsValid())
        setValue(into, kVignettedBlurBlendFactor,
                 Value(static_cast<int32_t>(
                     std::clamp<int64_t>(int64_t{kBlendFactorScale} - blendFactor.AsInt(), INT32_MIN, INT32_MAX))));
}

} // namespace

// Undoes only the turned blend factor; switches and automatic values that were added for the
// render stay. Passing a render dictionary straight back to enableVQCorrections would turn the
// factor a second time, 70 into 30.
Dictionary parametersOfRenderDictionary(const Dictionary& render)
{
    Dictionary parameters = render;
    reverseBlendFactor(render, parameters);
    return parameters;
}

// The collector decides which groups are switched on, while result starts as a full copy and keeps
// values that sit at their defaults. Both sides must get the same kind, flags and orientation,
// since these settle what counts as a default.
Dictionary enableVQCorrections(const Dictionary& parameters, const ImageKind& kind, uint32_t imageFlags,
                               ImageOrientation orientation)
{
    CDictionaryKeysCollector collector;
    removeDefaultParameters(parameters, kind, imageFlags, orientation).Apply(collector);

    Dictionary result = parameters;
    // Runs before the noise and optics steps, so that their removal also takes away a switch this
    // call has written.
    enableTableGroupsInDictionary(collector, result);
    if (kind.isRaw)
        enableWhiteBalanceRawInDictionary(collector, result);
    else
        enableWhiteBalanceRGBInDictionary(collector, result);
    if (imageFlags & ImageFlags::kAutoNoiseAllowed)
        setDefaultNoiseInDictionary(kind, imageFlags, result);
    else
        removeNoiseParameters(result);
    if (imageFlags & ImageFlags::kOpticsAllowed)
        setDefaultOpticsInDictionary(result, kind);
    else
        removeOpticsParameters(result);
    setDefaultKeystoningInDictionary(result);

    enableHslInDictionary(hslKeyGroups(), collector, result);
    enableColorRenderingInDictionary(collector, result);
    // A tone at its table default was removed before collecting, so it does not switch the
    // selective tones on; one of the four that differs is enough.
    for (const CeParamT<float>* tone :
         {&kLightingV3Highlights, &kLightingV3MidTones, &kLightingV3Shadows, &kLightingV3BlackPoint})
        enableInDictionary(collector, result, kSelectiveTonalControlActive, tone->key());
    enableGrainInDictionary(collector, result);
    enableColorAccentuationInDictionary(collector, result);
    enableToningInDictionary(collector, result);
    enableTexturingInDictionary(collector, result);
    enableEdgeTexturingInDictionary(collector, result);
    enableFramingInDictionary(collector, result);
    enableCropInDictionary(collector, result);
    enableContrastEnhancementInDictionary(collector, result);

    setValue(result, kColorManagementActive, Value(true));
    if (kind.isRaw)
        setValue(result, kHLRActive, Value(true));
    applyPresetType(parameters, result);

    // Read from parameters and not from result, so the factor is turned exactly once.
    reverseBlendFactor(parameters, result);

    // The custom mode is the starting point for every picture. It has to come before the camera
    // defaults, which replace it with the slight mode for a Pocketa raw whose lighting is not
    // written off; the other way round that choice would be lost.
    setValue(result, kLightingMode, Value(kV3Custom.stdString()));
    setDefaultCameraParametersInDictionary(kind, imageFlags, result);
    setValue(result, kNoiseCrossTalkAuto, Value(true));
    // Comes last, once all other keys are written. The search for HSL keys used their flat names,
    // such as HSLBlueHue, in the collector.
    ConvertFlatHSLParametersToNestedFormat(result);
    return result;
}

} // namespace CeUtils
