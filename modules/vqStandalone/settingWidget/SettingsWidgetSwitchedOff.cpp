// The palettes the user switched off, in what the panel hands on (the next
// photo's settings, a preset made from the picture) and taken back.

#include "SettingsWidget.h"

#include "ui_SettingsWidget.h"

#include <uiControls/RangeMapper.h>
#include <undo/UndoController.h>

void CSettingsWidget::carrySwitchedOffPalettes(QHash<QString, QVariant>& values, const Qov::Dictionary& engine,
                                               QHash<QString, QVariant>* heldBack) const
{
    for (QWidget* widget : isColorTab() ? m_colorTabPalettes : m_bwTabPalettes) {
        auto* palette = qobject_cast<CGroupBox*>(widget);
        // The auto-settings palette's switch sends its keys, not a switch of its own.
        if (!palette || palette == m_ui->autoSettingsGroup)
            continue;
        const CCEDualStringsList& keys = palette->ceParameters();
        if (keys.size() == 1) {
            // Off, the palette's values stay and the switch says false; the
            // engine's enablers leave a group alone that is switched off.
            const Qov::Value& held = engine.GetValueForKey(keys.first().stdString());
            if (held.IsValid() && !held.AsBool())
                values.insert(keys.first().qString(), false);
            continue;
        }
        // Off, the palette's keys left the engine: the picture shows their
        // defaults whatever the controls show.
        for (CSlider* slider : palette->findChildren<CSlider*>()) {
            const CCEDualString& key = slider->getCEParameter();
            if (!slider->isBound() || !keys.contains(key) || engine.GetValueForKey(key.stdString()).IsValid())
                continue;
            const auto found = values.find(key.qString());
            if (found == values.end())
                continue;
            if (heldBack && slider->isChanged())
                heldBack->insert(key.qString(), found.value());
            values.erase(found);
        }
    }
}

void CSettingsWidget::holdBackPaletteValues(const StringsMap& values)
{
    if (values.isEmpty())
        return;
    const CUndoSuspension suspension;
    for (CSlider* slider : isColorTab() ? m_colorSliders : m_bwSliders) {
        const auto found = values.constFind(slider->getCEParameter().qString());
        const CAbstractRangeMapper* mapper = slider->rangeMapper();
        if (found == values.constEnd() || !slider->isBound() || !mapper)
            continue;
        bool isNumber = false;
        const double value = found.value().toDouble(&isNumber);
        if (!isNumber)
            continue;
        slider->applyValue(mapper->clampVisual(mapper->mapToVisual(QVariant(value))), false, false);
        rememberShownNumber(slider, value);
        emit slider->valueUpdated();
        // Switching the palette on sends the value in the engine's type.
        if (slider->getValue().typeId() == QMetaType::Double)
            m_disabledPaletteValues.insert(found.key(), value);
        else
            m_disabledPaletteValues.insert(found.key(), qRound(value));
    }
    showHidePalettesDeactivationButtons();
}
