/*
 * Collects a client's tasks, passes them to the global pool and runs each one when the pool calls
 * back. A task goes from addTask to the pending list, from there through the push timer to the
 * pool, and returns in executeTask on the processing thread. Pending tasks are known only to the
 * job and queued ones to the pool, so the operations that drop or look for tasks handle both
 * places.
 */
#include "ProcessEngineJob.h"

#include <loggerSupport/qovLog.h>
#include <processEngine/job/IQovAgentProvider.h>
#include <processEngine/job/private/GlobalTasksPool.h>
#include <utilsDll/tasks/singleshotTimer.h>

#include <Qov/Exception.h>
#include <Qov/Progress.h>

#include <QPointer>

#include <exception>

// The private part is itself the job's cancel flag: stop raises it, and executeTask joins it with
// the task's own flag and the thread's stop test.
class CProcessEngineJob::pimpl : public CQovCancelable
{
public:
    pimpl(const QSharedPointer<IQovAgentProvider>& provider, QObject* receiver)
        : provider(provider)
        , receiver(receiver)
        , pushTimer(CProcessEngineJob::kDefaultPushIntervalMs)
    {
        pending.reserve(100);
    }

    QSharedPointer<IQovAgentProvider> provider;
    QPointer<QObject> receiver;
    CTasksGlobalQueue::defferedTasksList pending;
    SingleshotTimer pushTimer;
};

namespace {

CGlobalTasksPool& pool()
{
    return CGlobalTasksPool::instance();
}

// Tells the task that its run failed; it then counts as reported.
void reportFailure(CBaseTask* task)
{
    task->markRunStarted();
    task->onEndedWithoutResult(ETaskEnd::Failed);
}

} // namespace

CProcessEngineJob::CProcessEngineJob(const QSharedPointer<IQovAgentProvider>& provider, QObject* receiver)
    : m_d(std::make_unique<pimpl>(provider, receiver))
{
    connect(&m_d->pushTimer, &QTimer::timeout, this, &CProcessEngineJob::pushPendingTasksToPool);
    pool().registerJob(this);
}

CProcessEngineJob::~CProcessEngineJob()
{
    // Stopping with wait comes before unregistering, so that no task of this job is still running
    // when the pool forgets the job.
    stop(true);
    pool().unregisterJob(this);
}

void CProcessEngineJob::addTask(CBaseTask* task, const QVariant& userData, bool immediately)
{
    if (!task)
        return;
    if (immediately) {
        pool().addTask(task, this, userData);
        return;
    }
    m_d->pending.append(task, userData);
    // Starting again restarts the wait. With the default 50 ms, tasks added at 0, 30 and 60 ms
    // move to the pool together at about 110 ms.
    m_d->pushTimer.start();
}

void CProcessEngineJob::setPushInterval(int intervalMs)
{
    m_d->pushTimer.setInterval(std::max(0, intervalMs));
}

int CProcessEngineJob::pushInterval() const
{
    return m_d->pushTimer.interval();
}

void CProcessEngineJob::pushPendingTasksToPool()
{
    if (m_d->pending.isEmpty())
        return;
    // A stopped pool destroys the list instead of queueing it.
    pool().addTasks(this, m_d->pending);
}

void CProcessEngineJob::stop(bool wait)
{
    // The flag goes up before the lists are cleared, so a task that executeTask is just picking up
    // is refused by its cancel test. It is lowered again at the end, or later tasks of the job
    // would be refused too.
    m_d->setCancelled(true);
    m_d->pushTimer.stop();
    m_d->pending.clearAndDestroy();
    pool().removeTasks(this, nullptr);
    pool().cancelExecutingTask(this, nullptr);
    if (wait) {
        if (pool().isActive())
            pushPendingTasksToPool();
        pool().waitForJob(this, true);
    }
    m_d->setCancelled(false);
    emit stopped();
}

void CProcessEngineJob::clearPendingTasks()
{
    m_d->pushTimer.stop();
    m_d->pending.clearAndDestroy();
    pool().removeTasks(this, nullptr);
}

void CProcessEngineJob::removeTasks(const ITasksListPredicate* predicate)
{
    if (!predicate)
        return;
    m_d->pending.removeTasks(predicate);
    pool().removeTasks(this, predicate);
    // While other tasks remain pending, the timer runs on without a restart.
    if (m_d->pending.isEmpty())
        m_d->pushTimer.stop();
}

void CProcessEngineJob::cancelTasks(const ITasksListPredicate* predicate)
{
    if (!predicate)
        return;
    // Queued tasks go first: in the opposite order, an accepted task could start between the two
    // steps and escape the cancellation.
    removeTasks(predicate);
    pool().cancelExecutingTask(this, predicate);
}

bool CProcessEngineJob::hasTasks() const
{
    return !m_d->pending.isEmpty() || pool().hasTasks(const_cast<CProcessEngineJob*>(this));
}

bool CProcessEngineJob::isExecuting() const
{
    return pool().isJobExecuting(const_cast<CProcessEngineJob*>(this));
}

int CProcessEngineJob::pendingCount() const
{
    return int(m_d->pending.size());
}

void CProcessEngineJob::wait(bool bBlockUserInput)
{
    // The pool cannot wait for tasks it does not have, so the pending ones are pushed now instead
    // of when the timer fires.
    if (pool().isActive())
        pushPendingTasksToPool();
    pool().waitForJob(this, bBlockUserInput);
}

void CProcessEngineJob::wait()
{
    wait(true);
}

void CProcessEngineJob::executeTask(CBaseTask* task, const Testable* stopTest)
{
    if (!task)
        return;
    try {
        const CUnionCancel cancel(m_d.get(), &task->cancelable(), stopTest);
        if (cancel.Test())
            return;
        Qov::Progress progress(&cancel);
        task->connectResultSignals(m_d->receiver.data());
        // Tested again because a cancellation may arrive while the signals are being connected.
        // Both early returns leave the task unstarted and report no failure.
        if (cancel.Test())
            return;
        // A provider the task brings along takes precedence over the job's.
        IQovAgentProvider* provider = task->agentProvider();
        if (!provider)
            provider = m_d->provider.data();
        task->markRunStarted();
        task->run(provider, progress);
    } catch (const Qov::Exception& e) {
        LOG_W("exception of Qov framework (" << QString::fromLocal8Bit(e.Name())
                                             << ") occurred: " << QString::fromLocal8Bit(e.Description()) << " ");
        reportFailure(task);
    } catch (const std::exception& e) {
        LOG_E("Task " << task->id() << " failed with an exception: " << e.what());
        reportFailure(task);
    } catch (...) {
        LOG_E("Task " << task->id() << " failed with an unknown exception");
        reportFailure(task);
    }
}

#include "moc_ProcessEngineJob.cpp"
