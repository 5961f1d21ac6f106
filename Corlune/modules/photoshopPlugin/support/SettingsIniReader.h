#pragma once

// A tiny reader of the settings files the main program writes (INI form):
// one value of the [General] section (or of no section). Enough for the two
// values the plug-in libraries read; no Qt in the host's process.

#include <string>

namespace QovPhotoshopPlugin {

struct SIniValue
{
    bool found = false;
    bool quoted = false; // written as "..." (text the settings store had to quote)
    std::string text;    // quotes removed, escapes \" \\ resolved
};

SIniValue readIniValue(const std::string& filePath, const std::string& key);

} // namespace QovPhotoshopPlugin
