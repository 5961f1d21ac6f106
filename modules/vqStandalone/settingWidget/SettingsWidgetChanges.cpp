// Manual changes: every control's value goes to the engine at once, and a
// change the user made becomes one undo step.

#include "SettingsWidget.h"

#include "BlurSpecialModeHelper.h"
#include "ui_SettingsWidget.h"

#include <keys/correctionEngineKeys.h>
#include <keys/undoActionNames.h>
#include <loggerSupport/qovLog.h>
#include <processEngine/IProcessEngine.h>
#include <undo/CustomUndoCommands.h>
#include <undo/UndoController.h>

#include <QovParameterTable/parameterTable.h>

using namespace CorrectionEngineKeys;

namespace {

// An undo step for the control that sent the change, or a whole-state step
// when the sender is no engine-bound control.
template <class TCommand>
void pushCEUndoCommandToStack(QObject* sender, const QString& text)
{
    auto* control = dynamic_cast<ICEUIControlInterface*>(sender);
    if (!control) {
        LOG_E("ASSERT in " << __FILE__ << " " << __LINE__ << ": " << text);
        CUndoController::instance().createUndoCommand(text);
        return;
    }
    CUndoController::instance().pushUndoCommand(new TCommand(text, control->getCEParameter(), control->getCEValue()));
}

std::optional<bool> boolFromText(const QString& text)
{
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    return std::nullopt;
}

} // namespace

void CSettingsWidget::emitNumber(const CCEDualString& key, double value)
{
    // The engine takes each key in the type of the parameter table, whatever
    // kind of slider shows it.
    const Qov::CParameterRow* tableRow = Qov::findParameter(key.stdString());
    if (tableRow && tableRow->type == Qov::EParameterType::Int)
        emit propertyPEIntChanged(key.stdString(), qRound(value));
    else if (tableRow && tableRow->type == Qov::EParameterType::Bool)
        emit propertyPEBoolChanged(key.stdString(), value != 0.0);
    else
        emit propertyPEFloatChanged(key.stdString(), value);
}

void CSettingsWidget::sliderValueChanged(CCEDualString param, int value)
{
    if (param.stdString().empty())
        return;
    const Qov::CParameterRow* tableRow = Qov::findParameter(param.stdString());
    if (tableRow && tableRow->type == Qov::EParameterType::Double)
        emit propertyPEFloatChanged(param.stdString(), value);
    else
        emit propertyPEIntChanged(param.stdString(), value);
    m_blurModeHelper->updateCurrentSliderValueFromSlider(blurMode(), param.qString());
    followSliderWithPalette(qobject_cast<CSlider*>(sender()));
}

void CSettingsWidget::sliderValueChanged(CCEDualString param, double fVal)
{
    if (param.stdString().empty())
        return;
    emitNumber(param, fVal);
    followSliderWithPalette(qobject_cast<CSlider*>(sender()));
}

void CSettingsWidget::followSliderWithPalette(CSlider* slider)
{
    // Without a picture the switches say nothing of use (they were released
    // when it closed).
    if (!m_processEngine || !m_processEngine->isPictureLoaded())
        return;
    // A palette switched off holds its keys out of the engine; the value just
    // sent makes it look used, and its release could not switch it on any
    // more: its other values come back now, as the release would bring them.
    auto* palette = qobject_cast<CGroupBox*>(slider ? GroupBox::parentGroupBox(slider) : nullptr);
    if (palette && slider->isBound() && slider->isChanged() && !palette->isEnableButtonPressed()
        && holdsValuesBack(*palette, slider->getCEParameter())) {
        m_disabledPaletteValues.remove(slider->getCEParameter().qString());
        switchPaletteOnQuietly(slider);
    }
    // The switches follow the handle, not only its release.
    showHidePalettesDeactivationButtons();
}

bool CSettingsWidget::holdsValuesBack(const CGroupBox& palette, const CCEDualString& except) const
{
    // One key is a switch of its own, which the engine holds off.
    const CCEDualStringsList& keys = palette.ceParameters();
    if (keys.size() < 2)
        return false;
    const Qov::Dictionary engine = m_processEngine->getCurrentParameters();
    for (const CCEDualString& key : keys) {
        if (key != except && m_disabledPaletteValues.contains(key.qString()))
            return true;
    }
    // Nothing remembered (an undo cleared it): a control shows a value that
    // the engine lacks.
    for (const CSlider* other : palette.findChildren<CSlider*>()) {
        const CCEDualString& key = other->getCEParameter();
        if (other->isBound() && key != except && keys.contains(key) && (other->isChanged() || shownNumber(other))
            && !engine.GetValueForKey(key.stdString()).IsValid())
            return true;
    }
    return false;
}

void CSettingsWidget::comboBoxValueChanged(CCEDualString param, QString value)
{
    ASSERT_X_RETURN(!param.stdString().empty(), "Empty param");
    auto* wrapper = qobject_cast<CComboBoxBaseWrapper*>(sender());
    ASSERT_X_RETURN(wrapper, "no comboBox wrapper");
    const bool atDefault = wrapper->getValue() == wrapper->defaultComboValue();
    if (atDefault)
        emit removePEProperty(param.stdString());
    else
        switchPaletteOnQuietly(wrapper);
    const bool blackAndWhiteDefault = !isColorTab() && param == kColorRenderingType && atDefault;
    emit propertyPEStringChanged(param.stdString(), blackAndWhiteDefault ? kDefaultBW.qString() : value);
    showHideIntensitySliders(param.qString(), value);
}

void CSettingsWidget::twoStateButtonValueChanged(CCEDualString param, QString value)
{
    if (param.stdString().empty())
        return;
    if (const std::optional<bool> flag = boolFromText(value))
        emit propertyPEBoolChanged(param.stdString(), *flag);
    else
        emit propertyPEStringChanged(param.stdString(), value);
}

void CSettingsWidget::onRandomizeParameterChanged(CCEDualString parameter, int value)
{
    emit propertyPEIntChanged(parameter.stdString(), value);
    emit valueChanged();
    pushCEUndoCommandToStack<CCECustomUndoCommand>(sender(), tr("Randomize %1").arg(parameter.qString()));
}

void CSettingsWidget::onCESettingsPushButtonClicked(bool checked, CCEDualString parameter)
{
    if (parameter.stdString().empty())
        return;
    emit propertyPEBoolChanged(parameter.stdString(), checked);
    emit valueChanged();
    showHidePalettesDeactivationButtons();
    const QString text = checked ? tr("Settings push button is on") : tr("Settings push button is off");
    pushCEUndoCommandToStack<CCECustomUndoCommand>(sender(), text);
}

void CSettingsWidget::switchPaletteOnQuietly(QWidget* control)
{
    GroupBox* palette = GroupBox::parentGroupBox(control);
    if (!palette)
        return;
    const CUndoSuspension suspension;
    palette->pressEnableButton(true);
}

void CSettingsWidget::onSliderValueChangedManually(CCEDualString commandText, QString)
{
    emit valueChanged();
    auto* slider = qobject_cast<CSlider*>(sender());
    ASSERT_X_RETURN(slider, "what is default value?");
    if (!slider->isBound())
        return;
    // Moved by the user, the slider stands for what it shows.
    rememberShownNumber(slider, std::nullopt);
    const CCEDualString& key = slider->getCEParameter();
    if (slider->rangeMapper() && slider->isChanged()) {
        // The value just sent must win over the one remembered when the
        // palette was switched off; the other remembered values come back.
        m_disabledPaletteValues.remove(key.qString());
        switchPaletteOnQuietly(slider);
    } else {
        m_disabledPaletteValues.remove(key.qString());
        if (!sendsValueAtDefault(key))
            emit removePEProperty(key.stdString());
    }
    showHidePalettesDeactivationButtons();
    // The tools read this text to tell a frame change: it stays untranslated.
    pushCEUndoCommandToStack<CSliderCustomUndoCommand>(slider, QLatin1String(UndoActionNames::kSliderValueChanged)
                                                                   + commandText.qString());
}

void CSettingsWidget::onComboboxValueChangedManually(CCEDualString commandText)
{
    emit valueChanged();
    pushCEUndoCommandToStack<CCECustomUndoCommand>(sender(), tr("Combobox changed %1").arg(commandText.qString()));
}

void CSettingsWidget::onTwoStateButtonValueChangedManually(CCEDualString commandText)
{
    emit valueChanged();
    pushCEUndoCommandToStack<CCECustomUndoCommand>(sender(), QLatin1String(UndoActionNames::kFrameOutsidePictureChanged)
                                                                 + commandText.qString());
}

void CSettingsWidget::onPressCheckButtonValueChangedManually(CCEDualString commandText)
{
    emit valueChanged();
    pushCEUndoCommandToStack<CCECustomUndoCommand>(sender(), tr("Toning settings changed") + commandText.qString());
}
