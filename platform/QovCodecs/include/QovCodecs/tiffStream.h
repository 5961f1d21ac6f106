#pragma once

// TIFF encoding in bands of rows, for pipelines that write the rows of a picture while the rest of
// it is still being rendered. The file is the one saveImage writes for the same pixels and options
// (saveImage writes its TIFFs through this writer): strips of libtiff's default size, deflate with
// the horizontal predictor when asked, the ICC profile and software tag, and the EXIF of the
// options added with exiv2 when the rows are complete.

#include <QovCodecs/codecTypes.h>
#include <QovCodecs/codecs.h>

#include <memory>
#include <string>

namespace Qov::Codecs {

// Writes a TIFF from top to bottom into a temporary file beside `path`, renamed over `path` by
// finish(). Destroying a writer that was not finished removes the temporary file.
class CTiffStreamWriter final
{
public:
    CTiffStreamWriter();
    ~CTiffStreamWriter();
    CTiffStreamWriter(const CTiffStreamWriter&) = delete;
    CTiffStreamWriter& operator=(const CTiffStreamWriter&) = delete;

    // Rows of `channels` (1 gray or 3 RGB) samples of `bitsPerSample` (8 or 16) bits. Uses
    // tiffCompression, tiffForce8Bits (16-bit rows written as 8-bit samples), exif, writeExif,
    // softwareTag and iccProfile of `options`. The file and its name reach the disk before finish()
    // returns.
    CStatus open(const std::string& path, uint32_t width, uint32_t height, uint32_t channels, uint32_t bitsPerSample,
                 const CSaveOptions& options);
    // Rows written so far.
    uint32_t nextRow() const;
    // Appends `count` rows of width * channels samples, `stride` bytes apart.
    CStatus writeRows(const uint8_t* pixels, size_t stride, uint32_t count);
    // After the last row: completes the file, adds the EXIF and renames it over the path.
    CStatus finish();

private:
    struct CState;
    std::unique_ptr<CState> m_state;
};

} // namespace Qov::Codecs
