// The navigator and the histogram: each docked at the top of the side panel
// and as a pop-up under its tool bar button. The docked one shows while its
// button is checked ("NavigatorVisible", "HistogramVisible"); the pop-up
// opens on hover only while the docked one is hidden. Both copies show the
// picture on screen: the histogram of the after picture, or of the before
// one while it is held; the navigator the after picture with a frame round
// the part the current view shows, and a drag of the frame scrolls there.

#include "MainWindow.h"

#include "MainWindowPanelManager.h"
#include "ui_QovMainWindow.h"

#include <graphicScene/graphicScene.h>
#include <keys/settingsKeys.h>
#include <loggerSupport/qovLog.h>
#include <previewViews/HistogramWidget.h>
#include <previewViews/NavigatorWidget.h>
#include <previewViews/PopupWidgetToolButton.h>
#include <settingWidget/SettingsWidget.h>
#include <graphicView/StyledGraphicsView.h>
#include <processEngine/ProcessEngine.h>
#include <uiControls/AnimationManager.h>
#include <utilsDll/settings/settings.h>
#include <vqZoomController/ZoomController.h>

#include <QScrollBar>
#include <QVBoxLayout>

namespace {

bool storedVisible(const char* key)
{
    return QOV_ztnv7::CSettings().value(QLatin1String(key), false).toBool();
}

void scrollToRatio(QGraphicsView* view, double x, double y)
{
    for (auto [bar, ratio] : {std::pair{view->horizontalScrollBar(), x}, std::pair{view->verticalScrollBar(), y}})
        bar->setValue(bar->minimum() + qRound((bar->maximum() - bar->minimum()) * ratio));
}

} // namespace

void CMainWindow::updatePanelButtons(bool panelOpen)
{
    if (!m_panelManager)
        return;
    m_panelManager->updateNavigatorButtonIcon(panelOpen && storedVisible(MainWindowSettingsKeys::kNavigatorVisible));
    m_panelManager->updateHistogramButtonIcon(panelOpen && storedVisible(MainWindowSettingsKeys::kHistogramVisible));
}

void CMainWindow::onNavigator()
{
    // N on the file browser's page belongs to the browser.
    if (isFileBrowserShown())
        return;
    ASSERT_X_RETURN(m_panelManager && m_navigator, "The window has no docked navigator");
    const std::optional<bool> show = m_panelManager->toggleDockedPanel(
        CMainWindowPanelManager::DockedPanel::Navigator, CAnimationManager::isAnimationRunning(m_navigator));
    if (!show)
        return;
    m_navigator->animatedShow(*show);
    updateNavigators();
}

void CMainWindow::onShowHideHistogram()
{
    // H on the file browser's page belongs to the browser.
    if (isFileBrowserShown())
        return;
    ASSERT_X_RETURN(m_panelManager && m_histogram, "The window has no docked histogram");
    const std::optional<bool> show = m_panelManager->toggleDockedPanel(
        CMainWindowPanelManager::DockedPanel::Histogram, CAnimationManager::isAnimationRunning(m_histogram));
    if (!show)
        return;
    m_histogram->animatedShow(*show, CHistogramWidget::kDefaultHeight);
}

void CMainWindow::onChannelChanged(int channel)
{
    for (CHistogramWidget* histogram : {m_histogram.data(), m_popupHistogram.data()}) {
        if (histogram)
            histogram->setActiveChannel(channel);
    }
}

void CMainWindow::updateHistograms()
{
    if (!m_engine || !hasImage())
        return;
    const CHistogramDataPtr data = m_engine->getHistogramData(m_showingBefore);
    for (CHistogramWidget* histogram : {m_histogram.data(), m_popupHistogram.data()}) {
        if (histogram)
            histogram->setHistogramData(data);
    }
}

void CMainWindow::clearPanelWidgets()
{
    for (CHistogramWidget* histogram : {m_histogram.data(), m_popupHistogram.data()}) {
        if (histogram)
            histogram->clearHistogram();
    }
    for (CNavigatorPanel* navigator : {m_navigator.data(), m_popupNavigator.data()}) {
        if (navigator)
            navigator->onSetPixmap(QPixmap());
    }
}

QGraphicsView* CMainWindow::currentAfterView() const
{
    const Ui::QovClass& ui = *m_ui;
    switch (currentView()) {
    case PageSplit:
        return ui.splittedPicture->afterView();
    case PageDoubled:
        return ui.graphicsViewDoubledAfter;
    default:
        return ui.graphicsViewSingle;
    }
}

void CMainWindow::updateNavigators()
{
    if (m_afterPixmap.isNull())
        return;
    const QGraphicsView* view = currentAfterView();
    const double scale = CZoomController::instance().currentZoom() / 100.0;
    const QSizeF picture = m_afterScene->sceneRect().size() * scale;
    for (CNavigatorPanel* navigator : {m_navigator.data(), m_popupNavigator.data()}) {
        if (navigator)
            navigator->onSetParam(picture, QSizeF(view->viewport()->size()), horizontalScrollRatio(view),
                                  verticalScrollRatio(view));
    }
}

void CMainWindow::showAfterPictureInNavigators()
{
    // The frame follows in scheduleHiResRegion(), which every new picture reaches.
    for (CNavigatorPanel* navigator : {m_navigator.data(), m_popupNavigator.data()}) {
        if (navigator)
            navigator->onSetPixmap(m_afterPixmap);
    }
}

void CMainWindow::onChangeProportion(double x, double y)
{
    Ui::QovClass& ui = *m_ui;
    switch (currentView()) {
    case PageSplit:
        ui.splittedPicture->scrollToRatio(x, y);
        break;
    case PageDoubled:
        scrollToRatio(ui.graphicsViewDoubledBefore, x, y);
        scrollToRatio(ui.graphicsViewDoubledAfter, x, y);
        break;
    default:
        scrollToRatio(ui.graphicsViewSingle, x, y);
        break;
    }
    scheduleHiResRegion();
}

bool CMainWindow::isNavigatorButtonChecked() const
{
    return storedVisible(MainWindowSettingsKeys::kNavigatorVisible);
}

bool CMainWindow::isHistogramButtonChecked() const
{
    return storedVisible(MainWindowSettingsKeys::kHistogramVisible);
}

void CMainWindow::onTogglePalettes()
{
    if (isFileBrowserShown() || !m_panelManager || !m_panelManager->isSettingsPanelVisible() || !isSettingsTabOpened())
        return;
    m_settingsWidget->foldUnfoldPalettes();
}

bool CMainWindow::isDockedOnScreen(const QWidget* docked) const
{
    // The docked copies live in the side panel: folded away (to its last
    // couple of pixels), the panel shows neither.
    return docked && docked->isVisible() && !docked->visibleRegion().isEmpty() && m_panelManager
           && m_panelManager->isOpened();
}

bool CMainWindow::isNavigatorVisible() const
{
    return isDockedOnScreen(m_navigator);
}

bool CMainWindow::isHistogramVisible() const
{
    return isDockedOnScreen(m_histogram);
}

bool CMainWindow::isPopupNavigatorVisible() const
{
    return m_popupNavigator && m_popupNavigator->isVisible();
}

bool CMainWindow::isPopupHistogramVisible() const
{
    return m_popupHistogram && m_popupHistogram->isVisible();
}

void CMainWindow::toggleNavigator()
{
    m_ui->actionNavigator->trigger();
}

void CMainWindow::toggleHistogram()
{
    m_ui->actionShowHideHistogram->trigger();
}

void CMainWindow::showPopupNavigator()
{
    if (m_navigatorPopupButton)
        m_navigatorPopupButton->showWidget();
}

void CMainWindow::showPopupHistogram()
{
    if (m_histogramPopupButton)
        m_histogramPopupButton->showWidget();
}
