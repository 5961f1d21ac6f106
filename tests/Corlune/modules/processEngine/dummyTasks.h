#pragma once

// Tasks for the scheduler tests: they record what happened to them in a
// shared journal (thread-safe), and can block until released or cancelled,
// or throw. With them come the waits that let a test check what did NOT happen
// by the order of events instead of a fixed sleep: waitForFreshCancelCheck(),
// drainProcessingThread() and settleProcessing().

#include <processEngine/BaseTask.h>
#include <processEngine/job/ProcessEngineJob.h>

#include <Qov/Exception.h>
#include <Qov/Progress.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QTest>
#include <QThread>

#include <atomic>
#include <functional>
#include <limits>
#include <stdexcept>

class CTaskJournal
{
public:
    void record(const QString& event)
    {
        QMutexLocker lock(&m_mutex);
        m_events.append(event);
    }
    QStringList events() const
    {
        QMutexLocker lock(&m_mutex);
        return m_events;
    }
    // Events that start with the prefix, e.g. "run:".
    QStringList events(const QString& prefix) const
    {
        QStringList result;
        for (const QString& event : events())
            if (event.startsWith(prefix))
                result.append(event.mid(prefix.size()));
        return result;
    }
    int count(const QString& event) const { return int(events().count(event)); }
    void clear()
    {
        QMutexLocker lock(&m_mutex);
        m_events.clear();
    }

private:
    mutable QMutex m_mutex;
    QStringList m_events;
};

// Records the ids of the done() signals delivered to the main thread.
class CDoneReceiver : public QObject
{
    Q_OBJECT
public:
    QStringList ids;
public slots:
    void onDone(const QString& id) { ids.append(id); }
};

// Journal entries: "connect:<id>", "run:<id>", "cancelled:<id>" (a blocking
// run that ended because the progress reported cancellation), "notrun:<id>",
// "failed:<id>", "destroyed:<id>".
class CDummyTask : public CBaseTask
{
    Q_OBJECT
public:
    enum class EBehaviour
    {
        Quick,
        // Runs until released or cancelled.
        Block,
        ThrowQov,
        ThrowStd,
    };

    CDummyTask(const QString& id, int type, CTaskJournal* journal, EBehaviour behaviour = EBehaviour::Quick)
        : CBaseTask(id)
        , m_type(type)
        , m_journal(journal)
        , m_behaviour(behaviour)
    {
    }
    ~CDummyTask() override { m_journal->record(QStringLiteral("destroyed:") + id()); }

    bool run(IQovAgentProvider*, Qov::Progress& progress) override
    {
        m_journal->record(QStringLiteral("run:") + id());
        switch (m_behaviour) {
        case EBehaviour::Quick:
            break;
        case EBehaviour::Block: {
            blocking.store(true);
            started.store(true);
            QElapsedTimer guard;
            guard.start();
            // The guard only keeps a broken test from hanging forever.
            while (!released.load() && guard.elapsed() < 30000) {
                const bool cancelled = progress.TestCancel();
                cancelChecks.fetch_add(1);
                if (cancelled) {
                    m_journal->record(QStringLiteral("cancelled:") + id());
                    break;
                }
                QThread::msleep(1);
            }
            blocking.store(false);
            break;
        }
        case EBehaviour::ThrowQov:
            throw Qov::Exception("DummyFailure", "the dummy task failed");
        case EBehaviour::ThrowStd:
            throw std::runtime_error("plain failure");
        }
        emit done(id());
        return true;
    }
    int type() const override { return m_type; }
    void connectResultSignals(QObject* receiver) override
    {
        m_journal->record(QStringLiteral("connect:") + id());
        if (auto* doneReceiver = qobject_cast<CDoneReceiver*>(receiver))
            connect(this, &CDummyTask::done, doneReceiver, &CDoneReceiver::onDone);
    }
    void onEndedWithoutResult(ETaskEnd reason) override
    {
        m_journal->record((reason == ETaskEnd::NotRun ? QStringLiteral("notrun:") : QStringLiteral("failed:")) + id());
    }

    // Shared flags for blocking tasks; the test keeps them alive.
    static inline std::atomic<bool> started{false};
    static inline std::atomic<bool> released{false};
    // Whether a blocking run is in its loop, and how many cancellation checks such runs made.
    static inline std::atomic<bool> blocking{false};
    static inline std::atomic<int> cancelChecks{0};

signals:
    void done(const QString& id);

private:
    int m_type;
    CTaskJournal* m_journal;
    EBehaviour m_behaviour;
};

// Queues a blocking task on the job, so that the processing thread stays busy
// until CDummyTask::released is set; wait for CDummyTask::started before
// relying on it.
inline void startBlockingTask(CProcessEngineJob& job, CTaskJournal& journal,
                              const QString& id = QStringLiteral("block"))
{
    CDummyTask::started.store(false);
    CDummyTask::released.store(false);
    job.addTask(new CDummyTask(id, 1, &journal, CDummyTask::EBehaviour::Block), QVariant(), true);
}

// Returns once the blocking task that runs has begun a cancellation check after this call, or has
// stopped. A cancellation requested before the call has reached the task by then, so a task that
// still runs uncancelled was not asked to stop; no fixed wait has to guess how long that takes.
// False only if it took more than ten seconds (a hang guard).
inline bool waitForFreshCancelCheck()
{
    // Check seen + 1 may have begun before the call; seen + 2 began after this load.
    const int seen = CDummyTask::cancelChecks.load();
    return QTest::qWaitFor(
        [seen] { return CDummyTask::cancelChecks.load() >= seen + 2 || !CDummyTask::blocking.load(); }, 10000);
}

// Returns once the processing thread has finished with every task queued before the call, their
// destruction included, and what those tasks posted to this thread is delivered. A job counts as
// idle too early for that: while its task is destroyed (a task that never ran answers then), and
// for a moment between the task's leaving the queue and its start. A fence task queued behind
// (last, by its type) is destroyed only after all that. False only if it took more than half a
// minute (a hang guard).
inline bool drainProcessingThread()
{
    // Static: a fence abandoned by the guard may still record into it later.
    static CTaskJournal journal;
    const QString destroyed = QStringLiteral("destroyed:fence");
    const int before = journal.count(destroyed);
    CProcessEngineJob fence(QSharedPointer<IQovAgentProvider>(), nullptr);
    fence.addTask(new CDummyTask(QStringLiteral("fence"), std::numeric_limits<int>::max(), &journal), QVariant(), true);
    if (!QTest::qWaitFor([&] { return journal.count(destroyed) > before; }, 30000))
        return false;
    QCoreApplication::sendPostedEvents();
    return true;
}

// Returns once `busy` answers false and still does after everything the processing thread did so
// far has been delivered (a delivered result may start more work, which is waited for as well).
// Every result of the work is in by then, so a test can check that no more came. False only if a
// step took more than half a minute (a hang guard).
inline bool settleProcessing(const std::function<bool()>& busy)
{
    do {
        if (!QTest::qWaitFor([&busy] { return !busy(); }, 30000) || !drainProcessingThread())
            return false;
    } while (busy());
    return true;
}
