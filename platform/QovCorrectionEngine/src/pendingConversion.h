#pragma once

// The pixels a render source made by CRenderSource::fromBufferOnFirstUse has still to convert, and
// the conversion it converts them with. Shared: a top-down strip render may convert them band by
// band into a source of its own while the source itself still waits for its first read.

#include "colourSpace.h"

#include <Qov/RenderSource.h>
#include <QovCodecs/codecTypes.h>

#include <memory>

namespace Qov {

struct CPendingConversion
{
    Codecs::CImageBuffer buffer; // the caller's pixels, valid and unchanged as long as the source
    // A picture not decoded yet (buffer invalid): its layout and the reader of its rows.
    FOpenRows openRows;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t channels = 3;
    uint32_t bitsPerSample = 8;
    std::shared_ptr<const CInputConversion> conversion;
};

} // namespace Qov
