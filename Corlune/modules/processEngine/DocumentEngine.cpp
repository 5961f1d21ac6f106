/*
 * Acts as the single front of the open document and delegates the work to helpers for opening,
 * saving, image queries and idle memory release, which share one CProcessEngineDocument. Requests
 * go down through the public methods. Task results come back through the on... slots, where
 * processing signals are passed on only for the current image and save results go to the saving
 * helper. The document has to exist before the helpers and is closed before they are destroyed.
 */
#include "DocumentEngine.h"

#include <processEngine/ProcessEngineTask.h>
#include <processEngine/ProcessingRemovers.h>
#include <processEngine/engine/IdleMemoryRelease.h>
#include <processEngine/engine/ProcessEngineDocument.h>
#include <processEngine/engine/ProcessEngineImageQueries.h>
#include <processEngine/engine/ProcessEngineOpening.h>
#include <processEngine/engine/ProcessEngineSaving.h>

// The opening and saving helpers borrow both m_document and m_queries by reference, so these two
// must be built first and outlive them. Without a resultReceiver this object takes the results
// itself, through its on... slots. The lambda reaches m_document through isProcessingActive, so it
// works only while the document exists.
CDocumentEngine::CDocumentEngine(QObject* resultReceiver, IDocumentViews* views)
    : m_document(std::make_unique<CProcessEngineDocument>(resultReceiver ? resultReceiver : this))
    , m_queries(std::make_unique<CProcessEngineImageQueries>(*m_document))
    , m_saving(std::make_unique<CProcessEngineSaving>(*m_document, *m_queries))
    , m_opening(std::make_unique<CProcessEngineOpening>(*m_document, *m_queries, views))
    , m_memoryRelease(std::make_unique<CIdleMemoryRelease>([this] { return isProcessingActive(); }))
{
    // Registered before any signal is connected, because Qt can queue a signal to another thread
    // only when its argument types are known to the meta-object system.
    registerDocumentEngineMetaTypes();
    // Signal-to-signal connections: what m_saving reports is emitted again from here, so clients
    // need to know only this class.
    connect(m_saving.get(), &CProcessEngineSaving::fileSaveCompleted, this, &CDocumentEngine::fileSaveCompleted);
    connect(m_saving.get(), &CProcessEngineSaving::saveWrittenHereFailed, this,
            &CDocumentEngine::saveWrittenHereFailed);
}

CDocumentEngine::~CDocumentEngine()
{
    // The pool goes first, while every collaborator can still take a result
    // delivered as it waits for its tasks.
    m_document->close();
}

// ---- Opening -----------------------------------------------------------------

void CDocumentEngine::resetBeforeOpen()
{
    m_opening->resetBeforeOpen();
}

void CDocumentEngine::resetBeforeSaving()
{
    // Uses the same reset as a normal open and differs only in the purpose passed. The other
    // ForSaving methods follow this pattern, so a change to the opening path affects both uses.
    m_opening->resetBeforeOpen(EOpenPurpose::SavingOnly);
}

void CDocumentEngine::prefetchFile(const QString& path)
{
    m_opening->prefetchFile(path);
}

void CDocumentEngine::prefetchFileForSaving(const QString& path)
{
    m_opening->prefetchFile(path, EOpenPurpose::SavingOnly);
}

bool CDocumentEngine::readFileForOpen(const QString& path, QString* strError)
{
    return m_opening->readFile(path, strError);
}

bool CDocumentEngine::openFile(const QString& path, bool bInPluginMode, const Qov::Dictionary& initialAfterParams,
                               QString* strError)
{
    return m_opening->openFile(path, bInPluginMode, initialAfterParams, strError);
}

bool CDocumentEngine::openFileForSaving(const QString& path, const Qov::Dictionary& initialAfterParams,
                                        QString* strError)
{
    // The false is bInPluginMode: opening just to save never uses plugin mode.
    return m_opening->openFile(path, false, initialAfterParams, strError, EOpenPurpose::SavingOnly);
}

bool CDocumentEngine::openPhotoshopImage(const QovImageProxyPtr& image, Qov::FileFormat fileFormat)
{
    return m_opening->openPhotoshopImage(image, fileFormat);
}

bool CDocumentEngine::isOpeningFile() const
{
    return m_opening->isOpening();
}

void CDocumentEngine::close()
{
    // The destructor makes the same call, so the document is closed a second time when a client
    // has already closed it. Closing must therefore stay repeatable.
    m_document->close();
}

// ---- Saving ------------------------------------------------------------------

SSaveSource CDocumentEngine::saveSource() const
{
    return m_saving->saveSource();
}

SSaveSource CDocumentEngine::openedFile() const
{
    return m_saving->openedFile();
}

void CDocumentEngine::saveOpenedFile(const QString& path, int jpgCompression, bool tiffCompress, bool tiffConvert,
                                     Qov::FileFormat fileFormat, IExternalImageSaver* pExternalSaver)
{
    m_saving->saveOpenedFile(path, jpgCompression, tiffCompress, tiffConvert, fileFormat, pExternalSaver);
}

void CDocumentEngine::saveOpenedFile(const SSaveSource& source, const QString& path, int jpgCompression,
                                     bool tiffCompress, bool tiffConvert, Qov::FileFormat fileFormat,
                                     IExternalImageSaver* pExternalSaver)
{
    // The caller supplies the source here, which can be one obtained from saveSource() beforehand,
    // whereas the overload above passes none and leaves the choice to m_saving.
    m_saving->saveOpenedFile(source, path, jpgCompression, tiffCompress, tiffConvert, fileFormat, pExternalSaver);
}

bool CDocumentEngine::saveOpenedFileSync(const QString& path, int jpgCompression, bool tiffCompress, bool tiffConvert,
                                         Qov::FileFormat fileFormat, bool bBlockUserInput)
{
    // The time limit is fixed here and not offered to callers; the bool returned is m_saving's
    // answer.
    return m_saving->saveOpenedFileSync(path, jpgCompression, tiffCompress, tiffConvert, fileFormat, bBlockUserInput,
                                        kSyncSaveTimeoutMs);
}

PixelDataPtr CDocumentEngine::processOpenedImageForPS()
{
    return m_saving->processOpenedImageForPS();
}

// ---- The open image ----------------------------------------------------------

CProcessEngineJobsPool* CDocumentEngine::jobsPool() const
{
    return m_document->pool();
}

bool CDocumentEngine::isPictureLoaded() const
{
    return m_document->isOpen();
}

QSize CDocumentEngine::originalImageSize() const
{
    return m_queries->originalImageSize();
}

bool CDocumentEngine::isProcessingActive(ProcessingTypes types) const
{
    return m_document->isProcessingActive(types);
}

void CDocumentEngine::waitUntilProcessingIsActive(ProcessingTypes types)
{
    m_document->waitUntilProcessingIsActive(types);
}

void CDocumentEngine::cancelImageProcessing()
{
    m_document->removeImageTasks(CImageProcessingRemover::kAllImageKinds, true);
}

void CDocumentEngine::setZoomFactor(double zoomFactor)
{
    m_document->setZoomFactor(zoomFactor);
}

double CDocumentEngine::zoomFactor() const
{
    return m_document->zoomFactor();
}

bool CDocumentEngine::areParametersEquivalent(const Qov::Dictionary& first, const Qov::Dictionary& second) const
{
    return m_document->areParametersEquivalent(first, second);
}

// ---- Task results ------------------------------------------------------------

void CDocumentEngine::onProcessingStarted(const QovImageProxyWeakPtr& image)
{
    // A task can still report after another image has been opened. If image A's task starts late
    // while B is current, isCurrentImage rejects A and listeners of B hear nothing.
    if (m_document->isCurrentImage(image))
        emit processingStarted();
}

void CDocumentEngine::onProcessingError(const QovImageProxyWeakPtr& image, int errorCode)
{
    if (m_document->isCurrentImage(image))
        emit processingError(errorCode);
}

void CDocumentEngine::onProcessingFinished(const QovImageProxyWeakPtr& image)
{
    // Told before the image check, so the end of a task for an image that is no longer current
    // still counts for the idle memory release. Moving it below the check would lose those ends.
    m_memoryRelease->workEnded();
    if (m_document->isCurrentImage(image))
        emit processingFinished();
}

void CDocumentEngine::onSaveProgressed(const QovImageProxyWeakPtr& /*image*/, int percent)
{
    // Unlike the processing slots this does not compare the image, so progress is passed on even
    // for a save whose image is no longer the current one.
    emit fileSaveProgressed(percent);
}

void CDocumentEngine::onSaveFailed(const QovImageProxyWeakPtr& image)
{
    m_saving->onSaveFailed(image);
}

void CDocumentEngine::onSaveImageToFileCompleted(const QovImageProxyWeakPtr& image, Qov::FileFormat format)
{
    // Nothing is emitted here directly. m_saving handles the result, and its own fileSaveCompleted
    // reaches clients through the connection made in the constructor.
    m_saving->onSaveImageToFileCompleted(image, format);
}

#include "moc_DocumentEngine.cpp"
