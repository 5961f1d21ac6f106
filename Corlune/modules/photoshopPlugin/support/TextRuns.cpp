/*
 * Walks the text once, decoding a character at a time, and starts a new run whenever the chosen
 * face changes. Neighbouring runs therefore differ in face, and joining all runs gives back the
 * input byte for byte.
 */
#include "TextRuns.h"

namespace QovPhotoshopPlugin {

namespace {

// The character at `at` and its length in bytes; length 0 for a byte that
// starts no well-formed sequence.
std::pair<char32_t, size_t> decodeUtf8(const std::string& text, size_t at)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return {lead, 1};
    const size_t length = lead >= 0xf0 && lead <= 0xf4 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc2 && lead < 0xe0 ? 2 : 0;
    if (length == 0 || at + length > text.size())
        return {0, 0};
    // Keeps the lead byte's payload bits: 0x1f, 0x0f or 0x07 for lengths 2, 3 and 4. For e3 81 82
    // the value goes 0x3, 0xc1, 0x3042.
    char32_t character = lead & (0x7f >> length);
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xc0) != 0x80)
            return {0, 0};
        character = (character << 6) | (byte(at + i) & 0x3f);
    }
    // Indexed by length: a smaller value was encoded too long, as e0 80 80 is for 0.
    constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (character < kShortest[length] || character > 0x10ffff || (character >= 0xd800 && character <= 0xdfff))
        return {0, 0};
    return {character, length};
}

} // namespace

std::vector<STextRun> splitTextRuns(const std::string& text, const std::function<bool(char32_t)>& latinHas,
                                    const std::function<bool(char32_t)>& wideHas)
{
    std::vector<STextRun> runs;
    for (size_t at = 0; at < text.size();) {
        const auto [character, length] = decodeUtf8(text, at);
        // Taking one byte after a failed decode keeps the loop moving.
        const size_t taken = length > 0 ? length : 1;
        const bool wide = length > 0 && !latinHas(character) && wideHas(character);
        if (runs.empty() || runs.back().wide != wide)
            runs.push_back({wide, std::string()});
        runs.back().text.append(text, at, taken);
        at += taken;
    }
    return runs;
}

} // namespace QovPhotoshopPlugin
