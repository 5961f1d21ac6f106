#include "dummyTasks.h"

#include <qovTestSupport.h>

#include <processEngine/job/ProcessEngineJob.h>
#include <processEngine/job/private/GlobalTasksPool.h>

#include <QCoreApplication>
#include <QTimer>

#include <memory>

// The pool stops for good when the application quits, so this runs in a
// program of its own.
class CGlobalTasksPoolQuitTest : public QObject
{
    Q_OBJECT

    CTaskJournal m_journal;

private slots:
    // Quitting with work running, queued and pending: the running task is
    // cancelled, the thread ends, every task that will never run is told so
    // once, later additions are dropped at once and waits do not block.
    void quitWithWorkQueued()
    {
        CGlobalTasksPool& pool = CGlobalTasksPool::instance();
        auto job = std::make_unique<CProcessEngineJob>(QSharedPointer<IQovAgentProvider>(), nullptr);
        job->addTask(new CDummyTask("blocker", SaveTaskType, &m_journal, CDummyTask::EBehaviour::Block), {}, true);
        QVERIFY(QTest::qWaitFor([] { return CDummyTask::started.load(); }, 10000));
        job->addTask(new CDummyTask("queued", PrintTaskType, &m_journal), {}, true);
        job->setPushInterval(60000);
        job->addTask(new CDummyTask("pending", PrintTaskType + 1, &m_journal));

        QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
        QCoreApplication::exec(); // emits aboutToQuit when it returns

        QVERIFY(!pool.isActive());
        QVERIFY(!pool.processingThread());
        QCOMPARE(m_journal.count("cancelled:blocker"), 1);
        QCOMPARE(m_journal.count("destroyed:blocker"), 1);
        QCOMPARE(m_journal.events("notrun:"), QStringList({"queued"}));
        QCOMPARE(pool.queuedTaskCount(), 0);

        job->addTask(new CDummyTask("late", SaveTaskType, &m_journal), {}, true);
        QCOMPARE(m_journal.count("notrun:late"), 1);
        QCOMPARE(m_journal.count("destroyed:late"), 1);
        job->wait();
        QVERIFY(!job->isExecuting());
        job.reset();
        QCOMPARE(m_journal.count("notrun:pending"), 1);
        QCOMPARE(m_journal.events("run:"), QStringList({"blocker"}));
    }
};

QOV_TEST_GUILESS_MAIN(CGlobalTasksPoolQuitTest)
#include "tst_globalTasksPoolQuit.moc"
