// The window's chrome at work: full screen, the tool bar fitted to the
// window's width, and what the panel manager, the fold tab and the tool bar
// ask of the window (built and joined in MainWindowComposition.cpp).

#include "MainWindow.h"

#include "MainMenuButton.h"
#include "MainWindowPanelManager.h"
#include "SplitterAnimation.h"
#include "TopToolBar.h"
#include "TopToolBarAreas.h"
#include "TopToolBarStates.h"
#include "helpLinks.h"
#include "mainWindowGeometry.h"
#include "screenModeTexts.h"
#include "ui_QovMainWindow.h"
#include "windowScreenMode.h"

#include <actionableMenu/ActionableMenu.h>
#include <backgroundSaver/backgroundSaver.h>
#include <vqCorrection/CorrectionHost.h>
#include <keys/settingsKeys.h>
#include <shellServices/RecentFiles.h>
#include <previewViews/HistogramWidget.h>
#include <previewViews/NavigatorWidget.h>
#include <previewViews/PopupWidgetToolButton.h>
#include <snapshot/SnapshotButton.h>
#include <snapshot/SnapshotWidget.h>
#include <utilsDll/settings/settings.h>
#include <utilsWidgets/widgets/progressPainter.h>

#include <QApplication>
#include <QToolButton>

void CMainWindow::setFullScreenMode(bool fullScreen)
{
    // The layout as the user left it, before full screen folds the panel.
    if (fullScreen && !isFullScreen())
        saveLayoutState();
    if (!CWindowScreenMode::switchScreenMode(this, fullScreen))
        return;
    CScreenModeTexts::updateFullScreenAction(m_ui->actionFullScreen, fullScreen);
    CScreenModeTexts::updateMinimizeFullscreenActionText(m_ui->actionMinimizeFullscreenMode, fullScreen);
    m_toolBarStates->updateToolBarForScreenMode(fullScreen);
    m_panelManager->applyScreenMode(fullScreen);
}

void CMainWindow::fitToolBar()
{
    if (!m_toolBarWidget)
        return;
    CTopToolBarAreas::fitCaptions(m_toolBarCaptions, width());
    m_toolBarWidget->setGeometry(0, 0, width(), CTopToolBarStates::kOpenHeight);
}

void CMainWindow::resizeEvent(QResizeEvent* event)
{
    MainWindowNative::resizeEvent(event);
    fitSettingsPaneToWindow();
    fitToolBar();
    if (m_zoomPainter)
        m_zoomPainter->updateZoomPos(zoomOverlayTop());
    if (m_progressPainter && m_progressPainter->isVisible())
        m_progressPainter->moveToCenter(0);
    // An open snapshot strip keeps its place under its button, once the tool
    // bar has laid its buttons out for the new width.
    if (m_snapshotWidget && m_snapshotWidget->isVisible())
        QMetaObject::invokeMethod(this, &CMainWindow::onShowSnapshot, Qt::QueuedConnection);
}

void CMainWindow::fitSettingsPaneToWindow()
{
    const int largest = MainWindowGeometry::settingsPaneMaxWidth(width());
    const int previous = std::exchange(m_largestPaneWidth, largest);
    if (!m_panelManager || previous == 0 || largest == previous)
        return;
    // A moving or folded panel gets its limits when its run ends.
    const CSplitterAnimation* animation = m_panelManager->animation();
    if (!animation || animation->isInTransition() || !m_panelManager->isOpened())
        return;
    const int current = m_panelManager->settingsPaneWidth();
    // A panel at its largest follows the window, unless that largest was the
    // smallest width (then it stays); any panel fits into the new largest.
    const bool atLargest = current == previous && previous != MainWindowGeometry::kSettingsPaneMinWidth;
    const int fitted = std::max(atLargest ? largest : std::min(current, largest),
                                MainWindowGeometry::kSettingsPaneMinWidth);
    m_ui->settingsContainer->setMaximumWidth(largest);
    m_panelManager->setSettingsPaneWidth(fitted);
}

// ---- IPanelManagerHost ----

void CMainWindow::onSettingsPaneWidthChanged(int width)
{
    fitToolBar();
    // The panel opened or closed: the navigator and histogram buttons follow.
    updatePanelButtons(width > 0);
}

void CMainWindow::rememberSettingsPaneWidth(int width)
{
    QOV_ztnv7::CSettings().setValue(QLatin1String(ApplicationSettingsKeys::kSettingsPanelWidth), width);
}

bool CMainWindow::isCorrectionToolActive() const
{
    return !CorrectionHost::instance().currentCorrectionUuid().isNull();
}

bool CMainWindow::isBackgroundSaving() const
{
    // The saver's own state: it is already idle when it says it finished.
    return m_backgroundSaver && m_backgroundSaver->isProcessing();
}

// ---- IFoldWidgetOwner ----

QPixmap CMainWindow::renderArea(const QRect& area)
{
    // What the fold tab slides over: the window's own pixels under it.
    QPixmap pixmap(area.size() * devicePixelRatioF());
    pixmap.setDevicePixelRatio(devicePixelRatioF());
    pixmap.fill(Qt::transparent);
    render(&pixmap, QPoint(), QRegion(area), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return pixmap;
}

// ---- ITopToolBarHost ----

bool CMainWindow::isFileBrowserPage() const
{
    return isFileBrowserShown();
}

bool CMainWindow::isInPopupToolBarZone(const QPoint& globalPos) const
{
    // A hidden bar comes out only at the very top; one that is out stays
    // while the pointer is a little below it, or over a pop-up panel its
    // buttons opened.
    const bool barOut = m_toolBarWidget && m_toolBarWidget->isVisible();
    const int zoneHeight = barOut ? CTopToolBarStates::kPopupStayZoneHeight : CTopToolBarStates::kPopupEnterZoneHeight;
    if (QRect(mapToGlobal(QPoint(0, 0)), QSize(width(), zoneHeight)).contains(globalPos))
        return true;
    for (const QWidget* popup : {static_cast<const QWidget*>(m_popupNavigator.data()),
                                 static_cast<const QWidget*>(m_popupHistogram.data())}) {
        if (popup && popup->isVisible() && QRect(popup->mapToGlobal(QPoint(0, 0)), popup->size()).contains(globalPos))
            return true;
    }
    return false;
}

bool CMainWindow::isMenuOpenFromToolBar() const
{
    if (m_mainMenu && m_mainMenu->menu() && m_mainMenu->menu()->isVisible())
        return true;
    // A menu is a window of its own: QWidget::isAncestorOf stops at it.
    for (const QWidget* widget = QApplication::activePopupWidget(); widget; widget = widget->parentWidget()) {
        if (widget == m_toolBarWidget)
            return true;
    }
    return false;
}

void CMainWindow::updatePopupToolBarZone(const QPoint& globalPos)
{
    // Only for a bar the user hid, and never while a bar moves: the next
    // move after the run decides again.
    if (!m_toolBarStates || m_toolBarStates->isToolBarVisible() || m_toolBarStates->isMoving())
        return;
    m_toolBarStates->showPopupToolbar(isMenuOpenFromToolBar() || isInPopupToolBarZone(globalPos)
                                      || isSnapshotPanelVisible());
}
