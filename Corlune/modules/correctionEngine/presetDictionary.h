#pragma once

// A preset's parameters are texts (Param name -> value text); a render
// needs an engine dictionary. CPresetDictionary converts between the two; it
// keeps no state and may run on any thread.
//
// IPresetLookup is how the document engine finds a preset's parameters by
// identifier (the fixed snapshots, preset thumbnails) without knowing where
// presets are kept: the preset library implements it and installs it at
// start-up.

#include <Qov/Dictionary.h>
#include <Qov/Value.h>

#include <QHash>
#include <QString>

// A preset's parameter texts (Param name -> value text), or the attributes of
// a Preset element. Iteration order carries no meaning.
using StringsMap = QHash<QString, QString>;

class CPresetDictionary
{
public:
    // Converts every entry of `defaults`, then every entry of `preset`, into
    // one dictionary, so a preset's entry replaces the default of the same
    // name. With `isColorPreset` it receives the preset map's colour flag
    // ("PresetType" == "ColorPreset"); a preset map without "PresetType"
    // logs an assertion failure and leaves the flag as it was.
    static Qov::Dictionary convertPresetParamsToDictionary(const StringsMap& defaults, const StringsMap& preset,
                                                           bool* isColorPreset = nullptr);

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

// Finds presets by identifier. Calls may come from the processing thread, so
// an implementation guards its own state.
class IPresetLookup
{
public:
    virtual ~IPresetLookup() = default;

    // The parameters of the preset `id`: the built-in catalogue first, then
    // the user's presets, then the installed preset packs. False when none
    // has it.
    virtual bool findPresetParams(const QString& id, StringsMap& params) const = 0;
    // The parameters of the preset `id` in the installed preset packs only.
    virtual bool findPackPresetParams(const QString& id, StringsMap& params) const = 0;

    // The dictionary of the preset `id` layered over the preset "default";
    // empty when the preset is found nowhere.
    Qov::Dictionary dictionaryForPreset(const QString& id) const;
};

// Installs the process-wide lookup (null removes it); not owned.
void setPresetLookup(const IPresetLookup* lookup);
// The installed lookup, or null.
const IPresetLookup* presetLookup();
