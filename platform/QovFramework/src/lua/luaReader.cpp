/*
 * Reads a data-only subset of Lua: literals, tables and plain assignments, with nothing executed.
 * Both entry points build a parser over the caller's text, which it views without owning, and a
 * single cursor moves forward through nested parse methods; only two lookaheads set it back. Each
 * parse method returns false on failure and its callers pass that up at once, so the first message
 * recorded is the one reported. Depth and value counts are shared by the whole parse, which makes
 * a parser good for one text.
 */
#include "luaReader.h"

#include "luaText.h"

#include <Qov/LuaSerializer.h>
#include <Qov/Value.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

namespace Qov::Internal {

namespace {

// Plain ASCII ranges keep names independent of the locale: a byte above 0x7F never starts or
// continues a name.
bool isNameStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isNameChar(char c)
{
    return isNameStart(c) || isDigit(c);
}

// Anything but a hexadecimal digit gives -1, including the '\0' that peekAt returns past the end,
// so callers can test a digit without a separate end check.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

void appendUtf8(std::string& out, uint32_t code)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// Recursive-descent parser of the data dialect. Recursion is bounded by
// LuaSerializer::kMaxDepth, the number of values by kMaxValues.
class CLuaParser
{
public:
    explicit CLuaParser(std::string_view text)
        : m_text(text)
    {
    }

    // Values of other names are parsed in full too, so an error anywhere in the text fails the
    // read. The last assignment to the wanted name wins, because each match replaces result: for
    // "a = 1; a = 2" and the name a, result ends as 2.
    bool parseAssignments(std::string_view wantedName, std::unique_ptr<Value>& result)
    {
        // A byte-order mark that an editor put before a hand-written file.
        if (m_text.substr(0, 3) == "\xEF\xBB\xBF")
            m_pos = 3;
        while (true) {
            if (!skipSpace())
                return false;
            if (atEnd())
                return true;
            if (peek() == ';') {
                ++m_pos;
                continue;
            }
            std::string_view name = readName();
            if (name.empty())
                return fail("expected a variable name");
            if (name == "local") {
                if (!skipSpace())
                    return false;
                name = readName();
                if (name.empty())
                    return fail("expected a variable name after 'local'");
            }
            if (isReservedWord(name))
                return fail("'" + std::string(name) + "' is a reserved word, not a variable name");
            if (!skipSpace())
                return false;
            // A second '=' makes it a comparison, not an assignment. The tests below only choose
            // the message: "f(" and "f{" are reported as calls, "a.b" and "a[" as targets that are
            // not plain variables.
            if (atEnd() || peek() != '=' || peekAt(1) == '=') {
                if (!atEnd() && (peek() == '(' || peek() == '"' || peek() == '\'' || peek() == '{'))
                    return fail("function calls are not allowed");
                if (!atEnd() && (peek() == '.' || peek() == ':' || peek() == '['))
                    return fail("only plain variables can be assigned");
                return fail("expected '=' after '" + std::string(name) + "'");
            }
            ++m_pos;
            Value value;
            if (!parseValue(value))
                return false;
            if (!checkAfterValue())
                return false;
            if (name == wantedName)
                result = std::make_unique<Value>(std::move(value));
        }
    }

    bool parseSingleLiteral(Value& result)
    {
        if (!parseValue(result))
            return false;
        if (!skipSpace())
            return false;
        if (!atEnd())
            return fail("unexpected text after the value");
        return true;
    }

    const std::string& error() const { return m_error; }

private:
    bool atEnd() const { return m_pos >= m_text.size(); }
    // Has no bounds check: callers must have ruled out atEnd() first. peekAt is the one that may
    // look past the end, where it gives '\0'.
    char peek() const { return m_text[m_pos]; }
    char peekAt(size_t offset) const { return m_pos + offset < m_text.size() ? m_text[m_pos + offset] : '\0'; }

    bool fail(const std::string& message)
    {
        if (m_error.empty())
            m_error = "line " + std::to_string(m_line) + ": " + message;
        return false;
    }

    // c must already be consumed, so that peekAt(0) is the character after it. For "\n\n" the two
    // characters are equal, so the second is left for the next call and counts as a line of its
    // own.
    void newLine(char c)
    {
        // "\r\n" and "\n\r" count as one line break.
        ++m_line;
        const char next = peekAt(0);
        if ((next == '\n' || next == '\r') && next != c)
            ++m_pos;
    }

    // Length of the long bracket opening at m_pos ("[", "=" * level, "["),
    // or -1 when there is none.
    int longBracketLevel() const
    {
        if (atEnd() || peek() != '[')
            return -1;
        size_t i = 1;
        while (peekAt(i) == '=')
            ++i;
        // "[[" gives 0 and "[==[" gives 2, as i stops at 1 and 3. "[=" without a second '[' gives
        // -1.
        return peekAt(i) == '[' ? static_cast<int>(i - 1) : -1;
    }

    // Reads a long bracket whose opening is at m_pos; content gets the text
    // between the brackets (a first line break is dropped, as in Lua).
    bool readLongBracket(int level, std::string* content)
    {
        m_pos += static_cast<size_t>(level) + 2;
        if (!atEnd() && (peek() == '\n' || peek() == '\r')) {
            const char c = peek();
            ++m_pos;
            newLine(c);
        }
        while (!atEnd()) {
            const char c = peek();
            if (c == ']') {
                size_t i = 1;
                while (peekAt(i) == '=')
                    ++i;
                // Only a closing with the same number of '=' ends the text. On a mismatch a single
                // ']' is consumed, because the next one may begin the true closing: at level 2,
                // "]=]==]" first fails with one '=', then matches from its second ']'.
                if (static_cast<int>(i - 1) == level && peekAt(i) == ']') {
                    m_pos += i + 1;
                    return true;
                }
            }
            ++m_pos;
            if (c == '\n' || c == '\r') {
                newLine(c);
                if (content)
                    *content += '\n';
            } else if (content) {
                *content += c;
            }
        }
        return fail("unfinished long string or comment");
    }

    // Skips white space and comments; false only for an unfinished comment.
    bool skipSpace()
    {
        while (!atEnd()) {
            const char c = peek();
            if (c == '\n' || c == '\r') {
                ++m_pos;
                newLine(c);
            } else if (c == ' ' || c == '\t' || c == '\f' || c == '\v') {
                ++m_pos;
            } else if (c == '-' && peekAt(1) == '-') {
                m_pos += 2;
                const int level = longBracketLevel();
                if (level >= 0) {
                    if (!readLongBracket(level, nullptr))
                        return false;
                } else {
                    // Stops before the line break, so that the outer loop consumes it and counts
                    // the line.
                    while (!atEnd() && peek() != '\n' && peek() != '\r')
                        ++m_pos;
                }
            } else {
                break;
            }
        }
        return true;
    }

    std::string_view readName()
    {
        if (atEnd() || !isNameStart(peek()))
            return {};
        const size_t start = m_pos;
        while (!atEnd() && isNameChar(peek()))
            ++m_pos;
        return m_text.substr(start, m_pos - start);
    }

    // After a top-level value: the next statement, ';' or the end.
    bool checkAfterValue()
    {
        if (!skipSpace())
            return false;
        // Statements need no separator, so a name may follow directly, as in "a = 1 b = 2".
        // Whether that name really begins an assignment is decided by the loop in
        // parseAssignments.
        if (atEnd() || peek() == ';' || isNameStart(peek()))
            return true;
        if (peek() == '(' || peek() == '"' || peek() == '\'' || peek() == '{')
            return fail("function calls are not allowed");
        return fail("expressions are not allowed, only literal values");
    }

    bool countValue()
    {
        // Counted once per value, with tables, their elements and [0] tags included, and before
        // the value is built, so the limit also bounds how much is stored.
        if (++m_valueCount > LuaSerializer::kMaxValues)
            return fail("more than " + std::to_string(LuaSerializer::kMaxValues) + " values");
        return true;
    }

    // Picks the literal by its first character and assigns out just before returning true, so out
    // is untouched on failure.
    bool parseValue(Value& out)
    {
        if (!skipSpace())
            return false;
        if (atEnd())
            return fail("unexpected end of text, a value is missing");
        if (!countValue())
            return false;
        const char c = peek();
        if (c == '{')
            return parseTable(out);
        if (c == '"' || c == '\'') {
            std::string text;
            if (!parseShortString(text))
                return false;
            out = Value(std::move(text));
            return true;
        }
        if (c == '[') {
            const int level = longBracketLevel();
            if (level < 0)
                return fail("unexpected '['");
            std::string text;
            if (!readLongBracket(level, &text))
                return false;
            out = Value(std::move(text));
            return true;
        }
        if (c == '-') {
            // The sign may stand apart from its number, as in "- 5". A "--" cannot reach this
            // point, since the skipSpace above took it as a comment.
            ++m_pos;
            if (!skipSpace())
                return false;
            if (atEnd() || !(isDigit(peek()) || (peek() == '.' && isDigit(peekAt(1)))))
                return fail("'-' must be followed by a number");
            return parseNumber(true, out);
        }
        if (isDigit(c) || (c == '.' && isDigit(peekAt(1))))
            return parseNumber(false, out);
        if (isNameStart(c)) {
            const std::string_view name = readName();
            if (name == "true") {
                out = Value(true);
                return true;
            }
            if (name == "false") {
                out = Value(false);
                return true;
            }
            if (name == "nil") {
                out = Value();
                return true;
            }
            return fail("'" + std::string(name)
                        + "' is not a value: variables, expressions and function calls are not allowed");
        }
        return fail(std::string("unexpected character '") + c + "'");
    }

    bool parseShortString(std::string& out)
    {
        const char quote = peek();
        ++m_pos;
        while (true) {
            if (atEnd())
                return fail("unfinished string");
            const char c = peek();
            if (c == quote) {
                ++m_pos;
                return true;
            }
            // A raw line break ends the string in error; a string goes over lines only with a
            // backslash before the break, with \z, or as a long bracket.
            if (c == '\n' || c == '\r')
                return fail("unfinished string");
            ++m_pos;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (atEnd())
                return fail("unfinished string");
            const char e = peek();
            ++m_pos;
            switch (e) {
            case 'a':
                out += '\a';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'v':
                out += '\v';
                break;
            case '\\':
                out += '\\';
                break;
            case '"':
                out += '"';
                break;
            case '\'':
                out += '\'';
                break;
            case '\n':
            case '\r':
                newLine(e);
                out += '\n';
                break;
            case 'x': {
                const int hi = hexDigit(peekAt(0));
                const int lo = hexDigit(peekAt(1));
                if (hi < 0 || lo < 0)
                    return fail("\\x needs two hexadecimal digits");
                m_pos += 2;
                out += char(hi * 16 + lo);
                break;
            }
            case 'z':
                // Drops the white space after \z, line breaks included, while still counting
                // lines, so "a\z   b" reads as "ab".
                while (!atEnd()
                       && (peek() == ' ' || peek() == '\t' || peek() == '\f' || peek() == '\v' || peek() == '\n'
                           || peek() == '\r')) {
                    const char s = peek();
                    ++m_pos;
                    if (s == '\n' || s == '\r')
                        newLine(s);
                }
                break;
            case 'u': {
                if (peekAt(0) != '{')
                    return fail("\\u needs '{'");
                ++m_pos;
                uint32_t code = 0;
                int digits = 0;
                while (!atEnd() && hexDigit(peek()) >= 0) {
                    code = code * 16 + static_cast<uint32_t>(hexDigit(peek()));
                    ++m_pos;
                    // Tested after each digit: code was at most 0x10FFFF before, so times 16 it
                    // still fits 32 bits and cannot wrap past the limit. The digit count stops
                    // endless leading zeros, which the value test would let through.
                    if (++digits > 8 || code > 0x10FFFF)
                        return fail("\\u code point out of range");
                }
                if (digits == 0 || atEnd() || peek() != '}')
                    return fail("malformed \\u escape");
                ++m_pos;
                appendUtf8(out, code);
                break;
            }
            default:
                if (isDigit(e)) {
                    // Takes up to three digits, the first already in e. "\0651" gives 65 and then
                    // the plain character '1'; "\300" gives 300 and is refused, as the result has
                    // to fit one byte.
                    int code = e - '0';
                    for (int k = 0; k < 2 && !atEnd() && isDigit(peek()); ++k) {
                        code = code * 10 + (peek() - '0');
                        ++m_pos;
                    }
                    if (code > 255)
                        return fail("decimal escape too large");
                    out += char(code);
                    break;
                }
                return fail(std::string("invalid escape sequence '\\") + e + "'");
            }
        }
    }

    // Expects the cursor on a digit, or on '.' before a digit, with any sign already consumed and
    // passed as negative. Hexadecimal becomes uint32_t; plain decimal integers take the first type
    // that fits in the order int32_t, uint32_t, double; a decimal with a dot or exponent becomes a
    // double.
    bool parseNumber(bool negative, Value& out)
    {
        const size_t start = m_pos;
        if (peek() == '0' && (peekAt(1) == 'x' || peekAt(1) == 'X')) {
            m_pos += 2;
            uint64_t value = 0;
            int digits = 0;
            while (!atEnd() && hexDigit(peek()) >= 0) {
                value = value * 16 + static_cast<uint64_t>(hexDigit(peek()));
                ++m_pos;
                // The check follows every digit, so value is at most 0xFFFFFFFF before the next
                // step and 64 bits suffice however many digits follow. Leading zeros are free.
                if (value > 0xFFFFFFFFull)
                    return fail("hexadecimal number out of the unsigned 32-bit range");
                ++digits;
            }
            if (digits == 0)
                return fail("malformed number");
            if (!atEnd() && (isNameChar(peek()) || peek() == '.'))
                return fail("malformed number (hexadecimal fractions and exponents are not supported)");
            if (negative)
                return fail("negative hexadecimal numbers are not supported");
            // Stays unsigned even when it is small: 0x10 becomes the uint32_t 16, while a decimal
            // 16 becomes an int32_t.
            out = Value(static_cast<uint32_t>(value));
            return true;
        }

        std::string_view intDigits;
        std::string_view fracDigits;
        bool hasDot = false;
        bool hasExponent = false;
        size_t digitStart = m_pos;
        while (!atEnd() && isDigit(peek()))
            ++m_pos;
        intDigits = m_text.substr(digitStart, m_pos - digitStart);
        if (!atEnd() && peek() == '.') {
            hasDot = true;
            ++m_pos;
            digitStart = m_pos;
            while (!atEnd() && isDigit(peek()))
                ++m_pos;
            fracDigits = m_text.substr(digitStart, m_pos - digitStart);
        }
        if (intDigits.empty() && fracDigits.empty())
            return fail("malformed number");
        std::string_view exponentText;
        if (!atEnd() && (peek() == 'e' || peek() == 'E')) {
            hasExponent = true;
            ++m_pos;
            const size_t exponentStart = m_pos;
            if (!atEnd() && (peek() == '+' || peek() == '-'))
                ++m_pos;
            const size_t exponentDigits = m_pos;
            while (!atEnd() && isDigit(peek()))
                ++m_pos;
            if (m_pos == exponentDigits)
                return fail("malformed number");
            exponentText = m_text.substr(exponentStart, m_pos - exponentStart);
        }
        // Without this test a number could run straight into a name: "a = 12b = 3" would stop
        // after 12 and pass as two assignments.
        if (!atEnd() && (isNameChar(peek()) || peek() == '.'))
            return fail("malformed number");

        if (!hasDot && !hasExponent) {
            // "0/0" is how NaN is written.
            if (intDigits == "0") {
                // The '/' may stand after spaces, comments or line breaks, so finding it needs a
                // lookahead. If it is missing, position and line are both put back; with m_line
                // left advanced, the next skipSpace would cross the same line breaks and count
                // them twice.
                const size_t afterZero = m_pos;
                const int lineAfterZero = m_line;
                if (!skipSpace())
                    return false;
                if (!atEnd() && peek() == '/') {
                    ++m_pos;
                    if (!skipSpace())
                        return false;
                    // Just a lone 0 may follow, so "0/01", "0/0x1" and "0/0.5" are refused along
                    // with "0/1". A sign in front is accepted and the result is still NaN.
                    if (atEnd() || peek() != '0' || isNameChar(peekAt(1)) || peekAt(1) == '.')
                        return fail("expressions are not allowed, only literal values (0/0 for NaN)");
                    ++m_pos;
                    out = Value(std::numeric_limits<double>::quiet_NaN());
                    return true;
                }
                m_pos = afterZero;
                m_line = lineAfterZero;
            }
            uint64_t magnitude = 0;
            const auto parsed = std::from_chars(intDigits.data(), intDigits.data() + intDigits.size(), magnitude);
            if (parsed.ec == std::errc()) {
                // The negative range reaches one further, to 2147483648. The negation is done in
                // 64 bits, because +2147483648 does not fit int32_t.
                if (negative && magnitude <= 2147483648ull) {
                    out = Value(static_cast<int32_t>(-static_cast<int64_t>(magnitude)));
                    return true;
                }
                if (!negative && magnitude <= 2147483647ull) {
                    out = Value(static_cast<int32_t>(magnitude));
                    return true;
                }
                // 2147483648 to 4294967295 land here as uint32_t; 4294967296 and -2147483649 fall
                // through to the double below, as do numbers with too many digits even for
                // uint64_t.
                if (!negative && magnitude <= 0xFFFFFFFFull) {
                    out = Value(static_cast<uint32_t>(magnitude));
                    return true;
                }
            }
            // Too large for 32 bits: a double, as in Lua.
        }

        // Normalised form for from_chars: sign, digits, ".", digits, exponent.
        std::string normalised;
        normalised.reserve(m_pos - start + 4);
        if (negative)
            normalised += '-';
        // An empty side gets a 0, so ".5" becomes "0.5" and "5." becomes "5.0".
        normalised += intDigits.empty() ? std::string_view("0") : intDigits;
        if (hasDot) {
            normalised += '.';
            normalised += fracDigits.empty() ? std::string_view("0") : fracDigits;
        }
        if (hasExponent) {
            normalised += 'e';
            normalised += exponentText;
        }
        double value = 0.0;
        const auto parsed = std::from_chars(normalised.data(), normalised.data() + normalised.size(), value);
        // from_chars leaves value unchanged when the result is out of range and does not tell
        // overflow from underflow, so the size is worked out from the digits: 1e400 gives
        // infinity, 1e-400 gives 0. The sign was part of the text and has to be applied by hand
        // here.
        if (parsed.ec == std::errc::result_out_of_range) {
            value = magnitudeExponent(intDigits, fracDigits, exponentText) > 0 ? std::numeric_limits<double>::infinity()
                                                                               : 0.0;
            if (negative)
                value = -value;
        } else if (parsed.ec != std::errc() || parsed.ptr != normalised.data() + normalised.size()) {
            return fail("malformed number");
        }
        out = Value(value);
        return true;
    }

    // Decimal exponent of the first non-zero digit of a number that does not
    // fit a double: positive means it overflowed, otherwise it underflowed.
    static int64_t magnitudeExponent(std::string_view intDigits, std::string_view fracDigits,
                                     std::string_view exponentText)
    {
        int64_t exponent = 0;
        bool negativeExponent = false;
        // The exponent stops growing at ten digits, which is far beyond a double's range and keeps
        // the sums below inside int64_t.
        for (char c : exponentText) {
            if (c == '-')
                negativeExponent = true;
            else if (isDigit(c) && exponent < 1000000000)
                exponent = exponent * 10 + (c - '0');
        }
        if (negativeExponent)
            exponent = -exponent;
        const size_t firstNonZero = intDigits.find_first_not_of('0');
        // The integer digits from the first non-zero one on give the place value: for "0012e400"
        // two digits remain, so 2 + 400 = 402, an overflow.
        if (firstNonZero != std::string_view::npos)
            return static_cast<int64_t>(intDigits.size() - firstNonZero) + exponent;
        const size_t fracNonZero = fracDigits.find_first_not_of('0');
        if (fracNonZero == std::string_view::npos)
            return std::numeric_limits<int32_t>::min(); // zero
        // Each zero after the dot lowers the exponent by one: "0.001e-400" has two, so -400 - 2 =
        // -402, an underflow.
        return exponent - static_cast<int64_t>(fracNonZero);
    }

    // Collects keyed and positional fields apart and leaves it to finishTable to choose the type,
    // so a [0] tag may stand anywhere in the table. m_depth is lowered only when '}' was found,
    // which suffices because any failure ends the parse.
    bool parseTable(Value& out)
    {
        ++m_pos; // '{'
        if (++m_depth > LuaSerializer::kMaxDepth)
            return fail("tables nested deeper than " + std::to_string(LuaSerializer::kMaxDepth) + " levels");
        std::vector<Dictionary::Entry> entries;
        ValueArray positional;
        std::string tag;
        while (true) {
            if (!skipSpace())
                return false;
            if (atEnd())
                return fail("unfinished table, '}' is missing");
            if (peek() == '}') {
                ++m_pos;
                break;
            }
            // "[[text]]" is a long string and so a positional value; any other '[' opens a key.
            if (peek() == '[' && longBracketLevel() < 0) {
                if (!parseBracketField(entries, tag))
                    return false;
            } else if (isNameStart(peek())) {
                // A name may be a key or one of the words true, false and nil, and only a
                // following '=' tells which. Without it the cursor and line go back and parseValue
                // reads the word again, as for both fields of "{true, false}". readName counts
                // nothing, so the value is still counted once.
                const size_t namePos = m_pos;
                const int nameLine = m_line;
                const std::string_view name = readName();
                if (!skipSpace())
                    return false;
                if (!atEnd() && peek() == '=' && peekAt(1) != '=') {
                    if (isReservedWord(name))
                        return fail("'" + std::string(name) + "' is a reserved word, write [\"" + std::string(name)
                                    + "\"] as the key");
                    ++m_pos;
                    Value value;
                    if (!parseValue(value))
                        return false;
                    entries.emplace_back(std::string(name), std::move(value));
                } else {
                    m_pos = namePos;
                    m_line = nameLine;
                    Value value;
                    if (!parseValue(value))
                        return false;
                    positional.Append(std::move(value));
                }
            } else {
                Value value;
                if (!parseValue(value))
                    return false;
                positional.Append(std::move(value));
            }
            if (!skipSpace())
                return false;
            if (atEnd())
                return fail("unfinished table, '}' is missing");
            // A separator may also follow the last field, as in "{1, 2,}", since the loop then
            // meets '}'. In "{,}" the comma is read as a value and refused.
            if (peek() == ',' || peek() == ';')
                ++m_pos;
            else if (peek() != '}')
                return fail("expected ',' or '}' in a table (expressions are not allowed)");
        }
        --m_depth;
        return finishTable(std::move(entries), std::move(positional), tag, out);
    }

    // A field "[key] = value": a text key, or the tag [0].
    bool parseBracketField(std::vector<Dictionary::Entry>& entries, std::string& tag)
    {
        ++m_pos; // '['
        if (!skipSpace())
            return false;
        if (atEnd())
            return fail("unfinished key");
        std::string key;
        bool isTag = false;
        if (peek() == '"' || peek() == '\'') {
            if (!parseShortString(key))
                return false;
        } else if (longBracketLevel() >= 0) {
            if (!readLongBracket(longBracketLevel(), &key))
                return false;
        } else if (peek() == '0' && !isNameChar(peekAt(1)) && peekAt(1) != '.') {
            ++m_pos;
            isTag = true;
        } else {
            return fail("a key in brackets must be a quoted text (or the tag [0])");
        }
        if (!skipSpace())
            return false;
        if (atEnd() || peek() != ']')
            return fail("expected ']' after a key");
        ++m_pos;
        if (!skipSpace())
            return false;
        if (atEnd() || peek() != '=')
            return fail("expected '=' after a key");
        ++m_pos;
        Value value;
        if (!parseValue(value))
            return false;
        if (!isTag) {
            entries.emplace_back(std::move(key), std::move(value));
            return true;
        }
        // An accepted tag is never empty, so a non-empty one here means a second [0].
        if (!tag.empty())
            return fail("a table has two [0] tags");
        tag = value.AsString();
        if (tag != "array" && tag != "bytes")
            return fail("unknown table tag, expected [0] = \"array\" or \"bytes\"");
        return true;
    }

    bool finishTable(std::vector<Dictionary::Entry> entries, ValueArray positional, const std::string& tag, Value& out)
    {
        // The tag settles what the contents cannot: "{}" becomes an empty dictionary, and only
        // "{[0] = "array"}" gives an empty array.
        if (!tag.empty()) {
            if (!entries.empty())
                return fail("a tagged table cannot hold keys");
            if (tag == "array") {
                out = Value(std::move(positional));
                return true;
            }
            if (positional.Count() != 1 || positional[0].Type() != ValueType::kString)
                return fail("a byte table holds one text of hexadecimal digits");
            const std::string_view hex = positional[0].AsStringView();
            if (hex.size() % 2 != 0)
                return fail("a byte text needs an even number of hexadecimal digits");
            ByteArray bytes;
            // For an empty text data stays null and the loop below never writes. "0AFF" has four
            // digits, so two bytes: 0 * 16 + 10 = 10 and 15 * 16 + 15 = 255.
            uint8_t* data = hex.empty() ? nullptr : bytes.Resize(hex.size() / 2);
            for (size_t i = 0; i < hex.size(); i += 2) {
                const int hi = hexDigit(hex[i]);
                const int lo = hexDigit(hex[i + 1]);
                if (hi < 0 || lo < 0)
                    return fail("a byte text holds only hexadecimal digits");
                data[i / 2] = static_cast<uint8_t>(hi * 16 + lo);
            }
            out = Value(std::move(bytes));
            return true;
        }
        if (!entries.empty() && !positional.IsEmpty())
            return fail("a table cannot mix keys and positional values");
        if (!positional.IsEmpty())
            out = Value(std::move(positional));
        else
            out = Value(Dictionary::FromEntries(std::move(entries)));
        return true;
    }

    std::string_view m_text;
    size_t m_pos = 0;
    int m_line = 1;
    int m_depth = 0;
    size_t m_valueCount = 0;
    std::string m_error;
};

} // namespace

// Parses into a local pointer, so result changes only on success. The length is not checked here;
// LuaSerializer::Read does that before it calls.
bool parseAssignments(std::string_view text, std::string_view wantedName, std::unique_ptr<Value>& result,
                      std::string& error)
{
    CLuaParser parser(text);
    std::unique_ptr<Value> found;
    if (!parser.parseAssignments(wantedName, found)) {
        error = parser.error();
        return false;
    }
    result = std::move(found);
    return true;
}

// Checks the length itself, and that message carries no line number, as no parsing has begun.
bool parseLiteral(std::string_view text, Value& result, std::string& error)
{
    if (text.size() > LuaSerializer::kMaxTextBytes) {
        error = "text longer than " + std::to_string(LuaSerializer::kMaxTextBytes) + " bytes";
        return false;
    }
    CLuaParser parser(text);
    if (!parser.parseSingleLiteral(result)) {
        error = parser.error();
        return false;
    }
    return true;
}

} // namespace Qov::Internal
