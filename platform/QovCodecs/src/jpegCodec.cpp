// JPEG decoding and encoding with libjpeg-turbo. libjpeg reports fatal errors through a callback that
// must not return, so each call runs inside one setjmp frame; only trivially destructible locals
// live across it.

#include "codecInternal.h"
#include "jpegSupport.h"

#include <cstring>

namespace Qov::Codecs::Internal {

// Reads only as far as the header and leaves the pixels undecoded, so it is cheap. width and
// height are written only on success and come straight from the file: unlike decodeJpeg, no
// checkDimensions runs here.
CStatus readJpegHeader(const uint8_t* data, size_t size, uint32_t& width, uint32_t& height)
{
    if (!data || size < 4) {
        return jpegCorrupt("too short");
    }
    jpeg_decompress_struct info;
    CJpegError error;
    initJpegError(error);
    // Must be set before jpeg_create_decompress, which already reports its own errors through it.
    info.err = &error.manager;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return jpegCorrupt(error.message);
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    // TRUE makes a stream that holds only tables and no image an error, which arrives at the
    // setjmp branch above.
    jpeg_read_header(&info, TRUE);
    width = info.image_width;
    height = info.image_height;
    jpeg_destroy_decompress(&info);
    return CStatus::success();
}

namespace {

// The side libjpeg gives at a scale of eighths/8 (rounded up).
uint64_t scaledSide(uint32_t side, uint32_t eighths)
{
    // Widened to 64 bits so that side * eighths cannot overflow. For example a side of 1001 at 1/8
    // gives (1001 + 7) / 8 = 126.
    return (uint64_t(side) * eighths + 7) / 8;
}

} // namespace

// Tries only 1, 2, 4 and 8 eighths and returns the first whose long side reaches minLongSide. For
// 6000x4000 and 1600 the sides are 750, 1500, then 3000, so it returns 4. An image too small even
// at full size gets 8.
uint32_t jpegScaleForLongSide(uint32_t width, uint32_t height, uint32_t minLongSide)
{
    const uint32_t longSide = std::max(width, height);
    uint32_t eighths = 1;
    while (eighths < 8 && scaledSide(longSide, eighths) < minLongSide) {
        eighths *= 2;
    }
    return eighths;
}

// Like jpegScaleForLongSide, but tries every eighth and so lands closer to the wanted size:
// 6000x4000 and 1600 give 750, 1500, then 2250, so it returns 3 instead of 4.
uint32_t jpegEighthsForLongSide(uint32_t width, uint32_t height, uint32_t minLongSide)
{
    const uint32_t longSide = std::max(width, height);
    uint32_t eighths = 1;
    while (eighths < 8 && scaledSide(longSide, eighths) < minLongSide) {
        ++eighths;
    }
    return eighths;
}

CStatus decodeJpeg(const uint8_t* data, size_t size, uint32_t scaleEighths, const CCancelCallback& cancel,
                   CImageBuffer& image)
{
    if (!data || size < 4) {
        return jpegCorrupt("too short");
    }
    CPixelStorage storage;
    std::vector<uint8_t> cmykRow;
    CStatus status;
    jpeg_decompress_struct info;
    jpeg_progress_mgr progress;
    CJpegError error;
    initJpegError(error);
    info.err = &error.manager;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return jpegCorrupt(error.message);
    }
    jpeg_create_decompress(&info);
    // Set after jpeg_create_decompress, which clears the structure apart from its error handler.
    progress.progress_monitor = onJpegProgress;
    info.progress = &progress;
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);

    if (!checkDimensions(info.image_width, info.image_height, status)) {
        jpeg_destroy_decompress(&info);
        return status;
    }
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    // libjpeg does not convert CMYK or YCCK to RGB, so those come out as CMYK and cmykRowToRgb
    // finishes the job row by row. The rest is delivered as three bytes per pixel, gray included.
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGB;
    // A scale outside 1 to 7, 0 included, means full size, 8/8.
    info.scale_num = scaleEighths >= 1 && scaleEighths < 8 ? scaleEighths : 8;
    info.scale_denom = 8;
    // Gives the scaled size before decompression starts, so a failed allocation costs no decoding;
    // for a progressive file jpeg_start_decompress reads through all the scans.
    jpeg_calc_output_dimensions(&info);
    const uint32_t width = info.output_width;
    const uint32_t height = info.output_height;
    if (!CImageBuffer::allocate(width, height, 3, 8, storage, status)) {
        jpeg_destroy_decompress(&info);
        return status;
    }
    if (cmyk) {
        cmykRow.resize(size_t(width) * 4);
    }
    jpeg_start_decompress(&info);
    const size_t stride = size_t(width) * 3;
    // libjpeg returns a varying number of rows per call, so the next poll is kept as a row number.
    JDIMENSION nextPoll = 0;
    while (info.output_scanline < height) {
        // A test for exact multiples could be stepped over when a call returns several rows. The
        // first pass always polls, as both numbers are 0.
        if (info.output_scanline >= nextPoll) {
            nextPoll = info.output_scanline + kCancelPollRows;
            if (cancelled(cancel)) {
                jpeg_destroy_decompress(&info);
                return cancelledStatus();
            }
        }
        if (cmyk) {
            JSAMPROW row = cmykRow.data();
            const uint32_t y = info.output_scanline;
            if (jpeg_read_scanlines(&info, &row, 1) == 1) {
                cmykRowToRgb(cmykRow.data(), storage->data() + y * stride, width);
            }
        } else {
            JSAMPROW rows[4];
            for (int i = 0; i < 4; ++i) {
                // Pointers past the end repeat the last row, so none leaves the storage. With
                // height 10 and output_scanline 8 they are rows 8, 9, 9, 9, and only 2 rows are
                // asked for.
                rows[i] = storage->data() + std::min<size_t>(info.output_scanline + i, height - 1) * stride;
            }
            jpeg_read_scanlines(&info, rows, std::min<JDIMENSION>(4, height - info.output_scanline));
        }
        // The early end is only a warning to libjpeg, which would go on filling rows with made-up
        // data, so the flag is looked at after each read.
        if (error.truncated) {
            jpeg_destroy_decompress(&info);
            return jpegCorrupt("the file ends before its image data is whole");
        }
    }
    jpeg_finish_decompress(&info);
    // Read after jpeg_finish_decompress, which still reads up to the end marker and can raise
    // either flag.
    const bool truncated = error.truncated;
    const bool damaged = error.damaged;
    jpeg_destroy_decompress(&info);
    if (truncated) {
        return jpegCorrupt("the file ends before its image data is whole");
    }
    // The caller's image is first touched here, so a failed or cancelled decode leaves it as it
    // was.
    image = CImageBuffer::fromStorage(width, height, 3, 8, std::move(storage));
    image.damaged = damaged;
    return CStatus::success();
}

} // namespace Qov::Codecs::Internal
