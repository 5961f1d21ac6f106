/*
 * Builds the lines of a Lua table describing an external editor. Texts pass through the escaping
 * function and are quoted, while the resolution is inserted bare, as a number.
 */
#include "presetText.h"

#include <cstdio>

namespace LrPresetScribe {

std::string luaQuotedBody(std::string_view raw)
{
    std::string out;
    out.reserve(raw.size());
    for (const char c : raw) {
        // Where char is signed, bytes from 0x80 would compare below 0x20; the cast lets UTF-8
        // through unchanged.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\' || c == '"') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte == 0x7F) {
            // Lua reads up to three decimal digits, so the padding matters: a newline before "1"
            // becomes \0101, while \101 would mean "e".
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\%03u", static_cast<unsigned>(byte));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

bool isValidDpi(std::string_view dpi)
{
    // Five digits at most keep the sum below 100000, so it cannot overflow before the range test.
    if (dpi.empty() || dpi.size() > 5 || dpi.front() == '0')
        return false;
    unsigned value = 0;
    for (const char c : dpi) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return value <= 65535;
}

// The resolution is not checked here; callers need to pass one that isValidDpi accepts.
std::vector<std::string> presetLines(const SPresetValues& values)
{
    const auto quoted = [](std::string_view raw) { return "\"" + luaQuotedBody(raw) + "\""; };
    return {
        "s = {\n",
        "\tid = " + quoted(values.uid) + ",\n",
        "\tinternalName = " + quoted(values.internalName) + ",\n",
        "\ttitle = " + quoted(values.title) + ",\n",
        "\ttype = \"ExternalEditor\",\n",
        "\tvalue = {\n",
        "\t\texternalEditingFormat = " + quoted(values.format) + ",\n",
        "\t\texternalEditingFormat_dpi = " + values.dpi + ",\n",
        "\t\texternalEditorFullPath = " + quoted(values.editorPath) + ",\n",
        "\t},\n",
        "\tversion = 0,\n",
        "}\n",
    };
}

} // namespace LrPresetScribe
