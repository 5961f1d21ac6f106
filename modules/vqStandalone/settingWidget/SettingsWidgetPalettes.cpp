// Switching palettes off and on, palette reset, and the panel's own state.

#include "SettingsWidget.h"

#include "BlurSpecialModeHelper.h"
#include "ui_SettingsWidget.h"

#include <keys/correctionEngineKeys.h>
#include <keys/engineValueTables.h>
#include <loggerSupport/qovLog.h>
#include <processEngine/IProcessEngine.h>
#include <toneCurves/ToneCurvesCorrection.h>
#include <undo/UndoController.h>

#include <QDataStream>
#include <QIODevice>

using namespace CorrectionEngineKeys;

namespace {

// Turns palette switches and resets into engine keys, saves and restores the panel's own state,
// and gathers the control values of one mode. Requests reach the engine as emitted signals, while
// its current parameters are read back directly. Values removed by a switch-off wait in
// m_disabledPaletteValues until the switch-on returns them, with the sliders as the fallback.
// m_lastDisabledPalette names the palette switched off last, so that its reset can drop what was
// remembered. Restoring a state clears both the remembered values and the mode dictionaries,
// because they describe the panel before the restore.
const QString& colorModeEntry()
{
    static const QString key = QStringLiteral("SERIALIZED_PARAM_COLOR_BLACK_WHITE");
    return key;
}

// Part of the saved format: deserializeExclusive looks the entry up by this exact string, so
// changing it leaves the entry of states saved earlier unread.
const QString& blurModeEntry()
{
    static const QString key = QStringLiteral("blurModeHelper");
    return key;
}

// Shared by both switch handlers, so palettes with one key and with several give the same undo
// text.
const QString& toggleUndoText()
{
    static const QString text = QStringLiteral("Togglle enable button");
    return text;
}

} // namespace

// Handles a palette with a single on/off key. On is expressed by the key's absence and off by an
// explicit false, so no value needs remembering here.
void CSettingsWidget::onDisableGroupCorrection(CCEDualString parameter, bool active)
{
    if (parameter.stdString().empty())
        return;
    const bool filmRendering = parameter == kColorRenderingActive;
    if (active) {
        m_lastDisabledPalette.clear();
        emit removePEProperty(parameter.stdString());
        // In black and white the switch-off below also replaced the film with kDefaultBW, so the
        // chosen film has to be sent again. A combo at its default sends nothing.
        CTreeComboBoxWrapper* bwFilm = m_ui->colorRenderingType_2;
        if (!isColorTab() && filmRendering && bwFilm->getValue() != bwFilm->defaultComboValue())
            emit propertyPEStringChanged(kColorRenderingType.stdString(), bwFilm->getValue());
    } else {
        // Called directly rather than through a signal, there is no sender and the name stays
        // empty.
        m_lastDisabledPalette = sender() ? sender()->objectName() : QString();
        emit propertyPEBoolChanged(parameter.stdString(), false);
        if (!isColorTab() && filmRendering)
            emit propertyPEStringChanged(kColorRenderingType.stdString(), kDefaultBW.qString());
    }
    CUndoController::instance().createUndoCommand(toggleUndoText());
}

// Handles a palette with several keys. Off reads the values the engine holds, remembers them and
// removes the keys; on sends the remembered values back. An empty list returns before any undo
// step is made.
void CSettingsWidget::onDisableGroupCorrections(CCEDualStringsList parameters, bool active)
{
    if (parameters.isEmpty())
        return;
    auto* palette = qobject_cast<GroupBox*>(sender());
    // This palette keeps no remembered values, as its buttons hold the choice. The helper makes no
    // undo step itself; the one at the end covers this branch too.
    if (palette && palette == m_ui->autoSettingsGroup) {
        disableAutoSettingsGroupCorrections(active);
    } else if (active) {
        m_lastDisabledPalette.clear();
        bool anyRemembered = false;
        for (const CCEDualString& key : parameters) {
            const auto found = m_disabledPaletteValues.constFind(key.qString());
            if (found == m_disabledPaletteValues.constEnd())
                continue;
            anyRemembered = true;
            // The stored type decides the signal: 0.5 remembered as a double goes back as a float,
            // 30 remembered as an int goes back as an int.
            if (found.value().typeId() == QMetaType::Double)
                emit propertyPEFloatChanged(key.stdString(), found.value().toDouble());
            else
                emit propertyPEIntChanged(key.stdString(), found.value().toInt());
            // Removed only after the value is sent, since the iterator points into this hash. Once
            // it is gone, a later switch-on cannot bring back an outdated value.
            m_disabledPaletteValues.remove(key.qString());
        }
        // Nothing remembered (an undo cleared the memory): the controls
        // still show the palette's values, so they are what comes back.
        if (!anyRemembered && palette)
            resendControlValues(palette, parameters);
    } else {
        m_lastDisabledPalette = palette ? palette->objectName() : QString();
        // Read before the first removal below. Without an engine the dictionary is empty, so
        // nothing is remembered.
        const Qov::Dictionary current = m_processEngine ? m_processEngine->getCurrentParameters() : Qov::Dictionary();
        for (const CCEDualString& key : parameters) {
            // Only what the engine holds is remembered; an absent key is at
            // its default and stays absent after the switch-on.
            const Qov::Value& value = current.GetValueForKey(key.stdString());
            // Only numbers are remembered; a value of another type is not stored, though its key
            // is removed below like the rest.
            if (value.Type() == Qov::ValueType::kDouble)
                m_disabledPaletteValues.insert(key.qString(), value.AsDouble());
            else if (value.Type() == Qov::ValueType::kInt || value.Type() == Qov::ValueType::kUnsignedInt)
                m_disabledPaletteValues.insert(key.qString(), value.AsInt());
            emit removePEProperty(key.stdString());
        }
    }
    CUndoController::instance().createUndoCommand(toggleUndoText());
}

// Sends the palette's sliders again, limited to those bound to one of the given keys. Other kinds
// of control are not looked at.
void CSettingsWidget::resendControlValues(GroupBox* palette, const CCEDualStringsList& keys)
{
    const Qov::Dictionary engine = m_processEngine ? m_processEngine->getCurrentParameters() : Qov::Dictionary();
    for (CSlider* slider : palette->findChildren<CSlider*>()) {
        if (!slider->isBound() || !keys.contains(slider->getCEParameter()))
            continue;
        // A value the engine holds (a preset applied since) stays as it is.
        if (engine.GetValueForKey(slider->getCEParameter().stdString()).IsValid())
            continue;
        // A slider at its reset position with no exact number behind it sends nothing: its key
        // stays absent, which already means the default.
        if (slider->isChanged() || shownNumber(slider))
            emitNumber(slider->getCEParameter(), numberShownBy(slider));
    }
}

void CSettingsWidget::disableAutoSettingsGroupCorrections(bool active)
{
    CGroupBox* palette = m_ui->autoSettingsGroup;
    ASSERT_X_RETURN(palette, "Bug!!!");
    const CCEDualStringsList& keys = palette->ceParameters();
    // The three keys answer to the three buttons listed below; a key without a button would get no
    // value at switch-on.
    ASSERT_X_RETURN(keys.size() == 3, "Bug!!!");
    if (!active) {
        m_lastDisabledPalette = palette->objectName();
        for (const CCEDualString& key : keys)
            emit propertyPEBoolChanged(key.stdString(), true);
        return;
    }
    m_lastDisabledPalette.clear();
    const QList<CCESettingsPushButton*> buttons = {m_ui->chxNoiseRemoval, m_ui->chxAutoOpticalCorrections,
                                                   m_ui->preserveSaturatedColorsButton};
    // A checked button sends nothing, because the switch-off branch sent true for its key; only
    // unchecked ones differ. Buttons are matched by key, so the order of the two lists does not
    // matter.
    for (const CCEDualString& key : keys) {
        for (CCESettingsPushButton* button : buttons) {
            if (button->getCEParameter() == key && !button->isButtonChecked())
                emit propertyPEBoolChanged(key.stdString(), false);
        }
    }
}

void CSettingsWidget::resetHsl()
{
    auto& ui = *m_ui;
    const QList<GroupBox*> palettes = {ui.Hue_Group, ui.Saturation_Group, ui.Lightness_Group};
    {
        // Keeps the many slider resets and the valueChanged below from making undo steps of their
        // own. The block must end before createUndoCommand, which records the whole reset as one
        // step.
        const CUndoSuspension suspension;
        for (GroupBox* palette : palettes) {
            for (CSlider* slider : palette->findChildren<CSlider*>()) {
                if (!slider->isBound())
                    continue;
                // The reset comes before the removal, so that anything the moving slider sends is
                // gone from the engine afterwards.
                slider->reset();
                // At its default a key leaves the engine, as after a drag
                // back; a value kept from switching the palette off is void.
                m_disabledPaletteValues.remove(slider->getCEParameter().qString());
                emit removePEProperty(slider->getCEParameter().stdString());
            }
            palette->setEnableButtonPressed(false);
        }
        emit valueChanged();
    }
    CUndoController::instance().createUndoCommand(QStringLiteral("Reset HSL"));
}

// Drops the remembered values of the palette switched off last, so that switching it on after a
// reset does not return the values from before.
void CSettingsWidget::onGroupResetActivated(QString name, CCEDualStringsList parameters)
{
    if (name != m_lastDisabledPalette)
        return;
    m_lastDisabledPalette.clear();
    for (const CCEDualString& key : parameters)
        m_disabledPaletteValues.remove(key.qString());
    showHidePalettesDeactivationButtons();
}

// Stores each palette under its object name beside two fixed entries. The names must be unique and
// differ from those entries, as a later insert replaces an earlier one.
QByteArray CSettingsWidget::serializeExclusive() const
{
    QVariantMap state;
    state.insert(colorModeEntry(), isColorTab());
    for (GroupBox* palette : findChildren<GroupBox*>())
        state.insert(palette->objectName(), palette->saveState());
    state.insert(blurModeEntry(), m_blurModeHelper->toQByteArray());
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << state;
    return bytes;
}

// Unreadable bytes count as an empty state: mode and palettes stay as they are, but the remembered
// values are still cleared.
void CSettingsWidget::deserializeExclusive(const QByteArray& bytes)
{
    QVariantMap state;
    QDataStream stream(bytes);
    stream >> state;
    if (stream.status() != QDataStream::Ok)
        state.clear();
    // Only the controls change here: the mode switch moves with its signals blocked, and
    // applyParamsFromColorOrBWTab is not called.
    if (state.contains(colorModeEntry()))
        setColorModeControls(state.value(colorModeEntry()).toBool(), true);
    for (GroupBox* palette : findChildren<GroupBox*>()) {
        // A palette the saved state does not know keeps its present state.
        const auto found = state.constFind(palette->objectName());
        if (found == state.constEnd())
            continue;
        palette->restoreState(GroupBox::RestoreEnableState, found.value());
        if (!palette->isEnableButtonPressed() && palette->objectName() == m_lastDisabledPalette)
            m_lastDisabledPalette.clear();
    }
    // After this a switch-on falls back on the sliders through resendControlValues, and the next
    // change of mode runs as a first visit.
    m_disabledPaletteValues.clear();
    forgetModeDictionaries();
    // Without its entry the blur memory starts over, and the log says so.
    ASSERT_X(state.contains(blurModeEntry()), "no blur mode memory in the panel's state");
    m_blurModeHelper->fromQByteArray(state.value(blurModeEntry()).toByteArray());
}

// Collects one mode's values by engine key, then takes out what must not travel to another photo.
// Later inserts replace earlier ones under the same key.
QHash<QString, QVariant> CSettingsWidget::collectControlValues(bool colorTab, QHash<QString, QVariant>* heldBack) const
{
    QHash<QString, QVariant> values;
    const auto bound = [](const ICEUIControlInterface* control) {
        return control->getCEParameter().stdString().empty() == false;
    };
    // The shown mode's values are the engine's: a slider that shows a value
    // only at its nearest position hands on the exact one.
    const bool engineHoldsTheMode = colorTab == isColorTab() && m_processEngine && m_processEngine->isPictureLoaded();
    // Empty for the mode not shown or with no picture loaded; every lookup then fails and the
    // controls' own values are used.
    const Qov::Dictionary engine = engineHoldsTheMode ? m_processEngine->getCurrentParameters() : Qov::Dictionary();
    for (CSlider* slider : colorTab ? m_colorSliders : m_bwSliders) {
        if (!slider->isBound() || slider->getCEParameter() == EngineValueTables::kNotCEControl)
            continue;
        const Qov::Value& held = engine.GetValueForKey(slider->getCEParameter().stdString());
        // The slider's position is the last resort, after the engine's number and the exact number
        // behind the slider. If the engine holds 12.4 and the slider shows 12, 12.4 is collected.
        QVariant value = slider->getValue();
        if (held.Type() == Qov::ValueType::kDouble)
            value = held.AsDouble();
        else if (held.Type() == Qov::ValueType::kInt || held.Type() == Qov::ValueType::kUnsignedInt)
            value = held.AsInt();
        else if (const std::optional<double> exact = shownNumber(slider))
            value = *exact;
        values.insert(slider->getCEParameter().qString(), value);
    }
    // Takes the combo's own value, not engineValueOfCombo, so a grain that follows the current
    // film stays that choice instead of becoming one film's id.
    for (CComboBoxBaseWrapper* combo : colorTab ? m_colorComboWrappers : m_bwComboWrappers) {
        if (combo->isBound() && combo->getCEParameter() != EngineValueTables::kNotCEControl)
            values.insert(combo->getCEParameter().qString(), combo->getValue());
    }
    const auto engineBound = [](const auto* control) {
        return control->isBound() && control->getCEParameter() != EngineValueTables::kNotCEControl;
    };
    for (CRandomizePushButton* button : colorTab ? m_colorRandomizeButtons : m_bwRandomizeButtons) {
        if (engineBound(button))
            values.insert(button->getCEParameter().qString(), button->currentValue());
    }
    for (CTwoStateButton* button : colorTab ? m_colorTwoStateButtons : m_bwTwoStateButtons) {
        if (engineBound(button))
            values.insert(button->getCEParameter().qString(), button->getValue());
    }
    for (CPressCheckButton* button : colorTab ? m_colorPressCheckButtons : m_bwPressCheckButtons) {
        if (engineBound(button))
            values.insert(button->getCEParameter().qString(), button->getValue());
    }
    // These buttons serve both modes, so colorTab does not select among them.
    for (CCESettingsPushButton* button : m_settingsPushButtons) {
        if (bound(button) && button->isButtonCheckable())
            values.insert(button->getCEParameter().qString(), button->isButtonChecked());
    }
    values.insert(kEdgeTexturingPosition.qString(), m_ui->lightleakSide->value());
    // A missing flag reads as false, which keeps the rendering intent.
    if (values.value(kColorIntentAutoActive.qString()).toBool())
        values.remove(kColorRenderingIntent.qString());
    if (m_toneCurves) {
        const StringsMap curves = m_toneCurves->engineParams();
        for (auto it = curves.constBegin(); it != curves.constEnd(); ++it)
            values.insert(it.key(), it.value());
    }
    values.remove(kKeystoningHorizon.qString());
    // Needs the engine's parameters for this very mode, so for the other mode heldBack is left
    // untouched. It runs before the white balance filter, which therefore has the last word on the
    // values.
    if (engineHoldsTheMode)
        carrySwitchedOffPalettes(values, engine, heldBack);
    // A photo has the white balance of its kind only. The other kind's
    // controls hold no choice of the user's (a raw temperature of 2000 K on
    // a JPEG) and would force it on the next photo of that kind.
    const std::initializer_list<const CCEDualString*> rawKeys = {&kWhiteBalanceRawPreset, &kWhiteBalanceRawTemperature,
                                                                 &kWhiteBalanceRawTint, &kWhiteBalanceRawActive};
    const std::initializer_list<const CCEDualString*> rgbKeys = {&kWhiteBalanceRGBTemperature, &kWhiteBalanceRGBColor,
                                                                 &kWhiteBalanceRGBActive};
    // The list picked is the one to remove: a raw picture loses the RGB keys, any other picture
    // the raw ones.
    const bool raw = isRawPicture();
    for (const CCEDualString* key : raw ? rgbKeys : rawKeys)
        values.remove(key->qString());
    // A raw's white balance goes along only where the user set one: at As
    // Shot the sliders show this photo's own, which another photo must not
    // take for a choice.
    if (raw && values.value(kWhiteBalanceRawPreset.qString()).toString() == kAsShot.qString()) {
        // The preset itself stays: As Shot with 5200 K on the slider hands on As Shot without the
        // 5200.
        values.remove(kWhiteBalanceRawTemperature.qString());
        values.remove(kWhiteBalanceRawTint.qString());
    }
    return values;
}
