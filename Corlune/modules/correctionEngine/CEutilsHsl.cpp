/*
 * Rewrites HSL parameters from flat keys, one for each slice and quantity, into a master entry
 * plus an array of slice dictionaries. The conversion edits the dictionary in place: it reads a
 * group of flat keys, stores their values in the nested form and then removes them. The slices
 * take their names, order and fade limits from EngineValueTables::kHslSlices, and
 * makeHslSliceDictionary gives each the same set of keys.
 */
#include "CEutils.h"

#include <keys/correctionEngineKeys.h>
#include <keys/engineValueTables.h>
#include <loggerSupport/qovLog.h>

#include <string>

using namespace CorrectionEngineKeys;
using Qov::Dictionary;
using Qov::Value;
using Qov::ValueArray;

Dictionary makeHslSliceDictionary(int fadeInStart, int fadeInEnd, int fadeOutStart, int fadeOutEnd, const Value& hue,
                                  const Value& saturation, const Value& luminance, const Value& uniformity,
                                  std::string_view name)
{
    Dictionary slice;
    slice.SetValueForKey(kFadeInStart.stdString(), Value(int32_t{fadeInStart}));
    slice.SetValueForKey(kFadeInEnd.stdString(), Value(int32_t{fadeInEnd}));
    slice.SetValueForKey(kFadeOutStart.stdString(), Value(int32_t{fadeOutStart}));
    slice.SetValueForKey(kFadeOutEnd.stdString(), Value(int32_t{fadeOutEnd}));
    slice.SetValueForKey(kHue.stdString(), hue);
    slice.SetValueForKey(kSaturation.stdString(), saturation);
    slice.SetValueForKey(kLuminance.stdString(), luminance);
    slice.SetValueForKey(kUniformity.stdString(), uniformity);
    // An empty name is replaced, so the label entry always holds some text.
    slice.SetValueForKey(kLabel.stdString(), Value(name.empty() ? std::string_view("Unknown") : name));
    return slice;
}

void ConvertFlatHSLParametersToNestedFormat(Dictionary& dictionary)
{
    // Only the presence of kHSLActive counts, not its value; without it the dictionary stays as it
    // is.
    if (!dictionary.GetValueForKey(kHSLActive.stdString()).IsValid())
        return;
    // One nested key is enough to stop. Going on would replace nested values with whatever the
    // flat keys still hold, so a converted dictionary must end here on a second call.
    if (dictionary.GetValueForKey(kHSLMaster.stdString()).IsValid()
        || dictionary.GetValueForKey(kHSLHueSlices.stdString()).IsValid()) {
        LOG_D("The dictionary is alredy in nested format. Will be unchanged.");
        return;
    }

    Dictionary master;
    master.SetValueForKey(kHue.stdString(), dictionary.GetValueForKey(kHSLMasterHue.stdString()));
    master.SetValueForKey(kSaturation.stdString(), dictionary.GetValueForKey(kHSLMasterSaturation.stdString()));
    dictionary.SetValueForKey(kHSLMaster.stdString(), Value(std::move(master)));
    for (const CCEDualString* key : {&kHSLMasterHue, &kHSLMasterSaturation, &kHSLMasterLuminance})
        dictionary.RemoveValueForKey(key->stdString());

    ValueArray slices;
    for (const EngineValueTables::CHslSlice& slice : EngineValueTables::kHslSlices) {
        // For a slice named X the flat keys are HSLXHue, HSLXSaturation and HSLXLuminance, so the
        // table's names must match the spelling in the keys exactly.
        const std::string base = "HSL" + std::string(slice.name);
        const std::string hueKey = base + "Hue";
        const std::string saturationKey = base + "Saturation";
        const std::string luminanceKey = base + "Luminance";
        Value hue = dictionary.GetValueForKey(hueKey);
        Value saturation = dictionary.GetValueForKey(saturationKey);
        Value luminance = dictionary.GetValueForKey(luminanceKey);
        if (!hue.IsValid() && !saturation.IsValid() && !luminance.IsValid())
            continue;
        // A slice with at least one value is completed with zeros: a saturation of 20 alone gives
        // hue 0.0, saturation 20 and luminance 0.0. A slice with none was skipped above.
        for (Value* value : {&hue, &saturation, &luminance})
            if (!value->IsValid())
                *value = Value(0.0);
        const auto& fade = slice.huePoints;
        slices.Append(Value(makeHslSliceDictionary(fade[0], fade[1], fade[2], fade[3], hue, saturation, luminance,
                                                   Value(0.0), slice.name)));
        for (const std::string* key : {&hueKey, &saturationKey, &luminanceKey})
            dictionary.RemoveValueForKey(*key);
    }
    // Stored even when no slice was found, then as an empty array.
    dictionary.SetValueForKey(kHSLHueSlices.stdString(), Value(std::move(slices)));
}
