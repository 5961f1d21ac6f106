/*
 * Routes the rendering requests of one image to a job for on-screen work and a job for output, and
 * answers geometry and colour questions about that image. Tasks are sorted by type, and those held
 * until requests settle come back through the same routing, so older work is replaced once more at
 * that moment. The render state holds the before and after parameters, while geometry queries use
 * a separate agent and a target cache that exist only with an image. Changing the calibration
 * module changes the options those queries see, so the default crop is computed again afterwards.
 * Teardown ends the sources of tasks before the jobs.
 */
#include "ProcessEngineJobsPool.h"

#include <caf/CAFModulesManager.h>
#include <correctionEngine/CETypedef.h>
#include <processEngine/BaseTask.h>
#include <processEngine/CafInstallerTask.h>
#include <processEngine/GeometryHelpers.h>
#include <processEngine/job/AgentProviders.h>
#include <processEngine/ProcessingRemovers.h>
#include <processEngine/job/IQovAgentProvider.h>
#include <processEngine/job/ProcessEngineJob.h>
#include <processEngine/job/RenderSide.h>
#include <processEngine/job/SettlingTasks.h>
#include <processEngine/job/ThumbnailWorkers.h>
#include <processEngine/job/private/GlobalTasksPool.h>
#include <utilsDll/tasks/threadSafeVariable.h>

#include <correctionEngine/CEutils.h>
#include <correctionEngine/presetDictionary.h>
#include <keys/correctionEngineKeys.h>
#include <keys/processingIds.h>
#include <loggerSupport/qovLog.h>

#include <Qov/ColorSpace.h>
#include <Qov/FileFormat.h>
#include <Qov/Image.h>
#include <Qov/ImageHelpers.h>
#include <Qov/Metadata.h>
#include <Qov/PixelData.h>
#include <Qov/Target.h>
#include <Qov/TileImage.h>

#include <QReadLocker>
#include <QThread>
#include <QUuid>
#include <algorithm>
#include <cmath>
#include <QWriteLocker>

class CProcessEngineJobsPool::pimpl
{
public:
    // Flags as given by the opener. Bit 0 permits a calibration module; readers outside
    // installCafModuleOnImage should use processingOptions(), which hides that bit until a module
    // is applied.
    int processingOptions = 0;
    // Not owned: the caller's variable has to outlive every zoomFactor() call. Null reads as 0.0.
    const ThreadSafeVariable<double>* zoomFactor = nullptr;
    QSharedPointer<IQovAgentProvider> renderProvider;
    QSharedPointer<CProcessEngineRenderState> renderState;
    std::unique_ptr<CProcessEngineJob> imageJob;
    std::unique_ptr<CProcessEngineJob> outputJob;
    // Image tasks waiting for the requests to settle.
    std::unique_ptr<CSettlingTasks> settling;
    // Preset thumbnails of an opened image; null without image.
    std::unique_ptr<CThumbnailWorkers> thumbnailWorkers;
    Qov::Dictionary pendingDictionary;
    // Guards pendingDictionary alone; the before and after parameters sit behind the lock of their
    // own RenderSide.
    mutable QReadWriteLock pendingLock{QReadWriteLock::Recursive};
    // The geometry queries' own agent over the image; null without image.
    std::unique_ptr<CSequentialAgentProvider> geometryProvider;
    // Built on a raw pointer to geometryProvider, so it must be destroyed first. Null means there
    // is no image, which is how the geometry methods decide to return their fallbacks.
    std::unique_ptr<CProcessEngineTargetCache> targetCache;
    // Made by the first size or projection query, so null also means that nothing has been
    // computed yet.
    std::unique_ptr<CProcessEngineGeometryCalculator> geometryCalculator;
    CeUtils::ImageKind imageKind;
    // Stays -1 when the opener names no file format.
    int inputFormat = -1;
    QovImageProxyPtr image;
    // Stays at -1 x -1 without an image, or when the proxy holds no decoded image.
    QSize imageSize{-1, -1};
    Qov::ValueArray defaultCropRect{Qov::Value(0.0), Qov::Value(0.0), Qov::Value(1.0), Qov::Value(1.0)};
    // Guards defaultCropRect. getCropRect takes it while holding the after side's lock, so code
    // holding cropLock must not go on to lock that side.
    mutable QReadWriteLock cropLock{QReadWriteLock::Recursive};
};

// The base constructor, to which the image constructors delegate. It builds the jobs and the
// render state but nothing that needs a picture, so a pool made through it alone has no target
// cache and answers geometry queries with fallbacks.
CProcessEngineJobsPool::CProcessEngineJobsPool(const QSharedPointer<IQovAgentProvider>& renderProvider,
                                               const QSharedPointer<CProcessEngineRenderState>& renderState,
                                               int processingOptions, QObject* receiver,
                                               const ThreadSafeVariable<double>* zoomFactor,
                                               const Qov::Dictionary& initialAfterParameters)
    : m_d(std::make_unique<pimpl>())
{
    m_d->processingOptions = processingOptions;
    m_d->zoomFactor = zoomFactor;
    m_d->renderProvider = renderProvider;
    m_d->renderState = renderState ? renderState : QSharedPointer<CProcessEngineRenderState>::create();
    m_d->imageJob = std::make_unique<CProcessEngineJob>(renderProvider, receiver);
    m_d->outputJob = std::make_unique<CProcessEngineJob>(renderProvider, receiver);
    m_d->imageJob->setPushInterval(kImageJobPushIntervalMs);
    m_d->outputJob->setPushInterval(kOutputJobPushIntervalMs);
    // The before picture is the photo as taken, the after one the automatic corrections, until
    // the opener gives its own; both carry the automatic crop of the base preset.
    if (const IPresetLookup* presets = presetLookup()) {
        m_d->renderState->beforeSide().setParameters(
            presets->dictionaryForPreset(CorrectionEngineKeys::kNoCorrection.qString()));
        m_d->renderState->afterSide().setParameters(
            presets->dictionaryForPreset(CorrectionEngineKeys::kAutoCorrection.qString()));
    }
    // Held tasks return through addTask, not straight into the image job, so they supersede older
    // work like a direct request. The callback captures this and uses imageJob, which is why the
    // destructor resets settling first.
    m_d->settling = std::make_unique<CSettlingTasks>([this](CBaseTask* task) { addTask(task); });
    // Has to follow the preset lookup above, as otherwise the automatic corrections would
    // overwrite the opener's parameters. An empty dictionary keeps the automatic ones.
    if (!initialAfterParameters.IsEmpty())
        m_d->renderState->afterSide().setParameters(initialAfterParameters);
}

// Takes the orientation and flags from the image's own description and leaves the format at -1. A
// null image gives flags 0, so bit 0 is clear and no calibration module is looked for.
CProcessEngineJobsPool::CProcessEngineJobsPool(const QovImageProxyPtr& image, QObject* receiver,
                                               const ThreadSafeVariable<double>* zoomFactor,
                                               const Qov::Dictionary& initialAfterParameters)
    : CProcessEngineJobsPool(image, -1, true, image ? static_cast<int>(image->description().flags) : 0, receiver,
                             zoomFactor, initialAfterParameters)
{
}

// Without useMetadataOrientation, or without an image, the render state starts at orientation 1.
// The body runs after the base constructor has finished, so the jobs, the render state and the
// initial after parameters are already in place for the steps below.
CProcessEngineJobsPool::CProcessEngineJobsPool(const QovImageProxyPtr& image, int fileFormat,
                                               bool useMetadataOrientation, int imageFlags, QObject* receiver,
                                               const ThreadSafeVariable<double>* zoomFactor,
                                               const Qov::Dictionary& initialAfterParameters)
    : CProcessEngineJobsPool(QSharedPointer<IQovAgentProvider>(new CProcessEngineAgentProvider(image)),
                             QSharedPointer<CProcessEngineRenderState>::create(
                                 image && useMetadataOrientation ? image->description().orientation.value() : 1),
                             imageFlags, receiver, zoomFactor, initialAfterParameters)
{
    m_d->inputFormat = fileFormat;
    if (image) {
        m_d->image = image;
        if (image->image()) {
            if (const auto metadata = image->image()->GetMetadata()) {
                const Qov::Size size = metadata->GetRGBImageSize();
                m_d->imageSize = QSize(size.Width(), size.Height());
            }
            // An image made in memory records no size in its metadata.
            if (m_d->imageSize.width() <= 0 || m_d->imageSize.height() <= 0)
                m_d->imageSize = QSize(image->image()->Width(), image->image()->Height());
        }
        m_d->imageKind = image->description().kind;
        // The order of the next steps matters: the cache needs the provider's pointer, and the
        // calibration module can reach the geometry queries only if their provider exists when it
        // is installed.
        m_d->geometryProvider = std::make_unique<CSequentialAgentProvider>(image);
        m_d->targetCache = std::make_unique<CProcessEngineTargetCache>(m_d->geometryProvider.get());
        installCafModuleOnImage(true, QString());
        // The workers receive a raw pointer to the image job, so they must be gone before that job
        // is reset. Without a decoded image none are made, and addTask sends preset thumbnails to
        // the output job.
        if (image->image())
            m_d->thumbnailWorkers =
                std::make_unique<CThumbnailWorkers>(image, m_d->renderProvider, receiver, m_d->imageJob.get(),
                                                    CThumbnailWorkers::workerCountFor(QThread::idealThreadCount()));
    }
    // Comes last because the crop depends on the target cache, the after parameters and whether
    // calibration was applied.
    recalculateDefaultCropRect();
}

// Ends things in order of dependence: what feeds the jobs goes first, then the jobs are cancelled
// and stopped, then the geometry objects go from user to provider. A new member that adds tasks to
// a job or holds a pointer to one belongs before the cancelling.
CProcessEngineJobsPool::~CProcessEngineJobsPool()
{
    m_d->settling.reset();
    m_d->thumbnailWorkers.reset();
    const CImageProcessingRemover imageWork(CImageProcessingRemover::kAllImageKinds);
    m_d->imageJob->cancelTasks(&imageWork);
    // On the output job just the thumbnails are cancelled. Other output tasks, such as a save, are
    // left to stop(true).
    const ThumbnailProcessingRemover thumbnails;
    m_d->outputJob->cancelTasks(&thumbnails);
    m_d->outputJob->stop(true);
    m_d->imageJob->stop(true);
    m_d->outputJob.reset();
    m_d->imageJob.reset();
    // The cache's targets leave the geometry agent before it goes.
    m_d->geometryCalculator.reset();
    m_d->targetCache.reset();
    m_d->geometryProvider.reset();
}

// Decides which job a task belongs to. A new on-screen task type has to be listed here, or addTask
// treats it as output work and it replaces no older render. PresetThumbnailTaskType is absent on
// purpose of routing: it goes to the thumbnail workers or the output job.
bool CProcessEngineJobsPool::isImageTaskType(int type)
{
    switch (type) {
    case PriorityPresetThumbnailTaskType:
    case RotationTaskType:
    case 300: // reserved image type; no task uses it
    case LoResUnitedTaskType:
    case HiResAfterTaskType:
    case HiResBeforeTaskType:
    case LoResMaskTaskType:
    case HiResMaskTaskType:
    case LoResAfterTaskType:
    case LoResBeforeTaskType:
        return true;
    default:
        return false;
    }
}

// Routes a task by type: preset thumbnails to their workers if there are any, other non-image
// types to the output job, image types to the image job after the work they replace has been
// dropped. A null task is ignored.
void CProcessEngineJobsPool::addTask(CBaseTask* task, const QVariant& userData)
{
    if (!task)
        return;
    const int type = task->type();
    if (type == PresetThumbnailTaskType && m_d->thumbnailWorkers) {
        m_d->thumbnailWorkers->addTask(task);
        return;
    }
    if (!isImageTaskType(type)) {
        // A save is one request with nothing to gather into a burst: it goes to the pool at once
        // instead of one push interval later, and takes along the output tasks asked for before
        // it, so the pool's queue orders them by kind as it did when they waited together.
        const bool immediately = type == SaveTaskType;
        if (immediately)
            m_d->outputJob->pushPendingTasksToPool();
        m_d->outputJob->addTask(task, userData, immediately);
        return;
    }
    // Hi-res tiles and the before preview wait for the push so that a burst
    // coalesces; everything else is queued at once.
    const bool immediately = type != HiResAfterTaskType && type != HiResBeforeTaskType && type != LoResBeforeTaskType;
    // Old requests are dropped before the new one is added, because the mask can contain the new
    // task's own kind and would otherwise remove it too. Tasks still settling are dropped as well,
    // or an outdated one would arrive later and replace this newer request.
    if (const std::optional<int> mask = CImageProcessingRemover::supersededBy(type)) {
        const CImageProcessingRemover superseded(*mask);
        m_d->settling->remove(&superseded);
        m_d->imageJob->removeTasks(&superseded);
        // A preview being rendered runs to its end: cancelled at every step
        // of a drag, none would show until the hand stops. The new request
        // renders right after it.
        const bool preview = type == LoResAfterTaskType || type == LoResBeforeTaskType;
        // Clears a preview's own bit from the set of running work to cancel. With a mask of 0110
        // and an own bit of 0010, for example, 0100 remains: queued tasks of both kinds were
        // removed above, but only a running task of the other kind is cancelled. Other task types
        // cancel the full mask.
        const int cancelled = preview ? *mask & ~CImageProcessingRemover::bitForType(type).value_or(0) : *mask;
        if (cancelled != 0) {
            const CImageProcessingRemover running(cancelled);
            m_d->imageJob->cancelTasks(&running);
        }
    }
    // Emitted before the task is queued, so a directly connected slot can bring the rotation up to
    // date before the task is able to start.
    emit updateOfCurrentRotationRequired();
    m_d->imageJob->addTask(task, userData, immediately);
}

// Holds an image task back until requests settle, after which it passes through addTask. Output
// tasks are not delayed. There is no user data parameter, so a caller who needs to attach some has
// to use addTask.
void CProcessEngineJobsPool::addTaskWhenSettled(CBaseTask* task)
{
    if (!task)
        return;
    if (!isImageTaskType(task->type())) {
        addTask(task);
        return;
    }
    // What the task supersedes goes now: an older sharp render of the side
    // must not start meanwhile.
    if (const std::optional<int> mask = CImageProcessingRemover::supersededBy(task->type())) {
        // The whole mask is cancelled here, without the exception addTask makes for a running
        // preview of the same kind.
        const CImageProcessingRemover superseded(*mask);
        m_d->settling->remove(&superseded);
        m_d->imageJob->cancelTasks(&superseded);
    }
    m_d->settling->hold(task);
}

void CProcessEngineJobsPool::setSettleInterval(int intervalMs)
{
    m_d->settling->setSettleInterval(intervalMs);
}

void CProcessEngineJobsPool::handOnSettlingTasks()
{
    m_d->settling->handOnAll();
}

// Covers settling tasks as well as those in the image job; without the first, a removed request
// could still turn up once its wait ends. With cancelRunning false, a render already under way is
// left to finish.
void CProcessEngineJobsPool::removeImageTasks(int mask, bool cancelRunning)
{
    const CImageProcessingRemover remover(mask);
    m_d->settling->remove(&remover);
    if (cancelRunning)
        m_d->imageJob->cancelTasks(&remover);
    else
        m_d->imageJob->removeTasks(&remover);
}

// Asks both places where addTask may have put a preset thumbnail: the workers, and the output job
// that takes them when there are no workers.
void CProcessEngineJobsPool::removeThumbnailTasks(const QStringList& presetIds)
{
    const ThumbnailProcessingRemover thumbnails(presetIds);
    if (m_d->thumbnailWorkers)
        m_d->thumbnailWorkers->cancelTasks(thumbnails);
    m_d->outputJob->cancelTasks(&thumbnails);
}

// Runs the installer as a task of its own in the global pool and blocks until it is done. A null
// module takes the current one off, which is how removeCafModule uses it. The result stays false
// unless the task sets it.
bool CProcessEngineJobsPool::runCafInstaller(const Qov::CalibrationModule* module)
{
    bool result = false;
    {
        // The job's destructor stops and unregisters it, so the installer
        // cannot write the result after this block.
        CProcessEngineJob job(QSharedPointer<IQovAgentProvider>(), nullptr);
        // The task writes through a pointer to the local result, so the wait on the next line is
        // what makes reading it meaningful.
        job.addTask(new CCAFInstallerTask(m_d->renderProvider.data(), module, &result), QVariant(), true);
        CGlobalTasksPool::instance().waitForJob(&job, true);
    }
    return result;
}

bool CProcessEngineJobsPool::removeCafModule()
{
    if (!runCafInstaller(nullptr))
        return false;
    // The flag must change before the crop is computed, since the computation reads
    // processingOptions(), where bit 0 now drops out.
    m_d->renderState->setCalibrationApplied(false);
    recalculateDefaultCropRect();
    return true;
}

// Attaches a module chosen by the caller, bypassing the CAF manager's selection. It differs from
// installCafModuleOnImage in passing KeepCorrectionsSwitch to the render state. On failure neither
// the calibration flag nor the default crop is touched.
bool CProcessEngineJobsPool::applyCafModuleToRenderProvider(const Qov::CalibrationModule* module)
{
    if (!attachCafModule(module, false))
        return false;
    m_d->renderState->setCalibrationApplied(true, CProcessEngineRenderState::KeepCorrectionsSwitch);
    recalculateDefaultCropRect();
    return true;
}

bool CProcessEngineJobsPool::attachCafModule(const Qov::CalibrationModule* module, bool synchronous)
{
    // The geometry queries see the same corrections as the renders.
    if (m_d->geometryProvider && !m_d->geometryProvider->setCafModule(module))
        return false;
    // The synchronous form sets the module on the provider directly, as the constructor does;
    // otherwise the call goes through runCafInstaller. Both have finished on return.
    return synchronous ? m_d->renderProvider->setCafModule(module) : runCafInstaller(module);
}

// For use after construction. The constructor calls installCafModuleOnImage itself and computes
// the crop separately, because it needs one even when no module was installed.
bool CProcessEngineJobsPool::installCafModule(const QString& cafId)
{
    const bool installed = installCafModuleOnImage(false, cafId);
    if (installed)
        recalculateDefaultCropRect();
    return installed;
}

// Lets the CAF manager choose a module for this image and attaches it. Returns false, with the
// calibration flag unchanged, if bit 0 of the options is clear, the manager is not initialised, no
// module results or attaching fails.
bool CProcessEngineJobsPool::installCafModuleOnImage(bool synchronous, const QString& cafId)
{
    if (!(m_d->processingOptions & 1) || !CAFModulesManager::isInitialized())
        return false;
    CAFModulesManager& manager = CAFModulesManager::instance();
    // The manager is a shared singleton, so the previous selection is cleared and this image is
    // set before a module is applied; otherwise the choice could rest on another image's state.
    manager.resetCurrentModule();
    if (m_d->image) {
        manager.setCurrentImage(m_d->image);
        manager.setMatchingModulesFound(!manager.matchingModuleIds(m_d->image->currentMetadata()).isEmpty());
    }
    manager.applyCalibrationModule(cafId);
    // The reference is kept in a local variable so that it spans the use of the raw pointer in
    // attachCafModule.
    const CalibrationModuleRef moduleRef = manager.currentCalibrationModule();
    const Qov::CalibrationModule* module = moduleRef.get();
    if (!module)
        return false;
    const bool installed = attachCafModule(module, synchronous);
    if (installed)
        m_d->renderState->setCalibrationApplied(true);
    return installed;
}

// A task that is still settling counts as busy, although the image job does not know of it yet.
// Without that, the pool would look idle between a request and its render.
bool CProcessEngineJobsPool::isImageJobBusy() const
{
    return m_d->imageJob->isExecuting() || m_d->imageJob->hasTasks() || !m_d->settling->isEmpty();
}

// Includes the thumbnail workers, since the preset thumbnails they take never enter the output
// job.
bool CProcessEngineJobsPool::isOutputJobBusy() const
{
    return m_d->outputJob->isExecuting() || m_d->outputJob->hasTasks()
           || (m_d->thumbnailWorkers && m_d->thumbnailWorkers->isBusy());
}

QSize CProcessEngineJobsPool::imageSize() const
{
    return m_d->imageSize;
}

// Returns a reference to the pool's own member, so it is valid only as long as the pool. The
// pointer is null if the pool was opened without an image.
const QovImageProxyPtr& CProcessEngineJobsPool::initialImage() const
{
    return m_d->image;
}

const Qov::CalibrationModule* CProcessEngineJobsPool::cafModule() const
{
    return m_d->renderProvider ? m_d->renderProvider->cafModule() : nullptr;
}

void CProcessEngineJobsPool::rawInfo(bool& isRaw, bool& isPocketa, bool& isKind2) const
{
    isRaw = m_d->imageKind.isRaw;
    isPocketa = m_d->imageKind.isPocketa;
    isKind2 = m_d->imageKind.isKind2;
}

int CProcessEngineJobsPool::inputFormat() const
{
    return m_d->inputFormat;
}

void CProcessEngineJobsPool::setBeforeDictionary(const Qov::Dictionary& dictionary)
{
    m_d->renderState->beforeSide().setParameters(dictionary);
}

void CProcessEngineJobsPool::setAfterDictionary(const Qov::Dictionary& dictionary)
{
    m_d->renderState->afterSide().setParameters(dictionary);
}

void CProcessEngineJobsPool::setCurrentOrientation(int orientation)
{
    m_d->renderState->setCurrentOrientation(orientation);
}

Qov::Dictionary CProcessEngineJobsPool::beforeDictionary() const
{
    return m_d->renderState->beforeSide().parametersCopy();
}

Qov::Dictionary CProcessEngineJobsPool::afterDictionary() const
{
    return m_d->renderState->afterSide().parametersCopy();
}

// The copy is made while the read lock is still held, so the caller can use it without locking.
Qov::Dictionary CProcessEngineJobsPool::pendingDictionary() const
{
    QReadLocker lock(&m_d->pendingLock);
    return m_d->pendingDictionary;
}

void CProcessEngineJobsPool::setPendingDictionary(const Qov::Dictionary& dictionary)
{
    QWriteLocker lock(&m_d->pendingLock);
    m_d->pendingDictionary = dictionary;
}

int CProcessEngineJobsPool::currentOrientation() const
{
    return m_d->renderState->currentOrientation();
}

int CProcessEngineJobsPool::imageOrientation() const
{
    return m_d->renderState->imageOrientation();
}

// Bit 0 is reported only while a calibration module is applied. Stored options of 5, for example,
// read as 4 before a module is installed and as 5 afterwards; the other bits pass through
// unchanged.
int CProcessEngineJobsPool::processingOptions() const
{
    if (m_d->renderState->calibrationApplied())
        return m_d->processingOptions;
    return m_d->processingOptions & ~1;
}

double CProcessEngineJobsPool::zoomFactor() const
{
    return m_d->zoomFactor ? m_d->zoomFactor->value() : 0.0;
}

CProcessEngineRenderState& CProcessEngineJobsPool::renderState() const
{
    return *m_d->renderState;
}

CProcessEngineJob& CProcessEngineJobsPool::imageJob() const
{
    return *m_d->imageJob;
}

CProcessEngineJob& CProcessEngineJobsPool::outputJob() const
{
    return *m_d->outputJob;
}

namespace {

// Collects what the target cache and the calculator need to know about the image. The options come
// from the pool's accessor, not the stored field, so geometry follows the calibration actually
// applied.
GeometryImageInfo geometryImageInfo(const CProcessEngineJobsPool& pool, const CeUtils::ImageKind& kind)
{
    GeometryImageInfo info;
    info.imageOrientation = pool.imageOrientation();
    info.processingOptions = static_cast<uint32_t>(pool.processingOptions());
    info.kind = kind;
    return info;
}

// Fallback for a pool without a target cache: the size recorded on the side, read under that
// side's lock.
Qov::Size lastSizeOf(const RenderSide& side)
{
    QReadLocker locker(&side.lock);
    return Qov::Size(side.lastSize.width(), side.lastSize.height());
}

} // namespace

// Looks for a crop of four values in order: the pending dictionary if asked for, the after side,
// then the default. An array of any other length counts as no crop. The result is turned to the
// current orientation only when oriented is true.
Qov::ValueArray CProcessEngineJobsPool::getCropRect(bool oriented, bool fromPendingDictionary) const
{
    Qov::ValueArray crop;
    if (fromPendingDictionary) {
        QReadLocker locker(&m_d->pendingLock);
        crop = m_d->pendingDictionary.GetValueForKey("CropRect").AsValueArray();
    }
    if (crop.Count() != 4) {
        const RenderSide& after = m_d->renderState->afterSide();
        QReadLocker locker(&after.lock);
        const QString active = QString::fromStdString(after.parameters.GetValueForKey("ActiveCorrectionID").AsString());
        // While the horizon tool is active the after side's own crop is passed over, and the
        // default crop is used instead.
        if (QUuid::fromString(active) != CorrectionToolIds::kHorizon)
            crop = after.parameters.GetValueForKey("CropRect").AsValueArray();
        if (crop.Count() != 4)
            crop = defaultCropRect();
        ASSERT(crop.Count() == 4);
    }
    // Reached with the locks above already released, as their scopes have ended.
    if (oriented)
        return rotateCropRect(crop, currentOrientation(), true);
    return crop;
}

// The orientation must be 1 to 8, the range of the EXIF orientation tag.
Qov::ValueArray CProcessEngineJobsPool::rotateCropRect(const Qov::ValueArray& crop, int orientation, bool forward)
{
    ASSERT(orientation >= 1 && orientation <= 8);
    return CeUtils::rotateCropRect(crop, orientation, forward);
}

Qov::ValueArray CProcessEngineJobsPool::defaultCropRect() const
{
    QReadLocker locker(&m_d->cropLock);
    return m_d->defaultCropRect;
}

// Computes the crop that getCropRect falls back on, from the after parameters with automatic
// cropping on. Call it after anything that alters the calibration or the geometry behind that
// crop.
void CProcessEngineJobsPool::recalculateDefaultCropRect()
{
    // Without an image there is nothing to crop: the whole picture stays the default.
    if (!m_d->targetCache)
        return;
    Qov::Dictionary parameters = removeDefaultParameters(afterDictionary());
    // The user's crop and output orientation are taken out so that they cannot influence the
    // automatic crop.
    parameters.RemoveValueForKey("OutputOrientation");
    parameters.RemoveValueForKey("CropRect");
    parameters.SetValueForKey("CropActive", Qov::Value(true));
    parameters.SetValueForKey("CropAuto", Qov::Value(true));
    // The horizon is read from the full after parameters and written back explicitly. Zero is left
    // out, matching keystoningHorizon, which reads a missing key as 0; NaN is passed on.
    const double horizon = keystoningHorizon(false);
    if (horizon != 0 || std::isnan(horizon))
        parameters.SetValueForKey("KeystoningHorizon", Qov::Value(horizon));
    parameters.SetValueForKey("AutoCropCalculations", Qov::Value(true));
    const Qov::ValueArray crop = prepareOutputParameters(parameters).GetValueForKey("CropRectAuto").AsValueArray();
    ASSERT(crop.Count() == 4);
    // Locked only for the assignment. The computation above takes other locks and may be slow, so
    // readers keep getting the previous crop until the new one is ready.
    QWriteLocker locker(&m_d->cropLock);
    m_d->defaultCropRect = crop;
}

// Returns the parameters as the target completes them, including derived ones such as
// CropRectAuto. Empty input, or a pool without an image, gives an empty dictionary.
Qov::Dictionary CProcessEngineJobsPool::prepareOutputParameters(const Qov::Dictionary& parameters)
{
    if (parameters.IsEmpty() || !m_d->targetCache)
        return Qov::Dictionary();
    Qov::Target* target = m_d->targetCache->getTarget(geometryImageInfo(*this, m_d->imageKind), parameters, 2);
    ASSERT_X_RETURN_VALUE(target, "Bug!!!", Qov::Dictionary());
    // The geometry and the automatic crop come from the parameters and the picture's size alone: no
    // float copy of the picture is made for them (a render that counts a histogram makes its own).
    return target->GetOutputParams(0, false);
}

// A non-empty pending dictionary replaces the after parameters as a whole; the two are not merged.
// If it lacks KeystoningHorizon the result is 0.0, even when the after side has a value.
double CProcessEngineJobsPool::keystoningHorizon(bool fromPendingDictionary) const
{
    Qov::Dictionary parameters = afterDictionary();
    if (fromPendingDictionary) {
        const Qov::Dictionary pending = pendingDictionary();
        if (!pending.IsEmpty())
            parameters = pending;
    }
    const Qov::Value& value = parameters.GetValueForKey("KeystoningHorizon");
    return value.IsValid() ? value.AsDouble() : 0.0;
}

Qov::Dictionary CProcessEngineJobsPool::removeDefaultParameters(const Qov::Dictionary& parameters) const
{
    return CeUtils::removeDefaultParameters(parameters, m_d->imageKind, static_cast<uint32_t>(processingOptions()),
                                            ImageOrientation(imageOrientation()));
}

// Measures the before side; sizeOfProcessedAfterImage does the same for the after side. Both share
// one calculator and target cache, created and used here without a lock, so these queries and
// projectPointCoordinates must not run at the same time.
Qov::Size CProcessEngineJobsPool::getSizeOfProcessedBeforeImage()
{
    if (!m_d->targetCache)
        return lastSizeOf(m_d->renderState->beforeSide());
    if (!m_d->geometryCalculator)
        m_d->geometryCalculator = std::make_unique<CProcessEngineGeometryCalculator>();
    return m_d->geometryCalculator->getSizeOfProcessedImage(geometryImageInfo(*this, m_d->imageKind),
                                                            m_d->renderState->beforeSide(), *m_d->targetCache);
}

Qov::Size CProcessEngineJobsPool::sizeOfProcessedAfterImage()
{
    if (!m_d->targetCache)
        return lastSizeOf(m_d->renderState->afterSide());
    if (!m_d->geometryCalculator)
        m_d->geometryCalculator = std::make_unique<CProcessEngineGeometryCalculator>();
    return m_d->geometryCalculator->getSizeOfProcessedImage(geometryImageInfo(*this, m_d->imageKind),
                                                            m_d->renderState->afterSide(), *m_d->targetCache);
}

// Counts nothing until the first size or projection query has created the calculator, hence the 0.
int CProcessEngineJobsPool::computedProcessedSizes() const
{
    return m_d->geometryCalculator ? m_d->geometryCalculator->computedSizes() : 0;
}

// Maps points between two named image spaces using the after side's parameters; the before side
// plays no part. Without an image, or with no points, the list is empty, so a caller should check
// its length before indexing.
QList<QPointF> CProcessEngineJobsPool::projectPointCoordinates(const std::string& from, const std::string& to,
                                                               const QList<QPointF>& points, bool refine)
{
    if (!m_d->targetCache || points.isEmpty())
        return {};
    if (!m_d->geometryCalculator)
        m_d->geometryCalculator = std::make_unique<CProcessEngineGeometryCalculator>();
    return m_d->geometryCalculator->projectPointCoordinates(geometryImageInfo(*this, m_d->imageKind),
                                                            m_d->renderState->afterSide(), from, to, *m_d->targetCache,
                                                            points, refine);
}

// Shorthand for the two usual spaces: true maps from the input picture to the output, false maps
// back.
QList<QPointF> CProcessEngineJobsPool::projectPointCoordinates(bool inputToOutput, const QList<QPointF>& points,
                                                               bool refine)
{
    const std::string input = Qov::kInputImage;
    const std::string output = Qov::kOutputImage;
    return projectPointCoordinates(inputToOutput ? input : output, inputToOutput ? output : input, points, refine);
}

// ---- The open image's pixels --------------------------------------------------

float CProcessEngineJobsPool::getGrayLevelAtPoint(const QPointF& point)
{
    if (!m_d->targetCache)
        return 0.f;
    // The dictionary carries nothing but the luminosity map switch, so the level does not depend
    // on the user's current corrections.
    Qov::Dictionary parameters;
    parameters.SetValueForKey("LuminosityMapActive", Qov::Value(true));
    Qov::Target* target = m_d->targetCache->getTarget(geometryImageInfo(*this, m_d->imageKind), parameters, 1);
    ASSERT_X_RETURN_VALUE(target, "No luminosity target", 0.f);
    ASSERT_X(target->EnsurePrepared(0), "ensurePreperaed error");
    Qov::Size size(0, 0);
    ASSERT_X(target->ComputeScaledOutputSize(0, size), "ComputeScaledSize error");
    {
        // The pixels written here are discarded. The computation is run so that the target has an
        // output image, and the level is read from that. The buffer must have exactly the size the
        // target reported, so the size query comes first.
        Qov::PixelData pixels(Qov::kSampleTypeUInt8, Qov::kSampleLayoutGray, size.Width(), size.Height(),
                              std::string());
        ASSERT_X(target->ComputeScaledOutputImage(pixels, 0, nullptr), "ComputeScaledImage error");
    }
    Qov::TileImage* image = target->GetOutputImage(0);
    ASSERT_X_RETURN_VALUE(image, "Output image created", 0.f);
    // Holds the tile image for the duration of the read. The Release must stay ahead of the final
    // check, whose early return would otherwise skip it.
    image->Retain();
    ASSERT_X(image->GetSampleType() == Qov::kSampleTypeUInt8, "sample type incorrect");
    const std::optional<float> level = image->GetGrayLevelAtPoint(static_cast<float>(point.x()),
                                                                  static_cast<float>(point.y()), 5.0f);
    image->Release();
    ASSERT_X_RETURN_VALUE(level.has_value(), "gray level incorrect", 0.f);
    return *level;
}

// Samples the decoded image itself, so corrections do not show in the result. Without an image the
// colour stays at its initial 0, 0, 0.
Qov::Color CProcessEngineJobsPool::colorAtPoint(const QPointF& point)
{
    Qov::ColorSpace* space = new Qov::ColorSpace();
    Qov::Color color(space, 0.f, 0.f, 0.f);
    // Gives up the reference from new; the colour is relied on to hold its own to the space.
    space->Release();
    if (m_d->image && m_d->image->image())
        m_d->image->image()->GetColorAtPoint(static_cast<float>(point.x()), static_cast<float>(point.y()), 5.0f, color);
    return color;
}

// Without an image or its metadata the result is nullopt, and the caller has to handle that.
std::optional<Qov::Metadata::WhiteBalanceEntry>
CProcessEngineJobsPool::getWhiteBalanceFromColor(const Qov::Color& color)
{
    const Qov::Image* image = m_d->image ? m_d->image->image() : nullptr;
    const auto metadata = image ? image->GetMetadata() : nullptr;
    ASSERT_X_RETURN_VALUE(metadata, "Metadata is nullptr", std::nullopt);
    return metadata->GetWhiteBalanceCustom(color);
}

// Builds the list in a fixed order: AsShot, the presets from the metadata, then ManualTemp.
// Presets A and B thus come back as AsShot, A, B, ManualTemp. The list is empty if there is no
// metadata or no as-decoded balance.
std::vector<Qov::Metadata::WhiteBalanceEntry> CProcessEngineJobsPool::getWhiteBalancePresets() const
{
    const Qov::Image* image = m_d->image ? m_d->image->image() : nullptr;
    const auto metadata = image ? image->GetMetadata() : nullptr;
    ASSERT_X_RETURN_VALUE(metadata, "Metadata is nullptr", {});
    std::vector<Qov::Metadata::WhiteBalanceEntry> presets = metadata->GetWhiteBalancePresetsForCurrentImage();
    // Only a raw has presets. One whose file records no balance of its own
    // is an ordinary file: its picture as decoded stands for As Shot.
    std::optional<Qov::Metadata::WhiteBalanceEntry> asShot = metadata->GetWhiteBalanceAsDecoded();
    // Without an as-decoded balance there is nothing to build AsShot or ManualTemp from, so any
    // presets already fetched are dropped too.
    if (!asShot)
        return {};
    if (!metadata->GetWhiteBalanceAsShot())
        LOG_I("The raw records no as-shot white balance: As Shot is the picture as decoded, at " << asShot->temperature
                                                                                                 << " K");
    asShot->name = "AsShot";
    presets.insert(presets.begin(), *asShot);
    // The manual entry starts with the as-shot values, so switching to it leaves the balance as it
    // was until a value is changed.
    Qov::Metadata::WhiteBalanceEntry manual = *asShot;
    manual.name = "ManualTemp";
    presets.push_back(manual);
    return presets;
}

#include "moc_ProcessEngineJobsPool.cpp"
