// The window's actions, shortcuts and texts in each launch mode, the
// preview's context menu, the style sheet reload and the layout kept
// between runs.

#include "testApplication.h"
#include <programWindow.h>

#include <previewViews/SplittedPicture.h>
#include <snapshot/SnapshotButton.h>

#include <QFile>
#include <QGraphicsView>
#include <QMessageBox>
#include <QSplitter>
#include <QTimer>
#include <QMenu>
#include <QMenuBar>

namespace {

using CModeApplication = WindowTest::CTestApplication;

// Every window in these tests lives under this one application object, so a mode set on it stays
// in force until makeWindow sets the next one.
CModeApplication& application()
{
    return CModeApplication::instance();
}

using QovTest::windowAction;

// Joins an action's shortcuts into one string, in their stored order, so a table row can state
// them as plain text. Portable text keeps the strings the same on every platform and in every
// language. Redo, for example, gives "Ctrl+Y|Ctrl+Shift+Z", and an action without shortcuts gives
// an empty string.
QString keys(const QAction* action)
{
    QStringList list;
    for (const QKeySequence& key : action->shortcuts())
        list << key.toString(QKeySequence::PortableText);
    return list.join(QLatin1Char('|'));
}

} // namespace

// Each test builds its own window on one shared program session, and Qt Test feeds a test from the
// slot of the same name ending in _data. The settings store outlives the windows, so the tests
// that depend on a stored layout write the keys they need before building a window.
class CMainWindowActionsTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void actionsFollowTheLaunchMode_data();
    void actionsFollowTheLaunchMode();
    void formTextsAndShortcuts_data();
    void formTextsAndShortcuts();
    void presetColumnsActionNamesTheOtherLayout();
    void previewContextMenuFollowsTheLaunchMode_data();
    void previewContextMenuFollowsTheLaunchMode();
    void everyPreviewViewOpensTheContextMenu();
    void styleSheetReloadReportsAMissingCustomFile();
    void layoutIsKeptBetweenRuns_data();
    void layoutIsKeptBetweenRuns();
    void fullScreenFoldsThePanelAndRestoresIt_data();
    void fullScreenFoldsThePanelAndRestoresIt();
    void panelFollowsTheWindowWidth_data();
    void panelFollowsTheWindowWidth();

private:
    // The caller owns the window. It runs on the session's engine, so it must be gone before
    // cleanupTestCase stops the session; the tests ensure this by holding it in a local variable.
    std::unique_ptr<CMainWindow> makeWindow(LaunchMode mode);
    // A stand-alone window 1500 pixels wide whose panel opened at the width
    // the user left it at, `panel`; null when it did not.
    std::unique_ptr<CMainWindow> showWindowWithPanel(int panel);
    // Started once before the first test and stopped after the last, not once per window.
    QovTest::CProgramSession m_session;
};

void CMainWindowActionsTest::initTestCase()
{
    // A failure here makes Qt Test skip the test functions, so none of them builds a window on a
    // session that did not start.
    QVERIFY(m_session.startProgram());
}

void CMainWindowActionsTest::cleanupTestCase()
{
    m_session.stop();
}

std::unique_ptr<CMainWindow> CMainWindowActionsTest::makeWindow(LaunchMode mode)
{
    // The mode is not an argument of the window's constructor. It travels through the application
    // object, so it has to be set before the window is built.
    application().mode = mode;
    return std::make_unique<CMainWindow>(m_session.engine.get(), CMainWindowOptions());
}

std::unique_ptr<CMainWindow> CMainWindowActionsTest::showWindowWithPanel(int panel)
{
    QOV_ztnv7::CSettings settings;
    // Both keys are written before the window exists. Emptying the saved splitter state keeps a
    // layout stored by an earlier test from competing with the width asked for here.
    settings.setValue(QStringLiteral("mw.settings_panel_size2"), QByteArray());
    settings.setValue(QStringLiteral("mw.settings_panel_width"), panel);
    auto window = makeWindow(LaunchMode::Standalone);
    window->resize(1500, 900);
    window->show();
    auto* splitter = window->findChild<QSplitter*>(QStringLiteral("splitterSettings"));
    // The panel is section 1 of the splitter and may reach its width only after the window is
    // shown, so the sizes are polled for up to five seconds. QVERIFY cannot be used in a function
    // that returns a value, hence the null result, which callers must check before using the
    // window.
    if (!QTest::qWaitForWindowExposed(window.get())
        || !QTest::qWaitFor([splitter, panel] { return splitter->sizes().value(1) == panel; }, 5000))
        return nullptr;
    return window;
}

void CMainWindowActionsTest::actionsFollowTheLaunchMode_data()
{
    // The mode is carried as an int, so LaunchMode needs no meta-type registration; the test casts
    // it back.
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("openVisible"); // Open, Open folder, Save As, Close, Batch
    QTest::addColumn<QString>("saveKeys");
    QTest::addColumn<QString>("saveAsKeys");
    QTest::addColumn<QString>("rotateKeys");
    QTest::addColumn<QString>("cropKeys");
    QTest::addColumn<bool>("rotateInEditMenu");
    QTest::addColumn<bool>("strip"); // the preset list takes clicks
    QTest::addColumn<bool>("recentVisible");

    QTest::newRow("stand-alone") << int(LaunchMode::Standalone) << true << "Ctrl+S"
                                 << "Ctrl+Alt+S"
                                 << "Ctrl+R"
                                 << "C" << true << true << true;
    QTest::newRow("other module") << int(LaunchMode::UnknownModule) << true << "Ctrl+S"
                                  << "Ctrl+Alt+S"
                                  << "Ctrl+R"
                                  << "C" << true << true << true;
    // Here Save takes Ctrl+Alt+S, the key that belongs to Save As in the stand-alone rows. Save As
    // has no key in this mode, so the two actions never compete for it.
    QTest::newRow("Photoshop") << int(LaunchMode::Photoshop) << false << "Ctrl+Alt+S"
                               << ""
                               << ""
                               << "" << false << false << false;
    // Shares the save keys and hidden file actions of the row above, but keeps rotation, crop and
    // the preset list. The recent lists stay hidden although the preset list is enabled, which is
    // why the two have separate columns.
    QTest::newRow("Lightroom") << int(LaunchMode::Lightroom) << false << "Ctrl+Alt+S"
                               << ""
                               << "Ctrl+R"
                               << "C" << true << true << false;
}

void CMainWindowActionsTest::actionsFollowTheLaunchMode()
{
    QFETCH(int, mode);
    QFETCH(bool, openVisible);
    QFETCH(QString, saveKeys);
    QFETCH(QString, saveAsKeys);
    QFETCH(QString, rotateKeys);
    QFETCH(QString, cropKeys);
    QFETCH(bool, rotateInEditMenu);
    QFETCH(bool, strip);
    QFETCH(bool, recentVisible);
    const auto window = makeWindow(LaunchMode(mode));
    const auto action = [&window](const char* name) { return windowAction(*window, name); };
    // An action's isVisible is its own flag and does not depend on the window being on screen, so
    // the window is never shown here. The message names the action that broke the loop.
    for (const char* name : {"actionOpen", "actionOpen_folder", "actionSaveAs", "actionClose", "actionBatchProcessing"})
        QVERIFY2(action(name)->isVisible() == openVisible, name);
    QCOMPARE(keys(action("actionSave")), saveKeys);
    QCOMPARE(keys(action("actionSaveAs")), saveAsKeys);
    QCOMPARE(keys(action("actionRotateRight")), rotateKeys);
    QCOMPARE(keys(action("actionCrop")), cropKeys);
    const auto* editMenu = window->findChild<QMenu*>(QStringLiteral("menuEdit"));
    QVERIFY(editMenu);
    // Membership is compared by pointer: the menu must hold the very action whose shortcuts were
    // checked above, not another one with the same text.
    QCOMPARE(editMenu->actions().contains(action("actionRotateRight")), rotateInEditMenu);
    QCOMPARE(window->filmWidget()->isEnabled(), strip);
    QCOMPARE(action("actionRecent_images")->isVisible(), recentVisible);
    QCOMPARE(action("actionRecent_folders")->isVisible(), recentVisible);
    // Without a photo nothing can be saved, closed or turned.
    for (const char* name : {"actionSave", "actionSaveAs", "actionClose", "actionRotateRight"})
        QVERIFY2(!action(name)->isEnabled(), name);
    QCOMPARE(window->windowTitle(), QStringLiteral("Qov Tintora 7"));
}

void CMainWindowActionsTest::formTextsAndShortcuts_data()
{
    // The action column holds object names, which the test looks up with findChild.
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shortcuts");
    QTest::newRow("open") << "actionOpen"
                          << "Open..."
                          << "Ctrl+O";
    // The English wording of the form's texts (the window's translation).
    QTest::newRow("save") << "actionSave"
                          << "Save image"
                          << "Ctrl+S";
    QTest::newRow("save as") << "actionSaveAs"
                             << "Save image as..."
                             << "Ctrl+Alt+S";
    // Two shortcuts, Ctrl with plus and Ctrl with equals, separated by the bar that keys()
    // inserts. The order counts, because the joined strings are compared whole.
    QTest::newRow("zoom in") << "actionZoomPlus"
                             << "Zoom +"
                             << "Ctrl++|Ctrl+=";
    QTest::newRow("zoom out") << "actionZoomMinus"
                              << "Zoom -"
                              << "Ctrl+-";
    QTest::newRow("undo") << "actionUndo"
                          << "Undo"
                          << "Ctrl+Z";
    // Beside Ctrl+Y the desktop's own redo key.
    QTest::newRow("redo") << "actionRedo"
                          << "Redo"
                          << "Ctrl+Y|Ctrl+Shift+Z";
    QTest::newRow("close") << "actionClose"
                           << "Close"
                           << "Ctrl+W";
    QTest::newRow("preferences") << "actionView_Settings"
                                 << "Preferences"
                                 << "Ctrl+Shift+P";
    QTest::newRow("full screen") << "actionFullScreen"
                                 << "Full screen"
                                 << "F11";
    QTest::newRow("hide controls") << "actionShowHideAllPanels"
                                   << "Hide controls"
                                   << "P";
    QTest::newRow("fold palettes") << "actionFoldPalettes"
                                   << "Fold/unfold palettes"
                                   << "Ctrl+F";
    QTest::newRow("create preset") << "actionCreatePreset"
                                   << "Create a preset using current settings"
                                   << "Ctrl+Shift+S";
    // An empty shortcut column also skips the check that the window carries the action, since
    // there is no key to keep alive.
    QTest::newRow("recent") << "actionRecent_images"
                            << "Open recent file..."
                            << "";
    // The main menu gives Exit the system's close-window key.
    QTest::newRow("exit") << "actionExit"
                          << "Exit"
                          << "Alt+F4";
}

void CMainWindowActionsTest::formTextsAndShortcuts()
{
    QFETCH(QString, action);
    QFETCH(QString, text);
    QFETCH(QString, shortcuts);
    const auto window = makeWindow(LaunchMode::Standalone);
    // findChild searches all descendants by object name and returns null when the name is gone, so
    // a renamed action fails at the check below instead of crashing.
    const auto* found = window->findChild<QAction*>(action);
    QVERIFY(found);
    QCOMPARE(found->text(), text);
    QCOMPARE(keys(found), shortcuts);
    // Shortcuts work with the menu bar hidden: the window carries the action.
    if (!shortcuts.isEmpty())
        QVERIFY2(window->actions().contains(found), qPrintable(action));
    const auto* menuBar = window->findChild<QMenuBar*>(QStringLiteral("menuBar"));
    QVERIFY(menuBar && !menuBar->isVisible());
}

void CMainWindowActionsTest::presetColumnsActionNamesTheOtherLayout()
{
    const auto window = makeWindow(LaunchMode::Standalone);
    QAction* columns = windowAction(*window, "actionDisplayPresetsColumns");
    // The starting layout is read, not assumed, so the test holds whichever one the window opens
    // with. Starting with two columns, the text offers 1 column; after the trigger there is one
    // column and the text offers 2.
    const bool twoColumns = window->isSideBarIn2Columns();
    QCOMPARE(columns->text(), twoColumns ? QStringLiteral("Display presets on 1 column")
                                         : QStringLiteral("Display presets on 2 columns"));
    // trigger() runs directly connected slots before it returns, so the new layout and text are
    // checked at once without waiting.
    columns->trigger();
    QCOMPARE(window->isSideBarIn2Columns(), !twoColumns);
    QCOMPARE(columns->text(), twoColumns ? QStringLiteral("Display presets on 2 columns")
                                         : QStringLiteral("Display presets on 1 column"));
    // The tool tip of the preset creation names its shortcut.
    QCOMPARE(windowAction(*window, "actionCreatePreset")->toolTip(),
             QStringLiteral("Create a preset using current settings (%1)")
                 .arg(QKeySequence(QStringLiteral("Ctrl+Shift+S")).toString(QKeySequence::NativeText)));
}

void CMainWindowActionsTest::previewContextMenuFollowsTheLaunchMode_data()
{
    QTest::addColumn<int>("mode");
    // The form's action names; "-" a separator, "take" the take-snapshot command.
    QTest::addColumn<QStringList>("entries");
    // The entries common to all modes, in menu order.
    const QStringList own{QStringLiteral("actionCreatePreset"), QStringLiteral("take"),
                          QStringLiteral("actionResetImageSettings")};
    // Six entries in all: two file commands and a separator come before the three shared ones. The
    // hosted modes get neither the file commands nor the separator.
    const QStringList standAlone =
        QStringList{QStringLiteral("actionSaveAs"), QStringLiteral("actionPrint"), QStringLiteral("-")} + own;
    QTest::newRow("stand-alone") << int(LaunchMode::Standalone) << standAlone;
    QTest::newRow("other module") << int(LaunchMode::UnknownModule) << standAlone;
    QTest::newRow("Photoshop") << int(LaunchMode::Photoshop) << own;
    QTest::newRow("Lightroom") << int(LaunchMode::Lightroom) << own;
}

void CMainWindowActionsTest::previewContextMenuFollowsTheLaunchMode()
{
    QFETCH(int, mode);
    QFETCH(QStringList, entries);
    const auto window = makeWindow(LaunchMode(mode));
    QStringList shown;
    // Turns the menu into a list of names in its own order, so a moved, added or lost entry fails
    // the single comparison below and the output shows both lists.
    for (const QAction* action : window->previewContextMenu()->actions()) {
        // Separators are tested first, since they are actions too and would otherwise be listed by
        // object name.
        if (action->isSeparator())
            shown << QStringLiteral("-");
        else if (action == window->snapshotButton()->takeSnapshotAction())
            shown << QStringLiteral("take");
        else
            shown << action->objectName();
    }
    QCOMPARE(shown, entries);
    // Listed, but hidden: no print manager program stands beside the tests.
    QVERIFY(!window->findChild<QAction*>(QStringLiteral("actionPrint"))->isVisible());
    // One menu for every view.
    QCOMPARE(window->previewContextMenu(), window->previewContextMenu());
}

void CMainWindowActionsTest::everyPreviewViewOpensTheContextMenu()
{
    const auto window = makeWindow(LaunchMode::Standalone);
    window->resize(1200, 800);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    const auto* split = window->findChild<CSplittedPicture*>(QStringLiteral("splittedPicture"));
    // Three graphics views and the splitter between the doubled ones are gathered as plain
    // widgets, because the test needs only the context menu signal they share.
    const QList<QWidget*> views = {window->findChild<QGraphicsView*>(QStringLiteral("graphicsViewSingle")),
                                   window->findChild<QGraphicsView*>(QStringLiteral("graphicsViewDoubledBefore")),
                                   window->findChild<QGraphicsView*>(QStringLiteral("graphicsViewDoubledAfter")),
                                   split->splitter()};
    for (QWidget* view : views) {
        QVERIFY(view);
        QMenu* menu = window->previewContextMenu();
        bool opened = false;
        // Queued before the signal is emitted, because the emit is expected to block in the menu's
        // own event loop. The timer fires inside that loop, records that the menu is visible and
        // closes it, which lets the emit return. Without the close the test would hang.
        QTimer::singleShot(0, menu, [menu, &opened] {
            opened = menu->isVisible();
            menu->close();
        });
        // Emitting the signal directly stands in for a right click. If no menu opens, the emit
        // returns with opened still false and the check below names the view.
        emit view->customContextMenuRequested(QPoint(10, 10));
        QVERIFY2(opened, qPrintable(view->objectName()));
    }
}

void CMainWindowActionsTest::styleSheetReloadReportsAMissingCustomFile()
{
    const QString custom = QCoreApplication::applicationDirPath() + QStringLiteral("/custom.qss");
    // The test needs the file to be absent. A custom sheet in that folder would load without an
    // error and no message would appear, so this is checked first with a reason of its own.
    QVERIFY2(!QFile::exists(custom), "a custom style sheet beside the test program");
    const auto window = makeWindow(LaunchMode::Standalone);
    // Clears the sheet the window was built with, so the rules found at the end can only come from
    // the reload.
    window->setStyleSheet(QString());
    QString reported;
    // The message box is modal and holds up onUpdate_qss until it is answered. The timer runs in
    // the box's event loop, copies the text and accepts the box. If another widget or none is
    // modal, the text stays empty and the comparison below fails.
    QTimer::singleShot(0, window.get(), [&reported] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            reported = box->text();
            box->accept();
        }
    });
    window->onUpdate_qss();
    QCOMPARE(reported, QStringLiteral("Error opening custom css file: ") + custom);
    // The window's own sheets apply all the same.
    QVERIFY(window->styleSheet().contains(QStringLiteral("QGraphicsView")));
}

void CMainWindowActionsTest::layoutIsKeptBetweenRuns_data()
{
    QTest::addColumn<bool>("closedInFullScreen");
    QTest::newRow("closed in a window") << false;
    QTest::newRow("closed in full screen") << true;
}

void CMainWindowActionsTest::layoutIsKeptBetweenRuns()
{
    QFETCH(bool, closedInFullScreen);
    QOV_ztnv7::CSettings settings;
    settings.setValue(QStringLiteral("mw.settings_panel_size2"), QByteArray());
    // No screen has number -1, so a 0 found later must have been written during the first window's
    // life, not left over from an earlier run.
    settings.setValue(QStringLiteral("app_mwScreenNumber"), -1);
    const auto panelWidth = [](const CMainWindow& window) {
        return window.findChild<QSplitter*>(QStringLiteral("splitterSettings"))->sizes().value(1);
    };
    int chosen = 0;
    {
        // The inner scope destroys the first window at its closing brace. The layout has to be
        // stored by then, because the checks after the scope read it back and build the second
        // window from it.
        const auto window = makeWindow(LaunchMode::Standalone);
        window->resize(1500, 900);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        auto* splitter = window->findChild<QSplitter*>(QStringLiteral("splitterSettings"));
        // QSplitter spreads any difference between the sizes given and the space available, so the
        // two sizes must add up to the present total. With a total of 1496, for instance, the call
        // passes 1016 and 480.
        const int total = splitter->sizes().value(0) + splitter->sizes().value(1);
        splitter->setSizes({total - 480, 480});
        chosen = panelWidth(*window);
        // 480 lies below the largest width for this window, 1500 / 3 = 500, so the splitter must
        // take it unchanged. Otherwise the final comparison would only prove that a corrected
        // width is kept.
        QCOMPARE(chosen, 480);
        if (closedInFullScreen) {
            window->setFullScreenMode(true);
            QVERIFY(QTest::qWaitFor([&] { return window->isFullScreen(); }, 5000));
            // Whatever the panel does in full screen is not the user's layout.
            splitter->setSizes({total - 600, 600});
        }
    }
    QCOMPARE(settings.value(QStringLiteral("app_mwScreenNumber")).toInt(), 0);
    // A close in full screen keeps the layout stored before it.
    const auto window = makeWindow(LaunchMode::Standalone);
    window->resize(1500, 900);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // The second window must show 480 in both rows. In the full screen row a result other than
    // that, such as one derived from 600, would mean the temporary layout had been stored.
    QCOMPARE(panelWidth(*window), chosen);
}

void CMainWindowActionsTest::fullScreenFoldsThePanelAndRestoresIt_data()
{
    QTest::addColumn<bool>("panelOpen");
    // The width the user drags the panel to first (0: none), and the width it comes back at.
    QTest::addColumn<int>("dragTo");
    QTest::addColumn<int>("width");
    QTest::newRow("open panel") << true << 0 << 480;
    QTest::newRow("folded panel") << false << 0 << 480;
    // 500 is the largest panel a window 1500 pixels wide allows, so the drag ends exactly at the
    // limit. The row shows that the dragged width comes back, not the 480 the window opened with.
    QTest::newRow("open panel dragged wider") << true << 500 << 500;
}

void CMainWindowActionsTest::fullScreenFoldsThePanelAndRestoresIt()
{
    QFETCH(bool, panelOpen);
    QFETCH(int, dragTo);
    QFETCH(int, width);
    QOV_ztnv7::CSettings settings;
    // Removed beforehand so that finding the key after the switch to full screen would prove that
    // the switch wrote it.
    settings.remove(QStringLiteral("ToolBarVisible"));
    const auto window = showWindowWithPanel(480);
    QVERIFY(window);
    auto* splitter = window->findChild<QSplitter*>(QStringLiteral("splitterSettings"));
    const auto panelWidth = [splitter] { return splitter->sizes().value(1); };
    // The handle numbered 1 lies between sections 0 and 1. The panel is on the right, so moving
    // the handle left widens it: 500 - 480 = 20 pixels.
    if (dragTo != 0) {
        // The handle dragged to the left, as the user does it.
        QWidget* handle = splitter->handle(1);
        const QPoint grip = handle->rect().center();
        QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, grip);
        QTest::mouseMove(handle, grip - QPoint(dragTo - 480, 0));
        QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, grip - QPoint(dragTo - 480, 0));
        QTRY_COMPARE(panelWidth(), dragTo);
    }
    QAction* allPanels = windowAction(*window, "actionShowHideAllPanels");
    // Folded, the panel keeps the splitter's smallest section.
    const auto folded = [&] { return panelWidth() <= 2; };
    // For the folded row the panel is folded through the action before full screen starts, so the
    // later steps must tell the user's own folding from the one full screen causes.
    if (!panelOpen) {
        allPanels->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(folded(), 5000);
    }
    // The text names what the next trigger does, so an open panel reads "Hide controls". The same
    // string is checked again after full screen, which must give the action back its earlier
    // meaning.
    const QString controlsText = panelOpen ? QStringLiteral("Hide controls") : QStringLiteral("Show controls");
    QTRY_COMPARE_WITH_TIMEOUT(allPanels->text(), controlsText, 5000);

    window->setFullScreenMode(true);
    QVERIFY(QTest::qWaitFor([&] { return window->isFullScreen(); }, 5000));
    QTRY_VERIFY_WITH_TIMEOUT(folded(), 5000);
    // It stays folded while the window settles in full screen.
    QTest::qWait(300);
    QVERIFY(folded());
    QAction* fullScreen = windowAction(*window, "actionFullScreen");
    // The trailing blanks are part of the text and are compared exactly.
    QCOMPARE(fullScreen->text(), QStringLiteral("Show Normal     "));
    // Escape leaves full screen only while the window is in it; back in the normal window the list
    // must hold F11 alone, which frees Escape again.
    QCOMPARE(fullScreen->shortcuts(), (QList<QKeySequence>{QKeySequence(Qt::Key_F11), QKeySequence(Qt::Key_Escape)}));
    // The user's choice of tool bar stays as it was.
    QVERIFY(!settings.contains(QStringLiteral("ToolBarVisible")));

    window->setFullScreenMode(false);
    QVERIFY(QTest::qWaitFor([&] { return !window->isFullScreen(); }, 5000));
    // A panel that was open returns to its width after the window has changed state, so it is
    // waited for. One the user had folded must still be folded, and full screen must not open it.
    if (panelOpen)
        QTRY_COMPARE_WITH_TIMEOUT(panelWidth(), width, 5000);
    else
        QVERIFY(folded());
    QTRY_COMPARE_WITH_TIMEOUT(allPanels->text(), controlsText, 5000);
    QCOMPARE(fullScreen->text(), QStringLiteral("Show Full Screen     "));
    QCOMPARE(fullScreen->shortcuts(), QList<QKeySequence>{QKeySequence(Qt::Key_F11)});
    if (!panelOpen) {
        // Unfolded again, the panel opens at the width it had.
        allPanels->trigger();
        // The width has to survive both the folding and the full screen switch: the panel opens at
        // 480, not at a default or at the folded size.
        QTRY_COMPARE_WITH_TIMEOUT(panelWidth(), width, 5000);
    }
}

void CMainWindowActionsTest::panelFollowsTheWindowWidth_data()
{
    // The panel opens at `panel` in a window 1500 pixels wide, whose panel
    // may be 500 pixels wide at most (a third of it).
    QTest::addColumn<int>("panel");
    QTest::addColumn<int>("windowWidth");
    QTest::addColumn<int>("expected");
    // The largest panel grows from 1500 / 3 = 500 to 1800 / 3 = 600, and the panel goes with it.
    QTest::newRow("at its largest, the window grows") << 500 << 1800 << 600;
    // A third would be 800, but the upper limit of 648 holds, reached at 1944 / 3.
    QTest::newRow("at its largest, the window grows past 1944") << 500 << 2400 << 648;
    // 480 is below the old largest of 500, so the panel does not follow, although 600 would now be
    // allowed.
    QTest::newRow("narrower, the window grows") << 480 << 1800 << 480;
    // A third would be 400, below the lower limit, so the panel stops at 459.
    QTest::newRow("at its largest, the window shrinks") << 500 << 1200 << 459;
    // The new largest is 1380 / 3 = 460, within the limits, and the 480 panel no longer fits.
    QTest::newRow("narrower, the window shrinks below it") << 480 << 1380 << 460;
}

// The largest panel is a third of the window, 459 to 648 pixels: a panel at
// its largest follows the window as it grows, a narrower one keeps its
// width, and a shrinking window takes a wider panel down to the new largest.
void CMainWindowActionsTest::panelFollowsTheWindowWidth()
{
    QFETCH(int, panel);
    QFETCH(int, windowWidth);
    QFETCH(int, expected);
    const auto window = showWindowWithPanel(panel);
    QVERIFY(window);
    auto* splitter = window->findChild<QSplitter*>(QStringLiteral("splitterSettings"));
    const auto panelWidth = [splitter] { return splitter->sizes().value(1); };

    window->resize(windowWidth, 900);
    // A window system may apply a resize later, so the panel is judged only once the window has
    // really taken the new width.
    QTRY_COMPARE(window->width(), windowWidth);
    QTRY_COMPARE_WITH_TIMEOUT(panelWidth(), expected, 5000);
    // It stays there once the window has settled.
    QTest::qWait(300);
    QCOMPARE(panelWidth(), expected);
}

// The application class named here is the one application() returns, which lets makeWindow set the
// mode on the running object. The moc output is included afterwards because the Q_OBJECT class is
// defined in this source file, not in a header.
QOV_TEST_MAIN_IMPL(CMainWindowActionsTest, CModeApplication)
#include "tst_mainWindowActions.moc"
