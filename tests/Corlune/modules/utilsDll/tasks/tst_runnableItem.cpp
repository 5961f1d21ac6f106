#include <logCapture.h>
#include <qovTestSupport.h>

#include <utilsDll/tasks/runnableItem.h>

#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <stdexcept>

namespace {

// A work routine the test steps through: it reports entering, then waits
// for permission (or a stop request) before it returns.
class CSteppedItem : public CQRunnableItem
{
public:
    QSemaphore entered;
    QSemaphore proceed;
    std::atomic<int> runs{0};
    std::atomic<bool> throwInRun{false};

protected:
    void runItem() override
    {
        ++runs;
        entered.release();
        if (throwInRun)
            throw std::runtime_error("work failed");
        while (!proceed.tryAcquire(1, 5)) {
            if (stopRequired())
                return;
        }
    }
};

// Records, when destroyed, whether the run of its item was still going.
struct CMemberProbe
{
    std::atomic<bool>* running = nullptr;
    std::atomic<int>* destroyedWhileRunning = nullptr;
    ~CMemberProbe()
    {
        if (running && running->load())
            ++*destroyedWhileRunning;
    }
};

// A worker whose run uses its member until asked to stop.
class CProbeWorker : public CQRunnableItem
{
public:
    CProbeWorker(std::atomic<int>* destroyedWhileRunning, QSemaphore* entered)
        : m_entered(entered)
    {
        m_probe.running = &m_running;
        m_probe.destroyedWhileRunning = destroyedWhileRunning;
    }

protected:
    void runItem() override
    {
        m_running = true;
        m_entered->release();
        while (!stopRequired())
            QThread::msleep(2);
        QThread::msleep(30); // keeps using the members after the stop request
        m_running = false;
    }

private:
    std::atomic<bool> m_running{false};
    QSemaphore* m_entered;
    CMemberProbe m_probe;
};

} // namespace

class CRunnableItemTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { m_log.start(); }

    // Stopped before the pool starts it, the item never enters its work and never reports finished.
    void stopBeforeStart()
    {
        CSteppedItem item;
        QSignalSpy finished(&item, &CQRunnableItem::finished);
        item.stop();
        QThreadPool pool;
        pool.start(&item);
        QVERIFY(pool.waitForDone(10000));
        QCOMPARE(item.runs.load(), 0);
        QVERIFY(!item.isStarted());
        QCOMPARE(finished.count(), 0);
    }

    // isStarted holds only while the work runs; waitFinishBlocking returns once it has ended.
    void startedOnlyWhileRunning()
    {
        CSteppedItem item;
        QSignalSpy finished(&item, &CQRunnableItem::finished);
        QVERIFY(!item.isStarted());
        QThreadPool pool;
        pool.start(&item);
        QVERIFY(item.entered.tryAcquire(1, 10000));
        QVERIFY(item.isStarted());
        QCOMPARE(finished.count(), 0);
        item.proceed.release();
        item.waitFinishBlocking();
        QVERIFY(!item.isStarted());
        QVERIFY(pool.waitForDone(10000));
        QCOMPARE(finished.count(), 1);
    }

    // Every wait returns at once for an item that never ran.
    void waitsOnIdleItemReturn()
    {
        CSteppedItem item;
        item.waitStartBlocking();
        item.waitFinishBlocking();
        item.waitExecuteBlocking();
        item.waitStartNonBlocking(true);
        item.waitFinishNonBlocking(false);
        item.waitExecuteNonBlocking(true);
        QVERIFY(!item.isStarted());
    }

    // A non-blocking wait on a running item keeps the GUI thread's events flowing until the run ends.
    void nonBlockingFinishWait()
    {
        CSteppedItem item;
        QThreadPool pool;
        pool.start(&item);
        QVERIFY(item.entered.tryAcquire(1, 10000));
        bool eventHandled = false;
        QTimer::singleShot(10, this, [&] {
            eventHandled = true;
            item.proceed.release();
        });
        item.waitFinishNonBlocking(false);
        QVERIFY(eventHandled);
        QVERIFY(!item.isStarted());
        QVERIFY(pool.waitForDone(10000));
    }

    // A throwing work routine leaves the item outside its work; the exception passes, finished is not emitted.
    void throwingWork()
    {
        CSteppedItem item;
        item.throwInRun = true;
        QSignalSpy finished(&item, &CQRunnableItem::finished);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, item.run());
        QVERIFY(!item.isStarted());
        item.waitFinishBlocking();
        QCOMPARE(finished.count(), 0);
    }

    // The pool does not delete the item: its owner can wait on it and run it again.
    void poolLeavesItemToOwner()
    {
        CSteppedItem item;
        QVERIFY(!item.autoDelete());
        QSignalSpy finished(&item, &CQRunnableItem::finished);
        QThreadPool pool;
        for (int round = 0; round < 2; ++round) {
            item.proceed.release();
            pool.start(&item);
            QVERIFY(pool.waitForDone(10000));
        }
        item.waitFinishBlocking();
        QCOMPARE(item.runs.load(), 2);
        QCOMPARE(finished.count(), 2);
    }

    // Destroying a running item made by makeRunnableItem stops it and waits before its members go.
    void destructionWaitsBeforeMembersGo()
    {
        std::atomic<int> destroyedWhileRunning{0};
        QSemaphore entered;
        QThreadPool pool;
        {
            std::unique_ptr<CProbeWorker> worker = makeRunnableItem<CProbeWorker>(&destroyedWhileRunning, &entered);
            pool.start(worker.get());
            QVERIFY(entered.tryAcquire(1, 10000));
        }
        QVERIFY(pool.waitForDone(10000));
        QCOMPARE(destroyedWhileRunning.load(), 0);
    }

private:
    QovTest::CLogCapture m_log{QStringLiteral("tst_runnableItem")};
};

QOV_TEST_MAIN(CRunnableItemTest)
#include "tst_runnableItem.moc"
