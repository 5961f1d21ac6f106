// PixelDataPtr::toQImage apart from the rest of CETypedef.cpp: it is the one
// use of Qt Gui there, and a program that never shows pixels (a save from the
// command line) then links the rest without Gui.

#include "CETypedef.h"

#include <loggerSupport/qovLog.h>

namespace {

void releaseImageHandle(void* handle)
{
    delete static_cast<PixelDataPtr*>(handle);
}

} // namespace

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
