/*
 * Checks the editor's tool bar in two parts: which buttons, captions and tool tips
 * CTopToolBarAreas builds for a launch mode, and how CTopToolBarStates moves the bar between
 * pinned, popped up and collapsed. ToolBarBench supplies a window with the named actions; the
 * state tests then call createStates(), which reads the stored visibility, so a test that needs a
 * certain start writes the setting first. The setting outlives a bench and is removed after every
 * test. Menu bar heights show the state: 12 when collapsed, 50 otherwise.
 */
#include <qovTestSupport.h>

#include <mainWindow/TopToolBar.h>
#include <mainWindow/TopToolBarAreas.h>
#include <mainWindow/TopToolBarStates.h>

#include <keys/settingsKeys.h>
#include <linkButtons/vq5ToolButton.h>
#include <previewViews/PopupWidgetToolButton.h>
#include <uiControls/WidgetAnimation.h>
#include <utilsDll/settings/settings.h>

#include <QAction>
#include <QLabel>
#include <QLayout>
#include <QSignalSpy>
#include <QVBoxLayout>

namespace {

// The names are the link to the code under test, which receives the window and not the actions.
// The last one, actionShowHideToolbar, drives the state tests and is not expected among the bar's
// buttons.
const QStringList kActionNames = {"actionSave",
                                  "actionSaveAs",
                                  "actionCreatePreset",
                                  "actionChangeView",
                                  "actionFit",
                                  "actionZoom_Default",
                                  "actionCrop",
                                  "actionRotateRight",
                                  "actionHorizon",
                                  "actionActionOpenPrevFile",
                                  "actionReturnToFileBrowser",
                                  "actionActionOpenNextFile",
                                  "actionShowHideAllPanels",
                                  "actionNavigator",
                                  "actionShowHideHistogram",
                                  "actionShowHideToolbar"};

const QString kToolBarKey = QString::fromLatin1(MainWindowSettingsKeys::kToolBarVisible);

// Answers the state object's questions from plain fields. A test may change them after
// createStates(), and the next request sees the new value.
class CToolBarHostFake : public ITopToolBarHost
{
public:
    bool isSnapshotPanelVisible() const override { return snapshots; }
    bool isFileBrowserPage() const override { return browser; }
    bool isInPopupToolBarZone(const QPoint&) const override { return pointerInZone; }

    bool snapshots = false;
    bool browser = false;
    bool pointerInZone = false;
};

// A window with the form's actions (each with a tool tip naming it), the
// editor's tool bar and the main menu bar.
struct ToolBarBench
{
    // Builds the widgets but no state object, so the tests of areas can fill the bar without any
    // show or hide logic at work.
    ToolBarBench()
    {
        for (const QString& name : kActionNames) {
            auto* action = new QAction(name, &window);
            action->setObjectName(name);
            // A tool tip equal to the name lets a test see exactly what build() has appended to it
            // or put in its place.
            action->setToolTip(name);
        }
        auto* layout = new QVBoxLayout(&window);
        menuBar = new CTopToolBar;
        bar = new QWidget;
        bar->setObjectName(QStringLiteral("widgetToolBar"));
        bottomBar = new QWidget;
        layout->addWidget(menuBar);
        layout->addWidget(bar);
        // The stretching widget takes the spare height, so the bars above and below it are not
        // pulled taller by the layout.
        layout->addWidget(new QWidget, 1);
        layout->addWidget(bottomBar);
        window.resize(1400, 900);
    }

    QAction* action(const QString& name) const { return window.findChild<QAction*>(name); }

    // Call this after the stored visibility has been written, since the starting situation comes
    // from it: pinned for true or no entry, collapsed for false.
    void createStates()
    {
        states = new CTopToolBarStates(&window, bar, menuBar, bottomBar, false, &host);
        states->toolBarAnimation()->setDuration(20);
        states->popupToolBarAnimation()->setDuration(20);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    // Returns at once when nothing is running; waiting for a finished signal that never comes
    // would fail after 5 seconds.
    static void runToEnd(QAbstractAnimation* animation)
    {
        if (animation->state() == QAbstractAnimation::Running) {
            QSignalSpy finished(animation, &QAbstractAnimation::finished);
            QVERIFY(finished.wait(5000));
        }
    }

    QWidget window;
    CTopToolBar* menuBar = nullptr;
    QWidget* bar = nullptr;
    QWidget* bottomBar = nullptr;
    CToolBarHostFake host;
    CTopToolBarStates* states = nullptr;
};

// The bound actions of the bar's buttons, left to right.
QStringList buttonActions(QWidget* bar)
{
    QStringList names;
    QWidget* contents = bar->findChild<QWidget*>(QStringLiteral("mainPopupToolbarContentsWidget"));
    // A missing contents widget gives an empty list instead of a crash, and the comparison in the
    // test then reports it.
    for (int i = 0; contents && i < contents->layout()->count(); ++i) {
        // Layout items that are spacers have no widget, and separators or captions are no buttons;
        // for both the cast gives null and the item is passed over.
        auto* button = qobject_cast<CVQ5ToolButton*>(contents->layout()->itemAt(i)->widget());
        if (button && button->defaultAction())
            names << button->defaultAction()->objectName();
    }
    return names;
}

QStringList captionNames(const TopToolBarContents& contents)
{
    QStringList names;
    for (QLabel* caption : contents.captions)
        names << caption->objectName();
    return names;
}

} // namespace

// Test data columns are stored as QVariant, so the two enums have to be known as meta types.
Q_DECLARE_METATYPE(LaunchMode)
Q_DECLARE_METATYPE(CTopToolBarStates::Situation)

class CMainWindowTopToolBarTest : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void areasFollowLaunchMode_data();
    void areasFollowLaunchMode();
    void toolTipsNameTheirKeys_data();
    void toolTipsNameTheirKeys();
    void captionsNeedAWideBar_data();
    void captionsNeedAWideBar();
    void toggleMovesBetweenSituations_data();
    void toggleMovesBetweenSituations();
    void popupBecomesPinnedWithoutRun();
    void toggleDuringRunDoesNothing();
    void closingMenuFoldsOnlyPopUp_data();
    void closingMenuFoldsOnlyPopUp();
    void fullScreenCollapsesWithoutStoring();
    void collapsedBarShowsLowerPartOfGrip();
};

// Qt Test runs this after every test function and every data row, also after a failed one, so a
// stored visibility cannot decide the start of the next test.
void CMainWindowTopToolBarTest::cleanup()
{
    QOV_ztnv7::CSettings().remove(kToolBarKey);
}

void CMainWindowTopToolBarTest::areasFollowLaunchMode_data()
{
    QTest::addColumn<LaunchMode>("mode");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QStringList>("captions");
    const QStringList zoom = {"actionChangeView", "actionFit", "actionZoom_Default"};
    const QStringList modify = {"actionCrop", "actionRotateRight", "actionHorizon"};
    const QStringList browse = {"actionActionOpenPrevFile", "actionReturnToFileBrowser", "actionActionOpenNextFile"};
    const QStringList display = {"actionShowHideAllPanels", "actionNavigator", "actionShowHideHistogram"};
    // Save As, presets and all four further groups: 2 + 3 + 3 + 3 + 3 = 14 buttons.
    const QStringList standaloneButtons = QStringList{"actionSaveAs", "actionCreatePreset"} + zoom + modify + browse
                                          + display;
    const QStringList allCaptions = {"saveLabel", "zoomBtnLabel", "modifyLabel", "browseLabel", "displayLabel"};
    QTest::newRow("stand-alone") << LaunchMode::Standalone << standaloneButtons << allCaptions;
    // A module without rules of its own gets the stand-alone bar.
    QTest::newRow("other module") << LaunchMode::UnknownModule << standaloneButtons << allCaptions;
    // As a plug-in here the bar has Save in place of Save As and neither the modify nor the browse
    // group: 2 + 3 + 3 = 8 buttons. A group that is left out takes its caption with it.
    QTest::newRow("photoshop") << LaunchMode::Photoshop
                               << QStringList{"actionSave", "actionCreatePreset"} + zoom + display
                               << QStringList{"saveLabel", "zoomBtnLabel", "displayLabel"};
    // Differs from the Photoshop row by the modify group, which makes 11 buttons; browsing is
    // missing here too.
    QTest::newRow("lightroom") << LaunchMode::Lightroom
                               << QStringList{"actionSave", "actionCreatePreset"} + zoom + modify + display
                               << QStringList{"saveLabel", "zoomBtnLabel", "modifyLabel", "displayLabel"};
}

void CMainWindowTopToolBarTest::areasFollowLaunchMode()
{
    QFETCH(LaunchMode, mode);
    QFETCH(QStringList, buttons);
    QFETCH(QStringList, captions);
    ToolBarBench bench;
    QWidget navigatorPopup(&bench.window);
    QWidget histogramPopup(&bench.window);
    const TopToolBarContents contents =
        CTopToolBarAreas::build({&bench.window, bench.bar, mode, nullptr, &navigatorPopup, &histogramPopup});
    QCOMPARE(buttonActions(bench.bar), buttons);
    QCOMPARE(captionNames(contents), captions);
    // Checked first because the next line dereferences the pointer.
    QVERIFY(contents.navigatorButton);
    // The button's name is its action's name plus "Widget", so looking up either name in the
    // window finds one object and not the other.
    QCOMPARE(contents.navigatorButton->objectName(), QStringLiteral("actionNavigatorWidget"));
    QCOMPARE(contents.histogramButton->objectName(), QStringLiteral("actionShowHideHistogramWidget"));
}

void CMainWindowTopToolBarTest::toolTipsNameTheirKeys_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("toolTip");
    // Key names differ between platforms, so the expected text is produced by the same Qt
    // conversion instead of being written out.
    const auto key = [](QKeyCombination combination) {
        return QKeySequence(combination).toString(QKeySequence::NativeText);
    };
    QTest::newRow("change view") << "actionChangeView"
                                 << "actionChangeView (V)";
    QTest::newRow("fit") << "actionFit"
                         << "actionFit (F3)";
    QTest::newRow("actual pixels") << "actionZoom_Default"
                                   << "actionZoom_Default (F4)";
    QTest::newRow("previous file") << "actionActionOpenPrevFile"
                                   << QStringLiteral("actionActionOpenPrevFile (%1)").arg(key(Qt::CTRL | Qt::Key_Left));
    QTest::newRow("back to browser") << "actionReturnToFileBrowser"
                                     << QStringLiteral("actionReturnToFileBrowser (%1)").arg(key(Qt::CTRL | Qt::Key_W));
    // The navigator and histogram actions get a tool tip of their own that already holds the key;
    // the text the bench gave them is gone.
    QTest::newRow("navigator") << "actionNavigator"
                               << "Navigator (N)";
    QTest::newRow("histogram") << "actionShowHideHistogram"
                               << "HISTOGRAM (H)";
    // An action without a key must keep its tool tip as it was, without empty brackets.
    QTest::newRow("no key, no suffix") << "actionCrop"
                                       << "actionCrop";
}

void CMainWindowTopToolBarTest::toolTipsNameTheirKeys()
{
    QFETCH(QString, action);
    QFETCH(QString, toolTip);
    ToolBarBench bench;
    QWidget navigatorPopup(&bench.window);
    QWidget histogramPopup(&bench.window);
    // The navigator's own key is already in its tool tip; it is not added twice.
    bench.action("actionNavigator")->setShortcut(QKeySequence(Qt::Key_N));
    CTopToolBarAreas::build(
        {&bench.window, bench.bar, LaunchMode::Standalone, nullptr, &navigatorPopup, &histogramPopup});
    QCOMPARE(bench.action(action)->toolTip(), toolTip);
}

void CMainWindowTopToolBarTest::captionsNeedAWideBar_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("shown");
    // The limit is exclusive: at 1200 the captions are still hidden, one pixel more shows them.
    QTest::newRow("1200") << 1200 << false;
    QTest::newRow("1201") << 1201 << true;
    QTest::newRow("1920") << 1920 << true;
}

void CMainWindowTopToolBarTest::captionsNeedAWideBar()
{
    QFETCH(int, width);
    QFETCH(bool, shown);
    ToolBarBench bench;
    const TopToolBarContents contents = CTopToolBarAreas::build({&bench.window, bench.bar, LaunchMode::Standalone});
    // isVisible() is true only when all parents are shown as well, so without this the rows that
    // expect visible captions would fail.
    bench.window.show();
    // The width is passed in, so the window's own 1400 px have no influence on the result.
    CTopToolBarAreas::fitCaptions(contents.captions, width);
    // Without captions the loop below would check nothing and pass.
    QVERIFY(!contents.captions.isEmpty());
    for (QLabel* caption : contents.captions)
        QCOMPARE(caption->isVisible(), shown);
}

void CMainWindowTopToolBarTest::toggleMovesBetweenSituations_data()
{
    QTest::addColumn<bool>("startVisible");
    QTest::addColumn<bool>("pointerInZone");
    QTest::addColumn<CTopToolBarStates::Situation>("situation");
    QTest::addColumn<bool>("barShown");
    QTest::addColumn<int>("menuHeight");
    QTest::addColumn<QString>("actionText");
    using S = CTopToolBarStates::Situation;
    // The action's text names what the next trigger will do, so a collapsed bar offers "Show
    // toolbar".
    QTest::newRow("pinned collapses") << true << false << S::Collapsed << false << 12 << "Show toolbar";
    // The bar lies over the main menu bar, which keeps its height while the bar is out.
    QTest::newRow("pinned under the pointer pops up") << true << true << S::PopUp << true << 50 << "Show toolbar";
    QTest::newRow("collapsed is pinned") << false << false << S::Pinned << true << 50 << "Hide toolbar";
}

void CMainWindowTopToolBarTest::toggleMovesBetweenSituations()
{
    QFETCH(bool, startVisible);
    QFETCH(bool, pointerInZone);
    QFETCH(CTopToolBarStates::Situation, situation);
    QFETCH(bool, barShown);
    QFETCH(int, menuHeight);
    QFETCH(QString, actionText);
    QOV_ztnv7::CSettings().setValue(kToolBarKey, startVisible);
    ToolBarBench bench;
    bench.createStates();
    // Confirms that the setting written above decided the start, before the toggle is tried.
    QCOMPARE(bench.states->situation(),
             startVisible ? CTopToolBarStates::Situation::Pinned : CTopToolBarStates::Situation::Collapsed);
    // Set just before the trigger, as the pointer's position matters at the moment of toggling.
    bench.host.pointerInZone = pointerInZone;
    bench.action("actionShowHideToolbar")->trigger();
    ToolBarBench::runToEnd(bench.states->toolBarAnimation());
    QCOMPARE(bench.states->situation(), situation);
    QCOMPARE(bench.bar->isVisible(), barShown);
    QVERIFY(bench.menuBar->isVisible());
    QCOMPARE(bench.menuBar->height(), menuHeight);
    QCOMPARE(bench.action("actionShowHideToolbar")->text(), actionText);
    // The stored value follows pinning, not what is on the screen: in the pop-up row the bar is
    // visible while false is stored.
    QCOMPARE(QOV_ztnv7::CSettings().value(kToolBarKey).toBool(), !startVisible);
}

void CMainWindowTopToolBarTest::popupBecomesPinnedWithoutRun()
{
    QOV_ztnv7::CSettings().setValue(kToolBarKey, false);
    ToolBarBench bench;
    bench.createStates();
    // Starts from collapsed, so the pop-up needs a run; the wait makes sure the bar is fully out
    // before it is pinned.
    bench.states->showPopupToolbar(true);
    ToolBarBench::runToEnd(bench.states->popupToolBarAnimation());
    QCOMPARE(bench.states->situation(), CTopToolBarStates::Situation::PopUp);
    QVERIFY(bench.bar->isVisible());
    bench.action("actionShowHideToolbar")->trigger();
    // The bar is already in its place, so pinning changes the situation at once; it is checked
    // directly after the trigger, with no event loop in between.
    QVERIFY(!bench.states->toolBarAnimation()->isRunning());
    QCOMPARE(bench.states->situation(), CTopToolBarStates::Situation::Pinned);
    QVERIFY(bench.bar->isVisible());
    QCOMPARE(bench.bar->height(), 50);
    QCOMPARE(bench.menuBar->height(), 50);
    // A pinned bar has no pop-up to show or hide.
    bench.states->showPopupToolbar(false);
    QVERIFY(!bench.states->popupToolBarAnimation()->isRunning());
}

void CMainWindowTopToolBarTest::toggleDuringRunDoesNothing()
{
    ToolBarBench bench;
    bench.createStates();
    // Long enough that the second trigger is certain to fall into the first run.
    bench.states->toolBarAnimation()->setDuration(2000);
    QAction* toggle = bench.action("actionShowHideToolbar");
    toggle->trigger();
    QVERIFY(bench.states->toolBarAnimation()->isRunning());
    toggle->trigger();
    // Had the second trigger counted, the bar would be visible again and the setting back to true;
    // all three checks show the result of the first one.
    QVERIFY(!bench.states->isToolBarVisible());
    QCOMPARE(toggle->text(), QStringLiteral("Show toolbar"));
    QCOMPARE(QOV_ztnv7::CSettings().value(kToolBarKey).toBool(), false);
}

void CMainWindowTopToolBarTest::closingMenuFoldsOnlyPopUp_data()
{
    QTest::addColumn<bool>("pinned");
    QTest::addColumn<CTopToolBarStates::Situation>("situation");
    QTest::addColumn<bool>("barShown");
    // The expected end is collapsed and not pinned, since the menu had only brought the bar out
    // for a while.
    QTest::newRow("pop-up slides back") << false << CTopToolBarStates::Situation::Collapsed << false;
    QTest::newRow("pinned bar stays") << true << CTopToolBarStates::Situation::Pinned << true;
}

void CMainWindowTopToolBarTest::closingMenuFoldsOnlyPopUp()
{
    QFETCH(bool, pinned);
    QFETCH(CTopToolBarStates::Situation, situation);
    QFETCH(bool, barShown);
    QOV_ztnv7::CSettings().setValue(kToolBarKey, pinned);
    ToolBarBench bench;
    bench.createStates();
    // For a pinned bar this request changes nothing, so the wait below returns at once and the row
    // checks that closing the menu leaves the bar alone.
    bench.states->showPopupToolbar(true);
    ToolBarBench::runToEnd(bench.states->popupToolBarAnimation());
    bench.states->onMainMenuClosed();
    ToolBarBench::runToEnd(bench.states->popupToolBarAnimation());
    QCOMPARE(bench.states->situation(), situation);
    QCOMPARE(bench.bar->isVisible(), barShown);
    QVERIFY(bench.menuBar->isVisible());
}

void CMainWindowTopToolBarTest::fullScreenCollapsesWithoutStoring()
{
    ToolBarBench bench;
    bench.createStates();
    QAction* toggle = bench.action("actionShowHideToolbar");
    // No setting is stored at this point, so the bar starts pinned. Entering full screen takes
    // effect immediately; the checks follow without waiting for a run.
    bench.states->updateToolBarForScreenMode(true);
    QCOMPARE(bench.states->situation(), CTopToolBarStates::Situation::Collapsed);
    QVERIFY(!bench.bar->isVisible());
    QCOMPARE(bench.menuBar->height(), 12);
    QCOMPARE(toggle->text(), QStringLiteral("Show toolbar"));
    // The setting must stay absent, not merely false: a stored false would leave the bar collapsed
    // at the next start.
    QVERIFY(!QOV_ztnv7::CSettings().contains(kToolBarKey));

    // Showing the bar in full screen is not stored either.
    toggle->trigger();
    ToolBarBench::runToEnd(bench.states->toolBarAnimation());
    QVERIFY(bench.bar->isVisible());
    QVERIFY(!QOV_ztnv7::CSettings().contains(kToolBarKey));
    // The second trigger hides the bar again, so that it is collapsed when full screen ends and
    // the pinned state below can only come from being restored.
    toggle->trigger();
    ToolBarBench::runToEnd(bench.states->toolBarAnimation());

    bench.states->updateToolBarForScreenMode(false);
    QCOMPARE(bench.states->situation(), CTopToolBarStates::Situation::Pinned);
    QVERIFY(bench.bar->isVisible());
    QCOMPARE(bench.menuBar->height(), 50);
    QCOMPARE(toggle->text(), QStringLiteral("Hide toolbar"));
}

void CMainWindowTopToolBarTest::collapsedBarShowsLowerPartOfGrip()
{
    CTopToolBar bar;
    bar.setStyleSheet(QStringLiteral("QToolBar { background: black; border: none; }"));
    // 12 is the height the menu bar has when collapsed, too low for the whole grip, so part of it
    // is cut off.
    bar.resize(300, 12);
    QImage image(bar.size(), QImage::Format_ARGB32);
    // A new QImage has undefined contents; without the fill, stray pixels could be counted as
    // bright.
    image.fill(Qt::black);
    bar.render(&image);
    // The rectangle depends on the bar's width, so it is asked for with the same width that was
    // rendered.
    const QRect grip = CTopToolBar::gripRect(bar.width());
    int inside = 0;
    int outside = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Bar and image are black, so whatever reaches a grey value of 40 was drawn as part of
            // the grip; fainter edge pixels are ignored.
            if (qGray(image.pixel(x, y)) < 40)
                continue;
            (grip.contains(x, y) ? inside : outside) += 1;
        }
    }
    // Something has to be drawn inside the grip, otherwise an empty picture would also satisfy the
    // check for nothing outside.
    QVERIFY(inside > 0);
    QCOMPARE(outside, 0);
    // The dots' centres lie at y = 3.5 of the grip's 7 rows, centred in its 27 rows: below y = 4 of the bar.
    QVERIFY(qGray(image.pixel(grip.center().x(), 0)) < 40);
}

QOV_TEST_MAIN(CMainWindowTopToolBarTest)
#include "tst_mainWindowTopToolBar.moc"
