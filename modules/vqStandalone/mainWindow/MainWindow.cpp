#include "MainWindow.h"

#include "MainWindowImageInitializer.h"
#include "MainWindowPanelManager.h"
#include "MaskBrushLink.h"
#include "fileBrowserSeams.h"
#include "mainWindowGeometry.h"
#include "mainWindowTexts.h"
#include "snapshotPanels.h"
#include "windowUiState.h"
#include "ui_QovMainWindow.h"

#include <FilmStrip/FilmWidget.h>
#include <dataModels/presetInfo/presetInfoWidget.h>
#include <graphicScene/graphicScene.h>
#include <keys/settingsKeys.h>
#include <loggerSupport/qovLog.h>
#include <printing/printsender/printManagerProgram.h>
#include <aboutDlg/aboutDlg.h>
#include <onlineServices/performanceLogger.h>
#include <processEngine/ProcessEngine.h>
#include <settingWidget/SettingsWidget.h>
#include <shellServices/RecentFiles.h>
#include <snapshot/SnapshotButton.h>
#include <snapshot/SnapshotWidget.h>
#include <storageLocation/storageLocation.h>
#include <undo/UndoController.h>
#include <utilsDll/appSetup/sharedUtils.h>
#include <utilsDll/settings/settings.h>
#include <vqPresets/presetUtils.h>
#include <vqZoomController/ZoomController.h>

#include <QCloseEvent>
#include <QKeyEvent>

#include <algorithm>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMenuBar>
#include <QScreen>
#include <QTranslator>

namespace {

// The English texts of the modules the window hosts, installed once.
void installModuleTranslations()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    for (const char* name : {"settingsPanel_en", "catalogue_en", "filmStrip_en", "snapshots_en", "canvasTools_en",
                             "timeMachine_en", "onboarding_en", "learningPanel_en", "backgroundSaver_en"}) {
        auto* translator = new QTranslator(QCoreApplication::instance());
        if (translator->load(QStringLiteral(":/translations/%1.qm").arg(QLatin1String(name))))
            QCoreApplication::installTranslator(translator);
        else
            delete translator;
    }
}

} // namespace

QString MainWindowTexts::windowTitle(const QString& openedPath)
{
    if (openedPath.isEmpty())
        return productTitle();
    return productTitle() + QStringLiteral(" - ") + QFileInfo(openedPath).fileName();
}

CMainWindow::CMainWindow(CProcessEngine* engine, const CMainWindowOptions& options, QWidget* parent)
    : MainWindowNative(parent)
    , m_engine(engine)
    , m_options(options)
    , m_dialogs(std::make_unique<CQtMainWindowDialogs>())
{
    installModuleTranslations();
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

CMainWindow::~CMainWindow()
{
    saveLayoutState();
    QOV_ztnv7::CSettings().setValue(QLatin1String(MainWindowSettingsKeys::kLastSaveDir), m_lastSaveDir);
    qApp->removeEventFilter(this);
    releaseCanvasTools();
    m_hiResRegionTimer.stop();
    if (m_engine) {
        m_engine->waitUntilProcessingIsActive();
        disconnect(m_engine, nullptr, this, nullptr);
    }
    // The settings panel and the snapshot strip go with the window; the engine stays.
    CUndoController& undo = CUndoController::instance();
    undo.removeSerializableInterface(m_uiState.get());
    undo.removeSerializableInterface(m_settingsWidget);
    if (m_snapshotWidget)
        undo.removeSerializableInterface(m_snapshotWidget);
    // The engine outlives the window, but a window built later registers it again.
    if (m_engine)
        undo.removeSerializableInterface(m_engine);
    CPresetController& presets = CPresetController::instance();
    if (presets.parentWidget() == this)
        presets.setParentWidget(nullptr);
    // The zoom controller outlives the window: it must forget its views.
    CZoomController& zoom = CZoomController::instance();
    for (int page : {PageSingle, PageSplit, PageDoubled})
        zoom.addViewGroup(page, {});
    disconnect(&zoom, nullptr, this, nullptr);
    // Views first, then scenes: a scene leaving its views moves their scroll
    // bars, which must not reach this half-destroyed window.
    delete m_ui->stackedWidget;
    delete m_beforeScene;
    delete m_afterScene;
}

void CMainWindow::setFileDialogs(std::unique_ptr<IMainWindowDialogs> dialogs)
{
    if (dialogs)
        m_dialogs = std::move(dialogs);
}

void CMainWindow::setupActions()
{
    Ui::QovClass& ui = *m_ui;
    CUndoController& undo = CUndoController::instance();
    connect(&undo, &CUndoController::canUndoChanged, ui.actionUndo, &QAction::setEnabled);
    connect(&undo, &CUndoController::canRedoChanged, ui.actionRedo, &QAction::setEnabled);
    ui.actionUndo->setEnabled(undo.canUndo());
    ui.actionRedo->setEnabled(undo.canRedo());
    connect(ui.actionUndo, &QAction::triggered, &undo, &CUndoController::undo);
    connect(ui.actionRedo, &QAction::triggered, &undo, &CUndoController::redo);

    connect(ui.actionOpen, &QAction::triggered, this, [this] { onOpen(QString()); });
    connect(ui.actionSaveAs, &QAction::triggered, this, &CMainWindow::onSaveAs);
    connect(ui.actionSave, &QAction::triggered, this, &CMainWindow::onSave);
    connect(ui.actionClose, &QAction::triggered, this, [this] { onClose(QString()); });
    connect(ui.action_Import_preset, &QAction::triggered, &CPresetController::instance(),
            &CPresetController::onImportPreset);
    connect(ui.actionExport_All_Presets, &QAction::triggered, &CPresetController::instance(),
            &CPresetController::onExportAllPresets);
    ui.actionCreatePreset->setToolTip(QStringLiteral("%1 (%2)").arg(
        ui.actionCreatePreset->text(), ui.actionCreatePreset->shortcut().toString(QKeySequence::NativeText)));
    connect(ui.actionRotateRight, &QAction::triggered, this, &CMainWindow::onRotateRight);
    ui.actionShowSettings->setChecked(false);
    connect(ui.actionShowSettings, &QAction::toggled, this, &CMainWindow::onShowSettings);
    connect(ui.actionFit, &QAction::triggered, this, &CMainWindow::onFitManual);
    connect(ui.actionZoom_Default, &QAction::triggered, this, &CMainWindow::onDefaultManual);
    ui.actionZoomPlus->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    connect(ui.actionZoomPlus, &QAction::triggered, this, &CMainWindow::onZoomPlusManual);
    connect(ui.actionZoomMinus, &QAction::triggered, this, &CMainWindow::onZoomMinusManual);
    connect(ui.actionResetImageSettings, &QAction::triggered, m_settingsWidget, &CSettingsWidget::resetAll);
    connect(ui.actionDisplayPresetsColumns, &QAction::triggered, this, &CMainWindow::onDisplayColumnTriggered);
    connect(ui.actionView_Settings, &QAction::triggered, this, &CMainWindow::onSettings);
    connect(ui.actionAbout, &QAction::triggered, this, &CMainWindow::onAbout);
    connect(ui.actionUpdate_qss, &QAction::triggered, this, &CMainWindow::onUpdate_qss);
    // Kept in the form for old scripts; the window has neither a status bar
    // nor a second tool-bar switch.
    ui.actionView_Statusbar->setEnabled(false);
    ui.actionView_Statusbar->setToolTip(tr("The window has no status bar"));
    ui.actionView_Toolbar->setEnabled(false);
    ui.actionView_Toolbar->setToolTip(tr("The tool bar is shown and hidden with Show/Hide Toolbar"));
    connect(ui.actionFoldPalettes, &QAction::triggered, this, &CMainWindow::onTogglePalettes);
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

void CMainWindow::applyLaunchModeToActions()
{
    Ui::QovClass& ui = *m_ui;
    if (!isHostMode())
        return;
    setupHostMenuTexts();
    for (QAction* action :
         {ui.actionOpen, ui.actionOpen_folder, ui.actionBatchProcessing, ui.actionSaveAs, ui.actionClose})
        action->setVisible(false);
    addAction(ui.actionAbout);
    if (launchMode() == LaunchMode::Photoshop) {
        for (QAction* action : {ui.actionRotateRight, ui.actionCrop, ui.actionHorizon})
            action->setShortcut(QKeySequence());
        ui.menuEdit->removeAction(ui.actionRotateRight);
        ui.menuEdit->removeAction(ui.actionSeparator);
        if (m_filmWidget)
            m_filmWidget->setEnabled(false);
    }
    for (QAction* action : {ui.actionClose, ui.actionBatchProcessing, ui.actionOpen, ui.actionOpen_folder})
        action->setShortcut(QKeySequence());
    ui.actionSave->setShortcut(ui.actionSaveAs->shortcut());
    ui.actionSaveAs->setShortcut(QKeySequence());
}

QString CMainWindow::selectedPresetId() const
{
    return m_filmWidget->getSelectedPresetId();
}

StringsMap CMainWindow::currentSettings() const
{
    StringsMap settings;
    const QHash<QString, QVariant> values = m_settingsWidget->collectControlValues(m_settingsWidget->isColorTab());
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        settings.insert(it.key(), it.value().toString());
    return settings;
}

IProcessEngine* CMainWindow::processEngine() const
{
    return m_engine;
}

bool CMainWindow::isPresetInfoVisible() const
{
    // A preset's description is shown (not the time machine's history).
    const PresetInfoWidget* info = presetInfoWidget();
    return info && info->isInfoShown();
}

void CMainWindow::updateTitle()
{
    setWindowTitle(MainWindowTexts::windowTitle(m_openedPath));
}

void CMainWindow::updateImageActions()
{
    const bool open = hasImage();
    Ui::QovClass& ui = *m_ui;
    for (QAction* action : {ui.actionSave, ui.actionSaveAs, ui.actionClose, ui.actionPrint, ui.actionRotateRight})
        action->setEnabled(open);
    updatePhotoshopSaveAction();
    updateSwitchViewButton(open);
    m_snapshotButton->setButtonsEnabled(open);
    if (!open) {
        m_snapshotButton->setCompareButtonDown(false);
        showBeforeImage(false);
    }
    // Last: an open tool holds Rotate and the snapshot commands back.
    updateCanvasToolActions();
}

// ---- Seams whose services come later ----

void CMainWindow::initSettingsPaneWidth()
{
    // The side panel gets its stored width; the preview takes the rest.
    const int stored = QOV_ztnv7::CSettings()
                           .value(QLatin1String(ApplicationSettingsKeys::kSettingsPanelWidth),
                                  ApplicationSettingsKeys::kSettingsPanelWidthDefault)
                           .toInt();
    const int width = std::clamp(stored, ApplicationSettingsKeys::kSettingsPanelWidthDefault,
                                 MainWindowGeometry::kSettingsPaneMaxWidth);
    const int total = m_ui->splitterSettings->width();
    if (total > width)
        m_ui->splitterSettings->setSizes({total - width, width});
}

void CMainWindow::showEvent(QShowEvent* event)
{
    MainWindowNative::showEvent(event);
    // Shown again: a close that went through is over.
    m_closeAccepted = false;
    followScreenChanges();
    if (!m_firstShowDone) {
        m_firstShowDone = true;
        onFirstShow();
        emit firstTimeShowed();
    }
    emit windowIsShown();
}

void CMainWindow::setExportAllPresetsEnabled(bool enabled)
{
    m_ui->actionExport_All_Presets->setEnabled(enabled);
}

bool CMainWindow::isPreviewViewport(const QObject* object) const
{
    const QList<QWidget*> viewports = previewViewports();
    return std::any_of(viewports.cbegin(), viewports.cend(), [object](const QWidget* w) { return w == object; });
}

bool CMainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // While a synchronous save waits in its own loop, user commands wait too.
    if (m_holdCommands) {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::Wheel:
        case QEvent::Close:
            event->ignore();
            return true;
        default:
            break;
        }
    }
    if (keyboardShortcutShowsBeforeImage(event))
        return true;
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
        && handleKeyEvent(watched, static_cast<QKeyEvent*>(event)))
        return true;
    if (isPreviewViewport(watched) && static_cast<QWidget*>(watched)->isEnabled()
        && handleViewEvent(static_cast<QWidget*>(watched), event))
        return true;
    return MainWindowNative::eventFilter(watched, event);
}
