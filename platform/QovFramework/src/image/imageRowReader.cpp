/*
 * Reads the pixels of an image that still holds its encoded JPEG bytes, a band of rows at a time,
 * without decoding the whole picture into the image. Open shares the bytes with the reader and
 * starts the decoder; ReadRows then moves forward through the picture, and NextRow tells how far
 * it has come.
 */
#include <Qov/ImageRowReader.h>

#include "image/imagePrivate.h"

#include <QovCodecs/jpegStream.h>

namespace Qov {

struct ImageRowReader::CState
{
    // The decoder is given a bare pointer into these bytes, so the reader holds a share of them.
    // Declared before the decoder, they are destroyed after it.
    std::shared_ptr<const std::vector<uint8_t>> encoded; // read by the decoder
    Codecs::CJpegBandDecoder decoder;
};

ImageRowReader::ImageRowReader()
    : m_state(std::make_unique<CState>())
{
}

ImageRowReader::~ImageRowReader() = default;

std::unique_ptr<ImageRowReader> ImageRowReader::Open(const Image& image, ImageStatus& status)
{
    status.Reset();
    const Image::Private& d = image.GetPrivate();
    // An image that was decoded at load time has no encoded bytes, so its pixels must be read
    // another way.
    if (!d.encoded) {
        status.Set(kImageStatusInvalidArgument, "the image keeps no encoded pixels to read band by band");
        return nullptr;
    }
    std::unique_ptr<ImageRowReader> reader(new ImageRowReader);
    reader->m_state->encoded = d.encoded;
    const Codecs::CStatus opened = reader->m_state->decoder.open(d.encoded->data(), d.encoded->size());
    Internal::setStatus(status, opened);
    if (!opened.ok())
        return nullptr;
    return reader;
}

int ImageRowReader::Width() const
{
    return int(m_state->decoder.width());
}

int ImageRowReader::Height() const
{
    return int(m_state->decoder.height());
}

int ImageRowReader::ChannelCount() const
{
    return 3;
}

int ImageRowReader::NextRow() const
{
    return int(m_state->decoder.nextRow());
}

bool ImageRowReader::ReadRows(uint8_t* rows, size_t strideBytes, int count, int& read, ImageStatus& status)
{
    status.Reset();
    read = 0;
    if (!rows || count < 0) {
        status.Set(kImageStatusInvalidArgument, "no rows to read into");
        return false;
    }
    uint32_t decoded = 0;
    const Codecs::CStatus result = m_state->decoder.readRows(rows, strideBytes, uint32_t(count), decoded);
    Internal::setStatus(status, result);
    // Set on failure as well, so the caller learns how many rows were decoded before the error.
    read = int(decoded);
    return result.ok();
}

} // namespace Qov
