#pragma once

#include <Qov/QovFrameworkExport.h>
#include <Qov/Value.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace Qov {

enum LuaSyntaxMode : int
{
    // The framework's data dialect of Lua (the only mode).
    kLuaSyntaxModeDefault = 0,
};

// Writes values as Lua assignments and reads them back.
//
// Read is a parser of data, never an interpreter: it accepts a sequence of
// assignments "name = literal" (optionally "local name = ..."; separated by
// white space or ';'; "--" comments; a leading UTF-8 byte-order mark is
// skipped), where a literal is nil, true, false, a
// number, a string (short strings with Lua's escapes, or long brackets) or a
// table constructor. Anything else (expressions, function calls, field
// access, operators) is refused.
//
// Tables map to the framework's kinds: a table of "key = value" fields
// (identifier or ["text"] keys) is a dictionary, a table of positional
// values is a value array, {[0] = "array"} is an empty value array and
// {[0] = "bytes", "<hex>"} a byte array. A decimal integer literal is an int
// when it fits 32 bits signed, else unsigned when it fits 32 bits unsigned,
// else a double; a hexadecimal literal (0x...) is unsigned; a literal with a
// fraction or an exponent is a double (1e999 is infinity, 0/0 is NaN).
//
// The parser is bounded: a text longer than kMaxTextBytes, tables nested
// deeper than kMaxDepth or more than kMaxValues values are refused, so a
// hostile text cannot exhaust the stack or the memory.
class QOVFRAMEWORK_EXPORT LuaSerializer
{
public:
    static constexpr size_t kMaxTextBytes = size_t(32) * 1024 * 1024;
    static constexpr int kMaxDepth = 64;
    static constexpr size_t kMaxValues = size_t(4) * 1024 * 1024;

    explicit LuaSerializer(LuaSyntaxMode mode = kLuaSyntaxModeDefault);
    // Any mode number other than 0 is read as mode 0.
    explicit LuaSerializer(int mode);

    // Appends "name = <value>\n" to outText. Dictionaries are written one key
    // per line in key order, so equal values give equal texts. Fails (false,
    // outText unchanged, LastError set) when name is not a Lua identifier or
    // the value is nested deeper than kMaxDepth.
    bool Write(std::string_view name, const Value& value, std::string& outText);

    // The value last assigned to name in text, or null when the name is not
    // assigned or the text is not entirely valid (LastError then says why).
    // A "name = nil" assignment gives an invalid value.
    std::unique_ptr<Value> Read(std::string_view name, std::string_view text);

    // Why the last Write or Read failed ("line N: ..."); empty after success.
    const std::string& LastError() const { return m_lastError; }

    LuaSyntaxMode Mode() const { return m_mode; }

    // True for a Lua identifier that is not a reserved word.
    static bool IsValidName(std::string_view name);

private:
    LuaSyntaxMode m_mode;
    std::string m_lastError;
};

} // namespace Qov
