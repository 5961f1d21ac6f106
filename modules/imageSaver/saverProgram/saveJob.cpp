#include "saveJob.h"

#include "saveTargetCheck.h"

#include <interprocessApi/saverProcessFiles.h>
#include <loggerSupport/qovLog.h>
#include <processEngine/ProcessEngine.h>

#include <Qov/FileFormat.h>

#include <unistd.h>

using namespace ApplicationCommand;

CSaveJob::CSaveJob(const SSaveRequest& request, QObject* parent)
    : CFileSave(request, parent)
{
}

CSaveJob::~CSaveJob() = default;

void CSaveJob::start()
{
    const SaveErrorCode checked = checkSaveTarget(request().inputFile, request().outputFile, request().mayReplace);
    if (checked != NoError) {
        finish(checked);
        return;
    }
    const std::optional<Qov::Dictionary> dictionary = dictionaryFromString(request().dictionaryText);
    if (!dictionary) {
        finish(ProcessingError);
        return;
    }
    if (!request().cafFile.isEmpty())
        LOG_I("CSaveJob::start: the calibration module is chosen by the engine for " << request().inputFile);
    m_engine = std::make_unique<CProcessEngine>();
    m_engine->resetBeforeOpen();
    connect(m_engine.get(), &CProcessEngine::fileSaveCompleted, this,
            [this](bool success, Qov::FileFormat) { onSaveCompleted(success); });
    QString error;
    if (!m_engine->openFile(request().inputFile, false, *dictionary, &error)) {
        LOG_W("CSaveJob::start: cannot open " << request().inputFile << ": " << error);
        finish(ProcessingError);
        return;
    }
    const Qov::FileFormat format = Qov::GetFileFormatFromPath(request().outputFile.toStdString());
    if (format != Qov::kFileFormatJPEG && format != Qov::kFileFormatTIFF) {
        finish(ProcessingError);
        return;
    }
    m_engine->saveOpenedFile(request().outputFile, request().jpegQuality, request().tiffCompression, request().tiff8Bit,
                             format, nullptr);
}

void CSaveJob::cancel()
{
    if (isFinished())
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
        finish(m_canceled ? OperationCanceled : codeForFailedWrite(request().outputFile));
}

void CSaveJob::finish(SaveErrorCode code)
{
    if (isFinished())
        return;
    IPC::removeUnfinishedSaveFiles(request().outputFile, ::getpid());
    reportFinished(code);
}
