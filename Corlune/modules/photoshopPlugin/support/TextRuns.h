#pragma once

// The pieces of a line of text that the plug-in windows draw each in one
// face: the Latin typeface they carry, or for the characters it lacks a
// system face (a CJK face may hold no Latin letters, and a face draws a
// character it lacks as a box).

#include <functional>
#include <string>
#include <vector>

namespace QovPhotoshopPlugin {

struct STextRun
{
    bool wide = false; // drawn in the system face
    std::string text;  // UTF-8

    bool operator==(const STextRun& other) const { return wide == other.wide && text == other.text; }
};

// Splits UTF-8 `text` into runs, in order: a character goes to the system
// face when the Latin one lacks it and the system one has it, else to the
// Latin face; a byte that is not UTF-8 stays with the Latin face.
std::vector<STextRun> splitTextRuns(const std::string& text, const std::function<bool(char32_t)>& latinHas,
                                    const std::function<bool(char32_t)>& wideHas);

} // namespace QovPhotoshopPlugin
