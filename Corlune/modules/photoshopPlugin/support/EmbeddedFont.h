#pragma once

// The Open Sans Light typeface, carried inside the library: the host's
// machine need not have it installed.

#include <cstddef>
#include <cstdint>

namespace QovPhotoshopPlugin {

const uint8_t* embeddedFontData();
size_t embeddedFontSize();

} // namespace QovPhotoshopPlugin
