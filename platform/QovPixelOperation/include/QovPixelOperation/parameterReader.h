#pragma once

// The one reader of engine parameters, for the engine's own stages and for every pixel operation.
// One rule: a key that is missing, or whose value is not of the key's kind, reads as the default of
// the parameter table (<QovParameterTable/parameterTable.h>); only a key the table gives no default
// for reads as the caller's fallback. clamped() also holds a number to the table's range, so a range
// is written once, in the table.
//
// Every read goes through Dictionary::GetValueForKey, so a DictionaryReadLog records the key.
// Plain C++ without Qt.

#include <Qov/Dictionary.h>

#include <string>
#include <string_view>
#include <vector>

namespace Qov::Parameters {

// A finite number (booleans count as 0 and 1).
double number(const Dictionary& params, std::string_view key, double fallback = 0.0);
// number(), held to the table's range of `key`; a key without a range in the table is not held.
double clamped(const Dictionary& params, std::string_view key, double fallback = 0.0);
// `value` held to the table's range of `key` (for a value read elsewhere, as from a nested
// dictionary); a key without a range in the table leaves it as it is.
double heldToRange(std::string_view key, double value);
// A switch: a boolean, a number (non-zero is true) or the text "true"/"false"/"1"/"0".
bool flag(const Dictionary& params, std::string_view key, bool fallback = false);
std::string text(const Dictionary& params, std::string_view key, std::string_view fallback = {});
// The numbers of an array (an element that is not a number reads 0); empty when neither the
// dictionary nor the table has one.
std::vector<double> numbers(const Dictionary& params, std::string_view key);

// True when `key` holds any value.
bool hasValue(const Dictionary& params, std::string_view key);
// True when `key` holds a switch that reads false (a group switched off), whatever the table says.
bool switchedOff(const Dictionary& params, std::string_view key);
// True when `key` holds a switch that reads true.
bool explicitlyOn(const Dictionary& params, std::string_view key);

} // namespace Qov::Parameters
