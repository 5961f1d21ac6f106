#include <logCapture.h>
#include <qovTestSupport.h>
#include <referenceTimer.h>

#include <loggerSupport/loggerInterface.h>
#include <utilsWidgets/widgets/actionManager.h>
#include <utilsWidgets/widgets/settingsPushButton.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSignalSpy>

#include <memory>

using namespace QOV_ztnv7;
using namespace std::chrono_literals;

namespace {

// Records the commands that reach it, and the popup state at each call.
class CReceiver : public QObject
{
    Q_OBJECT
public:
    QStringList calls;
    bool popupOpenAtCall = false;

public slots:
    void onFirst() { record(QStringLiteral("first")); }
    void onSecond() { record(QStringLiteral("second")); }
    void onThird() { record(QStringLiteral("third")); }
    void onBool(bool value) { record(value ? QStringLiteral("bool:true") : QStringLiteral("bool:false")); }

private:
    void record(const QString& what)
    {
        calls.append(what);
        popupOpenAtCall = QApplication::activePopupWidget() != nullptr;
    }
};

QAction* checkableAction(QObject* parent)
{
    auto* action = new QAction(QStringLiteral("check"), parent);
    action->setCheckable(true);
    return action;
}

// The replay delay the tests set: short, so that they run quickly. The tests check the order of
// events against reference timers (referenceTimer.h), never the time that passed.
constexpr std::chrono::milliseconds kReplayDelay = 20ms;

} // namespace

class CActionManagerTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        m_log.start();
        QVERIFY(loggerInstance());
        CActionManager::instance().setReplayDelay(kReplayDelay);
    }

    void init()
    {
        CActionManager::instance().clear();
        QCOMPARE(CActionManager::instance().lockCount(), 0);
    }

    // Unlocked: the command runs before trigger() returns, with an open popup menu hidden first.
    void unlockedTriggerRunsNow()
    {
        CReceiver receiver;
        QWidget window;
        QMenu menu(&window);
        QAction action(QStringLiteral("open"));
        CActionManager::instance().addAction(&action, &receiver, "onFirst");
        window.show();
        menu.addAction(QStringLiteral("entry"));
        menu.popup(QPoint(10, 10));
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        QCOMPARE(QApplication::activePopupWidget(), &menu);

        action.trigger();
        QCOMPARE(receiver.calls, QStringList{QStringLiteral("first")});
        QVERIFY(!receiver.popupOpenAtCall);
        QVERIFY(!menu.isVisible());

        // The replay timer fires with nothing remembered: nothing more runs.
        QovTest::waitPastTimersOf(kReplayDelay);
        QCOMPARE(receiver.calls.size(), 1);
    }

    // Locked: the command waits and runs once, the replay delay after the unlock.
    void lockedTriggerReplaysAfterUnlock()
    {
        CReceiver receiver;
        QAction action;
        CActionManager& manager = CActionManager::instance();
        manager.addAction(&action, &receiver, "onFirst");
        manager.blockActions();
        action.trigger();
        QVERIFY(receiver.calls.isEmpty());

        qsizetype callsHalfway = -1;
        QovTest::CReferenceTimer halfTheDelay(kReplayDelay / 2, [&] { callsHalfway = receiver.calls.size(); });
        manager.unBlockActions();
        QVERIFY(receiver.calls.isEmpty()); // not from the unlock itself
        QVERIFY(halfTheDelay.wait());
        QCOMPARE(callsHalfway, 0); // nor before the delay
        QovTest::waitPastTimersOf(kReplayDelay);
        QCOMPARE(receiver.calls.size(), 1); // by now, and once
    }

    // Only the last command of a lock is replayed, whichever kind it is.
    void onlyLastCommandReplays_data()
    {
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QString>("expected");
        QTest::newRow("three plain") << QStringList{"first", "second", "third"} << QStringLiteral("third");
        QTest::newRow("plain then checkable") << QStringList{"first", "check"} << QStringLiteral("bool:true");
        QTest::newRow("checkable then plain") << QStringList{"check", "second"} << QStringLiteral("second");
    }
    void onlyLastCommandReplays()
    {
        QFETCH(QStringList, order);
        QFETCH(QString, expected);
        CReceiver receiver;
        QAction first, second, third;
        QAction* check = checkableAction(&receiver);
        CActionManager& manager = CActionManager::instance();
        manager.addAction(&first, &receiver, "onFirst");
        manager.addAction(&second, &receiver, "onSecond");
        manager.addAction(&third, &receiver, "onThird");
        manager.addBooleanAction(check, &receiver, "onBool");

        manager.blockActions();
        const QHash<QString, QAction*> byName{
            {"first", &first}, {"second", &second}, {"third", &third}, {"check", check}};
        for (const QString& name : order)
            byName.value(name)->trigger();
        manager.unBlockActions();
        QovTest::waitPastTimersOf(kReplayDelay);
        QCOMPARE(receiver.calls, QStringList{expected});
    }

    // Two locks, one unlock: nothing runs; the second unlock replays after the delay.
    void nestedLocks()
    {
        CReceiver receiver;
        QAction action;
        CActionManager& manager = CActionManager::instance();
        manager.addAction(&action, &receiver, "onFirst");
        manager.blockActions();
        manager.blockActions();
        action.trigger();
        manager.unBlockActions();
        QCOMPARE(manager.lockCount(), 1);
        QovTest::waitPastTimersOf(kReplayDelay);
        QVERIFY(receiver.calls.isEmpty());

        qsizetype callsHalfway = -1;
        QovTest::CReferenceTimer halfTheDelay(kReplayDelay / 2, [&] { callsHalfway = receiver.calls.size(); });
        manager.unBlockActions();
        QCOMPARE(manager.lockCount(), 0);
        QVERIFY(halfTheDelay.wait());
        QCOMPARE(callsHalfway, 0);
        QovTest::waitPastTimersOf(kReplayDelay);
        QCOMPARE(receiver.calls.size(), 1);

        // Unlocking an unlocked manager keeps the count at 0.
        manager.unBlockActions();
        QCOMPARE(manager.lockCount(), 0);
    }

    // A checkable action toggled during a lock goes back at once, silently, and is set on replay.
    void checkableStateRestored()
    {
        CReceiver receiver;
        QAction* check = checkableAction(&receiver);
        CActionManager& manager = CActionManager::instance();
        manager.addBooleanAction(check, &receiver, "onBool");
        QSignalSpy toggled(check, &QAction::toggled);

        manager.blockActions();
        check->trigger();
        QCOMPARE(toggled.count(), 1); // the user's own toggle
        QVERIFY(!check->isChecked()); // put back without a signal
        QVERIFY(receiver.calls.isEmpty());

        manager.unBlockActions();
        QovTest::waitPastTimersOf(kReplayDelay);
        QCOMPARE(receiver.calls, QStringList{QStringLiteral("bool:true")});
        QVERIFY(check->isChecked());
        QCOMPARE(toggled.count(), 1);
    }

    // A settings push button clicked during a lock is reverted and replayed the same way.
    void settingsPushButtonDuringLock()
    {
        CReceiver receiver;
        CSettingsPushButton button;
        button.setButtonCheckable(true);
        CActionManager& manager = CActionManager::instance();
        manager.addSettingsPushButtonAction(&button, &receiver, "onBool");

        button.clickButton();
        QCOMPARE(receiver.calls, QStringList{QStringLiteral("bool:true")});

        manager.blockActions();
        button.clickButton();
        QVERIFY(button.isButtonChecked());
        QCOMPARE(receiver.calls.size(), 1);
        manager.unBlockActions();
        QovTest::waitPastTimersOf(kReplayDelay);
        QCOMPARE(receiver.calls.size(), 2);
        QCOMPARE(receiver.calls.last(), QStringLiteral("bool:false"));
        QVERIFY(!button.isButtonChecked());
    }

    // clearLock() unlocks and drops the remembered command.
    void clearLockDropsPending()
    {
        CReceiver receiver;
        QAction action;
        CActionManager& manager = CActionManager::instance();
        manager.addAction(&action, &receiver, "onFirst");
        manager.blockActions();
        manager.blockActions();
        action.trigger();
        manager.clearLock();
        QCOMPARE(manager.lockCount(), 0);
        QovTest::waitPastTimersOf(kReplayDelay);
        QVERIFY(receiver.calls.isEmpty());
        action.trigger();
        QCOMPARE(receiver.calls.size(), 1);
    }

    // A modal question inside processing drops its own pending command but keeps processing's lock.
    void questionDuringProcessingKeepsProcessingLock()
    {
        CReceiver receiver;
        QAction during, after;
        CActionManager& manager = CActionManager::instance();
        manager.addAction(&during, &receiver, "onFirst");
        manager.addAction(&after, &receiver, "onSecond");

        manager.blockActions(); // processing starts
        manager.blockActions(); // the question opens
        during.trigger();
        manager.unBlockActionsDroppingPending(); // the question closes
        QCOMPARE(manager.lockCount(), 1);

        after.trigger(); // still processing: must wait
        QovTest::waitPastTimersOf(kReplayDelay);
        QVERIFY(receiver.calls.isEmpty());

        manager.unBlockActions(); // processing ends
        QovTest::waitPastTimersOf(kReplayDelay);
        QCOMPARE(receiver.calls, QStringList{QStringLiteral("second")});
    }

    // The method name is copied: a caller's temporary buffer may go away.
    void memberNameIsCopied()
    {
        CReceiver receiver;
        QAction action;
        {
            auto name = std::make_unique<QByteArray>("onSecond");
            CActionManager::instance().addAction(&action, &receiver, name->constData());
            name->fill('x');
        }
        action.trigger();
        QCOMPARE(receiver.calls, QStringList{QStringLiteral("second")});
    }

    // Destroyed sources leave the tables: no "Action was deleted" lines at later locks.
    void destroyedSourcesAreForgotten()
    {
        CReceiver receiver;
        CActionManager& manager = CActionManager::instance();
        QAction* check = checkableAction(nullptr);
        auto* button = new CSettingsPushButton;
        button->setButtonCheckable(true);
        manager.addBooleanAction(check, &receiver, "onBool");
        manager.addSettingsPushButtonAction(button, &receiver, "onBool");
        manager.blockActions();
        check->trigger();
        delete check;
        delete button;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        const qsizetype before = m_log.mark();
        manager.unBlockActions();
        manager.blockActions();
        manager.unBlockActions();
        QovTest::waitPastTimersOf(kReplayDelay);
        QVERIFY(receiver.calls.isEmpty());
        QVERIFY(!m_log.since(before).contains(QStringLiteral("Action was deleted")));

        // A new checkable action registered afterwards is accepted without a duplicate report.
        QAction* fresh = checkableAction(&receiver);
        const qsizetype beforeFresh = m_log.mark();
        manager.addBooleanAction(fresh, &receiver, "onBool");
        fresh->trigger();
        QCOMPARE(receiver.calls, QStringList{QStringLiteral("bool:true")});
        QVERIFY(!m_log.since(beforeFresh).contains(QStringLiteral("ERROR")));
    }

    // Registering an action twice reports once; the later target wins and it still fires once.
    void duplicateRegistration()
    {
        CReceiver receiver;
        QAction action;
        CActionManager& manager = CActionManager::instance();
        manager.addAction(&action, &receiver, "onFirst");
        const qsizetype before = m_log.mark();
        manager.addAction(&action, &receiver, "onSecond");
        QCOMPARE(m_log.since(before).count(QStringLiteral("ASSERT '!m_actions.contains(action)' failed")), 1);
        action.trigger();
        QCOMPARE(receiver.calls, QStringList{QStringLiteral("second")});
    }

    // An action already in a menu gets an application-wide shortcut; one added later keeps its context.
    void shortcutContextFromMenus()
    {
        CReceiver receiver;
        QMenu menu;
        QAction inMenu, later;
        menu.addAction(&inMenu);
        CActionManager& manager = CActionManager::instance();
        manager.addAction(&inMenu, &receiver, "onFirst");
        manager.addAction(&later, &receiver, "onSecond");
        menu.addAction(&later);
        QCOMPARE(inMenu.shortcutContext(), Qt::ApplicationShortcut);
        QCOMPARE(later.shortcutContext(), Qt::WindowShortcut);
    }

private:
    QovTest::CLogCapture m_log{QStringLiteral("tst_actionManager")};
};

QOV_TEST_MAIN(CActionManagerTest)
#include "tst_actionManager.moc"
