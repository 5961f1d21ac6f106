/*
 * Drives the small widgets as a user would and checks what they show, emit and log. Each slot
 * builds its own widgets, so the slots share only the log capture, which is started once before
 * them. Sizes and percentages are compared directly after the setters, while painting, mouse and
 * popup checks first show the widget and wait until it is exposed. Signal spies and the paint
 * counter keep running totals, so later expectations in a slot include what earlier steps caused,
 * unless the count is reset.
 */
#include <logCapture.h>
#include <qovTestSupport.h>

#include <actionableMenu/ActionableMenu.h>
#include <uiControls/FileBrowserButton.h>
#include <uiControls/ProgressBar.h>
#include <uiControls/TabWidget.h>

#include <QSignalSpy>

namespace {

// Counts paint events.
class CPaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false lets the event go on to the watched widget, so counting doesn't stop it
        // from painting.
        return false;
    }
};

// The using-declaration makes tabSizeHint callable from the test, which can then ask for a tab's
// size without showing the bar.
class CTabBarProbe : public TabBar
{
public:
    using TabBar::tabSizeHint;
};

} // namespace

class CSmallWidgetsTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { m_log.start(); }

    void progressBar()
    {
        CProgressBar bar;
        QCOMPARE(bar.percent(), 0);
        bar.setProgress(512, 1024);
        QCOMPARE(bar.percent(), 50);
        // At 50% a plain half of 204 would be 102; the expected 100 shows that the filled part is
        // not measured against the whole width.
        QCOMPARE(bar.barWidth(204), 100);
        QVERIFY(bar.progressText().endsWith(QStringLiteral("    50%")));
        QVERIFY(bar.progressText().contains(QLatin1Char('/')));
        // Two thirds is 66.67%, and the expected 66 pins that the percentage is cut off, not
        // rounded up to 67.
        bar.setProgress(2, 3);
        QCOMPARE(bar.percent(), 66);

        bar.resize(204, 20);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        CPaintCounter counter;
        bar.installEventFilter(&counter);
        const QPixmap copy = QPixmap(QStringLiteral(":/icons/cafDialog/progressbar.png"));
        QVERIFY(!copy.isNull());
        QPixmap other(10, 10);
        bar.setProgressPixmap(other);
        // A repaint arrives through the event loop, so the count is polled instead of read
        // straight after the setter.
        QTRY_VERIFY(counter.paints > 0);
        counter.paints = 0;
        bar.setProgressPixmap(other);
        // Setting the same pixmap again must not repaint. The wait runs the event loop, so a paint
        // that was wrongly queued would be counted before the check.
        QTest::qWait(50);
        QCOMPARE(counter.paints, 0);
    }

    void tabSizes()
    {
        CTabBarProbe bar;
        bar.addTab(QStringLiteral("General"));
        bar.addTab(QStringLiteral("Saving"));
        bar.addTab(QStringLiteral("Updates"));
        QCOMPARE(bar.tabSizeHint(0), QSize(130, 55));
        QCOMPARE(bar.tabSizeHint(1), QSize(110, 55));
        QCOMPARE(bar.tabSizeHint(2), QSize(110, 55));
        // A name longer than the fixed width widens its tab: nothing is cut.
        bar.addTab(QStringLiteral("Verarbeitungsoptionen"));
        // Measured with the bar's own label font, because the name's width, and so the lower bound
        // below, depends on the font of the machine.
        const int nameWidth = QFontMetrics(bar.labelFont()).horizontalAdvance(bar.tabText(3));
        QVERIFY2(bar.tabSizeHint(3).width() > 110, qPrintable(QString::number(bar.tabSizeHint(3).width())));
        QVERIFY(bar.tabSizeHint(3).width() >= nameWidth + 16);
        TabWidget tabs;
        QVERIFY(dynamic_cast<TabBar*>(tabs.tabBar()));
        QVERIFY(!tabs.tabBar()->drawBase());
    }

    void fileBrowserSecondaryText()
    {
        CFileBrowserButton button;
        button.setPrimaryText(QStringLiteral("Pictures"));
        button.setSecondaryText(QStringLiteral("Change"));
        button.resize(300, 30);
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        QLabel* secondary = button.secondaryLabel();
        QCOMPARE(secondary->objectName(), QStringLiteral("fileBrowserButtonSecondryLabel"));
        QSignalSpy clicked(&button, &CFileBrowserButton::secondaryTextClicked);
        const QPoint onText(secondary->width() - 3, secondary->height() / 2);
        QTest::mousePress(secondary, Qt::LeftButton, Qt::NoModifier, onText);
        QCOMPARE(secondary->styleSheet(), QStringLiteral("QLabel {color: #000000; font-family: RobotoRegular;}"));
        // The release lies outside the label, yet exactly one click is expected for the press and
        // release together, and the button itself must stay unchecked.
        QTest::mouseRelease(secondary, Qt::LeftButton, Qt::NoModifier, QPoint(-50, -50));
        QCOMPARE(clicked.size(), 1);
        QVERIFY(!button.isChecked());
        QCOMPARE(secondary->styleSheet(), button.primaryLabel()->styleSheet());
        button.setChecked(true);
        QCOMPARE(button.primaryLabel()->styleSheet(),
                 QStringLiteral("QLabel {color: #ffffff; font-family: RobotoMedium;}"));
    }

    void actionableMenuRunsTheLinkedAction()
    {
        CActionableMenu menu;
        QAction controller(QStringLiteral("Open"));
        // The empty sequence comes first, so a shortcut check must not be misled by it and miss
        // Ctrl+O.
        controller.setShortcuts({QKeySequence(), QKeySequence(QStringLiteral("Ctrl+O"))});
        QSignalSpy triggered(&controller, &QAction::triggered);
        QMenu* submenu = menu.addActionableMenu(&controller);
        QVERIFY(submenu);
        QCOMPARE(submenu->title(), QStringLiteral("Open"));
        QVERIFY(CActionableMenu::hasShortcut(&controller));
        QCOMPARE(submenu->menuAction()->shortcuts(), controller.shortcuts());
        submenu->addAction(QStringLiteral("Recent"));
        QMenu* plain = menu.addMenu(QStringLiteral("Help"));
        plain->addAction(QStringLiteral("About"));

        // Drops the lines logged so far, so that the count below covers only the refused second
        // link.
        m_log.newLines();
        QVERIFY(!menu.addActionableMenu(&controller));
        QCOMPARE(m_log.countNew(QStringLiteral("Action is already linked with submenu")), 1);

        menu.popup(QPoint(100, 100));
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        QTest::mouseClick(&menu, Qt::LeftButton, Qt::NoModifier, menu.actionGeometry(plain->menuAction()).center());
        QCOMPARE(triggered.size(), 0);
        // A press without a release is enough to trigger the controller, unlike the full click on
        // the plain submenu above, which leaves the count at 0.
        QTest::mousePress(&menu, Qt::LeftButton, Qt::NoModifier, menu.actionGeometry(submenu->menuAction()).center());
        QCOMPARE(triggered.size(), 1);
        QTRY_VERIFY(!menu.isVisible());

        // The shared shortcut triggers the controller once, never the submenu.
        QShortcutEvent shortcut(QKeySequence(QStringLiteral("Ctrl+O")), 0);
        // Sent straight to the action, so no focus or shortcut map is involved. The count stays at
        // 1 from the mouse press, and only the event sent to the controller raises it to 2.
        QApplication::sendEvent(submenu->menuAction(), &shortcut);
        QCOMPARE(triggered.size(), 1);
        QApplication::sendEvent(&controller, &shortcut);
        QCOMPARE(triggered.size(), 2);
    }

    void destroyedControllerLeavesTheMenu()
    {
        CActionableMenu menu;
        auto* controller = new QAction(QStringLiteral("Save"));
        QMenu* submenu = menu.addActionableMenu(QStringLiteral("Save as"), controller);
        QCOMPARE(submenu->title(), QStringLiteral("Save as"));
        QCOMPARE(menu.linkedMenu(controller), submenu);
        delete controller;
        // The pointer dangles here and serves only as the lookup key; null shows that the link
        // ended with the controller.
        QCOMPARE(menu.linkedMenu(controller), nullptr);
        QAction separator;
        separator.setSeparator(true);
        QVERIFY(!menu.addActionableMenu(&separator));
        QVERIFY(!menu.addActionableMenu(nullptr));
    }

private:
    QovTest::CLogCapture m_log{QStringLiteral("tst_smallWidgets")};
};

QOV_TEST_MAIN(CSmallWidgetsTest)
#include "tst_smallWidgets.moc"
