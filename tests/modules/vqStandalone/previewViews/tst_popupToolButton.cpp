/*
 * Checks a tool button that opens a popup when the mouse enters it, and the tab widget whose two
 * tabs share its width. Fixture::moveTo() plays the mouse by sending enter, leave and move events,
 * with wasOnButton carried from one step to the next, and the tests then look at the popup's
 * visibility. Misuse is checked by counting new "Bug!!!" lines in the captured log, which
 * initTestCase() starts.
 */
#include <logCapture.h>
#include <previewViews/ControlsTabWidget.h>
#include <previewViews/PopupWidgetToolButton.h>
#include <qovTestSupport.h>

#include <QMouseEvent>

namespace {
// A window 800 x 600 with the button at its top right and a 260 x 218 popup.
struct Fixture
{
    explicit Fixture(int placement = 2)
    {
        anchor.resize(800, 600);
        // The popup and the button are children of anchor, which deletes them; the raw pointers
        // below own nothing.
        popup = new QWidget(&anchor);
        popup->resize(260, 218);
        // An explicitly hidden child stays hidden when its parent is shown, so anchor.show() does
        // not open the popup.
        popup->hide();
        button = new CPopupWidgetToolButton(popup, placement, &anchor);
        button->setGeometry(700, 0, 44, 44);
        anchor.show();
    }
    // Moves the mouse to a point of the window: the move event (which the
    // application-wide filter sees) and the button's enter and leave, made
    // here because offscreen windows do not track the pointer.
    void moveTo(QPoint p)
    {
        // childAt() skips hidden widgets, so a closed popup is never the target. Where no visible
        // child lies, the window itself gets the move.
        QWidget* target = anchor.childAt(p);
        if (!target) {
            target = &anchor;
        }
        const bool onButton = target == button;
        if (onButton && !wasOnButton) {
            const QPointF local = button->mapFrom(&anchor, p);
            QEnterEvent enter(local, local, button->mapToGlobal(local));
            QCoreApplication::sendEvent(button, &enter);
        } else if (!onButton && wasOnButton) {
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(button, &leave);
        }
        wasOnButton = onButton;
        const QPointF local = target->mapFrom(&anchor, p);
        QMouseEvent move(QEvent::MouseMove, local, local, target->mapToGlobal(local), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        // Sent after the enter or leave, so the move finds the button's state up to date.
        // sendEvent() returns when the event is handled, and the caller can check the popup at
        // once.
        QCoreApplication::sendEvent(target, &move);
    }
    bool wasOnButton = false;
    QWidget anchor;
    QWidget* popup = nullptr;
    CPopupWidgetToolButton* button = nullptr;
};
} // namespace

class TestPopupToolButton : public QObject
{
    Q_OBJECT
    QovTest::CLogCapture m_log{QStringLiteral("tst_popupToolButton")};

private slots:
    void initTestCase() { m_log.start(); }

    // The popup shows on entering the button and stays while the mouse
    // goes through the button, the 7-row bridge below it and the popup.
    void mousePath_data()
    {
        QTest::addColumn<QList<QPoint>>("path");
        QTest::addColumn<QList<bool>>("shown");
        const QPoint away(100, 300);
        const QPoint onButton(720, 20);
        QTest::addRow("enter shows") << QList<QPoint>{away, onButton} << QList<bool>{false, true};
        // The button covers rows 0 to 43 and the popup starts at row 51, so 47 and 50 lie in the
        // bridge, 50 being its last row. The point 650, 100 is inside the popup.
        QTest::addRow("down through the bridge into the popup")
            << QList<QPoint>{away, onButton, {702, 47}, {702, 50}, {650, 100}}
            << QList<bool>{false, true, true, true, true};
        // The button starts at column 700, so 699 is the first column beside the bridge.
        QTest::addRow("beside the bridge hides")
            << QList<QPoint>{away, onButton, {699, 47}} << QList<bool>{false, true, false};
        // The popup is 218 high from row 51 and ends at row 268, so row 270 is just below it.
        QTest::addRow("below the popup hides") << QList<QPoint>{away, onButton, {702, 48}, {650, 100}, {650, 270}}
                                               << QList<bool>{false, true, true, true, false};
        QTest::addRow("coming back opens again")
            << QList<QPoint>{away, onButton, away, onButton} << QList<bool>{false, true, false, true};
    }
    void mousePath()
    {
        QFETCH(QList<QPoint>, path);
        QFETCH(QList<bool>, shown);
        Fixture f;
        // isVisible() is true only while the parent window is shown too, so the window has to be
        // up before the first step.
        QVERIFY(QTest::qWaitForWindowExposed(&f.anchor));
        for (int i = 0; i < path.size(); ++i) {
            f.moveTo(path.at(i));
            QVERIFY2(f.popup->isVisible() == shown.at(i), qPrintable(QStringLiteral("step %1").arg(i)));
        }
    }

    // Closed by something else while the mouse stays on the button, the
    // popup waits for the mouse to leave and come back.
    void staysClosedUntilTheMouseComesBack()
    {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.anchor));
        f.moveTo({100, 300});
        f.moveTo({720, 20});
        QVERIFY(f.popup->isVisible());
        f.popup->hide();
        // Still on the button, so moveTo() sends a plain move without an enter event; that must
        // not open the popup again.
        f.moveTo({725, 22});
        QVERIFY(f.popup->isHidden());
        f.moveTo({100, 300});
        f.moveTo({720, 20});
        QVERIFY(f.popup->isVisible());
    }

    void disabledPopupNeverOpens()
    {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.anchor));
        f.button->setPopupEnabled(false);
        f.moveTo({100, 300});
        f.moveTo({720, 20});
        QVERIFY(f.popup->isHidden());
        f.button->setPopupEnabled(true); // the mouse came in while disabled: not armed
        QVERIFY(f.popup->isHidden());
        f.moveTo({100, 300});
        f.moveTo({720, 20});
        QVERIFY(f.popup->isVisible());
        f.button->setPopupEnabled(false);
        QVERIFY(f.popup->isHidden());
    }

    void hidingTheButtonHidesThePopup()
    {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.anchor));
        f.button->showWidget();
        QVERIFY(f.popup->isVisible());
        f.button->hide();
        QVERIFY(f.popup->isHidden());
    }

    void placement_data()
    {
        QTest::addColumn<int>("placement");
        QTest::addColumn<QPoint>("position");
        // x is 541, which puts the popup's right edge one pixel past the window's 800, and two
        // pixels for the histogram. y is the button's height of 44 plus the 7 rows of the bridge.
        // pos() counts from the anchor, the popup's parent.
        QTest::addRow("navigator") << 2 << QPoint(800 - 260 + 1, 44 + 7);
        QTest::addRow("histogram") << 1 << QPoint(800 - 260 + 2, 44 + 7);
    }
    void placement()
    {
        QFETCH(int, placement);
        QFETCH(QPoint, position);
        Fixture f(placement);
        f.button->showWidget();
        QCOMPARE(f.popup->pos(), position);
    }

    void buttonWithoutPopupLogs()
    {
        QWidget anchor;
        CPopupWidgetToolButton button(nullptr, 0, &anchor);
        m_log.newLines();
        button.showWidget();
        QCOMPARE(m_log.countNew(QStringLiteral("Bug!!!")), 1);
    }

    // The side panel's two tabs share its width.
    void tabWidths_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("tabWidth");
        QTest::addRow("before any resize") << -1 << ControlsTabBarWidget::kDefaultTabWidth;
        // The width is halved in whole numbers: 501 / 2 gives 250, and the odd pixel goes to
        // neither tab.
        QTest::addRow("odd width") << 501 << 250;
        // The tab widget is new and has had no other width, so the last one is the default.
        QTest::addRow("zero keeps the last") << 0 << ControlsTabBarWidget::kDefaultTabWidth;
        QTest::addRow("wide") << 800 << 400;
    }
    void tabWidths()
    {
        QFETCH(int, width);
        QFETCH(int, tabWidth);
        ControlsTabWidget tabs(nullptr);
        tabs.addTab(new QWidget, QStringLiteral("Presets"));
        tabs.addTab(new QWidget, QStringLiteral("Settings"));
        if (width >= 0) {
            // Emitting the signal by hand tests the sharing without showing a window;
            // resizeSharesTheWidth() goes through a real resize.
            emit tabs.sizeChanged(QSize(width, 300));
        }
        QCOMPARE(tabs.controlsTabBar()->tabSizeHint(0).width(), tabWidth);
        QCOMPARE(tabs.controlsTabBar()->tabSizeHint(1).width(), tabWidth);
    }

    void thirdTabIsRefused()
    {
        ControlsTabWidget tabs(nullptr);
        m_log.newLines();
        // The index alone decides: 2 is refused though no tab was added. The answer is an invalid
        // size and one log line.
        QCOMPARE(tabs.controlsTabBar()->tabSizeHint(2), QSize(-1, -1));
        QCOMPARE(m_log.countNew(QStringLiteral("Bug!!!")), 1);
    }

    void resizeSharesTheWidth()
    {
        ControlsTabWidget tabs(nullptr);
        tabs.addTab(new QWidget, QStringLiteral("Presets"));
        tabs.addTab(new QWidget, QStringLiteral("Settings"));
        tabs.resize(501, 300);
        tabs.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tabs));
        QCOMPARE(tabs.controlsTabBar()->tabSizeHint(0).width(), 250);
    }
};

QOV_TEST_MAIN(TestPopupToolButton)
#include "tst_popupToolButton.moc"
