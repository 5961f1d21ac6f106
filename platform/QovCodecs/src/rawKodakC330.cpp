// CRawProcessor's loader of the Kodak C330's raw files: rows of luma and chroma (4:2:2, a luma byte
// and a chroma byte a pixel) with no header, which LibRaw reads row after row on one thread. Here
// the rows are spread over the cores, read straight from the file's bytes, into the values the
// library's loader writes: the same conversion to red, green and blue, through the same curve.

#include "parallelRanges.h"
#include "rawProcessor.h"


#include <algorithm>
#include <cstdint>

namespace Qov::Codecs::Internal {

bool CRawProcessor::readsKodakC330Rows() const
{
    const auto& sizes = imgdata.sizes;
    const auto& unpacker = libraw_internal_data.unpacker_data;
    // A file whose rows skip a row in 32 (load_flags), or whose last pixel pair's chroma lies past
    // the row, or that ends before its last row: the library's loader decides.
    const size_t rowBytes = size_t(sizes.raw_width) * 2;
    const size_t lastChroma = ((size_t(std::max<int>(sizes.width, 1)) - 1) * 2 & ~size_t(3)) | 3;
    return m_data && unpacker.load_flags == 0 && unpacker.data_offset >= 0 && sizes.width > 0 && sizes.height > 0
           && lastChroma < rowBytes
           && uint64_t(unpacker.data_offset) + uint64_t(rowBytes) * sizes.height <= uint64_t(m_size);
}

void CRawProcessor::parallelKodakC330Load()
{
    if (!imgdata.image || !readsKodakC330Rows())
        throw LIBRAW_EXCEPTION_IO_CORRUPT;
    const auto& sizes = imgdata.sizes;
    const size_t width = sizes.width;
    const size_t rowBytes = size_t(sizes.raw_width) * 2;
    const uint8_t* rows = m_data + libraw_internal_data.unpacker_data.data_offset;
    const uint16_t* curve = imgdata.color.curve;
    auto* image = imgdata.image;
    // The library's fresh picture, written once.
    adviseHugePages(image, width * sizes.height * sizeof(*image));
    checkCancel();
    forEachRowPart(sizes.height, width, [&](size_t, size_t firstRow, size_t endRow) {
        for (size_t row = firstRow; row < endRow; ++row) {
            const uint8_t* pixel = rows + row * rowBytes;
            auto* target = image + row * width;
            for (size_t col = 0; col < width; ++col) {
                const int luma = pixel[col * 2];
                const size_t pair = col * 2 & ~size_t(3);
                const int blue = pixel[pair | 1] - 128;
                const int red = pixel[pair | 3] - 128;
                const int green = luma - ((blue + red + 2) >> 2);
                const int rgb[3] = {green + red, green, green + blue};
                for (int c = 0; c < 3; ++c)
                    target[col][c] = curve[std::clamp(rgb[c], 0, 255)];
            }
        }
    });
    checkCancel();
    imgdata.color.maximum = curve[0xff];
}

} // namespace Qov::Codecs::Internal
