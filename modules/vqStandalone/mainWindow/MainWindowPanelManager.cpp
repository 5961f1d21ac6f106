/*
 * Folds, opens and resizes the settings panel, the second section of a two-part splitter, and
 * keeps the tool bar's buttons and the host in step with it. Commands, hovering, handle drags and
 * full screen act on one shared animation, which holds whether the panel is open and the width it
 * opens to. A run loosens the panel's width limits when it starts; its end refreshes the texts and
 * icons, then sets the limits again. Width changes are passed on to the host. init() has to run
 * first, as it creates the animation and makes the connections.
 */
#include "MainWindowPanelManager.h"

#include "SplitterAnimation.h"
#include "panelManagerHost.h"
#include "toggleButtonIcons.h"

#include <uiControls/AnimationParameters.h>
#include <foldWidget/animatedFoldWidget.h>
#include <keys/settingsKeys.h>
#include <linkButtons/buttonStateIcons.h>
#include <linkButtons/vq5ToolButton.h>
#include <loggerSupport/qovLog.h>
#include <utilsDll/settings/settings.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSplitter>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// Press, move and release go through the same rounding, so they can be compared as whole pixels:
// 10.5 becomes 11 and -10.5 becomes -11, also on a screen left of the primary one.
QPoint roundedGlobal(const QMouseEvent* event)
{
    // std::lround rounds halves away from zero.
    const QPointF pos = event->globalPosition();
    return QPoint(static_cast<int>(std::lround(pos.x())), static_cast<int>(std::lround(pos.y())));
}

bool storedBool(const char* key, bool fallback)
{
    return QOV_ztnv7::CSettings().value(QString::fromLatin1(key), fallback).toBool();
}

} // namespace

// Stores the pointers and connects nothing; init() does the wiring. As a child of the window, the
// manager is deleted with it.
CMainWindowPanelManager::CMainWindowPanelManager(QWidget* window, QSplitter* splitter, IPanelManagerHost* host,
                                                 IFoldWidgetOwner* foldOwner)
    : QObject(window)
    , m_window(window)
    , m_splitter(splitter)
    , m_host(host)
    , m_foldOwner(foldOwner)
{
    ASSERT_X(window, "The panel manager needs the main window");
    ASSERT_X(splitter, "The panel manager needs the settings splitter");
    ASSERT_X(host, "The panel manager needs its host");
}

CMainWindowPanelManager::~CMainWindowPanelManager() = default;

int CMainWindowPanelManager::largestPanelWidth(int windowWidth)
{
    return MainWindowGeometry::settingsPaneMaxWidth(windowWidth);
}

bool CMainWindowPanelManager::isPanelWidthFixed(int windowWidth)
{
    return MainWindowGeometry::isSettingsPaneWidthFixed(windowWidth);
}

// A QSplitter numbers each handle by the section to its right, so handle 1 is the one at the
// panel's left edge. The result is null with fewer than two sections.
QWidget* CMainWindowPanelManager::handle() const
{
    return m_splitter && m_splitter->count() > 1 ? m_splitter->handle(1) : nullptr;
}

// Finds the action by its object name at run time: an action renamed in the form still compiles,
// but gives null here.
QAction* CMainWindowPanelManager::formAction(const char* name) const
{
    return m_window ? m_window->findChild<QAction*>(QString::fromLatin1(name)) : nullptr;
}

// Call it once, when the splitter already has both sections: the handle, the sizes and the
// animation's first state are read here. A second call would create another animation and connect
// the splitter's signal twice.
void CMainWindowPanelManager::init()
{
    ASSERT_X_RETURN(m_window && m_splitter, "The panel manager has no window or splitter");
    QWidget* splitterHandle = handle();
    if (splitterHandle) {
        splitterHandle->setCursor(Qt::SplitHCursor);
        // Hovering over the handle of a closed panel opens it.
        splitterHandle->setMouseTracking(true);
        m_foldWidget = new CAnimatedFoldWidget(m_window, m_foldOwner);
        m_foldWidget->setHotZoneWidget(splitterHandle, QStringLiteral(":/icons/side_bars/settingsAnimation.png"));
        connect(m_foldWidget, &CAnimatedFoldWidget::triggered, this, &CMainWindowPanelManager::onShowHideSettingsPanel);
    }
    const QList<int> sizes = m_splitter->sizes();
    ASSERT_X(sizes.size() == 2, "The settings splitter must have two sections");
    const bool open = sizes.size() == 2 && sizes.at(1) > 0;
    m_animation = new CSplitterAnimation(m_splitter, m_splitter->widget(m_splitter->count() - 1), open);
    // A panel that starts narrower than kDefaultWidth still gets kDefaultWidth as its open width;
    // a wider one keeps its own.
    if (open)
        m_animation->setOpenWidth(std::max(sizes.at(1), kDefaultWidth));
    CAnimationParameters(m_window->objectName())
        .applyToAnimation(QStringLiteral("SettingsSplitter"), m_animation, m_animation->easingCurve(),
                          QStringLiteral("animation"));

    // Connection order matters: the texts are refreshed before the width
    // limits are restored at the end of a run.
    connect(m_animation, &QAbstractAnimation::finished, this,
            &CMainWindowPanelManager::updateHideShowSettingsActionText);
    connect(m_animation, &QAbstractAnimation::finished, this,
            &CMainWindowPanelManager::updateHideShowAllPanelsActionText);
    connect(m_animation, &CSplitterAnimation::aboutToStart, this,
            &CMainWindowPanelManager::onSettingsAnimationAboutToStart);
    connect(m_animation, &QAbstractAnimation::finished, this, &CMainWindowPanelManager::onSettingsAnimationFinished);
    connect(m_animation, &QVariantAnimation::valueChanged, this, &CMainWindowPanelManager::onSplitterValueChanged);
    connect(m_splitter, &QSplitter::splitterMoved, this, &CMainWindowPanelManager::onSplitterMoved);

    // The filter sees the handle's events before the handle does, so eventFilter() can stop a drag
    // by returning true.
    if (splitterHandle)
        splitterHandle->installEventFilter(this);
    if (QAction* action = formAction("actionShowHideAllPanels"))
        connect(action, &QAction::triggered, this, &CMainWindowPanelManager::onShowHideAllPanels);
}

// Asks the splitter, not the animation, so it gives the width on screen, also in the middle of a
// slide. Anything but two sections gives 0, which isSettingsPanelVisible() takes for a closed
// panel.
int CMainWindowPanelManager::settingsPaneWidth() const
{
    const QList<int> sizes = m_splitter ? m_splitter->sizes() : QList<int>();
    ASSERT_X_RETURN_VALUE(sizes.size() == 2, "Bug!!!", 0);
    return sizes.at(1);
}

// Differs from isOpened(), which asks the animation for its state: here any width above 0 counts.
bool CMainWindowPanelManager::isSettingsPanelVisible() const
{
    return settingsPaneWidth() != 0;
}

// Changes the width of an open panel without a slide. It returns false and does nothing for a
// closed panel, for a width below kDefaultWidth and for the width already set, so it can neither
// open the panel nor make it too narrow.
bool CMainWindowPanelManager::setSettingsPaneWidth(int width, bool required)
{
    const int current = settingsPaneWidth();
    if (current == 0 || width < kDefaultWidth || width == current)
        return false;
    // The host remembers the width asked for, while the report below passes the width the splitter
    // really gave, which its limits may have changed.
    if (required)
        m_host->rememberSettingsPaneWidth(width);
    CSplitterAnimation::resizeLastSection(m_splitter, width);
    m_host->onSettingsPaneWidthChanged(settingsPaneWidth());
    return true;
}

// For a splitter whose sizes were set without the animation, as when a saved state is restored.
// Until this runs, isOpened() and the open width may still describe the sizes from before.
void CMainWindowPanelManager::syncWithSplitter()
{
    const int width = settingsPaneWidth();
    if (m_animation) {
        // The open width follows the restored one, so a close starts from it.
        if (width >= kDefaultWidth)
            m_animation->setOpenWidth(width);
        // A width between 0 and kDefaultWidth counts as open, but does not replace the remembered
        // open width.
        m_animation->setOpened(width > 0);
    }
    updateHideShowSettingsActionText();
    updateHideShowAllPanelsActionText();
}

// Entering full screen notes the panel's state and folds it; leaving brings that state back. Each
// call with true overwrites what was noted, so it must be followed by a call with false before the
// next one.
void CMainWindowPanelManager::applyScreenMode(bool fullScreen)
{
    ASSERT_X_RETURN(m_animation, "The panel manager is not initialised");
    if (fullScreen) {
        m_keptOpen = m_animation->isOpened();
        m_keptWidth = m_animation->openWidth();
        // Folded as by the panel's own command: the open panel's minimum
        // width would keep the section open.
        onSettingsAnimationAboutToStart();
        if (m_animation->currentWidth() != 0)
            m_animation->closeImmediately();
    } else if (m_keptOpen) {
        // Skips the slide when the panel already stands open at the kept width.
        const bool openAtKeptWidth = m_animation->isOpened() && m_animation->currentWidth() == m_keptWidth;
        if (!openAtKeptWidth)
            m_animation->animateToWidth(m_keptWidth);
    } else {
        // The panel was closed before full screen: it stays closed, and only the width for its
        // next opening is put back.
        m_animation->setOpenWidth(m_keptWidth);
        if (m_animation->currentWidth() != 0)
            m_animation->closeImmediately();
    }
    updateHideShowSettingsActionText();
    updateHideShowAllPanelsActionText();
}

void CMainWindowPanelManager::updateFoldWidgetGeometry(int top, int height)
{
    if (!m_foldWidget || !m_foldWidget->isVisible())
        return;
    m_foldWidget->move(m_foldWidget->x(), top);
    m_foldWidget->resize(m_foldWidget->width(), height);
    // The images are made from the widget's position and size, so this has to follow the move and
    // the resize.
    m_foldWidget->createPaintImagesForWidget(m_foldWidget->pos(), m_foldWidget->size());
    m_foldWidget->update();
}

void CMainWindowPanelManager::hideFoldWidget()
{
    if (m_foldWidget)
        m_foldWidget->hide();
}

// Only stops the handle's hover tracking; a slide that is running goes on.
// updateHideShowSettingsActionText() turns the tracking on again when its conditions hold.
void CMainWindowPanelManager::disableAllAnimation()
{
    if (m_foldWidget)
        m_foldWidget->setHotZoneTracking(false);
}

void CMainWindowPanelManager::onShowHideAllPanels()
{
    // A line edit that loses the focus emits editingFinished, so a value still being typed is
    // taken over before the panel moves.
    if (auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget()))
        edit->clearFocus();
    onShowHideSettingsPanel();
}

void CMainWindowPanelManager::onShowHideSettingsPanel()
{
    ASSERT_X_RETURN(m_animation, "The panel manager is not initialised");
    disableAllAnimation();
    if (!m_animation->isOpened()) {
        m_animation->animateOpen();
        return;
    }
    // Takes the width on screen just before closing, so a panel closed at 400 pixels opens at 400
    // again.
    m_animation->setOpenWidth(settingsPaneWidth());
    m_animation->animateClose();
}

void CMainWindowPanelManager::onSettingsAnimationAboutToStart()
{
    // The section may shrink to nothing, or grow to a width the window
    // allows now, while the panel keeps its own width; a finished run sets
    // the limits again.
    if (QWidget* panel = m_splitter ? m_splitter->widget(1) : nullptr) {
        panel->setMinimumWidth(2);
        panel->setMaximumWidth(QWIDGETSIZE_MAX);
    }
}

// After a close it returns early and leaves the limits loosened, so the section can stay folded.
// After an opening the limits follow the window's present width, and the width is reported again
// because they may have changed it.
void CMainWindowPanelManager::onSettingsAnimationFinished()
{
    if (!m_animation || !m_animation->isOpened())
        return;
    if (QWidget* panel = m_splitter ? m_splitter->widget(1) : nullptr) {
        panel->setMinimumWidth(kDefaultWidth);
        panel->setMaximumWidth(largestPanelWidth(m_window ? m_window->width() : 0));
    }
    m_host->onSettingsPaneWidthChanged(settingsPaneWidth());
}

// Reports each step of the slide to the host. processEvents() can run other handlers, even
// commands, inside this slot, so it stays the last step.
void CMainWindowPanelManager::onSplitterValueChanged(const QVariant& value)
{
    m_host->onSettingsPaneWidthChanged(value.toInt());
    // Lets the preview repaint while the panel slides (not while dragging).
    if (m_animation && m_animation->isInTransition() && !m_handleDragged)
        QCoreApplication::processEvents();
}

// Index 1 is the panel's handle. A dragged width becomes the open width, so the panel comes back
// at it after a close.
void CMainWindowPanelManager::onSplitterMoved(int /*pos*/, int index)
{
    if (index != 1 || !m_animation)
        return;
    m_animation->setOpenWidth(settingsPaneWidth());
    m_host->onSettingsPaneWidthChanged(m_animation->currentWidth());
}

// Sets no text: it decides whether hovering over the handle may open the panel, which needs a
// closed panel, no correction tool and no background save. It also reports the width, as 0 for a
// closed panel whatever the splitter says.
void CMainWindowPanelManager::updateHideShowSettingsActionText()
{
    const bool closed = m_animation && !m_animation->isOpened();
    if (m_foldWidget)
        m_foldWidget->setHotZoneTracking(closed && !m_host->isCorrectionToolActive() && !m_host->isBackgroundSaving());
    m_host->onSettingsPaneWidthChanged(closed ? 0 : settingsPaneWidth());
}

// Finds the button by the action it shows and remembers it. A failed search is not remembered, so
// the next call looks again.
CVQ5ToolButton* CMainWindowPanelManager::showHideButton()
{
    if (m_showHideButton)
        return m_showHideButton;
    QAction* action = formAction("actionShowHideAllPanels");
    QWidget* toolBar = m_window ? m_window->findChild<QWidget*>(QStringLiteral("widgetToolBar")) : nullptr;
    if (!action || !toolBar)
        return nullptr;
    const auto buttons = toolBar->findChildren<CVQ5ToolButton*>();
    for (CVQ5ToolButton* button : buttons) {
        if (button->defaultAction() == action) {
            m_showHideButton = button;
            break;
        }
    }
    return m_showHideButton;
}

void CMainWindowPanelManager::updateHideShowAllPanelsActionText()
{
    const bool open = isOpened();
    if (QAction* action = formAction("actionShowHideAllPanels")) {
        const QString text = open ? tr("Hide controls") : tr("Show controls");
        action->setText(text);
        // With the shortcut F9 an open panel gives "Hide controls (F9) ".
        action->setToolTip(text + QStringLiteral(" (") + action->shortcut().toString(QKeySequence::NativeText)
                           + QStringLiteral(") "));
    }
    if (CVQ5ToolButton* button = showHideButton()) {
        const QString base = QStringLiteral(":/icons/toolBar/sidebar-");
        if (open)
            setButtonStateIcons(button, base + QStringLiteral("selected.svg"),
                                base + QStringLiteral("selected-hover.svg"), {}, {});
        else
            setButtonStateIcons(button, base + QStringLiteral("default.svg"), base + QStringLiteral("hover.svg"), {},
                                {});
    } else {
        LOG_W("CMainWindowPanelManager: no show/hide-controls button in the tool bar");
    }
    // A closed panel shows both toggles unchecked, with their pop-ups enabled.
    updateHistogramButtonIcon(
        open
        && storedBool(MainWindowSettingsKeys::kHistogramVisible, MainWindowSettingsKeys::kHistogramVisibleDefault));
    // Closing the panel unchecks only the icons. The stored choices are not written here, so both
    // toggles return to them when the panel opens.
    updateNavigatorButtonIcon(
        open
        && storedBool(MainWindowSettingsKeys::kNavigatorVisible, MainWindowSettingsKeys::kNavigatorVisibleDefault));
}

void CMainWindowPanelManager::updateHistogramButtonIcon(bool checked)
{
    applyToggleButtonIcon(formAction("actionShowHideHistogram"), QStringLiteral("histo"), checked, m_window,
                          QStringLiteral("actionShowHideHistogramWidget"));
}

void CMainWindowPanelManager::updateNavigatorButtonIcon(bool checked)
{
    applyToggleButtonIcon(formAction("actionNavigator"), QStringLiteral("navigation"), checked, m_window,
                          QStringLiteral("actionNavigatorWidget"));
}

// Returns the widget's new visibility, or nothing when the request is ignored because a slide or a
// move of the widget is under way. With true stored, an open panel gives false; a closed panel is
// opened and the value stays true.
std::optional<bool> CMainWindowPanelManager::toggleDockedPanel(DockedPanel panel, bool dockedWidgetMoving)
{
    if (!m_animation || m_animation->isInTransition() || dockedWidgetMoving)
        return std::nullopt;
    const bool navigator = panel == DockedPanel::Navigator;
    const QString key = QString::fromLatin1(navigator ? MainWindowSettingsKeys::kNavigatorVisible
                                                      : MainWindowSettingsKeys::kHistogramVisible);
    bool visible = QOV_ztnv7::CSettings().value(key, false).toBool();
    if (isOpened()) {
        visible = !visible;
    } else {
        // Asking for the widget on a closed panel always shows it.
        openPanel();
        visible = true;
    }
    // Stored before the opening slide ends, because updateHideShowAllPanelsActionText() then reads
    // the same key for the icon.
    QOV_ztnv7::CSettings().setValue(key, visible);
    if (navigator)
        updateNavigatorButtonIcon(visible);
    else
        updateHistogramButtonIcon(visible);
    return visible;
}

void CMainWindowPanelManager::onBackgroundSavingStarted()
{
    disableAllAnimation();
}

// Hovering comes back only if the other conditions allow it. The host's isBackgroundSaving() must
// already be false here, or the tracking stays off.
void CMainWindowPanelManager::onBackgroundSavingFinished()
{
    updateHideShowSettingsActionText();
}

void CMainWindowPanelManager::onSetDefaultSplitterSize()
{
    setSettingsPaneWidth(kDefaultWidth, true);
}

// Unlike onShowHideSettingsPanel() it leaves the open width alone, so a caller can choose the next
// opening's width first. True means that the slide was started, not that it has ended.
bool CMainWindowPanelManager::closePanel()
{
    if (!isOpened())
        return false;
    disableAllAnimation();
    m_animation->animateClose();
    return true;
}

bool CMainWindowPanelManager::openPanel()
{
    if (!m_animation || isOpened())
        return false;
    disableAllAnimation();
    m_animation->animateOpen();
    return true;
}

bool CMainWindowPanelManager::openPanelToMaximum()
{
    if (!m_animation || isOpened())
        return false;
    // Replaces the remembered open width, so later openings use this one too until something sets
    // another.
    m_animation->setOpenWidth(largestPanelWidth(m_window ? m_window->width() : 0));
    disableAllAnimation();
    m_animation->animateOpen();
    return true;
}

bool CMainWindowPanelManager::openPanelToDefault()
{
    if (!m_animation || isOpened())
        return false;
    m_animation->setOpenWidth(kDefaultWidth);
    disableAllAnimation();
    m_animation->animateOpen();
    return true;
}

bool CMainWindowPanelManager::isOpened() const
{
    return m_animation && m_animation->isOpened();
}

int CMainWindowPanelManager::panelWidth() const
{
    return m_animation ? m_animation->currentWidth() : 0;
}

bool CMainWindowPanelManager::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != handle())
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            // The press position tells a click from a drag at the release; the last position is
            // where the next step of the drag is measured from.
            m_pressPos = roundedGlobal(mouse);
            m_lastPos = m_pressPos;
        }
        return false;
    }
    case QEvent::MouseButtonRelease: {
        // A click on the handle without a move does nothing.
        if (roundedGlobal(static_cast<QMouseEvent*>(event)) == m_pressPos)
            return true;
        m_handleDragged = false;
        return false;
    }
    case QEvent::MouseButtonDblClick:
        // The delay lets the double click's own event finish before the width changes. With this
        // object as context, the call is dropped if the manager is deleted meanwhile.
        QTimer::singleShot(kResetDelayMs, this, [this] { setSettingsPaneWidth(kDefaultWidth, true); });
        return false;
    case QEvent::MouseMove:
        return onHandleMouseMove(roundedGlobal(static_cast<QMouseEvent*>(event)));
    default:
        return QObject::eventFilter(watched, event);
    }
}

// Returning false lets the splitter follow the pointer; true swallows the move, so the handle
// stays where it is or goes where this method puts it.
bool CMainWindowPanelManager::onHandleMouseMove(const QPoint& globalPos)
{
    m_handleDragged = true;
    if (!m_animation || !m_window)
        return false;
    // How far the pointer is from the window's right edge: a window at x 100, 1000 wide, has its
    // right edge at 1099, so a pointer at 799 gives 300.
    const int distance = m_window->geometry().right() - globalPos.x();
    if (!m_animation->isOpened()) {
        // A closed panel opens as a whole; it is never dragged open pixel by pixel.
        if (distance > kReopenDistance && !m_animation->isOpening())
            openPanel();
        return true;
    }
    // While a slide runs the animation sets the width; a drag at the same time would work against
    // it.
    if (m_animation->isRunning())
        return true;
    // Moving left widens the panel: at width 300, from x 800 to 790, the candidate is 310. At 791
    // it is 309, and odd widths are skipped. m_lastPos then stays at 800, so the skipped pixel
    // counts in the next move.
    const int candidate = settingsPaneWidth() + m_lastPos.x() - globalPos.x();
    if (candidate % 2 != 0)
        return true;
    if (distance >= kDefaultWidth) {
        m_lastPos = globalPos;
        return false;
    }
    // Nearer to the edge than kDefaultWidth the panel stops shrinking and holds that width until
    // the pointer passes kSnapDistance.
    if (distance >= kSnapDistance) {
        setSettingsPaneWidth(kDefaultWidth, true);
        return true;
    }
    // Nearer still, the panel folds. Its open width is set first, so it next opens at
    // kDefaultWidth.
    m_animation->setOpenWidth(kDefaultWidth);
    closePanel();
    return true;
}
