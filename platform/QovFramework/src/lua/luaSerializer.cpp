/*
 * Writes a value as one "name = literal" assignment and reads one back by name through the parser.
 * Both calls clear the shared last error first, so it tells about the latest call only, and a
 * false or null result comes with a message in it.
 */
#include <Qov/LuaSerializer.h>

#include "luaReader.h"
#include "luaText.h"

namespace Qov {

LuaSerializer::LuaSerializer(LuaSyntaxMode mode)
    : m_mode(mode)
{
}

LuaSerializer::LuaSerializer(int /*mode: only the default dialect exists*/)
    : m_mode(kLuaSyntaxModeDefault)
{
}

bool LuaSerializer::IsValidName(std::string_view name)
{
    return Internal::isIdentifier(name);
}

bool LuaSerializer::Write(std::string_view name, const Value& value, std::string& outText)
{
    m_lastError.clear();
    if (!IsValidName(name)) {
        m_lastError = "'" + std::string(name) + "' is not a Lua variable name";
        return false;
    }
    // The parser stops at the same limit, so a value too deep to be read back is refused before
    // anything is written.
    if (Internal::tableDepth(value, kMaxDepth) > kMaxDepth) {
        m_lastError = "the value is nested deeper than " + std::to_string(kMaxDepth) + " tables";
        return false;
    }
    std::string text(name);
    text += " = ";
    Internal::appendLiteral(text, value, Internal::ELiteralLayout::Indented, 0);
    text += '\n';
    // Appends, so several assignments can be gathered in one text; a refused value leaves it as it
    // was.
    outText += text;
    return true;
}

std::unique_ptr<Value> LuaSerializer::Read(std::string_view name, std::string_view text)
{
    m_lastError.clear();
    if (text.size() > kMaxTextBytes) {
        m_lastError = "text of " + std::to_string(text.size()) + " bytes is longer than the limit of "
                      + std::to_string(kMaxTextBytes);
        return nullptr;
    }
    std::unique_ptr<Value> result;
    if (!Internal::parseAssignments(text, name, result, m_lastError))
        return nullptr;
    if (!result)
        m_lastError = "'" + std::string(name) + "' is not assigned in the text";
    return result;
}

} // namespace Qov
