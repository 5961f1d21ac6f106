// The blur palette's two modes: "Vignette" blurs outside a centred shape,
// "SoftFocus" blends a blurred copy over the whole picture. Diffusion,
// intensity and radius keep one value and one reset value per mode.

#include "SettingsWidget.h"

#include "BlurSpecialModeHelper.h"
#include "ui_SettingsWidget.h"

#include <keys/correctionEngineKeys.h>
#include <loggerSupport/qovLog.h>

using namespace CorrectionEngineKeys;

namespace {

QString vignetteMode()
{
    return kVignette.qString();
}

QString softFocusMode()
{
    return kSoftFocus.qString();
}

struct BlurModeValue
{
    const CCEDualString& key;
    int vignette;
    int softFocus;
};

// Start and fallback values of the per-mode sliders, in logic units.
const QList<BlurModeValue>& blurModeValues()
{
    static const QList<BlurModeValue> values = {
        {kVignettedBlurBlendFactor, 0, 50}, {kVignettedBlurRadius, 0, 0}, {kVignettedBlurVignetteSize, 100, 0}};
    return values;
}

} // namespace

void CSettingsWidget::fitBlurModeButtonsToSlider()
{
    // Each mode button is as wide as the intensity slider right of its
    // groove's centre (the buttons keep their least width of 100 pixels).
    const CIntegerSlider& slider = *m_ui->blurVignettingIntensity;
    const QWidget* groove = slider.innerSlider();
    m_ui->softFocus->setButtonsMinimumWidth(slider.width() - groove->width() / 2 - groove->x());
}

void CSettingsWidget::registerBlurModeSliders()
{
    auto& ui = *m_ui;
    const QList<CIntegerSlider*> sliders = {ui.blurVignettingDiffusion, ui.blurVignettingIntensity,
                                            ui.blurVignettingRadius};
    for (CIntegerSlider* slider : sliders) {
        for (const BlurModeValue& row : blurModeValues()) {
            if (row.key != slider->boundKey())
                continue;
            m_blurModeHelper->addSlider(slider, vignetteMode(), row.vignette, row.vignette);
            m_blurModeHelper->addSlider(slider, softFocusMode(), row.softFocus, row.softFocus);
        }
    }
    m_blurModeHelper->resetToInitialValues();
    connect(ui.softFocus, &CFriendlyButton::parameterChanged, this, &CSettingsWidget::onBlurModeChanged);
    onBlurModeChanged(kVignettedBlurMode, ui.softFocus->getValue());
}

void CSettingsWidget::onBlurModeChanged(const CCEDualString& key, const QString& mode)
{
    ASSERT_X(key == kVignettedBlurMode, "not the blur mode");
    ASSERT_X(mode == vignetteMode() || mode == softFocusMode(), "unknown blur mode");
    m_blurModeHelper->modeChanged(mode);
    showBlurSliders(mode);
}

void CSettingsWidget::fillBlurSlidersValuesFromPreset(const Qov::Dictionary& dictionary)
{
    const Qov::Value& modeValue = dictionary.GetValueForKey(kVignettedBlurMode.stdString());
    const QString mode = modeValue.IsValid() ? QString::fromStdString(modeValue.AsString()) : vignetteMode();
    const bool softFocus = mode != vignetteMode();
    ASSERT_X(!softFocus || mode == softFocusMode(), "unknown blur mode");
    // The mode the dictionary uses takes its values; the other mode starts
    // over from its start values.
    for (const BlurModeValue& row : blurModeValues()) {
        const Qov::Value& value = dictionary.GetValueForKey(row.key.stdString());
        const int given = value.IsValid() ? value.AsInt() : (softFocus ? row.softFocus : row.vignette);
        if (softFocus) {
            if (row.key != kVignettedBlurVignetteSize)
                m_blurModeHelper->setCurrentSliderValue(softFocusMode(), row.key.qString(), given);
            m_blurModeHelper->setCurrentSliderValue(vignetteMode(), row.key.qString(), row.vignette);
        } else {
            m_blurModeHelper->setCurrentSliderValue(vignetteMode(), row.key.qString(), given);
            if (row.key != kVignettedBlurVignetteSize)
                m_blurModeHelper->setCurrentSliderValue(softFocusMode(), row.key.qString(), row.softFocus);
        }
    }
}

bool CSettingsWidget::sendsValueAtDefault(const CCEDualString& key) const
{
    // The engine's default diffusion is the vignette one (0); soft focus
    // starts at 50, so there the value has to be sent, not the key removed.
    return key == kVignettedBlurBlendFactor && m_ui->softFocus->getValue() == softFocusMode();
}

QString CSettingsWidget::blurMode() const
{
    return m_ui->softFocus->getValue();
}
