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
    // A palette the mode hides keeps its switch for the way back: its keys
    // are not in the engine meanwhile, which says nothing of its use.
    const WidgetList& shown = color ? m_colorTabPalettes : m_bwTabPalettes;
    const auto show = [&shown](GroupBox* palette, bool used) {
        if (shown.contains(palette))
            palette->setEnableButtonPressed(used);
    };
    show(ui.vignetingGroup, usage.isArtisticVignettingUsed());
    show(ui.blurVignetingGroup, usage.isVignettedBlurUsed());
    show(ui.lightGroup, usage.isLightUsed());
    ui.colorGroup->setVisible(color);
    show(ui.colorGroup, usage.isColorUsed(color));
    show(ui.toneCurve, usage.isToneCurveUsed());
    show(ui.Hue_Group, usage.isHslHueUsed());
    show(ui.Saturation_Group, usage.isHslSaturationUsed());
    show(ui.Lightness_Group, usage.isHslLuminanceUsed());
    if (isStandaloneLaunch()) {
        // A photo of the other kind swaps the white balance palettes: what
        // the user looks at below them stays where it stands. The form
        // hides both, so the first photo shows one of them.
        const bool rawShown = !ui.whiteBalanceRawGroup->isHidden();
        const bool rgbShown = !ui.whiteBalanceRGBGroup->isHidden();
        if (rawShown != picture.kind.isRaw || rgbShown == picture.kind.isRaw) {
            keepPaletteInViewWhile({ui.whiteBalanceRawGroup, ui.whiteBalanceRGBGroup}, [&] {
                ui.whiteBalanceRawGroup->setVisible(picture.kind.isRaw);
                ui.whiteBalanceRGBGroup->setVisible(!picture.kind.isRaw);
            });
        }
        if (picture.kind.isRaw)
            show(ui.whiteBalanceRawGroup, usage.isWhiteBalanceRawUsed());
        else
            show(ui.whiteBalanceRGBGroup, usage.isWhiteBalanceRgbUsed());
    }
    show(ui.autoSettingsGroup, usage.isAutoSettingsUsed(color));
    show(ui.colorFilterGroup, usage.isChannelMixerUsed());
    show(ui.contrastGroup, usage.isContrastEnhancementUsed());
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
