/*
 * Checks how user input is kept away from widgets while a wait is running. The event filter is
 * tested alone first, with bare events and a table of types. The loop is then tested by running
 * exec() and letting a timer act from inside it: sending events, starting a nested exec() or
 * ending the loop. Where messages matter, a test takes a mark in the log, runs the loop and reads
 * what was written after that mark, so the log has to be started before the tests run.
 */
#include <logCapture.h>
#include <qovTestSupport.h>

#include <utilsDll/wait/excludeUserInputEventLoop.h>

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>

namespace {

// Counts the events that reach it.
class CEventCounter : public QWidget
{
public:
    // Keyed by QEvent::Type. value() gives 0 for a type that has no entry, so an event that was
    // held back reads as 0 without any setup.
    QHash<int, int> seen;

protected:
    bool event(QEvent* event) override
    {
        // Event filters run before event(), so an event swallowed by a filter leaves no count
        // here.
        ++seen[event->type()];
        return QWidget::event(event);
    }
};

} // namespace

class CExcludeUserInputEventLoopTest : public QObject
{
    Q_OBJECT
private slots:
    // Starts the capture once, before any test takes a mark.
    void initTestCase() { m_log.start(); }

    // Which event types the filter swallows (and marks not accepted) and which it lets pass.
    void filterTable_data()
    {
        // The type travels as int because QEvent::Type would need its own registration as a test
        // data type; filterTable() casts it back.
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("swallowed");
        const QEvent::Type swallowed[] = {QEvent::MouseButtonPress,
                                          QEvent::MouseButtonDblClick,
                                          QEvent::KeyPress,
                                          QEvent::KeyRelease,
                                          QEvent::FocusIn,
                                          QEvent::FocusOut,
                                          QEvent::Enter,
                                          QEvent::Close,
                                          QEvent::DragEnter,
                                          QEvent::DragMove,
                                          QEvent::DragLeave,
                                          QEvent::Drop,
                                          QEvent::GraphicsSceneMouseMove,
                                          QEvent::GraphicsSceneMousePress,
                                          QEvent::GraphicsSceneMouseRelease,
                                          QEvent::GraphicsSceneMouseDoubleClick,
                                          QEvent::GraphicsSceneContextMenu,
                                          QEvent::GraphicsSceneDragEnter,
                                          QEvent::GraphicsSceneDragMove,
                                          QEvent::GraphicsSceneDragLeave,
                                          QEvent::GraphicsSceneDrop,
                                          QEvent::NonClientAreaMouseButtonPress,
                                          QEvent::NonClientAreaMouseButtonRelease,
                                          QEvent::NonClientAreaMouseButtonDblClick};
        // The array size is deduced from the list, so this catches a type added or dropped by
        // accident. Update the 24 together with the list.
        QCOMPARE(std::size(swallowed), size_t(24));
        // The number in the row name is the enum value, for example "swallow 2" for
        // MouseButtonPress, which keeps the names distinct.
        for (QEvent::Type type : swallowed)
            QTest::addRow("swallow %d", int(type)) << int(type) << true;
        // The split is not symmetric: a plain mouse release passes although the press is
        // swallowed, and Leave passes although Enter does not. The graphics-scene and non-client
        // releases, however, belong to the swallowed list above.
        const QEvent::Type passed[] = {QEvent::MouseButtonRelease,
                                       QEvent::MouseMove,
                                       QEvent::Leave,
                                       QEvent::Wheel,
                                       QEvent::ContextMenu,
                                       QEvent::HoverEnter,
                                       QEvent::HoverMove,
                                       QEvent::GraphicsSceneHoverEnter,
                                       QEvent::GraphicsSceneHelp,
                                       QEvent::GraphicsSceneWheel,
                                       QEvent::NonClientAreaMouseMove,
                                       QEvent::Paint,
                                       QEvent::Timer};
        for (QEvent::Type type : passed)
            QTest::addRow("pass %d", int(type)) << int(type) << false;
    }
    void filterTable()
    {
        QFETCH(int, type);
        QFETCH(bool, swallowed);
        QObject watched;
        CExcludeUserInpuEventsFilter filter(&watched);
        // A bare QEvent carries nothing but its type, so the verdict has to come from type()
        // alone. A filter that cast the event to a subclass to read more could not be tested this
        // way.
        QEvent event(static_cast<QEvent::Type>(type));
        // Starting from accepted makes both outcomes visible: a swallowed event must be switched
        // to not accepted, a passed one must be left as it was.
        event.setAccepted(true);
        QCOMPARE(filter.eventFilter(&watched, &event), swallowed);
        QCOMPARE(event.isAccepted(), !swallowed);
        // A null object or a null event must give false, even in the rows whose type is otherwise
        // swallowed.
        QVERIFY(!filter.eventFilter(nullptr, &event));
        QVERIFY(!filter.eventFilter(&watched, nullptr));
    }

    // While the loop runs, presses, keys and close requests to a window are swallowed; releases, moves and wheel pass.
    void loopSwallowsInputOfEveryWindow()
    {
        CEventCounter window;
        // The move sent below has no button pressed, and QApplication drops such moves for widgets
        // without mouse tracking. Without this line the MouseMove count would stay 0 for a reason
        // unrelated to the loop.
        window.setMouseTracking(true);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // No target is given, and input to this window must be held back all the same.
        CExcludeUserInpuEventLoop loop;
        // A zero-delay timer fires when events are processed, so the lambda runs inside exec()
        // below and not before it.
        QTimer::singleShot(0, &loop, [&] {
            const QPointF at(5, 5);
            QMouseEvent press(QEvent::MouseButtonPress, at, window.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier);
            // sendEvent() goes through the event filters and delivers before it returns, so the
            // counts are final when the lambda ends.
            QApplication::sendEvent(&window, &press);
            QMouseEvent release(QEvent::MouseButtonRelease, at, window.mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                                Qt::NoModifier);
            QApplication::sendEvent(&window, &release);
            QMouseEvent move(QEvent::MouseMove, at, window.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(&window, &move);
            QWheelEvent wheel(at, window.mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(&window, &wheel);
            QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
            QApplication::sendEvent(&window, &key);
            QCloseEvent close;
            QApplication::sendEvent(&window, &close);
            // Without this the loop would go on and exec() below would not return.
            loop.quit();
        });
        QCOMPARE(loop.exec(), 0);
        QCOMPARE(window.seen.value(QEvent::MouseButtonPress), 0);
        QCOMPARE(window.seen.value(QEvent::KeyPress), 0);
        QCOMPARE(window.seen.value(QEvent::Close), 0);
        QVERIFY(window.isVisible());
        QCOMPARE(window.seen.value(QEvent::MouseButtonRelease), 1);
        QCOMPARE(window.seen.value(QEvent::MouseMove), 1);
        QCOMPARE(window.seen.value(QEvent::Wheel), 1);

        // Once the loop has ended the filter is gone.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        // The same kind of key press as inside the loop now gets through. The count is exactly 1
        // because the earlier press was not counted.
        QApplication::sendEvent(&window, &key);
        QCOMPARE(window.seen.value(QEvent::KeyPress), 1);
    }

    // A second exec() inside the running loop returns -1 at once and the outer loop goes on.
    void nestedExecRefused()
    {
        CExcludeUserInpuEventLoop loop;
        // Starts at 0, which differs from the expected -1, so the check also fails if the nested
        // call never happens.
        int nested = 0;
        QTimer::singleShot(0, &loop, [&] {
            // Called from a handler of the running loop. If this call really started a second
            // loop, the quit() on the next line would not be reached.
            nested = loop.exec();
            loop.quit();
        });
        const qsizetype mark = m_log.mark();
        QCOMPARE(loop.exec(), 0);
        QCOMPARE(nested, -1);
        QVERIFY(m_log.since(mark).contains(QStringLiteral("The wait is already running")));
    }

    // failedQuit makes exec() return 1 and report it; quit() returns 0 silently; exit on an idle loop only logs.
    void exitCodes_data()
    {
        QTest::addColumn<bool>("failed");
        QTest::addColumn<int>("code");
        QTest::newRow("quit") << false << 0;
        QTest::newRow("failedQuit") << true << 1;
    }
    void exitCodes()
    {
        QFETCH(bool, failed);
        QFETCH(int, code);
        CExcludeUserInpuEventLoop loop;
        // Both members have the same pointer type, so one timer call serves both rows. The chosen
        // one runs inside exec().
        QTimer::singleShot(0, &loop,
                           failed ? &CExcludeUserInpuEventLoop::failedQuit : &CExcludeUserInpuEventLoop::quit);
        const qsizetype mark = m_log.mark();
        QCOMPARE(loop.exec(), code);
        const QString log = m_log.since(mark);
        // The two rows check opposite things: the warning has to be there for failedQuit and has
        // to be missing for quit.
        QCOMPARE(log.contains(QStringLiteral("Wrong exec result: 1")), failed);
        QVERIFY(log.contains(QStringLiteral("Exit with return code: %1").arg(code)));
        QVERIFY(!loop.isRunning());

        // The loop is idle here. The log is read again from the same mark because the copy above
        // was taken before this call; code 7 cannot be confused with the 0 or 1 logged earlier.
        loop.exit(7);
        QVERIFY(m_log.since(mark).contains(QStringLiteral("Exit with return code: 7")));
    }

    // A loop whose target is destroyed while it runs still runs until it is ended.
    void targetDestroyedWhileRunning()
    {
        auto* target = new QObject;
        CExcludeUserInpuEventLoop loop(target);
        // Deletion and quit are separate steps: the target goes first, and the loop then has to
        // run about 10 ms more without it before quit() ends it. A result of 0 shows that it ended
        // through quit().
        QTimer::singleShot(0, &loop, [&] {
            delete target;
            QTimer::singleShot(10, &loop, &CExcludeUserInpuEventLoop::quit);
        });
        QCOMPARE(loop.exec(), 0);
    }

private:
    // One capture serves the whole class, so tests tell their output apart by marks.
    QovTest::CLogCapture m_log{QStringLiteral("tst_excludeUserInputEventLoop")};
};

// The moc output is included below because a Q_OBJECT class defined in a .cpp file needs its
// meta-object code in the same translation unit.
QOV_TEST_MAIN(CExcludeUserInputEventLoopTest)
#include "tst_excludeUserInputEventLoop.moc"
