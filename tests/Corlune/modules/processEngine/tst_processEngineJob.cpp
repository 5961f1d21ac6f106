#include "dummyTasks.h"

#include <logCapture.h>
#include <qovTestSupport.h>
#include <referenceTimer.h>

#include <processEngine/job/ProcessEngineJob.h>
#include <processEngine/job/private/GlobalTasksPool.h>
#include <utilsDll/wait/operationCompletionWaiter.h>

#include <QSignalSpy>
#include <QThreadPool>
#include <QTimer>

#include <memory>
#include <optional>

using namespace std::chrono_literals;

namespace {

// The push interval the timing tests set: short, so that they run quickly. They check the order of
// events against reference timers (referenceTimer.h), never the time that passed; a reference of
// 9/10 of the interval started before an addition fires before that addition's push.
constexpr std::chrono::milliseconds kPushInterval = 40ms;
constexpr std::chrono::milliseconds kBeforeThePush = kPushInterval * 9 / 10;

// Accepts the tasks whose id is in the list.
class CIdPredicate : public ITasksListPredicate
{
public:
    explicit CIdPredicate(QStringList ids)
        : m_ids(std::move(ids))
    {
    }
    bool isTopTask(CBaseTask* task, const QVariant&) const override { return m_ids.contains(task->id()); }

private:
    QStringList m_ids;
};

// Reports its end through one signal: success when it ran, failure when it
// ended without running.
class CWaitedTask : public CDummyTask
{
    Q_OBJECT
public:
    using CDummyTask::CDummyTask;
    bool run(IQovAgentProvider* provider, Qov::Progress& progress) override
    {
        const bool ok = CDummyTask::run(provider, progress);
        emit ended(ok);
        return ok;
    }
    void onEndedWithoutResult(ETaskEnd reason) override
    {
        CDummyTask::onEndedWithoutResult(reason);
        emit ended(false);
    }

signals:
    void ended(bool ok);
};

// Gets cancelled while its result signals are being connected.
class CSelfCancellingTask : public CDummyTask
{
public:
    using CDummyTask::CDummyTask;
    void connectResultSignals(QObject* receiver) override
    {
        CDummyTask::connectResultSignals(receiver);
        setCancelFlag(true);
    }
};

} // namespace

class CProcessEngineJobTest : public QObject
{
    Q_OBJECT

    QovTest::CLogCapture m_log{QStringLiteral("tst_processEngineJob")};
    CTaskJournal m_journal;
    CDoneReceiver m_receiver;

    std::unique_ptr<CProcessEngineJob> makeJob()
    {
        return std::make_unique<CProcessEngineJob>(QSharedPointer<IQovAgentProvider>(), &m_receiver);
    }

    CDummyTask* task(const QString& id, int type, CDummyTask::EBehaviour behaviour = CDummyTask::EBehaviour::Quick)
    {
        return new CDummyTask(id, type, &m_journal, behaviour);
    }

    // Queues a blocking task on the job and returns once it runs.
    bool startBlocker(CProcessEngineJob& job, const QString& id)
    {
        job.addTask(task(id, SaveTaskType, CDummyTask::EBehaviour::Block), {}, true);
        return QTest::qWaitFor([] { return CDummyTask::started.load(); }, 10000);
    }

private slots:
    void initTestCase() { m_log.start(); }

    // None of the scenarios trips a consistency check of the scheduler.
    void cleanupTestCase()
    {
        const QString log = m_log.since(0);
        QVERIFY2(!log.contains(QStringLiteral("Bug!!!")), qPrintable(log));
    }

    void init()
    {
        m_journal.clear();
        m_receiver.ids.clear();
        CDummyTask::started = false;
        CDummyTask::released = false;
    }

    void cleanup()
    {
        CDummyTask::released = true;
        QTRY_COMPARE(CGlobalTasksPool::instance().queuedTaskCount(), 0);
    }

    // Each addition restarts the push. Three additions, each made as a reference timer shorter
    // than the interval fires (a reference started with the addition before): every reference
    // finds all tasks pending, the second one although it fires after the first addition's
    // interval. One interval after the last all move, in order, and the later of two equal ids is
    // the one that runs.
    void pendingTasksPushOneIntervalAfterTheLast()
    {
        auto job = makeJob();
        job->setPushInterval(int(kPushInterval.count()));
        QList<int> pendingSeen;
        QStringList ranSeen;
        const auto look = [&] {
            pendingSeen.append(job->pendingCount());
            ranSeen += m_journal.events("run:");
        };
        // The next addition is made inside the firing, so that no push can come between the look
        // and the addition.
        std::optional<QovTest::CReferenceTimer> afterSecond;
        std::optional<QovTest::CReferenceTimer> afterThird;
        QovTest::CReferenceTimer afterFirst(kBeforeThePush, [&] {
            look();
            afterSecond.emplace(kBeforeThePush, [&] {
                look();
                afterThird.emplace(kBeforeThePush, look);
                job->addTask(task("tile", HiResAfterTaskType));
            });
            job->addTask(task("mask", LoResMaskTaskType));
        });
        job->addTask(task("tile", HiResAfterTaskType));

        QVERIFY(afterFirst.wait());
        QVERIFY(afterSecond && afterSecond->wait());
        QVERIFY(afterThird && afterThird->wait());
        QCOMPARE(pendingSeen, QList<int>({1, 2, 3}));
        QCOMPARE(ranSeen, QStringList());
        QovTest::waitPastTimersOf(kPushInterval);
        QCOMPARE(job->pendingCount(), 0);
        QVERIFY(drainProcessingThread());
        QCOMPARE(m_journal.events("run:"), QStringList({"tile", "mask"}));
        QCOMPARE(m_journal.count("notrun:tile"), 1);
        QCOMPARE(m_receiver.ids, QStringList({"tile", "mask"}));
    }

    // Removing the last pending task stops the push timer: nothing is queued
    // later, and the removed task is told it will not run.
    void removingLastPendingTaskStopsTheTimer()
    {
        auto job = makeJob();
        job->setPushInterval(int(kPushInterval.count()));
        job->addTask(task("thumb", PresetThumbnailTaskType));
        const CIdPredicate thumb({"thumb"});
        job->removeTasks(&thumb);
        QVERIFY(!job->hasTasks());
        QovTest::waitPastTimersOf(kPushInterval);
        QVERIFY(drainProcessingThread());
        QCOMPARE(m_journal.events("run:"), QStringList());
        QCOMPARE(m_journal.events("notrun:"), QStringList({"thumb"}));
    }

    // Stop with waiting: the running task is cancelled and has ended when
    // stop returns, pending and queued tasks are dropped and told so, and
    // the job then runs new tasks.
    void stopWithWaitCancelsAndDrops()
    {
        auto job = makeJob();
        QVERIFY(startBlocker(*job, "blocker"));
        job->addTask(task("queued", PrintTaskType), {}, true);
        job->addTask(task("pending", PrintTaskType + 1));
        QSignalSpy stopped(job.get(), &CProcessEngineJob::stopped);
        job->stop(true);
        QCOMPARE(stopped.count(), 1);
        QCOMPARE(m_journal.count("cancelled:blocker"), 1);
        QVERIFY(!job->isExecuting());
        QVERIFY(!job->hasTasks());
        QCOMPARE(m_journal.events("notrun:"), QStringList({"pending", "queued"}));
        QCOMPARE(m_journal.events("run:"), QStringList({"blocker"}));

        job->addTask(task("after", PrintTaskType), {}, true);
        job->wait();
        QCOMPARE(m_journal.count("run:after"), 1);
    }

    // Stop without waiting returns at once; the running task still sees
    // itself cancelled and reports its end once.
    void stopWithoutWaitLeavesTaskCancelled()
    {
        auto job = makeJob();
        QVERIFY(startBlocker(*job, "lone"));
        QSignalSpy stopped(job.get(), &CProcessEngineJob::stopped);
        job->stop(false);
        QCOMPARE(stopped.count(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(m_journal.count("destroyed:lone"), 1, 10000);
        QCOMPARE(m_journal.count("cancelled:lone"), 1);
        QCOMPARE(m_journal.count("notrun:lone"), 0);
        QTRY_COMPARE(m_receiver.ids.count("lone"), 1);
    }

    // cancelTasks cancels the running task only when the predicate accepts
    // it; cancellation is seen while the task works.
    void cancelTasksReachesRunningTaskThroughPredicate()
    {
        auto job = makeJob();
        QVERIFY(startBlocker(*job, "blocker"));
        const CIdPredicate other({"other"});
        job->cancelTasks(&other);
        QVERIFY(waitForFreshCancelCheck());
        QVERIFY(job->isExecuting());
        QCOMPARE(m_journal.count("cancelled:blocker"), 0);
        const CIdPredicate blocker({"blocker"});
        job->cancelTasks(&blocker);
        QTRY_COMPARE_WITH_TIMEOUT(m_journal.count("destroyed:blocker"), 1, 10000);
        QCOMPARE(m_journal.count("cancelled:blocker"), 1);
    }

    // A task cancelled before it is taken is destroyed without connect or
    // run, one cancelled while connecting without run; both are told they
    // did not run.
    void taskCancelledBeforeRunIsNeverConnected()
    {
        auto job = makeJob();
        QVERIFY(startBlocker(*job, "blocker"));
        CDummyTask* early = task("early", PrintTaskType);
        job->addTask(early, {}, true);
        early->setCancelFlag(true);
        CDummyTask::released = true;
        job->wait();
        QTRY_COMPARE(m_journal.count("destroyed:early"), 1);
        QCOMPARE(m_journal.count("connect:early"), 0);
        QCOMPARE(m_journal.count("run:early"), 0);
        QCOMPARE(m_journal.count("notrun:early"), 1);

        // Cancelled after connecting: connected, never run, told so.
        job->addTask(new CSelfCancellingTask("late", PrintTaskType, &m_journal), {}, true);
        job->wait();
        QTRY_COMPARE(m_journal.count("destroyed:late"), 1);
        QCOMPARE(m_journal.count("connect:late"), 1);
        QCOMPARE(m_journal.count("run:late"), 0);
        QCOMPARE(m_journal.count("notrun:late"), 1);
    }

    // A task replaced by another job's task with the same id releases the
    // one waiting for its result, with failure, instead of leaving it hung.
    void replacedTaskReleasesItsWaiter()
    {
        auto holder = makeJob();
        auto user = makeJob();
        auto host = makeJob();
        QVERIFY(startBlocker(*holder, "blocker"));
        auto* save = new CWaitedTask("SaveTaskId", SaveTaskType, &m_journal);
        QOV_ztnv7::COperationCompletionWaiter waiter(false);
        QVERIFY(waiter.makeConnection(save, &CWaitedTask::ended));
        user->addTask(save, {}, true);
        host->addTask(task("SaveTaskId", SaveTaskType), {}, true);
        // The replacement reported at once: the wait returns without waiting.
        QVERIFY(waiter.isOperationCompleted());
        waiter.startWaiting();
        QVERIFY(!waiter.isOperationSuccess());
        QCOMPARE(m_journal.count("notrun:SaveTaskId"), 1);
        CDummyTask::released = true;
        host->wait();
        QCOMPARE(m_journal.count("run:SaveTaskId"), 1);
    }

    // Destroying a job while its task runs returns only after that task has
    // ended.
    void destroyingJobWaitsForItsRunningTask()
    {
        auto job = makeJob();
        QVERIFY(startBlocker(*job, "blocker"));
        job.reset();
        QCOMPARE(m_journal.count("cancelled:blocker"), 1);
    }

    // A job destroyed from a slot that runs inside another job's wait still
    // waits for its own running task.
    void nestedWaitWaitsForItsOwnJob()
    {
        auto waiting = makeJob();
        auto doomed = makeJob();
        QVERIFY(startBlocker(*doomed, "blocker"));
        waiting->addTask(task("behind", PrintTaskType), {}, true);
        bool endedBeforeDeleteReturned = false;
        QTimer::singleShot(20, this, [&] {
            doomed.reset();
            endedBeforeDeleteReturned = m_journal.count("cancelled:blocker") == 1;
        });
        waiting->wait();
        QVERIFY(!doomed);
        QVERIFY(endedBeforeDeleteReturned);
        QCOMPARE(m_journal.count("run:behind"), 1);
    }

    // An exception thrown by a task is caught, logged and reported to the
    // task as its failure once; the next task still runs.
    void exceptionInTaskIsReportedAsFailure_data()
    {
        QTest::addColumn<int>("behaviour");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("logText");
        QTest::newRow("framework exception")
            << int(CDummyTask::EBehaviour::ThrowQov) << "WARN"
            << "CProcessEngineJob::executeTask: exception of Qov framework (DummyFailure) occurred: "
               "the dummy task failed ";
        QTest::newRow("other exception")
            << int(CDummyTask::EBehaviour::ThrowStd) << "ERROR"
            << "CProcessEngineJob::executeTask: Task thrower failed with an exception: plain failure";
    }
    void exceptionInTaskIsReportedAsFailure()
    {
        QFETCH(int, behaviour);
        QFETCH(QString, level);
        QFETCH(QString, logText);
        m_log.newLines();
        auto job = makeJob();
        job->addTask(task("thrower", SaveTaskType, CDummyTask::EBehaviour(behaviour)), {}, true);
        job->addTask(task("next", SaveTaskType + 1), {}, true);
        job->wait();
        QTRY_COMPARE(m_journal.count("destroyed:next"), 1);
        QCOMPARE(m_journal.count("failed:thrower"), 1);
        QCOMPARE(m_journal.count("notrun:thrower"), 0);
        QCOMPARE(m_journal.count("run:next"), 1);
        QStringList matching;
        for (const QString& line : m_log.newLines())
            if (line.contains(logText))
                matching.append(line);
        QCOMPARE(matching.size(), 1);
        QVERIFY2(matching.first().contains(level), qPrintable(matching.first()));
    }

    // Waiting for, and stopping, a job with nothing to do returns at once.
    void idleJobWaitsReturn()
    {
        auto job = makeJob();
        QSignalSpy stopped(job.get(), &CProcessEngineJob::stopped);
        job->wait();
        job->stop(true);
        QCOMPARE(stopped.count(), 1);
        QVERIFY(!job->hasTasks());
        QVERIFY(!job->isExecuting());
    }

    // The processing thread runs at highest priority, and the global pool is
    // capped beside it.
    void processingThreadAndGlobalPoolCap()
    {
        auto job = makeJob();
        job->addTask(task("any", SaveTaskType), {}, true);
        job->wait();
        QThread* thread = CGlobalTasksPool::instance().processingThread();
        QVERIFY(thread);
        QVERIFY(thread != QThread::currentThread());
        QCOMPARE(thread->priority(), QThread::HighestPriority);
        QCOMPARE(QThreadPool::globalInstance()->maxThreadCount(),
                 CGlobalTasksPool::globalPoolThreadCap(QThread::idealThreadCount()));
    }

    // One thread less than the ideal count, at least one.
    void globalPoolCap_data()
    {
        QTest::addColumn<int>("ideal");
        QTest::addColumn<int>("cap");
        QTest::newRow("8") << 8 << 7;
        QTest::newRow("2") << 2 << 1;
        QTest::newRow("1") << 1 << 1;
    }
    void globalPoolCap()
    {
        QFETCH(int, ideal);
        QFETCH(int, cap);
        QCOMPARE(CGlobalTasksPool::globalPoolThreadCap(ideal), cap);
    }
};

QOV_TEST_GUILESS_MAIN(CProcessEngineJobTest)
#include "tst_processEngineJob.moc"
