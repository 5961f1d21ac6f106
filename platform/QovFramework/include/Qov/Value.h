#pragma once

#include <Qov/ByteArray.h>
#include <Qov/Dictionary.h>
#include <Qov/QovFrameworkExport.h>
#include <Qov/ValueArray.h>
#include <Qov/ValueType.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace Qov {

// One typed value of the framework: invalid, bool, signed or unsigned 32-bit
// integer, double, 8-bit text, value array, byte array or dictionary.
//
// Every reader accepts every kind and never throws. Numbers and booleans
// convert among themselves (a double reads as an int by truncation toward
// zero, saturated to the int range, NaN as 0; true reads as 1). Texts are
// not parsed: a text read as a number or a bool gives 0 or false, and a
// number read as text gives "". A missing value (invalid) reads as 0, false,
// "" or an empty container. Each reader can report through ok whether the
// value had a kind it could read (true) or whether it gave the fallback.
//
// Two values are equal when they have the same kind and equal contents
// (1 and 1.0 differ; NaN equals NaN; 0.0 equals -0.0). Equal values give
// equal StringRepr texts.
class QOVFRAMEWORK_EXPORT Value
{
public:
    Value() noexcept = default;
    Value(bool value)
        : m_data(value)
    {
    }
    Value(int32_t value)
        : m_data(value)
    {
    }
    Value(uint32_t value)
        : m_data(value)
    {
    }
    Value(double value)
        : m_data(value)
    {
    }
    // A null text gives an empty text.
    Value(const char* text)
        : m_data(std::string(text ? text : ""))
    {
    }
    Value(char* text)
        : Value(static_cast<const char*>(text))
    {
    }
    Value(std::string text)
        : m_data(std::move(text))
    {
    }
    Value(std::string_view text)
        : m_data(std::string(text))
    {
    }
    Value(const ValueArray& array)
        : m_data(array)
    {
    }
    Value(ValueArray&& array)
        : m_data(std::move(array))
    {
    }
    Value(const ByteArray& bytes)
        : m_data(bytes)
    {
    }
    Value(ByteArray&& bytes)
        : m_data(std::move(bytes))
    {
    }
    Value(const Dictionary& dictionary)
        : m_data(dictionary)
    {
    }
    Value(Dictionary&& dictionary)
        : m_data(std::move(dictionary))
    {
    }
    // Any other pointer would silently become a bool.
    template <typename T>
    Value(T*) = delete;
    Value(std::nullptr_t) = delete;

    ValueType Type() const { return static_cast<ValueType>(m_data.index()); }
    bool IsValid() const { return Type() != ValueType::kInvalid; }

    bool AsBool(bool* ok = nullptr) const;
    int32_t AsInt(bool* ok = nullptr) const;
    uint32_t AsUnsignedInt(bool* ok = nullptr) const;
    double AsDouble(bool* ok = nullptr) const;
    // The text, or "" for any other kind.
    std::string AsString(bool* ok = nullptr) const;
    // The text, zero-terminated, or null unless the value is a text. Valid
    // while this value lives unchanged.
    const char* AsCStr() const;
    // The text without a copy (empty for any other kind); valid while this
    // value lives unchanged.
    std::string_view AsStringView() const;
    Dictionary AsDictionary(bool* ok = nullptr) const;
    ValueArray AsValueArray(bool* ok = nullptr) const;
    ByteArray AsByteArray(bool* ok = nullptr) const;

    // Deterministic text form, a literal of the framework's Lua dialect:
    // true, -12, 0x1F (unsigned), 1.5, 1.0 (a whole double keeps ".0"),
    // "text" with escapes, {1.0, 2.0} (array), {key = 1} (dictionary, keys in
    // byte order), {[0] = "bytes", "00ff"}; an invalid value gives nil.
    std::string StringRepr() const;

    // Reads a literal as StringRepr writes it (the value syntax of the Lua
    // dialect) back into a value: ComputeCast(v.StringRepr()) == v. Text
    // that is not one whole literal gives an invalid value and ok = false.
    static Value ComputeCast(std::string_view text, bool* ok = nullptr);

    bool operator==(const Value& other) const;

private:
    // Alternatives in the order of ValueType.
    std::variant<std::monostate, bool, int32_t, uint32_t, double, std::string, ValueArray, ByteArray, Dictionary>
        m_data;
};

} // namespace Qov
