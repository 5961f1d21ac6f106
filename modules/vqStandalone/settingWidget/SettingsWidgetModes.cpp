// Colour and black-and-white modes: which palettes show, and what the engine
// receives when the mode changes.

#include "SettingsWidget.h"

#include "ui_SettingsWidget.h"

#include <keys/correctionEngineKeys.h>
#include <loggerSupport/qovLog.h>
#include <processEngine/IProcessEngine.h>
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
    // The engine forgets everything but the crop and the horizon; the new
    // mode's controls are then what it renders: every control goes out
    // again, in the parameter table's types, and each palette keeps its
    // switch as it stood.
    const bool color = isColorTab();
    const WidgetList& palettes = color ? m_colorTabPalettes : m_bwTabPalettes;
    // Checked before anything goes out: a half-sent mode would leave the
    // engine cleared.
    ASSERT_X_RETURN(m_processEngine, "BUG!");
    ASSERT_X_RETURN(!palettes.contains(nullptr), "bug");
    std::optional<CUndoSuspension> suspension(std::in_place);
    // The automatic corrections are the same in both modes; the engine
    // holds them as the palette's switch left them.
    const Qov::Dictionary before = m_processEngine->getCurrentParameters();
    emit clearPEAfterImageParams(false);
    resendPickedWhiteBalance();
    if (m_toneCurveEditor)
        m_toneCurveEditor->sendCurvesToEngine();
    if (m_maskList)
        m_maskList->sendMasksToEngine();
    resendModeControls(color, before);
    for (CCESettingsPushButton* button : m_settingsPushButtons) {
        if (!button->isButtonCheckable())
            continue;
        const Qov::Value& held = before.GetValueForKey(button->getCEParameter().stdString());
        emit propertyPEBoolChanged(button->getCEParameter().stdString(),
                                   held.IsValid() ? held.AsBool() : button->isButtonChecked());
    }
    emit propertyPEBoolChanged(kBlackAndWhiteActive.stdString(), !color);
    if (!color && m_ui->colorRenderingType_2->getValue() == m_ui->colorRenderingType_2->defaultComboValue()) {
        emit propertyPEStringChanged(kColorRenderingType.stdString(), kDefaultBW.qString());
        emit propertyPEBoolChanged(kColorRenderingActive.stdString(), true);
    }
    for (QWidget* widget : palettes) {
        auto* palette = qobject_cast<CGroupBox*>(widget);
        if (palette && !palette->isEnableButtonPressed())
            resendPaletteSwitchedOff(palette, color);
    }
    emit propertyPEStringChanged(kEdgeTexturingPosition.stdString(), m_ui->lightleakSide->value());
    suspension.reset();
    showHidePalettesDeactivationButtons();
    CUndoController::instance().createUndoCommand(QStringLiteral("Switch between Color and B&W tabs"));
}

void CSettingsWidget::putModeIntoDictionary(Qov::Dictionary& dictionary, bool color) const
{
    dictionary.SetValueForKey(kBlackAndWhiteActive.stdString(), Qov::Value(!color));
    // Without a film, or with the default one, the panel shows the default
    // film with its palette off: the engine renders it so, as after a switch
    // into black and white.
    const Qov::Value& film = dictionary.GetValueForKey(kColorRenderingType.stdString());
    if (!color && (!film.IsValid() || film.AsString() == kDefaultBW.stdString())) {
        dictionary.SetValueForKey(kColorRenderingType.stdString(), Qov::Value(kDefaultBW.stdString()));
        dictionary.SetValueForKey(kColorRenderingActive.stdString(), Qov::Value(false));
    }
}

void CSettingsWidget::resendModeControls(bool color, const Qov::Dictionary& before)
{
    for (CSlider* slider : sliders(color)) {
        if (!slider->isBound())
            continue;
        // A slider at its reset position left the engine when it got there,
        // unless its value was sent without a move (a RAW picture's white
        // balance, a preset's dictionary): the engine's keys stay the same.
        const CCEDualString& key = slider->getCEParameter();
        if (slider->isChanged() || sendsValueAtDefault(key) || before.GetValueForKey(key.stdString()).IsValid())
            emitControlValue(slider);
    }
    for (CComboBoxBaseWrapper* combo : comboWrappers(color)) {
        if (!combo->isBound() || combo->getValue() == combo->defaultComboValue())
            continue;
        emit propertyPEStringChanged(combo->getCEParameter().stdString(), engineValueOfCombo(combo));
    }
    for (CRandomizePushButton* button : color ? m_colorRandomizeButtons : m_bwRandomizeButtons) {
        if (button->isBound())
            emit propertyPEIntChanged(button->getCEParameter().stdString(), button->currentValue());
    }
    QList<CFriendlyButton*> buttons;
    for (CTwoStateButton* button : color ? m_colorTwoStateButtons : m_bwTwoStateButtons)
        buttons.append(button);
    for (CPressCheckButton* button : color ? m_colorPressCheckButtons : m_bwPressCheckButtons)
        buttons.append(button);
    for (CFriendlyButton* button : buttons) {
        // Straight to the engine: the buttons' own handlers would release
        // the toning halves' hide buttons.
        if (button->isBound())
            twoStateButtonValueChanged(button->getCEParameter(), button->getValue());
    }
}

QString CSettingsWidget::engineValueOfCombo(const CComboBoxBaseWrapper* combo) const
{
    const CCEDualString& key = combo->getCEParameter();
    const auto& ui = *m_ui;
    // A hidden toning half renders no colour.
    if (key == kHighlightToningStyle && ui.disableHiToning->isChecked())
        return QString();
    if (key == kLowlightToningStyle && ui.disableLowToning->isChecked())
        return QString();
    // "The current film rendering" grain is the shown film's own grain.
    if (key == kGrainType && combo->getValue() == kCurrentColorRendering.qString())
        return currentFilmRendering();
    return combo->getValue();
}

void CSettingsWidget::resendPaletteSwitchedOff(CGroupBox* palette, bool color)
{
    const CCEDualStringsList& keys = palette->ceParameters();
    // The automatic corrections went out as the engine held them.
    if (palette == m_ui->autoSettingsGroup)
        return;
    if (keys.size() == 1) {
        emit propertyPEBoolChanged(keys.constFirst().stdString(), false);
        if (!color && keys.constFirst() == kColorRenderingActive)
            emit propertyPEStringChanged(kColorRenderingType.stdString(), kDefaultBW.qString());
    } else {
        // Its values stay remembered (or in its controls) for the switch-on.
        for (const CCEDualString& key : keys)
            emit removePEProperty(key.stdString());
    }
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
