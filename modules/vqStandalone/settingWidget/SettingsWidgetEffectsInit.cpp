// Bindings of the film grain, toning, graphical-effect and lens-effect
// palettes: every control to its engine key, with its range and catalogue.
// A palette driven by an effect combo ends by showing or hiding its
// controls for the combo's initial value.

#include "SettingsWidget.h"

#include "ToningColorDataProvider.h"
#include "sliderSetup.h"
#include "ui_SettingsWidget.h"

#include <dataModels/grainModels.h>
#include <dataModels/previewCatalogues.h>

#include <keys/correctionEngineKeys.h>

#include <QCoreApplication>
#include <QIcon>

using namespace CorrectionEngineKeys;
using namespace SliderSetup;

namespace {

constexpr int kGrooveHueSpectrum = 2;
const QSize kCenterButtonSize(18, 18);

// The button that puts the centre pin on the picture: it stays disabled until
// a photo is open.
void setupCenterButton(QOV_ztnv7::CSettingsPushButton* button, const QString& toolTip)
{
    button->init(QCoreApplication::translate("CSettingsWidget", "Choose center"));
    button->setButtonToolTip(toolTip);
    button->setButtonCheckable(true);
    button->setButtonSize(kCenterButtonSize);
    QIcon icon(QStringLiteral(":/icons/settingsPanel/choose-center.svg"));
    // This second file serves the On state, so the checkable button changes its picture while it
    // is checked; the file given to the constructor serves the unchecked state.
    icon.addFile(QStringLiteral(":/icons/settingsPanel/choose-center-on.svg"), kCenterButtonSize, QIcon::Normal,
                 QIcon::On);
    button->setButtonIcon(icon);
    button->setEnabled(false);
}

} // namespace

// Shared by the frame, texture and edge defect palettes. The three buttons report to one slot, so
// the engine key stored in the button is what tells them apart.
void CSettingsWidget::bindRandomize(CRandomizePushButton* button, const QString& caption, const CCEDualString& key)
{
    button->init(caption);
    button->setCEParameter(key);
    connect(button, &CRandomizePushButton::parameterChanged, this, &CSettingsWidget::onRandomizeParameterChanged);
}

void CSettingsWidget::initFilmGrainPalette()
{
    auto& ui = *m_ui;
    ui.filmGrainType->init(tr("Film"), CTintoraModels::grainTypeModel(this), QString());
    // The size slider depends on this value: isCustomFormat accepts only an empty string or
    // "custom" in either case. With the initial "24x36", Grain Size therefore stays hidden even
    // after a film is chosen, until the user picks the custom format.
    ui.filmGrainFormat->init(tr("Size"), CTintoraModels::grainFilmFormatModel(this), QStringLiteral("24x36"));
    // showHideIntensitySliders picks the handler by comparing key strings, so a combo bound here
    // to another key would no longer reach onFilmGrainTypeChanged or onFilmGrainFormatChanged.
    bindCombo(ui.filmGrainType, kGrainType);
    bindCombo(ui.filmGrainFormat, kGrainFilmFormat);
    setupIntSlider(ui.filmGrainIntensitySlider, tr("Intensity"), 0, 200, 100, kGrainIntensity);
    ui.filmGrainIntensitySlider->setFillOrigin(0);
    // The first pair of numbers is the slider's own range, the last pair the engine's: position 10
    // stands for 1.0 and position 100 for 10.0. The initial 10 is a slider position, hence the
    // smallest grain.
    setupFloatSlider(ui.filmGrainSizeSlider, tr("Grain Size"), 10, 100, 10, kGrainSize, 1.0, 10.0);
    connectSlider(ui.filmGrainIntensitySlider);
    connectSlider(ui.filmGrainSizeSlider);
    // kCurrentValue makes the handler read the combo instead of taking a new choice. It then only
    // sets visibility and the palette's switch: no grain type is emitted and the intensity is not
    // sent again, so building the panel does not count as a user's choice.
    onFilmGrainTypeChanged(kCurrentValue);
    // isSwitchedOffInEngine looks up the palette's single key in the engine. Without this binding
    // it would answer false, and a restored effect whose palette was off would come back switched
    // on.
    ui.filmGrainGroup->setCEParameter(kGrainActive);
}

void CSettingsWidget::initToningPalette()
{
    auto& ui = *m_ui;
    connectToningBehaviour();
    ui.toningHiType->init(tr("Hight color"), QString());
    ui.toningLowType->init(tr("Low color"), QString());
    ui.toningHiType->setCEParameter(kHighlightToningStyle);
    ui.toningLowType->setCEParameter(kLowlightToningStyle);
    for (CToningColorPicker* picker : {ui.toningHiType, ui.toningLowType}) {
        connect(picker, &CFriendlyButton::parameterChanged, this, &CSettingsWidget::onToningComboBoxValueChanged);
        connect(picker, &CFriendlyButton::valueChangedManually, this, &CSettingsWidget::onToningSelectedItemChanged);
    }
    for (CIntegerSlider* slider : {ui.toningHiIntensitySlider, ui.toningLowintensitySlider}) {
        // One loop sets up both sides, and comparing the pointer picks the highlight or the
        // lowlight key. A slider added to the list would silently get the lowlight key.
        setupIntSlider(slider, tr("Intensity"), 0, 200, 100,
                       slider == ui.toningHiIntensitySlider ? kHighlightToningIntensity : kLowlightToningIntensity);
        slider->setFillOrigin(0);
        connectSlider(slider);
    }
    for (CIntegerSlider* slider : {ui.toningHiHueSlider, ui.toningLowHueSlider}) {
        // The user sees -180 to 180 while the engine gets 0 to 360, so the ends correspond as -180
        // to 0 and 180 to 360. The text is set to the visual value to keep the signed number on
        // screen.
        setupIntSlider(slider, tr("Hue"), -180, 180, 0,
                       slider == ui.toningHiHueSlider ? kHighlightToningCustomHue : kLowlightToningCustomHue, 0, 360);
        slider->setGrooveFill(kGrooveHueSpectrum);
        slider->showVisualValueInText();
        connectSlider(slider);
    }
    for (CIntegerSlider* slider : {ui.toningHiSaturationSlider, ui.toningLowSaturationSlider}) {
        // Here too the ranges differ: -100 on the slider is 0 in the engine and 100 is 100, which
        // puts the engine's value at rest above zero although the slider shows 0.
        setupIntSlider(slider, tr("Saturation"), -100, 100, 0,
                       slider == ui.toningHiSaturationSlider ? kHighlightToningCustomSaturation
                                                             : kLowlightToningCustomSaturation,
                       0, 100);
        slider->showVisualValueInText();
        connectSlider(slider);
    }
    // The slider starts in the middle of -100 to 100, and the engine's range for the same travel
    // is 0.0 to 1.0.
    setupFloatSlider(ui.toningSplit, tr("Balance"), -100, 100, 0, kHighlighsLowlightsSeparation, 0.0, 1.0);
    ui.toningSplit->showVisualValueInText();
    connectSlider(ui.toningSplit);
    // Each row ties a button to the key that extends toning to one graphical effect. They start at
    // "false", so toning leaves the frame, edge defects and texture out until the user asks for
    // them.
    const QList<std::tuple<CPressCheckButton*, QString, CCEDualString>> applyTo = {
        {ui.toningFrame, tr("Frame"), kFramingApplyToning},
        {ui.toningLeak, tr("Edge Defects"), kEdgeTexturingApplyToning},
        {ui.toningTexture, tr("Texture"), kTexturingApplyToning}};
    for (const auto& [button, tip, key] : applyTo) {
        button->init(tip, QStringLiteral("false"));
        button->setCEParameter(key);
        connect(button, &CFriendlyButton::parameterChanged, this, &CSettingsWidget::twoStateButtonValueChanged);
    }
    // Each picker's provider is built on the hue and saturation sliders of its own side. Keep the
    // pairs matched when changing this, or one side's picker would work from the other side's
    // colour.
    ui.toningHiType->setColorDataProvider(
        std::make_shared<ToningColorDataProvider>(ui.toningHiHueSlider, ui.toningHiSaturationSlider));
    ui.toningLowType->setColorDataProvider(
        std::make_shared<ToningColorDataProvider>(ui.toningLowHueSlider, ui.toningLowSaturationSlider));
    // Toning has two pickers rather than one effect combo, so this handler takes no value.
    // refreshEffectPalettes makes the same call when the panel is refreshed.
    onToningTypeChanged();
    ui.toningGroup->setCEParameter(kToningActive);
}

void CSettingsWidget::initFilterPalette()
{
    auto& ui = *m_ui;
    ui.filterType->init(tr("Filters"), CTintoraModels::colorFilterModel(this), QString());
    bindCombo(ui.filterType, kColorModeFilter);
    setupIntSlider(ui.filterIntensity, tr("Density"), 0, 200, 100, kColorModeFilterIntensity);
    ui.filterIntensity->setFillOrigin(0);
    connectSlider(ui.filterIntensity);
    // With no filter chosen at the start, this hides Density and switches the palette off; a later
    // choice shows the slider and sends its value along with the filter.
    onFilterTypeChanged(kCurrentValue);
    ui.filterGroup->setCEParameter(kColorFilterActive);
}

void CSettingsWidget::initFramePalette()
{
    auto& ui = *m_ui;
    ui.frameName->init(tr("Frame"), CTintoraModels::frameModel(this), QString());
    bindCombo(ui.frameName, kFrameID);
    // Positions 0 to 200 cover engine factors 0.0 to 2.0. The initial 25 is a position, not a
    // factor, which would lie far outside that range.
    setupFloatSlider(ui.frameSize, tr("Frame size"), 0, 200, 25, kFramingScaleFactor, 0.0, 2.0);
    ui.frameSize->showVisualValueInText();
    connectSlider(ui.frameSize);
    // onFrameNameChanged compares with the literal "false" and sets it for a frame that cannot lie
    // outside the picture, so "false" must keep meaning inside.
    ui.frameOutsideImage->init(tr("Frame position"), QStringLiteral("false"), QStringLiteral("true"),
                               QStringLiteral("false"));
    ui.frameOutsideImage->setButtonToolTips(tr("Inside picture"), tr("Outside picture"));
    ui.frameOutsideImage->setCEParameter(kFramingOutside);
    connect(ui.frameOutsideImage, &CFriendlyButton::parameterChanged, this,
            &CSettingsWidget::twoStateButtonValueChanged);
    bindRandomize(ui.frameRandomize, tr("Rotate"), kFramingSeed);
    ui.frameRandomize->setButtonToolTip(tr("Rotate"));
    // Only this one of the three bindRandomize buttons gets a fixed value list, as it turns the
    // frame instead of drawing a random variant.
    ui.frameRandomize->setValueList({0, 4, 3, 1});
    onFrameNameChanged(kCurrentValue);
    ui.frameGroup->setCEParameter(kFramingActive);
    // In this launch mode onFrameNameChanged leaves the button out of the controls it shows and
    // hides, so hiding it once here is enough and a later frame choice does not bring it back.
    if (isPhotoshopLaunch())
        ui.frameOutsideImage->hide();
}

void CSettingsWidget::initTexturePalette()
{
    auto& ui = *m_ui;
    ui.textureName->init(tr("Texture"), CTintoraModels::textureModel(this), QString());
    bindCombo(ui.textureName, kTextureID);
    // Opacity runs from 0.0 to 1.0 in the engine, while the text keeps the 0 to 100 of the slider.
    setupFloatSlider(ui.textureInsitySlider, tr("Intensity"), 0, 100, 50, kTexturingOpacity, 0.0, 1.0);
    ui.textureInsitySlider->showVisualValueInText();
    ui.textureInsitySlider->setFillOrigin(0);
    connectSlider(ui.textureInsitySlider);
    bindRandomize(ui.textureRandomize, tr("Randomize"), kTexturingSeed);
    onTextureNameChanged(kCurrentValue);
    ui.texturesGroup->setCEParameter(kTexturingActive);
}

void CSettingsWidget::initEdgeDefectsPalette()
{
    auto& ui = *m_ui;
    ui.defectName->init(tr("Defect"), CTintoraModels::lightLeakModel(this), QString());
    bindCombo(ui.defectName, kEdgeTextureID);
    setupFloatSlider(ui.defectInsitySlider, tr("Intensity"), 0, 100, 50, kEdgeTexturingOpacity, 0.0, 1.0);
    ui.defectInsitySlider->showVisualValueInText();
    ui.defectInsitySlider->setFillOrigin(0);
    connectSlider(ui.defectInsitySlider);
    bindRandomize(ui.defectRandomize, tr("Randomize"), kEdgeTexturingSeed);
    onDefectNameChanged(kCurrentValue);
    ui.texturesDefectGroup->setCEParameter(kEdgeTexturingActive);
    // The side control has no engine key set on it here. Its slot sends kEdgeTexturingPosition
    // itself and pushes the undo command, so this connection is what carries a side change to
    // both.
    connect(ui.lightleakSide, &LightleakSideCtrl::valueChanged, this, &CSettingsWidget::onLightleakValueChanged);
}

void CSettingsWidget::initVignettingPalette()
{
    auto& ui = *m_ui;
    // The three numbers of a row are lowest, highest and initial, in that order. Intensity alone
    // goes below zero and starts at 0, the middle of its range. No effect combo drives this
    // palette, so no handler is called at the end.
    const QList<std::tuple<CIntegerSlider*, QString, int, int, int, CCEDualString>> rows = {
        {ui.vignettingIntensitySlider_2, tr("Intensity"), -100, 100, 0, kArtisticVignettingCornerAttenuation},
        {ui.vignettingMidpointSlider_2, tr("Midpoint"), 0, 100, 50, kArtisticVignettingMidFieldAttenuation},
        {ui.vignettingRoundnessSlider_2, tr("Roundness"), 0, 100, 50, kArtisticVignettingRoundness},
        {ui.vignettingTransitionSlider_2, tr("Transition"), 0, 100, 0, kArtisticVignettingTransition}};
    for (const auto& [slider, label, from, to, initial, key] : rows) {
        setupIntSlider(slider, label, from, to, initial, key);
        connectSlider(slider);
    }
    setupCenterButton(ui.vignettingSettingsPanel_2, tr("Set creative vignetting center"));
    ui.vignetingGroup->setCEParameter(kArtisticVignettingActive);
}

void CSettingsWidget::initBlurPalette()
{
    auto& ui = *m_ui;
    // The second argument is the starting value and the last two are the button's two states, so
    // the blur starts in "Vignette" mode.
    ui.softFocus->init(QString(), QStringLiteral("Vignette"), QStringLiteral("SoftFocus"), QStringLiteral("Vignette"));
    ui.softFocus->setCEParameter(kVignettedBlurMode);
    connect(ui.softFocus, &CFriendlyButton::parameterChanged, this, &CSettingsWidget::twoStateButtonValueChanged);
    const QList<std::tuple<CIntegerSlider*, QString, int, int, int, int, CCEDualString>> rows = {
        {ui.blurVignettingIntensity, tr("Intensity"), 0, 0, 0, 50, kVignettedBlurRadius},
        {ui.blurVignettingRadius, tr("Radius"), 50, 50, 0, 200, kVignettedBlurVignetteSize},
        {ui.blurVignettingTransition, tr("Transition"), 50, 50, 0, 0, kVignettedBlurTransition},
        {ui.blurVignettingRoundnes, tr("Roundness"), 50, 50, 0, 0, kVignettedBlurRoundness},
        {ui.blurVignettingDiffusion, tr("Diffusion"), 0, 0, 0, 0, kVignettedBlurBlendFactor}};
    for (const auto& [slider, label, initial, unused, logicFrom, logicTo, key] : rows) {
        setupIntSlider(slider, label, 0, 100, initial, key, logicFrom, logicTo);
        // A zero upper engine limit marks a row without an engine range of its own. Intensity (0
        // to 50) and Radius (0 to 200) have one, so their text must be told to show the position:
        // Radius at 100 shows 100, not 200.
        if (logicTo != 0)
            slider->showVisualValueInText();
        connectSlider(slider);
    }
    registerBlurModeSliders();
    // The mode buttons take their fit from the Intensity slider, so they have to be fitted again
    // whenever it reports a new size.
    connect(ui.blurVignettingIntensity, &COriginalSlider::sliderResized, this,
            &CSettingsWidget::fitBlurModeButtonsToSlider);
    setupCenterButton(ui.vignettingBlurSettingsPanel_2, tr("Set creative blur vignetting center"));
    ui.blurVignetingGroup->setCEParameter(kVignettedBlurActive);
}
