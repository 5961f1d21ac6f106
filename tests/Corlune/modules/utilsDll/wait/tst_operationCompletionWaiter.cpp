/*
 * Checks a waiter that blocks its caller in an event loop until an operation signals completion or
 * a time-out passes. A fake operation supplies the signals, fired by timers that run inside the
 * waiting loop, by a direct emit before the wait or by a worker thread. The waiter has to be
 * connected before the signal is emitted. After startWaiting() returns, the tests read the stored
 * result and, where the path taken matters, the log written since a mark.
 */
#include <logCapture.h>
#include <qovTestSupport.h>

#include <utilsDll/wait/operationCompletionWaiter.h>

#include <QSignalSpy>
#include <QThread>
#include <QTimer>

using QOV_ztnv7::COperationCompletionWaiter;

namespace {

// Needs Q_OBJECT because the waiter gets its signals as SIGNAL() strings, which are looked up by
// name in the meta-object.
class CFakeOperation : public QObject
{
    Q_OBJECT
signals:
    void finished();
    void finishedWithResult(bool success);
    void aborted();
};

// Emits after the given delay, from the event loop that the waiter runs.
void emitLater(int delayMs, CFakeOperation* operation, bool success)
{
    // The operation is the timer's context object, so an emission still pending when the operation
    // is destroyed is dropped.
    QTimer::singleShot(delayMs, operation, [operation, success] { emit operation->finishedWithResult(success); });
}

// Rows for both kinds of waiting loop.
void addLoopKinds()
{
    // Tests using these rows run twice, and the value goes to the waiter's last constructor
    // argument.
    QTest::addColumn<bool>("blockUserInput");
    QTest::newRow("input blocked") << true;
    QTest::newRow("input delivered") << false;
}

} // namespace

class COperationCompletionWaiterTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { m_log.start(); }

    // A completion reported before startWaiting makes it return at once with that result.
    void signalBeforeWait_data() { addLoopKinds(); }
    void signalBeforeWait()
    {
        QFETCH(bool, blockUserInput);
        CFakeOperation operation;
        // The waiter has to exist before the emit below, since a signal emitted with nothing
        // connected is lost. The first true goes with a signal that carries a bool result.
        COperationCompletionWaiter waiter(&operation, SIGNAL(finishedWithResult(bool)), true, blockUserInput);
        emit operation.finishedWithResult(false);
        // Taken after the emit, so that the log check covers startWaiting() alone. The missing
        // "Start waiting" line shows that it returned early.
        const qsizetype mark = m_log.mark();
        waiter.startWaiting();
        QVERIFY(waiter.isOperationCompleted());
        QVERIFY(!waiter.isOperationSuccess());
        QVERIFY(!m_log.since(mark).contains(QStringLiteral("Start waiting")));
    }

    // A time-out fails the wait; a completion arriving later changes nothing.
    void timeoutThenLateCompletion_data() { addLoopKinds(); }
    void timeoutThenLateCompletion()
    {
        QFETCH(bool, blockUserInput);
        CFakeOperation operation;
        COperationCompletionWaiter waiter(&operation, SIGNAL(finishedWithResult(bool)), true, blockUserInput);
        // Counts emissions independently of the waiter, which shows when the late one has really
        // happened.
        QSignalSpy completions(&operation, &CFakeOperation::finishedWithResult);
        const qsizetype mark = m_log.mark();
        // Due at 100 ms against a time-out of 20 ms, so the wait is over about 80 ms before this
        // arrives.
        emitLater(100, &operation, true);
        waiter.startWaiting(20);
        // A time-out counts as completed but not as successful.
        QVERIFY(waiter.isOperationCompleted());
        QVERIFY(!waiter.isOperationSuccess());
        // Processes events until the late success has been emitted. Without it, the next check
        // would run too early to prove anything.
        QTRY_COMPARE(completions.count(), 1);
        QVERIFY(!waiter.isOperationSuccess());
        const QString log = m_log.since(mark);
        QVERIFY(log.contains(QStringLiteral("COperationCompletionWaiter::startWaiting: Start waiting: 20")));
        QVERIFY(log.contains(QStringLiteral("COperationCompletionWaiter::startWaiting: End waiting: 20")));
    }

    // Of two completions, the first result stays.
    void firstCompletionWins_data() { addLoopKinds(); }
    void firstCompletionWins()
    {
        QFETCH(bool, blockUserInput);
        CFakeOperation operation;
        COperationCompletionWaiter waiter(&operation, SIGNAL(finishedWithResult(bool)), true, blockUserInput);
        QSignalSpy completions(&operation, &CFakeOperation::finishedWithResult);
        // Both have the same delay and are started in this order, so true comes first and must be
        // the result kept. The 5000 ms below is just an upper limit.
        emitLater(10, &operation, true);
        emitLater(10, &operation, false);
        waiter.startWaiting(5000);
        // The second emission may come after startWaiting() has returned, so events are processed
        // until both are counted.
        QTRY_COMPARE(completions.count(), 2);
        QVERIFY(waiter.isOperationSuccess());
    }

    // A signal without a success argument completes with success.
    void signalWithoutResultMeansSuccess()
    {
        CFakeOperation operation;
        // The false goes with a signal that has no result argument.
        COperationCompletionWaiter waiter(&operation, SIGNAL(finished()), false, true);
        QTimer::singleShot(10, &operation, &CFakeOperation::finished);
        waiter.startWaiting();
        QVERIFY(waiter.isOperationSuccess());
    }

    // With three senders listed, whichever signals first ends the wait.
    void threeSendersFirstWins_data()
    {
        QTest::addColumn<int>("firing");
        QTest::newRow("first") << 0;
        QTest::newRow("second") << 1;
        QTest::newRow("third") << 2;
    }
    void threeSendersFirstWins()
    {
        QFETCH(int, firing);
        CFakeOperation operations[3];
        // The middle sender is listed with a different signal from the other two, so the test also
        // covers mixed signals in one list.
        QList<std::pair<QObject*, QString>> signalList;
        signalList << std::make_pair(&operations[0], QStringLiteral(SIGNAL(finished())))
                   << std::make_pair(&operations[1], QStringLiteral(SIGNAL(aborted())))
                   << std::make_pair(&operations[2], QStringLiteral(SIGNAL(finished())));
        COperationCompletionWaiter waiter(signalList, false);
        CFakeOperation* fired = &operations[firing];
        // Only the sender picked by the row fires: row 1 emits aborted(), rows 0 and 2 emit
        // finished(). As neither carries a result, aborted() counts as success too.
        QTimer::singleShot(10, fired, [fired, firing] {
            if (firing == 1)
                emit fired->aborted();
            else
                emit fired->finished();
        });
        waiter.startWaiting(5000);
        QVERIFY(waiter.isOperationSuccess());
        QVERIFY(!waiter.isWaiting());
    }

    // A completion signalled from a worker thread reaches the waiting loop.
    void completionFromWorkerThread()
    {
        CFakeOperation operation;
        COperationCompletionWaiter waiter(&operation, SIGNAL(finishedWithResult(bool)), true, true);
        // The emit runs in the worker thread while the operation and the waiter belong to the main
        // thread, so the completion has to cross threads. The 20 ms pause gives the wait time to
        // begin.
        QThread* worker = QThread::create([&operation] {
            QThread::msleep(20);
            emit operation.finishedWithResult(true);
        });
        worker->start();
        waiter.startWaiting(10000);
        // Join before deleting, because destroying a running QThread is fatal. The result is
        // verified last, since a failing QVERIFY returns at once and would skip this cleanup.
        worker->wait();
        delete worker;
        QVERIFY(waiter.isOperationSuccess());
    }

    // Bad connections are refused: null sender, null signal, unknown signal.
    void makeConnectionRefusesBadInput()
    {
        CFakeOperation operation;
        COperationCompletionWaiter waiter(false);
        const qsizetype mark = m_log.mark();
        QVERIFY(!waiter.makeConnection(nullptr, SIGNAL(finished()), false));
        QVERIFY(!waiter.makeConnection(&operation, nullptr, false));
        QVERIFY(!waiter.makeConnection(&operation, SIGNAL(noSuchSignal()), false));
        // A valid connection on the same waiter still works after the three refusals.
        QVERIFY(waiter.makeConnection(&operation, SIGNAL(finished()), false));
        const QString log = m_log.since(mark);
        // The message names the argument that was null. For the unknown signal just the return
        // value is checked.
        QVERIFY(log.contains(QStringLiteral("ASSERT 'sender' failed")));
        QVERIFY(log.contains(QStringLiteral("ASSERT 'signal' failed")));
    }

    // Asking for the result before completion is reported and gives false.
    void successAskedTooEarly()
    {
        // Nothing is connected and no wait has run, so there is no result to give.
        COperationCompletionWaiter waiter(true);
        const qsizetype mark = m_log.mark();
        QVERIFY(!waiter.isOperationSuccess());
        QVERIFY(m_log.since(mark).contains(QStringLiteral("Wait until operation completed")));
    }

private:
    QovTest::CLogCapture m_log{QStringLiteral("tst_operationCompletionWaiter")};
};

// The moc output included below also covers CFakeOperation, whose signals would otherwise have no
// definition.
QOV_TEST_MAIN(COperationCompletionWaiterTest)
#include "tst_operationCompletionWaiter.moc"
