/*
 * Owns the pool of the one open image and routes tasks, cancellations, comparisons and orientation
 * changes to it. A new image goes through makePool, which leaves the open pool alone, and then
 * replacePool, which swaps it in. Most calls check for a pool and do nothing or answer false
 * without one, but side() dereferences it unchecked. The wait at the end runs the event loop, so
 * the pool can change while it is in progress.
 */
#include "ProcessEngineDocument.h"

#include <processEngine/BaseTask.h>
#include <processEngine/ProcessEngineJobsPool.h>
#include <processEngine/job/RenderSide.h>

#include <correctionEngine/CEImageUtils.h>
#include <utilsDll/platform/interfaceHooks.h>

#include <QCoreApplication>
#include <QReadLocker>
#include <QTimer>
#include <QWriteLocker>

CProcessEngineDocument::CProcessEngineDocument(QObject* resultReceiver)
    : m_resultReceiver(resultReceiver)
{
}

CProcessEngineDocument::~CProcessEngineDocument()
{
    close();
}

std::unique_ptr<CProcessEngineJobsPool> CProcessEngineDocument::makePool(const QovImageProxyPtr& image, int fileFormat,
                                                                         bool useMetadataOrientation, int flags,
                                                                         const Qov::Dictionary& initialAfterParams)
{
    // The pool gets the address of the zoom factor, not a copy, so it must be gone before this
    // document is.
    return std::make_unique<CProcessEngineJobsPool>(image, fileFormat, useMetadataOrientation, flags, m_resultReceiver,
                                                    &m_zoomFactor, initialAfterParams);
}

void CProcessEngineDocument::replacePool(std::unique_ptr<CProcessEngineJobsPool> pool)
{
    // After the swap the parameter holds the old pool, so results it delivers while being
    // destroyed already fail isCurrentImage.
    std::swap(m_pool, pool);
    pool.reset();
}

void CProcessEngineDocument::close()
{
    // reset() clears the pointer before the pool goes: results delivered
    // while it waits for its tasks find no open image.
    m_pool.reset();
}

bool CProcessEngineDocument::isCurrentImage(const QovImageProxyWeakPtr& image) const
{
    if (!m_pool)
        return false;
    // The strong reference keeps the image alive during the comparison; an expired one gives null
    // and so false. Identity is the object's address, not its file.
    const QovImageProxyPtr strong = image.toStrongRef();
    return strong && strong.data() == m_pool->initialImage().data();
}

void CProcessEngineDocument::addTask(CBaseTask* task)
{
    // The task is deleted here without a pool, so a caller must not use the pointer after this
    // call.
    if (!m_pool) {
        delete task;
        return;
    }
    m_pool->addTask(task, QVariant());
}

void CProcessEngineDocument::removeImageTasks(int mask, bool cancelRunning)
{
    if (m_pool)
        m_pool->removeImageTasks(mask, cancelRunning);
}

RenderSide& CProcessEngineDocument::side(bool isBefore) const
{
    return isBefore ? m_pool->renderState().beforeSide() : m_pool->renderState().afterSide();
}

bool CProcessEngineDocument::areParametersEquivalent(const Qov::Dictionary& first, const Qov::Dictionary& second) const
{
    if (!m_pool)
        return false;
    // Stripping both sides makes a key set to its default equal to a missing key.
    return m_pool->removeDefaultParameters(first) == m_pool->removeDefaultParameters(second);
}

void CProcessEngineDocument::setOrientation(ImageOrientation orientation)
{
    if (!m_pool)
        return;
    m_pool->setCurrentOrientation(orientation.value());
    for (const bool isBefore : {false, true}) {
        RenderSide& renderSide = side(isBefore);
        // Each side is locked only for its own pass, so a reader can briefly find the after side
        // turned and the before side not.
        QWriteLocker locker(&renderSide.lock);
        CeUtils::setOutputOrientation(renderSide.parameters, orientation);
    }
}

bool CProcessEngineDocument::isProcessingActive(ProcessingTypes types) const
{
    if (!m_pool)
        return false;
    if (types.testFlag(ImageProcessing) && m_pool->isImageJobBusy())
        return true;
    return types.testFlag(OutputProcessing) && m_pool->isOutputJobBusy();
}

void CProcessEngineDocument::waitUntilProcessingIsActive(ProcessingTypes types)
{
    {
        // This scope ends before the write lock is taken, because a QReadWriteLock cannot be
        // upgraded from read to write and would deadlock.
        QReadLocker locker(&m_waitLock);
        if (m_waitingForProcessing)
            return;
    }
    bool previous = false;
    {
        QWriteLocker locker(&m_waitLock);
        previous = m_waitingForProcessing;
        m_waitingForProcessing = true;
    }
    // Puts the flag back on the early return below as well as at the end.
    struct Restore
    {
        CProcessEngineDocument* document;
        bool value;
        ~Restore()
        {
            QWriteLocker locker(&document->m_waitLock);
            document->m_waitingForProcessing = value;
        }
    } restore{this, previous};
    // No change comes while the caller waits: what waits for the changes to
    // settle goes now rather than after the settle time.
    if (m_pool && types.testFlag(ImageProcessing))
        m_pool->handOnSettlingTasks();
    QCoreApplication::sendPostedEvents();
    if (!isProcessingActive(types))
        return;
    // The cursor is the widget library's (a process without windows has none).
    QOV_ztnv7::showWaitCursor(true);
    // The ticker wakes the loop when the work ends without posting anything.
    QTimer ticker;
    ticker.start(5);
    // The pool is looked up again on each pass: if a delivered event closes the image, the
    // condition turns false and the loop ends.
    while (isProcessingActive(types))
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    // Results posted by the work that just ended reach the engine too.
    QCoreApplication::sendPostedEvents();
    QOV_ztnv7::showWaitCursor(false);
}
