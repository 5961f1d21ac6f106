#pragma once

// CPresetController: the conversions between a preset's parameter texts and
// the engine dictionary that drives a render. They are static and keep no
// state, so they may run on any thread. The controller's object side (user
// presets, packs, signals) builds on them.

#include <vqPresets/presetTypes.h>

#include <Qov/Dictionary.h>

#include <QString>

class CPresetController
{
public:
    // Converts every entry of `defaults`, then every entry of `preset`, into
    // one dictionary, so a preset's entry replaces the default of the same
    // name. With `isColorPreset` it receives the preset map's colour flag
    // ("PresetType" == "ColorPreset"); a preset map without "PresetType"
    // logs an assertion failure and leaves the flag as it was.
    static Qov::Dictionary convertPresetParamsToDictionary(const StringsMap& defaults, const StringsMap& preset,
                                                           bool* isColorPreset = nullptr);

    // The dictionary of the preset `id` layered over the preset "default";
    // empty when the preset is found nowhere.
    static Qov::Dictionary dictionaryForPreset(const QString& id);

    // Every entry of the dictionary as a value text. With `isColorPreset` it
    // receives the colour flag of the result: "PresetType" when present, else
    // true unless "BlackAndWhiteActive" is "true" (any case).
    static StringsMap convertDictionaryToPresetParams(const Qov::Dictionary& dictionary, bool* isColorPreset);

    // One value text read as the engine value it stands for, by these rules
    // in order: a text holding "value" is a Lua assignment to "value"; a
    // text holding "true" or "false" (any case) is a boolean; "FrameID" stays
    // text; a locale-independent number is a double (rounded to single
    // precision) when it holds a '.', else a 32-bit integer; anything else is
    // text. Lua text that does not parse gives an invalid value.
    static Qov::Value valueFromText(const QString& name, const QString& text);
    // The value text of one engine value (the reverse of valueFromText).
    static QString textFromValue(const Qov::Value& value);
};
