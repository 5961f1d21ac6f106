// The side tabs: the film strip (presets) and the settings panel, how they
// are wired to each other and to the preset library, and the tab switches
// that the undo history records.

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

const char kTabSwitchText[] = "Switching between presets and settings";

} // namespace

void CMainWindow::initSettingsAndPresetPanels()
{
    m_settingsWidget = new CSettingsWidget(this, m_engine);
    m_ui->settingsTab->layout()->addWidget(m_settingsWidget);
    connect(this, &CMainWindow::cameraMatchingPresetChanged, m_settingsWidget,
            &CSettingsWidget::cameraMatchingPresetChanged);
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
    const CUndoSuspension noStep;
    m_ui->controlsTab->setCurrentIndex(SettingsTab);
}

void CMainWindow::onBackToPresetsButtonClicked()
{
    m_ui->controlsTab->setCurrentIndex(PresetsTab);
}

void CMainWindow::onShowSettings(bool checked)
{
    m_ui->controlsTab->setCurrentIndex(checked ? SettingsTab : PresetsTab);
}

void CMainWindow::openPresets(bool open)
{
    m_ui->controlsTab->setCurrentIndex(open ? PresetsTab : SettingsTab);
}

bool CMainWindow::isPresetsOpened() const
{
    return m_ui->controlsTab->currentIndex() == PresetsTab;
}

bool CMainWindow::isSettingsTabOpened() const
{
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
