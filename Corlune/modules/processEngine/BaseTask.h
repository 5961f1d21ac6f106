#pragma once

// The task model of the processing thread.
//
// A task is one unit of background work (a preview render, a save, a
// thumbnail, an image load). A client creates it on the heap and hands it to
// a job (CProcessEngineJob); from then on the scheduler owns it: the task is
// queued, run at most once on the processing thread and destroyed, or
// destroyed unrun when it is replaced, removed, stopped or refused. Clients
// never delete a task they have handed over.
//
// Every task reports its end exactly once: a task that runs reports through
// its own result signals; a task that never runs, or whose run throws, is told
// through onEndedWithoutResult() just before it is destroyed, so that anyone
// waiting for its result is released.

#include <Qov/Testable.h>

#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QReadWriteLock>
#include <QSharedDataPointer>
#include <QString>
#include <QVariant>

class IQovAgentProvider;

namespace Qov {
class Progress;
}

// The cancel flag of a task or a job, usable as the framework's cancellation
// test. Thread-safe: set from the owner's thread, read by the processing
// thread while the engine polls it.
class CQovCancelable : public Testable
{
public:
    CQovCancelable() = default;
    CQovCancelable(const CQovCancelable& other);
    CQovCancelable& operator=(const CQovCancelable& other);
    ~CQovCancelable() override;

    bool Test() const override;
    void setCancelled(bool cancelled);

private:
    bool m_cancelled = false;
    mutable QReadWriteLock m_lock{QReadWriteLock::Recursive};
};

// Type of a task: the queue runs the smallest value first. Before/after
// pairs differ by one (the before flag is added to the after value).
enum ProcessEngineTaskType
{
    PriorityPresetThumbnailTaskType = 1,
    CafInstallerTaskType = 100,
    RotationTaskType = 200,
    LoResUnitedTaskType = 400,
    HiResAfterTaskType = 500,
    HiResBeforeTaskType = 501,
    LoResMaskTaskType = 502,
    HiResMaskTaskType = 503,
    LoResAfterTaskType = 600,
    LoResBeforeTaskType = 601,
    SaveTaskType = 602,
    SnapshotTaskType = 603,
    PrintTaskType = 699,
    PresetThumbnailTaskType = 800,
    ExifImageLoaderTaskType = 900,
    HiResImageLoaderTaskType = 905,
};

// Why a task ended without reporting through its own signals.
enum class ETaskEnd
{
    // Destroyed without running: replaced by a newer task with the same id,
    // removed, cancelled before its run, its job gone, or the scheduler
    // stopped.
    NotRun,
    // Its run ended by an exception (caught and logged by the scheduler).
    Failed,
};

class CBaseTask : public QObject
{
    Q_OBJECT
public:
    // A QObject without parent in the creating thread; cancel flag clear.
    explicit CBaseTask(const QString& id);
    // Copies the id and the cancel flag; the copy has its own lock.
    CBaseTask(const CBaseTask& other);
    ~CBaseTask() override;

    // Names what the task computes, not the instance: all after-image
    // previews share one id.
    const QString& id() const { return m_id; }

    // The work, on the processing thread. progress polls the job's, the
    // task's and the processing thread's cancel tests. True when a result
    // was delivered; the scheduler ignores the answer, subclasses that call
    // a base run may use it.
    virtual bool run(IQovAgentProvider* provider, Qov::Progress& progress) = 0;
    // One of ProcessEngineTaskType.
    virtual int type() const = 0;
    // The queue's replacement test: equal ids, compared exactly.
    virtual bool hasSameId(const CBaseTask* other) const;
    // Full comparison a client makes to skip a repeated request. The base
    // has no parameters to compare: logs and answers false.
    virtual bool isSameTask(const CBaseTask* other) const;
    // A provider of the task's own; null renders with the job's provider.
    virtual IQovAgentProvider* agentProvider() const;
    // Connects the task's result signals to the receiver (may be null),
    // just before run.
    virtual void connectResultSignals(QObject* receiver);
    // Called once, in the thread that destroys the task, when the task will
    // not report through its own signals (see ETaskEnd). Tasks whose end
    // somebody waits for report their failure here. Must not touch the queue.
    virtual void onEndedWithoutResult(ETaskEnd reason);

    // The cancellation test of this task (true once the flag is set).
    const CQovCancelable& cancelable() const { return m_cancelable; }
    bool isCancelled() const { return m_cancelable.Test(); }

    // Marks the task as handed to run (set by the scheduler); a task that was
    // run is not told onEndedWithoutResult(NotRun).
    void markRunStarted() { m_runStarted = true; }
    bool runStarted() const { return m_runStarted; }

public slots:
    // Any thread, also through a queued call.
    void setCancelFlag(bool cancelled);

private:
    const QString m_id;
    CQovCancelable m_cancelable;
    bool m_runStarted = false;
};

// Destroys a task owned by the scheduler. A task that never started its run
// is told onEndedWithoutResult(NotRun) first. Null is ignored.
void destroyTask(CBaseTask* task);

// The record queued beside each task: its job (null once the job is gone)
// and the client's data. Copies share one payload.
class CTaskExtraData
{
public:
    CTaskExtraData();
    CTaskExtraData(QObject* job, const QVariant& userData);
    CTaskExtraData(const CTaskExtraData& other);
    CTaskExtraData& operator=(const CTaskExtraData& other);
    ~CTaskExtraData();

    QObject* job() const;
    QVariant userData() const;

    QVariant toVariant() const;
    // The stored record when the variant holds one; a default one otherwise.
    static CTaskExtraData fromVariant(const QVariant& value);

    bool sharesPayloadWith(const CTaskExtraData& other) const { return m_d == other.m_d; }

private:
    struct Payload : QSharedData
    {
        QPointer<QObject> job;
        QVariant userData;
    };
    QSharedDataPointer<Payload> m_d;
};

Q_DECLARE_METATYPE(CTaskExtraData)

// Selects tasks for removal or cancellation. userData is the client's own
// data given with the task, never the CTaskExtraData around it.
class ITasksListPredicate
{
public:
    virtual ~ITasksListPredicate();
    virtual bool isTopTask(CBaseTask* task, const QVariant& userData) const = 0;
};

// True when any of up to three borrowed tests is true, asked in order.
class CUnionCancel : public Testable
{
public:
    CUnionCancel(const Testable* first, const Testable* second, const Testable* third = nullptr);
    bool Test() const override;

private:
    const Testable* m_first;
    const Testable* m_second;
    const Testable* m_third;
};
