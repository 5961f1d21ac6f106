#include "saveJob.h"

#include <interprocessApi/saveTargetCheck.h>
#include <interprocessApi/saverProcessFiles.h>
#include <loggerSupport/qovLog.h>
#include <caf/CAFUtils.h>
#include <caf/CalibrationModuleLoader.h>
#include <correctionEngine/CEImageUtils.h>
#include <correctionEngine/CEutils.h>
#include <correctionEngine/qovimageproxy.h>
#include <processEngine/DocumentEngine.h>
#include <processEngine/ProcessEngineJobsPool.h>

#include <Qov/FileFormat.h>
#include <Qov/Image.h>

#include <QFileInfo>

#include <unistd.h>

using namespace ApplicationCommand;

CSaveJob::CSaveJob(const SSaveRequest& request, QObject* parent)
    : CFileSave(request, parent)
{
}

CSaveJob::~CSaveJob() = default;

void CSaveJob::start()
{
    if (const SaveErrorCode source = checkSource(); source != NoError) {
        finish(source);
        return;
    }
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
    m_engine = std::make_unique<CDocumentEngine>();
    m_engine->resetBeforeSaving();
    connect(m_engine.get(), &CDocumentEngine::fileSaveCompleted, this,
            [this](bool success, Qov::FileFormat) { onSaveCompleted(success); });
    connect(m_engine.get(), &CDocumentEngine::fileSaveProgressed, this, &CFileSave::progressed);
    QString error;
    // The window and a batch send the dictionary made ready to render; the save makes it ready again.
    if (!m_engine->openFileForSaving(request().inputFile, CeUtils::parametersOfRenderDictionary(*dictionary), &error)) {
        LOG_W("cannot open " << request().inputFile << ": " << error);
        finish(ProcessingError);
        return;
    }
    // The read is over: what it took is the window's picture only if the file did not change meanwhile.
    if (const SaveErrorCode source = checkSource(); source != NoError) {
        finish(source);
        return;
    }
    if (!applyCalibrationModule()) {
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

SaveErrorCode CSaveJob::checkSource() const
{
    if (!request().checksSource)
        return NoError;
    if (!request().source) {
        LOG_W("no record of the photo the window read; " << request().inputFile << " is not read");
        return ProcessingError;
    }
    const Qov::ESourceChange change = Qov::checkUnchanged(request().inputFile.toStdString(), *request().source);
    if (change == Qov::ESourceChange::None)
        return NoError;
    LOG_W(request().inputFile << (change == Qov::ESourceChange::FileGone         ? " is gone"
                                  : change == Qov::ESourceChange::SidecarChanged ? "'s sidecar changed"
                                                                                 : " was changed by another program")
                              << " since the window read it; not saved");
    return change == Qov::ESourceChange::FileGone ? InputFileNotFound : InputFileChanged;
}

bool CSaveJob::applyCalibrationModule()
{
    if (request().cafFile.isEmpty() && !request().findsModule)
        return true; // the photo shows no module in the window
    CProcessEngineJobsPool* pool = m_engine->jobsPool();
    if (!pool)
        return false;
    const QovImageProxyPtr& image = pool->initialImage();
    if (request().findsModule) {
        // A batch file names no module: the one installed module that fits
        // the photo, as the window would choose (none when none or several
        // fit), for the photos lens corrections are made for.
        if (!image || !image->image() || !CeUtils::opticalCorrectionsAreAllowed(image->image()->GetMetadata()))
            return true;
        m_module = CalibrationModuleRef::adopt(CalibrationModuleLoader::loadOnlyFittingModule(image));
        return !m_module || pool->applyCafModuleToRenderProvider(m_module.get());
    }
    // The module the photo shows in the window: named by its file in the
    // modules folder, and used only when it fits the photo.
    const QFileInfo named(request().cafFile);
    const QString cid = named.completeBaseName();
    const QString installed = CafFiles::moduleFilePath(cid);
    if (installed.isEmpty() || named.suffix() != QLatin1String("caf") || QFileInfo(installed) != named) {
        LOG_W("refused calibration module " << request().cafFile);
        return false;
    }
    CalibrationModuleLoader loader;
    m_module = CalibrationModuleRef::adopt(loader.load(image, cid));
    if (!m_module || !pool->applyCafModuleToRenderProvider(m_module.get())) {
        LOG_W("the calibration module " << cid << " does not fit " << request().inputFile);
        return false;
    }
    return true;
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
