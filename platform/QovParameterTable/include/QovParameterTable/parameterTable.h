#pragma once

// The engine parameter table: for each engine dictionary key its value type,
// its range and the value that stands for "control at its default", which is
// what the engine assumes when the key is missing. The program, the
// correction engine and the tests read this one table, so they cannot drift.
//
// The data lives in platform/QovParameterTable/parameterTable.tsv; the build
// turns it into C++. Where the table has no range or no default for a key,
// none is known: callers must not invent one.
//
// Plain C++, no Qt: usable by the engine as well as by the program.

#include <span>
#include <string_view>

namespace Qov {

enum class EParameterType
{
    Unknown, // the type of the key is not known
    Bool,
    Int,
    Double,
    String,
    Array, // a list of doubles (points, rectangles, centres)
    Dictionary,
    DictionaryList, // a list of dictionaries
};

enum class ERangeKind
{
    NotApplicable, // a type without a numeric range
    NotGiven,      // numeric, but no range is known
    Given,         // minimum and maximum hold the inclusive range
};

enum class EDefaultKind
{
    NotGiven, // no default is known
    Bool,
    Number,
    String,
    Array,
};

struct CParameterRow
{
    std::string_view key;
    EParameterType type;
    ERangeKind rangeKind;
    double minimum; // valid when rangeKind is Given
    double maximum; // valid when rangeKind is Given
    EDefaultKind defaultKind;
    bool boolDefault;                     // valid when defaultKind is Bool
    double numberDefault;                 // valid when defaultKind is Number
    std::string_view stringDefault;       // valid when defaultKind is String
    std::span<const double> arrayDefault; // valid when defaultKind is Array
    std::string_view note;
    std::string_view group; // the correction group; its switch, if any, is <group>Active
    std::string_view label; // the settings panel's label; empty where none is known

    bool hasRange() const { return rangeKind == ERangeKind::Given; }
    bool hasDefault() const { return defaultKind != EDefaultKind::NotGiven; }
    // True when the range is given and `value` lies in it (ends included).
    bool isInRange(double value) const { return hasRange() && minimum <= value && value <= maximum; }
};

// Every parameter, sorted by key.
std::span<const CParameterRow> parameterTable();

// The parameter named `key` (exact, case-sensitive), or null.
const CParameterRow* findParameter(std::string_view key);

// The numeric default of `key`, or `fallback` when the key is unknown or its
// default is not a number.
double numberDefault(std::string_view key, double fallback);

// The boolean default of `key`, or `fallback` when the key is unknown or its
// default is not a boolean.
bool boolDefault(std::string_view key, bool fallback);

} // namespace Qov
