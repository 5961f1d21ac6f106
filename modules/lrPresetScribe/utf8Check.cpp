/*
 * Checks UTF-8 in one forward pass: the lead byte sets the sequence length and the range of the
 * second byte, and later bytes need only be continuations. Empty input is valid.
 */
#include "utf8Check.h"

namespace LrPresetScribe {

namespace {

bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

} // namespace

bool isValidUtf8(std::string_view bytes)
{
    size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        size_t length = 0;
        // The allowed range of the second byte rules out overlong forms,
        // surrogates (ED A0..BF) and code points above U+10FFFF.
        unsigned char secondMin = 0x80;
        unsigned char secondMax = 0xBF;
        // C0 and C1 could only start overlong forms, so two-byte leads begin at C2. They end up in
        // the final else with stray continuation bytes and leads above F4.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0)
                secondMin = 0xA0;
            else if (lead == 0xED)
                secondMax = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                secondMin = 0x90;
            else if (lead == 0xF4)
                secondMax = 0x8F;
        } else {
            return false;
        }
        // Must come before the read of bytes[i + 1], which a sequence cut off at the end would put
        // out of range.
        if (i + length > bytes.size())
            return false;
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        if (second < secondMin || second > secondMax)
            return false;
        // Starts at 2 because the second byte has already met its narrower range. For E2 82 AC,
        // only AC is checked here, and i then moves on by 3.
        for (size_t k = 2; k < length; ++k) {
            if (!isContinuation(static_cast<unsigned char>(bytes[i + k])))
                return false;
        }
        i += length;
    }
    return true;
}

} // namespace LrPresetScribe
