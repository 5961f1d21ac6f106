/*
 * Turns framework values into Lua source text, appending to a string the caller owns. Arrays and
 * dictionaries have writers of their own, which call back into appendLiteral for their elements,
 * so nesting is handled by recursion, with depth carrying the indentation of the current line.
 * Keys that are not plain identifiers share the quoting used for string values. tableDepth writes
 * nothing: it measures nesting up to a given limit. No state is kept between calls.
 */
#include "luaText.h"

#include <Qov/Value.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace Qov::Internal {

namespace {

constexpr std::array<std::string_view, 22> kReservedWords = {
    "and", "break", "do",  "else", "elseif", "end",    "false",  "for",  "function", "goto",  "if",
    "in",  "local", "nil", "not",  "or",     "repeat", "return", "then", "true",     "until", "while"};

// Two spaces per level, so depth 3 gives six. depth must not be negative, as the cast would turn
// it into a huge count.
void appendIndent(std::string& out, int depth)
{
    out.append(static_cast<size_t>(depth) * 2, ' ');
}

void appendDecimalEscape(std::string& out, unsigned char c)
{
    // Always three digits, so a following digit cannot join the escape.
    out += '\\';
    // Splits the byte into hundreds, tens and units: 233 gives 2, 3, 3 and so \233, while 7 gives
    // \007.
    out += char('0' + c / 100);
    out += char('0' + (c / 10) % 10);
    out += char('0' + c % 10);
}

// Length of the well-formed UTF-8 sequence starting at text[i] (2 to 4), or
// 0 when the bytes there are not one (overlong forms, surrogates and values
// above U+10FFFF are not well-formed).
size_t utf8SequenceLength(std::string_view text, size_t i)
{
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = byte(i);
    size_t length = 0;
    // lo and hi bound the second byte only. Narrowing them after E0, ED, F0 and F4 is what rules
    // out overlong forms, surrogates and values past the Unicode range: ED A0 80 would be the
    // surrogate U+D800 and fails because A0 is above 9F.
    unsigned char lo = 0x80;
    unsigned char hi = 0xBF;
    // C0 and C1 could only begin overlong two-byte forms, so the range starts at C2.
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        if (c == 0xE0)
            lo = 0xA0;
        if (c == 0xED)
            hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        if (c == 0xF0)
            lo = 0x90;
        if (c == 0xF4)
            hi = 0x8F;
    } else {
        return 0;
    }
    // Must come before the reads below: a sequence cut off by the end of the text counts as
    // malformed.
    if (i + length > text.size())
        return 0;
    if (byte(i + 1) < lo || byte(i + 1) > hi)
        return 0;
    for (size_t k = 2; k < length; ++k) {
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF)
            return 0;
    }
    return length;
}

// Byte arrays are left out although their literal is a Lua table too. It is a single short-form
// entry, so it does not force an array onto several lines.
bool isTable(const Value& value)
{
    const ValueType type = value.Type();
    return type == ValueType::kDictionary || type == ValueType::kValueArray;
}

} // namespace

bool isReservedWord(std::string_view name)
{
    for (std::string_view word : kReservedWords) {
        if (word == name)
            return true;
    }
    return false;
}

bool isIdentifier(std::string_view name)
{
    // Also protects the call to front() below, which needs a non-empty name.
    if (name.empty())
        return false;
    // Plain ASCII ranges keep the locale out of it, and bytes from 0x80 up are refused, so a key
    // with an accented letter gets quoted.
    const auto isAlpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    if (!isAlpha(name.front()))
        return false;
    for (char c : name) {
        if (!isAlpha(c) && !(c >= '0' && c <= '9'))
            return false;
    }
    // A word such as end has the right letters but would be a syntax error as a bare key, so it is
    // written as ["end"].
    return !isReservedWord(name);
}

void appendQuoted(std::string& out, std::string_view text)
{
    out += '"';
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const size_t length = utf8SequenceLength(text, i);
            if (length > 0) {
                out.append(text.substr(i, length));
                i += length;
            } else {
                // Only the one bad byte is escaped and the scan resumes right after it, so a valid
                // sequence that follows survives: C3 C3 A9 becomes \195 and then the intact
                // two-byte character.
                appendDecimalEscape(out, c);
                ++i;
            }
            // i has already moved on, so the increment at the end of the loop must be skipped.
            continue;
        }
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            // The control characters without a short escape above, NUL and DEL included; a zero
            // byte becomes \000.
            if (c < 0x20 || c == 0x7F)
                appendDecimalEscape(out, c);
            else
                out += char(c);
        }
        ++i;
    }
    out += '"';
}

void appendKeyText(std::string& out, std::string_view key)
{
    if (isIdentifier(key)) {
        out.append(key);
    } else {
        out += '[';
        appendQuoted(out, key);
        out += ']';
    }
}

void appendDouble(std::string& out, double value)
{
    // Lua has no literal for NaN, but the expression 0/0 evaluates to one.
    if (std::isnan(value)) {
        out += "0/0";
        return;
    }
    // 1e999 is beyond the range of a double, so reading it overflows to infinity.
    if (std::isinf(value)) {
        out += value < 0 ? "-1e999" : "1e999";
        return;
    }
    if (value == 0.0) {
        // -0.0 equals 0.0, so both get one text.
        out += "0.0";
        return;
    }
    std::array<char, 64> buffer{};
    // Without a precision, to_chars gives the shortest text that reads back as the same double,
    // which fits the buffer easily. 3.0 comes out as 3 and gets its .0 below; 1e22 comes out as
    // 1e+22 and is left alone because of the e.
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    const std::string_view text(buffer.data(), static_cast<size_t>(result.ptr - buffer.data()));
    out.append(text);
    // A whole number keeps a fraction, so it reads back as a double.
    if (text.find_first_of(".e") == std::string_view::npos)
        out += ".0";
}

void appendByteArrayLiteral(std::string& out, const ByteArray& bytes)
{
    static constexpr char kHex[] = "0123456789abcdef";
    // The entry at index 0 marks the table as bytes, since the elements of a plain list start at
    // index 1. The bytes 0A FF give {[0] = "bytes", "0aff"}.
    out += "{[0] = \"bytes\", \"";
    const uint8_t* data = bytes.Bytes();
    for (size_t i = 0; i < bytes.Count(); ++i) {
        out += kHex[data[i] >> 4];
        out += kHex[data[i] & 0x0F];
    }
    out += "\"}";
}

void appendArrayLiteral(std::string& out, const ValueArray& array, ELiteralLayout layout, int depth)
{
    // The marker is needed because {} already stands for an empty dictionary.
    if (array.IsEmpty()) {
        out += "{[0] = \"array\"}";
        return;
    }
    // Only a direct array or dictionary element breaks the array over lines, so a list of numbers
    // stays on one line even in the Indented layout.
    bool multiLine = false;
    if (layout == ELiteralLayout::Indented) {
        for (const Value& element : array) {
            if (isTable(element)) {
                multiLine = true;
                break;
            }
        }
    }
    if (!multiLine) {
        out += '{';
        bool first = true;
        for (const Value& element : array) {
            if (!first)
                out += ", ";
            first = false;
            // Passing Compact is right for both layouts: under Indented the scan above has shown
            // that no element is an array or dictionary.
            appendLiteral(out, element, ELiteralLayout::Compact, depth + 1);
        }
        out += '}';
        return;
    }
    out += "{\n";
    for (const Value& element : array) {
        appendIndent(out, depth + 1);
        appendLiteral(out, element, layout, depth + 1);
        out += ",\n";
    }
    appendIndent(out, depth);
    out += '}';
}

// Nothing is sorted here, so the key order of the output rests on the order in which Dictionary
// iterates.
void appendDictionaryLiteral(std::string& out, const Dictionary& dictionary, ELiteralLayout layout, int depth)
{
    if (dictionary.IsEmpty()) {
        out += "{}";
        return;
    }
    if (layout == ELiteralLayout::Compact) {
        out += '{';
        bool first = true;
        for (const Dictionary::Entry& entry : dictionary) {
            if (!first)
                out += ", ";
            first = false;
            appendKeyText(out, entry.first);
            out += " = ";
            appendLiteral(out, entry.second, layout, depth + 1);
        }
        out += '}';
        return;
    }
    // The opening brace gets no indent because the caller has already started the line. At depth 1
    // the entries are indented by four spaces and the closing brace by two. Lua accepts the comma
    // after the last entry.
    out += "{\n";
    for (const Dictionary::Entry& entry : dictionary) {
        appendIndent(out, depth + 1);
        appendKeyText(out, entry.first);
        out += " = ";
        appendLiteral(out, entry.second, layout, depth + 1);
        out += ",\n";
    }
    appendIndent(out, depth);
    out += '}';
}

void appendLiteral(std::string& out, const Value& value, ELiteralLayout layout, int depth)
{
    // Large enough for any 64-bit integer, which needs at most 20 characters in decimal, so the
    // results of to_chars are not checked for overflow.
    std::array<char, 32> buffer{};
    switch (value.Type()) {
    case ValueType::kInvalid:
        out += "nil";
        break;
    case ValueType::kBool:
        out += value.AsBool() ? "true" : "false";
        break;
    case ValueType::kInt: {
        const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value.AsInt());
        out.append(buffer.data(), result.ptr);
        break;
    }
    // The 0x prefix keeps unsigned values apart from signed ones in the text: 255 is written 0xff
    // here and 255 above.
    case ValueType::kUnsignedInt: {
        out += "0x";
        const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value.AsUnsignedInt(), 16);
        out.append(buffer.data(), result.ptr);
        break;
    }
    case ValueType::kDouble:
        appendDouble(out, value.AsDouble());
        break;
    case ValueType::kString:
        appendQuoted(out, value.AsStringView());
        break;
    case ValueType::kValueArray:
        appendArrayLiteral(out, value.AsValueArray(), layout, depth);
        break;
    case ValueType::kByteArray:
        appendByteArrayLiteral(out, value.AsByteArray());
        break;
    case ValueType::kDictionary:
        appendDictionaryLiteral(out, value.AsDictionary(), layout, depth);
        break;
    }
}

int tableDepth(const Value& value, int limit)
{
    // Returns min(depth, limit + 1), so the walk never goes deeper than limit.
    const ValueType type = value.Type();
    // Counts as one table because its literal is one, even when limit is already 0.
    if (type == ValueType::kByteArray)
        return 1;
    if (type != ValueType::kValueArray && type != ValueType::kDictionary)
        return 0;
    // A table at the limit counts as one without a look inside, which is where the extra 1 comes
    // from. With limit 1 and three nested arrays, the middle one is asked with limit 0 and returns
    // 1, so the outer one returns 2.
    if (limit <= 0)
        return 1;
    int deepest = 0;
    if (type == ValueType::kValueArray) {
        const ValueArray array = value.AsValueArray();
        for (const Value& element : array) {
            deepest = std::max(deepest, tableDepth(element, limit - 1));
            // An element returns at most limit here, so once that is reached the rest cannot
            // change the result.
            if (deepest >= limit)
                break;
        }
    } else {
        const Dictionary dictionary = value.AsDictionary();
        for (const Dictionary::Entry& entry : dictionary) {
            deepest = std::max(deepest, tableDepth(entry.second, limit - 1));
            if (deepest >= limit)
                break;
        }
    }
    return deepest + 1;
}

} // namespace Qov::Internal
