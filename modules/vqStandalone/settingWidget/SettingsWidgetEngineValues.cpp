// The engine's own values behind the controls. A preset is the truth: the
// engine renders its values as they are, and each control shows them as
// well as it can (a value between two slider positions at the nearer one).
// When the panel sends a control on its own behalf (a mode switch, a palette
// switched on again, the settings it hands on), a control the user has not
// moved since sends the value it stands for, not its rounded position.

#include "SettingsWidget.h"

#include <keys/correctionEngineKeys.h>
#include <uiControls/RangeMapper.h>
#include <uiControls/Slider.h>

#include <comboWrappers/comboBoxBaseWrapper.h>

bool CSettingsWidget::isCommonControl(const CSlider* slider) const
{
    return m_colorSliders.contains(const_cast<CSlider*>(slider)) && m_bwSliders.contains(const_cast<CSlider*>(slider));
}

bool CSettingsWidget::isCommonControl(const CComboBoxBaseWrapper* combo) const
{
    auto* wrapper = const_cast<CComboBoxBaseWrapper*>(combo);
    return m_colorComboWrappers.contains(wrapper) && m_bwComboWrappers.contains(wrapper);
}

void CSettingsWidget::rememberShownNumber(const CSlider* slider, std::optional<double> value)
{
    if (value)
        m_shownNumbers.insert(slider, *value);
    else
        m_shownNumbers.remove(slider);
}

std::optional<double> CSettingsWidget::shownNumber(const CSlider* slider) const
{
    const auto found = m_shownNumbers.constFind(slider);
    if (found == m_shownNumbers.constEnd())
        return std::nullopt;
    // Only while the slider still stands where that value put it.
    const CAbstractRangeMapper* mapper = slider->rangeMapper();
    if (!mapper || mapper->clampVisual(mapper->mapToVisual(QVariant(found.value()))) != slider->visualValue())
        return std::nullopt;
    return found.value();
}

double CSettingsWidget::numberShownBy(const CSlider* slider) const
{
    return shownNumber(slider).value_or(slider->getValue().toDouble());
}
