/*
 * Decides whether the tool bar is pinned, shown as a pop-up or collapsed, and moves it between
 * these with two animations, one for the pinned bar and one for the pop-up. m_toolBarVisible is
 * the pinned choice in force; it is read from the settings at the start and written back by the
 * show/hide action, except in full screen. Entry points that change the state bring both
 * animations, the bars and the menu bar's height into line with it. The host is asked which page
 * is open, whether the snapshot panel is out and whether the pointer is in the pop-up zone.
 */
#include "TopToolBarStates.h"

#include <keys/settingsKeys.h>
#include <loggerSupport/qovLog.h>
#include <uiControls/WidgetAnimation.h>
#include <utilsDll/settings/settings.h>

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QWidget>

namespace {

// Read afresh on each call, so it gives the saved choice even while m_toolBarVisible differs from
// it in full screen.
bool storedChoice()
{
    return QOV_ztnv7::CSettings()
        .value(QString::fromLatin1(MainWindowSettingsKeys::kToolBarVisible),
               MainWindowSettingsKeys::kToolBarVisibleDefault)
        .toBool();
}

void storeChoice(bool visible)
{
    QOV_ztnv7::CSettings().setValue(QString::fromLatin1(MainWindowSettingsKeys::kToolBarVisible), visible);
}

} // namespace

CTopToolBarStates::CTopToolBarStates(QWidget* window, QWidget* toolBar, QWidget* mainMenuToolBar,
                                     QWidget* bottomToolBar, bool hostMode, ITopToolBarHost* host)
    : QObject(window)
    , m_window(window)
    , m_toolBar(toolBar)
    , m_mainMenuToolBar(mainMenuToolBar)
    , m_bottomToolBar(bottomToolBar)
    , m_hostMode(hostMode)
    , m_host(host)
    , m_toolBarVisible(storedChoice())
{
    ASSERT_X(window && toolBar && mainMenuToolBar && host, "The tool bar states need the window, bars and host");
    m_toolBarAnimation = new CWidgetVerticalAnimation(toolBar, kOpenHeight);
    m_toolBarAnimation->addWidget(mainMenuToolBar, kCollapsedMenuHeight, kOpenHeight);
    m_popupToolBarAnimation = new CWidgetVerticalAnimation(toolBar, kOpenHeight);
    // The bar lies over the main menu bar, which must grow with it for the
    // pop-up to show whole.
    m_popupToolBarAnimation->addWidget(mainMenuToolBar, kCollapsedMenuHeight, kOpenHeight);
    // A finished hide takes the followers down with the bar; the main menu
    // bar stays, collapsed.
    for (CWidgetVerticalAnimation* animation : {m_toolBarAnimation, m_popupToolBarAnimation}) {
        connect(animation, &QAbstractAnimation::finished, this, [this] {
            if (m_mainMenuToolBar)
                m_mainMenuToolBar->setVisible(true);
        });
    }
    // The start state is set without a run. showPinnedBar asks the host for its page, so the host
    // must be able to answer before this constructor returns.
    m_toolBarAnimation->setShown(m_toolBarVisible);
    if (m_toolBarVisible)
        showPinnedBar();
    else
        hideBars();
    // Uses the choice and not isAnyBarVisible(): a widget counts as visible only once its window
    // is shown, which may not have happened yet.
    setMenuBarHeight(m_toolBarVisible);
    if (QAction* action = window ? window->findChild<QAction*>(QStringLiteral("actionShowHideToolbar")) : nullptr)
        connect(action, &QAction::triggered, this, &CTopToolBarStates::onShowHideToolbar);
    updateShowHideToolbarActionText();
}

CTopToolBarStates::Situation CTopToolBarStates::situation() const
{
    // The pinned animation is asked first, so it wins if both count as shown.
    if (m_toolBarAnimation->isShown())
        return Situation::Pinned;
    if (m_popupToolBarAnimation->isShown())
        return Situation::PopUp;
    return Situation::Collapsed;
}

bool CTopToolBarStates::isMoving() const
{
    return m_toolBarAnimation->isRunning() || m_popupToolBarAnimation->isRunning();
}

QWidget* CTopToolBarStates::currentBar() const
{
    // The bottom bar is chosen only on the file browser page and only if it exists; otherwise the
    // top bar is returned. The result can be null once the bar is gone, so callers test it.
    return m_host->isFileBrowserPage() && m_bottomToolBar ? m_bottomToolBar.data() : m_toolBar.data();
}

void CTopToolBarStates::setMenuBarHeight(bool open)
{
    if (!m_mainMenuToolBar)
        return;
    m_mainMenuToolBar->setFixedHeight(open ? kOpenHeight : kCollapsedMenuHeight);
    m_mainMenuToolBar->setVisible(true);
}

// At most one of the two bars is shown: the top one off the browser page, the bottom one on it. On
// the browser page in host mode neither is.
void CTopToolBarStates::showPinnedBar()
{
    const bool browser = m_host->isFileBrowserPage();
    if (m_bottomToolBar)
        m_bottomToolBar->setVisible(browser && !m_hostMode);
    if (m_toolBar) {
        m_toolBar->setFixedHeight(kOpenHeight);
        m_toolBar->setVisible(!browser);
    }
}

void CTopToolBarStates::hideBars()
{
    if (m_toolBar)
        m_toolBar->hide();
    if (m_bottomToolBar)
        m_bottomToolBar->hide();
}

bool CTopToolBarStates::isAnyBarVisible() const
{
    return (m_toolBar && m_toolBar->isVisible()) || (m_bottomToolBar && m_bottomToolBar->isVisible());
}

void CTopToolBarStates::updateShowHideToolbarActionText()
{
    QAction* action = m_window ? m_window->findChild<QAction*>(QStringLiteral("actionShowHideToolbar")) : nullptr;
    if (action)
        action->setText(m_toolBarVisible ? QCoreApplication::translate("CMainWindow", "Hide toolbar")
                                         : QCoreApplication::translate("CMainWindow", "Show toolbar"));
}

void CTopToolBarStates::onShowHideToolbar()
{
    // A click during the pinned bar's move is dropped whole, before the choice is flipped, so the
    // choice, the stored value and the action's text stay together.
    if (m_toolBarAnimation->isRunning())
        return;
    m_popupToolBarAnimation->stop();
    m_toolBarVisible = !m_toolBarVisible;
    // A switch made in full screen is temporary, since updateToolBarForScreenMode compares with
    // the stored choice on the way out.
    if (!m_fullScreen)
        storeChoice(m_toolBarVisible);
    updateShowHideToolbarActionText();

    if (m_host->isSnapshotPanelVisible()) {
        // The strip hangs from the bar: it stays out, pinned or as the pop-up.
        m_toolBarAnimation->setShown(m_toolBarVisible);
        m_popupToolBarAnimation->setShown(!m_toolBarVisible);
        setMenuBarHeight(isAnyBarVisible());
        return;
    }
    if (m_toolBarVisible && m_popupToolBarAnimation->isShown()) {
        // The bar that popped up stays where it is, now pinned.
        m_toolBarAnimation->setShown(true);
        m_popupToolBarAnimation->setShown(false);
        // Comes after both setShown calls, so the bars' visibility and the top bar's height are
        // settled here.
        showPinnedBar();
        setMenuBarHeight(true);
        return;
    }
    if (!m_toolBarVisible && m_host->isInPopupToolBarZone(QCursor::pos())) {
        // Under the pointer the pinned bar becomes the pop-up, without a move.
        m_toolBarAnimation->setShown(false);
        m_popupToolBarAnimation->setShown(true);
        showPinnedBar();
        setMenuBarHeight(true);
        return;
    }
    // The page may have changed since the last run, so the animation is first pointed at the bar
    // that belongs to the current one.
    if (QWidget* bar = currentBar())
        m_toolBarAnimation->setWidget(bar);
    m_toolBarAnimation->animateTo(m_toolBarVisible);
}

void CTopToolBarStates::showPopupToolbar(bool show)
{
    // The pop-up exists only while the bar is not pinned; a request during the pinned bar's move
    // is dropped, not queued.
    if (m_toolBarVisible || m_toolBarAnimation->isRunning())
        return;
    if (QWidget* bar = currentBar())
        m_popupToolBarAnimation->setWidget(bar);
    m_popupToolBarAnimation->animateTo(show);
}

void CTopToolBarStates::onMainMenuClosed()
{
    // Acts only when the top bar is out as a pop-up and at rest. A pinned bar stays, and a move
    // already going is left to end by itself.
    if (!m_toolBar || !m_toolBar->isVisible() || m_toolBarVisible || m_toolBarAnimation->isRunning()
        || m_popupToolBarAnimation->isRunning())
        return;
    // From fully open, whatever the pop-up's last step was.
    m_popupToolBarAnimation->setShown(true);
    m_popupToolBarAnimation->animateHide();
}

void CTopToolBarStates::updateToolBarForScreenMode(bool fullScreen)
{
    // Set before the early returns below, because onShowHideToolbar reads it to decide whether to
    // store the choice.
    m_fullScreen = fullScreen;
    m_toolBarAnimation->stop();
    m_popupToolBarAnimation->stop();
    const bool snapshots = m_host->isSnapshotPanelVisible();
    if (fullScreen && !snapshots) {
        // Already collapsed with no bar on screen, so there is nothing to hide.
        if (!m_toolBarVisible && !isAnyBarVisible())
            return;
        // Not stored: leaving full screen brings the user's choice back.
        m_toolBarVisible = false;
        updateShowHideToolbarActionText();
        m_toolBarAnimation->setShown(false);
        m_popupToolBarAnimation->setShown(false);
        hideBars();
        setMenuBarHeight(false);
        return;
    }
    if (fullScreen) {
        m_toolBarAnimation->setShown(m_toolBarVisible);
    } else if (!snapshots) {
        const bool stored = storedChoice();
        // Example: with true stored, entering full screen sets m_toolBarVisible to false; on
        // leaving the two differ, and the code below pins the bar again. If false is stored and
        // nothing was changed, they agree, and only the pointer's position decides whether the
        // pop-up comes out.
        if (stored == m_toolBarVisible) {
            if (!m_toolBarVisible)
                showPopupToolbar(m_host->isInPopupToolBarZone(QCursor::pos()));
            return;
        }
        m_toolBarVisible = stored;
        updateShowHideToolbarActionText();
        m_toolBarAnimation->setShown(stored);
        m_popupToolBarAnimation->setShown(false);
        setMenuBarHeight(stored);
        if (stored)
            showPinnedBar();
        else
            hideBars();
        return;
    } else {
        m_toolBarVisible = storedChoice();
        m_toolBarAnimation->setShown(m_toolBarVisible);
    }
    // Reached only while the snapshot panel is visible. The pop-up takes the opposite state of the
    // pinned bar, so one of the two is out for the strip to hang from.
    m_popupToolBarAnimation->setShown(!m_toolBarVisible);
    setMenuBarHeight(m_toolBarVisible || isAnyBarVisible());
}
