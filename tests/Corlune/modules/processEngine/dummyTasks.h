#pragma once

// Tasks for the scheduler tests: they record what happened to them in a
// shared journal (thread-safe), and can block until released or cancelled,
// or throw.

#include <processEngine/BaseTask.h>
#include <processEngine/job/ProcessEngineJob.h>

#include <Qov/Exception.h>
#include <Qov/Progress.h>

#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QThread>

#include <atomic>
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
        case EBehaviour::Quick: break;
        case EBehaviour::Block: {
            started.store(true);
            QElapsedTimer guard;
            guard.start();
            // The guard only keeps a broken test from hanging forever.
            while (!released.load() && guard.elapsed() < 30000) {
                if (progress.TestCancel()) {
                    m_journal->record(QStringLiteral("cancelled:") + id());
                    break;
                }
                QThread::msleep(1);
            }
            break;
        }
        case EBehaviour::ThrowQov: throw Qov::Exception("DummyFailure", "the dummy task failed");
        case EBehaviour::ThrowStd: throw std::runtime_error("plain failure");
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
        m_journal->record((reason == ETaskEnd::NotRun ? QStringLiteral("notrun:") : QStringLiteral("failed:"))
                          + id());
    }

    // Shared flags for blocking tasks; the test keeps them alive.
    static inline std::atomic<bool> started{false};
    static inline std::atomic<bool> released{false};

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
