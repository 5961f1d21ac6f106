#pragma once

#include <string_view>

namespace LrPresetScribe {

// True when the bytes are well-formed UTF-8: no overlong forms, no surrogates,
// nothing above U+10FFFF, no cut-off sequence. Arguments arrive as bytes on
// Linux; this stands where a wide-to-UTF-8 conversion would otherwise fail.
bool isValidUtf8(std::string_view bytes);

} // namespace LrPresetScribe
