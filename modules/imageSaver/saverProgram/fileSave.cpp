#include "fileSave.h"

#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>

namespace {

// What a streaming save holds at its peak besides its process, measured on 24 MP photos
// (/usr/bin/time's peak resident memory of a save less that of a save of a small photo): a JPEG is
// decoded, converted, rendered and encoded in bands, about 3 bytes a pixel in flight (the decoded
// and converted rows ahead of the render, the rendered bands waiting for the encoder); one turned
// by its orientation holds its 8-bit output besides (5 bytes a pixel in all); a TIFF is decoded
// whole (up to 6 bytes a pixel) beside the same; a camera raw is decoded whole by LibRaw in 16-bit
// with its working buffers. Pictures whose size is not read cheaply count as a large raw.
constexpr qint64 kJpegBytesPerPixel = 3;
constexpr qint64 kTurnedJpegBytesPerPixel = 5;
constexpr qint64 kTiffBytesPerPixel = 10;
constexpr qint64 kRawBytesPerPixel = 16;
constexpr qint64 kUnknownPicturePixels = 50'000'000;
// The render's tiles and the encoder, whatever the picture's size.
constexpr qint64 kBandBytes = 8ll * 1024 * 1024;

// True when the save turns the picture upside down or by a quarter: its output is held whole.
bool turnsOutput(const QString& path, const QString& dictionaryText)
{
    // The edit's orientation, else the file's own.
    if (dictionaryText.contains(QLatin1String("OutputOrientation"))) {
        static const QRegularExpression turned(QStringLiteral("OutputOrientation\\W+(180CW|VerticalFlip|90CW|270CW)"));
        return turned.match(dictionaryText).hasMatch();
    }
    const QImageIOHandler::Transformations transformation = QImageReader(path).transformation();
    return transformation & (QImageIOHandler::TransformationRotate90 | QImageIOHandler::TransformationFlip);
}

qint64 expectedBytesFor(const QString& path, const QString& dictionaryText)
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
    const qint64 perPixel = !jpeg                                ? kTiffBytesPerPixel
                            : turnsOutput(path, dictionaryText) ? kTurnedJpegBytesPerPixel
                                                                 : kJpegBytesPerPixel;
    return pixels * perPixel + kBandBytes;
}

} // namespace

CFileSave::CFileSave(const SSaveRequest& request, QObject* parent)
    : QObject(parent)
    , m_request(request)
    , m_pictureBytes(expectedBytesFor(request.inputFile, request.dictionaryText))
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
