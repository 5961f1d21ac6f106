#pragma once

// The process-wide scheduler behind every job: the global queue, the
// registry of live jobs, the one processing thread (started with the first
// task, highest priority, its own event loop) and the execute section that
// admits one task at a time and records which task of which job runs.
//
// Jobs are passed as their QObject. All operations but the provider ones are
// called from the jobs' thread (the main thread); the provider operations
// from the processing thread.

#include <processEngine/BaseTask.h>
#include <processEngine/job/private/TasksGlobalQueue.h>
#include <utilsDll/tasks/singleton.h>

#include <QObject>
#include <QThread>

#include <memory>

// What the processing thread sees of the pool.
class IProcessingRunnableDataProvider
{
public:
    virtual ~IProcessingRunnableDataProvider() = default;
    virtual CTasksGlobalQueue& tasksQueue() = 0;
    // Enter (true) or leave (false) the execute section with a task; true
    // when admitted (entering) or when the task was the current one
    // (leaving).
    virtual bool notifyAboutEnterToExecuteSection(CBaseTask* task, const CTaskExtraData& extra, bool enter) = 0;
    virtual bool isActive() const = 0;
};

class CGlobalTasksPool : public QObject, public Singleton<CGlobalTasksPool>
{
    Q_OBJECT
    friend class Singleton<CGlobalTasksPool>;

public:
    ~CGlobalTasksPool() override;

    // False once stopped (the application is quitting); never active again.
    bool isActive() const;

    // Called by each job's constructor. Null: logged, nothing registered.
    void registerJob(QObject* job);
    // Called by each job's destructor after its stop: returns only when no
    // task of the job is inside the execute section any more.
    void unregisterJob(QObject* job);

    // Queues the task for the job (the same-id rule applies) and wakes the
    // processing thread; when stopped, destroys the task at once.
    void addTask(CBaseTask* task, QObject* job, const QVariant& userData);
    // Moves the job's whole pending list into the queue, or destroys it when
    // stopped. The list is empty afterwards.
    void addTasks(QObject* job, CTasksGlobalQueue::defferedTasksList& list);
    // Destroys the queued tasks of the job that the predicate accepts (all
    // of them for null).
    void removeTasks(QObject* job, const ITasksListPredicate* predicate);
    bool hasTasks(QObject* job) const;
    // Whether a task of the job is inside the execute section.
    bool isJobExecuting(QObject* job) const;
    // Sets the cancel flag of the job's running task when the predicate (or
    // none) accepts it; the task ends when it notices.
    void cancelExecutingTask(QObject* job, const ITasksListPredicate* predicate);
    // Returns when nothing of the job is queued or running, processing the
    // caller's events meanwhile (user input excluded when asked), or
    // blocking when the pool is stopped or the application is closing down.
    void waitForJob(QObject* job, bool bBlockUserInput);

    // Stops for good: the running task sees its stop test true, the thread
    // ends and is awaited, queued tasks are destroyed unrun, and every later
    // addition destroys its task.
    void stop();

    // Number of tasks in the queue, for diagnostics.
    int queuedTaskCount() const;
    // The processing thread, null before the first task and after stop.
    QThread* processingThread() const;

    // Maximum thread count of Qt's global pool beside the processing
    // thread: one less than the ideal count, at least 1.
    static int globalPoolThreadCap(int idealThreadCount);

public slots:
    void onAppQuit();

private:
    CGlobalTasksPool();
    void wakeUp();

    class pimpl;
    std::unique_ptr<pimpl> m_d;
};

// The processing thread: runs a CProcessingRunnable in its own event loop.
class CGlobalTaskPoolThread : public QThread
{
    Q_OBJECT
public:
    explicit CGlobalTaskPoolThread(IProcessingRunnableDataProvider* provider);

signals:
    void needToQueueProcessing();

public slots:
    void processQueue();

protected:
    void run() override;

private:
    IProcessingRunnableDataProvider* m_provider;
};

// Lives in the processing thread; drains the queue when asked.
class CProcessingRunnable : public QObject
{
    Q_OBJECT
public:
    explicit CProcessingRunnable(IProcessingRunnableDataProvider* provider);

public slots:
    void processQueue();

private:
    // Takes, runs and destroys one task; false when the queue is empty now.
    bool processOneTask(const Testable* stopTest);

    IProcessingRunnableDataProvider* m_provider;
};

// The processing thread's stop test: true when the pool is stopped or the
// thread is asked to end.
class CRunnableDataProviderCancelFlag : public Testable
{
public:
    CRunnableDataProviderCancelFlag(const IProcessingRunnableDataProvider* provider, QThread* thread);
    bool Test() const override;

private:
    const IProcessingRunnableDataProvider* m_provider;
    QThread* m_thread;
};
