/*
 * Reads typed parameters from a dictionary, turning to the parameter table and then to the
 * caller's fallback when a value does not convert. Switches pass through switchValue, which tells
 * on, off and unreadable apart: flag needs that to know when to use a default, while switchedOff
 * and explicitlyOn both answer false for an unreadable value.
 */
#include <QovPixelOperation/parameterReader.h>

#include <QovParameterTable/parameterTable.h>

#include <Qov/Value.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace Qov::Parameters {

namespace {

// Text must match exactly, so "True" or "yes" gives no value rather than false.
std::optional<bool> switchValue(const Value& value)
{
    if (value.Type() == ValueType::kString) {
        const std::string_view text = value.AsStringView();
        if (text == "true" || text == "1")
            return true;
        if (text == "false" || text == "0")
            return false;
        return std::nullopt;
    }
    bool ok = false;
    const bool result = value.AsBool(&ok);
    return ok ? std::optional<bool>(result) : std::nullopt;
}

} // namespace

double number(const Dictionary& params, std::string_view key, double fallback)
{
    bool ok = false;
    const double value = params.GetValueForKey(key).AsDouble(&ok);
    // NaN and infinity count as missing. A NaN would otherwise also slip through the clamp in
    // heldToRange, as both its comparisons are false.
    if (ok && std::isfinite(value))
        return value;
    return numberDefault(key, fallback);
}

double heldToRange(std::string_view key, double value)
{
    const CParameterRow* tableRow = findParameter(key);
    return tableRow && tableRow->hasRange() ? std::clamp(value, tableRow->minimum, tableRow->maximum) : value;
}

double clamped(const Dictionary& params, std::string_view key, double fallback)
{
    // The range is applied last, so it holds defaults and fallbacks too: with a range of 0 to 100,
    // a fallback of 150 reads as 100.
    return heldToRange(key, number(params, key, fallback));
}

bool flag(const Dictionary& params, std::string_view key, bool fallback)
{
    const std::optional<bool> value = switchValue(params.GetValueForKey(key));
    // This tests whether a value was read, not what it is, so a stored false wins over a default
    // of true.
    return value ? *value : boolDefault(key, fallback);
}

std::string text(const Dictionary& params, std::string_view key, std::string_view fallback)
{
    bool ok = false;
    std::string value = params.GetValueForKey(key).AsString(&ok);
    if (ok)
        return value;
    const CParameterRow* tableRow = findParameter(key);
    if (tableRow && tableRow->defaultKind == EDefaultKind::String)
        return std::string(tableRow->stringDefault);
    return std::string(fallback);
}

std::vector<double> numbers(const Dictionary& params, std::string_view key)
{
    bool ok = false;
    const ValueArray array = params.GetValueForKey(key).AsValueArray(&ok);
    std::vector<double> result;
    // A converted array stands as it is: an empty one gives an empty list, not the table's
    // default.
    if (ok) {
        result.reserve(std::size_t(array.Count()));
        for (const Value& value : array)
            result.push_back(value.AsDouble());
        return result;
    }
    const CParameterRow* tableRow = findParameter(key);
    if (tableRow && tableRow->defaultKind == EDefaultKind::Array)
        result.assign(tableRow->arrayDefault.begin(), tableRow->arrayDefault.end());
    return result;
}

bool hasValue(const Dictionary& params, std::string_view key)
{
    return params.GetValueForKey(key).IsValid();
}

bool switchedOff(const Dictionary& params, std::string_view key)
{
    const std::optional<bool> value = switchValue(params.GetValueForKey(key));
    // A missing key is not switched off, even where the table's default is false.
    return value && !*value;
}

bool explicitlyOn(const Dictionary& params, std::string_view key)
{
    const std::optional<bool> value = switchValue(params.GetValueForKey(key));
    return value && *value;
}

} // namespace Qov::Parameters
