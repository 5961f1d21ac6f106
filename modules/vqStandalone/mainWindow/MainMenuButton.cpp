/*
 * Dresses a tool button and hangs a popup menu on it, built from actions that already exist under
 * the window. The constructor runs buildButton, then buildMenu, which picks the layout by launch
 * mode, and only then gives the finished menu to the button. Actions are shared rather than
 * copied, so enabling, hiding or changing one here shows wherever else it is used.
 * markEditModeActions tags actions with a property that showForFileBrowser reads later, so the
 * tags must be set before the first switch to the browser. The menu's opening and closing are
 * passed on as this object's own signals.
 */
#include "MainMenuButton.h"

#include <actionableMenu/ActionableMenu.h>
#include <linkButtons/buttonStateIcons.h>
#include <loggerSupport/qovLog.h>
#include <printing/printsender/printManagerProgram.h>
#include <utilsWidgets/widgets/customQovAppStyle.h>

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QMenu>
#include <QToolButton>

namespace {

// Object names, matched exactly by findChild: renaming an action in the form without changing it
// here leaves that action unmarked, with no message.
const char* const kEditModeActions[] = {
    "actionSaveAs",
    "actionSave",
    "actionClose",
    "actionUndo",
    "actionRedo",
    "actionPrint",
    "actionDisplayPresetsColumns",
    "actionShowHideAllPanels",
    "actionActionOpenNextFile",
    "actionActionOpenPrevFile",
    "actionChangeView",
    "actionCreatePreset",
    "actionCrop",
    "actionFit",
    "actionFoldPalettes",
    "actionHorizon",
    "actionNavigator",
    "actionResetImageSettings",
    "actionReturnToFileBrowser",
    "actionRotateRight",
    "actionShowSettings",
    "actionZoom_Default",
    "actionZoomMinus",
    "actionZoomPlus",
};

// Looks the text up in the "MainWindowWin" translation context; with no entry there, Qt returns
// the source text unchanged. Callers translate while the menu is being built, so a later language
// change does not reach these titles.
QString menuText(const char* text)
{
    return QCoreApplication::translate("MainWindowWin", text);
}

// Adds the lender's actions to target while they stay in the lender too, since QWidget::addAction
// takes no ownership. A null lender adds nothing.
void addLentActions(QMenu* target, QMenu* lender)
{
    if (!lender)
        return;
    const auto actions = lender->actions();
    for (QAction* lent : actions) {
        if (lent)
            target->addAction(lent);
    }
}

} // namespace

// The window becomes the QObject parent and so deletes this object. The parts are copied as plain
// pointers; what they point to must outlive their use here. Without a window or button the
// constructor stops early and m_menu stays null.
CMainMenuButton::CMainMenuButton(const MainMenuParts& parts)
    : QObject(parts.window)
    , m_parts(parts)
{
    ASSERT_X_RETURN(parts.window && parts.button, "Bug!!!");
    buildButton();
    buildMenu();
    parts.button->setMenu(m_menu);
}

CMainMenuButton::~CMainMenuButton() = default;

// Names without a matching action are skipped quietly, unlike in action(), which asserts. Marking
// again is harmless: the property is just set to true once more.
void CMainMenuButton::markEditModeActions(QWidget* window)
{
    ASSERT_X_RETURN(window, "Bug!!!");
    for (const char* name : kEditModeActions) {
        if (QAction* found = window->findChild<QAction*>(QString::fromLatin1(name)))
            found->setProperty(kVisibleOnlyInEditMode, true);
    }
}

// Searches all descendants of the window. The assertion does not return, so the result can be
// null; the methods here that dereference it test it first.
QAction* CMainMenuButton::action(const char* name) const
{
    QAction* found = m_parts.window->findChild<QAction*>(QString::fromLatin1(name));
    ASSERT_X(found, "The form has no such action");
    return found;
}

void CMainMenuButton::buildButton()
{
    QToolButton* button = m_parts.button;
    button->setObjectName(QStringLiteral("mainMenuToolButton"));
    button->setIconSize(m_parts.iconSize);
    button->setFixedSize(m_parts.iconSize);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setPopupMode(QToolButton::InstantPopup);
    // An icon the button already has is kept; the built-in pictures only fill the gap.
    if (button->icon().isNull()) {
        const QString base = QStringLiteral(":/icons/toolBar/main-menu-");
        button->setIcon(buttonStateIcon({base + QStringLiteral("default.svg"),
                                         base + QStringLiteral("hover.svg"),
                                         {},
                                         base + QStringLiteral("onpressed.svg")}));
    }
    // The button is the menu; the drop-down arrow would only repeat that.
    button->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0px; }"));
    if (auto* style = qobject_cast<QOV_ztnv7::CustomQovAppStyle*>(QApplication::style()))
        style->disableButtonShift(button, true);
    else
        LOG_W("CMainMenuButton: the application style keeps the pressed shift");
    // The button carries these actions so that their shortcuts work while
    // the menu is closed; adding one again moves it to the end.
    if (!m_parts.hostMode) {
        // On a button without earlier actions, the order after the loop below is Print, Open,
        // Open_folder, Undo, Redo, BatchProcessing: Open is added first here, then taken out and
        // appended behind Print. In host mode Print is not carried.
        button->addAction(action("actionOpen"));
        button->addAction(action("actionPrint"));
    }
    for (const char* name : {"actionOpen", "actionOpen_folder", "actionUndo", "actionRedo", "actionBatchProcessing"}) {
        QAction* carried = action(name);
        button->removeAction(carried);
        button->addAction(carried);
    }
}

void CMainMenuButton::buildMenu()
{
    // QToolButton::setMenu takes no ownership, so the menu is given the button as its parent.
    m_menu = new CActionableMenu(m_parts.button);
    m_menu->setObjectName(QStringLiteral("mainMenu"));
    m_menu->setToolTipsVisible(true);
    // Print is enabled at each opening, whatever its state was. The signal comes afterwards, so a
    // directly connected slot has the last word on the actions' states.
    connect(m_menu, &QMenu::aboutToShow, this, [this] {
        if (QAction* print = action("actionPrint"))
            print->setEnabled(true);
        emit aboutToShowMenu();
    });
    connect(m_menu, &QMenu::aboutToHide, this, &CMainMenuButton::menuClosed);

    if (m_parts.hostMode) {
        // The host programs' texts of Save and Exit are set by the window.
        m_menu->addAction(action("actionSave"));
        addExit();
    } else {
        addOpenSubmenus();
        m_menu->addAction(action("actionSaveAs"));
        m_menu->addAction(action("actionSave"));
        addExportSubmenu();
        m_menu->addAction(action("actionClose"));
    }
    m_menu->addSeparator();
    m_menu->addAction(action("actionUndo"));
    m_menu->addAction(action("actionRedo"));
    addManagePresetsSubmenu();
    m_menu->addSeparator();
    addViewSubmenu();
    m_menu->addSeparator();
    addHelpAndAbout();
    m_menu->addAction(action("actionView_Settings"));
    // In host mode nothing follows this separator, as Exit was added near the top; QMenu by
    // default does not show a trailing separator.
    m_menu->addSeparator();
    if (!m_parts.hostMode)
        addExit();
}

void CMainMenuButton::addOpenSubmenus()
{
    m_openMenu = m_menu->addActionableMenu(QString(), action("actionOpen"));
    if (m_openMenu) {
        m_openMenu->setObjectName(QStringLiteral("menuOpen"));
        connect(m_openMenu, &QMenu::aboutToShow, this, [this] { refillOpenMenu(m_openMenu); });
        // Filled now as well as at each opening, because showForFileBrowser hides an entry whose
        // submenu holds no actions.
        refillOpenMenu(m_openMenu);
    }
    m_openFolderMenu = m_menu->addActionableMenu(QString(), action("actionOpen_folder"));
    if (m_openFolderMenu) {
        m_openFolderMenu->setObjectName(QStringLiteral("menuOpenFolder"));
        connect(m_openFolderMenu, &QMenu::aboutToShow, this, [this] { refillOpenFolderMenu(m_openFolderMenu); });
        refillOpenFolderMenu(m_openFolderMenu);
    }
}

void CMainMenuButton::refillOpenMenu(QMenu* menu)
{
    ASSERT_X_RETURN(menu, "Bug!!!");
    // Clearing takes the lent recent-file actions out without deleting them.
    menu->clear();
    if (QAction* open = action("actionOpen")) {
        menu->addAction(open);
        open->setToolTip(QString());
    }
    menu->addSeparator();
    addLentActions(menu, m_parts.recentFiles);
    menu->setToolTipsVisible(true);
}

void CMainMenuButton::refillOpenFolderMenu(QMenu* menu)
{
    ASSERT_X_RETURN(menu, "Bug!!!");
    menu->clear();
    menu->addAction(action("actionOpen_folder"));
    menu->addSeparator();
    addLentActions(menu, m_parts.recentFolders);
}

void CMainMenuButton::addExportSubmenu()
{
    QMenu* exportMenu = m_menu->addMenu(menuText("Export"));
    exportMenu->setObjectName(QStringLiteral("menuExport"));
    exportMenu->addAction(action("actionPrint"));
    if (QAction* batch = action("actionBatchProcessing")) {
        exportMenu->addAction(batch);
        // The action is shared, so this changes its tool tip outside the Export submenu as well.
        batch->setToolTip(QString());
    }
    exportMenu->setToolTipsVisible(false);
}

void CMainMenuButton::addManagePresetsSubmenu()
{
    QMenu* presets = m_menu->addMenu(menuText("Manage presets"));
    presets->setObjectName(QStringLiteral("menuPresets"));
    presets->addAction(action("action_Import_preset"));
    presets->addAction(action("actionExport_All_Presets"));
}

// Title and actions are taken once, at build time; later additions to the form's View menu do not
// appear here, unlike the recent lists. Without a View menu only this entry is left out.
void CMainMenuButton::addViewSubmenu()
{
    ASSERT_X_RETURN(m_parts.viewMenu && m_parts.viewMenu->menuAction(), "Bug!!!");
    QMenu* view = m_menu->addMenu(m_parts.viewMenu->menuAction()->text());
    view->setObjectName(QStringLiteral("menuView"));
    // The same actions stay in the form's hidden menu bar too.
    view->addActions(m_parts.viewMenu->actions());
}

void CMainMenuButton::addHelpAndAbout()
{
    m_helpMenu = m_menu->addActionableMenu(menuText("Help"), action("actionOnlineHelp"));
    if (m_helpMenu) {
        m_helpMenu->setObjectName(QStringLiteral("menuHelp"));
        for (const char* name : {"actionOnlineHelp", "actionOnlineSupportAndResources", "actionQov_Academy",
                                 "actionVisitQovSite", "actionQov_Hub"})
            m_helpMenu->addAction(action(name));
    }
    if (QMenu* about = m_menu->addActionableMenu(QString(), action("actionAbout"))) {
        about->setObjectName(QStringLiteral("menuAbout"));
        about->addAction(action("actionAbout"));
        about->addAction(action("actionCheckForUpdate"));
    }
}

// Called once per layout: second entry in host mode, last in the stand-alone one. The shortcut is
// set on the shared action itself.
void CMainMenuButton::addExit()
{
    if (QAction* exitAction = action("actionExit")) {
        exitAction->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
        m_menu->addAction(exitAction);
    }
}

void CMainMenuButton::showForFileBrowser(bool fileBrowser, QWidget* targetBar)
{
    // Inserting reparents the button to the bar's widget and takes it out of its former layout, so
    // repeated switches never leave it in two bars.
    if (auto* layout = targetBar ? qobject_cast<QBoxLayout*>(targetBar->layout()) : nullptr)
        layout->insertWidget(0, m_parts.button, 0);
    else
        LOG_W("the bar has no box layout; the button stays");

    QAction* exitAction = action("actionExit");
    if (QWidget* toolBar = m_parts.window->findChild<QWidget*>(QStringLiteral("widgetToolBar"))) {
        const auto actions = toolBar->actions();
        for (QAction* barAction : actions) {
            if (barAction != exitAction)
                barAction->setVisible(!fileBrowser);
        }
    }
    // Must follow the loop above, which would otherwise show Print in the editor even with no
    // print manager installed.
    if (QAction* print = action("actionPrint"))
        print->setVisible(!fileBrowser && isPrintManagerInstalled());
    const auto entries = m_menu->actions();
    // Only the menu's direct entries are checked, not those inside submenus. A marked entry is
    // hidden while browsing and shown again in the editor; an unmarked one, separators included,
    // is shown in both. Exit is left as it is.
    for (QAction* entry : entries) {
        if (entry == exitAction)
            continue;
        const bool editOnly = entry->property(kVisibleOnlyInEditMode).toBool();
        entry->setVisible(!(fileBrowser && editOnly));
        // A submenu whose entries are all gone is hidden too.
        if (QMenu* submenu = entry->menu(); submenu && submenu->actions().isEmpty())
            entry->setVisible(false);
    }
    // Comes after the tool bar loop, which hides this action while browsing if the bar carries it.
    if (QAction* minimize = action("actionMinimizeFullscreenMode"); minimize && fileBrowser)
        minimize->setVisible(true);
    // Closes a menu left open across the switch.
    hideMenu();
}

// Does nothing before the menu is built or while it is closed, so it can be called at any time.
void CMainMenuButton::hideMenu()
{
    if (m_menu && m_menu->isVisible())
        m_menu->hide();
}
