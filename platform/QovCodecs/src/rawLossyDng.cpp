// CRawProcessor's loader of DNGs whose picture is lossy JPEG tiles (most "linear" DNGs written by
// converters): the tiles are independent JPEG streams, which LibRaw decodes one after the other;
// here each core decodes its share of them straight from the file's bytes. The values written are
// the library's: the same tile order and place, the same 8-bit-to-16-bit curves (the file's own
// from its opcode list, else the sRGB curve).

#include "parallelRanges.h"
#include "rawProcessor.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>
#include <vector>

namespace Qov::Codecs::Internal {

namespace {

struct CJpegFailure
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void onJpegError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<CJpegFailure*>(info->err)->jump, 1);
}

void onJpegMessage(j_common_ptr)
{
}

uint32_t bigEndian32(const uint8_t* bytes)
{
    return uint32_t(bytes[3]) | uint32_t(bytes[2]) << 8 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[0]) << 24;
}

double bigEndianDouble(const uint8_t* bytes)
{
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits = bits << 8 | bytes[i];
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

struct CTile
{
    size_t offset = 0;
    unsigned row = 0;
    unsigned column = 0;
};

// One tile into `image` (rows of `width` pixels, `height` rows), its 8-bit samples through `curves`;
// false when its JPEG stream cannot be read whole.
bool decodeTile(const uint8_t* data, size_t size, const CTile& tile, const uint16_t (&curves)[3][256],
                uint16_t (*image)[4], unsigned width, unsigned height)
{
    jpeg_decompress_struct info{};
    CJpegFailure failure{};
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = onJpegError;
    failure.manager.output_message = onJpegMessage;
    std::vector<JSAMPLE> line;
    // Nothing with a destructor is made between here and the jump back.
    if (setjmp(failure.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data + tile.offset, static_cast<unsigned long>(size - tile.offset));
    jpeg_read_header(&info, TRUE);
    jpeg_start_decompress(&info);
    if (info.output_components != 3) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    line.resize(size_t(info.output_width) * 3);
    JSAMPROW rows[1] = {line.data()};
    while (info.output_scanline < info.output_height) {
        const unsigned row = tile.row + info.output_scanline;
        if (row >= height)
            break;
        jpeg_read_scanlines(&info, rows, 1);
        const unsigned columns = std::min<unsigned>(info.output_width, width > tile.column ? width - tile.column : 0);
        uint16_t(*target)[4] = image + size_t(row) * width + tile.column;
        for (unsigned column = 0; column < columns; ++column) {
            for (int c = 0; c < 3; ++c)
                target[column][c] = curves[c][line[size_t(column) * 3 + c]];
        }
    }
    jpeg_abort_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

} // namespace

bool CRawProcessor::readFileCurves(const uint8_t* data, size_t size)
{
    // The DNG opcode list (big-endian) as the library reads it: each MapPolynomial (opcode 8)
    // gives the curve of one plane, its values the polynomial of the 8-bit level over 255.
    const int64_t start = libraw_internal_data.unpacker_data.meta_offset;
    if (start <= 0 || uint64_t(start) + 4 > size)
        return false;
    size_t at = size_t(start);
    const auto take = [&](size_t bytes) {
        if (at + bytes > size)
            return false;
        at += bytes;
        return true;
    };
    uint32_t count = bigEndian32(data + at);
    at += 4;
    bool planes[3] = {false, false, false};
    while (count--) {
        if (at + 12 > size)
            return false;
        const uint32_t opcode = bigEndian32(data + at);
        at += 12; // opcode, version, flags
        if (at + 4 > size)
            return false;
        if (opcode != 8) {
            const uint32_t length = bigEndian32(data + at);
            if (!take(4) || !take(length))
                return false;
            continue;
        }
        // Parameter size, top, left, bottom, right; then plane, planes, row and column pitch.
        if (!take(20) || at + 4 > size)
            return false;
        const uint32_t plane = bigEndian32(data + at);
        if (plane > 2 || !take(4) || !take(12) || at + 4 > size)
            return false; // a fourth plane: the library's own reading decides
        const uint32_t degree = bigEndian32(data + at);
        if (degree > 8 || !take(4) || at + 8 * size_t(degree + 1) > size)
            return false;
        double coefficients[9];
        for (uint32_t i = 0; i <= degree; ++i)
            coefficients[i] = bigEndianDouble(data + at + 8 * i);
        at += 8 * size_t(degree + 1);
        for (int i = 0; i < 256; ++i) {
            double total = 0;
            for (uint32_t j = 0; j <= degree; ++j)
                total += coefficients[j] * std::pow(i / 255.0, int(j));
            m_curves[plane][i] = uint16_t(total * 0xffff);
        }
        planes[plane] = true;
    }
    return planes[0] && planes[1] && planes[2];
}

void CRawProcessor::decodeInParallel(const uint8_t* data, size_t size)
{
    libraw_decoder_info_t decoder{};
    const auto& unpacker = libraw_internal_data.unpacker_data;
    if (get_decoder_info(&decoder) != LIBRAW_SUCCESS || !decoder.decoder_name)
        return;
    // LibRaw 0.20 names the C330's loader "kodak_yrgb_load_raw()"; later versions by its own name.
    const bool kodakC330 = std::strcmp(decoder.decoder_name, "kodak_c330_load_raw()") == 0
                           || (std::strcmp(decoder.decoder_name, "kodak_yrgb_load_raw()") == 0
                               && std::strcmp(imgdata.idata.model, "C330") == 0 && imgdata.idata.filters == 0);
    if (kodakC330) {
        m_data = data;
        m_size = size;
        if (readsKodakC330Rows())
            load_raw = static_cast<void (LibRaw::*)()>(&CRawProcessor::parallelKodakC330Load);
        return;
    }
    // Only tiles (a single stream has nothing to share out), and only curves read whole: where a
    // file's opcode list is not read to the end here, the library's own loader stays.
    if (std::strcmp(decoder.decoder_name, "lossy_dng_load_raw()") != 0 || unpacker.tile_length >= INT_MAX
        || unpacker.tile_width == 0 || unpacker.tile_length == 0)
        return;
    m_fileCurves = unpacker.meta_offset != 0;
    if (m_fileCurves && !readFileCurves(data, size))
        return;
    m_data = data;
    m_size = size;
    load_raw = static_cast<void (LibRaw::*)()>(&CRawProcessor::parallelLossyDngLoad);
}

void CRawProcessor::parallelLossyDngLoad()
{
    if (!imgdata.image || !m_data)
        throw LIBRAW_EXCEPTION_IO_CORRUPT;
    const auto& sizes = imgdata.sizes;
    const auto& unpacker = libraw_internal_data.unpacker_data;
    // The library's curve for files without one of their own: the sRGB curve, inverted.
    if (!m_fileCurves) {
        gamma_curve(1 / 2.4, 12.92, 1, 255);
        for (auto& plane : m_curves)
            std::memcpy(plane, imgdata.color.curve, sizeof plane);
    }

    // The tiles in the library's order, each offset read from the table at data_offset.
    const unsigned across = (unsigned(sizes.raw_width) + unpacker.tile_width - 1) / unpacker.tile_width;
    const unsigned down = (unsigned(sizes.raw_height) + unpacker.tile_length - 1) / unpacker.tile_length;
    const uint64_t count = uint64_t(across) * down;
    // The table holds four bytes a tile within the file.
    if (count == 0 || unpacker.data_offset < 0 || uint64_t(unpacker.data_offset) + count * 4 > m_size)
        throw LIBRAW_EXCEPTION_IO_CORRUPT;
    std::vector<CTile> tiles;
    tiles.reserve(size_t(count));
    for (unsigned i = 0; i < count; ++i) {
        const uint8_t* bytes = m_data + size_t(unpacker.data_offset) + size_t(i) * 4;
        const uint32_t offset = unpacker.order == 0x4949
                                    ? uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16
                                          | uint32_t(bytes[3]) << 24
                                    : uint32_t(bytes[3]) | uint32_t(bytes[2]) << 8 | uint32_t(bytes[1]) << 16
                                          | uint32_t(bytes[0]) << 24;
        if (offset >= m_size)
            throw LIBRAW_EXCEPTION_IO_CORRUPT;
        tiles.push_back({offset, (i / across) * unpacker.tile_length, (i % across) * unpacker.tile_width});
    }
    // The library's fresh picture, first written by the tiles.
    adviseHugePages(imgdata.image, size_t(sizes.width) * sizes.height * sizeof(*imgdata.image));
    checkCancel();
    std::atomic<bool> failed = false;
    forEachPartOf(tiles.size(), std::min(tiles.size(), partCount(size_t(sizes.width) * sizes.height)),
                  [&](size_t, size_t begin, size_t end) {
                      for (size_t i = begin; i < end && !failed; ++i) {
                          if (!decodeTile(m_data, m_size, tiles[i], m_curves, imgdata.image, sizes.width, sizes.height))
                              failed = true;
                      }
                  });
    if (failed)
        throw LIBRAW_EXCEPTION_DECODE_JPEG;
    checkCancel();
    imgdata.color.maximum = 0xffff;
}

} // namespace Qov::Codecs::Internal
