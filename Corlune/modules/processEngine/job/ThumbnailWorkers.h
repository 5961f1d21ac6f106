#pragma once

// Renders the preset thumbnails of the open image on threads of their own,
// beside the processing thread, so that a page of the film strip renders on
// several cores instead of one thumbnail after another.
//
// Each worker renders through an engine agent of its own over the image (the
// agents share the image's render source, so the decoded picture and its
// pyramid are made once) with the calibration module of the image's render
// agent, so a thumbnail equals a render of its parameters on the processing
// thread. Tasks are taken in arrival order; a new task replaces a queued one
// with the same id. Before each task a worker waits while the priority job
// (the image job) has work queued or running: a preview is delayed by at
// most the thumbnails already running. The workers' threads run at a lower
// priority than the main and processing threads (on Linux).
//
// Created, fed and destroyed on the main thread. Results reach the receiver
// through the tasks' own signals, queued to the receiver's thread.

#include <correctionEngine/qovimageproxy.h>

#include <QObject>
#include <QSharedPointer>

#include <memory>

class CBaseTask;
class IQovAgentProvider;
class ITasksListPredicate;

class CThumbnailWorkers
{
public:
    // image: the open image (workers render nothing without one);
    // renderProvider: whose calibration module the workers' agents follow
    // (may be null); receiver: gets the tasks' results (may be null);
    // priorityJob: the job whose work goes first (may be null).
    CThumbnailWorkers(const QovImageProxyPtr& image, const QSharedPointer<IQovAgentProvider>& renderProvider,
                      QObject* receiver, QObject* priorityJob, int workerCount);
    // Destroys the queued tasks unrun, cancels the running ones and returns
    // once every worker has ended.
    ~CThumbnailWorkers();
    CThumbnailWorkers(const CThumbnailWorkers&) = delete;
    CThumbnailWorkers& operator=(const CThumbnailWorkers&) = delete;

    // Takes ownership of the task (null: nothing).
    void addTask(CBaseTask* task);
    // Destroys the queued tasks the predicate accepts and sets the cancel
    // flag of the running ones it accepts.
    void cancelTasks(const ITasksListPredicate& predicate);
    // Whether a task is queued or running.
    bool isBusy() const;
    int workerCount() const;

    // Workers for a machine with that many usable cores: half the cores (a
    // thumbnail's render also uses the engine's tile pool, and the main
    // thread must keep up with the results), at least two, at most six.
    static int workerCountFor(int idealThreadCount);

private:
    class pimpl;
    std::unique_ptr<pimpl> m_d;
};
