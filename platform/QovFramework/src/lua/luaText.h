#pragma once

#include <string>
#include <string_view>

namespace Qov {
class Value;
class ValueArray;
class ByteArray;
class Dictionary;

namespace Internal {

// How tables are laid out: Compact puts everything on one line (StringRepr),
// Indented puts each dictionary entry and each table element of an array on
// a line of its own (the Lua files we write).
enum class ELiteralLayout
{
    Compact,
    Indented
};

// Literals of the framework's Lua dialect. depth is the indentation level of
// the line the literal starts on. The output is deterministic: dictionaries
// in key order, doubles in their shortest exact form.
void appendLiteral(std::string& out, const Value& value, ELiteralLayout layout, int depth);
void appendArrayLiteral(std::string& out, const ValueArray& array, ELiteralLayout layout, int depth);
void appendDictionaryLiteral(std::string& out, const Dictionary& dictionary, ELiteralLayout layout, int depth);
void appendByteArrayLiteral(std::string& out, const ByteArray& bytes);

// A key as it stands before "=" in a table: the bare name when it is an
// identifier, else ["quoted"].
void appendKeyText(std::string& out, std::string_view key);
// A quoted string. Valid UTF-8 stays as it is; other bytes, control
// characters and quotes are escaped, so the text is valid UTF-8 and one line.
void appendQuoted(std::string& out, std::string_view text);
void appendDouble(std::string& out, double value);

// Lua identifier that is not a reserved word.
bool isIdentifier(std::string_view name);
bool isReservedWord(std::string_view name);

// Number of nested tables of value (0 for a scalar); stops counting past limit.
int tableDepth(const Value& value, int limit);

} // namespace Internal
} // namespace Qov
