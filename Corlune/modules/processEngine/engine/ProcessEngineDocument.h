#pragma once

// The open image as the document engine's collaborators share it: the jobs
// pool built for it (none while no image is open), the zoom factor the tile
// renders read, and the object that receives the tasks' results. Every
// collaborator reaches the image through this, never through the engine.
// Main thread.

#include <processEngine/ProcessEngineResults.h>

#include <correctionEngine/ImageOrientation.h>
#include <correctionEngine/qovimageproxy.h>
#include <utilsDll/tasks/threadSafeVariable.h>

#include <Qov/Dictionary.h>

#include <QReadWriteLock>

#include <memory>

class CBaseTask;
class CProcessEngineJobsPool;
class QObject;
struct RenderSide;

class CProcessEngineDocument final
{
public:
    // resultReceiver gets every task's results (TaskResultReceivers.h); it
    // outlives the document.
    explicit CProcessEngineDocument(QObject* resultReceiver);
    ~CProcessEngineDocument();

    // Null while no image is open.
    CProcessEngineJobsPool* pool() const { return m_pool.get(); }
    bool isOpen() const { return m_pool != nullptr; }
    QObject* resultReceiver() const { return m_resultReceiver; }

    // The pool of a newly opened image, reporting to the result receiver;
    // the open one stays until replacePool.
    std::unique_ptr<CProcessEngineJobsPool> makePool(const QovImageProxyPtr& image, int fileFormat,
                                                     bool useMetadataOrientation, int flags,
                                                     const Qov::Dictionary& initialAfterParams);
    // Installs the new pool, then lets the previous one go (which waits for
    // its tasks); while it goes, the new one is already the open image.
    void replacePool(std::unique_ptr<CProcessEngineJobsPool> pool);
    void close();

    // Whether a result was made for the image open now.
    bool isCurrentImage(const QovImageProxyWeakPtr& image) const;
    // Hands the task to the pool; without an image the task is dropped.
    void addTask(CBaseTask* task);
    // Drops the image job's queued tasks of those kinds
    // (CImageProcessingRemover); cancelRunning cancels the running one too.
    void removeImageTasks(int mask, bool cancelRunning);
    // The before or after side of the open image; an image must be open.
    RenderSide& side(bool isBefore) const;
    // Whether the two dictionaries render the same once their default values
    // are dropped; false without an image.
    bool areParametersEquivalent(const Qov::Dictionary& first, const Qov::Dictionary& second) const;

    // Writes the orientation into the pool and both sides' parameters;
    // nothing without an image.
    void setOrientation(ImageOrientation orientation);

    void setZoomFactor(double zoomFactor) { m_zoomFactor = zoomFactor; }
    double zoomFactor() const { return m_zoomFactor.value(); }

    bool isProcessingActive(ProcessingTypes types) const;
    // Waits (events delivered, user input excluded) until no work of those
    // kinds is pending or running; image tasks held for the requests to
    // settle start at once. A nested call returns at once.
    void waitUntilProcessingIsActive(ProcessingTypes types);

private:
    QObject* const m_resultReceiver;
    std::unique_ptr<CProcessEngineJobsPool> m_pool;
    ThreadSafeVariable<double> m_zoomFactor{1.0};
    bool m_waitingForProcessing = false;
    mutable QReadWriteLock m_waitLock{QReadWriteLock::Recursive};
};
