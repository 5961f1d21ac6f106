// Creative vignetting and blur: which shape sliders show for the intensity
// and the blur mode, and the centre buttons of the on-canvas tools; the
// host's reports of an active tool.

#include "SettingsWidget.h"

#include "panelServices.h"
#include "ui_SettingsWidget.h"

#include <keys/correctionEngineKeys.h>
#include <loggerSupport/qovLog.h>
#include <undo/UndoController.h>
#include <utilsWidgets/widgets/actionManager.h>

#include <QPointer>

using namespace CorrectionEngineKeys;

namespace {

// Changes the visibility of `sliders` without a flash of their value bubbles.
void showSliders(const QList<CIntegerSlider*>& sliders, bool shown, bool intensityOn)
{
    if (intensityOn) {
        for (CIntegerSlider* slider : sliders)
            slider->setValueBubbleEnabled(false);
    }
    for (CIntegerSlider* slider : sliders)
        slider->setVisible(shown);
    if (intensityOn) {
        for (CIntegerSlider* slider : sliders)
            slider->setValueBubbleEnabled(true);
    }
}

ICorrectionToolHost& noToolHost()
{
    static ICorrectionToolHost host;
    return host;
}

} // namespace

void CSettingsWidget::connectLensToolControls()
{
    auto& ui = *m_ui;
    connect(ui.vignettingIntensitySlider_2, qOverload<CCEDualString, int>(&COriginalSlider::parameterChanged), this,
            &CSettingsWidget::onVignettingIntensityChanged);
    connect(ui.blurVignettingIntensity, qOverload<CCEDualString, int>(&COriginalSlider::parameterChanged), this,
            [this] { showBlurSliders(blurMode()); });
    // Through the action manager, like the window's tool commands: a click
    // made while it is locked is set back and replayed after the lock.
    auto& actions = Singleton<QOV_ztnv7::CActionManager>::instance();
    actions.addSettingsPushButtonAction(ui.vignettingSettingsPanel_2, this, "onVignettingToolClicked");
    actions.addSettingsPushButtonAction(ui.vignettingBlurSettingsPanel_2, this, "onVignettingBlurToolClicked");
    onVignettingIntensityChanged();
    showBlurSliders(blurMode());
}

ICorrectionToolHost& CSettingsWidget::toolHost() const
{
    return m_toolHost ? *m_toolHost : noToolHost();
}

void CSettingsWidget::setCorrectionToolHost(ICorrectionToolHost* host)
{
    if (m_toolHost)
        m_toolHost->setToolActivationListener({});
    m_toolHost = host;
    if (!m_toolHost)
        return;
    // The host may outlive the panel.
    const QPointer<CSettingsWidget> panel(this);
    m_toolHost->setToolActivationListener([panel](bool active) {
        if (panel)
            panel->hideGraphicalEffects(active);
    });
}

void CSettingsWidget::onVignettingIntensityChanged()
{
    auto& ui = *m_ui;
    const bool on = ui.vignettingIntensitySlider_2->visualValue() != 0;
    showSliders({ui.vignettingMidpointSlider_2, ui.vignettingRoundnessSlider_2, ui.vignettingTransitionSlider_2}, on,
                on);
    ui.vignettingSettingsPanel_2->setVisible(on);
    // Without a vignette there is no centre to choose: an open tool closes
    // with its centre applied.
    if (!on && toolHost().currentTool() == ICorrectionToolHost::ETool::CreativeVignetting) {
        const CUndoSuspension suspension;
        toolHost().applyCurrentTool();
    }
}

void CSettingsWidget::showBlurSliders(const QString& mode)
{
    auto& ui = *m_ui;
    const bool on = ui.blurVignettingIntensity->visualValue() != 0;
    const QList<CIntegerSlider*> shape = {ui.blurVignettingRadius, ui.blurVignettingRoundnes,
                                          ui.blurVignettingTransition};
    if (mode == kSoftFocus.qString()) {
        // Soft focus covers the whole picture: no shape, no centre.
        showSliders(shape, false, false);
        ui.vignettingBlurSettingsPanel_2->setVisible(false);
        showSliders({ui.blurVignettingDiffusion}, on, on);
        if (toolHost().currentTool() == ICorrectionToolHost::ETool::BlurVignetting)
            toolHost().applyCurrentTool();
        return;
    }
    showSliders(shape + QList<CIntegerSlider*>{ui.blurVignettingDiffusion}, on, on);
    ui.vignettingBlurSettingsPanel_2->setVisible(on);
    if (!on && toolHost().currentTool() == ICorrectionToolHost::ETool::BlurVignetting) {
        const CUndoSuspension suspension;
        toolHost().applyCurrentTool();
    }
}

void CSettingsWidget::onVignettingToolClicked(bool checked)
{
    switchCorrectionTool(ICorrectionToolHost::ETool::CreativeVignetting, checked, QStringLiteral("Vignetting tool"));
}

void CSettingsWidget::onVignettingBlurToolClicked(bool checked)
{
    switchCorrectionTool(ICorrectionToolHost::ETool::BlurVignetting, checked, QStringLiteral("Blur vignetting tool"));
}

void CSettingsWidget::switchCorrectionTool(ICorrectionToolHost::ETool tool, bool on, const QString& name)
{
    if (on)
        toolHost().startTool(tool);
    else
        toolHost().applyCurrentTool();
    CUndoController::instance().createUndoCommand(
        name + (on ? QStringLiteral(" activated") : QStringLiteral(" deactivated")));
}

void CSettingsWidget::enableVignettingTool(bool enable)
{
    m_ui->vignettingSettingsPanel_2->setEnabled(enable);
}

void CSettingsWidget::enableVignettingBlurTool(bool enable)
{
    m_ui->vignettingBlurSettingsPanel_2->setEnabled(enable);
}

void CSettingsWidget::checkVignettingSettingsPanel(bool checked)
{
    const QSignalBlocker blocker(m_ui->vignettingSettingsPanel_2);
    m_ui->vignettingSettingsPanel_2->checkButton(checked);
}

void CSettingsWidget::checkVignettingBlurSettingsPanel(bool checked)
{
    const QSignalBlocker blocker(m_ui->vignettingBlurSettingsPanel_2);
    m_ui->vignettingBlurSettingsPanel_2->checkButton(checked);
}
