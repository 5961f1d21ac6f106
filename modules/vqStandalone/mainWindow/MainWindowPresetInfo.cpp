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
#include <undo/UndoController.h>
#include <vqPresets/presetUtils.h>

PresetInfoWidget* CMainWindow::presetInfoWidget() const
{
    return m_timeMachinePanels ? m_timeMachinePanels->historyPanel() : nullptr;
}

void CMainWindow::stepBackPresetInfo()
{
    if (PresetInfoWidget* info = presetInfoWidget(); info && info->isVisible())
        info->animatedHide();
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
    setExportAllPresetsEnabled(CPresetUtils::hasCustomPresets());
}

void CMainWindow::onCustomPresetAppend()
{
    onCustomPresetCountChanged();
    onPresetPackImported();
}

void CMainWindow::onPresetPackImported()
{
    // The new looks' tiles are in the presets tab; going there is no step of its own.
    const CUndoSuspension noStep;
    m_ui->controlsTab->setCurrentIndex(PresetsTab);
}
