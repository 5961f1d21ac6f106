#include "saveJob.h"

#include "saveTargetCheck.h"

#include <interprocessApi/saverProcessFiles.h>
#include <loggerSupport/qovLog.h>
#include <processEngine/ProcessEngine.h>

#include <Qov/FileFormat.h>

#include <QCoreApplication>
#include <QImageReader>

#include <unistd.h>

namespace {

// Bytes a render of one pixel holds at its peak (source, working and output
// buffers of the engine); raw files whose size is not read cheaply count as
// a large picture.
constexpr qint64 kBytesPerPixel = 40;
constexpr qint64 kUnknownPicturePixels = 50'000'000;

qint64 expectedBytesFor(const QString& path)
{
    const QSize size = QImageReader(path).size();
    const qint64 pixels = size.isValid() ? qint64(size.width()) * size.height() : kUnknownPicturePixels;
    return pixels * kBytesPerPixel;
}

} // namespace

using namespace ApplicationCommand;

CSaveJob::CSaveJob(const SSaveRequest& request, QObject* parent)
    : QObject(parent)
    , m_request(request)
    , m_expectedBytes(expectedBytesFor(request.inputFile))
{
}

CSaveJob::~CSaveJob() = default;

void CSaveJob::start()
{
    const SaveErrorCode checked = checkSaveTarget(m_request.inputFile, m_request.outputFile, m_request.mayReplace);
    if (checked != NoError) {
        finish(checked);
        return;
    }
    const std::optional<Qov::Dictionary> dictionary = dictionaryFromString(m_request.dictionaryText);
    if (!dictionary) {
        finish(ProcessingError);
        return;
    }
    if (!m_request.cafFile.isEmpty())
        LOG_I("CSaveJob::start: the calibration module is chosen by the engine for " << m_request.inputFile);
    m_engine = std::make_unique<CProcessEngine>();
    m_engine->resetBeforeOpen();
    connect(m_engine.get(), &CProcessEngine::fileSaveCompleted, this,
            [this](bool success, Qov::FileFormat) { onSaveCompleted(success); });
    QString error;
    if (!m_engine->openFile(m_request.inputFile, false, *dictionary, &error)) {
        LOG_W("CSaveJob::start: cannot open " << m_request.inputFile << ": " << error);
        finish(ProcessingError);
        return;
    }
    const Qov::FileFormat format = Qov::GetFileFormatFromPath(m_request.outputFile.toStdString());
    if (format != Qov::kFileFormatJPEG && format != Qov::kFileFormatTIFF) {
        finish(ProcessingError);
        return;
    }
    m_engine->saveOpenedFile(m_request.outputFile, m_request.jpegQuality, m_request.tiffCompression, m_request.tiff8Bit,
                             format, nullptr);
}

void CSaveJob::cancel()
{
    if (m_finished)
        return;
    m_canceled = true;
    if (m_engine)
        m_engine->cancelImageProcessing();
    else
        finish(OperationCanceled);
}

void CSaveJob::onSaveCompleted(bool success)
{
    // A file written whole before the cancel reached the render is kept and
    // reported: it may already have replaced the one that was there.
    if (success)
        finish(NoError);
    else
        finish(m_canceled ? OperationCanceled : codeForFailedWrite(m_request.outputFile));
}

void CSaveJob::finish(SaveErrorCode code)
{
    if (m_finished)
        return;
    m_finished = true;
    IPC::removeUnfinishedSaveFiles(m_request.outputFile, ::getpid());
    // Reported from the event loop, so the caller of start() or cancel()
    // sees the job still there.
    QMetaObject::invokeMethod(
        this, [this, code] { emit finished(code); }, Qt::QueuedConnection);
}
