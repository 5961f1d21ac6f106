/*
 * Turns one macro list of engine keys into program-wide constants and then into two lookup tables.
 * The list is included three times, and before each include the six entry macros are redefined to
 * say what an entry becomes: a definition, a key-table row or a range row. The tables hold
 * pointers to the constants rather than copies, and text lookup scans the key table.
 */
#include "correctionEngineKeys.h"

#include <type_traits>

namespace CorrectionEngineKeys {

// Definitions, in list order; the second handles come last, after the
// constants they copy.
#define QOV_CE_KEY(id, text) const CCEDualString id(text);
#define QOV_CE_VALUE(id, text) const CCEDualString id(text);
#define QOV_CE_ENTRY(id, text) const CCEDualString id(text);
#define QOV_CE_PRESET(id, text) const CCEDualString id(text);
#define QOV_CE_RANGED(id, T, text, minimum, maximum, defaultValue) \
    const CeParamT<T> id(text, minimum, maximum, defaultValue);
// Objects in one translation unit are initialised in definition order, so a handle listed before
// its source would copy an unconstructed object.
#define QOV_CE_HANDLE(id, source) const CCEDualString id(source);
#include <keys/correctionEngineKeyList.h>
#undef QOV_CE_KEY
#undef QOV_CE_VALUE
#undef QOV_CE_ENTRY
#undef QOV_CE_PRESET
#undef QOV_CE_RANGED
#undef QOV_CE_HANDLE

const std::vector<CKeyEntry>& allKeys()
{
    // Built once, on the first call; later calls return the same vector.
    static const std::vector<CKeyEntry> keys = [] {
        std::vector<CKeyEntry> result;
#define QOV_CE_KEY(id, text) result.push_back({&id, EKeyKind::Parameter});
#define QOV_CE_VALUE(id, text) result.push_back({&id, EKeyKind::Value});
#define QOV_CE_ENTRY(id, text) result.push_back({&id, EKeyKind::Entry});
#define QOV_CE_PRESET(id, text) result.push_back({&id, EKeyKind::PresetId});
#define QOV_CE_RANGED(id, T, text, minimum, maximum, defaultValue) result.push_back({&id.key(), EKeyKind::Parameter});
// Expands to nothing, since a handle would add a second row with its source's text.
#define QOV_CE_HANDLE(id, source)
#include <keys/correctionEngineKeyList.h>
#undef QOV_CE_KEY
#undef QOV_CE_VALUE
#undef QOV_CE_ENTRY
#undef QOV_CE_PRESET
#undef QOV_CE_RANGED
#undef QOV_CE_HANDLE
        return result;
    }();
    return keys;
}

const CCEDualString* findParameterKey(const QString& text)
{
    // Without the kind test, the text of a value, nested entry or preset could come back as a
    // parameter.
    for (const CKeyEntry& entry : allKeys())
        if (entry.kind == EKeyKind::Parameter && entry.key->qString() == text)
            return entry.key;
    return nullptr;
}

namespace {

template <typename T>
CRangeInfo rangeOf(const CeParamT<T>& descriptor)
{
    // Stays empty when the descriptor has no default, which keeps that case distinct from a
    // default of 0.
    std::optional<double> defaultValue;
    if (descriptor.defaultValue())
        defaultValue = static_cast<double>(*descriptor.defaultValue());
    return {&descriptor.key(), std::is_same_v<T, int>, static_cast<double>(descriptor.minimum()),
            static_cast<double>(descriptor.maximum()), defaultValue};
}

} // namespace

const std::vector<CRangeInfo>& allRanges()
{
    static const std::vector<CRangeInfo> ranges = [] {
        std::vector<CRangeInfo> result;
#define QOV_CE_KEY(id, text)
#define QOV_CE_VALUE(id, text)
#define QOV_CE_ENTRY(id, text)
#define QOV_CE_PRESET(id, text)
#define QOV_CE_RANGED(id, T, text, minimum, maximum, defaultValue) result.push_back(rangeOf(id));
#define QOV_CE_HANDLE(id, source)
#include <keys/correctionEngineKeyList.h>
#undef QOV_CE_KEY
#undef QOV_CE_VALUE
#undef QOV_CE_ENTRY
#undef QOV_CE_PRESET
#undef QOV_CE_RANGED
#undef QOV_CE_HANDLE
        return result;
    }();
    return ranges;
}

} // namespace CorrectionEngineKeys
