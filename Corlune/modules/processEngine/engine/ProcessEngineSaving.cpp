#include "ProcessEngineSaving.h"

#include "ProcessEngineDocument.h"
#include "ProcessEngineImageQueries.h"

#include <processEngine/IExternalImageSaver.h>
#include <processEngine/ProcessEngineJobsPool.h>
#include <processEngine/ProcessEngineOutputAdapter.h>
#include <processEngine/tasks/SaveTasks.h>

#include <caf/CAFModulesManager.h>
#include <correctionEngine/CEImageUtils.h>
#include <correctionEngine/CEutils.h>
#include <loggerSupport/qovLog.h>
#include <utilsDll/wait/operationCompletionWaiter.h>

#include <QDir>
#include <QFileInfo>

CProcessEngineSaving::CProcessEngineSaving(CProcessEngineDocument& document, const CProcessEngineImageQueries& queries)
    : m_document(document)
    , m_queries(queries)
{
}

CProcessEngineSaving::~CProcessEngineSaving() = default;

CProcessEngineJobsPool* CProcessEngineSaving::pool() const
{
    return m_document.pool();
}

void CProcessEngineSaving::saveOpenedFile(const QString& path, int jpgCompression, bool tiffCompress, bool tiffConvert,
                                          Qov::FileFormat fileFormat, IExternalImageSaver* pExternalSaver)
{
    startSaveOperation(path, jpgCompression, tiffCompress, tiffConvert, fileFormat, pExternalSaver);
}

void CProcessEngineSaving::startSaveOperation(const QString& path, int jpgCompression, bool tiffCompress,
                                              bool tiffConvert, Qov::FileFormat fileFormat,
                                              IExternalImageSaver* pExternalSaver)
{
    LOG_I("CProcessEngineSaving::startSaveOperation: Save image to " << path);
    if (!pool())
        return;
    const QString source = QDir::toNativeSeparators(pool()->initialImage()->filePath());
    if (pExternalSaver && !source.isEmpty() && QFileInfo::exists(source)) {
        LOG_D("CProcessEngineSaving::startSaveOperation: Saving uses external saver");
        Qov::Dictionary dictionary = pool()->afterDictionary();
        dictionary.RemoveValueForKey("ActiveCorrectionID");
        bool isRaw = false;
        bool isPocketa = false;
        bool isKind2 = false;
        m_queries.getRawInfo(isRaw, isPocketa, isKind2);
        const CeUtils::ImageKind kind{isRaw, isPocketa, isKind2};
        dictionary = CeUtils::enableVQCorrections(dictionary, kind, static_cast<uint32_t>(m_queries.imageFlags()),
                                                  m_queries.initialImageRotation());
        if (pool()->inputFormat() == Qov::kFileFormatOwnCamera)
            CeUtils::enableTnrEisInDictionary(kind, dictionary);
        CeUtils::setOutputOrientation(dictionary, m_queries.currentImageRotation());
        const Qov::FileFormat format = Qov::GetFileFormatFromPath(path.toStdString());
        // The save counts as done only when the saver reports the file and
        // the file is really there, new and readable.
        m_externalSaves.insert(QDir::cleanPath(path), ExternalSave{format, std::make_shared<CSaveTargetWatch>(path)});
        CExternalImageSaverNotifier* notifier = pExternalSaver->notifier();
        if (notifier && !m_externalSaverNotifiers.contains(notifier)) {
            connect(notifier, &CExternalImageSaverNotifier::batchFileProcessed, this,
                    &CProcessEngineSaving::onExternalFileSaved);
            m_externalSaverNotifiers.append(notifier);
        }
        const QString cafId = CAFModulesManager::instance().currentCafId();
        const QString cafPath = cafId.isEmpty() ? QString() : CAFModulesManager::moduleFilePath(cafId);
        pExternalSaver->saveImage(source, path, dictionary, jpgCompression, tiffConvert, tiffCompress, cafPath);
        if (!notifier) {
            // A saver that cannot report its end is not trusted with the edits.
            LOG_W("CProcessEngineSaving::startSaveOperation: the external saver cannot report the end of the save");
            m_externalSaves.remove(QDir::cleanPath(path));
            emit fileSaveCompleted(false, Qov::kFileFormatUnknown);
        }
        return;
    }
    LOG_D("CProcessEngineSaving::startSaveOperation: Saving doesn't use external saver");
    m_document.waitUntilProcessingIsActive(ImageProcessing);
    if (!pool())
        return;
    CBaseTask* task =
        ProcessEngineOutput::makeSaveToFileTask(pool(), path, jpgCompression, tiffCompress, tiffConvert, fileFormat);
    // Connected before the task's receivers: the path of the failure comes first.
    if (auto* save = qobject_cast<CProcessEngineSaveTask*>(task)) {
        connect(save, &CProcessEngineSaveTask::saveFailed, this, [this, path](const QovImageProxyWeakPtr& image) {
            if (m_document.isCurrentImage(image))
                emit saveWrittenHereFailed(path);
        });
    }
    m_document.addTask(task);
}

void CProcessEngineSaving::onExternalFileSaved(const QString& outputFile, bool success)
{
    const QString key = QDir::cleanPath(outputFile);
    const auto found = m_externalSaves.find(key);
    if (found == m_externalSaves.end())
        return;
    const ExternalSave save = found.value();
    m_externalSaves.erase(found);
    const bool written = success && save.watch->writtenSince();
    if (success && !written)
        LOG_W("CProcessEngineSaving::onExternalFileSaved: the saver reported "
              << outputFile << " written, but no new image is there");
    emit fileSaveCompleted(written, written ? save.format : Qov::kFileFormatUnknown);
}

bool CProcessEngineSaving::saveOpenedFileSync(const QString& path, int jpgCompression, bool tiffCompress,
                                              bool tiffConvert, Qov::FileFormat fileFormat, bool bBlockUserInput,
                                              int timeoutMs)
{
    if (path.isEmpty())
        return false;
    // Nothing can be saved, so nothing will report: no reason to wait.
    if (!pool()) {
        LOG_W("CProcessEngineSaving::saveOpenedFileSync: no image is open");
        return false;
    }
    QOV_ztnv7::COperationCompletionWaiter waiter(bBlockUserInput);
    if (!waiter.makeConnection(this, &CProcessEngineSaving::fileSaveCompleted))
        LOG_E("CProcessEngineSaving::saveOpenedFileSync: cannot wait for the end of the save");
    // A pool dropped before the save ran takes the save with it.
    const QMetaObject::Connection dropped = connect(pool(), &QObject::destroyed, &waiter,
                                                    &QOV_ztnv7::COperationCompletionWaiter::setOperationFailed,
                                                    Qt::QueuedConnection);
    startSaveOperation(path, jpgCompression, tiffCompress, tiffConvert, fileFormat, nullptr);
    waiter.startWaiting(timeoutMs);
    disconnect(dropped);
    return waiter.isOperationSuccess();
}

PixelDataPtr CProcessEngineSaving::processOpenedImageForPS()
{
    if (!pool()) {
        LOG_D("CProcessEngineSaving::processOpenedImageForPS: Pool is empty");
        return PixelDataPtr();
    }
    if (!pool()->initialImage() || !pool()->initialImage()->image()) {
        LOG_D("CProcessEngineSaving::processOpenedImageForPS: Source image is not in pool");
        return PixelDataPtr();
    }
    const bool eightBit = m_queries.inputImageSampleType() == Qov::kSampleTypeUInt8;
    bool waitOk = false;
    QovImageProxyWeakPtr rendered;
    PixelDataPtr result = ProcessEngineOutput::renderForHost(
        pool(), eightBit, [this](CBaseTask* task) { m_document.addTask(task); }, waitOk, rendered);
    if (waitOk && pool() && m_document.isCurrentImage(rendered)) {
        if (!result)
            LOG_D("CProcessEngineSaving::processOpenedImageForPS: Empty received data after processing");
    } else {
        LOG_D("CProcessEngineSaving::processOpenedImageForPS: Processing wait error");
        if (!rendered.toStrongRef())
            LOG_D("CProcessEngineSaving::processOpenedImageForPS: Initial image is not set");
        if (!pool())
            LOG_D("CProcessEngineSaving::processOpenedImageForPS: Pool is nullptr after processing task");
        else if (!pool()->initialImage())
            LOG_D("CProcessEngineSaving::processOpenedImageForPS: Source image is not in pool after processing task");
        else if (rendered.toStrongRef() && !m_document.isCurrentImage(rendered))
            LOG_D(
                "CProcessEngineSaving::processOpenedImageForPS: Source image in pool does not equal to initial image");
        result = PixelDataPtr();
    }
    emit fileSaveCompleted(!result.isNull(), Qov::kFileFormatUnknown);
    return result;
}

void CProcessEngineSaving::onSaveFailed(const QovImageProxyWeakPtr& image)
{
    if (m_document.isCurrentImage(image))
        emit fileSaveCompleted(false, Qov::kFileFormatUnknown);
}

void CProcessEngineSaving::onSaveImageToFileCompleted(const QovImageProxyWeakPtr& image, Qov::FileFormat format)
{
    if (m_document.isCurrentImage(image))
        emit fileSaveCompleted(true, format);
}

#include "moc_ProcessEngineSaving.cpp"
