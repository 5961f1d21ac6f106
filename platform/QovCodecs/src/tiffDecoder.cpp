// TIFF decoding from memory with libtiff. Plain layouts (gray, palette, RGB and CMYK samples, and
// JPEG-compressed YCbCr) are read row by row or tile by tile, each row decoded once: a file stored
// as one strip takes the time of any other. The rest goes through libtiff's RGBA reader in bands of
// whole strips or tiles. Either way the rows go into a CReducedImage, so a small load never holds
// the picture at full size.

#include "reducedImage.h"
#include "tiffSupport.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Qov::Codecs::Internal {

namespace {

// The RGBA reader holds a band of whole strips or tiles in 32-bit pixels; a band larger than this
// belongs to no real photo.
constexpr uint64_t kMaxRgbaBandBytes = uint64_t(512) << 20;
// Directories looked at for a reduced image the file carries beside its picture.
constexpr int kMaxDirectories = 16;

// How the samples of a directory are to be read. readLayout() chooses the kind; decodeFrom() sends
// Other to readThroughRgba() and the rest to readStrips() or readTiles(), where CRowConverter and
// putBlock() branch on it again.
enum class EKind
{
    Gray,
    Palette,
    Rgb,
    Cmyk,
    Other, // libtiff's RGBA reader
};

// What the readers need to know about one directory. The starting values are those TIFF gives to
// absent tags, and the kind stays Other until readLayout() finds a plainer one.
struct CLayout
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t bits = 1;
    uint16_t samplesPerPixel = 1;
    uint16_t sampleFormat = SAMPLEFORMAT_UINT;
    uint16_t photometric = PHOTOMETRIC_MINISBLACK;
    uint16_t planar = PLANARCONFIG_CONTIG;
    EKind kind = EKind::Other;
    // Palette entries scaled to the output's 8 bits.
    std::vector<uint8_t> palette;

    // With one sample per pixel both planar settings store the same bytes, so such a file counts
    // as interleaved.
    bool separatePlanes() const { return planar == PLANARCONFIG_SEPARATE && samplesPerPixel > 1; }
    // Samples of fewer than 8 bits are widened to 8 bits; only 16-bit files keep 16.
    uint32_t outputBits() const { return bits == 16 ? 16 : 8; }
};

// Palette entries are 16-bit; some writers store 8-bit values in them.
void readPalette(TIFF* tiff, CLayout& layout)
{
    // These arrays belong to libtiff and are valid only while this directory is current, so the
    // entries are copied into the layout.
    uint16_t* red = nullptr;
    uint16_t* green = nullptr;
    uint16_t* blue = nullptr;
    if (!TIFFGetField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue) || !red || !green || !blue) {
        // Without a colour map the indexes mean nothing here, so the file is left to the RGBA
        // reader, which accepts or refuses it.
        layout.kind = EKind::Other;
        return;
    }
    const size_t entries = size_t(1) << layout.bits;
    bool eightBit = true;
    for (size_t i = 0; i < entries && eightBit; ++i) {
        // One value of 256 or more in any channel proves a 16-bit palette. Then 65535 >> 8 gives
        // 255; in a palette whose values all lie below 256, 255 is kept as it is.
        eightBit = red[i] < 256 && green[i] < 256 && blue[i] < 256;
    }
    const int shift = eightBit ? 0 : 8;
    layout.palette.resize(entries * 3);
    for (size_t i = 0; i < entries; ++i) {
        layout.palette[i * 3] = uint8_t(red[i] >> shift);
        layout.palette[i * 3 + 1] = uint8_t(green[i] >> shift);
        layout.palette[i * 3 + 2] = uint8_t(blue[i] >> shift);
    }
}

// The layout of the current directory, and which reader decodes it.
bool readLayout(TIFF* tiff, CLayout& layout, CStatus& status)
{
    // Callers reuse the object for another directory, so nothing of the previous one, its palette
    // included, may remain.
    layout = CLayout();
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &layout.width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &layout.height);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &layout.bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &layout.samplesPerPixel);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &layout.sampleFormat);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &layout.planar);
    if (!TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &layout.photometric)) {
        // A file that does not say how its samples are meant is taken as RGB from three samples
        // up, and as gray with black at 0 below that.
        layout.photometric = layout.samplesPerPixel >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
    }
    if (!checkDimensions(layout.width, layout.height, status)) {
        return false;
    }
    // Refused before a kind is chosen, so neither the row readers nor the RGBA reader gets such
    // samples.
    if (layout.sampleFormat == SAMPLEFORMAT_IEEEFP || layout.bits > 16) {
        status = CStatus::failure(EStatusCode::Unsupported, "TIFF with " + std::to_string(layout.bits)
                                                                + "-bit or floating-point samples is not supported");
        return false;
    }
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    if (layout.photometric == PHOTOMETRIC_YCBCR && compression == COMPRESSION_JPEG && layout.bits == 8
        && layout.samplesPerPixel == 3 && !layout.separatePlanes()) {
        // libjpeg turns the samples into RGB as it decodes them.
        TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        // From here on the layout describes what libtiff will deliver, not what is stored, so the
        // RGB branch below accepts the file. Other YCbCr files match no branch and stay Other.
        layout.photometric = PHOTOMETRIC_RGB;
    }
    uint16_t inkSet = INKSET_CMYK;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_INKSET, &inkSet);
    const bool wholeBytes = layout.bits == 8 || layout.bits == 16;
    const bool unsignedSamples = layout.sampleFormat == SAMPLEFORMAT_UINT || layout.sampleFormat == SAMPLEFORMAT_VOID;
    const bool gray = layout.photometric == PHOTOMETRIC_MINISBLACK || layout.photometric == PHOTOMETRIC_MINISWHITE;
    if (!unsignedSamples) {
        layout.kind = EKind::Other;
    } else if (gray && (wholeBytes || layout.bits == 1 || layout.bits == 2 || layout.bits == 4)) {
        layout.kind = EKind::Gray;
    } else if (layout.photometric == PHOTOMETRIC_PALETTE && layout.samplesPerPixel == 1 && layout.bits <= 8) {
        layout.kind = EKind::Palette;
        // The kind is set before the call because readPalette() may turn it back to Other.
        readPalette(tiff, layout);
    } else if (layout.photometric == PHOTOMETRIC_RGB && layout.samplesPerPixel >= 3 && wholeBytes) {
        layout.kind = EKind::Rgb;
    } else if (layout.photometric == PHOTOMETRIC_SEPARATED && inkSet == INKSET_CMYK && layout.samplesPerPixel >= 4
               && wholeBytes && !layout.separatePlanes()) {
        layout.kind = EKind::Cmyk;
    }
    // Only gray and RGB have a path for separate planes in putBlock(); a layout of another kind
    // stored that way goes to the RGBA reader.
    if (layout.kind != EKind::Gray && layout.kind != EKind::Rgb && layout.separatePlanes()) {
        layout.kind = EKind::Other;
    }
    return true;
}

// Turns rows of stored samples into RGB samples of the output's depth.
class CRowConverter
{
public:
    // The converter keeps a reference, so the layout must outlive it. In separate planes a row
    // holds one sample per pixel, whatever samplesPerPixel says, hence the 1.
    explicit CRowConverter(const CLayout& layout)
        : m_layout(layout)
        , m_samples(layout.separatePlanes() ? 1 : layout.samplesPerPixel)
    {
    }

    // `count` pixels of a row of pixel-interleaved samples, from its first byte, to RGB.
    void toRgb(const uint8_t* row, uint32_t count, std::vector<uint8_t>& out) const
    {
        const size_t bytesPerSample = m_layout.outputBits() / 8;
        // The caller passes the same vector for row after row, so memory is allocated only when a
        // row needs more than the vector already holds.
        out.resize(size_t(count) * 3 * bytesPerSample);
        if (m_layout.outputBits() == 16) {
            // libtiff has already put 16-bit samples into the machine's byte order, so they can be
            // read directly.
            convert16(reinterpret_cast<const uint16_t*>(row), count, reinterpret_cast<uint16_t*>(out.data()));
        } else {
            convert8(row, count, out.data());
        }
    }

    // `count` samples of one plane, each inverted when the file stores white as 0.
    void plane(const uint8_t* row, uint32_t count, std::vector<uint8_t>& out) const
    {
        const bool invert = m_layout.photometric == PHOTOMETRIC_MINISWHITE;
        if (m_layout.outputBits() == 16) {
            out.resize(size_t(count) * 2);
            const auto* in = reinterpret_cast<const uint16_t*>(row);
            auto* samples = reinterpret_cast<uint16_t*>(out.data());
            for (uint32_t x = 0; x < count; ++x) {
                samples[x] = invert ? uint16_t(65535 - in[x]) : in[x];
            }
        } else {
            out.resize(count);
            for (uint32_t x = 0; x < count; ++x) {
                out[x] = invert ? uint8_t(255 - row[x]) : row[x];
            }
        }
    }

private:
    // The packed sample of pixel x (bits below 8, first sample of the pixel), high bits first.
    uint32_t packed(const uint8_t* row, uint32_t x) const
    {
        // For 4-bit samples, one per pixel, pixel 3 starts at bit 12: byte 1, shifted right by 8 -
        // 4 - 4 = 0 and masked with 15, which is the low half of that byte.
        const size_t bit = size_t(x) * m_samples * m_layout.bits;
        const uint32_t mask = (1u << m_layout.bits) - 1;
        return (uint32_t(row[bit / 8]) >> (8 - m_layout.bits - bit % 8)) & mask;
    }

    void convert8(const uint8_t* row, uint32_t count, uint8_t* out) const
    {
        // The largest stored value: 1 for 1 bit, 15 for 4 bits, 255 for 8 bits.
        const uint32_t maximum = (1u << std::min<uint16_t>(m_layout.bits, 8)) - 1;
        for (uint32_t x = 0; x < count; ++x) {
            uint8_t* rgb = out + size_t(x) * 3;
            const uint8_t* p = row + size_t(x) * m_samples;
            switch (m_layout.kind) {
            case EKind::Gray: {
                uint32_t v = m_layout.bits == 8 ? p[0] : packed(row, x);
                if (m_layout.photometric == PHOTOMETRIC_MINISWHITE) {
                    // Inverted within the stored range, before scaling: a 4-bit 3 becomes 12,
                    // which the next step turns into 204.
                    v = maximum - v;
                }
                // Stretches the stored range to 0..255 with rounding: a 4-bit 7 gives (1785 + 7) /
                // 15 = 119 and 15 gives 255. An 8-bit value comes out unchanged.
                rgb[0] = rgb[1] = rgb[2] = uint8_t((v * 255 + maximum / 2) / maximum);
                break;
            }
            case EKind::Palette: {
                const uint32_t index = m_layout.bits == 8 ? p[0] : packed(row, x);
                std::memcpy(rgb, m_layout.palette.data() + size_t(index) * 3, 3);
                break;
            }
            case EKind::Rgb:
                // Samples after the third, such as alpha, are dropped; p already steps over them
                // from pixel to pixel.
                std::memcpy(rgb, p, 3);
                break;
            case EKind::Cmyk: {
                // Ink is stored as coverage, so 255 - p[3] is the light the black ink lets
                // through, and it scales each colour. With cyan 55 and black 55, red is (200 * 200
                // + 127) / 255 = 157.
                const uint32_t white = 255 - p[3];
                for (int c = 0; c < 3; ++c) {
                    rgb[c] = uint8_t(((255 - p[c]) * white + 127) / 255);
                }
                break;
            }
            // Not reached from decodeFrom(), which sends this kind to the RGBA reader.
            case EKind::Other:
                break;
            }
        }
    }

    void convert16(const uint16_t* row, uint32_t count, uint16_t* out) const
    {
        for (uint32_t x = 0; x < count; ++x) {
            uint16_t* rgb = out + size_t(x) * 3;
            const uint16_t* p = row + size_t(x) * m_samples;
            if (m_layout.kind == EKind::Gray) {
                rgb[0] = rgb[1] = rgb[2] = m_layout.photometric == PHOTOMETRIC_MINISWHITE ? uint16_t(65535 - p[0])
                                                                                          : p[0];
            } else if (m_layout.kind == EKind::Cmyk) {
                // 65535 * 65535 is too large for a signed int, so the product is formed in 64
                // bits.
                const uint64_t white = 65535 - p[3];
                for (int c = 0; c < 3; ++c) {
                    rgb[c] = uint16_t(((65535 - p[c]) * white + 32767) / 65535);
                }
            } else {
                // Only RGB gets here: readLayout() accepts palettes of at most 8 bits, and Other
                // does not come to the converter.
                rgb[0] = p[0];
                rgb[1] = p[1];
                rgb[2] = p[2];
            }
        }
    }

    const CLayout& m_layout;
    uint32_t m_samples;
};

// Gives the rows of a strip or tile (`rows` rows of `rowBytes` from `block`, starting at file row y
// and column x, `count` pixels wide) of one plane to the image.
void putBlock(const CLayout& layout, const CRowConverter& converter, const uint8_t* block, tmsize_t rowBytes,
              uint32_t y, uint32_t x, uint32_t count, uint32_t rows, uint16_t plane, CReducedImage& image,
              std::vector<uint8_t>& scratch)
{
    // rowBytes is the distance between stored rows, which in a tile at the right edge covers more
    // than the `count` pixels taken from each.
    for (uint32_t r = 0; r < rows; ++r) {
        const uint8_t* row = block + size_t(r) * size_t(rowBytes);
        if (layout.separatePlanes() && layout.kind == EKind::Rgb) {
            // Each call fills one colour channel only; the pixels are complete once the reader has
            // gone through all three planes.
            converter.plane(row, count, scratch);
            image.putChannel(y + r, x, count, plane, scratch.data(), 1);
        } else if (layout.separatePlanes()) {
            // Gray in planes: the first plane is the picture.
            converter.plane(row, count, scratch);
            for (uint32_t c = 0; c < 3; ++c) {
                image.putChannel(y + r, x, count, c, scratch.data(), 1);
            }
        } else if (layout.kind == EKind::Rgb && layout.samplesPerPixel == 3) {
            // Interleaved RGB without extra samples already has the output's form, so the row is
            // passed on without a copy.
            image.putRgb(y + r, x, count, row);
        } else {
            converter.toRgb(row, count, scratch);
            image.putRgb(y + r, x, count, scratch.data());
        }
    }
}

uint16_t planesToRead(const CLayout& layout)
{
    if (!layout.separatePlanes()) {
        return 1;
    }
    // Planes after the third of an RGB file, such as alpha, are not read; of a gray file only the
    // first is.
    return layout.kind == EKind::Rgb ? 3 : 1;
}

// Strips, row by row: libtiff decodes a strip's rows in order as they are asked for, whatever the
// strip's height.
CStatus readStrips(TIFF* tiff, const CMemoryFile& file, const CLayout& layout, const CCancelCallback& cancel,
                   CReducedImage& image)
{
    const tmsize_t rowBytes = TIFFScanlineSize(tiff);
    const uint64_t samplesInRow = uint64_t(layout.width) * (layout.separatePlanes() ? 1 : layout.samplesPerPixel);
    // The converter trusts the layout for how far it reads, so the buffer, sized by libtiff, has
    // to hold that much. The sum rounds up to whole bytes: 10 samples of 1 bit need (10 + 7) / 8 =
    // 2.
    if (rowBytes <= 0 || (samplesInRow * layout.bits + 7) / 8 > uint64_t(rowBytes)) {
        return tiffCorrupt(file, "bad row size");
    }
    const CRowConverter converter(layout);
    std::vector<uint8_t> row(static_cast<size_t>(rowBytes));
    std::vector<uint8_t> scratch;
    // In separate planes every strip holds one plane, so reading a whole plane before the next
    // keeps the rows in stored order. Interleaved files pass through here once.
    for (uint16_t plane = 0; plane < planesToRead(layout); ++plane) {
        for (uint32_t y = 0; y < layout.height; ++y) {
            // Asked at the first row of each plane and then every kCancelPollRows rows. Stopping
            // leaves the caller's image alone, since decodeFrom() hands over the result only on
            // success.
            if (y % kCancelPollRows == 0 && cancelled(cancel)) {
                return cancelledStatus();
            }
            if (TIFFReadScanline(tiff, row.data(), y, plane) < 0) {
                return tiffCorrupt(file, "a row cannot be read");
            }
            putBlock(layout, converter, row.data(), rowBytes, y, 0, layout.width, 1, plane, image, scratch);
        }
    }
    return CStatus::success();
}

CStatus readTiles(TIFF* tiff, const CMemoryFile& file, const CLayout& layout, const CCancelCallback& cancel,
                  CReducedImage& image)
{
    uint32_t tileWidth = 0;
    uint32_t tileHeight = 0;
    TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tileWidth);
    TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tileHeight);
    const tmsize_t tileBytes = TIFFTileSize(tiff);
    const tmsize_t rowBytes = TIFFTileRowSize(tiff);
    const uint64_t samplesInRow = uint64_t(tileWidth) * (layout.separatePlanes() ? 1 : layout.samplesPerPixel);
    // Catches missing tile tags, which leave the sizes at 0 and would keep the loops below from
    // advancing, and tiles whose rows would reach beyond the buffer.
    if (tileWidth == 0 || tileHeight == 0 || tileBytes <= 0 || rowBytes <= 0
        || (samplesInRow * layout.bits + 7) / 8 > uint64_t(rowBytes)
        || uint64_t(rowBytes) * tileHeight > uint64_t(tileBytes)) {
        return tiffCorrupt(file, "bad tile size");
    }
    const CRowConverter converter(layout);
    std::vector<uint8_t> tile(static_cast<size_t>(tileBytes));
    std::vector<uint8_t> scratch;
    for (uint32_t ty = 0; ty < layout.height; ty += tileHeight) {
        if (cancelled(cancel)) {
            return cancelledStatus();
        }
        // Tiles are stored at full size even where they stick out past the picture, so the surplus
        // is cut off here and in `count`. For a width of 1000 and tiles of 256, the last column
        // starts at 768 and gives 232 pixels.
        const uint32_t rows = std::min(tileHeight, layout.height - ty);
        for (uint32_t tx = 0; tx < layout.width; tx += tileWidth) {
            const uint32_t count = std::min(tileWidth, layout.width - tx);
            // The planes of one tile position are read in turn into the same buffer, so each must
            // be passed on before the next is read.
            for (uint16_t plane = 0; plane < planesToRead(layout); ++plane) {
                if (TIFFReadTile(tiff, tile.data(), tx, ty, 0, plane) < 0) {
                    return tiffCorrupt(file, "a tile cannot be read");
                }
                putBlock(layout, converter, tile.data(), rowBytes, ty, tx, count, rows, plane, image, scratch);
            }
        }
    }
    return CStatus::success();
}

// Every other layout (YCbCr, Lab, CMYK in planes, ...) through libtiff's RGBA reader. Each band is
// made of whole strips or tiles, so each is decoded once. The requested orientation is the file's
// own, so libtiff does not flip the rows: orientation is left to the renderer.
CStatus readThroughRgba(TIFF* tiff, const CMemoryFile& file, const CLayout& layout, const CCancelCallback& cancel,
                        CReducedImage& image)
{
    char message[1024] = {};
    if (!TIFFRGBAImageOK(tiff, message)) {
        return CStatus::failure(EStatusCode::Unsupported, std::string("TIFF layout is not supported: ") + message);
    }
    TIFFRGBAImage reader;
    // The 0 asks libtiff to go on past data it cannot read instead of stopping at the first error.
    if (!TIFFRGBAImageBegin(&reader, tiff, 0, message)) {
        return CStatus::failure(EStatusCode::Unsupported, std::string("TIFF layout is not supported: ") + message);
    }
    // Releases the reader on each of the returns below. It is declared only after
    // TIFFRGBAImageBegin has succeeded, so there is always something to release.
    struct CEnd
    {
        TIFFRGBAImage* reader;
        ~CEnd() { TIFFRGBAImageEnd(reader); }
    } end{&reader};
    reader.req_orientation = reader.orientation;

    uint32_t blockRows = 0;
    if (TIFFIsTiled(tiff)) {
        TIFFGetField(tiff, TIFFTAG_TILELENGTH, &blockRows);
    } else {
        TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &blockRows);
    }
    // A file without the tag gets libtiff's default, the largest 32-bit value, meaning one strip
    // for the whole picture; the clamp turns that into the height. It also keeps a stored 0 from
    // becoming a division by zero below.
    uint32_t bandRows = std::clamp<uint32_t>(blockRows, 1, layout.height);
    if (bandRows < 64) {
        // Small blocks are grouped to at least 64 rows, rounded up to whole blocks: 16 gives 64,
        // and 24 gives (64 + 23) / 24 * 24 = 72. A lower picture is taken in one band.
        bandRows = std::min(layout.height, (64 + bandRows - 1) / bandRows * bandRows);
    }
    // Checked before the band is allocated, and in 64 bits so that the product cannot wrap at 32.
    // A picture 20000 wide in one strip of 8000 rows would need 640000000 bytes, over the limit of
    // 536870912.
    if (uint64_t(layout.width) * bandRows * 4 > kMaxRgbaBandBytes) {
        return CStatus::failure(EStatusCode::TooLarge, "TIFF strips or tiles of " + std::to_string(blockRows)
                                                           + " rows are too large to decode in this layout");
    }
    std::vector<uint32_t> band(size_t(layout.width) * bandRows);
    std::vector<uint8_t> rgb(size_t(layout.width) * 3);
    for (uint32_t y = 0; y < layout.height; y += bandRows) {
        if (cancelled(cancel)) {
            return cancelledStatus();
        }
        const uint32_t rows = std::min(bandRows, layout.height - y);
        // The reader is set up once and moved down by its offset; bands start at multiples of
        // bandRows, which are block boundaries.
        reader.row_offset = int(y);
        reader.col_offset = 0;
        if (!TIFFRGBAImageGet(&reader, band.data(), layout.width, rows)) {
            return tiffCorrupt(file, "rows cannot be decoded");
        }
        for (uint32_t r = 0; r < rows; ++r) {
            const uint32_t* in = band.data() + size_t(r) * layout.width;
            for (uint32_t x = 0; x < layout.width; ++x) {
                // libtiff packs the four channels into one 32-bit number, so its macros take them
                // out; alpha is dropped.
                rgb[3 * x] = uint8_t(TIFFGetR(in[x]));
                rgb[3 * x + 1] = uint8_t(TIFFGetG(in[x]));
                rgb[3 * x + 2] = uint8_t(TIFFGetB(in[x]));
            }
            image.putRgb(y + r, 0, layout.width, rgb.data());
        }
    }
    return CStatus::success();
}

bool sameShape(const CLayout& a, const CLayout& b)
{
    // Within 2 % of the aspect ratio: a reduced image rounds its sides.
    const uint64_t left = uint64_t(a.width) * b.height * 50;
    const uint64_t right = uint64_t(b.width) * a.height * 50;
    // Cross products avoid division: they may differ by one fiftieth. For 256x171 against
    // 6000x4000 they are 1024000 and 1026000, which passes; 256x192 gives 1024000 against 1152000
    // and fails, as a thumbnail with added bars would.
    return left <= right + uint64_t(b.width) * a.height && right <= left + uint64_t(a.width) * b.height;
}

// Makes current the smallest reduced image the file carries (a later directory or a sub-directory
// of the first, marked as a reduced version of the picture) whose long side is still at least
// minLongSide; false, with the first directory current, when there is none.
bool chooseReducedImage(TIFF* tiff, const CLayout& picture, uint32_t minLongSide)
{
    // Where a usable reduced image lies: `offset` counts when `sub` is set, `index` otherwise.
    // `pixels` is the size by which they are compared.
    struct CCandidate
    {
        bool sub = false;
        uint64_t offset = 0;
        tdir_t index = 0;
        uint64_t pixels = 0;
    };
    std::vector<CCandidate> candidates;
    std::vector<uint64_t> subOffsets;
    uint16_t subCount = 0;
    uint64_t* subs = nullptr;
    if (TIFFGetField(tiff, TIFFTAG_SUBIFD, &subCount, &subs) && subs) {
        // Copied before any change of directory, because the list belongs to the current one and
        // is released with it.
        subOffsets.assign(subs, subs + std::min<uint16_t>(subCount, kMaxDirectories));
    }
    const auto consider = [&](CCandidate candidate) {
        uint32_t type = 0;
        CLayout layout;
        CStatus ignored;
        // Tests the directory that is current when it is called. One that cannot be read is only
        // passed over, hence the ignored status. Kind Other is turned down, so a chosen image is
        // always read by rows or tiles, and the last test demands fewer pixels than the picture
        // itself has.
        if (!TIFFGetField(tiff, TIFFTAG_SUBFILETYPE, &type) || !(type & FILETYPE_REDUCEDIMAGE)
            || !readLayout(tiff, layout, ignored) || layout.kind == EKind::Other
            || std::max(layout.width, layout.height) < minLongSide || !sameShape(layout, picture)
            || uint64_t(layout.width) * layout.height >= uint64_t(picture.width) * picture.height) {
            return;
        }
        candidate.pixels = uint64_t(layout.width) * layout.height;
        candidates.push_back(candidate);
    };
    // Directory 0 is the picture, so the search starts at 1; it ends at the first index that
    // cannot be made current.
    for (tdir_t index = 1; index < kMaxDirectories && TIFFSetDirectory(tiff, index); ++index) {
        consider({false, 0, index, 0});
    }
    for (const uint64_t offset : subOffsets) {
        if (TIFFSetSubDirectory(tiff, offset)) {
            consider({true, offset, 0, 0});
        }
    }
    // For a 6000x4000 picture and a minLongSide of 1000, with reduced images of 3000x2000,
    // 1500x1000 and 600x400, the last is already turned down and 1500x1000 wins. On a tie the
    // earlier candidate is kept, so a later directory goes before a sub-directory.
    const auto best = std::min_element(candidates.begin(), candidates.end(),
                                       [](const CCandidate& a, const CCandidate& b) { return a.pixels < b.pixels; });
    if (best != candidates.end()
        && (best->sub ? TIFFSetSubDirectory(tiff, best->offset) : TIFFSetDirectory(tiff, best->index))) {
        return true;
    }
    // The search has moved libtiff to other directories, so the picture must be made current
    // again, also when the chosen one cannot be reopened.
    TIFFSetDirectory(tiff, 0);
    return false;
}

CStatus readInfoFrom(CMemoryFile& file, CMetadata& metadata)
{
    CStatus status;
    TIFF* tiff = openMemoryTiff(file, status);
    if (!tiff) {
        return status;
    }
    CTiffCloser closer{tiff};
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t bits = 8;
    uint16_t orientation = 1;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &orientation);
    if (!checkDimensions(width, height, status)) {
        return status;
    }
    // Nothing is stored in the metadata until the dimensions have passed the check.
    metadata.width = width;
    metadata.height = height;
    metadata.bitsPerSample = bits;
    // TIFF defines orientations 1 to 8; any other value is treated as 1, upright.
    metadata.orientation = (orientation >= 1 && orientation <= 8) ? orientation : 1;
    uint32_t iccSize = 0;
    void* icc = nullptr;
    // A profile already present in the metadata takes precedence. The bytes are copied because
    // libtiff owns them and frees them with the handle.
    if (metadata.iccProfile.empty() && TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &iccSize, &icc) && icc && iccSize > 0) {
        const auto* bytes = static_cast<const uint8_t*>(icc);
        metadata.iccProfile.assign(bytes, bytes + iccSize);
    }
    return CStatus::success();
}

CStatus decodeFrom(CMemoryFile& file, uint32_t minLongSide, const CCancelCallback& cancel, CImageBuffer& image)
{
    CStatus status;
    TIFF* tiff = openMemoryTiff(file, status);
    if (!tiff) {
        return status;
    }
    CTiffCloser closer{tiff};
    CLayout layout;
    if (!readLayout(tiff, layout, status)) {
        return status;
    }
    // A minLongSide of 0 asks for the full picture, so no reduced image is looked for; nor is one
    // when the picture is no larger than asked.
    if (minLongSide > 0 && std::max(layout.width, layout.height) > minLongSide) {
        // The directory made current is read afresh: changing directories resets libtiff's
        // decoding choices (the JPEG colour mode).
        const CLayout picture = layout;
        // The result is not needed: either way the right directory is current, and the layout is
        // read from that.
        chooseReducedImage(tiff, picture, minLongSide);
        if (!readLayout(tiff, layout, status)) {
            return status;
        }
    }
    CReducedImage reduced;
    // Worked out from the directory now chosen, so a reduced image from the file is shrunk further
    // only by what remains.
    const uint32_t factor = reductionForLongSide(layout.width, layout.height, minLongSide);
    // The RGBA reader delivers 8-bit samples even for a 16-bit file, so the depth follows the
    // reader here and not only the layout.
    if (!reduced.start(layout.width, layout.height, layout.kind == EKind::Other ? 8 : layout.outputBits(), factor,
                       status)) {
        return status;
    }
    if (layout.kind == EKind::Other) {
        status = readThroughRgba(tiff, file, layout, cancel, reduced);
    } else if (TIFFIsTiled(tiff)) {
        status = readTiles(tiff, file, layout, cancel, reduced);
    } else {
        status = readStrips(tiff, file, layout, cancel, reduced);
    }
    if (status.ok()) {
        // On failure or cancellation the caller's image stays as it was, without half-decoded
        // rows.
        image = reduced.finish();
    }
    return status;
}

} // namespace

CStatus readTiffInfo(const uint8_t* data, size_t size, CMetadata& metadata)
{
    // The TIFF handle refers to this object, which therefore lives here until readInfoFrom() has
    // returned.
    CMemoryFile file{data, size, 0, {}};
    return readInfoFrom(file, metadata);
}

CStatus readTiffInfoOfFile(int fd, uint64_t size, CMetadata& metadata)
{
    // Without data in memory, the descriptor is given as the source instead; the rest of the path
    // is the same as for readTiffInfo().
    CMemoryFile file{nullptr, size, 0, {}, fd};
    return readInfoFrom(file, metadata);
}

CStatus decodeTiff(const uint8_t* data, size_t size, uint32_t minLongSide, const CCancelCallback& cancel,
                   CImageBuffer& image)
{
    CMemoryFile file{data, size, 0, {}};
    return decodeFrom(file, minLongSide, cancel, image);
}

CStatus decodeTiffFile(int fd, uint64_t size, uint32_t minLongSide, const CCancelCallback& cancel, CImageBuffer& image)
{
    // As in readTiffInfoOfFile(), the null data goes with a descriptor; the reduction and cancel
    // rules are those of decodeFrom() for both sources.
    CMemoryFile file{nullptr, size, 0, {}, fd};
    return decodeFrom(file, minLongSide, cancel, image);
}

} // namespace Qov::Codecs::Internal
