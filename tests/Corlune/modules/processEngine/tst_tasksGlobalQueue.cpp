#include "dummyTasks.h"

#include <logCapture.h>
#include <qovTestSupport.h>

#include <processEngine/job/private/TasksGlobalQueue.h>

#include <QWriteLocker>

#include <memory>

namespace {

// Replaces only a queued task of the same id and the same snapshot.
class CSnapshotLikeTask : public CDummyTask
{
public:
    CSnapshotLikeTask(const QString& snapshot, CTaskJournal* journal)
        : CDummyTask(QStringLiteral("SnapshotTaskId"), SnapshotTaskType, journal)
        , m_snapshot(snapshot)
    {
    }
    bool hasSameId(const CBaseTask* other) const override
    {
        auto* snapshot = dynamic_cast<const CSnapshotLikeTask*>(other);
        return CBaseTask::hasSameId(other) && snapshot && snapshot->m_snapshot == m_snapshot;
    }

private:
    QString m_snapshot;
};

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

} // namespace

class CTasksGlobalQueueTest : public QObject
{
    Q_OBJECT

    void add(CTasksGlobalQueue& queue, CBaseTask* task, QObject* job, const QVariant& userData = {})
    {
        QWriteLocker lock(&queue.lock());
        QVERIFY(queue.addTask(task, CTaskExtraData(job, userData).toVariant()));
    }

    // Takes everything, returning the ids in order and destroying the tasks.
    QStringList drain(CTasksGlobalQueue& queue)
    {
        QStringList ids;
        CTaskExtraData extra;
        bool more = true;
        while (CBaseTask* task = queue.take(extra, more)) {
            ids.append(task->id());
            delete task;
        }
        return ids;
    }

    CTaskJournal m_journal;
    QObject m_jobA;
    QObject m_jobB;
    QovTest::CLogCapture m_log{QStringLiteral("tst_tasksGlobalQueue")};

private slots:
    void initTestCase() { m_log.start(); }
    void init() { m_journal.clear(); }

    // Smallest type first, arrival order within a type.
    void takesSmallestTypeThenOldest()
    {
        CTasksGlobalQueue queue;
        add(queue, new CDummyTask("thumbA", PresetThumbnailTaskType, &m_journal), &m_jobA);
        add(queue, new CDummyTask("rotation", RotationTaskType, &m_journal), &m_jobA);
        add(queue, new CDummyTask("thumbB", PresetThumbnailTaskType, &m_journal), &m_jobA);
        add(queue, new CDummyTask("priority", PriorityPresetThumbnailTaskType, &m_journal), &m_jobA);
        QCOMPARE(drain(queue), QStringList({"priority", "rotation", "thumbA", "thumbB"}));
    }

    // A newer task with the same id replaces the queued one, whatever its
    // job, goes to the end of its type group, and the replaced one is told it
    // will not run.
    void sameIdReplacesAcrossJobs()
    {
        CTasksGlobalQueue queue;
        add(queue, new CDummyTask("LoResTaskIdfalse", LoResAfterTaskType, &m_journal), &m_jobA);
        add(queue, new CDummyTask("other600", LoResAfterTaskType, &m_journal), &m_jobA);
        add(queue, new CDummyTask("LoResTaskIdtrue", LoResBeforeTaskType, &m_journal), &m_jobA);
        add(queue, new CDummyTask("LoResTaskIdfalse", LoResAfterTaskType, &m_journal), &m_jobB);
        QCOMPARE(queue.count(), 3);
        QCOMPARE(m_journal.events("notrun:"), QStringList({"LoResTaskIdfalse"}));
        QVERIFY(queue.hasTasks(&m_jobA));
        QVERIFY(queue.hasTasks(&m_jobB));
        QCOMPARE(drain(queue), QStringList({"other600", "LoResTaskIdfalse", "LoResTaskIdtrue"}));
        QCOMPARE(m_journal.count("notrun:LoResTaskIdfalse"), 1);
    }

    // Snapshot tasks replace each other only for the same snapshot.
    void snapshotTasksReplaceOnlySameSnapshot()
    {
        CTasksGlobalQueue queue;
        auto* first = new CSnapshotLikeTask("one", &m_journal);
        auto* second = new CSnapshotLikeTask("two", &m_journal);
        add(queue, first, &m_jobA);
        add(queue, second, &m_jobA);
        QCOMPARE(queue.count(), 2);
        auto* third = new CSnapshotLikeTask("one", &m_journal);
        add(queue, third, &m_jobA);
        QCOMPARE(queue.count(), 2);
        CTaskExtraData extra;
        bool more = false;
        std::unique_ptr<CBaseTask> taken(queue.take(extra, more));
        QCOMPARE(taken.get(), second);
        QVERIFY(more);
        taken.reset(queue.take(extra, more));
        QCOMPARE(taken.get(), third);
        QVERIFY(!more);
    }

    // Moving a pending list keeps its order, the later of two equal ids wins,
    // and each task carries its job and userData.
    void pendingListMovesInOrder()
    {
        CTasksGlobalQueue queue;
        CTasksGlobalQueue::defferedTasksList list;
        list.append(new CDummyTask("tile", HiResAfterTaskType, &m_journal), QVariant(1));
        list.append(new CDummyTask("mask", LoResMaskTaskType, &m_journal), QVariant(2));
        list.append(new CDummyTask("tile", HiResAfterTaskType, &m_journal), QVariant(3));
        queue.addTasks(&m_jobA, list);
        QVERIFY(list.isEmpty());
        QCOMPARE(m_journal.count("notrun:tile"), 1);
        CTaskExtraData extra;
        bool more = false;
        std::unique_ptr<CBaseTask> taken(queue.take(extra, more));
        QCOMPARE(taken->id(), QStringLiteral("tile"));
        QCOMPARE(extra.job(), &m_jobA);
        QCOMPARE(extra.userData(), QVariant(3));
        taken.reset(queue.take(extra, more));
        QCOMPARE(taken->id(), QStringLiteral("mask"));
        QCOMPARE(extra.userData(), QVariant(2));
    }

    // Removal: by predicate only within the job, null removes everything,
    // a predicate that accepts nothing changes nothing.
    void removeTasksByJobAndPredicate()
    {
        CTasksGlobalQueue queue;
        add(queue, new CDummyTask("a1", SaveTaskType, &m_journal), &m_jobA);
        add(queue, new CDummyTask("a2", PrintTaskType, &m_journal), &m_jobA);
        add(queue, new CDummyTask("b1", SaveTaskType + 1, &m_journal), &m_jobB);
        const CIdPredicate nothing({"zz"});
        const JobOwnerPredicate ofANothing(&m_jobA, &nothing);
        {
            QWriteLocker lock(&queue.lock());
            queue.removeTasks(&ofANothing);
        }
        QCOMPARE(queue.count(), 3);
        const CIdPredicate a1AndB1({"a1", "b1"});
        const JobOwnerPredicate ofA(&m_jobA, &a1AndB1);
        {
            QWriteLocker lock(&queue.lock());
            queue.removeTasks(&ofA);
        }
        QCOMPARE(m_journal.events("notrun:"), QStringList({"a1"}));
        QVERIFY(queue.hasTasks(&m_jobA));
        {
            QWriteLocker lock(&queue.lock());
            queue.removeTasks(nullptr);
        }
        QCOMPARE(queue.count(), 0);
        QVERIFY(!queue.hasTasks(&m_jobA));
        QVERIFY(!queue.hasTasks(&m_jobB));
        QVERIFY(!queue.hasTasks(nullptr));
    }

    // A task taken for its run still counts as its job's until the taker
    // hands it on, so a wait for the job cannot end while the task is
    // between the queue and its run; a plain take does not hold it.
    void takenTaskCountsUntilHandedOn()
    {
        CTasksGlobalQueue queue;
        add(queue, new CDummyTask("a", SaveTaskType, &m_journal), &m_jobA);
        add(queue, new CDummyTask("b", SaveTaskType + 1, &m_journal), &m_jobB);
        CTaskExtraData extra;
        bool more = false;
        QObject* heldFor = nullptr;
        std::unique_ptr<CBaseTask> taken(queue.take(extra, more, &heldFor));
        QCOMPARE(heldFor, &m_jobA);
        QCOMPARE(queue.count(), 1);
        QVERIFY(queue.hasTasks(&m_jobA));
        queue.handedOn(heldFor);
        QVERIFY(!queue.hasTasks(&m_jobA));
        taken.reset(queue.take(extra, more));
        QVERIFY(!queue.hasTasks(&m_jobB));
    }

    // Take on an empty queue; a task of a destroyed job belongs to no job.
    void emptyQueueAndGoneJob()
    {
        CTasksGlobalQueue queue;
        CTaskExtraData extra;
        bool more = true;
        QVERIFY(!queue.take(extra, more));
        QVERIFY(!more);
        {
            QWriteLocker lock(&queue.lock());
            QVERIFY(!queue.addTask(nullptr, QVariant()));
        }
        auto job = std::make_unique<QObject>();
        add(queue, new CDummyTask("orphan", SaveTaskType, &m_journal), job.get());
        QVERIFY(queue.hasTasks(job.get()));
        job.reset();
        std::unique_ptr<CBaseTask> taken(queue.take(extra, more));
        QVERIFY(taken);
        QVERIFY(!extra.job());
    }

    // Queue destruction and a pending list's clear both tell their tasks.
    void droppedTasksAreToldOnce()
    {
        {
            CTasksGlobalQueue queue;
            add(queue, new CDummyTask("q", SaveTaskType, &m_journal), &m_jobA);
            CTasksGlobalQueue::defferedTasksList list;
            list.append(new CDummyTask("p1", SaveTaskType, &m_journal), {});
            list.append(new CDummyTask("p2", SaveTaskType, &m_journal), {});
            const CIdPredicate p1({"p1"});
            list.removeTasks(&p1);
            QCOMPARE(list.size(), 1);
        }
        QCOMPARE(m_journal.events("notrun:"), QStringList({"p1", "p2", "q"}));
        QCOMPARE(m_journal.events("destroyed:"), QStringList({"p1", "p2", "q"}));
    }

    // Extra data read from a variant: shared payload, or default when the
    // variant holds something else.
    void extraDataFromVariant()
    {
        const CTaskExtraData data(&m_jobA, QStringLiteral("file.jpg"));
        const CTaskExtraData back = CTaskExtraData::fromVariant(data.toVariant());
        QVERIFY(back.sharesPayloadWith(data));
        QCOMPARE(back.userData().toString(), QStringLiteral("file.jpg"));
        const CTaskExtraData other = CTaskExtraData::fromVariant(QVariant(42));
        QVERIFY(!other.job());
        QVERIFY(!other.userData().isValid());
        QVERIFY(!JobOwnerPredicate(nullptr).isTopTask(nullptr, data.toVariant()));
    }

    // The union test answers true when any of its tests does.
    void unionCancel_data()
    {
        QTest::addColumn<bool>("first");
        QTest::addColumn<bool>("second");
        QTest::addColumn<int>("third"); // -1 absent
        QTest::addColumn<bool>("expected");
        QTest::newRow("none set") << false << false << 0 << false;
        QTest::newRow("first") << true << false << 0 << true;
        QTest::newRow("second") << false << true << -1 << true;
        QTest::newRow("third") << false << false << 1 << true;
        QTest::newRow("third absent") << false << false << -1 << false;
    }
    void unionCancel()
    {
        QFETCH(bool, first);
        QFETCH(bool, second);
        QFETCH(int, third);
        QFETCH(bool, expected);
        CQovCancelable a, b, c;
        a.setCancelled(first);
        b.setCancelled(second);
        c.setCancelled(third == 1);
        const CUnionCancel test(&a, &b, third < 0 ? nullptr : &c);
        QCOMPARE(test.Test(), expected);
        // A copied flag keeps the value and has its own lock.
        const CQovCancelable copy(a);
        QCOMPARE(copy.Test(), first);
    }

    // The base task's full comparison is not implemented: false, and one assertion line per call
    // that names the function once (the logging macro names it already).
    void baseTaskIsNeverTheSameTask()
    {
        CDummyTask a("x", SaveTaskType, &m_journal);
        CDummyTask b("x", SaveTaskType, &m_journal);
        QVERIFY(a.hasSameId(&b));
        m_log.newLines();
        QVERIFY(!a.isSameTask(&b));
        const QStringList lines = m_log.newLines().filter(QStringLiteral("isSameTask"));
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().count(QStringLiteral("isSameTask")), 1);
        b.setCancelFlag(true);
        QVERIFY(b.isCancelled());
        const CDummyTask copy(b);
        QVERIFY(copy.isCancelled());
    }
};

QOV_TEST_GUILESS_MAIN(CTasksGlobalQueueTest)
#include "tst_tasksGlobalQueue.moc"
