// White balance: the RAW palette's camera presets, temperature and tint; the
// RGB palette's temperature; and a colour picked on the picture.

#include "SettingsWidget.h"

#include "colorPickerHost.h"
#include "sliderSetup.h"
#include "ui_SettingsWidget.h"

#include <dataModels/grainModels.h>
#include <keys/correctionEngineKeys.h>
#include <loggerSupport/qovLog.h>
#include <processEngine/IProcessEngine.h>
#include <treeCombo/treeComboBox.h>

#include <Qov/Color.h>
#include <Qov/ColorSpace.h>

#include <QColor>
#include <QIcon>
#include <QPointer>

using namespace CorrectionEngineKeys;
using namespace SliderSetup;

namespace {

// For a RAW picture everything passes through m_whiteBalancePresets: choosing an entry moves the
// sliders and sends its numbers, moving a slider selects the manual entry or as shot, and a picked
// colour is written into the manual entry. updateWhiteBalancePresets has to fill that list before
// an entry can be found. For other pictures the temperature slider and a picked colour replace
// each other, and m_pickedRgbWhiteBalance keeps the colour so that it can be sent again.
constexpr int kGrooveThreeColours = 1;
const QSize kPickerButtonSize(14, 14);

// Runs from blue through grey to yellow, the same for the RAW and the RGB temperature.
void setTemperatureGroove(CIntegerSlider* slider)
{
    slider->setGrooveFill(kGrooveThreeColours);
    slider->setGrooveColors(QColor(30, 51, 253), QColor(141, 149, 133), QColor(251, 247, 12));
}

void setupPickerButton(CCESettingsPushButton* button, const QString& caption)
{
    button->init(caption);
    button->setButtonCheckable(true);
    button->setButtonSize(kPickerButtonSize);
    button->setButtonIcon(QIcon(QStringLiteral(":/icons/settingsPanel/pick-color.svg")));
    button->setContentsMargins(0, 6, 0, 6);
}

// Gives the first entry of exactly this name, or null. The pointer leads into the vector passed
// in, so it must not be kept beyond the next change of the list.
const Qov::Metadata::WhiteBalanceEntry* findPreset(const std::vector<Qov::Metadata::WhiteBalanceEntry>& presets,
                                                   const std::string& name)
{
    for (const Qov::Metadata::WhiteBalanceEntry& preset : presets) {
        if (preset.name == name)
            return &preset;
    }
    return nullptr;
}

} // namespace

void CSettingsWidget::initWhiteBalancePalettes()
{
    auto& ui = *m_ui;
    // RAW: the combo's model comes with each picture's camera presets.
    ui.whiteBalancePresetRaw->setCEParameter(kWhiteBalanceRawPreset);
    // Connected before comboBoxValueChanged, so the sliders already show the preset's numbers when
    // that slot runs.
    connect(ui.whiteBalancePresetRaw, &CFriendlyButton::parameterChanged, this,
            &CSettingsWidget::onWhiteBalanceRawPresetChanged);
    connect(ui.whiteBalancePresetRaw, &CFriendlyButton::parameterChanged, this, &CSettingsWidget::comboBoxValueChanged);
    // The default of 2000 holds only until updateWhiteBalancePresets puts the camera's as-shot
    // temperature in its place.
    setupIntSlider(ui.whiteBalanceTemperatureRaw, tr("Temperature"), 2000, 50000, 2000, kWhiteBalanceRawTemperature);
    setTemperatureGroove(ui.whiteBalanceTemperatureRaw);
    setupIntSlider(ui.whiteBalanceTintRaw, tr("Tint"), static_cast<int>(kLocalWhiteBalanceRawTint.minimum()),
                   static_cast<int>(kLocalWhiteBalanceRawTint.maximum()),
                   static_cast<int>(kLocalWhiteBalanceRawTint.defaultValue().value_or(0.)), kWhiteBalanceRawTint);
    ui.whiteBalanceTintRaw->setGrooveFill(kGrooveThreeColours);
    ui.whiteBalanceTintRaw->setGrooveColors(QColor(76, 244, 8), QColor(161, 154, 129), QColor(246, 64, 250));
    // RAW sliders choose the preset before their value goes out.
    for (CIntegerSlider* slider : {ui.whiteBalanceTemperatureRaw, ui.whiteBalanceTintRaw}) {
        connect(slider, qOverload<CCEDualString, int>(&COriginalSlider::parameterChanged), this,
                &CSettingsWidget::onWhiteBalanceSliderValueChanged);
        connectSlider(slider);
    }
    // RGB: the value goes out first, then a picked colour is dropped.
    setupIntSlider(ui.whiteBalanceTemperatureRGB, tr("Temperature"), 2000, 10000, 5200, kWhiteBalanceRGBTemperature);
    setTemperatureGroove(ui.whiteBalanceTemperatureRGB);
    connectSlider(ui.whiteBalanceTemperatureRGB);
    connect(ui.whiteBalanceTemperatureRGB, qOverload<CCEDualString, int>(&COriginalSlider::parameterChanged), this,
            &CSettingsWidget::onWhiteBalanceSliderValueChanged);

    for (CCESettingsPushButton* picker : {ui.whiteBalanceColorPickerRaw, ui.whiteBalanceColorPickerRGB}) {
        setupPickerButton(picker, tr("Pick Color"));
        connect(picker, &CCESettingsPushButton::toggled, this, &CSettingsWidget::onWhiteBalancePickerToggled);
    }
    ui.whiteBalanceRawGroup->setCEParameter(kWhiteBalanceRawActive);
    ui.whiteBalanceRGBGroup->setCEParameter(kWhiteBalanceRGBActive);
    for (CGroupBox* palette : {ui.whiteBalanceRawGroup, ui.whiteBalanceRGBGroup})
        connect(palette, &CGroupBox::parameterChanged, this, &CSettingsWidget::onWhiteBalanceGroupToggled);
}

void CSettingsWidget::setColorPickerHost(IColorPickerHost* host)
{
    m_colorPickerHost = host;
}

// Without an engine the answer is false, so callers take the RGB branch. A true answer also means
// that m_processEngine is set.
bool CSettingsWidget::isRawPicture() const
{
    bool raw = false;
    bool pocket = false;
    bool kind2 = false;
    if (m_processEngine)
        m_processEngine->getRawInfo(raw, pocket, kind2);
    return raw;
}

void CSettingsWidget::updateWhiteBalancePresets()
{
    // Past this check the engine pointer is known to be set, so it is used below without another
    // test.
    if (!isRawPicture())
        return;
    m_whiteBalancePresets = m_processEngine->getWhiteBalancePresets();
    const Qov::Metadata::WhiteBalanceEntry* asShot = findPreset(m_whiteBalancePresets, kAsShot.stdString());
    ASSERT_X_RETURN(asShot, "AsShot preset not found");
    const int temperature = qRound(asShot->temperature);
    const int tint = qRound(asShot->tint);
    auto& ui = *m_ui;
    // The as-shot numbers become the defaults, so two unchanged sliders mean as shot in
    // onWhiteBalanceSliderValueChanged.
    ui.whiteBalanceTemperatureRaw->setDefaultValue(temperature);
    ui.whiteBalanceTintRaw->setDefaultValue(tint);
    CTreeComboBoxWrapper* combo = ui.whiteBalancePresetRaw;
    // The combo box deletes a model of its own when it takes the new one.
    const QPointer<QAbstractItemModel> previous = combo->treeComboBox() ? combo->treeComboBox()->model() : nullptr;
    {
        // The new model shows its first entry; the presets go out below.
        const QSignalBlocker blocker(combo);
        combo->init(tr("WhiteBalancePreset"), CTintoraModels::whiteBalancePresetModel(combo, m_whiteBalancePresets),
                    kAsShot.qString());
    }
    // The guarded pointer is null if the combo has already deleted the old model. The parent check
    // spares a model that belongs to another object.
    if (previous && previous->parent() == combo)
        previous->deleteLater();
    combo->setValue(kAsShot.qString(), false);
    // Called directly, so the sliders and the engine get this picture's numbers even if the combo
    // stood at as shot before.
    onWhiteBalanceRawPresetChanged(combo->getCEParameter(), kAsShot.qString());
}

// An unknown name stops at the assertion, before a slider moves or a number goes out.
void CSettingsWidget::onWhiteBalanceRawPresetChanged(CCEDualString /*parameter*/, QString value)
{
    const Qov::Metadata::WhiteBalanceEntry* preset = findPreset(m_whiteBalancePresets, value.toStdString());
    ASSERT_X_RETURN(preset, "Preset not found");
    const int temperature = qRound(preset->temperature);
    const int tint = qRound(preset->tint);
    // The numbers are sent by hand below. A parameterChanged from a slider would run
    // onWhiteBalanceSliderValueChanged, which could turn the chosen preset into the manual one.
    m_ui->whiteBalanceTemperatureRaw->setValue(temperature, false);
    m_ui->whiteBalanceTintRaw->setValue(tint, false);
    emit propertyPEIntChanged(kWhiteBalanceRawTemperature.stdString(), temperature);
    emit propertyPEIntChanged(kWhiteBalanceRawTint.stdString(), tint);
    // As shot is the camera's own balance and does not count as use of the palette.
    if (value == kAsShot.qString())
        m_ui->whiteBalanceRawGroup->setEnableButtonPressed(false);
}

void CSettingsWidget::onWhiteBalanceSliderValueChanged(CCEDualString parameter, int /*value*/)
{
    if (parameter == kWhiteBalanceRGBTemperature) {
        // A temperature of one's own replaces a picked colour.
        m_pickedRgbWhiteBalance.RemoveAll();
        emit removePEProperty(kWhiteBalanceRGBColor.stdString());
        return;
    }
    // The RAW sliders choose the camera preset they stand for.
    if (!isRawPicture())
        return;
    CTreeComboBoxWrapper* combo = m_ui->whiteBalancePresetRaw;
    // Take an as-shot balance of 5200 and 10: moving the temperature to 6000 selects the manual
    // entry, and moving it back to 5200 with the tint still at 10 selects as shot again.
    if (!m_ui->whiteBalanceTemperatureRaw->isChanged() && !m_ui->whiteBalanceTintRaw->isChanged()) {
        combo->setValue(kAsShot.qString(), true);
        return;
    }
    // Only the name is sent here; the moved slider's own number follows through connectSlider.
    // Going through onWhiteBalanceRawPresetChanged instead would set the sliders back to the
    // numbers stored in the manual entry.
    combo->setValue(kManualTemp.qString(), false);
    emit propertyPEStringChanged(kWhiteBalanceRawPreset.stdString(), kManualTemp.qString());
}

// Switching the palette off also ends picking for the current kind of picture; switching it on
// starts nothing.
void CSettingsWidget::onWhiteBalanceGroupToggled(CCEDualString /*parameter*/, bool value)
{
    if (value)
        return;
    CCESettingsPushButton* picker = isRawPicture() ? m_ui->whiteBalanceColorPickerRaw
                                                   : m_ui->whiteBalanceColorPickerRGB;
    picker->checkButton(false);
}

void CSettingsWidget::onWhiteBalancePickerToggled(bool checked, CCEDualString parameter)
{
    emit whiteBalanceColorPickerClicked(checked, parameter);
}

void CSettingsWidget::onWhiteBalanceColorPicked(QPointF pos)
{
    ASSERT_X_RETURN(m_processEngine, "BUG!");
    const Qov::ValueArray picked = m_processEngine->getColorAtPoint(pos);
    // Without a full colour nothing changes, and the reads of picked[0] to picked[2] rely on this
    // check.
    if (picked.Count() != Qov::Color::kComponentCount)
        return;
    auto& ui = *m_ui;
    if (!isRawPicture()) {
        ui.whiteBalanceRGBGroup->setEnableButtonPressed(true);
        m_pickedRgbWhiteBalance = picked;
        emit propertyPEValueArrayChanged(kWhiteBalanceRGBColor.stdString(), picked);
        return;
    }
    auto* space = new Qov::ColorSpace();
    const Qov::Color color(space, static_cast<float>(picked[0].AsDouble()), static_cast<float>(picked[1].AsDouble()),
                           static_cast<float>(picked[2].AsDouble()));
    // Gives up this function's own reference; the colour is still used below and has to hold one
    // itself.
    space->Release();
    const std::optional<Qov::Metadata::WhiteBalanceEntry> balance = m_processEngine->getWhiteBalanceFromColor(color);
    ASSERT_X_RETURN(balance, "Failure getting white balance value from color");
    auto manual = std::find_if(m_whiteBalancePresets.begin(), m_whiteBalancePresets.end(),
                               [](const auto& preset) { return preset.name == kManualTemp.stdString(); });
    ASSERT_X_RETURN(manual != m_whiteBalancePresets.end(), "Manual preset not found");
    // The entry is changed in place because onWhiteBalanceRawPresetChanged takes its numbers from
    // the list. Both ways below therefore need this done first.
    manual->temperature = balance->temperature;
    manual->tint = balance->tint;
    CTreeComboBoxWrapper* combo = ui.whiteBalancePresetRaw;
    // Already on the manual entry, the combo's value does not change though the numbers behind it
    // did, so the handler is called directly.
    if (combo->getValue() == kManualTemp.qString()) {
        onWhiteBalanceRawPresetChanged(combo->getCEParameter(), kManualTemp.qString());
        ui.whiteBalanceRawGroup->setEnableButtonPressed(true);
    } else {
        combo->setValue(kManualTemp.qString(), true);
    }
}

void CSettingsWidget::resetWhiteBalance()
{
    forgetPickedWhiteBalance();
    emit removePEProperty(kWhiteBalanceRGBColor.stdString());
}

// Leaves the engine's colour property alone; resetWhiteBalance removes that too.
void CSettingsWidget::forgetPickedWhiteBalance()
{
    m_pickedRgbWhiteBalance.RemoveAll();
    m_ui->whiteBalanceColorPickerRaw->checkButton(false);
    m_ui->whiteBalanceColorPickerRGB->checkButton(false);
}

void CSettingsWidget::stopColorPicking()
{
    if (isRawPicture() && m_ui->whiteBalanceColorPickerRaw->isButtonChecked())
        m_ui->whiteBalanceColorPickerRaw->checkButton(false);
    else if (m_ui->whiteBalanceColorPickerRGB->isButtonChecked())
        m_ui->whiteBalanceColorPickerRGB->checkButton(false);
    // Sent even when neither button was down, with an empty parameter in place of a picker's key.
    emit whiteBalanceColorPickerClicked(false, CCEDualString());
    if (m_maskList)
        m_maskList->stopRangePicking(true);
}

// Every mode but range picking itself ends a range pick in the mask list.
void CSettingsWidget::onMouseCorrectionChanged(int mode)
{
    constexpr int kMaskRangePicking = 2;
    if (mode != kMaskRangePicking && m_maskList)
        m_maskList->stopRangePicking(false);
}

// Sends nothing after a reset or a move of the RGB temperature, as both empty the array. A colour
// picked on a RAW picture is never kept here.
void CSettingsWidget::resendPickedWhiteBalance()
{
    if (!m_pickedRgbWhiteBalance.IsEmpty())
        emit propertyPEValueArrayChanged(kWhiteBalanceRGBColor.stdString(), m_pickedRgbWhiteBalance);
}
