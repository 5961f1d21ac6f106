// Split toning: what the two colour pickers and their hide buttons send,
// which sliders show, a picked colour moving its half's sliders, and the
// palette's usage events.

#include "SettingsWidget.h"

#include "ui_SettingsWidget.h"

#include <keys/correctionEngineKeys.h>
#include <loggerSupport/qovLog.h>
#include <processEngine/IProcessEngine.h>
#include <undo/UndoController.h>

using namespace CorrectionEngineKeys;

namespace {

// Each half of the toning, highlights and shadows, reaches the engine as one style string sent by
// onToningComboBoxValueChanged, which looks at the half's hide button first and at its picker
// second. Pressing or releasing a hide button sends that half again through its toggled slot, and
// a change to a picker or slider first releases the button through uncheckQuietly. Every send ends
// in onToningTypeChanged, which sets the visible sliders and the palette's button from the pickers
// alone.
constexpr int kSplitSpacerHeight = 15;

// The hide button's own slot sends its half again; the release makes no undo
// step of its own.
void uncheckQuietly(QAbstractButton* button)
{
    if (!button->isChecked())
        return;
    // The toggled slot runs inside setChecked and asks for an undo command there, so the
    // suspension has to live until the end of the function.
    const CUndoSuspension suspension;
    button->setChecked(false);
}

} // namespace

// Qt calls slots in the order they were connected. A style sent while the hide button is still
// down goes out empty, which is why these connections have to come first.
void CSettingsWidget::connectToningBehaviour()
{
    // Made before the value connections, so a half's hide button is
    // released before the value goes out.
    auto& ui = *m_ui;
    connect(ui.disableHiToning, &QAbstractButton::toggled, this, &CSettingsWidget::onDisableHiToningToggled);
    connect(ui.disableLowToning, &QAbstractButton::toggled, this, &CSettingsWidget::onDisableLowToningToggled);
    // The slots take no arguments, so one of them serves the picker's signal and the sliders'
    // signals alike.
    const auto half = [this](CToningColorPicker* picker, const QList<CIntegerSlider*>& sliders,
                             void (CSettingsWidget::*slot)()) {
        connect(picker, &CFriendlyButton::parameterChanged, this, slot);
        for (CIntegerSlider* slider : sliders)
            connect(slider, qOverload<CCEDualString, int>(&COriginalSlider::parameterChanged), this, slot);
    };
    half(ui.toningHiType, {ui.toningHiIntensitySlider, ui.toningHiHueSlider, ui.toningHiSaturationSlider},
         &CSettingsWidget::onHiToningParameterChanged);
    half(ui.toningLowType, {ui.toningLowintensitySlider, ui.toningLowHueSlider, ui.toningLowSaturationSlider},
         &CSettingsWidget::onLowToningParameterChanged);
    // The split slider and the three buttons below belong to neither half alone, so a change to
    // one of them brings back both.
    connect(ui.toningSplit, qOverload<CCEDualString, double>(&COriginalSlider::parameterChanged), this,
            &CSettingsWidget::onToningParameterChanged);
    for (CPressCheckButton* button : {ui.toningFrame, ui.toningLeak, ui.toningTexture})
        connect(button, &CFriendlyButton::parameterChanged, this, &CSettingsWidget::onToningParameterChanged);
    // Both pickers share the two flags: a colour added for the highlights and later one for the
    // shadows make a single event.
    for (CToningColorPicker* picker : {ui.toningHiType, ui.toningLowType}) {
        connect(picker, &CToningColorPicker::colorAdded, this, [this] {
            reportFeatureUsedOnce(m_toningColorAddedReported, QStringLiteral("Split Toning color added"));
        });
        connect(picker, &CToningColorPicker::colorRemoved, this, [this] {
            reportFeatureUsedOnce(m_toningColorRemovedReported, QStringLiteral("Split Toning color removed"));
        });
    }
}

// Runs for a press and for a release; the new state is read from the button itself, not passed on.
void CSettingsWidget::onDisableHiToningToggled()
{
    onToningComboBoxValueChanged(kHighlightToningStyle);
    CUndoController::instance().createUndoCommand(QStringLiteral("Toggle Split Toning Highlights"));
}

void CSettingsWidget::onDisableLowToningToggled()
{
    onToningComboBoxValueChanged(kLowlightToningStyle);
    CUndoController::instance().createUndoCommand(QStringLiteral("Toggle Split Toning Shadows"));
}

void CSettingsWidget::onHiToningParameterChanged()
{
    uncheckQuietly(m_ui->disableHiToning);
}

void CSettingsWidget::onLowToningParameterChanged()
{
    uncheckQuietly(m_ui->disableLowToning);
}

void CSettingsWidget::onToningParameterChanged()
{
    uncheckQuietly(m_ui->disableHiToning);
    uncheckQuietly(m_ui->disableLowToning);
}

// With a colour in the highlight picker, a pressed hide button sends an empty string and a
// released one sends the picker's value. The picker keeps its colour meanwhile, so releasing the
// button restores the half.
void CSettingsWidget::onToningComboBoxValueChanged(CCEDualString parameter)
{
    auto& ui = *m_ui;
    QString value;
    if (parameter == kHighlightToningStyle)
        value = ui.disableHiToning->isChecked() ? QString() : ui.toningHiType->getValue();
    else if (parameter == kLowlightToningStyle)
        value = ui.disableLowToning->isChecked() ? QString() : ui.toningLowType->getValue();
    else
        ASSERT_X(false, QStringLiteral("Wrong parameter: %1").arg(parameter.qString()));
    // An empty style switches that half's toning off in the engine; a
    // colour switches the palette on there too.
    emit propertyPEStringChanged(parameter.stdString(), value);
    // A half that leaves a named colour for its sliders' own (one of them
    // moved) renders what both sliders show; the engine had kept the numbers
    // a preset gave beside the name.
    if (value == QLatin1String("Custom")) {
        // Hue and saturation follow the style name; intensity is not sent here.
        for (const SToningHalf& half : toningHalves()) {
            if (half.picker->getCEParameter() != parameter)
                continue;
            for (CSlider* slider : {half.hue, half.saturation})
                emitNumber(slider->getCEParameter(), slider->getValue().toDouble());
        }
    }
    // A hidden half or one without a colour sends an empty style and must not switch the palette
    // on.
    if (!value.isEmpty())
        switchPaletteOnQuietly(parameter == kHighlightToningStyle ? ui.toningHiType : ui.toningLowType);
    onToningTypeChanged();
}

// The hide buttons are not asked here: a half that is hidden but has a colour keeps its sliders on
// screen.
void CSettingsWidget::onToningTypeChanged()
{
    auto& ui = *m_ui;
    const bool hi = !ui.toningHiType->getValue().isEmpty();
    const bool low = !ui.toningLowType->getValue().isEmpty();
    const bool any = hi || low;
    for (CIntegerSlider* slider : {ui.toningHiHueSlider, ui.toningHiSaturationSlider, ui.toningHiIntensitySlider})
        slider->setVisible(hi);
    for (CIntegerSlider* slider : {ui.toningLowHueSlider, ui.toningLowSaturationSlider, ui.toningLowintensitySlider})
        slider->setVisible(low);
    ui.toningSplit->setVisible(any);
    ui.toningSplitTopSpacer->setVisible(any);
    ui.toningSplitBottomSpacer->setVisible(any);
    // A spacer item cannot be hidden, so its size policy opens and closes the gap.
    ui.spacer_4->changeSize(0, kSplitSpacerHeight, QSizePolicy::Minimum,
                            any ? QSizePolicy::Fixed : QSizePolicy::Ignored);
    ui.widgetToningSettings->setVisible(any);
    const bool picture = m_processEngine && m_processEngine->isPictureLoaded();
    // A missing engine counts as no picture: the sliders may show, but the palette's button stays
    // up.
    ui.toningGroup->setEnableButtonPressed(any && picture);
    if (hi)
        reportFeatureUsedOnce(m_toningHighlightsReported, QStringLiteral("Split Toning highlights was used"));
    if (low)
        reportFeatureUsedOnce(m_toningShadowsReported, QStringLiteral("Split Toning shadows was used"));
}

// Works only as a slot of a picker, since sender() tells which half to move; a direct call ends at
// the assertion.
void CSettingsWidget::onToningSelectedItemChanged()
{
    auto* picker = qobject_cast<CToningColorPicker*>(sender());
    ASSERT_X_RETURN(
        picker, QStringLiteral("Wrong sender: %1").arg(sender() ? sender()->objectName() : QStringLiteral("nullptr")));
    if (!picker->getValue().isEmpty())
        switchPaletteOnQuietly(picker);
    auto& ui = *m_ui;
    CIntegerSlider* hue = nullptr;
    CIntegerSlider* saturation = nullptr;
    if (picker == ui.toningHiType) {
        hue = ui.toningHiHueSlider;
        saturation = ui.toningHiSaturationSlider;
    } else if (picker == ui.toningLowType) {
        hue = ui.toningLowHueSlider;
        saturation = ui.toningLowSaturationSlider;
    } else {
        return;
    }
    // The colour's numbers are on the sliders' visual scale, hence setVisualValue. Intensity is no
    // part of the colour and stays as it is.
    const ColorData color = picker->getSelectedColor();
    hue->setVisualValue(color.hue, true);
    saturation->setVisualValue(color.saturation, true);
}
