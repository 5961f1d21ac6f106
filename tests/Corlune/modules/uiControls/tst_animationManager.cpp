/*
 * Tests the two ways panels are animated: the shared animation manager, which runs one animation
 * per widget and tells the widget about its start and end, and the vertical show and hide
 * animation that belongs to one panel. The manager tests start an animation, wait for its finished
 * signal in the event loop and then look at the widget. The panel test mostly sets the animation's
 * time by hand, so that its heights are exact. A log capture, started before the first test, is
 * used to check the messages of refused calls.
 */
#include <logCapture.h>
#include <qovTestSupport.h>

#include <uiControls/AnimationManager.h>
#include <uiControls/WidgetAnimation.h>

#include <QPointer>
#include <QVariantAnimation>
#include <QSignalSpy>
#include <QVBoxLayout>

namespace {

// A panel that records the manager's notifications and has an opacity.
class CNotifiedPanel : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(double opacity MEMBER m_opacity)
public:
    using QWidget::QWidget;
    QStringList calls;
    // Written directly through the property above. A plain QWidget has no such property, which is
    // what the refused fade below relies on.
    double m_opacity = 1.0;

public slots:
    // No test connects or calls these slots: the manager finds them on the target by itself. If
    // they were renamed, calls would stay empty.
    void onAnimationStarted() { calls.append(QStringLiteral("started")); }
    void onAnimationFinished() { calls.append(QStringLiteral("finished")); }
};

// A widget that states no size of its own.
class CHintlessPanel : public QWidget
{
public:
    // An empty hint forces the optimal height to come from elsewhere, here from the layout.
    QSize sizeHint() const override { return QSize(0, 0); }
};

} // namespace

class CAnimationManagerTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { m_log.start(); }

    void finishedAnimationNotifiesAndIsForgotten()
    {
        CNotifiedPanel panel;
        panel.resize(100, 80);
        panel.show();
        QSignalSpy finished(&CAnimationManager::instance(), &CAnimationManager::animationFinished);
        QVERIFY(CAnimationManager::startAnimation(&panel, CAnimationManager::CollapseHeightNoLayout, 40,
                                                  QEasingCurve::Linear));
        // The start is reported before startAnimation() returns, so no event loop is needed for
        // it.
        QCOMPARE(panel.calls, QStringList{QStringLiteral("started")});
        QVERIFY(CAnimationManager::isAnimationRunning(&panel));
        QVERIFY(finished.wait(2000));
        QCOMPARE(finished.size(), 1);
        // The signal carries the widget, so one listener can serve several animated panels.
        QCOMPARE(finished.first().at(0).value<QWidget*>(), &panel);
        QCOMPARE(panel.calls, (QStringList{QStringLiteral("started"), QStringLiteral("finished")}));
        QVERIFY(!CAnimationManager::isAnimationRunning(&panel));
        QCOMPARE(panel.height(), 0);
        QVERIFY(panel.isHidden()); // a collapse hides the widget at its end
    }

    // A new animation replaces the running one at once, from the size reached;
    // only the new one reports its end.
    void replacementStopsTheRunningAnimation()
    {
        CNotifiedPanel panel;
        panel.resize(100, 200);
        panel.show();
        QSignalSpy finished(&CAnimationManager::instance(), &CAnimationManager::animationFinished);
        QVERIFY(CAnimationManager::startAnimation(&panel, CAnimationManager::ExpandHeightNoLayout, 400,
                                                  QEasingCurve::Linear, 200));
        // Lets the expansion get under way, so that the collapse has to start from a height in
        // between.
        QTRY_VERIFY(panel.height() > 20);
        QVERIFY(CAnimationManager::startAnimation(&panel, CAnimationManager::CollapseHeightNoLayout, 60,
                                                  QEasingCurve::Linear));
        const int reached = panel.height();
        // Shows that the expansion was still short of its end when it was replaced.
        QVERIFY(reached < 200);
        QVERIFY(finished.wait(2000));
        // Longer than the 400 ms of the first animation: had it survived the replacement, its end
        // would be counted by now.
        QTest::qWait(450);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(panel.calls.count(QStringLiteral("finished")), 1);
        QCOMPARE(panel.calls.count(QStringLiteral("started")), 2);
        QCOMPARE(panel.height(), 0);
    }

    void destroyedTargetDeletesItsAnimationSilently()
    {
        QSignalSpy finished(&CAnimationManager::instance(), &CAnimationManager::animationFinished);
        auto* panel = new CNotifiedPanel;
        panel->resize(100, 100);
        QVERIFY(CAnimationManager::startAnimation(panel, CAnimationManager::CollapseHeight, 200, QEasingCurve::Linear));
        // The manager is the parent of its animations, so they can be found as its children.
        // Exactly one also means that earlier tests left none behind.
        const QList<QVariantAnimation*> animations = CAnimationManager::instance().findChildren<QVariantAnimation*>();
        QCOMPARE(animations.size(), 1);
        QPointer<QVariantAnimation> animation = animations.first();
        delete panel;
        // The animation goes at once with its target, not later in the event loop, so no tick can
        // reach a deleted widget.
        QVERIFY(animation.isNull());
        // Waits past the 200 ms the animation would have taken, to catch a late signal.
        QTest::qWait(300);
        QCOMPARE(finished.size(), 0);
    }

    void badTypesAreRefused_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("message");
        QTest::newRow("type 16") << 16 << QStringLiteral("Animation type not implemented");
        QTest::newRow("fade without opacity")
            << int(CAnimationManager::FadeIn) << QStringLiteral("opacity property isn't defined in target widget");
    }
    void badTypesAreRefused()
    {
        QFETCH(int, type);
        QFETCH(QString, message);
        QWidget plain;
        plain.resize(50, 50);
        // A valid animation runs first, to show that a refused request does not replace it.
        QVERIFY(CAnimationManager::startAnimation(&plain, CAnimationManager::CollapseHeightNoLayout, 300,
                                                  QEasingCurve::Linear));
        // Skips the lines logged so far, so that countNew() sees just the message of the refused
        // call.
        m_log.newLines();
        QVERIFY(!CAnimationManager::startAnimation(&plain, CAnimationManager::AnimationType(type)));
        QCOMPARE(m_log.countNew(message), 1);
        QVERIFY(CAnimationManager::isAnimationRunning(&plain)); // the running one is left alone
        CAnimationManager::stopAnimation(&plain);
        QVERIFY(!CAnimationManager::isAnimationRunning(&plain));
    }

    void fadeAnimatesTheOpacityProperty()
    {
        CNotifiedPanel panel;
        QSignalSpy finished(&CAnimationManager::instance(), &CAnimationManager::animationFinished);
        QVERIFY(CAnimationManager::startAnimation(&panel, CAnimationManager::FadeIn, 40, QEasingCurve::Linear));
        // The test does not call show(): the fade makes the panel visible itself when it starts.
        QVERIFY(panel.isVisible());
        QVERIFY(finished.wait(2000));
        QCOMPARE(panel.m_opacity, 1.0);
    }

    // With no size of its own, an expand ends at the height the widget's
    // laid-out content asks for, never at the widget-size maximum.
    void expandStopsAtTheLaidOutHeight()
    {
        CHintlessPanel panel;
        auto* layout = new QVBoxLayout(&panel);
        auto* content = new QWidget;
        content->setFixedHeight(90);
        layout->addWidget(content);
        panel.setGeometry(0, 0, 100, 0);
        // Taken from the layout because its margins, which depend on the style, are added to the
        // 90 of the content.
        const int laidOut = layout->totalSizeHint().height();
        QVERIFY(laidOut >= 90);
        QCOMPARE(getOptimalMaxVal(&panel, false, QVariant()), laidOut);
        // A value given by the caller comes before the measured one.
        QCOMPARE(getOptimalMaxVal(&panel, false, QVariant(33)), 33);
        panel.resize(100, 70);
        // A widget that already has a height keeps it as the target: 70 is returned although the
        // layout asks for at least 90.
        QCOMPARE(getOptimalMaxVal(&panel, false, QVariant()), 70);
        QCOMPARE(getOptimalMinVal(&panel, false, QVariant()), panel.minimumSize().height());
    }

    // Panel animations: shortcuts at the ends, no restart while showing,
    // reversal from the size reached, followers with a limit.
    void panelShowAndHide()
    {
        QWidget parent;
        auto* panel = new QWidget(&parent);
        auto* follower = new QWidget(&parent);
        // Takes the panel from 0 to 50 pixels. Over the 200 ms set below that is one pixel every 4
        // ms, which gives the heights used further down.
        auto* animation = new CWidgetVerticalAnimation(panel, 50);
        animation->setDuration(200);
        // Creating the animation has hidden the panel.
        QVERIFY(panel->isHidden());
        QVERIFY(animation->addWidget(follower, 12, 40));
        QSignalSpy finished(animation, &QAbstractAnimation::finished);

        animation->setShown(true);
        animation->animateShow();
        // Already marked as shown, so the animation does not run but still reports its end, and
        // callers that wait for the signal are not left hanging.
        QCOMPARE(finished.size(), 1);
        QVERIFY(panel->isHidden()); // this path does not show the panel

        animation->setShown(false);
        animation->animateShow();
        QVERIFY(animation->isShowing());
        QVERIFY(!panel->isHidden());
        // The time is set by hand: 50 * 40 / 200 = 10. The event loop does not run between these
        // lines, so the timer cannot move it on.
        animation->setCurrentTime(40); // 10 pixels: the follower stays at its limit
        QCOMPARE(panel->height(), 10);
        QCOMPARE(follower->height(), 12);
        animation->animateShow(); // no restart
        QCOMPARE(animation->currentTime(), 40);
        animation->setCurrentTime(120); // 30 pixels: the follower follows
        // At 50 * 120 / 200 = 30 the panel is past the follower's lower limit of 12, so both have
        // the same height.
        QCOMPARE(follower->height(), 30);

        animation->animateHide(); // reverses from the size reached
        QVERIFY(animation->isHiding());
        // Starting from the full 50 would make the panel jump before it closes.
        QCOMPARE(animation->startValue().toInt(), 30);
        QVERIFY(finished.wait(2000));
        QCOMPARE(panel->height(), 0);
        QVERIFY(panel->isHidden());
        QVERIFY(follower->isHidden());

        finished.clear();
        animation->animateHide(); // already at 0
        QCOMPARE(finished.size(), 1);
        m_log.newLines();
        QVERIFY(!animation->addWidget(nullptr, 1, 2));
        // A null widget is refused with false and one logged assertion, and the program goes on.
        QCOMPARE(m_log.countNew(QStringLiteral("ASSERT in")), 1);
    }

private:
    // Shared by all the tests, hence the call to newLines() before each count.
    QovTest::CLogCapture m_log{QStringLiteral("tst_animationManager")};
};

QOV_TEST_MAIN(CAnimationManagerTest)
#include "tst_animationManager.moc"
