/*
 * Drives a group of thumbnail workers with tasks whose length the test controls, and checks order,
 * replacement, cancellation, teardown and the precedence of image work. A task writes to the
 * shared journal from inside its run, while its result reaches the receiver through a signal, so
 * the two are checked separately. The usual course is to occupy the workers with held tasks, wait
 * until the journal shows them started, queue or cancel more, then open the latch and compare.
 * Waiting for the start matters, because only then is it settled which tasks are running and which
 * are still queued.
 */
#include "dummyTasks.h"

#include <qovTestSupport.h>

#include <keys/correctionEngineKeys.h>
#include <processEngine/ProcessingRemovers.h>
#include <processEngine/job/ProcessEngineJob.h>
#include <processEngine/job/ThumbnailWorkers.h>
#include <processEngine/job/private/GlobalTasksPool.h>

#include <algorithm>
#include <memory>

namespace {

// A thumbnail that runs until its own latch opens or it is cancelled.
// Journal: "run:<id>", "cancelled:<id>", "done:<id>", "notrun:<id>".
class CLatchedThumbnail : public CBaseTask
{
    Q_OBJECT
public:
    CLatchedThumbnail(const QString& id, CTaskJournal* journal, std::shared_ptr<std::atomic<bool>> latch)
        : CBaseTask(id)
        , m_journal(journal)
        , m_latch(std::move(latch))
    {
    }
    // Writes "run:" first, then either "cancelled:" or "done:". A null latch skips the loop, so
    // the task finishes at once. When the guard time runs out the task also ends as done, not as
    // failed.
    bool run(IQovAgentProvider*, Qov::Progress& progress) override
    {
        m_journal->record(QStringLiteral("run:") + id());
        QElapsedTimer guard;
        guard.start();
        // The guard only keeps a broken test from hanging forever.
        while (m_latch && !m_latch->load() && guard.elapsed() < 30000) {
            // Looked at about once a millisecond, and only while the latch is closed: after it
            // opens, a late cancellation no longer changes the outcome.
            if (progress.TestCancel()) {
                m_journal->record(QStringLiteral("cancelled:") + id());
                return false;
            }
            QThread::msleep(1);
        }
        m_journal->record(QStringLiteral("done:") + id());
        // Emitted only on the uncancelled path, so an id at the receiver means a completed run.
        emit done(id());
        return true;
    }
    int type() const override { return PresetThumbnailTaskType; }
    void connectResultSignals(QObject* receiver) override
    {
        if (auto* doneReceiver = qobject_cast<CDoneReceiver*>(receiver))
            connect(this, &CLatchedThumbnail::done, doneReceiver, &CDoneReceiver::onDone);
    }
    void onEndedWithoutResult(ETaskEnd reason) override
    {
        // Every reason other than NotRun is journaled as "failed:".
        m_journal->record((reason == ETaskEnd::NotRun ? QStringLiteral("notrun:") : QStringLiteral("failed:")) + id());
    }

signals:
    void done(const QString& id);

private:
    CTaskJournal* m_journal;
    // Shared with the test, so a task keeps its own latch alive even after init() has put a new
    // one in place. Null means the task is not held.
    std::shared_ptr<std::atomic<bool>> m_latch;
};

} // namespace

class CThumbnailWorkersTest : public QObject
{
    Q_OBJECT

    CTaskJournal m_journal;
    CDoneReceiver m_receiver;
    std::shared_ptr<std::atomic<bool>> m_latch;

    // The image and the agent provider are null because the tasks used here never touch them.
    std::unique_ptr<CThumbnailWorkers> makeWorkers(int count, QObject* priorityJob = nullptr)
    {
        return std::make_unique<CThumbnailWorkers>(QovImageProxyPtr(), QSharedPointer<IQovAgentProvider>(), &m_receiver,
                                                   priorityJob, count);
    }
    // Held until m_latch opens.
    CBaseTask* held(const QString& id) { return new CLatchedThumbnail(id, &m_journal, m_latch); }
    CBaseTask* quick(const QString& id) { return new CLatchedThumbnail(id, &m_journal, nullptr); }
    // True once each id has a "run:" entry, false after 10 seconds. The entry stays after a task
    // ends, so this proves a start; only a closed latch makes it mean still running.
    bool running(const QStringList& ids) const
    {
        return QTest::qWaitFor(
            [&] {
                const QStringList runs = m_journal.events(QStringLiteral("run:"));
                return std::all_of(ids.begin(), ids.end(), [&runs](const QString& id) { return runs.contains(id); });
            },
            10000);
    }

private slots:
    void init()
    {
        m_journal.clear();
        m_receiver.ids.clear();
        // A new latch for each test, since cleanup() leaves the previous one open.
        m_latch = std::make_shared<std::atomic<bool>>(false);
        CDummyTask::started = false;
        CDummyTask::released = false;
    }
    void cleanup()
    {
        // Opened here too, so that a test that stopped at a failed check leaves no task held.
        m_latch->store(true);
        CDummyTask::released = true;
        QTRY_COMPARE(CGlobalTasksPool::instance().queuedTaskCount(), 0);
    }

    void workerCountFollowsTheCores_data()
    {
        QTest::addColumn<int>("cores");
        QTest::addColumn<int>("workers");
        // The expected values fit half the cores, kept between 2 and 6: one core gives 0, raised
        // to 2; 12 give 6; 64 give 32, lowered to 6.
        QTest::newRow("one core") << 1 << 2;
        QTest::newRow("two cores (CI)") << 2 << 2;
        QTest::newRow("four cores") << 4 << 2;
        QTest::newRow("eight cores") << 8 << 4;
        QTest::newRow("twelve cores") << 12 << 6;
        QTest::newRow("sixty-four cores") << 64 << 6;
    }
    void workerCountFollowsTheCores()
    {
        QFETCH(int, cores);
        QFETCH(int, workers);
        QCOMPARE(CThumbnailWorkers::workerCountFor(cores), workers);
    }

    // Several thumbnails render at once, and one worker takes them in
    // arrival order; every result reaches the receiver.
    void workersRenderTogetherAndInArrivalOrder()
    {
        auto workers = makeWorkers(3);
        QCOMPARE(workers->workerCount(), 3);
        for (const char* id : {"a", "b", "c"})
            workers->addTask(held(QString::fromLatin1(id)));
        // With the latch closed none of the three can finish, so all of them can start only if
        // they run at the same time.
        QVERIFY(running({"a", "b", "c"}));
        QVERIFY(workers->isBusy());
        m_latch->store(true);
        QTRY_VERIFY(!workers->isBusy());
        // Only the number is compared, because three workers may finish in any order; the single
        // worker below has a fixed order.
        QTRY_COMPARE(m_receiver.ids.size(), 3);

        m_journal.clear();
        m_receiver.ids.clear();
        auto single = makeWorkers(1);
        for (const char* id : {"p1", "p2", "p3", "p4"})
            single->addTask(quick(QString::fromLatin1(id)));
        QTRY_COMPARE(m_receiver.ids, QStringList({"p1", "p2", "p3", "p4"}));
        QCOMPARE(m_journal.events(QStringLiteral("run:")), QStringList({"p1", "p2", "p3", "p4"}));
    }

    // A new request for a queued thumbnail replaces it.
    void newRequestReplacesTheQueuedOne()
    {
        auto workers = makeWorkers(1);
        // Keeps the only worker occupied, so the first "p1" is still queued when the second
        // arrives.
        workers->addTask(held(QStringLiteral("busy")));
        QVERIFY(running({"busy"}));
        workers->addTask(quick(QStringLiteral("p1")));
        workers->addTask(quick(QStringLiteral("p2")));
        workers->addTask(quick(QStringLiteral("p1")));
        QCOMPARE(m_journal.events(QStringLiteral("notrun:")), QStringList({"p1"}));
        m_latch->store(true);
        // The replacement takes a new place at the end, so "p2" now comes before "p1".
        QTRY_COMPARE(m_receiver.ids, QStringList({"busy", "p2", "p1"}));
    }

    // Cancelling drops the queued thumbnails it names and stops the running
    // one it names; "default" and the others are left alone.
    void cancellation_data()
    {
        QTest::addColumn<QStringList>("cancelled");
        QTest::addColumn<QStringList>("notRun");
        QTest::addColumn<QStringList>("delivered");
        const QString defaultId = CorrectionEngineKeys::kDefault.qString();
        QTest::newRow("one queued") << QStringList{"q2"} << QStringList{"q2"} << QStringList{"r1", "q1", defaultId};
        QTest::newRow("the running one") << QStringList{"r1"} << QStringList{} << QStringList{"q1", "q2", defaultId};
        QTest::newRow("default is spared")
            << QStringList{defaultId, "q1"} << QStringList{"q1"} << QStringList{"r1", "q2", defaultId};
        // An empty list names every thumbnail except the default one, including the running "r1".
        QTest::newRow("all") << QStringList{} << QStringList{"q1", "q2"} << QStringList{defaultId};
    }
    void cancellation()
    {
        QFETCH(QStringList, cancelled);
        QFETCH(QStringList, notRun);
        QFETCH(QStringList, delivered);
        const QString defaultId = CorrectionEngineKeys::kDefault.qString();
        auto workers = makeWorkers(1);
        workers->addTask(held(QStringLiteral("r1")));
        QVERIFY(running({"r1"}));
        for (const QString& id : {QStringLiteral("q1"), QStringLiteral("q2"), defaultId})
            workers->addTask(quick(id));
        workers->cancelTasks(ThumbnailProcessingRemover(cancelled));
        QCOMPARE(m_journal.events(QStringLiteral("notrun:")), notRun);
        // The running thumbnail sees its cancellation while it is held.
        const bool runningCancelled = cancelled.isEmpty() || cancelled.contains(QStringLiteral("r1"));
        // Must come before the latch opens: a task that finds the latch open ends as done without
        // looking at its cancellation.
        if (runningCancelled)
            QTRY_COMPARE(m_journal.count(QStringLiteral("cancelled:r1")), 1);
        m_latch->store(true);
        QTRY_VERIFY(!workers->isBusy());
        QTRY_COMPARE(m_receiver.ids.size(), delivered.size());
        QCOMPARE(m_receiver.ids, delivered);
        QCOMPARE(m_journal.count(QStringLiteral("cancelled:r1")), runningCancelled ? 1 : 0);
    }

    // Destroying the workers (a new photo opens) drops what is queued and
    // stops what runs: no result of theirs arrives afterwards.
    void destructionLeavesNoResultBehind()
    {
        auto workers = makeWorkers(2);
        workers->addTask(held(QStringLiteral("r1")));
        workers->addTask(held(QStringLiteral("r2")));
        QVERIFY(running({"r1", "r2"}));
        workers->addTask(quick(QStringLiteral("q1")));
        workers.reset();
        // Checked without waiting: the latch is still closed, so both runs must have ended through
        // cancellation before the destructor returned.
        QCOMPARE(m_journal.count(QStringLiteral("cancelled:r1")), 1);
        QCOMPARE(m_journal.count(QStringLiteral("cancelled:r2")), 1);
        QCOMPARE(m_journal.events(QStringLiteral("notrun:")), QStringList({"q1"}));
        // Delivers whatever was posted to the receiver; without it the empty list would prove
        // nothing.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(m_receiver.ids, QStringList());
    }

    // Image work goes first: thumbnails already running end normally, and no
    // new one starts while the image job has work queued or running.
    void imageWorkGoesFirst_data()
    {
        QTest::addColumn<int>("workerCount");
        QTest::newRow("one worker") << 1;
        QTest::newRow("three workers") << 3;
    }
    void imageWorkGoesFirst()
    {
        QFETCH(int, workerCount);
        // Declared before the workers, so it is destroyed after them and the pointer they were
        // given stays valid.
        CProcessEngineJob imageJob(QSharedPointer<IQovAgentProvider>(), nullptr);
        auto workers = makeWorkers(workerCount, &imageJob);
        QStringList runningIds;
        for (int i = 0; i < workerCount; ++i) {
            runningIds << QStringLiteral("r%1").arg(i);
            workers->addTask(held(runningIds.last()));
        }
        QVERIFY(running(runningIds));
        workers->addTask(quick(QStringLiteral("waiting")));

        startBlockingTask(imageJob, m_journal, QStringLiteral("preview"));
        QVERIFY(QTest::qWaitFor([] { return CDummyTask::started.load(); }, 10000));
        // Frees every worker, so from here only the busy image job keeps "waiting" from starting.
        m_latch->store(true);
        QTRY_COMPARE(m_receiver.ids.size(), workerCount);
        for (const QString& id : runningIds)
            QCOMPARE(m_journal.count(QStringLiteral("cancelled:") + id), 0);
        // Several looks of the workers at the busy image job, none starts the waiting thumbnail.
        QVERIFY(waitForFreshCancelCheck());
        QTest::qWait(50);
        QCOMPARE(m_journal.count(QStringLiteral("run:waiting")), 0);

        // Ends the blocking image task, after which the waiting thumbnail has to start by itself.
        CDummyTask::released = true;
        QTRY_COMPARE(m_journal.count(QStringLiteral("run:waiting")), 1);
        QTRY_VERIFY(!workers->isBusy());
    }
};

QOV_TEST_GUILESS_MAIN(CThumbnailWorkersTest)
#include "tst_thumbnailWorkers.moc"
