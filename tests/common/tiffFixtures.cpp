#include "tiffFixtures.h"

#include <QFile>

#include <algorithm>
#include <cstring>

namespace QovTest {

namespace {

// Packs the samples of pixels [x0, x0 + count) of a row (all samples, or only `plane`'s) into the
// file's bytes: high bits first below 8 bits, native 16-bit words.
void pack(const CTiffSpec& spec, const std::vector<uint16_t>& row, uint32_t x0, uint32_t count, int plane,
          std::vector<uint8_t>& out)
{
    const uint32_t perPixel = plane < 0 ? spec.samples : 1;
    const size_t values = size_t(count) * perPixel;
    const size_t bytes = spec.bits == 16 ? values * 2 : (values * spec.bits + 7) / 8;
    out.assign(bytes, 0);
    for (size_t i = 0; i < values; ++i) {
        const size_t pixel = x0 + i / perPixel;
        const size_t sample = plane < 0 ? i % perPixel : size_t(plane);
        const uint16_t value = row[pixel * spec.samples + sample];
        if (spec.bits == 16) {
            std::memcpy(out.data() + i * 2, &value, 2);
        } else if (spec.bits == 8) {
            out[i] = uint8_t(value);
        } else {
            const size_t bit = i * spec.bits;
            out[bit / 8] |= uint8_t(value << (8 - spec.bits - bit % 8));
        }
    }
}

bool writeDirectory(TIFF* tiff, const CTiffDirectory& directory)
{
    const CTiffSpec& spec = directory.spec;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, spec.width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, spec.height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, spec.bits);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, spec.samples);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, spec.photometric);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, spec.compression);
    if (spec.compression == COMPRESSION_ADOBE_DEFLATE) {
        TIFFSetField(tiff, TIFFTAG_ZIPQUALITY, 1);
    }
    if (spec.compression == COMPRESSION_JPEG) {
        // The rows given are RGB; libjpeg makes the YCbCr samples.
        TIFFSetField(tiff, TIFFTAG_JPEGQUALITY, 95);
        if (spec.photometric == PHOTOMETRIC_YCBCR)
            TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    }
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, spec.planar ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    if (spec.samples == 4 && spec.photometric == PHOTOMETRIC_SEPARATED) {
        TIFFSetField(tiff, TIFFTAG_INKSET, INKSET_CMYK);
    } else if (spec.samples > 3 || (spec.samples == 2 && spec.photometric != PHOTOMETRIC_RGB)) {
        const uint16_t extra[1] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    if (!spec.colormap.empty()) {
        const size_t entries = size_t(1) << spec.bits;
        std::vector<uint16_t> map = spec.colormap;
        map.resize(entries * 3, 0);
        TIFFSetField(tiff, TIFFTAG_COLORMAP, map.data(), map.data() + entries, map.data() + 2 * entries);
    }
    if (spec.subfileType) {
        TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, spec.subfileType);
    }
    const int planes = spec.planar ? spec.samples : 1;
    std::vector<uint16_t> row(size_t(spec.width) * spec.samples);
    std::vector<uint8_t> packed;
    if (spec.tileSide == 0) {
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, spec.rowsPerStrip ? spec.rowsPerStrip : spec.height);
        for (int plane = 0; plane < planes; ++plane) {
            for (uint32_t y = 0; y < spec.height; ++y) {
                directory.rows(y, row);
                pack(spec, row, 0, spec.width, spec.planar ? plane : -1, packed);
                if (TIFFWriteScanline(tiff, packed.data(), y, uint16_t(plane)) < 0) {
                    return false;
                }
            }
        }
        return TIFFWriteDirectory(tiff) != 0;
    }
    const uint32_t side = spec.tileSide;
    TIFFSetField(tiff, TIFFTAG_TILEWIDTH, side);
    TIFFSetField(tiff, TIFFTAG_TILELENGTH, side);
    std::vector<std::vector<uint16_t>> band(side, std::vector<uint16_t>(row.size()));
    std::vector<uint8_t> tile(size_t(TIFFTileSize(tiff)));
    const size_t tileRowBytes = size_t(TIFFTileRowSize(tiff));
    for (uint32_t ty = 0; ty < spec.height; ty += side) {
        for (uint32_t y = 0; y < side; ++y) {
            if (ty + y < spec.height) {
                directory.rows(ty + y, band[y]);
            } else {
                std::fill(band[y].begin(), band[y].end(), 0);
            }
        }
        for (uint32_t tx = 0; tx < spec.width; tx += side) {
            const uint32_t count = std::min(side, spec.width - tx);
            for (int plane = 0; plane < planes; ++plane) {
                std::fill(tile.begin(), tile.end(), 0);
                for (uint32_t y = 0; y < side && (y + 1) * tileRowBytes <= tile.size(); ++y) {
                    pack(spec, band[y], tx, count, spec.planar ? plane : -1, packed);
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

bool writeTiff(const QString& path, const CTiffSpec& spec, const CTiffRowFunction& rows)
{
    return writeTiff(path, {CTiffDirectory{spec, rows}});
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
    auto entry = [&](uint16_t tag, uint16_t type, uint32_t value) {
        u16(tag);
        u16(type);
        u32(1);
        u32(value);
    };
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

} // namespace QovTest
