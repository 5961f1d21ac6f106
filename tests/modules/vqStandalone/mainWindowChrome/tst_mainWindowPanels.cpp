/*
 * Drives CMainWindowPanelManager on a real, exposed window and checks the settings panel's width,
 * its animated runs and what the manager tells its host. Apart from the check of two static width
 * functions, each test builds a PanelBench with a starting width, sends requests, action triggers
 * or synthetic mouse events, and lets runs finish with runToEnd() before comparing. The fake host
 * records the widths it is given and supplies the tool and saving states. Two widths recur in the
 * expectations: 459, the smallest open width, and 500, a third of the 1500 px window.
 */
#include <qovTestSupport.h>

#include <foldWidget/animatedFoldWidget.h>
#include <mainWindow/MainWindowPanelManager.h>
#include <mainWindow/SplitterAnimation.h>
#include <mainWindow/panelManagerHost.h>

#include <keys/settingsKeys.h>
#include <utilsDll/settings/settings.h>

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// Mouse tests state positions as distances from the right edge, so the window's place on the
// screen has to be fixed: the edge is 100 + 1500 - 1 = 1599, and a distance of 300 means global x
// = 1299.
constexpr int kWindowLeft = 100;
constexpr int kWindowWidth = 1500;
// The right edge of the window's geometry (QRect::right).
constexpr int kRightEdge = kWindowLeft + kWindowWidth - 1;
// Runs are shortened, not skipped, so the finished signal and the state during a run can still be
// observed.
constexpr int kQuickRunMs = 30;

// Stands in for the main window: the setters keep the last value received and the getters return
// whatever a test has put in the fields.
class CPanelHostFake : public IPanelManagerHost
{
public:
    void onSettingsPaneWidthChanged(int width) override { lastFittedWidth = width; }
    void rememberSettingsPaneWidth(int width) override { remembered = width; }
    bool isCorrectionToolActive() const override { return correctionTool; }
    bool isBackgroundSaving() const override { return saving; }

    // -1 means the host was never called. Zero could not serve for that, because a closed panel is
    // reported with width 0.
    int lastFittedWidth = -1;
    int remembered = -1;
    bool correctionTool = false;
    bool saving = false;
};

// A window with the editing splitter (a preview and a settings panel with a
// layout) and the show/hide-controls action, as the main window has them.
struct PanelBench
{
    // Leaves the panel open at panelWidth with the manager initialised and no run in progress. A
    // panelWidth above a third of the window is accepted too; some tests start at 540 or 560.
    explicit PanelBench(int panelWidth, int windowWidth = kWindowWidth)
    {
        window.setObjectName(QStringLiteral("benchWindow"));
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        splitter = new QSplitter(Qt::Horizontal, &window);
        splitter->addWidget(new QLabel(QStringLiteral("preview")));
        panel = new QWidget;
        auto* panelLayout = new QVBoxLayout(panel);
        panelLayout->addWidget(new QLabel(QStringLiteral("palettes")));
        splitter->addWidget(panel);
        layout->addWidget(splitter);
        showHide = new QAction(&window);
        showHide->setObjectName(QStringLiteral("actionShowHideAllPanels"));
        // The shortcut must be set before init(), because the tool tip that the manager writes on
        // this action contains the key's text.
        showHide->setShortcut(QKeySequence(Qt::Key_Tab));
        window.setGeometry(kWindowLeft, 100, windowWidth, 800);
        window.show();
        // The splitter has its real width only once the window is laid out and shown; sizes set
        // earlier would be rescaled by the following resize.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The sizes plus the handle add up to exactly the window's width, so QSplitter has nothing
        // to redistribute and the panel gets panelWidth to the pixel.
        splitter->setSizes({windowWidth - splitter->handleWidth() - panelWidth, panelWidth});
        manager = new CMainWindowPanelManager(&window, splitter, &host);
        manager->init();
        // The width was set before the manager existed, so it has to be taken over from the
        // splitter here. Tests later expect it as the open width, for example 540 after leaving
        // full screen.
        manager->syncWithSplitter();
        manager->animation()->setDuration(kQuickRunMs);
    }

    // Waits only for a run that is in progress. With a stopped animation no finished signal would
    // come and the wait would fail after 5 seconds, so requests that are ignored or act at once
    // can be followed by this call as well.
    void runToEnd()
    {
        CSplitterAnimation* animation = manager->animation();
        if (animation->state() == QAbstractAnimation::Running) {
            QSignalSpy finished(animation, &QAbstractAnimation::finished);
            QVERIFY(finished.wait(5000));
        }
    }

    // A press or double-click with the left button, a move dragging with it
    // or (hover) without.
    void mouse(QEvent::Type type, int globalX, bool leftButton = true)
    {
        // QSplitter's handle 0 belongs to the first widget and is hidden; the handle between
        // preview and panel has index 1.
        QWidget* handle = splitter->handle(1);
        const QPointF global(globalX, 400);
        // A move event reports no button of its own, since none changed; a drag is recognised by
        // the left button in the buttons state. Press and double-click carry it in both.
        const Qt::MouseButton button = leftButton && type != QEvent::MouseMove ? Qt::LeftButton : Qt::NoButton;
        const Qt::MouseButtons buttons = leftButton ? Qt::LeftButton : Qt::NoButton;
        QMouseEvent event(type, handle->mapFromGlobal(global), global, button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(handle, &event);
    }

    QWidget window;
    QSplitter* splitter = nullptr;
    QWidget* panel = nullptr;
    QAction* showHide = nullptr;
    CPanelHostFake host;
    CMainWindowPanelManager* manager = nullptr;
};

} // namespace

// Qt Test calls a slot ending in _data first and then runs the slot of the same name once for each
// row, so every row gets a fresh bench.
class CMainWindowPanelsTest : public QObject
{
    Q_OBJECT
private slots:
    void largestWidthFollowsWindow_data();
    void largestWidthFollowsWindow();
    void dragOnOpenPanel_data();
    void dragOnOpenPanel();
    void moveOverClosedHandle_data();
    void moveOverClosedHandle();
    void doubleClickResetsWidth();
    void runsEndWithOneFinished_data();
    void runsEndWithOneFinished();
    void requestsAnswerWhetherTheyActed();
    void widthRequestsBelowSmallestOrOnClosedPanelAreIgnored();
    void showHideActionFollowsPanel();
    void fullScreenClosesAndRestores_data();
    void fullScreenClosesAndRestores();
    void dockedTogglesFollowPanel_data();
    void dockedTogglesFollowPanel();
    void peekStripTracksOnlyWhenClosedAndIdle_data();
    void peekStripTracksOnlyWhenClosedAndIdle();
};

void CMainWindowPanelsTest::largestWidthFollowsWindow_data()
{
    QTest::addColumn<int>("windowWidth");
    QTest::addColumn<int>("largest");
    QTest::addColumn<bool>("fixed");
    // The largest width is a third of the window, held between 459 and 648. Here 1200 / 3 = 400 is
    // raised to 459, which is also the smallest width, so the panel cannot be resized and counts
    // as fixed.
    QTest::newRow("1200") << 1200 << 459 << true;
    QTest::newRow("1379") << 1379 << 459 << true;
    // The first window width that leaves any room: 1380 / 3 = 460, one pixel above the smallest.
    QTest::newRow("1380") << 1380 << 460 << false;
    QTest::newRow("1500") << 1500 << 500 << false;
    QTest::newRow("1944") << 1944 << 648 << false;
    // 2400 / 3 = 800 is cut to 648, the value already reached at 1944.
    QTest::newRow("2400") << 2400 << 648 << false;
}

void CMainWindowPanelsTest::largestWidthFollowsWindow()
{
    QFETCH(int, windowWidth);
    QFETCH(int, largest);
    QFETCH(bool, fixed);
    QCOMPARE(CMainWindowPanelManager::largestPanelWidth(windowWidth), largest);
    QCOMPARE(CMainWindowPanelManager::isPanelWidthFixed(windowWidth), fixed);
}

void CMainWindowPanelsTest::dragOnOpenPanel_data()
{
    // The press sets the reference point; the move's candidate width is the
    // panel width plus the distance moved to the left.
    QTest::addColumn<int>("pressDistance");
    QTest::addColumn<int>("moveDistance");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("remembered");
    // Candidate 500 - (500 - 300) = 300: too narrow to keep, but far enough from the edge to stay
    // open, so it goes to the smallest width and that is remembered.
    QTest::newRow("300 px from the edge snaps to 459") << 500 << 300 << 459 << 459;
    // Pressing at 501 makes the candidate 500 - (501 - 229) = 228, an even number; with a press at
    // 500 it would be 229 and the move would be dropped.
    QTest::newRow("229 px from the edge still snaps") << 501 << 229 << 459 << 459;
    // Candidate 200 closes the panel. The host is not asked to remember anything, so a width of 0
    // never replaces the stored one.
    QTest::newRow("200 px from the edge closes") << 500 << 200 << 0 << -1;
    // Candidate 500 - (501 - 300) = 299 is odd, so this move changes nothing and the panel stays
    // at 500.
    QTest::newRow("odd candidate at 300 px is dropped") << 501 << 300 << 500 << -1;
    QTest::newRow("odd candidate at 200 px is dropped") << 501 << 200 << 500 << -1;
    // Candidate 600 needs no snapping; the width comes from the splitter's own dragging, and the
    // host is not asked to remember it.
    QTest::newRow("far from the edge the splitter follows") << 500 << 600 << 600 << -1;
}

void CMainWindowPanelsTest::dragOnOpenPanel()
{
    QFETCH(int, pressDistance);
    QFETCH(int, moveDistance);
    QFETCH(int, width);
    QFETCH(int, remembered);
    PanelBench bench(500);
    // Guards the arithmetic of the rows, which all assume a start at exactly 500.
    QCOMPARE(bench.manager->settingsPaneWidth(), 500);
    bench.mouse(QEvent::MouseButtonPress, kRightEdge - pressDistance);
    bench.mouse(QEvent::MouseMove, kRightEdge - moveDistance);
    bench.runToEnd();
    QCOMPARE(bench.manager->settingsPaneWidth(), width);
    QCOMPARE(bench.manager->isOpened(), width > 0);
    QCOMPARE(bench.host.remembered, remembered);
}

void CMainWindowPanelsTest::moveOverClosedHandle_data()
{
    QTest::addColumn<int>("distance");
    QTest::addColumn<bool>("opens");
    QTest::newRow("249 px from the edge") << 249 << false;
    // The limit of 250 is inclusive, which is why the rows sit on both sides of it.
    QTest::newRow("250 px from the edge") << 250 << true;
    QTest::newRow("800 px from the edge") << 800 << true;
}

void CMainWindowPanelsTest::moveOverClosedHandle()
{
    QFETCH(int, distance);
    QFETCH(bool, opens);
    PanelBench bench(500);
    bench.manager->closePanel();
    bench.runToEnd();
    QCOMPARE(bench.manager->settingsPaneWidth(), 0);
    // Moves without a button: hovering over the handle is enough to open a closed panel, no press
    // is needed.
    bench.mouse(QEvent::MouseMove, kRightEdge - distance, false);
    bench.runToEnd();
    QCOMPARE(bench.manager->isOpened(), opens);
    // A closed panel opens at its open width, never by the dragged amount.
    QCOMPARE(bench.manager->settingsPaneWidth(), opens ? 500 : 0);
}

void CMainWindowPanelsTest::doubleClickResetsWidth()
{
    PanelBench bench(560);
    bench.mouse(QEvent::MouseButtonDblClick, kRightEdge - 560);
    // The width is unchanged right after the event, so the reset happens later, from the event
    // loop. QTRY_COMPARE keeps that loop running until 459 is reached, whereas runToEnd() could
    // return before a run has begun.
    QCOMPARE(bench.manager->settingsPaneWidth(), 560);
    QTRY_COMPARE(bench.manager->settingsPaneWidth(), 459);
    QCOMPARE(bench.host.remembered, 459);
    QCOMPARE(bench.host.lastFittedWidth, 459);
}

void CMainWindowPanelsTest::runsEndWithOneFinished_data()
{
    QTest::addColumn<bool>("startOpen");
    QTest::addColumn<QString>("request");
    QTest::addColumn<int>("width");
    // A request that has no distance to cover must still signal finished once, or code waiting for
    // the end of the run would wait forever.
    QTest::newRow("open an open panel") << true << "open" << 500;
    QTest::newRow("close a closed panel") << false << "close" << 0;
    QTest::newRow("open a closed panel") << false << "open" << 500;
    QTest::newRow("close an open panel") << true << "close" << 0;
    QTest::newRow("jump to another width") << true << "width 480" << 480;
    QTest::newRow("close at once") << true << "close at once" << 0;
}

void CMainWindowPanelsTest::runsEndWithOneFinished()
{
    QFETCH(bool, startOpen);
    QFETCH(QString, request);
    QFETCH(int, width);
    PanelBench bench(500);
    CSplitterAnimation* animation = bench.manager->animation();
    if (!startOpen) {
        bench.manager->closePanel();
        bench.runToEnd();
    }
    // Created after the preparatory closing, so that run is not counted, and before the request,
    // so a signal sent from within the call is.
    QSignalSpy finished(animation, &QAbstractAnimation::finished);
    if (request == QLatin1String("open"))
        animation->animateOpen();
    else if (request == QLatin1String("close"))
        animation->animateClose();
    else if (request == QLatin1String("width 480"))
        animation->animateToWidth(480);
    else
        animation->closeImmediately();
    bench.runToEnd();
    // One more pass of the event loop would show a late second signal.
    QTest::qWait(2 * kQuickRunMs);
    // Closing at once is not a run, so it signals nothing.
    QCOMPARE(finished.count(), request == QLatin1String("close at once") ? 0 : 1);
    QCOMPARE(bench.manager->settingsPaneWidth(), width);
    // The animation's own idea of the width must agree with the splitter's, and no transition flag
    // or disabled layout may be left behind by a run.
    QCOMPARE(animation->currentWidth(), width);
    QCOMPARE(animation->isOpened(), width > 0);
    QVERIFY(!animation->isInTransition());
    QVERIFY(bench.panel->layout()->isEnabled());
}

void CMainWindowPanelsTest::requestsAnswerWhetherTheyActed()
{
    PanelBench bench(500, 1500);
    // All three refuse an open panel, even though its 500 px differ from the default of 459: they
    // open, they do not resize.
    QVERIFY(!bench.manager->openPanel());
    QVERIFY(!bench.manager->openPanelToDefault());
    QVERIFY(!bench.manager->openPanelToMaximum());
    QCOMPARE(bench.manager->settingsPaneWidth(), 500);

    QVERIFY(bench.manager->closePanel());
    bench.runToEnd();
    QVERIFY(!bench.manager->closePanel());

    QVERIFY(bench.manager->openPanelToDefault());
    bench.runToEnd();
    QCOMPARE(bench.manager->settingsPaneWidth(), 459);

    bench.manager->closePanel();
    bench.runToEnd();
    // Resized while closed. The maximum is then worked out for the new window: 2400 / 3 = 800,
    // limited to 648.
    bench.window.resize(2400, 800);
    QVERIFY(bench.manager->openPanelToMaximum());
    bench.runToEnd();
    QCOMPARE(bench.manager->settingsPaneWidth(), 648);
    QCOMPARE(bench.manager->panelWidth(), 648);
}

void CMainWindowPanelsTest::widthRequestsBelowSmallestOrOnClosedPanelAreIgnored()
{
    PanelBench bench(500);
    // 458 is one pixel below the smallest width; 500 is refused because the panel already has it.
    // A refused request is not remembered, even with true as second argument.
    QVERIFY(!bench.manager->setSettingsPaneWidth(458, true));
    QVERIFY(!bench.manager->setSettingsPaneWidth(500, true));
    QCOMPARE(bench.host.remembered, -1);
    // An accepted width applies at once, without a run to wait for. With false as second argument
    // the host is not told to remember it.
    QVERIFY(bench.manager->setSettingsPaneWidth(470, false));
    QCOMPARE(bench.manager->settingsPaneWidth(), 470);
    QCOMPARE(bench.host.remembered, -1);
    bench.manager->closePanel();
    bench.runToEnd();
    QVERIFY(!bench.manager->setSettingsPaneWidth(520, true));
    QCOMPARE(bench.manager->settingsPaneWidth(), 0);
}

void CMainWindowPanelsTest::showHideActionFollowsPanel()
{
    PanelBench bench(500);
    const QString shortcut = QKeySequence(Qt::Key_Tab).toString(QKeySequence::NativeText);
    QCOMPARE(bench.showHide->text(), QStringLiteral("Hide controls"));
    // The space after the closing bracket is part of the expected tool tip.
    QCOMPARE(bench.showHide->toolTip(), QStringLiteral("Hide controls (%1) ").arg(shortcut));
    bench.showHide->trigger();
    bench.runToEnd();
    QCOMPARE(bench.manager->settingsPaneWidth(), 0);
    QCOMPARE(bench.showHide->text(), QStringLiteral("Show controls"));
    QCOMPARE(bench.showHide->toolTip(), QStringLiteral("Show controls (%1) ").arg(shortcut));
    // The host hears of the closing as a width of 0, and of the reopening as the full 500.
    QCOMPARE(bench.host.lastFittedWidth, 0);
    bench.showHide->trigger();
    bench.runToEnd();
    QCOMPARE(bench.manager->settingsPaneWidth(), 500);
    QCOMPARE(bench.showHide->text(), QStringLiteral("Hide controls"));
    QCOMPARE(bench.host.lastFittedWidth, 500);
    // The panel keeps a usable minimum after a run, and may grow to a third of the window.
    QCOMPARE(bench.panel->minimumWidth(), 459);
    QCOMPARE(bench.panel->maximumWidth(), 500);
}

void CMainWindowPanelsTest::fullScreenClosesAndRestores_data()
{
    QTest::addColumn<bool>("open");
    QTest::newRow("open panel") << true;
    QTest::newRow("closed panel") << false;
}

void CMainWindowPanelsTest::fullScreenClosesAndRestores()
{
    QFETCH(bool, open);
    PanelBench bench(540);
    if (!open) {
        bench.manager->closePanel();
        bench.runToEnd();
    }
    // Entering full screen closes the panel immediately, so the width is compared without waiting;
    // coming back may run, hence runToEnd() below.
    bench.manager->applyScreenMode(true);
    QCOMPARE(bench.manager->settingsPaneWidth(), 0);
    QVERIFY(!bench.manager->isOpened());
    bench.manager->applyScreenMode(false);
    bench.runToEnd();
    QCOMPARE(bench.manager->isOpened(), open);
    QCOMPARE(bench.manager->settingsPaneWidth(), open ? 540 : 0);
    // The open width outlasts both the closing and the change of mode. 540 is also above a third
    // of the window, so it is not cut to 500 on the way.
    QCOMPARE(bench.manager->animation()->openWidth(), 540);
}

void CMainWindowPanelsTest::dockedTogglesFollowPanel_data()
{
    QTest::addColumn<bool>("navigator");
    QTest::addColumn<bool>("panelOpen");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<bool>("moving");
    QTest::addColumn<int>("answer"); // -1: nothing done, else the widget's new visibility
    QTest::newRow("navigator shown on open panel") << true << true << false << false << 1;
    QTest::newRow("navigator hidden on open panel") << true << true << true << false << 0;
    QTest::newRow("histogram shown on open panel") << false << true << false << false << 1;
    QTest::newRow("histogram hidden on open panel") << false << true << true << false << 0;
    QTest::newRow("closed panel opens with it, stored off") << true << false << false << false << 1;
    // While the panel is closed the widget cannot be seen whatever is stored, so the toggle means
    // "show": it opens the panel and keeps the setting on instead of flipping it.
    QTest::newRow("closed panel opens with it, stored on") << false << false << true << false << 1;
    QTest::newRow("widget still moving") << true << true << false << true << -1;
}

void CMainWindowPanelsTest::dockedTogglesFollowPanel()
{
    QFETCH(bool, navigator);
    QFETCH(bool, panelOpen);
    QFETCH(bool, stored);
    QFETCH(bool, moving);
    QFETCH(int, answer);
    const QString key = QString::fromLatin1(navigator ? MainWindowSettingsKeys::kNavigatorVisible
                                                      : MainWindowSettingsKeys::kHistogramVisible);
    QOV_ztnv7::CSettings().setValue(key, stored);
    PanelBench bench(500);
    auto* toggle = new QAction(&bench.window);
    // The action joins the window after init() has run and is not handed to the manager; its
    // object name is the link between them.
    toggle->setObjectName(navigator ? QStringLiteral("actionNavigator") : QStringLiteral("actionShowHideHistogram"));
    if (!panelOpen) {
        bench.manager->closePanel();
        bench.runToEnd();
    }
    const QIcon before = toggle->icon();
    const auto result = bench.manager->toggleDockedPanel(navigator ? CMainWindowPanelManager::DockedPanel::Navigator
                                                                   : CMainWindowPanelManager::DockedPanel::Histogram,
                                                         moving);
    QCOMPARE(result.has_value(), answer >= 0);
    // When nothing is done, the setting must keep the value it had before the call.
    const bool expectedStored = answer >= 0 ? answer == 1 : stored;
    QCOMPARE(QOV_ztnv7::CSettings().value(key).toBool(), expectedStored);
    if (result)
        QCOMPARE(*result, answer == 1);
    // The toggle's icon changes only when something was done.
    QCOMPARE(toggle->icon().cacheKey() != before.cacheKey(), answer >= 0);
    bench.runToEnd();
    // Holds for every row: the panel was open from the start or the toggle opened it.
    QVERIFY(bench.manager->isOpened());
    QOV_ztnv7::CSettings().remove(key);
}

void CMainWindowPanelsTest::peekStripTracksOnlyWhenClosedAndIdle_data()
{
    QTest::addColumn<bool>("open");
    QTest::addColumn<bool>("correctionTool");
    QTest::addColumn<bool>("saving");
    QTest::addColumn<bool>("tracking");
    QTest::newRow("closed and idle") << false << false << false << true;
    QTest::newRow("open") << true << false << false << false;
    QTest::newRow("closed, correction tool") << false << true << false << false;
    // The host still reports saving after the finished call, so tracking must stay off: the
    // manager has to ask the host, not rely on the notification alone.
    QTest::newRow("closed, saving") << false << false << true << false;
}

void CMainWindowPanelsTest::peekStripTracksOnlyWhenClosedAndIdle()
{
    QFETCH(bool, open);
    QFETCH(bool, correctionTool);
    QFETCH(bool, saving);
    QFETCH(bool, tracking);
    PanelBench bench(500);
    if (!open) {
        bench.manager->closePanel();
        bench.runToEnd();
    }
    // Set after the panel has closed, so the flags can only affect the two saving notifications
    // below.
    bench.host.correctionTool = correctionTool;
    bench.host.saving = saving;
    bench.manager->onBackgroundSavingStarted();
    QVERIFY(!bench.manager->foldWidget()->hotZoneTracking());
    bench.manager->onBackgroundSavingFinished();
    QCOMPARE(bench.manager->foldWidget()->hotZoneTracking(), tracking);
    // Saving never moves the panel.
    QCOMPARE(bench.manager->settingsPaneWidth(), open ? 500 : 0);
}

// The class with Q_OBJECT is declared in a .cpp, so its moc output has to be included after it.
QOV_TEST_MAIN(CMainWindowPanelsTest)
#include "tst_mainWindowPanels.moc"
