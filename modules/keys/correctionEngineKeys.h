#pragma once

// CorrectionEngineKeys: one program-wide CCEDualString per engine parameter
// name and per enumerated string value, so no code spells a key as a
// literal. Ten parameters with a fixed range are CeParamT descriptors
// instead; their key is `descriptor.key()`.
//
// The constants are built during static initialisation of
// correctionEngineKeys.cpp. Code in other translation units must not copy
// them from its own static initialisers (the order between translation units
// is unspecified); use a function-local static there.
//
// Identifiers are "k" followed by the key text. Texts that exist twice carry
// their owner in the name: kOutputICCProfileCustom / kDisplayICCProfileCustom
// and kOutputICCProfileOriginal / kGrainTypeOriginal (equal by text, distinct
// objects). kFilmEmulationLightingMode and kFilmEmulationV3Custom are second
// handles sharing the blocks of kLightingMode and kV3Custom.

#include <keys/CEParameters.h>
#include <keys/CEDualString.h>

#include <QString>

#include <optional>
#include <vector>

namespace CorrectionEngineKeys {

#define QOV_CE_KEY(id, text) extern const CCEDualString id;
#define QOV_CE_VALUE(id, text) extern const CCEDualString id;
#define QOV_CE_ENTRY(id, text) extern const CCEDualString id;
#define QOV_CE_PRESET(id, text) extern const CCEDualString id;
#define QOV_CE_RANGED(id, T, text, minimum, maximum, defaultValue) extern const CeParamT<T> id;
#define QOV_CE_HANDLE(id, source) extern const CCEDualString id;
#include <keys/correctionEngineKeyList.h>
#undef QOV_CE_KEY
#undef QOV_CE_VALUE
#undef QOV_CE_ENTRY
#undef QOV_CE_PRESET
#undef QOV_CE_RANGED
#undef QOV_CE_HANDLE

enum class EKeyKind
{
    Parameter, // a key of the engine dictionary (ranged ones included)
    Value,     // an enumerated string value
    Entry,     // a key inside a nested dictionary value
    PresetId,  // a preset identifier
};

struct CKeyEntry
{
    const CCEDualString* key;
    EKeyKind kind;
};

// Every constant of the list above except the second handles, in definition
// order.
const std::vector<CKeyEntry>& allKeys();

// The parameter key constant whose text is `text`, or null.
const CCEDualString* findParameterKey(const QString& text);

// The range of one descriptor, widened to double for comparison.
struct CRangeInfo
{
    const CCEDualString* key;
    bool isInteger;
    double minimum;
    double maximum;
    std::optional<double> defaultValue;
};

// The ten range descriptors, in definition order.
const std::vector<CRangeInfo>& allRanges();

} // namespace CorrectionEngineKeys
