/*
 * Turns rows of 16-bit sample values into TIFF files. writeTiff() opens the file and has
 * writeDirectory() set the fields of each directory, ask the row function for its rows, and write
 * them as strips or tiles through pack(), which lays the samples out as the file stores them. A
 * second path, handMadeGrayTiff(), bypasses the library's writer and appends header and directory
 * bytes itself, so it can claim sizes and offsets that match no data. Within a directory the
 * fields must be set before the first strip or tile is written, because they fix the sizes of the
 * buffers.
 */
#include "tiffFixtures.h"

#include <QFile>

#include <algorithm>
#include <cstring>

namespace QovTest {

namespace {

// Packs the samples of pixels [x0, x0 + count) of a row (all samples, or only `plane`'s) into the
// file's bytes: high bits first below 8 bits, native 16-bit words.
void pack(const CTiffFormat& tiffFormat, const std::vector<uint16_t>& row, uint32_t x0, uint32_t count, int plane,
          std::vector<uint8_t>& out)
{
    const uint32_t perPixel = plane < 0 ? tiffFormat.samples : 1;
    const size_t values = size_t(count) * perPixel;
    // Below 8 bits the last byte is filled up: 10 one-bit samples take (10 + 7) / 8 = 2 bytes.
    const size_t bytes = tiffFormat.bits == 16 ? values * 2 : (values * tiffFormat.bits + 7) / 8;
    out.assign(bytes, 0);
    for (size_t i = 0; i < values; ++i) {
        const size_t pixel = x0 + i / perPixel;
        const size_t sample = plane < 0 ? i % perPixel : size_t(plane);
        const uint16_t value = row[pixel * tiffFormat.samples + sample];
        if (tiffFormat.bits == 16) {
            std::memcpy(out.data() + i * 2, &value, 2);
        } else if (tiffFormat.bits == 8) {
            out[i] = uint8_t(value);
        } else {
            const size_t bit = i * tiffFormat.bits;
            // With 4 bits, sample 0 is shifted by 4 into the high half and sample 1 by 0 into the
            // low half. The |= relies on the zeros set above and on values that fit in `bits`.
            out[bit / 8] |= uint8_t(value << (8 - tiffFormat.bits - bit % 8));
        }
    }
}

bool writeDirectory(TIFF* tiff, const CTiffDirectory& directory)
{
    const CTiffFormat& tiffFormat = directory.tiffFormat;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, tiffFormat.width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, tiffFormat.height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, tiffFormat.bits);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, tiffFormat.samples);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, tiffFormat.photometric);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, tiffFormat.compression);
    // libtiff knows the quality field of a codec only once that compression is set, so it comes
    // after it.
    if (tiffFormat.compression == COMPRESSION_ADOBE_DEFLATE) {
        TIFFSetField(tiff, TIFFTAG_ZIPQUALITY, 1);
    }
    if (tiffFormat.compression == COMPRESSION_JPEG) {
        // The rows given are RGB; libjpeg makes the YCbCr samples.
        TIFFSetField(tiff, TIFFTAG_JPEGQUALITY, 95);
        if (tiffFormat.photometric == PHOTOMETRIC_YCBCR)
            TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    }
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, tiffFormat.planar ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    if (tiffFormat.samples == 4 && tiffFormat.photometric == PHOTOMETRIC_SEPARATED) {
        TIFFSetField(tiff, TIFFTAG_INKSET, INKSET_CMYK);
    } else if (tiffFormat.samples > 3 || (tiffFormat.samples == 2 && tiffFormat.photometric != PHOTOMETRIC_RGB)) {
        // Reached, for example, for RGB with a fourth sample or gray with a second one: the sample
        // beyond the colours is declared as alpha not multiplied into them.
        const uint16_t extra[1] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    if (!tiffFormat.colormap.empty()) {
        const size_t entries = size_t(1) << tiffFormat.bits;
        // libtiff takes three arrays: for 8 bits, red starts at 0, green at 256 and blue at 512.
        // The resize fills a short map with zeros, so all three stay within the vector.
        std::vector<uint16_t> map = tiffFormat.colormap;
        map.resize(entries * 3, 0);
        TIFFSetField(tiff, TIFFTAG_COLORMAP, map.data(), map.data() + entries, map.data() + 2 * entries);
    }
    if (tiffFormat.subfileType) {
        TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, tiffFormat.subfileType);
    }
    const int planes = tiffFormat.planar ? tiffFormat.samples : 1;
    std::vector<uint16_t> row(size_t(tiffFormat.width) * tiffFormat.samples);
    std::vector<uint8_t> packed;
    if (tiffFormat.tileSide == 0) {
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, tiffFormat.rowsPerStrip ? tiffFormat.rowsPerStrip : tiffFormat.height);
        for (int plane = 0; plane < planes; ++plane) {
            // Planes are written one after the other, so the row function is asked for each row
            // once per plane and must give the same values each time.
            for (uint32_t y = 0; y < tiffFormat.height; ++y) {
                directory.rows(y, row);
                pack(tiffFormat, row, 0, tiffFormat.width, tiffFormat.planar ? plane : -1, packed);
                if (TIFFWriteScanline(tiff, packed.data(), y, uint16_t(plane)) < 0) {
                    return false;
                }
            }
        }
        return TIFFWriteDirectory(tiff) != 0;
    }
    const uint32_t side = tiffFormat.tileSide;
    TIFFSetField(tiff, TIFFTAG_TILEWIDTH, side);
    TIFFSetField(tiff, TIFFTAG_TILELENGTH, side);
    // Holds one row of tiles in height, so each picture row is asked for once and serves every
    // tile and plane that crosses it.
    std::vector<std::vector<uint16_t>> band(side, std::vector<uint16_t>(row.size()));
    std::vector<uint8_t> tile(size_t(TIFFTileSize(tiff)));
    const size_t tileRowBytes = size_t(TIFFTileRowSize(tiff));
    for (uint32_t ty = 0; ty < tiffFormat.height; ty += side) {
        for (uint32_t y = 0; y < side; ++y) {
            if (ty + y < tiffFormat.height) {
                directory.rows(ty + y, band[y]);
            } else {
                std::fill(band[y].begin(), band[y].end(), 0);
            }
        }
        for (uint32_t tx = 0; tx < tiffFormat.width; tx += side) {
            // A picture 100 wide with tiles of 64 has 36 pixels for its second tile; the rest of
            // that tile stays 0.
            const uint32_t count = std::min(side, tiffFormat.width - tx);
            for (int plane = 0; plane < planes; ++plane) {
                std::fill(tile.begin(), tile.end(), 0);
                for (uint32_t y = 0; y < side && (y + 1) * tileRowBytes <= tile.size(); ++y) {
                    pack(tiffFormat, band[y], tx, count, tiffFormat.planar ? plane : -1, packed);
                    std::memcpy(tile.data() + y * tileRowBytes, packed.data(), std::min(packed.size(), tileRowBytes));
                }
                if (TIFFWriteTile(tiff, tile.data(), tx, ty, 0, uint16_t(plane)) < 0) {
                    return false;
                }
            }
        }
    }
    return TIFFWriteDirectory(tiff) != 0;
}

} // namespace

bool writeTiff(const QString& path, const std::vector<CTiffDirectory>& directories)
{
    TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tiff) {
        return false;
    }
    bool ok = !directories.empty();
    for (const CTiffDirectory& directory : directories) {
        ok = ok && writeDirectory(tiff, directory);
    }
    TIFFClose(tiff);
    return ok;
}

bool writeTiff(const QString& path, const CTiffFormat& tiffFormat, const CTiffRowFunction& rows)
{
    return writeTiff(path, {CTiffDirectory{tiffFormat, rows}});
}

QByteArray handMadeGrayTiff(uint32_t width, uint32_t height, uint32_t stripOffset, uint32_t stripBytes)
{
    QByteArray bytes("II*\0", 4);
    auto u16 = [&bytes](uint16_t v) { bytes.append(char(v & 0xFF)).append(char(v >> 8)); };
    auto u32 = [&bytes](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.append(char((v >> (8 * i)) & 0xFF));
    };
    u32(8);
    const uint16_t entries = 8;
    u16(entries);
    // An entry is 12 bytes with its value in place. In little-endian order a SHORT written as 32
    // bits still has its value in the first two bytes.
    auto entry = [&](uint16_t tag, uint16_t type, uint32_t value) {
        u16(tag);
        u16(type);
        u32(1);
        u32(value);
    };
    // TIFF wants the entries in ascending tag order, and their number must match `entries`.
    entry(TIFFTAG_IMAGEWIDTH, TIFF_LONG, width);
    entry(TIFFTAG_IMAGELENGTH, TIFF_LONG, height);
    entry(TIFFTAG_BITSPERSAMPLE, TIFF_SHORT, 8);
    entry(TIFFTAG_PHOTOMETRIC, TIFF_SHORT, PHOTOMETRIC_MINISBLACK);
    entry(TIFFTAG_STRIPOFFSETS, TIFF_LONG, stripOffset);
    entry(TIFFTAG_SAMPLESPERPIXEL, TIFF_SHORT, 1);
    entry(TIFFTAG_ROWSPERSTRIP, TIFF_LONG, height);
    entry(TIFFTAG_STRIPBYTECOUNTS, TIFF_LONG, stripBytes);
    u32(0);
    return bytes;
}

QByteArray tiffClaimingSize(uint32_t width, uint32_t height)
{
    return handMadeGrayTiff(width, height, kHandMadeTiffDataOffset, 16) + QByteArray(16, '\x7f');
}

} // namespace QovTest
