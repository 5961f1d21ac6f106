// The auto-settings palette after a picture opens or a calibration module
// arrives, and the rule that shows an engine-bound control together with its
// palette.

#include "SettingsWidget.h"

#include "ui_SettingsWidget.h"

#include <correctionEngine/CEImageKind.h>
#include <keys/correctionEngineKeys.h>
#include <processEngine/IProcessEngine.h>
#include <processEngine/ProcessEngine.h>
#include <uiControls/GroupBox.h>


using namespace CorrectionEngineKeys;

void CSettingsWidget::connectCalibrationModules()
{
    // A host program applies its own lens corrections.
    if (isPhotoshopLaunch()) {
        setControlVisibleWithGroup(m_ui->chxAutoOpticalCorrections, false);
        return;
    }
    // Only the document engine installs modules; a stand-in engine has none to announce.
    auto* engine = qobject_cast<CProcessEngine*>(m_processEngine ? m_processEngine->qobject() : nullptr);
    if (engine)
        connect(engine, &CProcessEngine::cafModuleWasInstalled, this, &CSettingsWidget::validateIfCafModuleWasInstalled);
}

uint32_t CSettingsWidget::correctionOptions() const
{
    const bool picture = m_processEngine && m_processEngine->isPictureLoaded();
    return picture ? static_cast<uint32_t>(m_processEngine->imageFlags()) : 0u;
}

void CSettingsWidget::setControlVisibleWithGroup(ICEUIControlInterface* control, bool visible)
{
    if (!control)
        return;
    QWidget* widget = control->widget();
    widget->setVisible(visible);
    GroupBox* palette = GroupBox::parentGroupBox(widget);
    if (!qobject_cast<CGroupBox*>(palette))
        return;
    // The palette shows while any of its engine-bound controls was asked to.
    bool anyShown = false;
    for (QWidget* child : palette->findChildren<QWidget*>()) {
        const auto* bound = dynamic_cast<const ICEUIControlInterface*>(child);
        anyShown = anyShown || (bound && bound->isRequestedVisible());
    }
    palette->setVisible(anyShown);
}

void CSettingsWidget::updateAutoSettingsPaletteAfterImageOpen()
{
    setUpdatesEnabled(false);
    validateIfCafModuleWasInstalled();
    setControlVisibleWithGroup(m_ui->chxNoiseRemoval,
                               (correctionOptions() & CeUtils::ImageFlags::kAutoNoiseAllowed) != 0);
    updateWhiteBalancePresets();
    applyLocalWhiteBalanceRules();
    setUpdatesEnabled(true);
}

void CSettingsWidget::validateIfCafModuleWasInstalled()
{
    CCESettingsPushButton* optics = m_ui->chxAutoOpticalCorrections;
    if (isPhotoshopLaunch())
        return;
    const bool applies = (correctionOptions() & CeUtils::ImageFlags::kOpticsAllowed) != 0;
    setControlVisibleWithGroup(optics, applies);
    if (!applies)
        return;
    const Qov::Value value = m_processEngine->getCurrentParameters().GetValueForKey(kDCVCustomActive.stdString());
    const bool active = value.IsValid() && value.AsBool();
    if (optics->isButtonChecked() == active)
        return;
    optics->checkButton(active);
    emit valueChanged();
}
