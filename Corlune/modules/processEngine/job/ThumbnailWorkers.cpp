/*
 * Renders thumbnail tasks on several low-priority threads that share one queue. addTask puts a
 * task in the queue; a worker takes it once the priority job is idle, runs it with its own agent
 * and destroys it. One mutex guards the queue, the list of running tasks and the stopping flag,
 * and it is released while a task renders. The destructor cancels what runs, drops what waits and
 * joins the threads.
 */
#include "ThumbnailWorkers.h"

#include <processEngine/BaseTask.h>
#include <processEngine/job/AgentProviders.h>
#include <processEngine/job/private/GlobalTasksPool.h>
#include <processEngine/job/threadNiceness.h>

#include <loggerSupport/qovLog.h>

#include <Qov/Exception.h>
#include <Qov/Progress.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// How often a worker held back by the priority job looks again.
constexpr std::chrono::milliseconds kPriorityPollInterval{2};
constexpr int kMinWorkers = 2;
constexpr int kMaxWorkers = 6;

} // namespace

class CThumbnailWorkers::pimpl
{
public:
    QovImageProxyPtr image;
    QSharedPointer<IQovAgentProvider> renderProvider;
    QObject* receiver = nullptr;
    QObject* priorityJob = nullptr;

    mutable std::mutex mutex;
    std::condition_variable wake;
    std::deque<CBaseTask*> queue;
    // Tasks being rendered. The worker that took a task owns it, and others may touch it only
    // under the mutex while it is listed here.
    std::vector<CBaseTask*> running;
    bool stopping = false;
    // Cancels the running tasks when the workers stop.
    CQovCancelable stop;
    std::vector<std::thread> threads;

    void loop();
    // Waits while the priority job has work; false when stopping meanwhile.
    bool waitForPriorityWork(std::unique_lock<std::mutex>& lock);
    // Without a priority job the workers are not held back.
    bool priorityJobBusy() const;
    void run(CBaseTask* task, CSequentialAgentProvider& agent);
};

bool CThumbnailWorkers::pimpl::priorityJobBusy() const
{
    if (!priorityJob)
        return false;
    CGlobalTasksPool& pool = CGlobalTasksPool::instance();
    return pool.hasTasks(priorityJob) || pool.isJobExecuting(priorityJob);
}

bool CThumbnailWorkers::pimpl::waitForPriorityWork(std::unique_lock<std::mutex>& lock)
{
    // The wait ends by polling, since the pool does not signal this condition variable. Each wait
    // releases the mutex, so tasks can still be added or cancelled meanwhile.
    while (!stopping && priorityJobBusy())
        wake.wait_for(lock, kPriorityPollInterval);
    return !stopping;
}

void CThumbnailWorkers::pimpl::loop()
{
    // Made on the worker's thread at its first task and kept: the engine
    // keeps its per-agent preparation between renders.
    std::unique_ptr<CSequentialAgentProvider> agent;
    ProcessEngine::lowerThisThreadsPriority();
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        wake.wait(lock, [this] { return stopping || !queue.empty(); });
        if (!waitForPriorityWork(lock))
            return;
        // The queue was not empty at the first wait, but another worker or cancelTasks may have
        // emptied it while the priority wait had released the mutex.
        if (queue.empty())
            continue;
        CBaseTask* task = queue.front();
        queue.pop_front();
        // The move from queue to running happens under one lock, so isBusy does not see a moment
        // in which the task is in neither.
        running.push_back(task);
        lock.unlock();
        if (!agent)
            agent = std::make_unique<CSequentialAgentProvider>(image);
        run(task, *agent);
        lock.lock();
        // The task leaves the list under the mutex before it is destroyed; otherwise cancelTasks
        // could set the cancel flag of a deleted task.
        running.erase(std::find(running.begin(), running.end(), task));
        lock.unlock();
        destroyTask(task);
        lock.lock();
    }
}

void CThumbnailWorkers::pimpl::run(CBaseTask* task, CSequentialAgentProvider& agent)
{
    // Either the shutdown of all workers or the cancellation of this one task stops the render.
    const CUnionCancel cancel(&stop, &task->cancelable());
    if (cancel.Test())
        return;
    // The thumbnails render with the corrections the previews use.
    const Qov::CalibrationModule* module = renderProvider ? renderProvider->cafModule() : nullptr;
    // The module is compared before each task, so a change on the render provider reaches this
    // agent with its next thumbnail. If the agent refuses the module, the task still renders with
    // what the agent holds.
    if (agent.agent() && agent.cafModule() != module && !agent.setCafModule(module))
        LOG_W("the thumbnail agent did not take the calibration module");
    try {
        Qov::Progress progress(&cancel);
        task->connectResultSignals(receiver);
        task->markRunStarted();
        task->run(&agent, progress);
    } catch (const Qov::Exception& e) {
        LOG_W(task->id() << ": exception of Qov framework ("
                                         << QString::fromLocal8Bit(e.Name())
                                         << "): " << QString::fromLocal8Bit(e.Description()));
        task->onEndedWithoutResult(ETaskEnd::Failed);
    } catch (const std::exception& e) {
        LOG_E(task->id() << " failed with an exception: " << e.what());
        task->onEndedWithoutResult(ETaskEnd::Failed);
    }
}

CThumbnailWorkers::CThumbnailWorkers(const QovImageProxyPtr& image,
                                     const QSharedPointer<IQovAgentProvider>& renderProvider, QObject* receiver,
                                     QObject* priorityJob, int workerCount)
    : m_d(std::make_unique<pimpl>())
{
    // The fields are filled before the first thread starts, because the workers read them without
    // taking the mutex.
    m_d->image = image;
    m_d->renderProvider = renderProvider;
    m_d->receiver = receiver;
    m_d->priorityJob = priorityJob;
    // A system out of threads gives fewer workers; with none, every task fails at once.
    try {
        for (int i = 0; i < std::max(1, workerCount); ++i)
            m_d->threads.emplace_back([this] { m_d->loop(); });
    } catch (const std::system_error& error) {
        LOG_W(m_d->threads.size() << " of " << std::max(1, workerCount) << " workers started: " << error.what());
    }
}

CThumbnailWorkers::~CThumbnailWorkers()
{
    std::deque<CBaseTask*> dropped;
    {
        std::lock_guard<std::mutex> lock(m_d->mutex);
        // Set under the mutex, so a worker cannot check the flag, miss the change and then sleep
        // through the wake-up below.
        m_d->stopping = true;
        m_d->stop.setCancelled(true);
        dropped.swap(m_d->queue);
    }
    m_d->wake.notify_all();
    for (CBaseTask* task : dropped)
        destroyTask(task);
    // Joining comes last: the workers use the private part until their loop returns.
    for (std::thread& thread : m_d->threads)
        thread.join();
}

void CThumbnailWorkers::addTask(CBaseTask* task)
{
    if (!task)
        return;
    // With no thread to take it, the task would wait forever, so it is reported as failed and
    // destroyed here.
    if (m_d->threads.empty()) {
        task->onEndedWithoutResult(ETaskEnd::Failed);
        destroyTask(task);
        return;
    }
    CBaseTask* replaced = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_d->mutex);
        const auto same = std::find_if(m_d->queue.begin(), m_d->queue.end(),
                                       [task](const CBaseTask* queued) { return queued->hasSameId(task); });
        // A waiting task with the same id gives way, and the new one goes to the back: with A and
        // B queued, adding a new A leaves B, then the new A. A running task with that id is not
        // affected.
        if (same != m_d->queue.end()) {
            replaced = *same;
            m_d->queue.erase(same);
        }
        m_d->queue.push_back(task);
    }
    m_d->wake.notify_all();
    destroyTask(replaced);
}

void CThumbnailWorkers::cancelTasks(const ITasksListPredicate& predicate)
{
    std::vector<CBaseTask*> dropped;
    {
        std::lock_guard<std::mutex> lock(m_d->mutex);
        // The partition is stable, so the tasks that stay keep their order. The accepted ones
        // gather at the end and are destroyed after the mutex is released.
        const auto kept = std::stable_partition(m_d->queue.begin(), m_d->queue.end(), [&predicate](CBaseTask* task) {
            return !predicate.isTopTask(task, QVariant());
        });
        dropped.assign(kept, m_d->queue.end());
        m_d->queue.erase(kept, m_d->queue.end());
        for (CBaseTask* task : m_d->running)
            if (predicate.isTopTask(task, QVariant()))
                task->setCancelFlag(true);
    }
    for (CBaseTask* task : dropped)
        destroyTask(task);
}

bool CThumbnailWorkers::isBusy() const
{
    std::lock_guard<std::mutex> lock(m_d->mutex);
    return !m_d->queue.empty() || !m_d->running.empty();
}

int CThumbnailWorkers::workerCount() const
{
    // Read without the mutex, since the list of threads does not change after the constructor.
    return int(m_d->threads.size());
}

int CThumbnailWorkers::workerCountFor(int idealThreadCount)
{
    // Half the ideal thread count, kept from 2 to 6: 2 gives 2, 9 gives 4 and 16 gives 6.
    return std::clamp(idealThreadCount / 2, kMinWorkers, kMaxWorkers);
}
