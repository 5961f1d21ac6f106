#pragma once

// Helpers that turn the parameter dictionary the program keeps for an image
// into the dictionary the correction engine renders, and the small
// conversions and geometry helpers around it. All are free functions without
// state: they change the caller's dictionary in place or return a new one,
// and their consistency checks only log.

#include <correctionEngine/CEImageKind.h>
#include <keys/CEParameters.h>
#include <keys/CEDualString.h>
#include <correctionEngine/ImageOrientation.h>

#include <Qov/Dictionary.h>
#include <Qov/ValueArray.h>

#include <QList>
#include <QMap>
#include <QRectF>
#include <QVariant>

#include <array>
#include <cstdint>
#include <string_view>
#include <unordered_set>
#include <vector>

// The 28-bit hash of an engine key's 8-bit text with which key collectors
// store keys: h = (h << 4) + signed byte, the top nibble folded in at bit 5,
// masked to 28 bits. "abc" gives 26499.
uint32_t engineKeyHash(std::string_view key);

// Collects the hashes of every key of the dictionaries it is applied to, so
// that enablers can ask cheaply which keys survived default removal. Keys
// with equal hashes are not told apart.
class CDictionaryKeysCollector final : public Qov::IReadableDictionary::Applier
{
public:
    bool operator()(const std::string& key, const Qov::Value& value) override;

    bool containsKey(std::string_view key) const { return containsHash(engineKeyHash(key)); }
    bool containsKey(const CCEDualString& key) const { return containsKey(key.stdString()); }
    bool containsHash(uint32_t hash) const { return m_hashes.count(hash) != 0; }
    bool isEmpty() const { return m_hashes.empty(); }

private:
    std::unordered_set<uint32_t> m_hashes;
};

namespace CeUtils {

// ---- Enabling correction groups --------------------------------------------

// Hashes of the flat HSL keys, nine per list in the order Blue, Cyan, Green,
// Magenta, Master, Red, Yellow, Orange, Purple.
struct HslKeyGroups
{
    std::array<uint32_t, 9> hue;
    std::array<uint32_t, 9> saturation;
    std::array<uint32_t, 9> luminance;
};
// Built once on first use, shared by every caller.
const HslKeyGroups& hslKeyGroups();

// True when the dictionary holds a valid value for the switch that reads
// false. A missing switch is not switched off.
bool isSwitchedOffInDictionary(const CCEDualString& key, const Qov::Dictionary& dictionary);

// Sets the switch true when the member was collected and the switch is not
// switched off. Returns whether it set the switch.
bool enableInDictionary(const CDictionaryKeysCollector& collector, Qov::Dictionary& dictionary,
                        const CCEDualString& switchKey, const CCEDualString& memberKey);
bool enableInDictionary2(const CDictionaryKeysCollector& collector, Qov::Dictionary& dictionary,
                         const CCEDualString& switchKey, const std::vector<CCEDualString>& memberKeys);
template <std::size_t N>
bool dictionaryKeysContainAny(const CDictionaryKeysCollector& collector, const std::array<uint32_t, N>& hashes)
{
    for (const uint32_t hash : hashes)
        if (collector.containsHash(hash))
            return true;
    return false;
}

// A group of the parameter table switched on by its keys: its switch
// ("<group>Active") is written true once any other key of the group was
// collected, unless the switch is written false. Returns whether it set the
// switch.
bool enableGroupInDictionary(const CDictionaryKeysCollector& collector, Qov::Dictionary& dictionary,
                             std::string_view group);
// enableGroupInDictionary for every group of the table with a switch, but
// those with rules of their own (the enablers below).
void enableTableGroupsInDictionary(const CDictionaryKeysCollector& collector, Qov::Dictionary& dictionary);
void enableWhiteBalanceRawInDictionary(const CDictionaryKeysCollector& collector, Qov::Dictionary& dictionary);
void enableWhiteBalanceRGBInDictionary(const CDictionaryKeysCollector& collector, Qov::Dictionary& dictionary);
void enableGrainInDictionary(const CDictionaryKeysCollector& collector, Qov::Dictionary& dictionary);
void enableColorAccentuationInDictionary(const CDictionaryKeysCollector& collector, Qov::Dictionary& dictionary);
void enableContrastEnhancementInDictionary(const CDictionaryKeysCollector& collector, Qov::Dictionary& dictionary);
void enableColorRenderingInDictionary(const CDictionaryKeysCollector& collector, Qov::Dictionary& dictionary);
void enableToningInDictionary(const CDictionaryKeysCollector& collector, Qov::Dictionary& dictionary);
void enableTexturingInDictionary(const CDictionaryKeysCollector& collector, Qov::Dictionary& dictionary);
void enableEdgeTexturingInDictionary(const CDictionaryKeysCollector& collector, Qov::Dictionary& dictionary);
void enableFramingInDictionary(const CDictionaryKeysCollector& collector, Qov::Dictionary& dictionary);
void enableHslInDictionary(const HslKeyGroups& groups, const CDictionaryKeysCollector& collector,
                           Qov::Dictionary& dictionary);
void enableCropInDictionary(const CDictionaryKeysCollector& collector, Qov::Dictionary& dictionary);
// "CurrentColorRendering" takes the colour rendering's film; grain films the
// engine has no grain for become "Original".
void replaceUnsupportedGrainType(Qov::Dictionary& dictionary);
// True while the crop or the horizon tool is being edited.
bool isCropOrHorizonToolActive(const Qov::Dictionary& dictionary);

// ---- Removing default parameters -------------------------------------------

// Each removes the key when its value equals the expected one and returns
// whether it did.
bool removeKeyIfEqual(Qov::Dictionary& dictionary, const CCEDualString& key, bool expected);
bool removeKeyIfEqual(Qov::Dictionary& dictionary, const CCEDualString& key, int expected);
bool removeKeyIfEqual(Qov::Dictionary& dictionary, const CCEDualString& key, float expected);
bool removeKeyIfEqual(Qov::Dictionary& dictionary, const CCEDualString& key, const char* expected);
bool removeKeyIfEqual(Qov::Dictionary& dictionary, const CCEDualString& key, const Qov::ValueArray& expected);
// Removes the descriptor's key when it equals the descriptor's default.
bool removeKeyIfEqual(Qov::Dictionary& dictionary, const CeParamT<int>& descriptor);

// Removes every key of the table's groups that follow the plain rule (a key
// at its table default goes), but the groups with rules of their own (the
// removeDefault...Parameters below and the camera defaults).
void removeTableDefaults(Qov::Dictionary& dictionary);

// 0.5 at night, 1.0 for a portrait or a landscape scene, else 0.0.
float defaultBlurIntensity(uint32_t imageFlags);

// A copy of the parameters without every key that leaves the picture as the
// engine would render it anyway.
Qov::Dictionary removeDefaultParameters(const Qov::Dictionary& parameters, const ImageKind& kind, uint32_t imageFlags,
                                        ImageOrientation orientation);
void removeOpticsParameters(Qov::Dictionary& dictionary);
void removeNoiseParameters(Qov::Dictionary& dictionary);
void removeDefaultCameraParameters(const ImageKind& kind, uint32_t imageFlags, Qov::Dictionary& dictionary);

Qov::Dictionary removeDefaultArtisticVignettingParameters(const Qov::Dictionary& dictionary);
Qov::Dictionary removeDefaultVignettedBlurParameters(const Qov::Dictionary& dictionary);
Qov::Dictionary removeDefaultToningParameters(const Qov::Dictionary& dictionary);
Qov::Dictionary removeDefaultFramingParameters(const Qov::Dictionary& dictionary);
Qov::Dictionary removeDefaultTexturingParameters(const Qov::Dictionary& dictionary);
Qov::Dictionary removeDefaultEdgeTexturingParameters(const Qov::Dictionary& dictionary);
Qov::Dictionary removeDefaultColorFilterParameters(const Qov::Dictionary& dictionary);
Qov::Dictionary removeDefaultColorRenderingParameters(const Qov::Dictionary& dictionary);
Qov::Dictionary removeDefaultGrainParameters(const Qov::Dictionary& dictionary);
Qov::Dictionary removeDefaultWhiteBalanceParameters(const Qov::Dictionary& dictionary);

// ---- Preparing a render dictionary -----------------------------------------

// The dictionary the engine renders for these parameters of an image.
Qov::Dictionary enableVQCorrections(const Qov::Dictionary& parameters, const ImageKind& kind, uint32_t imageFlags,
                                    ImageOrientation orientation);
inline Qov::Dictionary enableVQCorrections(const Qov::Dictionary& parameters, const ImageDescription& image)
{
    return enableVQCorrections(parameters, image.kind, image.flags, image.orientation);
}
// The parameters to render a dictionary that enableVQCorrections made, in another engine that makes
// them ready again (the background saver renders what the window and a batch made ready): the
// diffusion of the vignetted blur turned back to its stored sense, the only step of
// enableVQCorrections that does not give its own result again.
Qov::Dictionary parametersOfRenderDictionary(const Qov::Dictionary& render);

void setDefaultNoiseInDictionary(const ImageKind& kind, uint32_t imageFlags, Qov::Dictionary& dictionary);
void setDefaultOpticsInDictionary(Qov::Dictionary& dictionary, const ImageKind& kind);
void setDefaultKeystoningInDictionary(Qov::Dictionary& dictionary);
void setDefaultCameraParametersInDictionary(const ImageKind& kind, uint32_t imageFlags, Qov::Dictionary& dictionary);
// Switches temporal noise reduction and stabilisation on for the maker's own
// kind-2 images with custom noise removal, and removes them otherwise.
void enableTnrEisInDictionary(const ImageKind& kind, Qov::Dictionary& dictionary);

// ---- Conversions and geometry helpers --------------------------------------

// {x, y, width, height} in fractions of the image.
QRectF qovCropToQRectF(const Qov::ValueArray& crop);
Qov::ValueArray qRectFToQovCrop(const QRectF& rect);
Qov::ValueArray defaultCropRect();
Qov::ValueArray defaultToneCurvePoints();
// An array that is not a rectangle counts as the default crop when the
// default is one.
bool cropRectsEqual(const Qov::ValueArray& a, const Qov::ValueArray& b, const Qov::ValueArray& defaultCrop);
QVariant qovValueToQVariant(const Qov::Value& value, bool* ok = nullptr);

// Maps a crop between the image's own frame and the frame the user sees
// with `orientation`: forward from the image to the displayed frame,
// backward the other way. The two directions are inverses for all eight
// orientations.
QRectF rotateCropRect(const QRectF& crop, int orientation, bool forward);
// The same on a crop value: not four values gives an empty array,
// orientation 1 a copy.
Qov::ValueArray rotateCropRect(const Qov::ValueArray& crop, int orientation, bool forward);

} // namespace CeUtils

QMap<QString, QVariant> qovDictionaryToQVariantMap(const Qov::Dictionary& dictionary, bool* ok = nullptr);
QList<QVariant> qovValueArrayToQVariantList(const Qov::ValueArray& array, bool* ok = nullptr);
// The light-leak side to use when the image is shown with orientation 1 to 8,
// so that the leak stays on the side the user chose. Any other number logs
// and keeps the position.
QString lightLeakPositionForRotatedImage(const QString& position, int orientation);

// ---- Nested HSL parameters -------------------------------------------------

// Rewrites the flat HSL keys of a dictionary with "HSLActive" into the
// engine's nested "HSLMaster" and "HSLHueSlices".
void ConvertFlatHSLParametersToNestedFormat(Qov::Dictionary& dictionary);
Qov::Dictionary makeHslSliceDictionary(int fadeInStart, int fadeInEnd, int fadeOutStart, int fadeOutEnd,
                                       const Qov::Value& hue, const Qov::Value& saturation, const Qov::Value& luminance,
                                       const Qov::Value& uniformity, std::string_view name);
