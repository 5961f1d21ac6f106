// The palettes' enable buttons as usage indicators: pressed when the current
// correction uses the palette. Palettes chosen by an effect or a film get
// their buttons from their own handlers. Also the once-per-panel usage
// events to the statistics service.

#include "SettingsWidget.h"

#include "PaletteUsageChecker.h"
#include "ui_SettingsWidget.h"

#include <caf/CAFModulesManager.h>
#include <interfaces/IApplication.h>
#include <processEngine/IProcessEngine.h>
#include <uiControls/GroupBox.h>
#include <uiControls/OriginalSlider.h>

#include <QCoreApplication>

bool CSettingsWidget::isStandaloneLaunch()
{
    // Without the program's application object (tools, tests) the panel
    // stands alone too.
    const auto* application = dynamic_cast<const IApplication*>(QCoreApplication::instance());
    return !application || application->launchMode() == LaunchMode::Standalone;
}

bool CSettingsWidget::isPhotoshopLaunch()
{
    const auto* application = dynamic_cast<const IApplication*>(QCoreApplication::instance());
    return application && application->launchMode() == LaunchMode::Photoshop;
}

void CSettingsWidget::showHidePalettesDeactivationButtons()
{
    if (!m_processEngine || !m_processEngine->isPictureLoaded()) {
        for (GroupBox* palette : findChildren<GroupBox*>()) {
            if (palette->isEnableButtonPressed())
                palette->setEnableButtonPressed(false);
        }
        return;
    }
    CPaletteUsageChecker::SPicture picture;
    picture.loaded = true;
    m_processEngine->getRawInfo(picture.kind.isRaw, picture.kind.isPocketa, picture.kind.isKind2);
    picture.correctionOptions = static_cast<uint32_t>(m_processEngine->imageFlags());
    picture.orientation = m_processEngine->getInitialImageRotation();
    picture.hasCalibrationModule = CAFModulesManager::isInitialized()
                                   && CAFModulesManager::instance().currentCalibrationModule();
    CPaletteUsageChecker usage(m_processEngine->getCurrentParameters(), picture);
    const bool color = isColorTab();
    auto& ui = *m_ui;

    ui.vignetingGroup->setEnableButtonPressed(usage.isArtisticVignettingUsed());
    ui.blurVignetingGroup->setEnableButtonPressed(usage.isVignettedBlurUsed());
    ui.lightGroup->setEnableButtonPressed(usage.isLightUsed());
    ui.colorGroup->setVisible(color);
    ui.colorGroup->setEnableButtonPressed(usage.isColorUsed(color));
    ui.toneCurve->setEnableButtonPressed(usage.isToneCurveUsed());
    ui.Hue_Group->setEnableButtonPressed(usage.isHslHueUsed());
    ui.Saturation_Group->setEnableButtonPressed(usage.isHslSaturationUsed());
    ui.Lightness_Group->setEnableButtonPressed(usage.isHslLuminanceUsed());
    if (isStandaloneLaunch()) {
        ui.whiteBalanceRawGroup->setVisible(picture.kind.isRaw);
        ui.whiteBalanceRGBGroup->setVisible(!picture.kind.isRaw);
        if (picture.kind.isRaw)
            ui.whiteBalanceRawGroup->setEnableButtonPressed(usage.isWhiteBalanceRawUsed());
        else
            ui.whiteBalanceRGBGroup->setEnableButtonPressed(usage.isWhiteBalanceRgbUsed());
    }
    ui.autoSettingsGroup->setEnableButtonPressed(usage.isAutoSettingsUsed(color));
    ui.colorFilterGroup->setEnableButtonPressed(usage.isChannelMixerUsed());
    ui.contrastGroup->setEnableButtonPressed(usage.isContrastEnhancementUsed());
}

void CSettingsWidget::reportFeatureUsedOnce(bool& reported, const QString& feature)
{
    if (!m_usageStatistics || reported)
        return;
    reported = true;
    m_usageStatistics->featureUsed(feature);
}

void CSettingsWidget::connectHslUsageEvent()
{
    // The first move of any HSL slider is reported once per panel.
    auto& ui = *m_ui;
    for (GroupBox* palette : {ui.Hue_Group, ui.Saturation_Group, ui.Lightness_Group}) {
        for (CSlider* slider : palette->findChildren<CSlider*>()) {
            connect(slider, qOverload<CCEDualString, int>(&COriginalSlider::parameterChanged), this,
                    [this] { reportFeatureUsedOnce(m_hslReported, QStringLiteral("HSL was used")); });
        }
    }
}
