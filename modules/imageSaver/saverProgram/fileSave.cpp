#include "fileSave.h"

#include <QFileInfo>
#include <QImageReader>

namespace {

// What a streaming save holds at its peak besides its process (measured with the saver's
// helpers on 24 MP photos, /usr/bin/time's peak resident memory less that of a helper without a
// picture): a JPEG is decoded, rendered and encoded in bands, and a turned one holds its 8-bit
// output (3 bytes a pixel), about 4 bytes a pixel with the bands in flight; a TIFF is decoded
// whole (up to 6 bytes a pixel) beside the same; a camera raw is decoded whole by LibRaw in 16-bit
// with its working buffers. Pictures whose size is not read cheaply count as a large raw.
constexpr qint64 kJpegBytesPerPixel = 4;
constexpr qint64 kTiffBytesPerPixel = 10;
constexpr qint64 kRawBytesPerPixel = 16;
constexpr qint64 kUnknownPicturePixels = 50'000'000;
// Band buffers, the encoder and the render's tiles, whatever the picture's size.
constexpr qint64 kBandBytes = 24ll * 1024 * 1024;

qint64 expectedBytesFor(const QString& path)
{
    // The kind by the name, as the engine saves it: Qt reads some raws as the TIFF of their
    // thumbnail.
    const QString suffix = QFileInfo(path).suffix().toLower();
    const bool jpeg = suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg") || suffix == QLatin1String("jpe");
    const bool tiff = suffix == QLatin1String("tif") || suffix == QLatin1String("tiff");
    const QSize size = jpeg || tiff ? QImageReader(path).size() : QSize();
    if (!size.isValid())
        return kUnknownPicturePixels * kRawBytesPerPixel + kBandBytes;
    const qint64 pixels = qint64(size.width()) * size.height();
    return pixels * (jpeg ? kJpegBytesPerPixel : kTiffBytesPerPixel) + kBandBytes;
}

} // namespace

CFileSave::CFileSave(const SSaveRequest& request, QObject* parent)
    : QObject(parent)
    , m_request(request)
    , m_pictureBytes(expectedBytesFor(request.inputFile))
{
}

void CFileSave::reportFinished(ApplicationCommand::SaveErrorCode code)
{
    if (m_finished)
        return;
    m_finished = true;
    QMetaObject::invokeMethod(
        this, [this, code] { emit finished(code); }, Qt::QueuedConnection);
}
