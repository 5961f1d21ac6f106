// The preset information panel in the window: the film strip asks it for a
// preset's description, steps it through the described presets and keeps
// its title in step with a rename; its create and modify pages reach the
// preset library. One panel serves the presets and the time machine's
// history (CTimeMachinePanels places it), so Close steps back through both.

#include "MainWindow.h"
#include "timeMachinePanels.h"

#include "ui_QovMainWindow.h"

#include <FilmStrip/FilmView.h>
#include <FilmStrip/FilmWidget.h>
#include <FilmStrip/FilmsUniversalFilter.h>
#include <dataModels/presetInfo/presetInfoWidget.h>
#include <loggerSupport/qovLog.h>
#include <settingWidget/SettingsWidget.h>
#include <snapshot/SnapshotWidget.h>
#include <storageLocation/storageLocation.h>
#include <undo/UndoController.h>
#include <vqPresets/presetUtils.h>

PresetInfoWidget* CMainWindow::presetInfoWidget() const
{
    return m_timeMachinePanels ? m_timeMachinePanels->historyPanel() : nullptr;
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
    onCustomPresetCountChanged();
}

void CMainWindow::onCreatePresetTriggered()
{
    if (isFileBrowserShown())
        return;
    PresetInfoWidget* info = presetInfoWidget();
    ASSERT_X_RETURN(info, "Bug!!!");
    ASSERT_X_RETURN(m_filmWidget, "Bug!!!");
    info->showCreateMode(m_filmWidget->defaultName(), QString());
}

void CMainWindow::onCustomPresetCountChanged()
{
    setExportAllPresetsEnabled(
        !CPresetUtils::presetFilesInDir(QOV_ztnv7::CStorageLocation::getPresetDir(), true).isEmpty());
}

void CMainWindow::onCustomPresetAppend()
{
    onCustomPresetCountChanged();
    // The new preset's tile is in the presets tab; going there is no step of its own.
    const CUndoSuspension noStep;
    m_ui->controlsTab->setCurrentIndex(PresetsTab);
}
