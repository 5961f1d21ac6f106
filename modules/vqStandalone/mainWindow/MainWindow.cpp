#include "MainWindow.h"

#include "MainWindowImageInitializer.h"
#include "MainWindowPanelManager.h"
#include "MaskBrushLink.h"
#include "commandGate.h"
#include "fileBrowserSeams.h"
#include "mainWindowGeometry.h"
#include "mainWindowTexts.h"
#include "snapshotPanels.h"
#include "windowUiState.h"
#include "ui_QovMainWindow.h"

#include <FilmStrip/FilmWidget.h>
#include <dataModels/presetInfo/presetInfoWidget.h>
#include <graphicScene/graphicScene.h>
#include <keys/correctionEngineKeys.h>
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
#include <utilsWidgets/appSetup/sharedUtils.h>
#include <utilsDll/settings/settings.h>
#include <vqPresets/presetUtils.h>
#include <vqZoomController/ZoomController.h>

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMenuBar>
#include <QScreen>

QString MainWindowTexts::windowTitle(const QString& openedPath)
{
    if (openedPath.isEmpty())
        return productTitle();
    return productTitle() + QStringLiteral(" - ") + QFileInfo(openedPath).fileName();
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

namespace {

StringsMap asTexts(const QHash<QString, QVariant>& values)
{
    StringsMap texts;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        texts.insert(it.key(), it.value().toString());
    return texts;
}

} // namespace

StringsMap CMainWindow::heldBackSettings() const
{
    QHash<QString, QVariant> heldBack;
    m_settingsWidget->collectControlValues(m_settingsWidget->isColorTab(), &heldBack);
    return asTexts(heldBack);
}

StringsMap CMainWindow::currentSettings() const
{
    const bool color = m_settingsWidget->isColorTab();
    StringsMap settings = asTexts(m_settingsWidget->collectControlValues(color));
    // Carried on like a preset, the settings name their mode as a preset does.
    settings.insert(CorrectionEngineKeys::kPresetType.qString(), color ? CorrectionEngineKeys::kColorPreset.qString()
                                                                       : CorrectionEngineKeys::kBWPreset.qString());
    return settings;
}

IProcessEngine* CMainWindow::processEngine() const
{
    return m_engine;
}

bool CMainWindow::isPresetInfoVisible() const
{
    // A preset's description is shown: not the time machine's history, and
    // not the page that makes or changes a preset (which belongs to its photo).
    const PresetInfoWidget* info = presetInfoWidget();
    return info && info->isInfoShown() && info->currentMode() == PresetInfoWidget::InfoMode;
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
    if (aboutBoxTakesEvent(event))
        return true;
    // Every move of the pointer over the window decides on the pop-up bar,
    // whichever widget it is over (the window object sees them all).
    if (event->type() == QEvent::MouseMove && QApplication::activeWindow() == this && !isSnapshotPanelVisible())
        updatePopupToolBarZone(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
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
