#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace Qov::Film::Detail {

// The rows of a plain pack image decoded in one pass: an 8-bit grey, RGB or
// RGBA PNG without interlacing, palette, transparency or colour chunks, its
// pixel data inflated whole by libdeflate (several times faster than zlib's
// streaming inflate for these 15 MB images) and unfiltered row by row.
struct CPlainPngRows
{
    int width = 0;
    int height = 0;
    int channels = 0; // 1 grey, 3 RGB, 4 RGBA
};

// Hands each row (width * channels values) to `row` in order. False when the
// file is not a plain PNG of at most `maxPixels` pixels or does not decode
// (bad checksum, short or long pixel data); rows may have been handed over.
bool decodePlainPngRows(const std::string& path, size_t maxPixels, CPlainPngRows& info,
                        const std::function<void(const uint8_t* row)>& row);

} // namespace Qov::Film::Detail
