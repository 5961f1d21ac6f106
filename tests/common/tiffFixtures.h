#pragma once

// TIFF files written with libtiff in any layout the decoders meet: strips (one strip for the whole
// picture too) or tiles, samples of 1 to 16 bits in pixels or in planes, a palette, several
// directories (a reduced image beside the picture, pages). The pixels come from a function of the
// row, so a huge picture is written band by band and never held.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <tiffio.h>
#include <vector>

namespace QovTest {

struct CTiffFormat
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t bits = 8;
    uint16_t samples = 3;
    uint16_t photometric = PHOTOMETRIC_RGB;
    uint16_t compression = COMPRESSION_NONE;
    uint32_t rowsPerStrip = 0; // 0: the whole picture in one strip
    uint32_t tileSide = 0;     // tiles of this side instead of strips
    bool planar = false;       // one plane per sample
    // Palette: the red, then green, then blue entries (1 << bits each).
    std::vector<uint16_t> colormap;
    uint32_t subfileType = 0; // FILETYPE_REDUCEDIMAGE: a reduced image of the first directory's picture
};

// Fills `row` with width x samples stored values (0 .. 2^bits - 1) of row y, pixel by pixel.
using CTiffRowFunction = std::function<void(uint32_t y, std::vector<uint16_t>& row)>;

struct CTiffDirectory
{
    CTiffFormat tiffFormat;
    CTiffRowFunction rows;
};

// Writes the directories in order; false when libtiff refuses a field or a write.
bool writeTiff(const QString& path, const std::vector<CTiffDirectory>& directories);
bool writeTiff(const QString& path, const CTiffFormat& tiffFormat, const CTiffRowFunction& rows);

// The header and only directory of a little-endian 8-bit gray TIFF of width x height in one
// strip of stripBytes at stripOffset (which may lie past the bytes given), written byte by byte:
// sizes libtiff would refuse to write, strips in a hole of a sparse file.
QByteArray handMadeGrayTiff(uint32_t width, uint32_t height, uint32_t stripOffset, uint32_t stripBytes);
// Where the strip of handMadeGrayTiff may start right after its directory.
constexpr uint32_t kHandMadeTiffDataOffset = 8 + 2 + 8 * 12 + 4;
// A handMadeGrayTiff that claims width x height pixels and holds one strip of 16 bytes: a size the
// decoders must judge before they read a row.
QByteArray tiffClaimingSize(uint32_t width, uint32_t height);

} // namespace QovTest
