#pragma once

// What the settings panel shows against what the engine holds, in the real
// window: every control of the shown mode against the engine's parameters,
// read as the engine renders them, and the pictures of two renders.

#include <imageComparison.h>
#include <settingWidget/SettingsWidget.h>
#include <ui_SettingsWidget.h>

#include <dataModels/grainModels.h>
#include <keys/correctionEngineKeys.h>
#include <luminosityMask/LuminosityWidget.h>
#include <pushButtons/randomizePushButton.h>
#include <pushButtons/ceSettingsPushButton.h>
#include <toningPicker/toningColorPicker.h>
#include <treeCombo/treeComboBox.h>
#include <uiControls/GroupBox.h>
#include <uiControls/RangeMapper.h>

#include <QovParameterTable/parameterTable.h>

#include <Qov/Dictionary.h>

#include <QImage>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <optional>

namespace QovTest {

using namespace CorrectionEngineKeys;

inline Qov::Value engineValue(const Qov::Dictionary& engine, const CCEDualString& key)
{
    return engine.GetValueForKey(key.stdString());
}

// The palette of the shown mode that holds `control`.
inline CGroupBox* paletteOf(const CSettingsWidget& panel, QWidget* control)
{
    const WidgetList& palettes = panel.isColorTab() ? panel.colorTabPalettes() : panel.bwTabPalettes();
    for (QWidget* parent = control->parentWidget(); parent; parent = parent->parentWidget()) {
        if (palettes.contains(parent))
            return qobject_cast<CGroupBox*>(parent);
    }
    return nullptr;
}

// A palette of several keys that is switched off has taken its keys out of
// the engine; its controls keep their values for the switch-on.
inline bool keysLeftTheEngine(const CSettingsWidget& panel, QWidget* control)
{
    const CGroupBox* palette = paletteOf(panel, control);
    return palette && palette != panel.ui()->autoSettingsGroup && palette->ceParameters().size() > 1
           && !palette->isEnableButtonPressed();
}

// Half the engine step of one slider position.
inline double halfStep(const CSlider* slider)
{
    const CAbstractRangeMapper* mapper = slider->rangeMapper();
    const int positions = std::abs(mapper->visualMaximum() - mapper->visualMinimum());
    const double low = mapper->mapToLogic(mapper->visualMinimum()).toDouble();
    const double high = mapper->mapToLogic(mapper->visualMaximum()).toDouble();
    return positions > 0 ? std::abs(high - low) / positions / 2 + 1e-6 : 1e-6;
}

// The control value the engine renders for a missing key, when the
// parameter table gives one.
inline std::optional<double> renderedWithoutKey(const CCEDualString& key)
{
    const Qov::CParameterRow* row = Qov::findParameter(key.stdString());
    if (!row || row->defaultKind != Qov::EDefaultKind::Number)
        return std::nullopt;
    // The engine reads the diffusion control's value inverted.
    if (key == kVignettedBlurBlendFactor)
        return 100 - row->numberDefault;
    return row->numberDefault;
}

// A toning half with a named colour renders that colour's own tone, not
// the numbers its hue and saturation keys hold: its sliders show the
// colour's numbers, as a pick of the colour does. The colour number a
// slider of such a half must show, or none.
inline std::optional<int> namedToningNumber(const CSettingsWidget& panel, const Qov::Dictionary& engine,
                                            const CSlider* slider)
{
    const Ui_SettingsWidget& ui = *panel.ui();
    const struct
    {
        const CToningColorPicker* picker;
        const CSlider* hue;
        const CSlider* saturation;
    } halves[] = {{ui.toningHiType, ui.toningHiHueSlider, ui.toningHiSaturationSlider},
                  {ui.toningLowType, ui.toningLowHueSlider, ui.toningLowSaturationSlider}};
    for (const auto& half : halves) {
        if (slider != half.hue && slider != half.saturation)
            continue;
        const std::string style = engineValue(engine, half.picker->getCEParameter()).AsString();
        if (style.empty() || style == "Custom")
            return std::nullopt;
        const ColorData colour = half.picker->getSelectedColor();
        return slider == half.hue ? colour.hue : colour.saturation;
    }
    return std::nullopt;
}

inline void compareSliders(const CSettingsWidget& panel, const Qov::Dictionary& engine, QStringList& out)
{
    for (CSlider* slider : panel.sliders(panel.isColorTab())) {
        if (!slider->isBound())
            continue;
        const CCEDualString& key = slider->getCEParameter();
        const Qov::Value value = engineValue(engine, key);
        if (const std::optional<int> named = namedToningNumber(panel, engine, slider)) {
            if (slider->visualValue() != *named)
                out << key.qString()
                           + QStringLiteral(": shows %1, its named toning colour is %2")
                                 .arg(slider->visualValue())
                                 .arg(*named);
            continue;
        }
        if (keysLeftTheEngine(panel, slider)) {
            // Off, the engine renders the palette as if it were absent.
            const Qov::CParameterRow* row = Qov::findParameter(key.stdString());
            const bool atDefault = !value.IsValid()
                                   || (row && row->defaultKind == Qov::EDefaultKind::Number
                                       && std::abs(value.AsDouble() - row->numberDefault) < 1e-9);
            if (!atDefault)
                out << key.qString() + QStringLiteral(": its palette is off, the engine has ")
                           + QString::fromStdString(value.StringRepr());
            continue;
        }
        const double shown = slider->getValue().toDouble();
        // A slider hidden with its effect (a film's intensity without a
        // film) shows nothing; it keeps its value for the effect's return.
        if (!value.IsValid() && slider->isHidden())
            continue;
        if (!value.IsValid()) {
            // Without the key the engine renders the parameter's default,
            // which a slider's reset position need not be (it may follow a
            // mode); without one, the picture supplies it.
            const std::optional<double> rendered = renderedWithoutKey(key);
            if (rendered ? std::abs(*rendered - shown) > halfStep(slider) : slider->isChanged())
                out << key.qString()
                           + QStringLiteral(": shows %1, the engine has none (renders %2)")
                                 .arg(shown)
                                 .arg(rendered ? QString::number(*rendered) : QStringLiteral("the picture's"));
            continue;
        }
        bool isNumber = false;
        const double held = value.AsDouble(&isNumber);
        if (!isNumber || std::abs(held - shown) > halfStep(slider))
            out << key.qString()
                       + QStringLiteral(": shows %1, the engine has %2")
                             .arg(shown)
                             .arg(QString::fromStdString(value.StringRepr()));
    }
}

// What the engine holds for a combo's value.
inline QStringList engineTextsOf(const CSettingsWidget& panel, const CComboBoxBaseWrapper* combo)
{
    const Ui_SettingsWidget& ui = *panel.ui();
    const CCEDualString& key = combo->getCEParameter();
    if ((key == kHighlightToningStyle && ui.disableHiToning->isChecked())
        || (key == kLowlightToningStyle && ui.disableLowToning->isChecked()))
        return {QString()};
    if (key == kGrainType && combo->getValue() == kCurrentColorRendering.qString()) {
        // The engine resolves the literal itself; a film id must be the shown film.
        const CTreeComboBoxWrapper* film = panel.isColorTab() ? ui.colorRenderingType : ui.colorRenderingType_2;
        return {film->getValue(), kCurrentColorRendering.qString()};
    }
    if (combo == ui.colorRenderingType_2 && combo->getValue() == combo->defaultComboValue())
        return {kDefaultBW.qString()};
    return {combo->getValue()};
}

inline void compareCombos(const CSettingsWidget& panel, const Qov::Dictionary& engine, QStringList& out)
{
    for (CComboBoxBaseWrapper* combo : panel.comboWrappers(panel.isColorTab())) {
        if (!combo->isBound())
            continue;
        const CCEDualString& key = combo->getCEParameter();
        const Qov::Value value = engineValue(engine, key);
        const QStringList expected = engineTextsOf(panel, combo);
        if (!value.IsValid()) {
            if (combo->getValue() != combo->defaultComboValue() && expected != QStringList{QString()})
                out << key.qString() + QStringLiteral(": shows \"%1\", the engine has none").arg(combo->getValue());
            continue;
        }
        const QString held = QString::fromStdString(value.AsString());
        if (!expected.contains(held))
            out << key.qString()
                       + QStringLiteral(": shows \"%1\" (the engine should hold \"%2\"), the engine has \"%3\"")
                             .arg(combo->getValue(), expected.join(QStringLiteral("\" or \"")), held);
    }
}

inline void compareButtons(const CSettingsWidget& panel, const Qov::Dictionary& engine, QStringList& out)
{
    const WidgetList& palettes = panel.isColorTab() ? panel.colorTabPalettes() : panel.bwTabPalettes();
    for (QWidget* palette : palettes) {
        for (CFriendlyButton* button : palette->findChildren<CFriendlyButton*>()) {
            if (qobject_cast<CComboBoxBaseWrapper*>(button) || !button->isBound())
                continue;
            const CCEDualString& key = button->getCEParameter();
            const Qov::Value value = engineValue(engine, key);
            QString held = button->defaultValue();
            if (value.Type() == Qov::ValueType::kBool)
                held = value.AsBool() ? QStringLiteral("true") : QStringLiteral("false");
            else if (value.IsValid())
                held = QString::fromStdString(value.AsString());
            if (held != button->getValue())
                out << key.qString()
                           + QStringLiteral(": shows \"%1\", the engine has \"%2\"").arg(button->getValue(), held);
        }
        for (CRandomizePushButton* button : palette->findChildren<CRandomizePushButton*>()) {
            if (!button->isBound())
                continue;
            const Qov::Value value = engineValue(engine, button->getCEParameter());
            // Without the key the engine draws with seed 0.
            const int held = value.IsValid() ? value.AsInt() : 0;
            if (held != button->currentValue())
                out << button->getCEParameter().qString()
                           + QStringLiteral(": shows seed %1, the engine has %2").arg(button->currentValue()).arg(held);
        }
    }
    for (CCESettingsPushButton* button : panel.ui()->autoSettingsGroup->findChildren<CCESettingsPushButton*>()) {
        if (!button->isBound())
            continue;
        const Qov::Value value = engineValue(engine, button->getCEParameter());
        if (value.IsValid() && value.AsBool() != button->isButtonChecked())
            out << button->getCEParameter().qString()
                       + QStringLiteral(": checked %1, the engine has %2")
                             .arg(button->isButtonChecked())
                             .arg(value.AsBool());
    }
}

inline void comparePalettes(const CSettingsWidget& panel, const Qov::Dictionary& engine, QStringList& out)
{
    const WidgetList& palettes = panel.isColorTab() ? panel.colorTabPalettes() : panel.bwTabPalettes();
    for (QWidget* widget : palettes) {
        auto* palette = qobject_cast<CGroupBox*>(widget);
        if (!palette || palette->ceParameters().size() != 1 || palette == panel.ui()->autoSettingsGroup)
            continue;
        const CCEDualString& key = palette->ceParameters().constFirst();
        const Qov::Value value = engineValue(engine, key);
        // Shown on, the effect must not be switched off in the engine; shown
        // off, the engine must not render it.
        if (palette->isEnableButtonPressed() && value.IsValid() && !value.AsBool())
            out << palette->objectName() + QStringLiteral(" shows on, the engine has ") + key.qString()
                       + QStringLiteral(" false");
        if (!palette->isEnableButtonPressed() && value.IsValid() && value.AsBool())
            out << palette->objectName() + QStringLiteral(" shows off, the engine has ") + key.qString()
                       + QStringLiteral(" true");
    }
    // The masks and their local values, as the panel builds them.
    const Qov::Value held = engineValue(engine, kLocalParameters);
    const Qov::Value shown(panel.luminosityWidget()->localParametersBuilder().build());
    if (!(shown == (held.IsValid() ? held : Qov::Value(Qov::ValueArray()))))
        out << QStringLiteral("masks: the panel sends %1, the engine has %2")
                   .arg(QString::fromStdString(shown.StringRepr()), QString::fromStdString(held.StringRepr()));
    if (!shown.AsValueArray().IsEmpty() && !engineValue(engine, kLocalParametersActive).AsBool())
        out << QStringLiteral("masks: the panel sends masks, the engine renders none");
}

// The mode the panel shows is the mode the engine renders; without the key
// the engine renders colour.
inline void compareMode(const CSettingsWidget& panel, const Qov::Dictionary& engine, QStringList& out)
{
    const Qov::Value value = engineValue(engine, kBlackAndWhiteActive);
    const bool blackAndWhite = value.IsValid() && value.AsBool();
    if (blackAndWhite == panel.isColorTab())
        out << QStringLiteral("mode: shows %1, the engine has %2 %3")
                   .arg(panel.isColorTab() ? QStringLiteral("colour") : QStringLiteral("black and white"),
                        kBlackAndWhiteActive.qString(), QString::fromStdString(value.StringRepr()));
}

// Every control of the shown mode against the engine's current parameters.
inline QStringList panelVersusEngine(const CSettingsWidget& panel, const Qov::Dictionary& engine)
{
    QStringList mismatches;
    compareMode(panel, engine, mismatches);
    compareSliders(panel, engine, mismatches);
    compareCombos(panel, engine, mismatches);
    compareButtons(panel, engine, mismatches);
    comparePalettes(panel, engine, mismatches);
    return mismatches;
}

// The palettes of the shown mode whose switch is on.
inline QStringList paletteSwitches(const CSettingsWidget& panel)
{
    QStringList on;
    for (QWidget* widget : panel.isColorTab() ? panel.colorTabPalettes() : panel.bwTabPalettes()) {
        const auto* palette = qobject_cast<const GroupBox*>(widget);
        if (palette && palette->isEnableButtonPressed())
            on << palette->objectName();
    }
    return on;
}

} // namespace QovTest
