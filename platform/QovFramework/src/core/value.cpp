/*
 * Converts a tagged value to the type a caller asks for, with an optional ok flag that tells
 * whether the conversion held. Numbers and booleans convert among each other, while text,
 * dictionaries, arrays and byte arrays only come out as themselves. Text forms go through the Lua
 * literal code: StringRepr writes a literal and ComputeCast parses one.
 */
#include <Qov/Value.h>

#include "invalidValue.h"
#include "lua/luaReader.h"
#include "lua/luaText.h"

#include <cmath>
#include <limits>

namespace Qov {

namespace {

// Callers that do not need the outcome pass null.
void setOk(bool* ok, bool value)
{
    if (ok)
        *ok = value;
}

// Truncation toward zero, saturated to [lo, hi]; NaN gives 0.
template <typename TInt>
TInt doubleToInteger(double value, bool* ok)
{
    // Both limits are exact in a double for the 32-bit types used here; a 64-bit maximum would be
    // rounded.
    constexpr double lo = static_cast<double>(std::numeric_limits<TInt>::min());
    constexpr double hi = static_cast<double>(std::numeric_limits<TInt>::max());
    if (std::isnan(value)) {
        setOk(ok, false);
        return 0;
    }
    // The bounds lie one beyond the range because the fraction is cut off: for int32_t,
    // 2147483647.9 still gives 2147483647, while 2147483648.0 saturates. Casting a double that is
    // out of range would be undefined.
    if (value <= lo - 1.0 || value >= hi + 1.0) {
        setOk(ok, false);
        return value < 0 ? std::numeric_limits<TInt>::min() : std::numeric_limits<TInt>::max();
    }
    // Losing a fraction is no failure: 3.9 gives 3 with ok true.
    setOk(ok, true);
    return static_cast<TInt>(std::trunc(value));
}

} // namespace

const Value& Internal::invalidValue()
{
    static const Value invalid;
    return invalid;
}

bool Value::AsBool(bool* ok) const
{
    // Set first and taken back in the branch that fails.
    setOk(ok, true);
    switch (Type()) {
    case ValueType::kBool:
        return std::get<bool>(m_data);
    case ValueType::kInt:
        return std::get<int32_t>(m_data) != 0;
    case ValueType::kUnsignedInt:
        return std::get<uint32_t>(m_data) != 0;
    case ValueType::kDouble: {
        const double d = std::get<double>(m_data);
        // NaN counts as false although it differs from 0, and ok stays true.
        return d != 0.0 && !std::isnan(d);
    }
    default:
        setOk(ok, false);
        return false;
    }
}

int32_t Value::AsInt(bool* ok) const
{
    setOk(ok, true);
    switch (Type()) {
    case ValueType::kBool:
        return std::get<bool>(m_data) ? 1 : 0;
    case ValueType::kInt:
        return std::get<int32_t>(m_data);
    case ValueType::kUnsignedInt: {
        const uint32_t u = std::get<uint32_t>(m_data);
        // Saturates instead of wrapping: 3000000000 gives 2147483647 with ok false.
        if (u > uint32_t(std::numeric_limits<int32_t>::max())) {
            setOk(ok, false);
            return std::numeric_limits<int32_t>::max();
        }
        return static_cast<int32_t>(u);
    }
    case ValueType::kDouble:
        return doubleToInteger<int32_t>(std::get<double>(m_data), ok);
    default:
        setOk(ok, false);
        return 0;
    }
}

uint32_t Value::AsUnsignedInt(bool* ok) const
{
    setOk(ok, true);
    switch (Type()) {
    case ValueType::kBool:
        return std::get<bool>(m_data) ? 1u : 0u;
    case ValueType::kInt: {
        const int32_t i = std::get<int32_t>(m_data);
        // Negative numbers give 0 with ok false; a plain cast would turn -1 into 4294967295.
        if (i < 0) {
            setOk(ok, false);
            return 0;
        }
        return static_cast<uint32_t>(i);
    }
    case ValueType::kUnsignedInt:
        return std::get<uint32_t>(m_data);
    case ValueType::kDouble:
        return doubleToInteger<uint32_t>(std::get<double>(m_data), ok);
    default:
        setOk(ok, false);
        return 0;
    }
}

double Value::AsDouble(bool* ok) const
{
    setOk(ok, true);
    switch (Type()) {
    case ValueType::kBool:
        return std::get<bool>(m_data) ? 1.0 : 0.0;
    case ValueType::kInt:
        return std::get<int32_t>(m_data);
    case ValueType::kUnsignedInt:
        return std::get<uint32_t>(m_data);
    case ValueType::kDouble:
        return std::get<double>(m_data);
    default:
        setOk(ok, false);
        return 0.0;
    }
}

// Numbers are not formatted here; StringRepr does that.
std::string Value::AsString(bool* ok) const
{
    const auto* text = std::get_if<std::string>(&m_data);
    setOk(ok, text != nullptr);
    return text ? *text : std::string();
}

const char* Value::AsCStr() const
{
    const auto* text = std::get_if<std::string>(&m_data);
    // Null tells another type from empty text. The pointer lasts only while this value keeps its
    // text unchanged.
    return text ? text->c_str() : nullptr;
}

std::string_view Value::AsStringView() const
{
    const auto* text = std::get_if<std::string>(&m_data);
    // An empty view can mean empty text or another type.
    return text ? std::string_view(*text) : std::string_view();
}

Dictionary Value::AsDictionary(bool* ok) const
{
    const auto* dictionary = std::get_if<Dictionary>(&m_data);
    setOk(ok, dictionary != nullptr);
    // The copy shares the block, so it is cheap, and changing it leaves this value alone.
    return dictionary ? *dictionary : Dictionary();
}

ValueArray Value::AsValueArray(bool* ok) const
{
    const auto* array = std::get_if<ValueArray>(&m_data);
    setOk(ok, array != nullptr);
    return array ? *array : ValueArray();
}

ByteArray Value::AsByteArray(bool* ok) const
{
    const auto* bytes = std::get_if<ByteArray>(&m_data);
    setOk(ok, bytes != nullptr);
    return bytes ? *bytes : ByteArray();
}

std::string Value::StringRepr() const
{
    std::string out;
    Internal::appendLiteral(out, *this, Internal::ELiteralLayout::Compact, 0);
    return out;
}

Value Value::ComputeCast(std::string_view text, bool* ok)
{
    Value value;
    std::string error;
    const bool parsed = Internal::parseLiteral(text, value, error);
    setOk(ok, parsed);
    // A failed parse returns a fresh value, so nothing left in the first one gets out; the error
    // text is dropped.
    return parsed ? value : Value();
}

bool Value::operator==(const Value& other) const
{
    // The stored types must match too: integer 1 does not equal double 1.0.
    if (m_data.index() != other.m_data.index())
        return false;
    if (Type() == ValueType::kDouble) {
        const double a = std::get<double>(m_data);
        const double b = std::get<double>(other.m_data);
        // NaN equals NaN here, so a value equals its own copy.
        return a == b || (std::isnan(a) && std::isnan(b));
    }
    return m_data == other.m_data;
}

} // namespace Qov
