// The window's chrome at work: full screen, the tool bar fitted to the
// window's width, and what the panel manager, the fold tab and the tool bar
// ask of the window (built and joined in MainWindowComposition.cpp).

#include "MainWindow.h"

#include "MainMenuButton.h"
#include "MainWindowPanelManager.h"
#include "TopToolBar.h"
#include "TopToolBarAreas.h"
#include "TopToolBarStates.h"
#include "helpLinks.h"
#include "screenModeTexts.h"
#include "ui_QovMainWindow.h"
#include "windowScreenMode.h"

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
    return !m_activeSave.isEmpty();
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
    return mapFromGlobal(globalPos).y() < CTopToolBarStates::kOpenHeight;
}
