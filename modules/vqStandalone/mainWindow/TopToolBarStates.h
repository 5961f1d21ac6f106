#pragma once

// The three situations of the editor's top tool bar and how it moves
// between them: pinned (the user's choice, stored as "ToolBarVisible"),
// pop-up (shown while the pointer is near the top, over a collapsed bar)
// and collapsed (only the 12-pixel main menu bar). Full screen collapses the
// bar without storing the choice; leaving it restores the stored choice.
// The window creates it with its bars and a small host interface.
// GUI thread only.

#include <QObject>
#include <QPointer>

class CWidgetVerticalAnimation;
class QAction;
class QPoint;
class QWidget;

class ITopToolBarHost
{
public:
    // The snapshot strip is open (the bar then changes without a run).
    virtual bool isSnapshotPanelVisible() const = 0;
    // The file browser page replaces the editor (its bottom bar is the bar).
    virtual bool isFileBrowserPage() const = 0;
    // The global point lies where the pop-up bar stays out.
    virtual bool isInPopupToolBarZone(const QPoint& globalPos) const = 0;

protected:
    ~ITopToolBarHost() = default;
};

class CTopToolBarStates : public QObject
{
    Q_OBJECT
public:
    enum class Situation
    {
        Pinned,
        PopUp,
        Collapsed,
    };

    static constexpr int kOpenHeight = 50;
    static constexpr int kCollapsedMenuHeight = 12;
    // The pop-up bar's hot zone along the window's top edge: the pointer
    // brings a hidden bar out in the first strip, and a bar that is out
    // stays while the pointer is within the second.
    static constexpr int kPopupEnterZoneHeight = 16;
    static constexpr int kPopupStayZoneHeight = 60;

    // `window` holds the form's actions ("actionShowHideToolbar"); the
    // bottom bar may be null. In host modes the bottom bar stays hidden.
    CTopToolBarStates(QWidget* window, QWidget* toolBar, QWidget* mainMenuToolBar, QWidget* bottomToolBar,
                      bool hostMode, ITopToolBarHost* host);

    Situation situation() const;
    bool isToolBarVisible() const { return m_toolBarVisible; }
    CWidgetVerticalAnimation* toolBarAnimation() const { return m_toolBarAnimation; }
    CWidgetVerticalAnimation* popupToolBarAnimation() const { return m_popupToolBarAnimation; }
    // One of the two runs is under way.
    bool isMoving() const;

    void updateToolBarForScreenMode(bool fullScreen);
    void updateShowHideToolbarActionText();

public slots:
    void onShowHideToolbar();
    void showPopupToolbar(bool show);
    // The main menu closed: a bar that popped up for it slides back in.
    void onMainMenuClosed();

private:
    // The bar the animations move: the bottom bar on the file browser page.
    QWidget* currentBar() const;
    void setMenuBarHeight(bool open);
    void showPinnedBar();
    void hideBars();
    bool isAnyBarVisible() const;

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_toolBar;
    QPointer<QWidget> m_mainMenuToolBar;
    QPointer<QWidget> m_bottomToolBar;
    bool m_hostMode;
    ITopToolBarHost* m_host;
    CWidgetVerticalAnimation* m_toolBarAnimation = nullptr;
    CWidgetVerticalAnimation* m_popupToolBarAnimation = nullptr;
    bool m_toolBarVisible = true;
    bool m_fullScreen = false;
};
