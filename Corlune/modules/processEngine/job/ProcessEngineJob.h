#pragma once

// One client's handle on the processing thread. A job groups the client's
// tasks so they can be removed, cancelled and waited for together, gives them
// the agent provider they render with and the object that receives their
// results, and smooths bursts: tasks added without "immediately" collect in
// the job's pending list and move to the global queue together, one push
// interval after the last of them arrived.
//
// A job lives in its owner's thread (the main thread); every operation but
// executeTask is called there. Its destructor stops it, waits, and returns
// only when no task of the job runs any more.

#include <processEngine/BaseTask.h>

#include <QObject>
#include <QSharedPointer>
#include <QVariant>

#include <memory>

class IQovAgentProvider;
class ITasksListPredicate;

class CProcessEngineJob : public QObject
{
    Q_OBJECT
public:
    // Push interval used unless the owner sets another.
    static constexpr int kDefaultPushIntervalMs = 50;

    // Registers the job with the global pool. provider and receiver may be
    // null.
    CProcessEngineJob(const QSharedPointer<IQovAgentProvider>& provider, QObject* receiver);
    ~CProcessEngineJob() override;

    // Takes ownership of the task (null: nothing). Immediately: queued now
    // (destroyed when the pool is stopped). Otherwise pending until one push
    // interval after the last addition.
    void addTask(CBaseTask* task, const QVariant& userData = QVariant(), bool immediately = false);
    // Negative counts as 0.
    void setPushInterval(int intervalMs);
    int pushInterval() const;

    // Cancels and drops every pending, queued and running task of the job;
    // with wait, returns once nothing of the job runs. The job then accepts
    // new tasks again. Emits stopped() at the end.
    void stop(bool wait);
    // Destroys the pending and queued tasks the predicate accepts (null:
    // nothing); the running task is left alone.
    void removeTasks(const ITasksListPredicate* predicate);
    // removeTasks, then cancels the running task if the predicate accepts it.
    void cancelTasks(const ITasksListPredicate* predicate);

    // Pending or queued tasks; the running one does not count.
    bool hasTasks() const;
    bool isExecuting() const;
    int pendingCount() const;

    // Processing thread only, inside the execute section: connects and runs
    // the task unless the job, the task or the thread is cancelled. Any
    // exception of the task is caught, logged and reported to the task as
    // its failure.
    void executeTask(CBaseTask* task, const Testable* stopTest);

signals:
    void stopped();

public slots:
    void pushPendingTasksToPool();
    void wait(bool bBlockUserInput);
    void wait();
    // Drops pending and queued tasks; neither cancels the running task nor
    // emits anything.
    void clearPendingTasks();

private:
    class pimpl;
    std::unique_ptr<pimpl> m_d;
};
