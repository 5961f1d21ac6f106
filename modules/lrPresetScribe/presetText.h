#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace LrPresetScribe {

// The values of one external-editor preset, as the caller passed them (raw,
// not escaped: escaping for Lua is done here).
struct SPresetValues
{
    std::string uid;
    std::string internalName;
    std::string title;
    std::string format;
    std::string dpi;
    std::string editorPath;
};

// The text between the quotes of a Lua string literal that reads back as
// exactly these bytes. Backslash and double quote get a backslash; control
// bytes (line breaks, tabs, NUL, DEL) become \ddd with three digits, so a
// digit that follows is never read as part of the escape.
std::string luaQuotedBody(std::string_view raw);

// True for a whole decimal number from 1 to 65535 without sign, spaces or
// leading zeros: the DPI is written bare into the preset, so anything else
// would be Lua code of its own.
bool isValidDpi(std::string_view dpi);

// The twelve lines of the preset, each ending with LF, TAB indentation. For
// values without characters to escape the text is 199 bytes plus the values.
std::vector<std::string> presetLines(const SPresetValues& values);

} // namespace LrPresetScribe
