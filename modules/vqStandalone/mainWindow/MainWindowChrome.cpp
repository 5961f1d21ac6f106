// The window's chrome: the top tool bar with its areas and states, the main
// menu button, the settings panel manager, the full-screen commands and the
// help links, created once the form and the side panels exist.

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
#include <utilsDll/widgets/progressPainter.h>

#include <QToolButton>

void CMainWindow::initChrome()
{
    Ui::QovClass& ui = *m_ui;
    QToolBar* menuBar = ui.mainMenuToolBar;
    menuBar->setFixedHeight(CTopToolBarStates::kOpenHeight);
    menuBar->setVisible(true);

    // Laid over the main menu bar by hand: a widget added with
    // QToolBar::addWidget would be shown again by the bar's own layout.
    m_toolBarWidget = new QWidget(menuBar);
    m_toolBarWidget->setObjectName(QStringLiteral("widgetToolBar"));
    m_snapshotButton = new SnapshotButton;
    createPanelWidgets();
    const TopToolBarContents contents = CTopToolBarAreas::build(
        {this, m_toolBarWidget, launchMode(), m_snapshotButton, m_popupNavigator.data(), m_popupHistogram.data()});
    m_toolBarCaptions = contents.captions;
    m_navigatorPopupButton = contents.navigatorButton;
    m_histogramPopupButton = contents.histogramButton;

    auto* menuButton = new QToolButton(this);
    menuButton->setObjectName(QStringLiteral("mainMenuButton"));
    CMainMenuButton::markEditModeActions(this);
    m_mainMenu = new CMainMenuButton(
        {this, menuButton, menuBar->iconSize(), isHostMode(), ui.menuView, m_recentFiles, m_recentFolders});
    m_mainMenu->showForFileBrowser(false, m_toolBarWidget);
    connect(ui.actionMainMenu, &QAction::triggered, menuButton, &QToolButton::showMenu);
    connect(m_mainMenu, &CMainMenuButton::aboutToShowMenu, this, &CMainWindow::updateImageActions);

    m_toolBarStates = new CTopToolBarStates(this, m_toolBarWidget, menuBar, nullptr, isHostMode(), this);
    connect(m_mainMenu, &CMainMenuButton::menuClosed, m_toolBarStates, &CTopToolBarStates::onMainMenuClosed);
    connect(ui.actionShowHideToolbar, &QAction::triggered, m_toolBarStates, &CTopToolBarStates::onShowHideToolbar);
    m_toolBarStates->updateShowHideToolbarActionText();

    m_panelManager = new CMainWindowPanelManager(this, ui.splitterSettings, this, this);
    m_panelManager->init();
    initPanelWidgets();

    // The form's texts stand until the first switch names the other mode.
    connect(ui.actionFullScreen, &QAction::triggered, this, [this] { setFullScreenMode(!isFullScreen()); });
    connect(ui.actionMinimizeFullscreenMode, &QAction::triggered, this, [this] { setFullScreenMode(!isFullScreen()); });
    addAction(ui.actionMinimizeFullscreenMode);
    CHelpLinks::connectActions(this);

    connect(ui.actionChangeView, &QAction::triggered, this, &CMainWindow::onActionChangeView);
    connect(m_snapshotButton, &SnapshotButton::compareActionActivated, this, &CMainWindow::onCompareActionActivated);
    connect(m_snapshotButton, &SnapshotButton::compareActionDeactivated, this,
            &CMainWindow::onCompareActionDeactivated);
}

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
