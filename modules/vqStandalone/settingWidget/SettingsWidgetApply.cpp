// Applying a preset, a parameter map or an engine dictionary: every control
// is set silently and the engine receives the whole dictionary at once.

#include "SettingsWidget.h"

#include "BlurSpecialModeHelper.h"
#include "settingsScrollArea.h"
#include "ui_SettingsWidget.h"

#include <correctionEngine/presetDictionary.h>
#include <keys/correctionEngineKeys.h>
#include <keys/engineValueTables.h>
#include <loggerSupport/qovLog.h>
#include <luminosityMask/LuminosityWidget.h>
#include <uiControls/RangeMapper.h>
#include <uiControls/exclusiveHighlight.h>
#include <toningPicker/toningColorPicker.h>
#include <colorCombo/colorComboBox.h>
#include <undo/UndoController.h>
#include <vqPresets/presetController.h>
#include <vqPresets/presetUtils.h>

#include <QApplication>

using namespace CorrectionEngineKeys;

namespace {

const QString& defaultPresetId()
{
    static const QString id = QStringLiteral("default");
    return id;
}

std::optional<QString> lookUp(const StringsMap& base, const StringsMap& preset, const QString& key)
{
    auto found = preset.constFind(key);
    if (found != preset.constEnd())
        return found.value();
    found = base.constFind(key);
    if (found != base.constEnd())
        return found.value();
    return std::nullopt;
}

// The picker's chosen cell is the built-in colour `style` names.
bool showsNamedColour(const CToningColorPicker* picker, const QString& style)
{
    if (style.isEmpty() || style == QLatin1String("Custom"))
        return false;
    const CColorComboBox* combo = picker->colorComboBox();
    return combo && combo->currentModelIndex() == combo->getItemIndexByName(style);
}

} // namespace

bool CSettingsWidget::setPreset(QString sPresetID)
{
    // The palettes that grow or shrink with the preset start no scrolls.
    m_ui->colorEffectsScrollArea->onPresetApplyed(sPresetID);
    if (sPresetID == defaultPresetId()) {
        setData(StringsMap(), sPresetID);
        return true;
    }
    // Packs first: a pack's preset wins over a catalogue preset of that id.
    const PresetPackManager& packs = CPresetController::instance().packManager();
    if (packs.containsPreset(sPresetID)) {
        setData(packs.findPresetParams(sPresetID), sPresetID);
        return true;
    }
    StringsMap params;
    if (CPresetUtils::findPresetParams(sPresetID, params)) {
        setData(params, sPresetID);
        return true;
    }
    LOG_W("No preset " << sPresetID << ": nothing applied");
    return false;
}

void CSettingsWidget::setData(StringsMap arPresetParams, QString sPresetID)
{
    QObject* const currentObject = currentResetObject();
    const QList<IResetable*> resetables = findResetableChildren(this);
    const std::vector<IResetable*> changedBefore = filterResetables(resetables);
    {
        CUndoSuspension suspension;
        m_disabledPaletteValues.clear();
        forgetModeDictionaries();
        StringsMap base;
        if (CPresetUtils::findPresetParams(defaultPresetId(), base)) {
            const bool wholeSet = arPresetParams.isEmpty() || sPresetID == defaultPresetId() || arPresetParams == base;
            emit clearPEAfterImageParams(false);
            // The engine forgot a picked colour with everything else.
            forgetPickedWhiteBalance();
            bool isColor = true;
            Qov::Dictionary dictionary =
                CPresetDictionary::convertPresetParamsToDictionary(base, arPresetParams, wholeSet ? nullptr : &isColor);
            const ControlModes modes = wholeSet ? ControlModes::Both
                                                : (isColor ? ControlModes::ColorOnly : ControlModes::BlackAndWhiteOnly);
            if (wholeSet)
                m_blurModeHelper->resetToInitialValues();
            else
                fillBlurSlidersValuesFromPreset(dictionary);
            setupControls(base, arPresetParams, modes);
            setToneCurvesFromPreset(base, arPresetParams, sPresetID);
            // The engine renders the preset's own values, whatever the
            // controls can show of them.
            if (!wholeSet)
                putModeIntoDictionary(dictionary, isColor);
            emit addPEDictionaryParameters(dictionary);
            // The masks are the photo's, not the look's: they stay, and the
            // engine, which forgot them with everything else, gets them again.
            if (m_maskList)
                m_maskList->sendMasksToEngine();
            setupToolsAndLightleakSide(base, arPresetParams);
            if (!wholeSet)
                setColorModeControls(isColor, true);
            refreshEffectPalettes();
            // The hidden mode's film palette follows its film after a whole
            // set (the shown one follows what the engine renders).
            if (wholeSet) {
                auto& ui = *m_ui;
                const bool color = isColorTab();
                CGroupBox* hidden = color ? ui.colorModesGroup_2 : ui.colorModesGroup;
                const CTreeComboBoxWrapper* film = color ? ui.colorRenderingType_2 : ui.colorRenderingType;
                hidden->setEnableButtonPressed(!film->getValue().isEmpty());
            }
            onBlurModeChanged(kVignettedBlurMode, blurMode());
            showHidePalettesDeactivationButtons();
        } else {
            LOG_E("ASSERT in " << __FILE__ << " " << __LINE__ << ": no base preset");
        }
    }
    if (QWidget* focused = QApplication::focusWidget(); focused && qobject_cast<CSlider*>(focused->parentWidget()))
        m_ui->controlsWidget->setFocus();
    // The applied values become the reference of the change markers, except
    // for controls the user had changed before.
    for (IResetable* resetable : resetables) {
        const bool wasChanged = std::find(changedBefore.begin(), changedBefore.end(), resetable) != changedBefore.end();
        if (!wasChanged && resetable->isChangedSinceRemembered())
            resetable->rememberValue();
    }
    if (currentResetObject() != currentObject)
        callWithCurrentObject(nullptr, [] {});
}

void CSettingsWidget::resetAll()
{
    {
        const CUndoSuspension suspension;
        // The toning pickers keep a chosen colour the base preset does not
        // name; they start over too.
        m_ui->toningHiType->reset();
        m_ui->toningLowType->reset();
        setPreset(defaultPresetId());
        setColorModeControls(true, true);
        m_blurModeHelper->resetToInitialValues();
        emit valueChanged();
        emit settingsWasReset();
        showHidePalettesDeactivationButtons();
        // The engine dropped the masks with everything else.
        m_luminosity->clear();
    }
    CUndoController::instance().createUndoCommand(QStringLiteral("Reset to default"));
}

void CSettingsWidget::setupControlsAndNoEmitSignals(Qov::Dictionary dictionary)
{
    CUndoSuspension suspension;
    forgetModeDictionaries();
    bool isColor = true;
    const StringsMap preset = CPresetDictionary::convertDictionaryToPresetParams(dictionary, &isColor);
    StringsMap base;
    if (!CPresetUtils::findPresetParams(defaultPresetId(), base))
        return;
    fillBlurSlidersValuesFromPreset(dictionary);
    setupControls(base, preset, isColor ? ControlModes::ColorOnly : ControlModes::BlackAndWhiteOnly);
    setToneCurvesFromPreset(base, preset, QString());
    setupToolsAndLightleakSide(base, preset);
    setColorModeControls(isColor, true);
    refreshEffectPalettes();
    onBlurModeChanged(kVignettedBlurMode, blurMode());
    showHidePalettesDeactivationButtons();
}

void CSettingsWidget::setupControls(const StringsMap& base, const StringsMap& preset, ControlModes modes)
{
    const bool color = modes != ControlModes::BlackAndWhiteOnly;
    const bool blackAndWhite = modes != ControlModes::ColorOnly;
    {
        // A toning picker reads its sliders' colour: moved here, it would
        // announce a colour of its own before it is set itself.
        const QSignalBlocker highlights(m_ui->toningHiType);
        const QSignalBlocker shadows(m_ui->toningLowType);
        if (color)
            setupSliders(base, preset, m_colorSliders);
        if (blackAndWhite)
            setupSliders(base, preset, m_bwSliders);
    }
    QList<CComboBoxBaseWrapper*> combos;
    if (color)
        combos += m_colorComboWrappers;
    if (blackAndWhite)
        combos += m_bwComboWrappers;
    for (CComboBoxBaseWrapper* combo : combos) {
        if (!combo->isBound() || combo->getCEParameter() == EngineValueTables::kNotCEControl)
            continue;
        // Some pickers announce their new colour; nothing may leave here.
        const QSignalBlocker blocker(combo);
        if (lookUp(base, preset, combo->getCEParameter().qString()))
            combo->setValueFromPresets(base, preset);
        else
            combo->setValue(combo->defaultComboValue(), false); // absent: the engine's default
    }
    followNamedToningColours(base, preset);
    QList<CRandomizePushButton*> randomizeButtons;
    QList<CFriendlyButton*> buttons;
    if (color) {
        randomizeButtons += m_colorRandomizeButtons;
        buttons += QList<CFriendlyButton*>(m_colorTwoStateButtons.cbegin(), m_colorTwoStateButtons.cend());
        buttons += QList<CFriendlyButton*>(m_colorPressCheckButtons.cbegin(), m_colorPressCheckButtons.cend());
    }
    if (blackAndWhite) {
        randomizeButtons += m_bwRandomizeButtons;
        buttons += QList<CFriendlyButton*>(m_bwTwoStateButtons.cbegin(), m_bwTwoStateButtons.cend());
        buttons += QList<CFriendlyButton*>(m_bwPressCheckButtons.cbegin(), m_bwPressCheckButtons.cend());
    }
    for (CRandomizePushButton* button : randomizeButtons) {
        if (!button->isBound() || button->getCEParameter() == EngineValueTables::kNotCEControl)
            continue;
        // Absent, the engine draws with its default seed, 0.
        const std::optional<QString> text = lookUp(base, preset, button->getCEParameter().qString());
        const int seed = text ? text->toInt() : 0;
        if (seed != button->currentValue())
            button->setCurrentValue(seed);
    }
    for (CFriendlyButton* button : buttons) {
        if (!button->isBound() || button->getCEParameter() == EngineValueTables::kNotCEControl)
            continue;
        // Absent, the engine takes the button's default.
        const std::optional<QString> text = lookUp(base, preset, button->getCEParameter().qString());
        if (qobject_cast<CTwoStateButton*>(button))
            button->setEnabled(true);
        button->setValue(text.value_or(button->defaultValue()), false);
    }
    setupAutoSettingsButtons(base, preset);
}

void CSettingsWidget::setupSliders(const StringsMap& base, const StringsMap& preset, const SliderList& sliders)
{
    for (CSlider* slider : sliders) {
        if (!slider) {
            LOG_E("ASSERT in " << __FILE__ << " " << __LINE__ << ": null slider");
            continue;
        }
        if (!slider->isBound() || slider->getCEParameter() == kHSLMasterLuminance)
            continue;
        const CCEDualString& key = slider->getCEParameter();
        const std::optional<QString> text = lookUp(base, preset, key.qString());
        if (!text) {
            rememberShownNumber(slider, std::nullopt);
            // Any key the maps lack is at the engine's default, which the
            // slider then shows; for the RAW white balance that is the
            // picture's As Shot, the sliders' default once a RAW opened.
            if (slider->isChanged()) {
                if (key != kWhiteBalanceRawTemperature && key != kWhiteBalanceRawTint)
                    LOG_D("Default parameter must be present for " << key.qString());
                slider->applyValue(slider->rangeMapper()->defaultVisualValue(), false, false);
                emit slider->valueUpdated();
            }
            continue;
        }
        // The slider shows the nearest position it has (a number outside its
        // range at that end) and remembers the number it stands for.
        const int before = slider->visualValue();
        const double value = text->toDouble();
        const CAbstractRangeMapper* mapper = slider->rangeMapper();
        if (!mapper)
            continue;
        slider->applyValue(mapper->clampVisual(mapper->mapToVisual(QVariant(value))), false, false);
        rememberShownNumber(slider, value);
        if (slider->visualValue() != before)
            emit slider->valueUpdated();
    }
}

QList<CSettingsWidget::SToningHalf> CSettingsWidget::toningHalves() const
{
    const auto& ui = *m_ui;
    return {{ui.toningHiType, ui.toningHiHueSlider, ui.toningHiSaturationSlider},
            {ui.toningLowType, ui.toningLowHueSlider, ui.toningLowSaturationSlider}};
}

void CSettingsWidget::followNamedToningColours(const StringsMap& base, const StringsMap& preset)
{
    for (const SToningHalf& half : toningHalves()) {
        const std::optional<QString> style = lookUp(base, preset, half.picker->getCEParameter().qString());
        if (!style || !showsNamedColour(half.picker, *style))
            continue;
        // The colour is named by its hue and saturation; the sliders keep
        // the base preset's until they show the colour's own.
        const ColorData color = half.picker->getSelectedColor();
        const QSignalBlocker blocker(half.picker);
        for (const auto& [slider, value] :
             {std::pair(half.hue, color.hue), std::pair(half.saturation, color.saturation)}) {
            if (slider->visualValue() == value)
                continue;
            slider->applyValue(value, false, false);
            emit slider->valueUpdated();
        }
    }
}

void CSettingsWidget::setupToolsAndLightleakSide(const StringsMap& base, const StringsMap& preset)
{
    // The tools' places (the vignetting centres) the parameters hold.
    toolHost().setCorrectionParams(preset);
    const std::optional<QString> side = lookUp(base, preset, kEdgeTexturingPosition.qString());
    if (side)
        m_ui->lightleakSide->setValue(*side, true);
}

void CSettingsWidget::setupAutoSettingsButtons(const StringsMap& base, const StringsMap& preset)
{
    for (CCESettingsPushButton* button : m_settingsPushButtons) {
        const std::optional<QString> text = lookUp(base, preset, button->getCEParameter().qString());
        if (!text)
            continue;
        const QSignalBlocker blocker(button);
        button->checkButton(text->compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
    }
}
