/*
 * Makes and wraps the framework's pixel buffers. The sized constructors and forOverwrite allocate
 * interleaved RGB and pass the new handle to checkNewBuffer, which only logs, so a failed buffer
 * still reaches the caller inside its handle.
 */
#include "CETypedef.h"

#include <loggerSupport/qovLog.h>

namespace {

// Logs a buffer that the framework could not make.
void checkNewBuffer(const PixelDataPtr& pixels)
{
    ASSERT_BARE(pixels);
    // The status can be read only from an object that exists, so a null handle stops at the first
    // check.
    if (pixels)
        ASSERT_BARE(pixels->GetStatus() == Qov::PixelData::kStatusOK);
}

} // namespace

PixelDataPtr::PixelDataPtr(int width, int height, Qov::SampleType sampleType)
    : QSharedPointer<Qov::PixelData>(new Qov::PixelData(sampleType, Qov::kSampleLayoutRGB, width, height))
{
    checkNewBuffer(*this);
}

PixelDataPtr::PixelDataPtr(const Qov::Size& size, Qov::SampleType sampleType)
    : PixelDataPtr(size.Width(), size.Height(), sampleType)
{
}

PixelDataPtr PixelDataPtr::forOverwrite(const Qov::Size& size, Qov::SampleType sampleType)
{
    PixelDataPtr pixels(new Qov::PixelData(sampleType, Qov::kSampleLayoutRGB, size.Width(), size.Height(), {},
                                           Qov::PixelData::EContent::Unset));
    checkNewBuffer(pixels);
    return pixels;
}

PixelDataPtr::PixelDataPtr(Qov::PixelData* pixelData)
    : QSharedPointer<Qov::PixelData>(pixelData)
{
}

uint8_t* PixelDataPtr::buffer() const
{
    return isNull() ? nullptr : data()->Buffer(0);
}
