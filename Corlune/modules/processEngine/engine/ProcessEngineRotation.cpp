/*
 * Changes the orientation at once, then queues a single task for both previews and compares its
 * answer with the orientation current by then. The flag m_inProgress links the two halves:
 * rotateImageFromInitialState raises it, finishRotation lowers it and emits rotationCompleted, and
 * a further finishRotation does nothing. Sizes announced in between carry the flag, so listeners
 * can tell a rotation from an ordinary size change.
 */
#include "ProcessEngineRotation.h"

#include "ProcessEngineDocument.h"
#include "ProcessEngineImageQueries.h"
#include "ProcessEnginePreviews.h"
#include "ValueComparison.h"

#include <processEngine/ProcessEngineJobsPool.h>
#include <processEngine/ProcessEngineTasks.h>
#include <processEngine/ProcessingRemovers.h>
#include <processEngine/job/RenderSide.h>

#include <correctionEngine/CEImageUtils.h>

#include <QCoreApplication>
#include <QWriteLocker>

CProcessEngineRotation::CProcessEngineRotation(CProcessEngineDocument& document,
                                               const CProcessEngineImageQueries& queries,
                                               CProcessEnginePreviews& previews)
    : m_document(document)
    , m_queries(queries)
    , m_previews(previews)
{
}

bool CProcessEngineRotation::rotateImageFromInitialState(ImageOrientation direction)
{
    CProcessEngineJobsPool* pool = m_document.pool();
    if (!pool || direction == m_queries.currentImageRotation())
        return false;
    // Image tasks still waiting were queued for the old orientation, and their results would be
    // dropped on delivery.
    m_document.removeImageTasks(CImageProcessingRemover::kAllImageKinds, false);
    pool->removeThumbnailTasks(QStringList());
    if (m_inProgress) {
        // A result of the previous rotation already posted is handled first.
        QCoreApplication::sendPostedEvents(m_document.resultReceiver(), QEvent::MetaCall);
        // If the posted result has just completed the previous rotation, the flag is already down
        // and this does nothing; otherwise whoever waits for that rotation gets a failure before
        // the new one starts.
        finishRotation(false);
    }
    // Raised before setOrientation, which announces sizes with this flag.
    m_inProgress = true;
    setOrientation(direction);
    CProcessEngineBaseRotationTask* task = nullptr;
    if (m_document.areParametersEquivalent(pool->beforeDictionary(), pool->afterDictionary()))
        task = new CProcessEngineUnitedRotationTask(pool, direction);
    else
        task = new CProcessEngineRotationTask(pool, direction);
    // Set before the task is queued, so that a failure has a receiver from the start.
    task->setFailureReceiver(m_document.resultReceiver());
    m_document.addTask(task);
    return true;
}

void CProcessEngineRotation::setOrientationWithoutPreviews(ImageOrientation direction)
{
    // Nothing shows a document without previews (one opened for a save): its sizes, which take
    // a pipeline of each side to work out, are not announced.
    if (m_document.isOpen())
        setOrientation(direction, false);
}

void CProcessEngineRotation::setOrientation(ImageOrientation direction, bool announce)
{
    m_document.setOrientation(direction);
    // Listeners of rotationChanged already have the sizes of the new orientation when it arrives;
    // the second announcement gives the sizes as they are after those listeners have run.
    if (announce)
        announceSizes();
    emit rotationChanged(direction);
    if (announce)
        announceSizes();
}

bool CProcessEngineRotation::rotateImageFromCurrentState(OrientationChangeAction direction)
{
    // The relative turn becomes an absolute orientation, so a turn that ends where it began
    // returns false like any request for the current orientation.
    return rotateImageFromInitialState(m_queries.currentImageRotation().transformed(direction));
}

void CProcessEngineRotation::resetRotation()
{
    CProcessEngineJobsPool* pool = m_document.pool();
    if (!pool)
        return;
    // Set before finishRotation, so that a slot of rotationCompleted already finds the image's own
    // orientation.
    pool->setCurrentOrientation(pool->imageOrientation());
    // A rotation still on its way renders an orientation that is no longer
    // current and will not report: it is answered here.
    finishRotation(false);
    emit rotationChanged(m_queries.currentImageRotation());
}

void CProcessEngineRotation::finishRotation(bool success)
{
    if (!m_inProgress)
        return;
    // Lowered before the signal: a slot may start the next rotation, whose flag must not be
    // cleared afterwards.
    m_inProgress = false;
    emit rotationCompleted(success);
}

void CProcessEngineRotation::updateCurrentRotation()
{
    if (!m_document.isOpen())
        return;
    const ImageOrientation orientation = m_queries.currentImageRotation();
    {
        RenderSide& before = m_document.side(true);
        QWriteLocker locker(&before.lock);
        CeUtils::setOutputOrientation(before.parameters, orientation);
    }
    // Asked for between the two locked parts, so the query runs while this method holds neither
    // side's lock.
    const double horizon = m_queries.keystoningHorizon(false);
    RenderSide& after = m_document.side(false);
    QWriteLocker locker(&after.lock);
    CeUtils::setOutputOrientation(after.parameters, orientation);
    // A horizon of zero is stored as a missing key: 0.0 removes it, 1.5 writes it.
    if (ProcessEngineValues::fuzzyEqual(horizon, 0.0))
        after.parameters.RemoveValueForKey("KeystoningHorizon");
    else
        after.parameters.SetValueForKey("KeystoningHorizon", Qov::Value(horizon));
}

void CProcessEngineRotation::announceSizes()
{
    if (!m_document.isOpen())
        return;
    announceBeforeSize();
    announceAfterSize();
}

void CProcessEngineRotation::announceBeforeSize()
{
    emit beforeImageSizeChanged(m_queries.sizeOfProcessedBeforeImage(), m_inProgress);
}

void CProcessEngineRotation::announceAfterSize()
{
    emit afterImageSizeChanged(m_queries.sizeOfProcessedAfterImage(), m_inProgress);
}

void CProcessEngineRotation::onRotationFinished(const QovImageProxyWeakPtr& image, ImageOrientation orientation,
                                                const ImageLowResProcessingResult& before,
                                                const ImageLowResProcessingResult& after)
{
    // After two quick rotations the first task's orientation no longer matches, so its late answer
    // cannot complete the second.
    if (!m_document.isCurrentImage(image) || orientation != m_queries.currentImageRotation())
        return;
    // The order matters: the previews are stored and shown, the sizes are announced with the flag
    // still up, and finishRotation comes last.
    const bool shown = m_previews.showRotatedImages(before, after);
    if (shown)
        announceSizes();
    finishRotation(shown);
}

void CProcessEngineRotation::onRotationFailed(const QovImageProxyWeakPtr& image, ImageOrientation orientation)
{
    // The failure of an overtaken rotation must not end the newer one.
    if (!m_document.isCurrentImage(image) || orientation != m_queries.currentImageRotation())
        return;
    finishRotation(false);
}

#include "moc_ProcessEngineRotation.cpp"
