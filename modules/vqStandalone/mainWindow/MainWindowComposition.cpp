// The window's own parts and how they are joined: the constructor builds
// them in this order, one init function per part, and every join of one part
// to another is made here. The window's outside parts (file dialogs, browser
// page, background saver, batch, preset library, online services, print
// link) are handed in and joined by CMainWindowParts::compose
// (application/mainWindowParts.cpp); the setters they arrive through are at
// the end of this file.
//
// Joined elsewhere, because the join belongs to one event:
// - joined when the about box opens (its close deletes it): MainWindowAbout.cpp
// - joined when the preferences dialog runs (its About button): MainWindowPreferences.cpp
// - joined when a synchronous save waits (its report ends the wait): MainWindowSave.cpp
// - joined when the window is shown (its screen changes): MainWindowScreens.cpp
// - joined when the welcome pages wait for a first preview: MainWindowOnboarding.cpp
// - joined when the photo host's image is prepared (Save follows the undo
//   steps): MainWindowHost.cpp
// - joined again when Reset all has switched tabs (no undo step for the
//   switch): MainWindowPresets.cpp
// - joined when the browser's row is first built (the learning panel's room
//   follows the panel): MainWindowFileBrowser.cpp
// Parts that join their own insides: the panel manager (its fold tab, its
// animation and the show/hide-all command, MainWindowPanelManager.cpp), the
// main menu button (MainMenuButton.cpp), the tool bar states
// (TopToolBarStates.cpp), the time machine's panels (timeMachinePanels.cpp),
// the mask brush link (MaskBrushLink.cpp), the canvas tool bar
// (CanvasToolBar.cpp) and the help links (helpLinks.cpp).

#include "MainWindow.h"

#include "CanvasToolBar.h"
#include "FilesNavigator.h"
#include "FolderFileListing.h"
#include "IFolderListing.h"
#include "MainMenuButton.h"
#include "MainWindowImageInitializer.h"
#include "MainWindowPanelManager.h"
#include "MaskBrushLink.h"
#include "TopToolBarAreas.h"
#include "TopToolBarStates.h"
#include "commandGate.h"
#include "fileBrowserSeams.h"
#include "fileBrowserToolbarResizeWidget.h"
#include "helpLinks.h"
#include "mainWindowGeometry.h"
#include "snapshotPanels.h"
#include "timeMachinePanels.h"
#include "windowUiState.h"
#include "ui_QovMainWindow.h"

#include <FilmStrip/FilmView.h>
#include <FilmStrip/FilmWidget.h>
#include <FilmStrip/FilmsUniversalFilter.h>
#include <backgroundSaver/backgroundSaver.h>
#include <backgroundSaver/progressStrip.h>
#include <caf/CAFModulesManager.h>
#include <dataModels/presetInfo/presetInfoWidget.h>
#include <fileBrowserInfoWidget/fileBrowserInfoWidget.h>
#include <graphicScene/graphicScene.h>
#include <keys/processingIds.h>
#include <keys/settingsKeys.h>
#include <loggerSupport/qovLog.h>
#include <luminosityMask/LuminosityWidget.h>
#include <luminosityMask/MaskCorrection.h>
#include <onlineServices/performanceLogger.h>
#include <previewViews/HistogramWidget.h>
#include <previewViews/NavigatorWidget.h>
#include <previewViews/NotificationContainerWidget.h>
#include <previewViews/PopupWidgetToolButton.h>
#include <previewViews/SplittedPicture.h>
#include <printing/printsender/printManagerProgram.h>
#include <processEngine/ProcessEngine.h>
#include <pushButtons/sideBySideRotateWidget.h>
#include <settingWidget/SettingsWidget.h>
#include <shellServices/RecentFiles.h>
#include <snapshot/SnapshotButton.h>
#include <snapshot/SnapshotWidget.h>
#include <uiControls/WidgetAnimation.h>
#include <undo/UndoController.h>
#include <utilsWidgets/appSetup/sharedUtils.h>
#include <utilsDll/settings/settings.h>
#include <utilsWidgets/widgets/noticePainter.h>
#include <utilsWidgets/widgets/progressPainter.h>
#include <vqCorrection/CorrectionHost.h>
#include <vqCrop/CropCorrection.h>
#include <vqCrop/CropGraphicsRect.h>
#include <vqHorizon/HorizonCorrection.h>
#include <vqHorizon/HorizonLine.h>
#include <vqVignetting/VignettingCorrection.h>
#include <vqZoomController/ZoomController.h>

#include <QBoxLayout>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGraphicsView>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The interval of the sharp render after a zoom or scroll.
constexpr int kHiResDelayMs = 100;
// How long a double click's zoom cursor stays.
constexpr int kZoomCursorMs = 300;

void noScrollBars(QGraphicsView* view)
{
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

// The container paints the preview's grey over its whole area. Widgets above
// it in the stack paint nothing where it lies, and the pages and views inside
// it paint no background of their own: the style sheet's background would
// otherwise fill the preview area some ten times per frame (a stall while the
// window or the panel changes size) and hide the grey.
void paintPreviewBackgroundOnce(GraphicsViewContainer* container)
{
    container->setAttribute(Qt::WA_OpaquePaintEvent);
    for (int i = 0; i < container->count(); ++i)
        container->widget(i)->setAttribute(Qt::WA_NoSystemBackground);
    const auto views = container->findChildren<QGraphicsView*>();
    for (QGraphicsView* view : views) {
        view->setAttribute(Qt::WA_NoSystemBackground);
        view->viewport()->setAttribute(Qt::WA_NoSystemBackground);
    }
}
} // namespace

CMainWindow::CMainWindow(CProcessEngine* engine, const CMainWindowOptions& options, QWidget* parent)
    : MainWindowNative(parent)
    , m_engine(engine)
    , m_options(options)
    , m_dialogs(std::make_unique<CQtMainWindowDialogs>())
    , m_engineWork(std::make_unique<CEngineWorkLock>())
{
    m_lastSaveDir = QOV_ztnv7::CSettings().value(QLatin1String(MainWindowSettingsKeys::kLastSaveDir)).toString();
    // No menu bar: its actions live on the window so their shortcuts work.
    m_ui->menuBar->hide();
    m_ui->menuBar->blockSignals(true);
    m_ui->stackedWidget->setCurrentIndex(PageSingle);
    // Shown only while it has something to say.
    m_ui->notificationContainerWidget->hide();
    // The preview takes what the side panel leaves.
    m_ui->splitterSettings->setStretchFactor(0, 1);
    m_ui->splitterSettings->setStretchFactor(1, 0);
    m_ui->settingsContainer->setMinimumWidth(ApplicationSettingsKeys::kSettingsPanelWidthDefault);
    m_ui->settingsContainer->setMaximumWidth(MainWindowGeometry::kSettingsPaneMaxWidth);
    // The grip on the handle between the preview and the side panel.
    m_ui->splitterSettings->setIcon(QStringLiteral(":/icons/side_bars/ellipse.svg"));
    initViews();
    initSettingsAndPresetPanels();
    setupActions();
    initOnboarding();
    initRecentMenus();
    initFilesNavigator();
    initChrome();
    initSnapshotWidget();
    initPresetInfoConnections();
    initPreviewContextMenus();
    initTools();
    initFileBrowserCommands();
    connectEngine();
    initCalibrationDownloads();
    CUndoController& undo = CUndoController::instance();
    // An undo or redo may end or bring back an on-canvas tool: the views
    // take the interactivity and cursor of what is current first.
    connect(&undo, &CUndoController::viewsIteractiveAndCursorAreRequired, this, &CMainWindow::updateViewsCursor);
    m_uiState = std::make_unique<CWindowUiState>(m_ui->controlsTab);
    undo.addSerializableInterface(m_uiState.get());
    undo.addSerializableInterface(m_settingsWidget);
    if (m_engine)
        undo.addSerializableInterface(m_engine);
    updateTitle();
    updateImageActions();
    m_ui->mainStackedWidget->setCurrentWidget(m_ui->workUi);
    QOV_ztnv7::setCustomStyleSheet(this, QOV_ztnv7::LoadBaseStyleSheets);
    qApp->installEventFilter(this);
    // A screen smaller than the form was laid out for takes its shortfall
    // off the window's minimum size.
    MainWindowGeometry::setupMinimumSizeWithHDPi(this);
}

// ---- The preview ----

void CMainWindow::initViews()
{
    Ui::QovClass& ui = *m_ui;
    m_beforeScene = new CGraphicScene(this, true);
    m_afterScene = new CGraphicScene(this, false);
    ui.graphicsViewSingle->setScene(m_afterScene);
    ui.splittedPicture->setBeforeScene(m_beforeScene);
    ui.splittedPicture->setAfterScene(m_afterScene);
    ui.splittedPicture->onSnapshotChanged(QString());
    ui.graphicsViewDoubledBefore->setScene(m_beforeScene);
    ui.graphicsViewDoubledAfter->setScene(m_afterScene);
    // The side-by-side views' captions lie on their page, beside the line
    // between them; the button between them stacks or unstacks them.
    ui.graphicsViewDoubledBefore->setDescriptionParent(ui.pageDoubled);
    ui.graphicsViewDoubledBefore->setVerticalSplitOffset(0, 1);
    ui.graphicsViewDoubledBefore->setHorizontalSplitOffset(1, 0);
    ui.graphicsViewDoubledAfter->setDescriptionParent(ui.pageDoubled);
    ui.graphicsViewDoubledAfter->setVerticalSplitOffset(0, 0);
    ui.graphicsViewDoubledAfter->setHorizontalSplitOffset(1, 0);
    ui.graphicsViewDoubledAfter->updateDescriptionText();
    connect(ui.rotateViewsWidget, &CSideBySidePictureRotateWidget::clicked, this, &CMainWindow::onRotateViews);
    layOutDoubledViews(Qt::Horizontal);
    ui.graphicsViewDoubledBefore->onSnapshotChanged(QString());
    loadPreviewBackgroundColor();
    paintPreviewBackgroundOnce(ui.stackedWidget);
    for (QGraphicsView* view : std::initializer_list<QGraphicsView*>{
             ui.graphicsViewSingle, ui.graphicsViewDoubledBefore, ui.graphicsViewDoubledAfter}) {
        noScrollBars(view);
        for (QScrollBar* bar : {view->horizontalScrollBar(), view->verticalScrollBar()})
            connect(bar, &QScrollBar::valueChanged, this, &CMainWindow::scheduleHiResRegion);
    }

    CZoomController& zoom = CZoomController::instance();
    zoom.addViewGroup(PageSingle, {{ui.graphicsViewSingle}, CZoomController::FitSizeAfter});
    zoom.addViewGroup(PageSplit, {{ui.splittedPicture}, CZoomController::FitSizeMax});
    zoom.addViewGroup(PageDoubled,
                      {{ui.graphicsViewDoubledAfter, ui.graphicsViewDoubledBefore}, CZoomController::FitSizeMax});
    zoom.setCurrentViewGroup(PageSingle);
    connect(m_beforeScene, &QGraphicsScene::sceneRectChanged, &zoom, &CZoomController::onBeforeSceneRectChanged);
    connect(m_afterScene, &QGraphicsScene::sceneRectChanged, &zoom, &CZoomController::onAfterSceneRectChanged);
    connect(&zoom, &CZoomController::zoomChanged, this, &CMainWindow::onZoomChanged);
    connect(ui.stackedWidget, &GraphicsViewContainer::sizeChanged, this, &CMainWindow::onPreviewAreaSizeChanged);

    m_zoomPainter = new QOV_ztnv7::ZoomPainter(this, ui.stackedWidget);
    m_zoomPainter->hide();
    m_noticePainter = new QOV_ztnv7::NoticePainter(this, ui.stackedWidget);
    m_noticePainter->hide();
    m_progressPainter = new QOV_ztnv7::ProgressPainter(this, ui.stackedWidget);
    m_progressPainter->hide();

    m_hiResRegionTimer.setSingleShot(true);
    m_hiResRegionTimer.setInterval(kHiResDelayMs);
    connect(&m_hiResRegionTimer, &QTimer::timeout, this, &CMainWindow::doUpdateHiResRegion);
}

// ---- The side tabs ----

void CMainWindow::initSettingsAndPresetPanels()
{
    m_settingsWidget = new CSettingsWidget(this, m_engine);
    m_ui->settingsTab->layout()->addWidget(m_settingsWidget);
    connect(this, &CMainWindow::cameraMatchingFilmChanged, m_settingsWidget,
            &CSettingsWidget::setCameraMatchingFilm);
    connect(m_settingsWidget, &CSettingsWidget::backToPresetsButtonClicked, this,
            &CMainWindow::onBackToPresetsButtonClicked);

    m_filmWidget = new FilmWidget(this);
    m_ui->presetsTab->layout()->addWidget(m_filmWidget);
    connect(this, &CMainWindow::cameraMatchingPresetChanged, m_filmWidget, &FilmWidget::cameraMatchingPresetChanged);
    m_timeMachinePanels = new CTimeMachinePanels(this, m_ui->mainWidgetContainer, m_filmWidget);

    CPresetController& presets = CPresetController::instance();
    connect(m_filmWidget, &FilmWidget::switchToSettings, this, &CMainWindow::switchToSettingsTab);
    connect(m_filmWidget, &FilmWidget::applyPreset, m_settingsWidget, &CSettingsWidget::setPreset);
    connect(m_filmWidget, &FilmWidget::deleteCustomPresetRequired, &presets,
            [&presets](const QString& id, bool favorite) { presets.onDeletePreset(id, favorite); });
    connect(&presets, &CPresetController::customPresetDeleted, m_filmWidget,
            [this](const QString& id, const QString&) { m_filmWidget->onDeletePreset(id); });
    connect(&presets, &CPresetController::customPresetAboutToBeDeleted, m_filmWidget,
            &FilmWidget::onCustomPresetAboutToBeDeleted);
    connect(m_filmWidget, &FilmWidget::exportPreset, &presets, &CPresetController::onExportPreset);
    connect(m_filmWidget, &FilmWidget::updatePreset, &presets, &CPresetController::onUpdatePreset);
    connect(m_settingsWidget, &CSettingsWidget::valueChanged, m_filmWidget, &FilmWidget::settingChanged);
    connect(m_filmWidget->filmView(), &FilmView::resetSettings, m_settingsWidget, &CSettingsWidget::resetAll);
    connect(m_ui->controlsTab, &QTabWidget::currentChanged, this, &CMainWindow::onControlsTabChanged);
}

// ---- The form's commands ----

void CMainWindow::setupActions()
{
    Ui::QovClass& ui = *m_ui;
    CUndoController& undo = CUndoController::instance();
    connect(&undo, &CUndoController::canUndoChanged, ui.actionUndo, &QAction::setEnabled);
    connect(&undo, &CUndoController::canRedoChanged, ui.actionRedo, &QAction::setEnabled);
    ui.actionUndo->setEnabled(undo.canUndo());
    ui.actionRedo->setEnabled(undo.canRedo());
    // While the engine renders, these commands wait for it (commandGate.h).
    CManagedCommand::route(ui.actionUndo, [] { CUndoController::instance().undo(); });
    CManagedCommand::route(ui.actionRedo, [] { CUndoController::instance().redo(); });
    // Ctrl+Y, and the desktop's own redo key beside it.
    ui.actionRedo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});

    CManagedCommand::route(ui.actionOpen, [this] { onOpen(QString()); });
    CManagedCommand::route(ui.actionSaveAs, [this] { onSaveAs(); });
    CManagedCommand::route(ui.actionSave, [this] { onSave(); });
    CManagedCommand::route(ui.actionClose, [this] { onClose(QString()); });
    CManagedCommand::route(ui.action_Import_preset, [] { CPresetController::instance().onImportPreset(); });
    CManagedCommand::route(ui.actionExport_All_Presets, [] { CPresetController::instance().onExportAllPresets(); });
    ui.actionCreatePreset->setToolTip(QStringLiteral("%1 (%2)").arg(
        ui.actionCreatePreset->text(), ui.actionCreatePreset->shortcut().toString(QKeySequence::NativeText)));
    CManagedCommand::route(ui.actionRotateRight, [this] { onRotateRight(); });
    ui.actionShowSettings->setChecked(false);
    CManagedCommand::routeToggle(ui.actionShowSettings, [this](bool checked) { onShowSettings(checked); });
    connect(ui.actionFit, &QAction::triggered, this, &CMainWindow::onFitManual);
    connect(ui.actionZoom_Default, &QAction::triggered, this, &CMainWindow::onDefaultManual);
    ui.actionZoomPlus->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    CManagedCommand::route(ui.actionZoomPlus, [this] { onZoomPlusManual(); });
    CManagedCommand::route(ui.actionZoomMinus, [this] { onZoomMinusManual(); });
    connect(ui.actionDisplayPresetsColumns, &QAction::triggered, this, &CMainWindow::onDisplayColumnTriggered);
    CManagedCommand::route(ui.actionView_Settings, [this] { onSettings(); });
    CManagedCommand::route(ui.actionAbout, [this] { onAbout(); });
    connect(ui.actionUpdate_qss, &QAction::triggered, this, &CMainWindow::onUpdate_qss);
    // Kept in the form for old scripts; the window has neither a status bar
    // nor a second tool-bar switch.
    ui.actionView_Statusbar->setEnabled(false);
    ui.actionView_Statusbar->setToolTip(tr("The window has no status bar"));
    ui.actionView_Toolbar->setEnabled(false);
    ui.actionView_Toolbar->setToolTip(tr("The tool bar is shown and hidden with Show/Hide Toolbar"));
    CManagedCommand::route(ui.actionFoldPalettes, [this] { onTogglePalettes(); });
    ui.actionOnlineHelp->setShortcut(QKeySequence::HelpContents);
    ui.actionShowHideAllPanels->setAutoRepeat(false);
    ui.actionShowHideAllPanels->setIconVisibleInMenu(false);
    ui.actionSeparator->setSeparator(true);

    applyLaunchModeToActions();
    ui.actionPrint->setVisible(isPrintManagerInstalled());

    // On the window, so their shortcuts work while the menu bar is hidden.
    addActions({ui.actionOpen,
                ui.actionOpen_folder,
                ui.actionSaveAs,
                ui.actionSave,
                ui.actionPrint,
                ui.actionBatchProcessing,
                ui.actionClose,
                ui.actionExit,
                ui.actionUndo,
                ui.actionRedo,
                ui.actionZoomPlus,
                ui.actionZoomMinus,
                ui.actionFit,
                ui.actionZoom_Default,
                ui.actionFullScreen,
                ui.actionShowHideAllPanels,
                ui.actionShowHideToolbar,
                ui.actionFoldPalettes,
                ui.actionView_Settings,
                ui.actionOnlineHelp,
                ui.actionCrop,
                ui.actionHorizon,
                ui.actionCreatePreset,
                ui.actionRotateRight,
                ui.actionChangeView,
                ui.actionActionOpenNextFile,
                ui.actionActionOpenPrevFile,
                ui.actionDisplayPresetsColumns});
    updateDisplayColumnsActionText();
}

void CMainWindow::initOnboarding()
{
    CManagedCommand::route(m_ui->actionQov_Hub, [this] { onQovHubOnboarding(); });
}

// ---- Opening ----

void CMainWindow::initFilesNavigator()
{
    m_folderListing = new CFolderFileListing(this);
    m_filesNavigator = new CMainWindowFilesNavigator(m_folderListing, this, this);
    connect(
        m_filesNavigator, &CMainWindowFilesNavigator::savePictureDuringOpeningNewImage, this,
        [this](bool& canceled) { canceled = !askToSaveChanges(); }, Qt::DirectConnection);
    connect(m_filesNavigator, &CMainWindowFilesNavigator::fileSelected, this,
            [this](const QString& path, const QPixmap&, const QSize&, const OpenFileExInfo& openInfo) {
                openFileEx(path, openInfo, true);
            });
    connect(m_filesNavigator, &CMainWindowFilesNavigator::closeCurrentImage, this, [this] { onClose(QString()); });
    connect(m_filesNavigator, &CMainWindowFilesNavigator::listingFolderSet, this, [this] {
        if (m_performanceLogger)
            m_performanceLogger->onProcessingFinished();
    });
    CManagedCommand::route(m_ui->actionActionOpenPrevFile, [this] { m_filesNavigator->seekToPrevious(); });
    CManagedCommand::route(m_ui->actionActionOpenNextFile, [this] { m_filesNavigator->seekToNext(); });
}

void CMainWindow::initRecentMenus()
{
    Ui::QovClass& ui = *m_ui;
    if (isHostMode()) {
        for (QAction* action : {ui.actionRecent_images, ui.actionRecent_folders}) {
            action->setEnabled(false);
            action->setVisible(false);
        }
        return;
    }
    connect(m_recentFiles, &CRecentFiles::openFile, this, &CMainWindow::onRecentFileClick);
    m_recentFiles->setMenuAction(ui.actionRecent_images);
    m_recentFiles->updateMenu();
    ui.actionRecent_images->setMenu(m_recentFiles);
    connect(m_recentFolders, &CRecentFiles::openFile, this, &CMainWindow::onRecentFolderClick);
    m_recentFolders->setMenuAction(ui.actionRecent_folders);
    m_recentFolders->updateMenu();
    ui.actionRecent_folders->setMenu(m_recentFolders);
}

// ---- Chrome ----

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
    // A zoom value on show keeps to the bar's lower edge while the bar moves.
    for (CWidgetVerticalAnimation* run : {m_toolBarStates->toolBarAnimation(), m_toolBarStates->popupToolBarAnimation()}) {
        connect(run, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            if (m_zoomPainter)
                m_zoomPainter->updateZoomPos(std::max(int(CTopToolBarStates::kCollapsedMenuHeight), value.toInt()));
        });
        connect(run, &QAbstractAnimation::finished, this, [this] {
            if (m_zoomPainter)
                m_zoomPainter->updateZoomPos(zoomOverlayTop());
        });
    }
    m_toolBarStates->updateShowHideToolbarActionText();

    m_panelManager = new CMainWindowPanelManager(this, ui.splitterSettings, this, this);
    m_panelManager->init();
    initPanelWidgets();

    // The form's texts stand until the first switch names the other mode.
    CManagedCommand::route(ui.actionFullScreen, [this] { setFullScreenMode(!isFullScreen()); });
    connect(ui.actionMinimizeFullscreenMode, &QAction::triggered, this, [this] { setFullScreenMode(!isFullScreen()); });
    addAction(ui.actionMinimizeFullscreenMode);
    CHelpLinks::connectActions(this);

    CManagedCommand::route(ui.actionChangeView, [this] { onActionChangeView(); });
    connect(m_snapshotButton, &SnapshotButton::compareActionActivated, this, &CMainWindow::onCompareActionActivated);
    connect(m_snapshotButton, &SnapshotButton::compareActionDeactivated, this,
            &CMainWindow::onCompareActionDeactivated);
}

void CMainWindow::createPanelWidgets()
{
    m_popupNavigator = new CNavigatorPanel(this, true);
    m_popupNavigator->setObjectName(QStringLiteral("navigatorPanel"));
    m_popupNavigator->hide();
    m_popupHistogram = new CHistogramWidget(this, true, CHistogramWidget::kDefaultHeight);
    m_popupHistogram->setObjectName(QStringLiteral("popupHistogram"));
    m_popupHistogram->hide();

    auto* panelLayout = qobject_cast<QVBoxLayout*>(m_ui->settingsContainer->layout());
    ASSERT_X_RETURN(panelLayout, "The side panel has no vertical layout for the docked navigator and histogram");
    m_histogram = new CHistogramWidget(m_ui->settingsContainer, false, CHistogramWidget::kDefaultHeight);
    m_histogram->setObjectName(QStringLiteral("dockedHistogram"));
    panelLayout->insertWidget(0, m_histogram);
    // Inserted last at the top: the navigator stands above the histogram.
    m_navigator = new CNavigatorPanel(m_ui->settingsContainer, false);
    m_navigator->setObjectName(QStringLiteral("dockedNavigator"));
    panelLayout->insertWidget(0, m_navigator);
    m_navigator->setVisible(isNavigatorButtonChecked());
    m_histogram->setVisible(isHistogramButtonChecked());
}

void CMainWindow::initPanelWidgets()
{
    Ui::QovClass& ui = *m_ui;
    for (CHistogramWidget* histogram : {m_histogram.data(), m_popupHistogram.data()}) {
        if (histogram)
            connect(histogram, &CHistogramWidget::channelChanged, this, &CMainWindow::onChannelChanged);
    }
    for (CNavigatorPanel* navigator : {m_navigator.data(), m_popupNavigator.data()}) {
        if (navigator)
            connect(navigator, &CNavigatorPanel::changeProportion, this, &CMainWindow::onChangeProportion);
    }
    ui.actionNavigator->setShortcut(QKeySequence(Qt::Key_N));
    ui.actionShowHideHistogram->setShortcut(QKeySequence(Qt::Key_H));
    connect(ui.actionNavigator, &QAction::triggered, this, &CMainWindow::onNavigator);
    connect(ui.actionShowHideHistogram, &QAction::triggered, this, &CMainWindow::onShowHideHistogram);
    addActions({ui.actionNavigator, ui.actionShowHideHistogram});
    // A closed panel shows both buttons unchecked, with their pop-ups.
    const bool open = m_panelManager && m_panelManager->isSettingsPanelVisible();
    updatePanelButtons(open);
}

// ---- Snapshots and presets ----

void CMainWindow::initSnapshotWidget()
{
    ASSERT_X_RETURN(m_snapshotButton, "The tool bar made no compare control before the snapshot strip");
    m_snapshotPanels = std::make_unique<CSnapshotPanels>(m_settingsWidget, m_filmWidget);
    QAction* take = m_snapshotButton->takeSnapshotAction();
    m_snapshotWidget = new SnapshotWidget(m_snapshotPanels.get(), m_snapshotPanels.get(), m_engine, take, this);
    m_snapshotWidget->setObjectName(QStringLiteral("snapshotWidget"));
    m_snapshotWidget->hide();
    // The window's shortcuts work while the strip has the focus.
    m_snapshotWidget->addActions(findChildren<QAction*>());
    // And the take-snapshot key works anywhere in the window.
    addAction(take);

    connect(m_snapshotWidget, &SnapshotWidget::snapshotSelected, this, &CMainWindow::onTakeSnapshotTriggered);
    connect(m_snapshotWidget, &SnapshotWidget::widgetHidden, this, &CMainWindow::onSnapshotHidden);
    connect(m_snapshotWidget, &SnapshotWidget::showMainWindowToolbar, this, &CMainWindow::showToolBarForSnapshotStrip);
    connect(m_snapshotButton, &SnapshotButton::snapshotClicked, this, &CMainWindow::onShowSnapshot);
    connect(m_snapshotButton, &SnapshotButton::snapshotTriggered, this, qOverload<>(&CMainWindow::onTakeSnapshot));
    connect(this, &CMainWindow::currentSnapshotChanged, this, [this](const QString& name) {
        Ui::QovClass& ui = *m_ui;
        ui.graphicsViewDoubledBefore->onSnapshotChanged(name);
        ui.splittedPicture->onSnapshotChanged(name);
    });
    // Taking, renaming and deleting snapshots are undo steps; undo also
    // gives back which snapshot is the reference.
    CUndoController::instance().addSerializableInterface(m_snapshotWidget);
}

void CMainWindow::initPresetInfoConnections()
{
    PresetInfoWidget* info = presetInfoWidget();
    ASSERT_X_RETURN(info && m_filmWidget && m_settingsWidget, "Bug!!!");
    FilmView* view = m_filmWidget->filmView();

    connect(info, &PresetInfoWidget::presetAboutToBeModified, m_filmWidget, &FilmWidget::forceCloseEditor);
    connect(view, qOverload<const QString&>(&FilmView::selectionChanged), info,
            &PresetInfoWidget::onCurrentPresetChanged);
    connect(view, &FilmView::requestShowPresetInfo, info, &PresetInfoWidget::showRequest);
    connect(view, &FilmView::requestShowPresetInfoIfHidden, info, &PresetInfoWidget::showRequestIfHidden);
    connect(view, &FilmView::requestEnableSelectPresetInfo, info, &PresetInfoWidget::enableSelectPresetInfo);
    connect(view, &FilmView::textChanged, info, &PresetInfoWidget::onSyncTitleChanged);
    connect(info, &PresetInfoWidget::requestApplyPreviousPreset, view, &FilmView::selectPreviousPresetWithDescription);
    connect(info, &PresetInfoWidget::requestApplyNextPreset, view, &FilmView::selectNextPresetWithDescription);
    connect(view, &FilmView::applyPreset, info, &PresetInfoWidget::onCurrentPresetChanged);
    if (m_snapshotWidget) {
        // The snapshot strip opens where the panel lies.
        connect(m_snapshotWidget, &SnapshotWidget::widgetShown, info, [info] {
            if (info->isVisible())
                info->animatedHide();
        });
    }
    connectToPresetController(info, CPresetController::instance());

    connect(m_ui->actionCreatePreset, &QAction::triggered, this, &CMainWindow::onCreatePresetTriggered);
    connect(m_settingsWidget, &CSettingsWidget::addPreset, this, &CMainWindow::onCreatePresetTriggered);
    // "New" in the filter bar starts a look from the default settings.
    connect(m_filmWidget->universalFilter(), &CFilmsUniversalFilter::newPresetRequested, this,
            &CMainWindow::resetAllSettings);

    CPresetController& presets = CPresetController::instance();
    connect(&presets, &CPresetController::customPresetAppend, this, &CMainWindow::onCustomPresetAppend);
    connect(&presets, &CPresetController::customPresetDeleted, this, &CMainWindow::onCustomPresetCountChanged);
    connect(&presets, &CPresetController::customPresetCountChanged, this, &CMainWindow::onCustomPresetCountChanged);
    connect(&presets, &CPresetController::presetPackImported, this, &CMainWindow::onPresetPackImported);
    onCustomPresetCountChanged();
}

void CMainWindow::initPreviewContextMenus()
{
    Ui::QovClass& ui = *m_ui;
    const QList<QWidget*> targets = {ui.graphicsViewSingle,           ui.graphicsViewDoubledBefore,
                                     ui.graphicsViewDoubledAfter,     ui.splittedPicture->beforeView(),
                                     ui.splittedPicture->afterView(), ui.splittedPicture->splitter()};
    for (QWidget* target : targets) {
        target->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(target, &QWidget::customContextMenuRequested, this,
                [this, target](const QPoint& point) { showGraphicContexMenu(point, target); });
    }
}

// ---- Picking and on-canvas tools ----

void CMainWindow::initTools()
{
    m_settingsWidget->setColorPickerHost(this);
    m_settingsWidget->setCorrectionToolHost(this);
    connect(m_settingsWidget, &CSettingsWidget::whiteBalanceColorPickerClicked, this,
            &CMainWindow::onWhiteBalanceColorPickerClicked);
    connect(this, &CMainWindow::colorPicked, m_settingsWidget, &CSettingsWidget::onWhiteBalanceColorPicked);
    connect(this, &CMainWindow::luminosityPicked, m_settingsWidget, &CSettingsWidget::onLuminosityPicked);

    initCanvasTools();

    // Files dropped on the picture reach the window's event filter.
    const QList<QWidget*> viewports = previewViewports();
    for (QWidget* viewport : viewports)
        viewport->setAcceptDrops(true);

    m_zoomCursorTimer.setSingleShot(true);
    m_zoomCursorTimer.setInterval(kZoomCursorMs);
    connect(&m_zoomCursorTimer, &QTimer::timeout, this, &CMainWindow::onDoubleClickCursorTimeout);
    updateViewsCursor();
}

void CMainWindow::initCanvasTools()
{
    CorrectionHost& host = CorrectionHost::instance();
    m_canvasToolBar = new CCanvasToolBar(m_ui->previewWidget);
    auto* previewLayout = qobject_cast<QBoxLayout*>(m_ui->previewWidget->layout());
    ASSERT_X_RETURN(previewLayout, "The preview has no box layout");
    previewLayout->insertWidget(0, m_canvasToolBar);
    host.setToolBarContainer(m_canvasToolBar, m_canvasToolBar->paneContainer());
    host.setEditingArea(m_ui->previewWidget);
    connect(m_canvasToolBar, &CCanvasToolBar::applyClicked, &host, &CorrectionHost::onApplyed);
    connect(m_canvasToolBar, &CCanvasToolBar::cancelClicked, &host, &CorrectionHost::onCanceled);
    connect(m_canvasToolBar, &CCanvasToolBar::resetClicked, &host, &CorrectionHost::onReseted);
    connect(m_canvasToolBar, &CCanvasToolBar::previewClicked, &host, &CorrectionHost::onPreview);
    connect(&host, &CorrectionHost::currentCorrectionChanged, this, &CMainWindow::onCurrentToolChanged);
    // The panel's graphical effects leave while a tool's bar is open.
    connect(&host, &CorrectionHost::currentCorrectionActivated, this, [this](bool active) {
        if (m_toolActivationListener)
            m_toolActivationListener(active);
    });

    auto* maskBrush = new CMaskCorrection;
    auto* horizon = new HorizonCorrection;
    connect(horizon, &HorizonCorrection::horizonChanged, m_settingsWidget,
            &CSettingsWidget::showHidePalettesDeactivationButtons);
    connect(horizon, &HorizonCorrection::horizonChanged, m_settingsWidget, &CSettingsWidget::onHorizonChanged);
    // A crop changes the scene at once (a grown frame moves the picture, a
    // shrunk one cuts it) so that nothing jumps before the re-render.
    auto* crop = new CCropCorrection;
    // The picture's size is about to change: the next size gets a fresh fit.
    const auto freshFit = [] { CZoomController::instance().setFitEnabled(false); };
    connect(crop, &CCropCorrection::cropScene, &CZoomController::instance(), freshFit);
    connect(crop, &CCropCorrection::moveImageToNewPosition, &CZoomController::instance(), freshFit);
    connect(crop, &CCropCorrection::moveImageToNewPosition, m_afterScene, &CGraphicScene::moveImageToNewPosition,
            Qt::UniqueConnection);
    connect(crop, &CCropCorrection::cropScene, m_afterScene, &CGraphicScene::cropScene, Qt::UniqueConnection);
    // A moved vignetting centre is a new look: the strip's tiles follow it.
    auto* vignetting = new VignettingCorrection;
    connect(vignetting, &VignettingCorrection::positionChanged, m_filmWidget, &FilmWidget::settingChanged,
            Qt::UniqueConnection);
    const QList<QPair<CBaseCorrection*, CorrectionFlags>> tools = {
        {crop, HasApply | HasReset},       {horizon, HasApply | HasReset | HasPreview},
        {vignetting, HasApply | HasReset}, {new VignettingBlurCorrection, HasApply | HasReset},
        {maskBrush, HasApply | HasReset},
    };
    for (const auto& [tool, flags] : tools) {
        tool->setScene(m_afterScene);
        if (m_engine)
            tool->setProcessEngine(m_engine);
        host.addCorrection(tool, flags);
    }
    initMaskBrush(maskBrush);
    host.resetAllBeforeOpen();
    CUndoController::instance().addSerializableInterface(&host);
    CPresetController::instance().setCorrectionParamsSource(&host);

    Ui::QovClass& ui = *m_ui;
    CManagedCommand::routeToggle(ui.actionCrop, [this](bool on) { switchCanvasTool(CorrectionToolIds::kCrop, on); });
    CManagedCommand::routeToggle(ui.actionHorizon,
                                 [this](bool on) { switchCanvasTool(CorrectionToolIds::kHorizon, on); });
    // Every reset of the panel (the command, the strip's reset, a new look)
    // takes the tools along, inside the panel's one undo step, and lines up
    // the split page's halves again.
    connect(ui.actionResetImageSettings, &QAction::triggered, m_settingsWidget, &CSettingsWidget::resetAll);
    connect(m_settingsWidget, &CSettingsWidget::settingsWasReset, &host, &CorrectionHost::onResetAll);
    connect(m_settingsWidget, &CSettingsWidget::settingsWasReset, this, &CMainWindow::onResetAll);
    updateCanvasToolActions();
}

void CMainWindow::initMaskBrush(CMaskCorrection* tool)
{
    m_maskBrush = std::make_unique<CMaskBrushLink>(tool, m_engine, m_settingsWidget);
    connect(&CorrectionHost::instance(), &CorrectionHost::currentCorrectionChanged, m_maskBrush.get(),
            &CMaskBrushLink::onCurrentToolChanged);
    // The mask's full-resolution region follows the tool in and out.
    connect(&CorrectionHost::instance(), &CorrectionHost::currentCorrectionChanged, this,
            &CMainWindow::scheduleHiResRegion);
    connect(m_maskBrush.get(), &CMaskBrushLink::brushChanged, this, &CMainWindow::updateViewsCursor);
    // An applied mask ends any picking that was under way.
    connect(tool, &CMaskCorrection::maskApplied, m_settingsWidget, &CSettingsWidget::stopColorPicking);
    // The palette's brush button opens and closes the tool.
    connect(m_settingsWidget->luminosityWidget()->brushButton(), &QToolButton::toggled, this, [this](bool on) {
        switchCanvasTool(CorrectionToolIds::kMaskBrush, on);
        // Without a picture the tool does not open: the button follows.
        m_maskBrush->onCurrentToolChanged(CorrectionHost::instance().currentCorrectionUuid());
    });
}

// ---- File browser, document engine, calibration ----

void CMainWindow::initFileBrowserCommands()
{
    Ui::QovClass& ui = *m_ui;
    CManagedCommand::route(ui.actionReturnToFileBrowser, [this] { onClose(QString()); });
    CManagedCommand::route(ui.actionOpen_folder, [this] { onOpenFolder(); });
    CManagedCommand::route(ui.actionBatchProcessing, [this] { startBatchProcessing({}); });
    updateFileBrowserCommands();
}

void CMainWindow::connectEngine()
{
    ASSERT_X_RETURN(m_engine, "The window has no document engine");
    connect(m_engine, &CProcessEngine::beforeImageSizeChanged, m_beforeScene, &CGraphicScene::changeSceneSize);
    connect(m_engine, &CProcessEngine::afterImageSizeChanged, m_afterScene, &CGraphicScene::changeSceneSize);
    connect(m_engine, &CProcessEngine::loResImagesRendered, this, &CMainWindow::onLowResImagesRendered);
    connect(m_engine, &CProcessEngine::hiResBeforeImageProcessed, this,
            [this](const QPixmap& image, const QRectF& rect, const QSize& size) {
                onHiResRegionRendered(true, image, rect, size);
            });
    connect(m_engine, &CProcessEngine::hiResAfterImageProcessed, this,
            [this](const QPixmap& image, const QRectF& rect, const QSize& size) {
                onHiResRegionRendered(false, image, rect, size);
            });
    connect(m_engine, &CProcessEngine::thumbnailCreated, this, &CMainWindow::onThumbnailCreated);
    connect(m_engine, &CProcessEngine::rotationChanged, this, &CMainWindow::onRotationChanged);
    connect(m_engine, &CProcessEngine::rotationCompleted, this, [this](bool) { scheduleHiResRegion(); });
    connect(m_engine, &CProcessEngine::outOfProcessingMemory, this, &CMainWindow::showOutOfMemoryMessage);
    connect(m_engine, &CProcessEngine::processingError, this, &CMainWindow::onProcessingError);
    connect(m_engine, &CProcessEngine::fileSaveCompleted, this, &CMainWindow::onFileSaveCompleted);
    connect(m_engine, &CProcessEngine::saveWrittenHereFailed, this, &CMainWindow::onSaveWrittenHereFailed);
    connect(m_engine, &CProcessEngine::processingStarted, this, &CMainWindow::onStartImageProcessing);
    connect(m_engine, &CProcessEngine::processingFinished, this, &CMainWindow::onStopImageProcessing);
    // The commands wait while the engine renders.
    connect(m_engine, &CProcessEngine::processingStarted, this, [this] { m_engineWork->started(); });
    connect(m_engine, &CProcessEngine::processingFinished, this, [this] { m_engineWork->finished(); });
}

void CMainWindow::initCalibrationDownloads()
{
    if (!CAFModulesManager::isInitialized())
        return;
    CAFModulesManager& manager = CAFModulesManager::instance();
    manager.setNotificationWidget(m_ui->notificationContainerWidget);
    // A module downloaded for the open photo and accepted by the user; the
    // hosts' pictures are not changed behind their back.
    if (isHostMode())
        return;
    connect(&manager, &CAFModulesManager::requestApplyModule, this, &CMainWindow::onApplyDownloadedCAFToImage);
}

// ---- The outside parts, handed in by CMainWindowParts::compose ----

void CMainWindow::setFileBrowserPage(std::unique_ptr<IFileBrowserPage> page)
{
    ASSERT_X_RETURN(page && !m_fileBrowserPage, "The file browser page is set once");
    m_fileBrowserPage = std::move(page);
    SFileBrowserPageHooks hooks;
    hooks.open = [this](const QString& path) {
        if (askToSaveChanges())
            openFile(path);
    };
    hooks.drop = [this](const QStringList& paths) { onDrop(paths); };
    hooks.batch = [this](const QStringList& files) { startBatchProcessing(files); };
    hooks.chooseFolder = [this] { m_ui->actionOpen_folder->trigger(); };
    hooks.recentFiles = [this] { return m_recentFiles ? m_recentFiles->files() : QStringList(); };
    hooks.recentFileRemoved = [this](const QString& path) {
        if (m_recentFiles)
            m_recentFiles->removeFile(path);
    };
    hooks.clearRecentFiles = [this] {
        if (m_recentFiles)
            m_recentFiles->clear();
    };
    hooks.folderShown = [this](const QString& folder) {
        if (m_recentFolders)
            m_recentFolders->addFile(folder);
    };
    hooks.folderRenamed = [this](const QString& oldPath, const QString& newPath) {
        if (m_recentFolders)
            m_recentFolders->renameFile(oldPath, newPath);
    };
    hooks.folderLost = [this](const QString& folder, bool withVolume) { onBrowserFolderLost(folder, withVolume); };
    // Modules remembered for the images of one folder are forgotten when
    // the browser moves on.
    hooks.folderChanged = [] {
        if (CAFModulesManager::isInitialized())
            CAFModulesManager::instance().clearCidCache();
    };
    m_fileBrowserPage->attach(hooks);
    if (m_recentFiles) {
        connect(m_recentFiles, &CRecentFiles::fileModified, this, [this](const QFileInfo& file) {
            if (m_fileBrowserPage)
                m_fileBrowserPage->recentFileModified(file);
        });
        connect(m_recentFiles, &CRecentFiles::filesUpdated, this, &CMainWindow::onRecentFilesUpdated);
    }
    if (IFolderListing* listing = m_fileBrowserPage->folderListing())
        m_filesNavigator->setListing(listing);
    if (QWidget* widget = m_fileBrowserPage->takeWidget()) {
        fileBrowserRow()->addWidget(widget, 1);
        // The page puts the panel beside its grids and the spacer in its
        // bottom bar; else the panel stays left of the whole page.
        m_fileBrowserRow->removeWidget(m_learningPanel);
        if (!m_fileBrowserPage->placeLearningPanel(m_learningPanel, m_learningPanelRoom))
            m_fileBrowserRow->insertWidget(0, m_learningPanel);
    }
    updateFileBrowserCommands();
    // A start without an image opens on the browser, with the last folder.
    if (m_options.showFileBrowser && !hasImage())
        switchToFilesBrowser(true, QString());
}

void CMainWindow::setBatchProcessing(std::unique_ptr<IBatchProcessing> batch)
{
    m_batchProcessing = std::move(batch);
    updateFileBrowserCommands();
}

void CMainWindow::setBackgroundSaver(CBackgroundSaver* saver)
{
    ASSERT_X_RETURN(saver && !m_backgroundSaver, "one background saver per window");
    m_backgroundSaver = saver;
    m_progressStrip = CBackgroundSaverProgressWidget::installIn(m_ui->mainWidgetContainer, *saver);
    connect(saver, &CBackgroundSaver::inProcessSaveNeeded, this, &CMainWindow::saveInProcess);
    // While the saver works no batch starts: the grids' menus do not offer
    // one and the command is disabled.
    const auto offerBatch = [this] {
        if (m_fileBrowserPage && m_backgroundSaver)
            m_fileBrowserPage->setBatchProcessingAvailable(!m_backgroundSaver->isProcessing());
        updateFileBrowserCommands();
    };
    connect(saver, &CBackgroundSaver::backgroundProcessingStarted, this, offerBatch);
    connect(saver, &CBackgroundSaver::backgroundProcessingFinished, this, offerBatch);
    // Nor does the peek strip of a closed settings panel slide out.
    connect(saver, &CBackgroundSaver::backgroundProcessingStarted, m_panelManager,
            &CMainWindowPanelManager::onBackgroundSavingStarted);
    connect(saver, &CBackgroundSaver::backgroundProcessingFinished, m_panelManager,
            &CMainWindowPanelManager::onBackgroundSavingFinished);
}
