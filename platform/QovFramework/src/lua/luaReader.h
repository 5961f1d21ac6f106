#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace Qov {
class Value;

namespace Internal {

// Parses a whole text of assignments (see LuaSerializer). On success result
// holds the value last assigned to wantedName, or stays null when the name is
// not assigned. On failure returns false with a message "line N: ...".
bool parseAssignments(std::string_view text, std::string_view wantedName, std::unique_ptr<Value>& result,
                      std::string& error);

// Parses one whole literal (white space and comments around it allowed).
bool parseLiteral(std::string_view text, Value& result, std::string& error);

} // namespace Internal
} // namespace Qov
