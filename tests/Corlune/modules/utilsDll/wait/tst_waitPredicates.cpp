/*
 * Checks the functions that wait until a predicate holds or an atomic integer reaches a value, in
 * a blocking form and in one that keeps processing events. The state is changed by a writer
 * thread, or by a timer that fires inside the non-blocking wait. Besides the return itself, the
 * tests check that waits sleep instead of spinning, that nested waits keep their own conditions
 * and that input can be excluded meanwhile.
 */
#include <qovTestSupport.h>

#include <utilsDll/wait/waitPredicates.h>

#include <QApplication>
#include <QKeyEvent>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <sys/resource.h>

namespace {

// CPU time of the whole process, user and system, in milliseconds.
double processCpuMs()
{
    // RUSAGE_SELF sums up all threads of the process, so the writer thread's share is included.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Seconds are scaled up and microseconds down: 1 s and 250000 us give 1000 + 250 = 1250 ms.
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0
           + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

// Sets the atomic from another thread after a delay, optionally notifying.
QThread* setLater(QAtomicInt& value, int newValue, int delayMs, bool notify)
{
    // The atomic is captured by reference, so it must outlive the thread. The caller owns the
    // returned thread and has to wait for it before deleting it.
    QThread* thread = QThread::create([&value, newValue, delayMs, notify] {
        QThread::msleep(delayMs);
        // The store comes before the notification; a waiter woken first could still read the old
        // value.
        value.storeRelease(newValue);
        if (notify)
            notifyWaitPredicates();
    });
    thread->start();
    return thread;
}

// Gives a fixed answer and counts how often a wait asks for it.
class CCountingPredicate : public ICustomWaitPredicate
{
public:
    explicit CCountingPredicate(bool result)
        : m_result(result)
    {
    }
    bool done() const override
    {
        ++asked;
        return m_result;
    }
    // Mutable because done() is const in the interface.
    mutable int asked = 0;

private:
    bool m_result;
};

} // namespace

class CWaitPredicatesTest : public QObject
{
    Q_OBJECT
private slots:
    // A predicate that already holds returns at once: no event is processed meanwhile.
    void predicateAlreadyHolds()
    {
        bool queuedCallRan = false;
        // A queued call runs when this thread processes events, so the flag reveals any event
        // processing inside the waits.
        QMetaObject::invokeMethod(
            this, [&] { queuedCallRan = true; }, Qt::QueuedConnection);
        CCountingPredicate holds(true);
        waitNonBlocking(holds, false);
        waitBlocking(holds);
        // One question from each of the two waits.
        QCOMPARE(holds.asked, 2);
        QVERIFY(!queuedCallRan);
        // Shows that the call was really pending, and runs it while the local flag it refers to
        // still exists.
        QCoreApplication::processEvents();
        QVERIFY(queuedCallRan);
    }

    // Blocking and non-blocking waits end when another thread changes the state, notified or not.
    void waitEndsOnChange_data()
    {
        QTest::addColumn<bool>("blocking");
        QTest::addColumn<bool>("notify");
        QTest::newRow("blocking, notified") << true << true;
        QTest::newRow("blocking, not notified") << true << false;
        QTest::newRow("non-blocking, notified") << false << true;
        QTest::newRow("non-blocking, not notified") << false << false;
    }
    void waitEndsOnChange()
    {
        QFETCH(bool, blocking);
        QFETCH(bool, notify);
        QAtomicInt value(0);
        // The 30 ms delay lets the wait start before the value changes from 0 to 5. In the rows
        // without notification the wait has to find the change by itself.
        QThread* writer = setLater(value, 5, 30, notify);
        if (blocking)
            waitBlockingAtomicIntValue(value, 5);
        else
            waitNonBlockingAtomicIntValue(value, 5, false);
        QCOMPARE(value.loadAcquire(), 5);
        writer->wait();
        delete writer;
    }

    // Waiting half a second costs next to no CPU time: the waits sleep instead of spinning.
    void longWaitLeavesCpuIdle_data()
    {
        QTest::addColumn<bool>("blocking");
        QTest::newRow("blocking") << true;
        QTest::newRow("non-blocking") << false;
    }
    void longWaitLeavesCpuIdle()
    {
        QFETCH(bool, blocking);
        QAtomicInt value(0);
        const double before = processCpuMs();
        // Not notified on purpose: the wait must notice the change unaided and still stay under
        // 100 ms of CPU time in about 500 ms.
        QThread* writer = setLater(value, 1, 500, false);
        if (blocking)
            waitBlockingAtomicIntValue(value, 1);
        else
            waitNonBlockingAtomicIntValue(value, 1, true);
        const double spent = processCpuMs() - before;
        writer->wait();
        delete writer;
        QCOMPARE(value.loadAcquire(), 1);
        // A spinning wait burns about 500 ms here.
        QVERIFY2(spent < 100, qPrintable(QStringLiteral("CPU time during the wait: %1 ms").arg(spent)));
    }

    // A non-blocking wait started inside another one waits for its own condition before returning.
    void nestedNonBlockingWaitWaits()
    {
        QAtomicInt outer(0);
        QAtomicInt inner(0);
        // An inner wait that returned too early would leave 0 here, and one that never returned
        // would leave -1.
        int innerValueOnReturn = -1;
        bool innerReturned = false;
        QTimer::singleShot(10, this, [&] {
            // Runs from the outer wait's event processing, so this wait sits on top of the outer
            // one on the call stack.
            waitNonBlockingAtomicIntValue(inner, 1, false);
            innerReturned = true;
            innerValueOnReturn = inner.loadAcquire();
        });
        // Fires at about 100 ms, while the inner wait is processing events; without that
        // processing, neither this timer nor the next could run.
        QTimer::singleShot(100, this, [&] {
            inner.storeRelease(1);
            notifyWaitPredicates();
        });
        // Set after the inner value and without a notification, so the outer wait has to detect it
        // unaided.
        QTimer::singleShot(150, this, [&] { outer.storeRelease(1); });
        waitNonBlockingAtomicIntValue(outer, 1, false);
        QVERIFY(innerReturned);
        QCOMPARE(innerValueOnReturn, 1);
        QCOMPARE(outer.loadAcquire(), 1);
    }

    // With input excluded, a key press during the wait is swallowed; afterwards keys arrive again.
    void excludedInputDuringWait()
    {
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        int keys = 0;
        // It overrides a virtual function and has no signals or slots, so a local class without
        // Q_OBJECT is enough.
        class CKeyCounter : public QObject
        {
        public:
            explicit CKeyCounter(int& count)
                : m_count(count)
            {
            }
            bool eventFilter(QObject*, QEvent* event) override
            {
                if (event->type() == QEvent::KeyPress)
                    ++m_count;
                // Counts without swallowing, so the press goes on to the window.
                return false;
            }
            int& m_count;
        } counter(keys);
        // A filter on the window itself runs after application-wide filters, so it counts presses
        // that got past those.
        window.installEventFilter(&counter);

        QAtomicInt done(0);
        QTimer::singleShot(10, this, [&] {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
            QApplication::sendEvent(&window, &key);
            // Set in the same handler after the key was sent, so the press surely falls within the
            // wait.
            done.storeRelease(1);
        });
        waitNonBlockingAtomicIntValue(done, 1, true);
        QCOMPARE(keys, 0);
        QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
        QApplication::sendEvent(&window, &key);
        // The total is 1, from this press alone, because the one during the wait was not counted.
        QCOMPARE(keys, 1);
    }
};

QOV_TEST_MAIN(CWaitPredicatesTest)
#include "tst_waitPredicates.moc"
