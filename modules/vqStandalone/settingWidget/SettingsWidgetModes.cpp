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
    // The palettes of one mode come and go above what the user looks at.
    keepPaletteInViewWhile({}, [&] { showModeControls(color, moveSwitch); });
}

void CSettingsWidget::showModeControls(bool color, bool moveSwitch)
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
    for (CSlider* slider : m_colorOnlySliders)
        slider->setVisible(color);
    // Colour protection has no colours to protect in black and white; its
    // palette hides when none of its buttons is left.
    setControlVisibleWithGroup(m_ui->preserveSaturatedColorsButton, color);
}

void CSettingsWidget::applyParamsFromColorOrBWTab()
{
    // The engine forgets everything but the crop and the horizon; the new
    // mode's controls are then what it renders.
    const bool color = isColorTab();
    const WidgetList& palettes = color ? m_colorTabPalettes : m_bwTabPalettes;
    // Checked before anything goes out: a half-sent mode would leave the
    // engine cleared.
    ASSERT_X_RETURN(m_processEngine, "BUG!");
    ASSERT_X_RETURN(!palettes.contains(nullptr), "bug");
    std::optional<CUndoSuspension> suspension(std::in_place);
    const Qov::Dictionary before = m_processEngine->getCurrentParameters();
    // The mode left is remembered as the engine rendered it: its own
    // controls cannot change while it is hidden, so coming back they go out
    // exactly so, and the round trip changes nothing.
    const std::optional<Qov::Dictionary> returning =
        m_modeDictionaries[color ? kColorDictionary : kBlackAndWhiteDictionary];
    m_modeDictionaries[color ? kBlackAndWhiteDictionary : kColorDictionary] = before;
    emit clearPEAfterImageParams(false);
    emit addPEDictionaryParameters(dictionaryOfNewMode(before, returning, color));
    resendPickedWhiteBalance();
    if (m_toneCurveEditor)
        m_toneCurveEditor->sendCurvesToEngine();
    if (m_maskList)
        m_maskList->sendMasksToEngine();
    if (!returning)
        sendModeForTheFirstTime(color, before);
    followFilmWithGrain();
    suspension.reset();
    showHidePalettesDeactivationButtons();
    CUndoController::instance().createUndoCommand(QStringLiteral("Switch between Color and B&W tabs"));
}

void CSettingsWidget::forgetModeDictionaries()
{
    m_modeDictionaries = {};
}

std::set<std::string> CSettingsWidget::modeSpecificKeys() const
{
    std::set<std::string> keys = {kBlackAndWhiteActive.stdString(), kPresetType.stdString()};
    const auto addOwn = [&keys](const auto& colorList, const auto& bwList) {
        for (const auto* control : colorList) {
            if (!bwList.contains(control) && control->isBound())
                keys.insert(control->getCEParameter().stdString());
        }
        for (const auto* control : bwList) {
            if (!colorList.contains(control) && control->isBound())
                keys.insert(control->getCEParameter().stdString());
        }
    };
    addOwn(m_colorSliders, m_bwSliders);
    addOwn(m_colorComboWrappers, m_bwComboWrappers);
    addOwn(m_colorRandomizeButtons, m_bwRandomizeButtons);
    addOwn(m_colorTwoStateButtons, m_bwTwoStateButtons);
    addOwn(m_colorPressCheckButtons, m_bwPressCheckButtons);
    for (const WidgetList* own : {&m_colorTabPalettes, &m_bwTabPalettes}) {
        const WidgetList& other = own == &m_colorTabPalettes ? m_bwTabPalettes : m_colorTabPalettes;
        for (QWidget* widget : *own) {
            const auto* palette = qobject_cast<const CGroupBox*>(widget);
            if (!palette || other.contains(widget))
                continue;
            for (const CCEDualString& key : palette->ceParameters())
                keys.insert(key.stdString());
        }
    }
    return keys;
}

Qov::Dictionary CSettingsWidget::dictionaryOfNewMode(const Qov::Dictionary& before,
                                                    const std::optional<Qov::Dictionary>& returning, bool color) const
{
    // Every key no single mode's controls or palettes hold is shared: it
    // stays as the engine held it, the user's changes in the mode left
    // included. The keys of one mode's own come from that mode as it was
    // left, when it was.
    const std::set<std::string> ownKeys = modeSpecificKeys();
    const Qov::Dictionary kept = m_processEngine->getCurrentParameters();
    Qov::Dictionary result;
    const auto take = [&](const Qov::Dictionary& from, bool own) {
        for (const std::string& key : from.GetKeys()) {
            // What the engine kept through the switch (the crop) stays.
            if ((ownKeys.count(key) > 0) != own || kept.GetValueForKey(key).IsValid())
                continue;
            result.SetValueForKey(key, from.GetValueForKey(key));
        }
    };
    take(before, false);
    if (returning)
        take(*returning, true);
    result.SetValueForKey(kBlackAndWhiteActive.stdString(), Qov::Value(!color));
    return result;
}

void CSettingsWidget::followFilmWithGrain()
{
    // "The current film rendering" grain sent as a film's id is the film of
    // the mode shown now (the literal the engine resolves itself).
    const CComboBoxBaseWrapper* grain = m_ui->filmGrainType;
    if (grain->getValue() != kCurrentColorRendering.qString())
        return;
    const Qov::Value& held = m_processEngine->getCurrentParameters().GetValueForKey(kGrainType.stdString());
    if (held.AsString() != kCurrentColorRendering.stdString())
        emit propertyPEStringChanged(kGrainType.stdString(), currentFilmRendering());
}

void CSettingsWidget::sendModeForTheFirstTime(bool color, const Qov::Dictionary& before)
{
    // The shared keys went out as the engine held them; every control of
    // the mode goes out again, in the parameter table's types, and each of
    // the mode's own palettes keeps its switch as it stood.
    resendModeControls(color, before);
    for (CCESettingsPushButton* button : m_settingsPushButtons) {
        if (!button->isButtonCheckable())
            continue;
        // The automatic corrections are the same in both modes; the engine
        // holds them as the palette's switch left them.
        const Qov::Value& held = before.GetValueForKey(button->getCEParameter().stdString());
        emit propertyPEBoolChanged(button->getCEParameter().stdString(),
                                   held.IsValid() ? held.AsBool() : button->isButtonChecked());
    }
    // A preset's type follows its mode, as its black-and-white switch does.
    if (before.GetValueForKey(kPresetType.stdString()).IsValid())
        emit propertyPEStringChanged(kPresetType.stdString(),
                                     color ? kColorPreset.qString() : kBWPreset.qString());
    if (!color && m_ui->colorRenderingType_2->getValue() == m_ui->colorRenderingType_2->defaultComboValue()) {
        emit propertyPEStringChanged(kColorRenderingType.stdString(), kDefaultBW.qString());
        emit propertyPEBoolChanged(kColorRenderingActive.stdString(), true);
    }
    const WidgetList& palettes = color ? m_colorTabPalettes : m_bwTabPalettes;
    const WidgetList& otherPalettes = color ? m_bwTabPalettes : m_colorTabPalettes;
    for (QWidget* widget : palettes) {
        auto* palette = qobject_cast<CGroupBox*>(widget);
        // A palette of both modes kept its switch in the shared keys (one
        // that shows off because its effect is unused may hold it on, which
        // renders nothing).
        if (!palette || palette->isEnableButtonPressed() || otherPalettes.contains(widget))
            continue;
        resendPaletteSwitchedOff(palette, color);
    }
    emit propertyPEStringChanged(kEdgeTexturingPosition.stdString(), m_ui->lightleakSide->value());
}

void CSettingsWidget::putModeIntoDictionary(Qov::Dictionary& dictionary, bool color) const
{
    dictionary.SetValueForKey(kBlackAndWhiteActive.stdString(), Qov::Value(!color));
}

void CSettingsWidget::resendModeControls(bool color, const Qov::Dictionary& before)
{
    // The controls of both modes went out with the shared keys, as the
    // engine held them; these are the mode's own.
    for (CSlider* slider : sliders(color)) {
        if (!slider->isBound() || isCommonControl(slider))
            continue;
        const CCEDualString& key = slider->getCEParameter();
        const Qov::Value& held = before.GetValueForKey(key.stdString());
        // A slider at its reset position left the engine when it got there,
        // unless its value was sent without a move (a RAW picture's white
        // balance, a preset's dictionary): the engine's keys stay the same.
        if (slider->isChanged() || sendsValueAtDefault(key) || held.IsValid() || shownNumber(slider))
            emitNumber(key, numberShownBy(slider));
    }
    for (CComboBoxBaseWrapper* combo : comboWrappers(color)) {
        if (!combo->isBound() || isCommonControl(combo) || combo->getValue() == combo->defaultComboValue())
            continue;
        emit propertyPEStringChanged(combo->getCEParameter().stdString(), engineValueOfCombo(combo));
    }
    for (CRandomizePushButton* button : color ? m_colorRandomizeButtons : m_bwRandomizeButtons) {
        const bool common = m_colorRandomizeButtons.contains(button) && m_bwRandomizeButtons.contains(button);
        if (button->isBound() && !common)
            emit propertyPEIntChanged(button->getCEParameter().stdString(), button->currentValue());
    }
    QList<CFriendlyButton*> buttons;
    for (CTwoStateButton* button : color ? m_colorTwoStateButtons : m_bwTwoStateButtons) {
        if (!(m_colorTwoStateButtons.contains(button) && m_bwTwoStateButtons.contains(button)))
            buttons.append(button);
    }
    for (CPressCheckButton* button : color ? m_colorPressCheckButtons : m_bwPressCheckButtons) {
        if (!(m_colorPressCheckButtons.contains(button) && m_bwPressCheckButtons.contains(button)))
            buttons.append(button);
    }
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
