#include <qovTestSupport.h>

#include <mainWindow/MainMenuButton.h>
#include <mainWindow/crashMenu.h>
#include <mainWindow/helpLinks.h>
#include <mainWindow/screenModeTexts.h>
#include <mainWindow/windowScreenMode.h>

#include <actionableMenu/ActionableMenu.h>
#include <utilsDll/redirection/redirectionLinks.h>

#include <QAction>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>

namespace {

// Each name serves as both the text and the object name of a bench action, and MenuBench::action()
// finds it by the latter. A name used by a test but absent here would give a null action.
const QStringList kFormActions = {"actionOpen",
                                  "actionOpen_folder",
                                  "actionSave",
                                  "actionSaveAs",
                                  "actionPrint",
                                  "actionClose",
                                  "actionBatchProcessing",
                                  "action_Import_preset",
                                  "actionExport_All_Presets",
                                  "actionExit",
                                  "actionUndo",
                                  "actionRedo",
                                  "actionView_Settings",
                                  "actionFullScreen",
                                  "actionShowHideAllPanels",
                                  "actionShowHideToolbar",
                                  "actionDisplayPresetsColumns",
                                  "actionOnlineHelp",
                                  "actionOnlineSupportAndResources",
                                  "actionQov_Academy",
                                  "actionVisitQovSite",
                                  "actionQov_Hub",
                                  "actionCheckForUpdate",
                                  "actionAbout",
                                  "actionMinimizeFullscreenMode",
                                  "actionChangeView"};

// A window with the form's actions, its View menu, the two recent lists,
// the editor's tool bar and the file browser's bottom bar.
struct MenuBench
{
    // The actions are made first, because the View menu and the tool bar look them up by name. All
    // objects hang below the window as children, so the window's destruction frees them and the
    // raw pointers need no delete. The recent files start with one entry and the recent folders
    // with none, which the submenu test counts on.
    explicit MenuBench(bool hostMode)
    {
        for (const QString& name : kFormActions) {
            auto* action = new QAction(name, &window);
            action->setObjectName(name);
        }
        viewMenu = new QMenu(QStringLiteral("View"), &window);
        for (const char* name :
             {"actionFullScreen", "actionShowHideAllPanels", "actionShowHideToolbar", "actionDisplayPresetsColumns"})
            viewMenu->addAction(action(name));
        recentFiles = new QMenu(&window);
        recentFiles->addAction(QStringLiteral("first.jpg"));
        recentFolders = new QMenu(&window);
        toolBar = new QWidget(&window);
        toolBar->setObjectName(QStringLiteral("widgetToolBar"));
        new QHBoxLayout(toolBar);
        toolBar->addAction(action("actionChangeView"));
        bottomBar = new QWidget(&window);
        new QHBoxLayout(bottomBar);
        button = new QToolButton(&window);
        // The layout makes the tool bar the button's parent. The button thus starts in the
        // editor's bar, and showForFileBrowser() is later checked to move it between the two bars.
        toolBar->layout()->addWidget(button);
        CMainMenuButton::markEditModeActions(&window);
        menu = new CMainMenuButton({&window, button, QSize(40, 40), hostMode, viewMenu, recentFiles, recentFolders});
    }

    // The search goes through the whole tree below the window; it gives null for an unknown name.
    QAction* action(const QString& name) const { return window.findChild<QAction*>(name); }

    QWidget window;
    QMenu* viewMenu = nullptr;
    QMenu* recentFiles = nullptr;
    QMenu* recentFolders = nullptr;
    QWidget* toolBar = nullptr;
    QWidget* bottomBar = nullptr;
    QToolButton* button = nullptr;
    CMainMenuButton* menu = nullptr;
};

// Entries as names: an action's object name, a submenu's object name, "-"
// for a separator; hidden entries are left out when `visibleOnly`.
QStringList entries(const QMenu* menu, bool visibleOnly = false)
{
    // An action without an object name gives an empty string, so such entries still count and keep
    // their place in the list. By default hidden entries are listed too, which lets a test compare
    // the full list with the visible one.
    QStringList names;
    const auto actions = menu->actions();
    for (QAction* entry : actions) {
        if (visibleOnly && !entry->isVisible())
            continue;
        if (entry->isSeparator())
            names << QStringLiteral("-");
        else
            names << (entry->menu() ? entry->menu()->objectName() : entry->objectName());
    }
    return names;
}

// The order matters, since the lists are compared entry by entry.
const QStringList kHelpEntries = {"actionOnlineHelp", "actionOnlineSupportAndResources", "actionQov_Academy",
                                  "actionVisitQovSite", "actionQov_Hub"};

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data fills the rows for the test
// of the same name. openUrl() is a public slot for that reason: it can be called by name without
// being run as a test.
class CMainWindowMenusTest : public QObject
{
    Q_OBJECT
public slots:
    // Receives the addresses the help links open, instead of a browser.
    void openUrl(const QUrl& url) { m_opened << url; }

private slots:
    // Runs before each test and each data row, so addresses opened by one do not show up in the
    // next.
    void init() { m_opened.clear(); }
    void menuLayoutFollowsLaunchMode_data();
    void menuLayoutFollowsLaunchMode();
    void fileBrowserHidesEditingEntries();
    void openSubmenusListRecentAsTheyOpen();
    void crashEntriesOnlyInDeveloperBuilds_data();
    void crashEntriesOnlyInDeveloperBuilds();
    void fullScreenTexts_data();
    void fullScreenTexts();
    void screenModeComesBackToFormerState_data();
    void screenModeComesBackToFormerState();
    void helpLinksAreHttpsOnOurHost_data();
    void helpLinksAreHttpsOnOurHost();
    void onlyHttpsOnOurHostIsAllowed_data();
    void onlyHttpsOnOurHostIsAllowed();
    void helpActionsOpenTheirPages();

private:
    QList<QUrl> m_opened;
};

void CMainWindowMenusTest::menuLayoutFollowsLaunchMode_data()
{
    QTest::addColumn<bool>("hostMode");
    QTest::addColumn<QStringList>("layout");
    QTest::addColumn<QStringList>("buttonActions");
    // The part both modes share. It begins and ends with a separator, so each mode puts its own
    // entries before it, and the stand-alone one sets Exit after it: 6 + 11 + 1 = 18 entries. The
    // host mode has 2 + 11 = 13, with Exit up beside Save.
    const QStringList common = {"-", "actionUndo", "actionRedo", "menuPresets",         "-", "menuView",
                                "-", "menuHelp",   "menuAbout",  "actionView_Settings", "-"};
    // Actions the button itself carries in both modes, next to those in its menu. The stand-alone
    // mode puts Print ahead of them.
    const QStringList carried = {"actionOpen", "actionOpen_folder", "actionUndo", "actionRedo",
                                 "actionBatchProcessing"};
    QTest::newRow("stand-alone") << false
                                 << QStringList{"menuOpen",   "menuOpenFolder", "actionSaveAs",
                                                "actionSave", "menuExport",     "actionClose"}
                                        + common + QStringList{"actionExit"}
                                 << QStringList{"actionPrint"} + carried;
    QTest::newRow("host") << true << QStringList{"actionSave", "actionExit"} + common << carried;
}

void CMainWindowMenusTest::menuLayoutFollowsLaunchMode()
{
    QFETCH(bool, hostMode);
    QFETCH(QStringList, layout);
    QFETCH(QStringList, buttonActions);
    MenuBench bench(hostMode);
    QCOMPARE(bench.button->menu(), bench.menu->menu());
    QCOMPARE(bench.button->objectName(), QStringLiteral("mainMenuToolButton"));
    QCOMPARE(bench.button->popupMode(), QToolButton::InstantPopup);
    // Hidden entries are included here, so this is the layout as built, whatever is shown at the
    // moment.
    QCOMPARE(entries(bench.menu->menu()), layout);
    QCOMPARE(entries(bench.menu->helpMenu()), kHelpEntries);
    QCOMPARE(bench.action("actionExit")->shortcut(), QKeySequence(Qt::ALT | Qt::Key_F4));
    QStringList carried;
    for (QAction* action : bench.button->actions()) {
        // The button also carries its menu's own action.
        if (action != bench.menu->menu()->menuAction())
            carried << action->objectName();
    }
    QCOMPARE(carried, buttonActions);
    const QMenu* view = bench.menu->menu()->findChild<QMenu*>(QStringLiteral("menuView"));
    QVERIFY(view);
    QCOMPARE(view->title(), QStringLiteral("View"));
    // The lists hold pointers, so this asks for the very same QAction objects in the same order,
    // not for copies with equal texts.
    QCOMPARE(view->actions(), bench.viewMenu->actions());
}

void CMainWindowMenusTest::fileBrowserHidesEditingEntries()
{
    MenuBench bench(false);
    // Hidden beforehand, so that the later check proves that the switch to the file browser shows
    // it.
    bench.action("actionMinimizeFullscreenMode")->setVisible(false);
    bench.menu->showForFileBrowser(true, bench.bottomBar);
    // indexOf() gives -1 for a widget that is not in the layout, so 0 means that the button has
    // come over and stands first.
    QCOMPARE(bench.bottomBar->layout()->indexOf(bench.button), 0);
    // Of the 18 stand-alone entries 13 stay: Save As, Save, Close, Undo and Redo are gone, and the
    // separators are kept.
    QCOMPARE(entries(bench.menu->menu(), true),
             (QStringList{"menuOpen", "menuOpenFolder", "menuExport", "-", "menuPresets", "-", "menuView", "-",
                          "menuHelp", "menuAbout", "actionView_Settings", "-", "actionExit"}));
    // A QAction's visibility is a flag of its own, so these checks work although the bench window
    // is never shown.
    QVERIFY(!bench.action("actionChangeView")->isVisible());
    QVERIFY(!bench.action("actionPrint")->isVisible());
    QVERIFY(bench.action("actionMinimizeFullscreenMode")->isVisible());

    bench.menu->showForFileBrowser(false, bench.toolBar);
    QCOMPARE(bench.toolBar->layout()->indexOf(bench.button), 0);
    // The visible entries equal the full list, so nothing in the main menu is left hidden after
    // the return to the editor.
    QCOMPARE(entries(bench.menu->menu(), true), entries(bench.menu->menu()));
    QVERIFY(bench.action("actionChangeView")->isVisible());
    // No print manager program stands beside the tests: Print stays hidden.
    QVERIFY(!bench.action("actionPrint")->isVisible());
    // Shown by the file browser, it stays shown in the editor.
    QVERIFY(bench.action("actionMinimizeFullscreenMode")->isVisible());
}

void CMainWindowMenusTest::openSubmenusListRecentAsTheyOpen()
{
    MenuBench bench(false);
    QMenu* open = bench.menu->openMenu();
    QMenu* openFolder = bench.menu->openFolderMenu();
    QVERIFY(open && openFolder);
    // The empty name is the action of first.jpg, which has no object name. The folder submenu ends
    // at its separator because its recent list is still empty.
    QCOMPARE(entries(open), (QStringList{"actionOpen", "-", ""}));
    QCOMPARE(entries(openFolder), (QStringList{"actionOpen_folder", "-"}));
    QAction* first = bench.recentFiles->actions().first();
    // Added after the submenus were built, so they can list these entries only by reading the
    // recent lists again.
    QAction* second = bench.recentFiles->addAction(QStringLiteral("second.jpg"));
    bench.recentFolders->addAction(QStringLiteral("/photos"));
    // The signal stands for the user opening the submenu; no popup has to appear.
    emit open->aboutToShow();
    emit openFolder->aboutToShow();
    // The separator has no pointer outside the submenu, so it is taken from the list under test;
    // the other three are compared with known actions. The folder submenu comes to 3 in the same
    // way: its own action, the separator and the one folder.
    QCOMPARE(open->actions(), (QList<QAction*>{bench.action("actionOpen"), open->actions().at(1), first, second}));
    QCOMPARE(openFolder->actions().size(), 3);
    // The lent actions still belong to the recent lists.
    QCOMPARE(first->parent(), bench.recentFiles);
    // Showing an action in a second menu must not take it out of the first.
    QCOMPARE(bench.recentFiles->actions().size(), 2);
}

void CMainWindowMenusTest::crashEntriesOnlyInDeveloperBuilds_data()
{
    QTest::addColumn<bool>("switchedOn");
    QTest::newRow("switched on") << true;
    QTest::newRow("switched off") << false;
}

void CMainWindowMenusTest::crashEntriesOnlyInDeveloperBuilds()
{
    QFETCH(bool, switchedOn);
    MenuBench bench(false);
    // Counted before the crash menu is made, so that the difference is what it added to the
    // window.
    const int windowActions = bench.window.actions().size();
    CCrashMenu crashMenu(&bench.window, bench.menu->helpMenu(), switchedOn);
    // Two conditions must meet: the entries are compiled into this build, and the switch is on.
    // The expectations follow from this value, so the test holds in builds of either kind.
    const bool made = CCrashMenu::isBuiltIn() && switchedOn;
    QStringList expected = kHelpEntries;
    // One empty string for each of the three entries, which have no object names. They come after
    // the five help entries, making 8.
    if (made)
        expected << QString() << QString() << QString();
    QCOMPARE(entries(bench.menu->helpMenu()), expected);
    QCOMPARE(crashMenu.entries().size(), made ? 3 : 0);
    // Each entry must also be among the window's own actions; the count stays the same when none
    // is made.
    QCOMPARE(bench.window.actions().size(), windowActions + crashMenu.entries().size());
    QList<QKeySequence> keys;
    for (QAction* entry : crashMenu.entries())
        keys << entry->shortcut();
    // Without entries the key list is empty and there is nothing to compare.
    if (made) {
        QCOMPARE(keys, (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C),
                                            QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_C),
                                            QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_P)}));
    }
}

void CMainWindowMenusTest::fullScreenTexts_data()
{
    QTest::addColumn<bool>("fullScreen");
    QTest::addColumn<QString>("fullScreenText");
    QTest::addColumn<QList<QKeySequence>>("keys");
    QTest::addColumn<QString>("minimizeText");
    // The comparison is exact, so the blanks at the end of the text are part of what is checked.
    // Escape is a key of the action in full screen only; F11 works both ways.
    QTest::newRow("full screen") << true << "Show Normal     "
                                 << QList<QKeySequence>{QKeySequence(Qt::Key_F11), QKeySequence(Qt::Key_Escape)}
                                 << "Show Normal";
    QTest::newRow("normal") << false << "Show Full Screen     " << QList<QKeySequence>{QKeySequence(Qt::Key_F11)}
                            << "Show full screen";
}

void CMainWindowMenusTest::fullScreenTexts()
{
    QFETCH(bool, fullScreen);
    QFETCH(QString, fullScreenText);
    QFETCH(QList<QKeySequence>, keys);
    QFETCH(QString, minimizeText);
    QAction fullScreenAction;
    QAction minimizeAction;
    // Start from the other mode, so that each text and key is really set.
    CScreenModeTexts::updateFullScreenAction(&fullScreenAction, !fullScreen);
    // The second call has to replace what the first one set. In the "normal" row the action first
    // gets the full screen keys, so an Escape left behind would fail the comparison of the key
    // lists.
    CScreenModeTexts::updateFullScreenAction(&fullScreenAction, fullScreen);
    CScreenModeTexts::updateMinimizeFullscreenActionText(&minimizeAction, fullScreen);
    QCOMPARE(fullScreenAction.text(), fullScreenText);
    QCOMPARE(fullScreenAction.shortcuts(), keys);
    QCOMPARE(minimizeAction.text(), minimizeText);
    // This action gets a text but no key of its own.
    QVERIFY(minimizeAction.shortcuts().isEmpty());
}

void CMainWindowMenusTest::screenModeComesBackToFormerState_data()
{
    QTest::addColumn<bool>("maximized");
    QTest::newRow("normal window") << false;
    QTest::newRow("maximised window") << true;
}

void CMainWindowMenusTest::screenModeComesBackToFormerState()
{
    QFETCH(bool, maximized);
    QWidget window;
    // Set before the window is shown, so that 700 by 500 is the normal size to come back to.
    window.setGeometry(50, 60, 700, 500);
    if (maximized)
        window.showMaximized();
    else
        window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The result tells whether the mode changed: asking for the mode the window is already in
    // gives false, here and again after the switch to full screen.
    QVERIFY(!CWindowScreenMode::switchScreenMode(&window, false));
    QVERIFY(CWindowScreenMode::switchScreenMode(&window, true));
    QVERIFY(window.isFullScreen());
    // The former state is kept in properties on the window itself. For a maximised window the flag
    // is enough; the geometry is stored for a normal one only.
    QCOMPARE(window.property(CWindowScreenMode::kMaximizedInNormalMode).toBool(), maximized);
    QCOMPARE(window.property(CWindowScreenMode::kNormalModeGeometry).isValid(), !maximized);
    QVERIFY(!CWindowScreenMode::switchScreenMode(&window, true));

    QVERIFY(CWindowScreenMode::switchScreenMode(&window, false));
    QVERIFY(!window.isFullScreen());
    QCOMPARE(window.isMaximized(), maximized);
    // The window system may apply the size some time after the call, so the check is repeated
    // until it fits or times out. The position is not compared.
    if (!maximized)
        QTRY_COMPARE(window.size(), QSize(700, 500));
    // An unset property reads as an invalid QVariant. Both must be gone after the return, so that
    // no old state is left for the next switch.
    QVERIFY(!window.property(CWindowScreenMode::kMaximizedInNormalMode).isValid());
    QVERIFY(!window.property(CWindowScreenMode::kNormalModeGeometry).isValid());
}

void CMainWindowMenusTest::helpLinksAreHttpsOnOurHost_data()
{
    // The enum travels through a test column, which needs its type known to Qt's meta-type system.
    QTest::addColumn<CHelpLinks::Page>("page");
    QTest::addColumn<QString>("pathEnd");
    QTest::newRow("help") << CHelpLinks::Page::Help << "/help";
    QTest::newRow("support") << CHelpLinks::Page::Support << "/support";
    QTest::newRow("learning") << CHelpLinks::Page::Learning << "/learning";
    QTest::newRow("home") << CHelpLinks::Page::Home << "/home";
}

void CMainWindowMenusTest::helpLinksAreHttpsOnOurHost()
{
    QFETCH(CHelpLinks::Page, page);
    QFETCH(QString, pathEnd);
    // English (1033) and French (1036) pages differ only by the language.
    const QUrl english = CHelpLinks::url(page, 1033);
    const QUrl french = CHelpLinks::url(page, 1036);
    QCOMPARE(english.scheme(), QStringLiteral("https"));
    // The expected host is asked from the same class that supplies it elsewhere in these tests, so
    // no host name is written down here.
    QCOMPARE(english.host(), CRedirectionLinks::webHost());
    QVERIFY2(english.path().endsWith(pathEnd), qPrintable(english.toString()));
    QVERIFY(english.path().startsWith(QLatin1String("/en/")));
    QVERIFY(french.path().startsWith(QLatin1String("/fr/")));
}

void CMainWindowMenusTest::onlyHttpsOnOurHostIsAllowed_data()
{
    const QString host = CRedirectionLinks::webHost();
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<bool>("allowed");
    // The accepted pattern. Most of the refused rows below differ from it in one respect, so a
    // failing row points at the rule concerned.
    QTest::newRow("https on our host") << QUrl(QStringLiteral("https://%1/en/redirect/x/help").arg(host)) << true;
    // Host names do not depend on case, and QUrl turns the host to lower case when it parses the
    // address.
    QTest::newRow("host in capitals") << QUrl(QStringLiteral("https://%1/en").arg(host.toUpper())) << true;
    QTest::newRow("plain http") << QUrl(QStringLiteral("http://%1/en/redirect/x/help").arg(host)) << false;
    QTest::newRow("another host") << QUrl(QStringLiteral("https://example.org/en/redirect/x/help")) << false;
    // The host begins with our name but ends in another domain, so comparing just the beginning
    // would wrongly accept it.
    QTest::newRow("our name inside another host") << QUrl(QStringLiteral("https://%1.example.org/").arg(host)) << false;
    // Scheme and host are both right here; the user part before the @ alone makes the address
    // refused.
    QTest::newRow("user info") << QUrl(QStringLiteral("https://someone@%1/").arg(host)) << false;
    QTest::newRow("file") << QUrl(QStringLiteral("file:///etc/passwd")) << false;
    QTest::newRow("script") << QUrl(QStringLiteral("javascript:alert(1)")) << false;
    // An empty QUrl has neither scheme nor host and must be refused like the others.
    QTest::newRow("empty") << QUrl() << false;
}

void CMainWindowMenusTest::onlyHttpsOnOurHostIsAllowed()
{
    QFETCH(QUrl, url);
    QFETCH(bool, allowed);
    QCOMPARE(CHelpLinks::isAllowed(url), allowed);
}

void CMainWindowMenusTest::helpActionsOpenTheirPages()
{
    MenuBench bench(false);
    // The form's "Visit " gets the site's name.
    bench.action("actionVisitQovSite")->setText(QStringLiteral("Visit "));
    // Appends the host to the text already on the action, so the text has to be set before this
    // call.
    CHelpLinks::connectActions(&bench.window);
    QCOMPARE(bench.action("actionVisitQovSite")->text(), QStringLiteral("Visit ") + CRedirectionLinks::webHost());
    // From here on Qt hands https addresses to openUrl(), found by its name, instead of the
    // desktop's browser. The handler is taken away after the last trigger.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "openUrl");
    for (const char* name :
         {"actionOnlineHelp", "actionOnlineSupportAndResources", "actionQov_Academy", "actionVisitQovSite"})
        bench.action(name)->trigger();
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QStringList pages;
    for (const QUrl& url : m_opened) {
        QVERIFY(CHelpLinks::isAllowed(url));
        // The last part of the path names the page: "/en/redirect/x/help" gives "help".
        pages << url.path().section(QLatin1Char('/'), -1);
    }
    // The order is that of the triggers above, so this also shows that each action leads to its
    // own page and opens it once.
    QCOMPARE(pages, (QStringList{"help", "support", "learning", "home"}));
}

// The moc output is included after this, because the Q_OBJECT class is declared in a source and
// not in a header.
QOV_TEST_MAIN(CMainWindowMenusTest)
#include "tst_mainWindowMenus.moc"
