#include "ProcessEngine.h"

#include <caf/CAFModulesManager.h>

#include <processEngine/IExternalImageSaver.h>
#include <processEngine/ProcessEngineJobsPool.h>
#include <processEngine/ProcessEngineOutputAdapter.h>
#include <processEngine/ProcessEngineTasks.h>
#include <processEngine/ProcessingRemovers.h>
#include <processEngine/engine/ProcessEngineDocument.h>
#include <processEngine/engine/ProcessEngineImageQueries.h>
#include <processEngine/engine/ProcessEngineParameters.h>
#include <processEngine/engine/ProcessEngineSaving.h>
#include <processEngine/engine/ProcessEnginePreviews.h>
#include <processEngine/engine/ProcessEngineRotation.h>
#include <processEngine/engine/ProcessEngineSnapshots.h>
#include <processEngine/engine/ProcessEngineState.h>
#include <processEngine/job/ProcessEngineJob.h>
#include <processEngine/job/RenderSide.h>
#include <processEngine/tasks/HistogramData.h>
#include <processEngine/tasks/SaveTasks.h>

#include <correctionEngine/CEImageUtils.h>
#include <correctionEngine/CELoader.h>
#include <correctionEngine/CEutils.h>
#include <correctionEngine/commonTexts.h>
#include <correctionEngine/presetDictionary.h>
#include <keys/processingIds.h>
#include <loggerSupport/qovLog.h>
#include <utilsDll/wait/excludeUserInputEventLoop.h>
#include <utilsDll/wait/operationCompletionWaiter.h>

#include <Qov/Color.h>
#include <Qov/Image.h>
#include <Qov/LuaSerializer.h>
#include <Qov/Metadata.h>
#include <Qov/Progress.h>

#include <QCoreApplication>
#include <QCursor>
#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QReadLocker>
#include <QTimer>
#include <QWriteLocker>

#include <cmath>
#include <variant>

const QUuid& CProcessEngine::autoCorrectionSnapshotId = CorrectionToolIds::kAutoCorrectionSnapshot;
const QUuid& CProcessEngine::noCorrectionSnapshotId = CorrectionToolIds::kNoCorrectionSnapshot;

namespace {

// While the full image loads: the wait cursor, user input swallowed.
class PEImageLoadProgress : public Qov::Progress
{
public:
    PEImageLoadProgress()
    {
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        m_filter = new CExcludeUserInpuEventsFilter(QCoreApplication::instance());
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    ~PEImageLoadProgress() override
    {
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            QGuiApplication::restoreOverrideCursor();
        delete m_filter;
    }

private:
    CExcludeUserInpuEventsFilter* m_filter = nullptr;
};

} // namespace

// ---- Construction ------------------------------------------------------------

CProcessEngine::CProcessEngine()
    : m_document(std::make_unique<CProcessEngineDocument>(this))
    , m_queries(std::make_unique<CProcessEngineImageQueries>(*m_document))
    , m_previews(std::make_unique<CProcessEnginePreviews>(*m_document, *m_queries))
    , m_rotation(std::make_unique<CProcessEngineRotation>(*m_document, *m_queries, *m_previews))
    , m_parameters(std::make_unique<CProcessEngineParameters>(*m_document, *m_queries, *m_previews, *m_rotation))
    , m_snapshots(std::make_unique<CProcessEngineSnapshots>(*m_document, *m_queries, *m_previews, *m_rotation,
                                                            *m_parameters))
    , m_state(std::make_unique<CProcessEngineState>(*m_document, *m_queries, *m_previews, *m_rotation, *m_parameters,
                                                    *m_snapshots))
    , m_saving(std::make_unique<CProcessEngineSaving>(*m_document, *m_queries))
{
    connect(m_saving.get(), &CProcessEngineSaving::fileSaveCompleted, this, &ProcessEngineSignals::fileSaveCompleted);
    connect(m_previews.get(), &CProcessEnginePreviews::loResImagesRendered, this, &CProcessEngine::loResImagesRendered);
    connect(m_previews.get(), &CProcessEnginePreviews::hiResBeforeImageProcessed, this,
            &CProcessEngine::hiResBeforeImageProcessed);
    connect(m_previews.get(), &CProcessEnginePreviews::hiResAfterImageProcessed, this,
            &CProcessEngine::hiResAfterImageProcessed);
    connect(m_previews.get(), &CProcessEnginePreviews::outOfProcessingMemory, this,
            &CProcessEngine::outOfProcessingMemory);
    connect(m_previews.get(), &CProcessEnginePreviews::beforeImageSizeChanged, this,
            &CProcessEngine::beforeImageSizeChanged);
    connect(m_previews.get(), &CProcessEnginePreviews::afterImageSizeChanged, this,
            &CProcessEngine::afterImageSizeChanged);
    connect(m_previews.get(), &CProcessEnginePreviews::loResMaskChanged, this, &ProcessEngineSignals::loResMaskChanged);
    connect(m_previews.get(), &CProcessEnginePreviews::hiResMaskChanged, this, &ProcessEngineSignals::hiResMaskChanged);
    connect(m_rotation.get(), &CProcessEngineRotation::rotationChanged, this, &CProcessEngine::rotationChanged);
    connect(m_rotation.get(), &CProcessEngineRotation::rotationCompleted, this, &CProcessEngine::rotationCompleted);
    connect(m_rotation.get(), &CProcessEngineRotation::beforeImageSizeChanged, this,
            &CProcessEngine::beforeImageSizeChanged);
    connect(m_rotation.get(), &CProcessEngineRotation::afterImageSizeChanged, this,
            &CProcessEngine::afterImageSizeChanged);
    connect(m_snapshots.get(), &CProcessEngineSnapshots::snapshotWasRecalled, this,
            &CProcessEngine::snapshotWasRecalled);
    connect(m_snapshots.get(), &CProcessEngineSnapshots::imageForSnapshotCreated, this,
            &CProcessEngine::imageForSnapshotCreated);
    registerProcessEngineMetaTypes();
    qRegisterMetaType<Qov::FileFormat>("Qov::FileFormat");
    qRegisterMetaType<PixelDataPtr>("PixelDataPtr");
}

CProcessEngine::~CProcessEngine()
{
    m_previews->forgetImage();
    m_document->close();
}

QObject* CProcessEngine::object()
{
    return this;
}

QObject* CProcessEngine::qobject()
{
    return this;
}

ProcessEngineSignals* CProcessEngine::signalsObject()
{
    return this;
}

CProcessEngineJobsPool* CProcessEngine::jobsPool() const
{
    return m_document->pool();
}



bool CProcessEngine::isPictureLoaded() const
{
    return m_document->isOpen();
}

bool CProcessEngine::isProcessingActive(ProcessingTypes types) const
{
    return m_document->isProcessingActive(types);
}

void CProcessEngine::waitUntilProcessingIsActive(ProcessingTypes types)
{
    m_document->waitUntilProcessingIsActive(types);
}

void CProcessEngine::setZoomFactor(double zoomFactor)
{
    m_document->setZoomFactor(zoomFactor);
}

double CProcessEngine::zoomFactor() const
{
    return m_document->zoomFactor();
}

bool CProcessEngine::areParametersEquivalent(const Qov::Dictionary& first, const Qov::Dictionary& second) const
{
    return m_document->areParametersEquivalent(first, second);
}



// ---- Parameter updates -------------------------------------------------------





void CProcessEngine::onCEPropertyIntChanged(const std::string& key, int value)
{
    m_parameters->onCEPropertyIntChanged(key, value);
}

void CProcessEngine::onCEPropertyFloatChanged(const std::string& key, double value)
{
    m_parameters->onCEPropertyFloatChanged(key, value);
}

void CProcessEngine::onCEPropertyStringChanged(const std::string& key, const QString& value)
{
    m_parameters->onCEPropertyStringChanged(key, value);
}

void CProcessEngine::onCEPropertyBoolChanged(const std::string& key, bool value)
{
    m_parameters->onCEPropertyBoolChanged(key, value);
}

void CProcessEngine::onCEPropertyMapChanged(const std::string& key, const Qov::Dictionary& value)
{
    m_parameters->onCEPropertyMapChanged(key, value);
}

void CProcessEngine::onCEPropertyValueArrayChanged(const std::string& key, const Qov::ValueArray& value)
{
    m_parameters->onCEPropertyValueArrayChanged(key, value);
}

void CProcessEngine::onCERemoveProperty(const std::string& key)
{
    m_parameters->onCERemoveProperty(key);
}

void CProcessEngine::forceProcessImage()
{
    m_previews->reprocessSide(false, false);
}

bool CProcessEngine::addCEDictionaryParameters(const Qov::Dictionary& parameters)
{
    return m_parameters->addCEDictionaryParameters(parameters);
}

void CProcessEngine::clearAfterImageParams(bool removeCrop)
{
    m_parameters->clearAfterImageParams(removeCrop);
}

void CProcessEngine::clearDictionaries()
{
    m_parameters->clearDictionaries();
}

// ---- Opening -----------------------------------------------------------------

void CProcessEngine::resetBeforeOpen()
{
    if (CAFModulesManager::isInitialized())
        CAFModulesManager::instance().resetCurrentModule();
    m_document->close();
    m_previews->forgetImage();
    m_snapshots->resetToFixedSnapshots();
    // A rotation that was still running is answered, so nobody waits for it.
    m_rotation->finishRotation(false);
}

bool CProcessEngine::openFile(const QString& path, bool bInPluginMode, const Qov::Dictionary& initialAfterParams,
                              QString* strError)
{
    if (strError)
        strError->clear();
    waitUntilProcessingIsActive(ImageProcessing);
    LOG_D("CProcessEngine::openFile: " << QStringLiteral("Trying to open '%1' file").arg(path));

    int fileFormat = -1;
    if (!path.isEmpty()) {
        int infoFormat = -1;
        Qov::Image* info = CeUtils::loadQovImage(path, CeUtils::LoadInfoWithSidecar,
                                                 CeUtils::LoadImageParams{nullptr, strError, &infoFormat, true});
        if (info) {
            if (const auto metadata = info->GetMetadata()) {
                const Qov::Size size = metadata->GetRGBImageSize();
                if (size.Width() >= 32 && size.Height() >= 32)
                    fileFormat = infoFormat;
                else if (strError && strError->isEmpty())
                    *strError = commonTexts().unsupportedCamera;
            }
            info->Release();
        }
    }
    if (fileFormat == -1) {
        if (strError && strError->isEmpty())
            *strError = commonTexts().unsupportedFileType;
        return false;
    }

    Qov::Image* image = nullptr;
    {
        PEImageLoadProgress progress;
        image = CeUtils::loadQovImage(path, CeUtils::LoadFullWithSidecar,
                                      CeUtils::LoadImageParams{&progress, strError, &fileFormat, true});
    }
    if (!image)
        return false;

    CAFModulesManager::instance().clearCidCacheIfFolderChanged(path);
    const QovImageProxyPtr proxy(new CQovImageProxy(image, path));
    const CeUtils::MetadataPtr metadata = image->GetMetadata();
    int flags = 0;
    if (!bInPluginMode && CeUtils::opticalCorrectionsAreAllowed(metadata))
        flags |= CeUtils::ImageFlags::kOpticsAllowed;
    if (CeUtils::autoNoiseAllowed(fileFormat, metadata))
        flags |= CeUtils::ImageFlags::kAutoNoiseAllowed;
    if (!bInPluginMode && CeUtils::hasEmbeddedDigitalZoom(metadata))
        flags |= CeUtils::ImageFlags::kDigitalZoom;
    startDocument(fileFormat, proxy, true, flags, initialAfterParams);
    return true;
}

bool CProcessEngine::openPhotoshopImage(const QovImageProxyPtr& image, Qov::FileFormat fileFormat)
{
    if (!image || !image->image())
        return false;
    if (!CeUtils::hasMinimalSize(image->image()) || !CeUtils::canBeProcessed(image->image()))
        return false;
    startDocument(fileFormat, image, false, 0, Qov::Dictionary());
    return true;
}

void CProcessEngine::startDocument(int fileFormat, const QovImageProxyPtr& image, bool useMetadataOrientation,
                                   int flags, const Qov::Dictionary& initialAfterParams)
{
    if (!image || !image->image())
        return;
    const CeUtils::MetadataPtr metadata = image->image()->GetMetadata();
    flags |= static_cast<int>(CeUtils::nightModeFlag(metadata) | CeUtils::imageOrientation(metadata));

    auto pool = m_document->makePool(image, fileFormat, useMetadataOrientation, flags, initialAfterParams);
    pool->recalculateDefaultCropRect();
    // The kept tile requests and histograms belong to the previous image.
    m_previews->forgetImage();
    m_rotation->finishRotation(false);
    m_document->replacePool(std::move(pool));

    if (flags & CeUtils::ImageFlags::kDigitalZoom)
        processPresetThumbnail(QStringLiteral("default"), QSize(-1, -1), 0);
    connect(jobsPool(), &CProcessEngineJobsPool::updateOfCurrentRotationRequired, m_rotation.get(),
            &CProcessEngineRotation::updateCurrentRotation);

    if (useMetadataOrientation && getInitialImageRotation().value() != 1
        && rotateImageFromInitialState(getInitialImageRotation()))
        return;
    calculateImageSize();
    m_previews->processFirstPreviews(initialAfterParams);
}

// ---- Previews ----------------------------------------------------------------

void CProcessEngine::processLoResBeforeImage()
{
    m_previews->processLoResImage(true);
}

void CProcessEngine::processLoResAfterImage()
{
    m_previews->processLoResImage(false);
}


void CProcessEngine::reprocessAfterImage(bool resetHiResRegion)
{
    m_previews->reprocessSide(false, resetHiResRegion);
}

void CProcessEngine::reprocessBeforeImage(bool resetHiResRegion)
{
    m_previews->reprocessSide(true, resetHiResRegion);
}

void CProcessEngine::processHiResImage(bool isBefore, const QRectF& rect)
{
    m_previews->processHiResImage(isBefore, rect);
}

void CProcessEngine::processLoupeRect(bool, const QRectF&)
{
    ASSERT_X(false, "not implemented!");
}

void CProcessEngine::processLoResMaskImage(std::optional<int> maskIndex)
{
    m_previews->processLoResMaskImage(maskIndex);
}

void CProcessEngine::processHiResMaskImage(const QRectF& rect)
{
    m_previews->processHiResMaskImage(rect);
}

void CProcessEngine::cancelImageProcessing()
{
    m_document->removeImageTasks(CImageProcessingRemover::kAllImageKinds, true);
}

bool CProcessEngine::processPresetThumbnail(const QString& presetId, const QSize& size, quint64 version)
{
    if (!jobsPool())
        return false;
    m_document->addTask(ProcessEngineOutput::makePresetThumbnailTask(jobsPool(), presetId, size, version));
    return true;
}

void CProcessEngine::cancelPresetThumbnails(const QStringList& ids)
{
    if (!jobsPool() || ids.isEmpty())
        return;
    jobsPool()->removeThumbnailTasks(ids);
}



void CProcessEngine::onUnitedLoResImageProcessed(const QovImageProxyWeakPtr& pInitialImagePtr,
                                                 const ImageLowResProcessingResult& imageResult)
{
    m_previews->showUnitedLoResImage(pInitialImagePtr, imageResult);
}

void CProcessEngine::onLoResImageProcessed(const QovImageProxyWeakPtr& pInitialImagePtr, bool isBeforeImage,
                                           const ImageLowResProcessingResult& imageResult)
{
    m_previews->showLoResImage(pInitialImagePtr, isBeforeImage, imageResult);
}

void CProcessEngine::onHiResImageProcessed(const QovImageProxyWeakPtr& pInitialImagePtr, bool isBeforeImage,
                                           const ImageHiResProcessingResult& imageResult)
{
    m_previews->showHiResImage(pInitialImagePtr, isBeforeImage, imageResult);
}

// ---- Relays ------------------------------------------------------------------

void CProcessEngine::onProcessingStarted(const QovImageProxyWeakPtr& pInitialImagePtr)
{
    if (m_document->isCurrentImage(pInitialImagePtr))
        emit processingStarted();
}

void CProcessEngine::onProcessingError(const QovImageProxyWeakPtr& pInitialImagePtr, int nErrCode)
{
    if (m_document->isCurrentImage(pInitialImagePtr))
        emit processingError(nErrCode);
}

void CProcessEngine::onProcessingFinished(const QovImageProxyWeakPtr& pInitialImagePtr)
{
    if (m_document->isCurrentImage(pInitialImagePtr))
        emit processingFinished();
}

void CProcessEngine::onLastTransformationParametersChanged(const QovImageProxyWeakPtr& pInitialImagePtr)
{
    if (m_document->isCurrentImage(pInitialImagePtr))
        emit trasformOutParamsSignalWasSent();
}

void CProcessEngine::onThumbnailCreated(const QovImageProxyWeakPtr& pInitialImagePtr, const QString& id,
                                        const QImage& image, quint64 nVersion)
{
    if (!m_document->isCurrentImage(pInitialImagePtr))
        return;
    ASSERT(!image.isNull());
    emit thumbnailCreated(id, QPixmap::fromImage(image), nVersion);
}

void CProcessEngine::onPrintImageCreated(const QovImageProxyWeakPtr& pInitialImagePtr, const PixelDataPtr& ptr)
{
    if (m_document->isCurrentImage(pInitialImagePtr))
        emit printImageCreated(ptr);
}

void CProcessEngine::onSaveFailed(const QovImageProxyWeakPtr& pInitialImagePtr)
{
    m_saving->onSaveFailed(pInitialImagePtr);
}

void CProcessEngine::onSaveImageToFileCompleted(const QovImageProxyWeakPtr& pInitialImagePtr, Qov::FileFormat format)
{
    m_saving->onSaveImageToFileCompleted(pInitialImagePtr, format);
}

void CProcessEngine::onImageForSnapshotCreated(const QovImageProxyWeakPtr& pInitialImagePtr, const QUuid& snapshotId,
                                               const QImage& snapshot)
{
    m_snapshots->onImageForSnapshotCreated(pInitialImagePtr, snapshotId, snapshot);
}

void CProcessEngine::processResultImageForPrinting(double outputWidth, double outputHeight,
                                                   const QString& outputSizeUnit, int outputResolutionInDPI)
{
    if (!jobsPool())
        return;
    m_document->addTask(ProcessEngineOutput::makePrintTask(jobsPool(), outputWidth, outputHeight, outputSizeUnit,
                                               outputResolutionInDPI));
}

// ---- Saving ------------------------------------------------------------------

void CProcessEngine::saveOpenedFile(const QString& path, int jpgCompression, bool tiffCompress, bool tiffConvert,
                                    Qov::FileFormat fileFormat, IExternalImageSaver* pExternalSaver)
{
    m_saving->saveOpenedFile(path, jpgCompression, tiffCompress, tiffConvert, fileFormat, pExternalSaver);
}



bool CProcessEngine::saveOpenedFileSync(const QString& path, int jpgCompression, bool tiffCompress, bool tiffConvert,
                                        Qov::FileFormat fileFormat, bool bBlockUserInput)
{
    return m_saving->saveOpenedFileSync(path, jpgCompression, tiffCompress, tiffConvert, fileFormat, bBlockUserInput,
                                        kSyncSaveTimeoutMs);
}

PixelDataPtr CProcessEngine::processOpenedImageForPS()
{
    return m_saving->processOpenedImageForPS();
}

bool CProcessEngine::isImageProcessingNeeded(const QByteArray& oldState, const QByteArray& newState) const
{
    return m_state->isImageProcessingNeeded(oldState, newState);
}

// ---- Queries -----------------------------------------------------------------

int CProcessEngine::imageFlags() const
{
    return m_queries->imageFlags();
}

QSize CProcessEngine::getSizeOfProcessedBeforeImage() const
{
    return m_queries->sizeOfProcessedBeforeImage();
}

QSize CProcessEngine::getSizeOfProcessedAfterImage() const
{
    return m_queries->sizeOfProcessedAfterImage();
}

Qov::Dictionary CProcessEngine::getCurrentParameters() const
{
    return getAfterParameters();
}

Qov::Dictionary CProcessEngine::getBeforeParameters() const
{
    return m_queries->beforeParameters();
}

Qov::Dictionary CProcessEngine::getAfterParameters() const
{
    return m_queries->afterParameters();
}

QSize CProcessEngine::getOriginalImageSize() const
{
    return m_queries->originalImageSize();
}

Qov::ValueArray CProcessEngine::getCropRect(bool oriented, bool fromToolBase) const
{
    return m_queries->cropRect(oriented, fromToolBase);
}

double CProcessEngine::getKeystoningHorizon(bool fromToolBase) const
{
    return m_queries->keystoningHorizon(fromToolBase);
}

QList<QPointF> CProcessEngine::projectPointCoordinates(const QList<QPointF>& points, const std::string& from,
                                                       const std::string& to, int option)
{
    return m_queries->projectPointCoordinates(points, from, to, option);
}

QList<QPointF> CProcessEngine::projectPointCoordinates(const QList<QPointF>& points, int direction, int option)
{
    return m_queries->projectPointCoordinates(points, direction, option);
}

void CProcessEngine::getRawInfo(bool& isRaw, bool& isPocketa, bool& isKind2) const
{
    m_queries->getRawInfo(isRaw, isPocketa, isKind2);
}

bool CProcessEngine::isAfterImageModified() const
{
    return m_queries->isAfterImageModified();
}

std::vector<Qov::Metadata::WhiteBalanceEntry> CProcessEngine::getWhiteBalancePresets() const
{
    return m_queries->whiteBalancePresets();
}

std::optional<float> CProcessEngine::getGrayLevelAtPoint(const QPointF& point)
{
    return m_queries->grayLevelAtPoint(point);
}

Qov::ValueArray CProcessEngine::getColorAtPoint(const QPointF& point)
{
    return m_queries->colorAtPoint(point);
}

QImage CProcessEngine::getBrushImage(const BrushParameters& brush)
{
    return m_queries->brushImage(brush);
}

std::optional<Qov::Metadata::WhiteBalanceEntry> CProcessEngine::getWhiteBalanceFromColor(const Qov::Color& color)
{
    return m_queries->whiteBalanceFromColor(color);
}

bool CProcessEngine::setCropRect(const Qov::ValueArray& cropRect)
{
    return m_parameters->setCropRect(cropRect);
}

void CProcessEngine::setKeystoningHorizon(double fVal, bool force)
{
    m_parameters->setKeystoningHorizon(fVal, force);
}

CHistogramDataPtr CProcessEngine::getHistogramData(bool bForBeforeImage) const
{
    return m_previews->histogram(bForBeforeImage);
}

Qov::FileFormat CProcessEngine::inputFormat() const
{
    return m_queries->inputFormat();
}

Qov::SampleType CProcessEngine::inputImageSampleType() const
{
    return m_queries->inputImageSampleType();
}

QString CProcessEngine::metadataValueAsText(int tagId) const
{
    return m_queries->metadataValueAsText(tagId);
}

ImageOrientation CProcessEngine::orientationOfDictionary(const Qov::Dictionary& dictionary)
{
    return CProcessEngineImageQueries::orientationOfDictionary(dictionary);
}

// ---- Rotation ----------------------------------------------------------------

ImageOrientation CProcessEngine::getCurrentImageRotation() const
{
    return m_queries->currentImageRotation();
}

ImageOrientation CProcessEngine::getInitialImageRotation() const
{
    return m_queries->initialImageRotation();
}

bool CProcessEngine::rotateImageFromInitialState(ImageOrientation direction)
{
    return m_rotation->rotateImageFromInitialState(direction);
}

bool CProcessEngine::rotateImageFromCurrentState(OrientationChangeAction direction)
{
    return m_rotation->rotateImageFromCurrentState(direction);
}

void CProcessEngine::resetRotation()
{
    m_rotation->resetRotation();
}

void CProcessEngine::calculateImageSize()
{
    m_rotation->announceSizes();
}


void CProcessEngine::onRotationFinished(const QovImageProxyWeakPtr& pInitialImagePtr, ImageOrientation r,
                                        const ImageLowResProcessingResult& beforeImageResult,
                                        const ImageLowResProcessingResult& afterImageResult)
{
    m_rotation->onRotationFinished(pInitialImagePtr, r, beforeImageResult, afterImageResult);
}

void CProcessEngine::onRotationFailed(const QovImageProxyWeakPtr& pInitialImagePtr, ImageOrientation r)
{
    m_rotation->onRotationFailed(pInitialImagePtr, r);
}

// ---- Calibration modules -----------------------------------------------------

bool CProcessEngine::installCafModule(const QString& cid, bool bAlsoReprocessBeforeAndAfterImages)
{
    if (!jobsPool())
        return false;
    m_document->removeImageTasks(CImageProcessingRemover::kAllImageKinds, true);
    // The pool recomputes the default crop when the module is installed.
    if (!jobsPool()->installCafModule(cid))
        return false;
    emit cafModuleWasInstalled(cid);
    if (bAlsoReprocessBeforeAndAfterImages)
        m_previews->reprocessBeforeAndAfterImages();
    return true;
}

bool CProcessEngine::removeCafModule(bool bAlsoReprocessBeforeAndAfterImages)
{
    if (!jobsPool())
        return false;
    m_document->removeImageTasks(CImageProcessingRemover::kAllImageKinds, true);
    if (!jobsPool()->removeCafModule())
        return false;
    emit cafModuleWasInstalled(QString());
    if (bAlsoReprocessBeforeAndAfterImages)
        m_previews->reprocessBeforeAndAfterImages();
    return true;
}


// ---- Document state blob -----------------------------------------------------

QString CProcessEngine::id() const
{
    return QStringLiteral("ProcessEngine");
}

QByteArray CProcessEngine::serialize() const
{
    return m_state->serialize();
}

void CProcessEngine::deserialize(const QByteArray& data, bool reload, const QString& stepText)
{
    m_state->deserialize(data, reload, stepText);
}

bool CProcessEngine::equal(const QByteArray& first, const QByteArray& second) const
{
    return m_state->equal(first, second);
}

QString CProcessEngine::getBeforeDictionary() const
{
    return m_state->beforeDictionaryText();
}

QString CProcessEngine::getAfterDictionary() const
{
    return m_state->afterDictionaryText();
}

// ---- Snapshots ---------------------------------------------------------------

void CProcessEngine::createSnaphot(const QUuid& snapshotId, const Qov::Dictionary* pSrcSnapshotParams)
{
    m_snapshots->createSnaphot(snapshotId, pSrcSnapshotParams);
}

void CProcessEngine::deleteSnapshot(const QUuid& snapshotId)
{
    m_snapshots->deleteSnapshot(snapshotId);
}

void CProcessEngine::updateSnapshot(const QUuid& snapshotId, bool isCurrent)
{
    m_snapshots->updateSnapshot(snapshotId, isCurrent);
}

void CProcessEngine::recallSnapshot(const QUuid& snapshotId)
{
    m_snapshots->recallSnapshot(snapshotId);
}

void CProcessEngine::reprocessSnapshot(const QUuid& snapshotId, bool isCurrent)
{
    m_snapshots->reprocessSnapshot(snapshotId, isCurrent);
}

void CProcessEngine::createImageForSnapshot(const QUuid& snapshotId)
{
    m_snapshots->createImageForSnapshot(snapshotId);
}
