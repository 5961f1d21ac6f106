// The side tabs: the film strip (presets) and the settings panel, what the
// preset library asks of them, and the tab switches that the undo history
// records.

#include "MainWindow.h"
#include "timeMachinePanels.h"

#include "ui_QovMainWindow.h"

#include <FilmStrip/FilmView.h>
#include <FilmStrip/FilmWidget.h>
#include <dataModels/presetInfo/presetInfoWidget.h>
#include <keys/settingsKeys.h>
#include <loggerSupport/qovLog.h>
#include <processEngine/ProcessEngine.h>
#include <settingWidget/SettingsWidget.h>
#include <undo/UndoController.h>
#include <utilsDll/settings/settings.h>

namespace {

// Kept as plain text and passed through tr() only when onControlsTabChanged records a step, so the
// step's name is in the language installed at that moment.
const char kTabSwitchText[] = "Switching between presets and settings";

} // namespace

bool CMainWindow::isColorTab() const
{
    ASSERT_X_RETURN_VALUE(m_settingsWidget, "Bug!!!", false);
    return m_settingsWidget->isColorTab();
}

QHash<QString, QVariant> CMainWindow::getSettingsParams(bool isColor) const
{
    ASSERT_X_RETURN_VALUE(m_settingsWidget, "Bug!!!", {});
    return m_settingsWidget->collectControlValues(isColor);
}

QString CMainWindow::presetNameEn() const
{
    ASSERT_X_RETURN_VALUE(m_filmWidget, "Bug!!!", QString());
    return m_filmWidget->selectedPresetNameEn();
}

void CMainWindow::switchToSettingsTab()
{
    // The named object has to live until the end of the function: currentChanged is emitted inside
    // setCurrentIndex, and onControlsTabChanged would otherwise record this switch as an undo
    // step.
    const CUndoSuspension noStep;
    m_ui->controlsTab->setCurrentIndex(SettingsTab);
}

void CMainWindow::onBackToPresetsButtonClicked()
{
    // Unlike switchToSettingsTab, nothing is suspended here, so a real change of tab reaches
    // onControlsTabChanged and is recorded. If the presets are already current, Qt emits no signal
    // and no step is added.
    m_ui->controlsTab->setCurrentIndex(PresetsTab);
}

void CMainWindow::onShowSettings(bool checked)
{
    m_ui->controlsTab->setCurrentIndex(checked ? SettingsTab : PresetsTab);
}

void CMainWindow::openPresets(bool open)
{
    // The flag means the opposite of the one in onShowSettings: true leads to the presets here, to
    // the settings there.
    m_ui->controlsTab->setCurrentIndex(open ? PresetsTab : SettingsTab);
}

bool CMainWindow::isPresetsOpened() const
{
    return m_ui->controlsTab->currentIndex() == PresetsTab;
}

bool CMainWindow::isSettingsTabOpened() const
{
    // Not the plain negation of isPresetsOpened: with no current tab the index is -1 and both
    // return false.
    return m_ui->controlsTab->currentIndex() == SettingsTab;
}

void CMainWindow::onControlsTabChanged(int tab)
{
    // A negative tab means none is current: nothing to record.
    if (tab >= 0)
        CUndoController::instance().createUndoCommand(tr(kTabSwitchText));
}

void CMainWindow::resetAllSettings()
{
    // The switch below is part of the reset, not a step of its own, so the handler is detached
    // around it. It must be connected again afterwards, or later tab switches would no longer be
    // recorded.
    disconnect(m_ui->controlsTab, &QTabWidget::currentChanged, this, &CMainWindow::onControlsTabChanged);
    m_ui->controlsTab->setCurrentIndex(SettingsTab);
    connect(m_ui->controlsTab, &QTabWidget::currentChanged, this, &CMainWindow::onControlsTabChanged);
    m_settingsWidget->resetAll();
    // A create or modify page under way gives way, back to what it covered.
    if (PresetInfoWidget* info = presetInfoWidget(); info && info->isVisible())
        info->animatedHide();
}

bool CMainWindow::isSideBarIn2Columns() const
{
    // Read from the settings on every call, with no copy kept in the window; a value never stored
    // gives the default.
    return QOV_ztnv7::CSettings()
        .value(QLatin1String(MainWindowSettingsKeys::kShowPresetsInTwoColumns),
               MainWindowSettingsKeys::kShowPresetsInTwoColumnsDefault)
        .toBool();
}

void CMainWindow::triggerSideBarColumns()
{
    onDisplayColumnTriggered();
}

void CMainWindow::onDisplayColumnTriggered()
{
    // The new value is stored first because the action's text is worked out from the stored one.
    // With false stored, this writes true, and the action then offers 1 column.
    QOV_ztnv7::CSettings().setValue(QLatin1String(MainWindowSettingsKeys::kShowPresetsInTwoColumns),
                                    !isSideBarIn2Columns());
    updateDisplayColumnsActionText();
    m_filmWidget->applyTwoColumnsSetting();
}

void CMainWindow::updateDisplayColumnsActionText()
{
    // The action names the layout that triggering it gives.
    m_ui->actionDisplayPresetsColumns->setText(isSideBarIn2Columns() ? tr("Display presets on 1 column")
                                                                     : tr("Display presets on 2 columns"));
}
