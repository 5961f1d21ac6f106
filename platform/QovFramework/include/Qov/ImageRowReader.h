#pragma once

// Reading the stored pixels of an image that keeps its JPEG's bytes (Image::KeepsEncodedPixels)
// from the top, band by band, as a streaming save does: only the rows asked for are decoded, into
// the caller's memory, and the image itself never holds its decoded picture. The pixels are those
// a whole decode of the image gives (8-bit RGB).

#include <Qov/ImageStatus.h>
#include <Qov/QovFrameworkExport.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Qov {

class Image;

class QOVFRAMEWORK_EXPORT ImageRowReader final
{
public:
    // Null, with `status` set, for an image that does not keep its JPEG's bytes or whose header
    // cannot be read. The reader keeps the bytes alive; the image may go first.
    static std::unique_ptr<ImageRowReader> Open(const Image& image, ImageStatus& status);
    ~ImageRowReader();
    ImageRowReader(const ImageRowReader&) = delete;
    ImageRowReader& operator=(const ImageRowReader&) = delete;

    int Width() const;
    int Height() const;
    // 3: RGB (gray and CMYK files become RGB).
    int ChannelCount() const;
    // Rows read so far.
    int NextRow() const;
    // Decodes the next `count` rows (fewer at the end) into rows of Width() x 3 bytes,
    // `strideBytes` apart; `read` says how many. False, with `status` set, on corrupt or truncated
    // data; the reader is closed then.
    bool ReadRows(uint8_t* rows, size_t strideBytes, int count, int& read, ImageStatus& status);

private:
    ImageRowReader();
    struct CState;
    std::unique_ptr<CState> m_state;
};

} // namespace Qov
