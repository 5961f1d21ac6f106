/*
 * Turns calls on the engine's public interface into calls on the core or on one of the editing
 * collaborators, and turns task results back into signals. Requests that need the open image's
 * jobs pool queue a task or go through a collaborator. The result comes back later to one of the
 * on... methods, carrying a weak pointer to the image it was made for. Results that are signalled
 * directly from here are compared with the current image first; the others are handed, pointer
 * included, to the object that deals with them. While opening, the core calls back through the
 * IDocumentViews methods at the end, which clear the old image's views, hook up the new pool and
 * start the first previews.
 */
#include "ProcessEngine.h"

#include <processEngine/DocumentEngine.h>
#include <processEngine/ProcessEngineJobsPool.h>
#include <processEngine/ProcessEngineOutputAdapter.h>
#include <processEngine/ProcessingRemovers.h>
#include <processEngine/engine/ProcessEngineDocument.h>
#include <processEngine/engine/ProcessEngineImageQueries.h>
#include <processEngine/engine/ProcessEngineParameters.h>
#include <processEngine/engine/ProcessEnginePreviews.h>
#include <processEngine/engine/ProcessEngineRotation.h>
#include <processEngine/engine/ProcessEngineSnapshots.h>
#include <processEngine/engine/ProcessEngineState.h>

#include <correctionEngine/CEutils.h>

#include <keys/processingIds.h>
#include <loggerSupport/qovLog.h>

const QUuid& CProcessEngine::autoCorrectionSnapshotId = CorrectionToolIds::kAutoCorrectionSnapshot;
const QUuid& CProcessEngine::noCorrectionSnapshotId = CorrectionToolIds::kNoCorrectionSnapshot;

// ---- Construction ------------------------------------------------------------

CProcessEngine::CProcessEngine()
    : m_core(std::make_unique<CDocumentEngine>(this, static_cast<IDocumentViews*>(this)))
    , m_previews(std::make_unique<CProcessEnginePreviews>(m_core->document(), m_core->queries()))
    , m_rotation(std::make_unique<CProcessEngineRotation>(m_core->document(), m_core->queries(), *m_previews))
    , m_parameters(std::make_unique<CProcessEngineParameters>(m_core->document(), m_core->queries(), *m_previews,
                                                              *m_rotation))
    , m_snapshots(std::make_unique<CProcessEngineSnapshots>(m_core->document(), m_core->queries(), *m_previews,
                                                            *m_rotation, *m_parameters))
    , m_state(std::make_unique<CProcessEngineState>(m_core->document(), m_core->queries(), *m_previews, *m_rotation,
                                                    *m_parameters, *m_snapshots))
{
    // Comes before the connections because Qt can carry an argument over a queued connection only
    // if the argument's type is known to its meta-object system.
    registerProcessEngineMetaTypes();

    // Each connection in this constructor joins a signal to a signal, so the engine re-emits
    // without a slot in between. The senders are owned by this object, and Qt drops the
    // connections when either end is destroyed, so nothing has to be disconnected by hand.
    CDocumentEngine* core = m_core.get();
    // The target is the signal of the base ProcessEngineSignals, as it is for the two mask signals
    // below. A new signal that receivers should reach through signalsObject() has to be declared
    // in that base too.
    connect(core, &CDocumentEngine::fileSaveCompleted, this, &ProcessEngineSignals::fileSaveCompleted);
    connect(core, &CDocumentEngine::fileSaveProgressed, this, &CProcessEngine::fileSaveProgressed);
    connect(core, &CDocumentEngine::saveWrittenHereFailed, this, &CProcessEngine::saveWrittenHereFailed);
    connect(core, &CDocumentEngine::processingStarted, this, &CProcessEngine::processingStarted);
    connect(core, &CDocumentEngine::processingFinished, this, &CProcessEngine::processingFinished);
    connect(core, &CDocumentEngine::processingError, this, &CProcessEngine::processingError);

    CProcessEnginePreviews* previews = m_previews.get();
    connect(previews, &CProcessEnginePreviews::loResImagesRendered, this, &CProcessEngine::loResImagesRendered);
    connect(previews, &CProcessEnginePreviews::hiResBeforeImageProcessed, this,
            &CProcessEngine::hiResBeforeImageProcessed);
    connect(previews, &CProcessEnginePreviews::hiResAfterImageProcessed, this,
            &CProcessEngine::hiResAfterImageProcessed);
    connect(previews, &CProcessEnginePreviews::outOfProcessingMemory, this, &CProcessEngine::outOfProcessingMemory);
    // The two size signals have two sources, the previews here and the rotation further down. A
    // receiver cannot tell which one sent them and has to go by the bRotationInProcess argument.
    connect(previews, &CProcessEnginePreviews::beforeImageSizeChanged, this, &CProcessEngine::beforeImageSizeChanged);
    connect(previews, &CProcessEnginePreviews::afterImageSizeChanged, this, &CProcessEngine::afterImageSizeChanged);
    connect(previews, &CProcessEnginePreviews::loResMaskChanged, this, &ProcessEngineSignals::loResMaskChanged);
    connect(previews, &CProcessEnginePreviews::hiResMaskChanged, this, &ProcessEngineSignals::hiResMaskChanged);

    CProcessEngineRotation* rotation = m_rotation.get();
    connect(rotation, &CProcessEngineRotation::rotationChanged, this, &CProcessEngine::rotationChanged);
    connect(rotation, &CProcessEngineRotation::rotationCompleted, this, &CProcessEngine::rotationCompleted);
    connect(rotation, &CProcessEngineRotation::beforeImageSizeChanged, this, &CProcessEngine::beforeImageSizeChanged);
    connect(rotation, &CProcessEngineRotation::afterImageSizeChanged, this, &CProcessEngine::afterImageSizeChanged);

    connect(m_snapshots.get(), &CProcessEngineSnapshots::snapshotWasRecalled, this,
            &CProcessEngine::snapshotWasRecalled);
    connect(m_snapshots.get(), &CProcessEngineSnapshots::imageForSnapshotCreated, this,
            &CProcessEngine::imageForSnapshotCreated);
}

// Members are destroyed in reverse order of declaration, so m_core would go last, after the
// previews, rotation and snapshots that the result methods hand their results to. Closing the core
// in the body makes the wait for running tasks happen while those objects still exist. Do not
// leave the close to the destructor of m_core.
CProcessEngine::~CProcessEngine()
{
    // The pool goes first, while every collaborator can still take a result
    // delivered as it waits for its tasks.
    m_previews->forgetImage();
    m_core->close();
}

// Gives a caller that holds only the interface something to connect to. The pointer converts by
// itself, since ProcessEngineSignals derives from QObject; qobject() and signalsObject() return
// this same object, the latter with the type that declares the three shared signals.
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
QString CProcessEngine::id() const
{
    return QStringLiteral("ProcessEngine");
}
// The thumbnail, print, calibration and brush methods below use the pool directly and test it for
// null first. Code added here that uses the pool needs the same test, unless it can run only while
// an image is open.
CProcessEngineJobsPool* CProcessEngine::jobsPool() const
{
    return m_core->jobsPool();
}
bool CProcessEngine::isPictureLoaded() const
{
    return m_core->isPictureLoaded();
}
bool CProcessEngine::isProcessingActive(ProcessingTypes types) const
{
    return m_core->isProcessingActive(types);
}

// Events are delivered during the wait, so result methods and slots of this object can run before
// it returns. Values read before the call, such as sizes or parameters, should be read again
// afterwards.
void CProcessEngine::waitUntilProcessingIsActive(ProcessingTypes types)
{
    m_core->waitUntilProcessingIsActive(types);
}

void CProcessEngine::setZoomFactor(double zoomFactor)
{
    m_core->setZoomFactor(zoomFactor);
}
double CProcessEngine::zoomFactor() const
{
    return m_core->zoomFactor();
}

bool CProcessEngine::areParametersEquivalent(const Qov::Dictionary& first, const Qov::Dictionary& second) const
{
    return m_core->areParametersEquivalent(first, second);
}

// ---- Opening -----------------------------------------------------------------

void CProcessEngine::resetBeforeOpen()
{
    m_core->resetBeforeOpen();
}

void CProcessEngine::resetBeforeSaving()
{
    m_core->resetBeforeSaving();
}

void CProcessEngine::prefetchFile(const QString& path)
{
    m_core->prefetchFile(path);
}

void CProcessEngine::prefetchFileForSaving(const QString& path)
{
    m_core->prefetchFileForSaving(path);
}

// The core calls back into this object while it opens, through the IDocumentViews pointer it was
// given in the constructor. Views may therefore have been reset, and signals sent, by the time
// this returns.
bool CProcessEngine::openFile(const QString& path, bool bInPluginMode, const Qov::Dictionary& initialAfterParams,
                              QString* strError)
{
    return m_core->openFile(path, bInPluginMode, initialAfterParams, strError);
}

bool CProcessEngine::isOpeningFile() const
{
    return m_core->isOpeningFile();
}

bool CProcessEngine::readFileForOpen(const QString& path, QString* strError)
{
    return m_core->readFileForOpen(path, strError);
}

bool CProcessEngine::openFileForSaving(const QString& path, const Qov::Dictionary& initialAfterParams,
                                       QString* strError)
{
    return m_core->openFileForSaving(path, initialAfterParams, strError);
}

bool CProcessEngine::openPhotoshopImage(const QovImageProxyPtr& image, Qov::FileFormat fileFormat)
{
    return m_core->openPhotoshopImage(image, fileFormat);
}

// ---- Parameters --------------------------------------------------------------

void CProcessEngine::onCEPropertyIntChanged(const std::string& key, int value)
{
    // The typed setters differ only in the type of value and share one destination. m_parameters
    // was built with the document, the previews and the rotation, so a single write can change the
    // parameters and also reach the renders that depend on them.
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

bool CProcessEngine::addCEDictionaryParameters(const Qov::Dictionary& parameters)
{
    return m_parameters->addCEDictionaryParameters(parameters);
}

// removeCrop defaults to true in this class's declaration. C++ takes default arguments from the
// static type of the pointer or reference, so a call through IProcessEngine uses the default
// written there; keep the two the same.
void CProcessEngine::clearAfterImageParams(bool removeCrop)
{
    m_parameters->clearAfterImageParams(removeCrop);
}
void CProcessEngine::clearDictionaries()
{
    m_parameters->clearDictionaries();
}
bool CProcessEngine::setCropRect(const Qov::ValueArray& cropRect)
{
    return m_parameters->setCropRect(cropRect);
}
void CProcessEngine::setKeystoningHorizon(double fVal, bool force)
{
    m_parameters->setKeystoningHorizon(fVal, force);
}

// ---- Renders -----------------------------------------------------------------

void CProcessEngine::forceProcessImage()
{
    // Equal to reprocessAfterImage(false): the first false picks the after side, the second leaves
    // the hi-res region as it is. The before side is not rendered again.
    m_previews->reprocessSide(false, false);
}
void CProcessEngine::processLoResBeforeImage()
{
    // The flag names the side, true for before and false for after, here and in the other calls to
    // m_previews that take one. Swapping it compiles without complaint and renders the wrong side.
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

// An empty maskIndex is passed on as empty and not turned into 0, so a request that names no mask
// stays distinct from one for mask 0.
void CProcessEngine::processLoResMaskImage(std::optional<int> maskIndex)
{
    m_previews->processLoResMaskImage(maskIndex);
}

void CProcessEngine::processHiResMaskImage(const QRectF& rect)
{
    m_previews->processHiResMaskImage(rect);
}

// Goes to the core and not to the previews, because the core holds the jobs pool in which the
// tasks wait, whichever collaborator queued them.
void CProcessEngine::cancelImageProcessing()
{
    m_core->cancelImageProcessing();
}

CHistogramDataPtr CProcessEngine::getHistogramData(bool bForBeforeImage) const
{
    return m_previews->histogram(bForBeforeImage);
}

// True means only that the task was queued; the picture arrives later through onThumbnailCreated
// and the thumbnailCreated signal. The id and version go with the task, and the signal has both,
// so a receiver that asked for version 3 and then version 4 of a preset can ignore a late 3.
bool CProcessEngine::processPresetThumbnail(const QString& presetId, const QSize& size, quint64 version)
{
    if (!jobsPool())
        return false;
    m_core->document().addTask(ProcessEngineOutput::makePresetThumbnailTask(jobsPool(), presetId, size, version));
    return true;
}

void CProcessEngine::cancelPresetThumbnails(const QStringList& ids)
{
    // An empty list ends here, so it cannot be used to mean that the thumbnails of each preset
    // should be cancelled.
    if (!jobsPool() || ids.isEmpty())
        return;
    jobsPool()->removeThumbnailTasks(ids);
}

// The render is queued, and its pixels come back through onPrintImageCreated as the
// printImageCreated signal. Without an open image nothing is queued and no signal follows, so a
// caller must not wait for one without knowing that an image is open.
void CProcessEngine::processResultImageForPrinting(double outputWidth, double outputHeight,
                                                   const QString& outputSizeUnit, int outputResolutionInDPI)
{
    if (!jobsPool())
        return;
    m_core->document().addTask(ProcessEngineOutput::makePrintTask(jobsPool(), outputWidth, outputHeight, outputSizeUnit,
                                                           outputResolutionInDPI));
}

// ---- Rotation ----------------------------------------------------------------

ImageOrientation CProcessEngine::getCurrentImageRotation() const
{
    // The current and the initial orientation are both read through the core's queries and not
    // from m_rotation, so they come from the same document that the renders use.
    return m_core->queries().currentImageRotation();
}
ImageOrientation CProcessEngine::getInitialImageRotation() const
{
    return m_core->queries().initialImageRotation();
}

// The direction is an orientation counted from the initial state, whereas
// rotateImageFromCurrentState takes a change to be applied to how the picture stands now.
// startEditing relies on the return value: true means the rotation has taken over and no other
// first preview is needed.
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
// Returns nothing, whatever the name suggests: the sizes reach receivers through the
// beforeImageSizeChanged and afterImageSizeChanged signals relayed from m_rotation.
void CProcessEngine::calculateImageSize()
{
    m_rotation->announceSizes();
}

// ---- Calibration modules -----------------------------------------------------

bool CProcessEngine::installCafModule(const QString& cid, bool bAlsoReprocessBeforeAndAfterImages)
{
    // False stands both for no open image and for a module the pool did not take. In either case
    // cafModuleWasInstalled is not sent and no reprocessing is asked for.
    if (!jobsPool())
        return false;
    // The image tasks are removed before the module changes, so that renders asked for under the
    // old calibration do not mix with those requested after it.
    m_core->document().removeImageTasks(CImageProcessingRemover::kAllImageKinds, true);
    // The pool recomputes the default crop when the module is installed.
    if (!jobsPool()->installCafModule(cid))
        return false;
    // Sent before the reprocessing is requested, so directly connected receivers know of the new
    // module before the renders made with it are even queued. A caller that passes false for the
    // flag has to ask for the renders itself.
    emit cafModuleWasInstalled(cid);
    if (bAlsoReprocessBeforeAndAfterImages)
        m_previews->reprocessBeforeAndAfterImages();
    return true;
}

bool CProcessEngine::removeCafModule(bool bAlsoReprocessBeforeAndAfterImages)
{
    if (!jobsPool())
        return false;
    // Same order as for an install: remove the image tasks, change the module, announce it, then
    // render again. Keep the two methods in step when changing either.
    m_core->document().removeImageTasks(CImageProcessingRemover::kAllImageKinds, true);
    if (!jobsPool()->removeCafModule())
        return false;
    // Removal has no signal of its own. It is announced by the install signal with a null id, so
    // receivers have to treat an empty cid as meaning that no module is installed.
    emit cafModuleWasInstalled(QString());
    if (bAlsoReprocessBeforeAndAfterImages)
        m_previews->reprocessBeforeAndAfterImages();
    return true;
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

// The outcome is reported by snapshotWasRecalled, relayed from m_snapshots, which carries the
// snapshot's id together with its parameter dictionary.
void CProcessEngine::recallSnapshot(const QUuid& snapshotId)
{
    m_snapshots->recallSnapshot(snapshotId);
}

void CProcessEngine::reprocessSnapshot(const QUuid& snapshotId, bool isCurrent)
{
    m_snapshots->reprocessSnapshot(snapshotId, isCurrent);
}

// The picture is not returned. A finished one enters at onImageForSnapshotCreated, goes back to
// m_snapshots, and leaves as the imageForSnapshotCreated signal, by then a QPixmap instead of a
// QImage.
void CProcessEngine::createImageForSnapshot(const QUuid& snapshotId)
{
    m_snapshots->createImageForSnapshot(snapshotId);
}

// ---- Document state blob -----------------------------------------------------

QByteArray CProcessEngine::serialize() const
{
    // The blob is handled by the collaborator built last, which was given the document, previews,
    // rotation, parameters and snapshots. State added to any of these can be reached from there
    // without new wiring.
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

// Compares two blobs given by the caller and takes neither from the open document, so it can be
// asked before deserialize is called with the new one.
bool CProcessEngine::isImageProcessingNeeded(const QByteArray& oldState, const QByteArray& newState) const
{
    return m_state->isImageProcessingNeeded(oldState, newState);
}

QString CProcessEngine::getBeforeDictionary() const
{
    return m_state->beforeDictionaryText();
}
QString CProcessEngine::getAfterDictionary() const
{
    return m_state->afterDictionaryText();
}

// ---- Saving ------------------------------------------------------------------

void CProcessEngine::saveOpenedFile(const QString& path, int jpgCompression, bool tiffCompress, bool tiffConvert,
                                    Qov::FileFormat fileFormat, IExternalImageSaver* pExternalSaver)
{
    // Returns nothing about success. Progress and the outcome come as fileSaveProgressed and
    // fileSaveCompleted, which the core sends and the constructor's connections relay.
    m_core->saveOpenedFile(path, jpgCompression, tiffCompress, tiffConvert, fileFormat, pExternalSaver);
}

SSaveSource CProcessEngine::saveSource() const
{
    return m_core->saveSource();
}

SSaveSource CProcessEngine::openedFile() const
{
    return m_core->openedFile();
}

void CProcessEngine::saveOpenedFile(const SSaveSource& source, const QString& path, int jpgCompression,
                                    bool tiffCompress, bool tiffConvert, Qov::FileFormat fileFormat,
                                    IExternalImageSaver* pExternalSaver)
{
    m_core->saveOpenedFile(source, path, jpgCompression, tiffCompress, tiffConvert, fileFormat, pExternalSaver);
}

// Hands the outcome back as the return value, unlike saveOpenedFile, which leaves it to the
// signals.
bool CProcessEngine::saveOpenedFileSync(const QString& path, int jpgCompression, bool tiffCompress, bool tiffConvert,
                                        Qov::FileFormat fileFormat, bool bBlockUserInput)
{
    return m_core->saveOpenedFileSync(path, jpgCompression, tiffCompress, tiffConvert, fileFormat, bBlockUserInput);
}

PixelDataPtr CProcessEngine::processOpenedImageForPS()
{
    return m_core->processOpenedImageForPS();
}

// ---- Queries -----------------------------------------------------------------

int CProcessEngine::imageFlags() const
{
    return m_core->queries().imageFlags();
}
QSize CProcessEngine::getSizeOfProcessedBeforeImage() const
{
    return m_core->queries().sizeOfProcessedBeforeImage();
}
QSize CProcessEngine::getSizeOfProcessedAfterImage() const
{
    return m_core->queries().sizeOfProcessedAfterImage();
}
// The current parameters are those of the after side, so this returns the same as
// getAfterParameters; the before side has to be asked for by name.
Qov::Dictionary CProcessEngine::getCurrentParameters() const
{
    return m_core->queries().afterParameters();
}
Qov::Dictionary CProcessEngine::getBeforeParameters() const
{
    return m_core->queries().beforeParameters();
}
Qov::Dictionary CProcessEngine::getAfterParameters() const
{
    return m_core->queries().afterParameters();
}
QSize CProcessEngine::getOriginalImageSize() const
{
    return m_core->queries().originalImageSize();
}

Qov::ValueArray CProcessEngine::getCropRect(bool oriented, bool fromToolBase) const
{
    return m_core->queries().cropRect(oriented, fromToolBase);
}

double CProcessEngine::getKeystoningHorizon(bool fromToolBase) const
{
    return m_core->queries().keystoningHorizon(fromToolBase);
}

QList<QPointF> CProcessEngine::projectPointCoordinates(const QList<QPointF>& points, const std::string& from,
                                                       const std::string& to, int option)
{
    return m_core->queries().projectPointCoordinates(points, from, to, option);
}

QList<QPointF> CProcessEngine::projectPointCoordinates(const QList<QPointF>& points, int direction, int option)
{
    return m_core->queries().projectPointCoordinates(points, direction, option);
}

void CProcessEngine::getRawInfo(bool& isRaw, bool& isPocketa, bool& isKind2) const
{
    m_core->queries().getRawInfo(isRaw, isPocketa, isKind2);
}

bool CProcessEngine::isAfterImageModified() const
{
    return m_core->queries().isAfterImageModified();
}

std::vector<Qov::Metadata::WhiteBalanceEntry> CProcessEngine::getWhiteBalancePresets() const
{
    return m_core->queries().whiteBalancePresets();
}

std::optional<float> CProcessEngine::getGrayLevelAtPoint(const QPointF& point)
{
    return m_core->queries().grayLevelAtPoint(point);
}

Qov::ValueArray CProcessEngine::getColorAtPoint(const QPointF& point)
{
    return m_core->queries().colorAtPoint(point);
}
// Asks the pool directly and not the queries. Without an open image the result is a null QImage,
// which the caller should test with isNull() before painting with it.
QImage CProcessEngine::getBrushImage(const BrushParameters& brush)
{
    CProcessEngineJobsPool* pool = jobsPool();
    return pool ? pool->getBrushImage(brush) : QImage();
}

std::optional<Qov::Metadata::WhiteBalanceEntry> CProcessEngine::getWhiteBalanceFromColor(const Qov::Color& color)
{
    return m_core->queries().whiteBalanceFromColor(color);
}

Qov::FileFormat CProcessEngine::inputFormat() const
{
    return m_core->queries().inputFormat();
}
Qov::SampleType CProcessEngine::inputImageSampleType() const
{
    return m_core->queries().inputImageSampleType();
}

bool CProcessEngine::isInputImageDamaged() const
{
    return m_core->queries().isInputImageDamaged();
}
QString CProcessEngine::metadataValueAsText(int tagId) const
{
    return m_core->queries().metadataValueAsText(tagId);
}

// Static, and it reads only the dictionary passed in, so it also works when no image is open.
ImageOrientation CProcessEngine::orientationOfDictionary(const Qov::Dictionary& dictionary)
{
    return CProcessEngineImageQueries::orientationOfDictionary(dictionary);
}

// ---- Task results ------------------------------------------------------------

void CProcessEngine::onProcessingStarted(const QovImageProxyWeakPtr& pInitialImagePtr)
{
    // The weak pointer says which image the task worked for without keeping that image alive. The
    // core's own processingStarted signal then becomes this object's, through the connection made
    // in the constructor.
    m_core->onProcessingStarted(pInitialImagePtr);
}

void CProcessEngine::onProcessingError(const QovImageProxyWeakPtr& pInitialImagePtr, int nErrCode)
{
    m_core->onProcessingError(pInitialImagePtr, nErrCode);
}

void CProcessEngine::onProcessingFinished(const QovImageProxyWeakPtr& pInitialImagePtr)
{
    m_core->onProcessingFinished(pInitialImagePtr);
}

void CProcessEngine::onLoResImageProcessed(const QovImageProxyWeakPtr& pInitialImagePtr, bool isBeforeImage,
                                           const ImageLowResProcessingResult& imageResult)
{
    m_previews->showLoResImage(pInitialImagePtr, isBeforeImage, imageResult);
}

// Unlike onLoResImageProcessed there is no flag for the side, because a single result stands for
// both the before and the after image.
void CProcessEngine::onUnitedLoResImageProcessed(const QovImageProxyWeakPtr& pInitialImagePtr,
                                                 const ImageLowResProcessingResult& imageResult)
{
    m_previews->showUnitedLoResImage(pInitialImagePtr, imageResult);
}

void CProcessEngine::onHiResImageProcessed(const QovImageProxyWeakPtr& pInitialImagePtr, bool isBeforeImage,
                                           const ImageHiResProcessingResult& imageResult)
{
    m_previews->showHiResImage(pInitialImagePtr, isBeforeImage, imageResult);
}

void CProcessEngine::onLastTransformationParametersChanged(const QovImageProxyWeakPtr& pInitialImagePtr)
{
    // The check is made here because the signal has no arguments: a receiver could not tell that
    // it belonged to an image that has since been replaced.
    if (m_core->document().isCurrentImage(pInitialImagePtr))
        emit trasformOutParamsSignalWasSent();
}

// Both sides arrive in one call, so the before and after previews can be turned together and never
// have to be shown in different orientations.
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

void CProcessEngine::onSaveProgressed(const QovImageProxyWeakPtr& pInitialImagePtr, int percent)
{
    m_core->onSaveProgressed(pInitialImagePtr, percent);
}

void CProcessEngine::onSaveFailed(const QovImageProxyWeakPtr& pInitialImagePtr)
{
    m_core->onSaveFailed(pInitialImagePtr);
}

void CProcessEngine::onSaveImageToFileCompleted(const QovImageProxyWeakPtr& pInitialImagePtr, Qov::FileFormat format)
{
    m_core->onSaveImageToFileCompleted(pInitialImagePtr, format);
}

void CProcessEngine::onImageForSnapshotCreated(const QovImageProxyWeakPtr& pInitialImagePtr, const QUuid& snapshotId,
                                               const QImage& snapshot)
{
    m_snapshots->onImageForSnapshotCreated(pInitialImagePtr, snapshotId, snapshot);
}

void CProcessEngine::onThumbnailCreated(const QovImageProxyWeakPtr& pInitialImagePtr, const QString& id,
                                        const QImage& image, quint64 nVersion)
{
    // Suppose a thumbnail is queued for one photo and another is opened before it finishes. The
    // preset id would still match, and the new photo's preset list would show the old picture, so
    // the result is dropped without a signal. Being first, the test also keeps a late result from
    // reaching the assertion below.
    if (!m_core->document().isCurrentImage(pInitialImagePtr))
        return;
    ASSERT(!image.isNull());
    // Tasks deliver a QImage, which may be built on any thread. The QPixmap is made only here, on
    // the main thread, where Qt expects pixmaps to be created.
    emit thumbnailCreated(id, QPixmap::fromImage(image), nVersion);
}

// The pixels are passed on as they came, with no conversion to a pixmap. A result for an image
// that is no longer current is dropped silently, so its print request gets no answer.
void CProcessEngine::onPrintImageCreated(const QovImageProxyWeakPtr& pInitialImagePtr, const PixelDataPtr& ptr)
{
    if (m_core->document().isCurrentImage(pInitialImagePtr))
        emit printImageCreated(ptr);
}

// ---- IDocumentViews ----------------------------------------------------------

void CProcessEngine::resetViews(EOpenPurpose purpose)
{
    // Forgetting the image comes first, so the previews have let go of the old one before the
    // snapshots and the rotation are changed.
    m_previews->forgetImage();
    // An image opened only to be saved has no use for snapshots, so the list is left empty. For
    // editing it goes back to the fixed ones, which drops those the user made for the previous
    // image.
    if (purpose == EOpenPurpose::SavingOnly)
        m_snapshots->clear();
    else
        m_snapshots->resetToFixedSnapshots();
    // A rotation that was still running is answered, so nobody waits for it.
    m_rotation->finishRotation(false);
}

// Does the same as resetViews for the previews and the rotation but leaves the snapshots alone.
// Finishing the rotation with false answers anyone who still waits for it.
void CProcessEngine::letGoOfImage()
{
    m_previews->forgetImage();
    m_rotation->finishRotation(false);
}

// Cannot be done in the constructor, because the pool exists only with an open image. It has to
// run for each new pool, or the rotation would miss that pool's requests; the connection
// disappears with the pool.
void CProcessEngine::documentStarted(CProcessEngineJobsPool& pool)
{
    connect(&pool, &CProcessEngineJobsPool::updateOfCurrentRotationRequired, m_rotation.get(),
            &CProcessEngineRotation::updateCurrentRotation);
}

void CProcessEngine::setOrientationWithoutPreviews(ImageOrientation orientation)
{
    m_rotation->setOrientationWithoutPreviews(orientation);
}

// Called when an image is opened for editing. The pool must exist by now, as jobsPool() is used
// below without a test for null.
void CProcessEngine::startEditing(int flags, ImageOrientation initial, bool turned,
                                  const Qov::Dictionary& initialAfterParams)
{
    // QSize(-1, -1) is Qt's invalid size, so the task is given no particular size. The version is
    // 0, which receivers of thumbnailCreated should expect for the preset named default.
    if (flags & CeUtils::ImageFlags::kDigitalZoom)
        m_core->document().addTask(
            ProcessEngineOutput::makePresetThumbnailTask(jobsPool(), QStringLiteral("default"), QSize(-1, -1), 0));
    // A rotation that starts brings low-res images of both sides with its result, so the ordinary
    // first previews would only repeat that work. When turned is false the rotation is not even
    // tried; when it is true but the call returns false, the code goes on below, so the image
    // still gets its previews.
    if (turned && m_rotation->rotateImageFromInitialState(initial))
        return;
    // Sizes are announced before the previews are queued, so a receiver can lay out its view
    // before the first picture arrives.
    m_rotation->announceSizes();
    m_previews->processFirstPreviews(initialAfterParams);
}

#include "moc_ProcessEngine.cpp"
