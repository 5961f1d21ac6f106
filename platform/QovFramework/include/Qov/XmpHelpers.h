#pragma once

#include <Qov/QovFrameworkExport.h>

#include <cstddef>
#include <cstdint>

namespace Qov {

class Exif;

namespace XmpHelpers {

// Fills exif with EXIF data built from an XMP packet (camera, lens, dates,
// exposure, orientation), the pixel size and the ICC profile (may be null).
// False, exif unchanged, when the packet is empty or not XMP.
QOVFRAMEWORK_EXPORT bool CreateFakeExifFromBuffer(const char* xmp, size_t xmpLength, const uint8_t* icc,
                                                  size_t iccLength, int width, int height, Exif& exif);

} // namespace XmpHelpers
} // namespace Qov
