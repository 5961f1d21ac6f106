#include "GlobalTasksPool.h"

#include <loggerSupport/qovLog.h>
#include <processEngine/job/ProcessEngineJob.h>
#include <utilsDll/wait/waitPredicates.h>

#include <QCoreApplication>
#include <QReadLocker>
#include <QSet>
#include <QThreadPool>
#include <QWriteLocker>

#include <atomic>
#include <exception>
#include <functional>

namespace {

// Done when no task of the job waits in the queue.
class CPendingTasksWaitPredicate : public ICustomWaitPredicate
{
public:
    CPendingTasksWaitPredicate(const CTasksGlobalQueue& queue, QObject* job)
        : m_queue(queue)
        , m_job(job)
    {
    }
    bool done() const override { return !m_queue.hasTasks(m_job); }

private:
    const CTasksGlobalQueue& m_queue;
    QObject* m_job;
};

// Done when the job has no task in the execute section, or the pool stopped.
class CJobActivityPredicate : public ICustomWaitPredicate
{
public:
    CJobActivityPredicate(QObject* job, const CGlobalTasksPool* pool)
        : m_job(job)
        , m_pool(pool)
    {
        ASSERT_X(pool, "Bug!!! No pool to wait on");
    }
    bool done() const override { return !m_job || !m_pool || !m_pool->isActive() || !m_pool->isJobExecuting(m_job); }

private:
    QObject* m_job;
    const CGlobalTasksPool* m_pool;
};

// Done when the job has no task in the execute section, whatever the state
// of the pool: the last guard before a job's memory goes.
class CJobLeftSectionPredicate : public ICustomWaitPredicate
{
public:
    CJobLeftSectionPredicate(std::function<bool()> executing)
        : m_executing(std::move(executing))
    {
    }
    bool done() const override { return !m_executing(); }

private:
    std::function<bool()> m_executing;
};

void waitOn(const ICustomWaitPredicate& predicate, bool blocking, bool bBlockUserInput)
{
    if (blocking)
        waitBlocking(predicate);
    else
        waitNonBlocking(predicate, bBlockUserInput);
}

} // namespace

class CGlobalTasksPool::pimpl : public IProcessingRunnableDataProvider
{
public:
    CTasksGlobalQueue& tasksQueue() override { return queue; }
    bool notifyAboutEnterToExecuteSection(CBaseTask* task, const CTaskExtraData& extra, bool enter) override;
    bool isActive() const override { return active.load(); }

    bool jobExecuting(QObject* job) const
    {
        QReadLocker lock(&currentLock);
        return job && currentTask && currentJob == job;
    }

    std::atomic<bool> active{true};
    CTasksGlobalQueue queue;
    QSet<QObject*> jobs;
    mutable QReadWriteLock jobsLock{QReadWriteLock::Recursive};
    // The task inside the execute section and its record. The job is kept as
    // a plain pointer too: it stays valid while the task runs, since a job
    // cannot be unregistered (and so destroyed) before its task has left.
    CBaseTask* currentTask = nullptr;
    CTaskExtraData currentExtra;
    QObject* currentJob = nullptr;
    mutable QReadWriteLock currentLock{QReadWriteLock::Recursive};
    CGlobalTaskPoolThread* thread = nullptr;
    mutable QReadWriteLock threadLock{QReadWriteLock::Recursive};
};

bool CGlobalTasksPool::pimpl::notifyAboutEnterToExecuteSection(CBaseTask* task, const CTaskExtraData& extra, bool enter)
{
    QObject* job = extra.job();
    if (!task || !job)
        return false;
    if (enter) {
        if (!isActive())
            return false;
        // The registry check and the admission are one step under the jobs
        // lock, so a job being unregistered cannot slip in between and be
        // destroyed while its task runs.
        QReadLocker jobsLocker(&jobsLock);
        if (!jobs.contains(job))
            return false;
        QWriteLocker lock(&currentLock);
        if (currentTask)
            return false;
        ASSERT_X(!currentExtra.job(), "Bug!!! The execute section still names a job");
        currentTask = task;
        currentExtra = extra;
        currentJob = job;
        return true;
    }
    bool left = false;
    {
        QWriteLocker lock(&currentLock);
        if (currentTask && currentTask == task) {
            ASSERT_X(currentJob == job, "Bug!!! The task leaves the section for another job");
            currentTask = nullptr;
            currentExtra = CTaskExtraData();
            currentJob = nullptr;
            left = true;
        }
    }
    if (left)
        notifyWaitPredicates();
    return left;
}

CGlobalTasksPool::CGlobalTasksPool()
    : m_d(std::make_unique<pimpl>())
{
}

CGlobalTasksPool::~CGlobalTasksPool()
{
    stop();
}

bool CGlobalTasksPool::isActive() const
{
    return m_d->isActive();
}

void CGlobalTasksPool::registerJob(QObject* job)
{
    ASSERT_X_RETURN(job, "Bug!!! A null job cannot be registered");
    QWriteLocker lock(&m_d->jobsLock);
    m_d->jobs.insert(job);
}

void CGlobalTasksPool::unregisterJob(QObject* job)
{
    if (!job)
        return;
    bool waited = false;
    while (isActive() && isJobExecuting(job)) {
        waitForJob(job, true);
        waited = true;
        if (!isJobExecuting(job))
            break;
    }
    bool registered = false;
    {
        QWriteLocker lock(&m_d->jobsLock);
        registered = m_d->jobs.remove(job);
    }
    // From here the job cannot enter the execute section again. A task of it
    // may still be inside, when an earlier wait returned early or the pool
    // stopped meanwhile: the job's memory must outlive that task, so block
    // (without running events, which could re-enter the caller) until it
    // has left.
    const pimpl* d = m_d.get();
    waitBlocking(CJobLeftSectionPredicate([d, job] { return d->jobExecuting(job); }));
    ASSERT_X_RETURN(registered, "Bug!!! The job was not registered");
    if (waited)
        waitForJob(job, true);
}

void CGlobalTasksPool::addTask(CBaseTask* task, QObject* job, const QVariant& userData)
{
    if (!task)
        return;
    if (!isActive()) {
        destroyTask(task);
        return;
    }
    {
        QWriteLocker lock(&m_d->queue.lock());
        m_d->queue.addTask(task, CTaskExtraData(job, userData).toVariant());
    }
    wakeUp();
}

void CGlobalTasksPool::addTasks(QObject* job, CTasksGlobalQueue::defferedTasksList& list)
{
    if (list.isEmpty())
        return;
    if (!isActive()) {
        list.clearAndDestroy();
        return;
    }
    m_d->queue.addTasks(job, list);
    wakeUp();
}

void CGlobalTasksPool::removeTasks(QObject* job, const ITasksListPredicate* predicate)
{
    if (!job)
        return;
    const JobOwnerPredicate ofJob(job, predicate);
    QWriteLocker lock(&m_d->queue.lock());
    m_d->queue.removeTasks(&ofJob);
}

bool CGlobalTasksPool::hasTasks(QObject* job) const
{
    return m_d->queue.hasTasks(job);
}

bool CGlobalTasksPool::isJobExecuting(QObject* job) const
{
    if (!job || !isActive())
        return false;
    return m_d->jobExecuting(job);
}

void CGlobalTasksPool::cancelExecutingTask(QObject* job, const ITasksListPredicate* predicate)
{
    if (!job)
        return;
    QReadLocker lock(&m_d->currentLock);
    if (!m_d->currentTask || m_d->currentJob != job)
        return;
    if (!predicate || predicate->isTopTask(m_d->currentTask, m_d->currentExtra.userData()))
        m_d->currentTask->setCancelFlag(true);
}

void CGlobalTasksPool::waitForJob(QObject* job, bool bBlockUserInput)
{
    if (!job)
        return;
    const auto blocking = [this] { return !isActive() || QCoreApplication::closingDown(); };
    if (isActive())
        waitOn(CPendingTasksWaitPredicate(m_d->queue, job), blocking(), bBlockUserInput);
    QThread::yieldCurrentThread();
    if (isActive() && isJobExecuting(job))
        waitOn(CJobActivityPredicate(job, this), blocking(), bBlockUserInput);
}

void CGlobalTasksPool::wakeUp()
{
    if (!isActive())
        return;
    {
        QReadLocker lock(&m_d->threadLock);
        if (m_d->thread) {
            emit m_d->thread->needToQueueProcessing();
            return;
        }
    }
    QWriteLocker lock(&m_d->threadLock);
    if (m_d->thread) {
        emit m_d->thread->needToQueueProcessing();
        return;
    }
    m_d->thread = new CGlobalTaskPoolThread(m_d.get());
    m_d->thread->setObjectName(QStringLiteral("ProcessingThread"));
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &CGlobalTasksPool::onAppQuit, Qt::UniqueConnection);
    QThreadPool::globalInstance()->setMaxThreadCount(globalPoolThreadCap(QThread::idealThreadCount()));
    // The new thread drains the queue as soon as it runs.
    m_d->thread->start(QThread::InheritPriority);
    if (m_d->thread->isRunning())
        return;
    // The system gave no thread (its limit of the user's processes reached):
    // the queued work cannot run, so it ends now as not run, and whoever
    // waits for it hears so instead of waiting forever. The next task asks
    // for a thread again.
    delete m_d->thread;
    m_d->thread = nullptr;
    lock.unlock();
    LOG_E("The processing thread cannot be started: the system gives no more threads; the queued work ends unrun");
    {
        QWriteLocker queueLock(&m_d->queue.lock());
        m_d->queue.removeTasks(nullptr);
    }
    notifyWaitPredicates();
}

void CGlobalTasksPool::stop()
{
    if (!m_d->active.exchange(false))
        return;
    CGlobalTaskPoolThread* thread = nullptr;
    {
        QWriteLocker lock(&m_d->threadLock);
        thread = m_d->thread;
        m_d->thread = nullptr;
        if (thread) {
            thread->requestInterruption();
            thread->quit();
        }
    }
    if (thread) {
        thread->wait();
        delete thread;
    }
    // Tasks still queued will never run; destroying them now lets whoever
    // waits for one of them hear that it ended.
    {
        QWriteLocker lock(&m_d->queue.lock());
        m_d->queue.removeTasks(nullptr);
    }
    notifyWaitPredicates();
}

int CGlobalTasksPool::queuedTaskCount() const
{
    return m_d->queue.count();
}

QThread* CGlobalTasksPool::processingThread() const
{
    QReadLocker lock(&m_d->threadLock);
    return m_d->thread;
}

int CGlobalTasksPool::globalPoolThreadCap(int idealThreadCount)
{
    return std::max(1, idealThreadCount - 1);
}

void CGlobalTasksPool::onAppQuit()
{
    stop();
}

CGlobalTaskPoolThread::CGlobalTaskPoolThread(IProcessingRunnableDataProvider* provider)
    : m_provider(provider)
{
}

void CGlobalTaskPoolThread::processQueue()
{
    emit needToQueueProcessing();
}

void CGlobalTaskPoolThread::run()
{
    setPriority(QThread::HighestPriority);
    CProcessingRunnable runnable(m_provider);
    connect(this, &CGlobalTaskPoolThread::needToQueueProcessing, &runnable, &CProcessingRunnable::processQueue);
    runnable.processQueue();
    exec();
}

CProcessingRunnable::CProcessingRunnable(IProcessingRunnableDataProvider* provider)
    : m_provider(provider)
{
}

void CProcessingRunnable::processQueue()
{
    QThread* thread = QThread::currentThread();
    const CRunnableDataProviderCancelFlag stopTest(m_provider, thread);
    bool more = true;
    while (more) {
        if (stopTest.Test())
            return;
        more = processOneTask(&stopTest);
    }
}

bool CProcessingRunnable::processOneTask(const Testable* stopTest)
{
    CTaskExtraData extra;
    bool more = false;
    QObject* heldFor = nullptr;
    CBaseTask* task = m_provider->tasksQueue().take(extra, more, &heldFor);
    if (!task)
        return false;
    auto* job = qobject_cast<CProcessEngineJob*>(extra.job());
    const bool entered = job && m_provider->notifyAboutEnterToExecuteSection(task, extra, true);
    // Once the task runs, waits see it as the job's running task; until then
    // the queue counted it as the job's.
    m_provider->tasksQueue().handedOn(heldFor);
    if (entered) {
        try {
            job->executeTask(task, stopTest);
        } catch (...) {
            // executeTask reports its own failures; this only keeps the
            // section balanced should anything escape it.
            LOG_E("An exception escaped the task " << task->id());
        }
        m_provider->notifyAboutEnterToExecuteSection(task, extra, false);
    }
    destroyTask(task);
    return more;
}

CRunnableDataProviderCancelFlag::CRunnableDataProviderCancelFlag(const IProcessingRunnableDataProvider* provider,
                                                                 QThread* thread)
    : m_provider(provider)
    , m_thread(thread)
{
}

bool CRunnableDataProviderCancelFlag::Test() const
{
    return !m_provider->isActive() || (m_thread && m_thread->isInterruptionRequested());
}

#include "moc_GlobalTasksPool.cpp"
