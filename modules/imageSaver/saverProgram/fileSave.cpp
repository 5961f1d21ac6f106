#include "fileSave.h"

#include <QImageReader>

namespace {

// Bytes a render of one pixel holds at its peak (source and working buffers
// of the engine's save, which streams JPEGs in bands: about 16 measured on a
// 24 MP JPEG beside the process's own 120 MiB); raw files whose size is not
// read cheaply count as a large picture.
constexpr qint64 kBytesPerPixel = 16;
constexpr qint64 kUnknownPicturePixels = 50'000'000;

qint64 expectedBytesFor(const QString& path)
{
    const QSize size = QImageReader(path).size();
    const qint64 pixels = size.isValid() ? qint64(size.width()) * size.height() : kUnknownPicturePixels;
    return pixels * kBytesPerPixel;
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
