// Colour and black-and-white modes: which palettes show, and what the engine
// receives when the mode changes.

#include "SettingsWidget.h"

#include "ui_SettingsWidget.h"

#include <keys/correctionEngineKeys.h>
#include <loggerSupport/qovLog.h>
#include <undo/UndoController.h>

#include <optional>

using namespace CorrectionEngineKeys;

void CSettingsWidget::setColorModeControls(bool color, bool moveSwitch)
{
    if (moveSwitch) {
        const QSignalBlocker blocker(m_ui->colorBWwidget);
        m_ui->colorBWwidget->setColored(color);
    }
    for (QWidget* palette : m_colorOnlyPalettes) {
        if (auto* box = qobject_cast<GroupBox*>(palette))
            box->setHiddenState(!color);
    }
    for (QWidget* palette : m_bwOnlyPalettes) {
        if (auto* box = qobject_cast<GroupBox*>(palette))
            box->setHiddenState(color);
    }
    m_ui->colorGroup->setHiddenState(!color);
}

void CSettingsWidget::applyParamsFromColorOrBWTab()
{
    // The new mode's controls are what the engine renders: everything is
    // sent again, in the parameter table's types, with the palettes' switches
    // kept as they stand.
    const bool color = isColorTab();
    const WidgetList& palettes = color ? m_colorTabPalettes : m_bwTabPalettes;
    // Checked before anything goes out: a half-sent mode would leave the
    // engine cleared.
    ASSERT_X_RETURN(m_processEngine, "BUG!");
    ASSERT_X_RETURN(!palettes.contains(nullptr), "bug");
    std::optional<CUndoSuspension> suspension(std::in_place);
    emit clearPEAfterImageParams(false);
    resendPickedWhiteBalance();
    if (m_toneCurveEditor)
        m_toneCurveEditor->sendCurvesToEngine();
    if (m_maskList)
        m_maskList->sendMasksToEngine();
    for (CSlider* slider : sliders(color)) {
        if (slider->isBound() && slider->isChanged())
            emitControlValue(slider);
    }
    for (CComboBoxBaseWrapper* combo : comboWrappers(color)) {
        if (combo->isBound() && combo->getValue() != combo->defaultComboValue())
            emit propertyPEStringChanged(combo->getCEParameter().stdString(), combo->getValue());
    }
    for (CCESettingsPushButton* button : m_settingsPushButtons)
        emit propertyPEBoolChanged(button->getCEParameter().stdString(), button->isButtonChecked());
    emit propertyPEBoolChanged(kBlackAndWhiteActive.stdString(), !color);
    if (!color && m_ui->colorRenderingType_2->getValue() == m_ui->colorRenderingType_2->defaultComboValue()) {
        emit propertyPEStringChanged(kColorRenderingType.stdString(), kDefaultBW.qString());
        emit propertyPEBoolChanged(kColorRenderingActive.stdString(), true);
    }
    for (QWidget* widget : palettes) {
        auto* palette = qobject_cast<CGroupBox*>(widget);
        if (palette && !palette->isEnableButtonPressed() && palette->ceParameters().size() == 1)
            emit propertyPEBoolChanged(palette->ceParameters().constFirst().stdString(), false);
    }
    emit propertyPEStringChanged(kEdgeTexturingPosition.stdString(), m_ui->lightleakSide->value());
    suspension.reset();
    showHidePalettesDeactivationButtons();
    CUndoController::instance().createUndoCommand(QStringLiteral("Switch between Color and B&W tabs"));
}

void CSettingsWidget::emitControlValue(QWidget* control)
{
    if (auto* slider = qobject_cast<CSlider*>(control))
        emitNumber(slider->getCEParameter(), slider->getValue().toDouble());
}

void CSettingsWidget::switchToColorTabAndApplyControls(bool color)
{
    if (color == isColorTab())
        return;
    setColorModeControls(color, true);
    applyParamsFromColorOrBWTab();
    emit valueChanged();
}

void CSettingsWidget::onColorBWSwitched(bool on)
{
    disableGroupBoxInternalAnimation();
    setColorModeControls(!on, false);
    applyParamsFromColorOrBWTab();
    emit valueChanged();
    m_animationTimer.start(500);
}
