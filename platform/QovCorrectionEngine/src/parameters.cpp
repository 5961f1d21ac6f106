/*
 * Each reader looks in the dictionary first and turns to the defaults when the key has no valid
 * value there. A value that is present wins, whatever the table holds.
 */
#include "parameters.h"

#include <Qov/Value.h>
#include <QovParameterTable/parameterTable.h>

namespace Qov::Parameters {

bool readBool(const Dictionary& params, std::string_view key, bool fallback)
{
    const Value& value = params.GetValueForKey(key);
    return value.IsValid() ? value.AsBool() : boolDefault(key, fallback);
}

double readDouble(const Dictionary& params, std::string_view key, double fallback)
{
    const Value& value = params.GetValueForKey(key);
    return value.IsValid() ? value.AsDouble() : numberDefault(key, fallback);
}

std::string readString(const Dictionary& params, std::string_view key, std::string_view fallback)
{
    const Value& value = params.GetValueForKey(key);
    if (value.IsValid())
        return value.AsString();
    const CParameterSpec* paramSpec = findParameter(key);
    // A table entry whose default is of another kind is passed over, and the caller's fallback is
    // returned.
    if (paramSpec && paramSpec->defaultKind == EDefaultKind::String)
        return std::string(paramSpec->stringDefault);
    return std::string(fallback);
}

std::vector<double> readNumbers(const Dictionary& params, std::string_view key)
{
    std::vector<double> numbers;
    const Value& value = params.GetValueForKey(key);
    if (value.IsValid()) {
        const ValueArray array = value.AsValueArray();
        for (const Value& element : array)
            numbers.push_back(element.AsDouble());
        // A key that is present with an empty array gives an empty list, not the table's default,
        // so callers must check the count before indexing.
        return numbers;
    }
    const CParameterSpec* paramSpec = findParameter(key);
    if (paramSpec && paramSpec->defaultKind == EDefaultKind::Array)
        numbers.assign(paramSpec->arrayDefault.begin(), paramSpec->arrayDefault.end());
    return numbers;
}

} // namespace Qov::Parameters
