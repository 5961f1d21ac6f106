#include "CETypedef.h"

#include <loggerSupport/qovLog.h>

namespace {

// Logs a buffer that the framework could not make.
void checkNewBuffer(const PixelDataPtr& pixels)
{
    ASSERT_BARE(pixels);
    if (pixels)
        ASSERT_BARE(pixels->GetStatus() == Qov::PixelData::kStatusOK);
}

void releaseImageHandle(void* handle)
{
    delete static_cast<PixelDataPtr*>(handle);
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

QImage PixelDataPtr::toQImage(int expectedLayout, QImage::Format format) const
{
    const Qov::PixelData* pixels = data();
    if (!pixels || pixels->GetStatus() != Qov::PixelData::kStatusOK || !pixels->Buffer(0))
        return {};
    ASSERT_BARE(pixels->SampleLayout() == expectedLayout);

    // A row of the requested format must fit in one row of the buffer, or the
    // image would read past the buffer's end.
    const int bitsPerPixel = QImage::toPixelFormat(format).bitsPerPixel();
    const qint64 rowBytes = (qint64(pixels->Width()) * bitsPerPixel + 7) / 8;
    const qint64 stride = qint64(pixels->Stride());
    ASSERT_X_RETURN_VALUE(format != QImage::Format_Invalid && bitsPerPixel > 0 && rowBytes <= stride,
                          "Rows of " << stride << " bytes are too short for " << pixels->Width()
                                     << " pixels of QImage format " << int(format),
                          QImage());

    auto* handle = new PixelDataPtr(*this);
    QImage image(static_cast<const uchar*>(pixels->Buffer(0)), pixels->Width(), pixels->Height(), qsizetype(stride),
                 format, &releaseImageHandle, handle);
    if (image.isNull())
        delete handle;
    return image;
}
