#pragma once

// JPEG decoding and encoding in bands of rows, for pipelines that work on the rows of a picture
// while the rest of it is still being read or is not rendered yet. Pixels are the same as those
// of loadFull and saveImage: 8-bit RGB decoding with libjpeg-turbo's accurate DCT and smooth
// chroma upsampling; encoding with 4:2:0 chroma at the given quality, the EXIF of the options
// (orientation 1, pixel size of the image) and the ICC profile in the file's header.

#include <QovCodecs/codecTypes.h>
#include <QovCodecs/codecs.h>

#include <memory>
#include <string>

namespace Qov::Codecs {

// Reads a JPEG held in memory (the caller keeps the bytes alive) from top to bottom.
class CJpegBandDecoder final
{
public:
    CJpegBandDecoder();
    ~CJpegBandDecoder();
    CJpegBandDecoder(const CJpegBandDecoder&) = delete;
    CJpegBandDecoder& operator=(const CJpegBandDecoder&) = delete;

    // Reads the header and starts decompressing to 8-bit RGB (gray and CMYK files become RGB).
    CStatus open(const uint8_t* data, size_t size);
    uint32_t width() const;
    uint32_t height() const;
    // Rows decoded so far.
    uint32_t nextRow() const;
    // Decodes the next `count` rows (fewer at the end) into rows of width * 3 bytes, `stride`
    // bytes apart, starting at `pixels`; `decoded` says how many. A file that ends early or is
    // corrupt gives a failure, after which the decoder is closed.
    CStatus readRows(uint8_t* pixels, size_t stride, uint32_t count, uint32_t& decoded);

private:
    struct CState;
    std::unique_ptr<CState> m_state;
};

// Writes a JPEG from top to bottom into a temporary file beside `path`, renamed over `path` by
// finish(). Destroying a writer that was not finished removes the temporary file.
class CJpegStreamWriter final
{
public:
    CJpegStreamWriter();
    ~CJpegStreamWriter();
    CJpegStreamWriter(const CJpegStreamWriter&) = delete;
    CJpegStreamWriter& operator=(const CJpegStreamWriter&) = delete;

    // channels 1 (gray) or 3 (RGB), 8-bit. Uses jpegQuality, exif, writeExif, softwareTag and
    // iccProfile of `options`. The file and its name reach the disk before finish() returns.
    CStatus open(const std::string& path, uint32_t width, uint32_t height, uint32_t channels,
                 const CSaveOptions& options);
    // Rows written so far.
    uint32_t nextRow() const;
    // Appends `count` rows of width * channels bytes, `stride` bytes apart.
    CStatus writeRows(const uint8_t* pixels, size_t stride, uint32_t count);
    // After the last row: completes the file and renames it over the path.
    CStatus finish();

private:
    struct CState;
    std::unique_ptr<CState> m_state;
};

} // namespace Qov::Codecs
