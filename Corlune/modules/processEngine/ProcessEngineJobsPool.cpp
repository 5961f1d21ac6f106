#include "ProcessEngineJobsPool.h"

#include <processEngine/BaseTask.h>
#include <processEngine/CafInstallerTask.h>
#include <processEngine/ProcessingRemovers.h>
#include <processEngine/job/IQovAgentProvider.h>
#include <processEngine/job/ProcessEngineJob.h>
#include <processEngine/job/RenderSide.h>
#include <processEngine/job/private/GlobalTasksPool.h>
#include <utilsDll/tasks/threadSafeVariable.h>

#include <QReadLocker>
#include <QWriteLocker>

class CProcessEngineJobsPool::pimpl
{
public:
    int processingOptions = 0;
    const ThreadSafeVariable<double>* zoomFactor = nullptr;
    QSharedPointer<IQovAgentProvider> renderProvider;
    QSharedPointer<CProcessEngineRenderState> renderState;
    std::unique_ptr<CProcessEngineJob> imageJob;
    std::unique_ptr<CProcessEngineJob> outputJob;
    Qov::Dictionary pendingDictionary;
    mutable QReadWriteLock pendingLock{QReadWriteLock::Recursive};
};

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
    if (!initialAfterParameters.IsEmpty())
        m_d->renderState->afterSide().setParameters(initialAfterParameters);
}

CProcessEngineJobsPool::~CProcessEngineJobsPool()
{
    const CImageProcessingRemover imageWork(CImageProcessingRemover::kAllImageKinds);
    m_d->imageJob->cancelTasks(&imageWork);
    const ThumbnailProcessingRemover thumbnails;
    m_d->outputJob->cancelTasks(&thumbnails);
    m_d->outputJob->stop(true);
    m_d->imageJob->stop(true);
    m_d->outputJob.reset();
    m_d->imageJob.reset();
}

bool CProcessEngineJobsPool::isImageTaskType(int type)
{
    switch (type) {
    case PriorityPresetThumbnailTaskType:
    case RotationTaskType:
    case 300:   // reserved image type; no task uses it
    case LoResUnitedTaskType:
    case HiResAfterTaskType:
    case HiResBeforeTaskType:
    case LoResMaskTaskType:
    case HiResMaskTaskType:
    case LoResAfterTaskType:
    case LoResBeforeTaskType: return true;
    default: return false;
    }
}

void CProcessEngineJobsPool::addTask(CBaseTask* task, const QVariant& userData)
{
    if (!task)
        return;
    const int type = task->type();
    if (!isImageTaskType(type)) {
        m_d->outputJob->addTask(task, userData, false);
        return;
    }
    // Hi-res tiles and the before preview wait for the push so that a burst
    // coalesces; everything else is queued at once.
    const bool immediately =
        type != HiResAfterTaskType && type != HiResBeforeTaskType && type != LoResBeforeTaskType;
    if (const std::optional<int> mask = CImageProcessingRemover::supersededBy(type)) {
        const CImageProcessingRemover superseded(*mask);
        m_d->imageJob->cancelTasks(&superseded);
    }
    emit updateOfCurrentRotationRequired();
    m_d->imageJob->addTask(task, userData, immediately);
}

void CProcessEngineJobsPool::removeThumbnailTasks(const QStringList& presetIds)
{
    const ThumbnailProcessingRemover thumbnails(presetIds);
    m_d->outputJob->cancelTasks(&thumbnails);
}

bool CProcessEngineJobsPool::runCafInstaller(const Qov::CalibrationModule* module)
{
    bool result = false;
    {
        // The job's destructor stops and unregisters it, so the installer
        // cannot write the result after this block.
        CProcessEngineJob job(QSharedPointer<IQovAgentProvider>(), nullptr);
        job.addTask(new CCAFInstallerTask(m_d->renderProvider.data(), module, &result), QVariant(), true);
        CGlobalTasksPool::instance().waitForJob(&job, true);
    }
    return result;
}

bool CProcessEngineJobsPool::removeCafModule()
{
    if (!runCafInstaller(nullptr))
        return false;
    m_d->renderState->setCalibrationApplied(false);
    return true;
}

bool CProcessEngineJobsPool::applyCafModuleToRenderProvider(const Qov::CalibrationModule* module)
{
    if (!runCafInstaller(module))
        return false;
    m_d->renderState->setCalibrationApplied(true);
    return true;
}

bool CProcessEngineJobsPool::isImageJobBusy() const
{
    return m_d->imageJob->isExecuting() || m_d->imageJob->hasTasks();
}

bool CProcessEngineJobsPool::isOutputJobBusy() const
{
    return m_d->outputJob->isExecuting() || m_d->outputJob->hasTasks();
}

Qov::Dictionary CProcessEngineJobsPool::beforeDictionary() const
{
    return m_d->renderState->beforeSide().parametersCopy();
}

Qov::Dictionary CProcessEngineJobsPool::afterDictionary() const
{
    return m_d->renderState->afterSide().parametersCopy();
}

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
