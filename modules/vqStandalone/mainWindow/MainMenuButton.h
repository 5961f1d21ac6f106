#pragma once

// The main menu button: the window shows no menu bar, and every menu
// command is reached through this one button, first in the editor's tool
// bar (or in the file browser's bottom bar). The menu is laid out once by
// launch mode: the stand-alone layout opens, saves, exports and exits; the
// host layout (the image came from another program) starts with Save and
// Exit. The open submenus list the recent files and folders as they are
// when they open. The form's actions are found by object name under the
// window. GUI thread only.

#include <QObject>
#include <QPointer>
#include <QSize>

class CActionableMenu;
class QAction;
class QMenu;
class QToolButton;
class QWidget;

struct MainMenuParts
{
    QWidget* window = nullptr;     // holds the form's actions
    QToolButton* button = nullptr; // receives the menu
    QSize iconSize;                // the main menu bar's icon size
    bool hostMode = false;
    QMenu* viewMenu = nullptr;      // the form's View menu, whose actions are shared
    QMenu* recentFiles = nullptr;   // lends its actions to the open submenu
    QMenu* recentFolders = nullptr; // lends its actions to the open-folder submenu
};

class CMainMenuButton : public QObject
{
    Q_OBJECT
public:
    // The dynamic property of the actions shown only while the editor is.
    static constexpr char kVisibleOnlyInEditMode[] = "visibleOnlyInEditMode";

    explicit CMainMenuButton(const MainMenuParts& parts);
    ~CMainMenuButton() override;

    // Marks the form's editing commands with kVisibleOnlyInEditMode.
    static void markEditModeActions(QWidget* window);

    CActionableMenu* menu() const { return m_menu; }
    QMenu* helpMenu() const { return m_helpMenu; }
    QMenu* openMenu() const { return m_openMenu; }
    QMenu* openFolderMenu() const { return m_openFolderMenu; }

    // Moves the button to the front of `targetBar` and hides the editing
    // commands while the file browser replaces the editor.
    void showForFileBrowser(bool fileBrowser, QWidget* targetBar);
    // Closes the menu if it is open.
    void hideMenu();

signals:
    // The menu is about to open: the window refreshes what Save may do.
    void aboutToShowMenu();
    // The menu closed: a tool bar that popped up for it may slide back.
    void menuClosed();

private:
    QAction* action(const char* name) const;
    void buildButton();
    void buildMenu();
    void addOpenSubmenus();
    void addExportSubmenu();
    void addManagePresetsSubmenu();
    void addViewSubmenu();
    void addHelpAndAbout();
    void addExit();
    void refillOpenMenu(QMenu* menu);
    void refillOpenFolderMenu(QMenu* menu);

    MainMenuParts m_parts;
    CActionableMenu* m_menu = nullptr;
    QPointer<QMenu> m_openMenu;
    QPointer<QMenu> m_openFolderMenu;
    QPointer<QMenu> m_helpMenu;
};
