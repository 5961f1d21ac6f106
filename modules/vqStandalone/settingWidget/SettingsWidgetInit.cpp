// Construction of the panel's palettes: every control bound to its engine
// key with its range, the palettes' keys, the per-mode control lists and the
// manual-change wiring.

#include "SettingsWidget.h"

#include "sliderSetup.h"
#include "ui_SettingsWidget.h"

#include <dataModels/CameraMatchingProxyModel.h>
#include <dataModels/sectionedModels.h>

#include <correctionEngine/CEImageKind.h>
#include <keys/correctionEngineKeys.h>
#include <loggerSupport/qovLog.h>

#include <QColor>
#include <QSet>

using namespace CorrectionEngineKeys;
using namespace SliderSetup;

namespace {

// Left content margin in pixels, shared by the controls that fillWidgetsLists() walks through,
// whether it is applied through setLeftMargin() or through a button's own setLeftContentMargin().
constexpr int kControlLeftMargin = 12;

// The six named hues and the two fixed ones, as fractions of the circle.
constexpr double kRedHue = 0.0;
// Orange and purple are set by hand and not spaced in sixths: 0.06 is 21.6 degrees of the circle,
// between red at 0 and yellow at 60.
constexpr double kOrangeHue = 0.06;
// The operands must stay floating point, because 1 / 6 in integers would give 0, which is red. As
// written the value is about 0.167, or 60 degrees.
constexpr double kYellowHue = 1.0 / 6.0;
constexpr double kGreenHue = 1.0 / 3.0;
constexpr double kCyanHue = 0.5;
constexpr double kBlueHue = 2.0 / 3.0;
// 0.77 is about 277 degrees, between blue at 240 and magenta at 300.
constexpr double kPurpleHue = 0.77;
constexpr double kMagentaHue = 5.0 / 6.0;

// The numbers are handed to the sliders' setGrooveFill(), so they are explicit and must keep
// matching what that method expects. They are not consecutive: 2 has no name here.
enum GrooveMode
{
    kGrooveNone = 0,
    kGrooveThreeColours = 1,
    kGrooveSaturation = 3,
    kGrooveLightness = 4,
};

// Changes the left margin alone and keeps the other three, so the layout's own spacing survives. A
// widget without a layout is left as it is.
void setLeftMargin(QWidget* widget)
{
    if (QLayout* layout = widget->layout()) {
        QMargins margins = layout->contentsMargins();
        margins.setLeft(kControlLeftMargin);
        layout->setContentsMargins(margins);
    }
}

} // namespace

// Forwards the slider's integer changes to the panel. The signal and the slot are both overloaded,
// so qOverload has to name the int version on each side. Qt does not merge repeated connections by
// default: calling this twice for one slider would make sliderValueChanged() run twice per change.
void CSettingsWidget::connectSlider(CIntegerSlider* slider)
{
    connect(slider, qOverload<CCEDualString, int>(&COriginalSlider::parameterChanged), this,
            qOverload<CCEDualString, int>(&CSettingsWidget::sliderValueChanged));
}

void CSettingsWidget::connectSlider(CFloatSlider* slider)
{
    connect(slider, qOverload<CCEDualString, double>(&COriginalSlider::parameterChanged), this,
            qOverload<CCEDualString, double>(&CSettingsWidget::sliderValueChanged));
}

// Gives the combo its engine key before listening to it, so that comboBoxValueChanged() is not
// connected while the key is still being assigned.
void CSettingsWidget::bindCombo(CComboBoxBaseWrapper* combo, const CCEDualString& key)
{
    combo->setCEParameter(key);
    connect(combo, &CFriendlyButton::parameterChanged, this, &CSettingsWidget::comboBoxValueChanged);
}

// Runs the whole setup once, in an order that matters. The palettes are configured first, then
// initPaletteLists() gathers their controls, then wireManualChanges() connects what was gathered.
// A control created after the gathering would miss its manual-change wiring. A second run would
// append to the lists again and double the connections.
void CSettingsWidget::initPaletteControls()
{
    initLightPalette();
    initColorPalette();
    initFilmRenderingPalettes();
    initFilmGrainPalette();
    initToningPalette();
    initChannelMixerPalette();
    initAutoSettingsPalette();
    initVignettingPalette();
    initBlurPalette();
    initTexturePalette();
    initEdgeDefectsPalette();
    initFramePalette();
    initHslPalettes();
    initFilterPalette();
    initContrastPalette();
    initWhiteBalancePalettes();
    // Has to follow the vignetting and blur setup, because it ends by reading both intensity
    // sliders and the blur mode to decide which shape sliders and centre buttons are visible.
    connectLensToolControls();
    bindOneKeyPalettes();
    initPaletteLists();
    // Reads the control lists filled by initPaletteLists() and the buttons stored by
    // initAutoSettingsPalette(). Moved ahead of either, it would find them empty and leave those
    // controls unconnected, with no error.
    wireManualChanges();
    switchGroupsOnWithTheirSliders();
    connectHslUsageEvent();
}

// Brightness stands apart from the other four sliders because it overrides its range with -40 to
// 40. At a tenth of an exposure value per step that spans -4 to +4, so 15 means +1.5. The other
// four get their setup from their descriptors alone.
void CSettingsWidget::initLightPalette()
{
    auto& ui = *m_ui;
    const QList<std::pair<CFloatSlider*, QString>> rows = {{ui.highlightsSlider, tr("Highlights")},
                                                           {ui.midtonesSlider, tr("Midtones")},
                                                           {ui.shadowsSlider, tr("Shadows")},
                                                           {ui.blacksSlider, tr("Blacks")}};
    // Paired with the rows above by index, so both lists need the same length and order. Index 2,
    // for instance, joins the "Shadows" slider to kLightingV3Shadows; swapping two entries in one
    // list would make a slider drive another one's key.
    const QList<const CeParamT<float>*> descriptors = {&kLightingV3Highlights, &kLightingV3MidTones,
                                                       &kLightingV3Shadows, &kLightingV3BlackPoint};
    // One step of "Brightness" is a tenth of an exposure value.
    setupDescribedSlider(ui.brightnessSlider, tr("Brightness"), kExposureBias, std::make_pair(-40, 40));
    for (int i = 0; i < rows.size(); ++i)
        setupDescribedSlider(rows.at(i).first, rows.at(i).second, *descriptors.at(i));
    for (CFloatSlider* slider :
         {ui.brightnessSlider, ui.highlightsSlider, ui.midtonesSlider, ui.shadowsSlider, ui.blacksSlider})
        connectSlider(slider);
    ui.lightGroup->setCEParameters({kExposureBias.key(), kLightingV3BlackPoint.key(), kLightingV3Shadows.key(),
                                    kLightingV3MidTones.key(), kLightingV3Highlights.key()});
}

void CSettingsWidget::initColorPalette()
{
    auto& ui = *m_ui;
    setupIntSlider(ui.saturationSlider, tr("Saturation"), -100, 100, 0, kHSLMasterSaturation);
    setupIntSlider(ui.vibrancySlider, tr("Vibrancy"), -100, 100, 0, kVibrancyIntensity);
    for (CIntegerSlider* slider : {ui.saturationSlider, ui.vibrancySlider})
        connectSlider(slider);
    ui.colorGroup->setCEParameters({kHSLMasterSaturation, kVibrancyIntensity});
}

// One table drives the setup, the connection and the palette's key list, so a slider and its key
// cannot drift apart. Row order counts: the group receives the keys by position, 0 to 5, and a row
// added here also needs its index in that call.
void CSettingsWidget::initContrastPalette()
{
    auto& ui = *m_ui;
    const QList<std::tuple<CIntegerSlider*, QString, CCEDualString>> rows = {
        {ui.contrastSlider, tr("Contrast"), kColorModeContrast.key()},
        {ui.fineMicrocontrastSlider, tr("Fine micro-contrast"), kContrastEnhancementGlobalIntensity},
        {ui.microContrastSlider, tr("Micro-contrast"), kLightingV2LocalContrastAmount.key()},
        {ui.smartContrastHighlightSlider, tr("Highlights"), kContrastEnhancementHighlightIntensity},
        {ui.smartContrastMidlightSlider, tr("Midtones"), kContrastEnhancementMidlightIntensity},
        {ui.smartContrastLowlightSlider, tr("Shadows"), kContrastEnhancementLowlightIntensity}};
    CCEDualStringsList keys;
    for (const auto& [slider, label, key] : rows) {
        setupIntSlider(slider, label, -100, 100, 0, key);
        connectSlider(slider);
        keys.append(key);
    }
    // The palette's keys in the engine's order of the group.
    ui.contrastGroup->setCEParameters({keys.at(0), keys.at(1), keys.at(2), keys.at(3), keys.at(4), keys.at(5)});
}

// The sliders carry the mixing values, while the group itself is bound only to
// kChannelMixerActive. The palette's switch therefore works on that one key and not on the six
// channel keys.
void CSettingsWidget::initChannelMixerPalette()
{
    auto& ui = *m_ui;
    // Go by the key and not by the widget's name: purpleChannelSlider is labelled "Magenta",
    // drives kChannelMixerMagenta and is tinted with kMagentaHue, not with kPurpleHue.
    const QList<std::tuple<CIntegerSlider*, QString, double, CCEDualString>> rows = {
        {ui.redChannelSlider, tr("Red"), kRedHue, kChannelMixerRed},
        {ui.yellowChannelSlider, tr("Yellow"), kYellowHue, kChannelMixerYellow},
        {ui.greenChannelSlider, tr("Green"), kGreenHue, kChannelMixerGreen},
        {ui.cyanChannelSlider, tr("Cyan"), kCyanHue, kChannelMixerCyan},
        {ui.blueChannelSlider, tr("Blue"), kBlueHue, kChannelMixerBlue},
        {ui.purpleChannelSlider, tr("Magenta"), kMagentaHue, kChannelMixerMagenta}};
    for (const auto& [slider, label, hue, key] : rows) {
        setupIntSlider(slider, label, -100, 100, 0, key);
        slider->setGrooveFill(kGrooveLightness);
        slider->setGrooveHue(hue);
        connectSlider(slider);
    }
    ui.colorFilterGroup->setCEParameter(kChannelMixerActive);
}

// Sets up three palettes over the same eight colour families: hue from one table, saturation and
// lightness from another. Hue has an extra "Global" row for the master key. The sliders are
// connected at the end in one sweep over the groups, after their keys and ranges are in place.
void CSettingsWidget::initHslPalettes()
{
    auto& ui = *m_ui;
    struct SHueRow
    {
        CIntegerSlider* slider;
        QString label;
        CCEDualString key;
        // Either empty or exactly three colours, handed to setGrooveColors() in this order. Any
        // other count leaves the groove untouched.
        QList<QColor> groove;
    };
    // The groove colours are RGB triples. For red they go from a pink (155, 50, 106) through red
    // (155, 53, 51) to an orange (155, 108, 51). "Global" belongs to no single family and has
    // none.
    const QList<SHueRow> hueRows = {
        {ui.HSL_hueSliderMaster, tr("Global"), kHSLMasterHue, {}},
        {ui.HSL_hueSliderRed, tr("Red"), kHSLRedHue, {{155, 50, 106}, {155, 53, 51}, {155, 108, 51}}},
        {ui.HSL_hueSliderYellow, tr("Yellow"), kHSLYellowHue, {{155, 98, 51}, {155, 153, 52}, {116, 155, 50}}},
        {ui.HSL_hueSliderGreen, tr("Green"), kHSLGreenHue, {{138, 156, 50}, {116, 155, 50}, {51, 155, 136}}},
        {ui.HSL_hueSliderCyan, tr("Cyan"), kHSLCyanHue, {{80, 155, 52}, {52, 155, 134}, {51, 59, 155}}},
        {ui.HSL_hueSliderBlue, tr("Blue"), kHSLBlueHue, {{50, 155, 96}, {51, 61, 154}, {76, 53, 155}}},
        {ui.HSL_hueSliderMagenta, tr("Magenta"), kHSLMagentaHue, {{75, 54, 155}, {151, 51, 88}, {155, 55, 51}}},
        {ui.HSL_hueSliderOrange, tr("Orange"), kHSLOrangeHue, {{155, 53, 51}, {155, 96, 50}, {155, 155, 51}}},
        {ui.HSL_hueSliderPurple, tr("Purple"), kHSLPurpleHue, {{51, 61, 154}, {75, 54, 155}, {154, 51, 85}}}};
    for (const SHueRow& row : hueRows) {
        setupIntSlider(row.slider, row.label, -180, 180, 0, row.key);
        // Guards the three at() calls below, which need indexes 0 to 2. The "Global" row has size
        // 0 and keeps the slider's default groove.
        if (row.groove.size() == 3) {
            row.slider->setGrooveFill(kGrooveThreeColours);
            row.slider->setGrooveColors(row.groove.at(0), row.groove.at(1), row.groove.at(2));
        }
    }
    struct SToneRow
    {
        QString label;
        double hue;
        CIntegerSlider* saturation;
        CCEDualString saturationKey;
        CIntegerSlider* lightness;
        CCEDualString lightnessKey;
    };
    // Each row feeds two sliders with one label and one hue, so a family's saturation and
    // lightness grooves have the same tint. Here, unlike in the hue table, orange and purple need
    // their own hue constants.
    const QList<SToneRow> toneRows = {{tr("Red"), kRedHue, ui.HSL_saturationSliderRed, kHSLRedSaturation,
                                       ui.HSL_lightnessSliderRed, kHSLRedLuminance},
                                      {tr("Orange"), kOrangeHue, ui.HSL_saturationSliderOrange, kHSLOrangeSaturation,
                                       ui.HSL_lightnessSliderOrange, kHSLOrangeLuminance},
                                      {tr("Yellow"), kYellowHue, ui.HSL_saturationSliderYellow, kHSLYellowSaturation,
                                       ui.HSL_lightnessSliderYellow, kHSLYellowLuminance},
                                      {tr("Green"), kGreenHue, ui.HSL_saturationSliderGreen, kHSLGreenSaturation,
                                       ui.HSL_lightnessSliderGreen, kHSLGreenLuminance},
                                      {tr("Cyan"), kCyanHue, ui.HSL_saturationSliderCyan, kHSLCyanSaturation,
                                       ui.HSL_lightnessSliderCyan, kHSLCyanLuminance},
                                      {tr("Blue"), kBlueHue, ui.HSL_saturationSliderBlue, kHSLBlueSaturation,
                                       ui.HSL_lightnessSliderBlue, kHSLBlueLuminance},
                                      {tr("Magenta"), kMagentaHue, ui.HSL_saturationSliderMagenta,
                                       kHSLMagentaSaturation, ui.HSL_lightnessSliderMagenta, kHSLMagentaLuminance},
                                      {tr("Purple"), kPurpleHue, ui.HSL_saturationSliderPurple, kHSLPurpleSaturation,
                                       ui.HSL_lightnessSliderPurple, kHSLPurpleLuminance}};
    for (const SToneRow& row : toneRows) {
        setupIntSlider(row.saturation, row.label, -100, 100, 0, row.saturationKey);
        row.saturation->setGrooveFill(kGrooveSaturation);
        row.saturation->setGrooveHue(row.hue);
    }
    for (const SToneRow& row : toneRows) {
        setupIntSlider(row.lightness, row.label, -100, 100, 0, row.lightnessKey);
        row.lightness->setGrooveFill(kGrooveLightness);
        row.lightness->setGrooveHue(row.hue);
    }
    // Collects the sliders from the groups and not from the tables, so the master hue slider is
    // included, and so is any integer slider later placed in one of these groups. Such a slider
    // must not also be connected elsewhere, or its changes would be handled twice.
    for (CIntegerSlider* slider : ui.Hue_Group->findChildren<CIntegerSlider*>()
                                      + ui.Saturation_Group->findChildren<CIntegerSlider*>()
                                      + ui.Lightness_Group->findChildren<CIntegerSlider*>()) {
        connectSlider(slider);
        slider->setBubbleParent(ui.colorEffectsScrollAreaContents);
    }
    ui.Hue_Group->setCEParameters({kHSLBlueHue, kHSLCyanHue, kHSLGreenHue, kHSLMagentaHue, kHSLMasterHue, kHSLRedHue,
                                   kHSLYellowHue, kHSLOrangeHue, kHSLPurpleHue});
    // The master saturation key is absent on purpose of grouping: its slider and key belong to the
    // colour palette set up in initColorPalette().
    ui.Saturation_Group->setCEParameters({kHSLBlueSaturation, kHSLCyanSaturation, kHSLGreenSaturation,
                                          kHSLMagentaSaturation, kHSLRedSaturation, kHSLYellowSaturation,
                                          kHSLOrangeSaturation, kHSLPurpleSaturation});
    ui.Lightness_Group->setCEParameters({kHSLBlueLuminance, kHSLCyanLuminance, kHSLGreenLuminance, kHSLMagentaLuminance,
                                         kHSLMasterLuminance, kHSLRedLuminance, kHSLYellowLuminance,
                                         kHSLOrangeLuminance, kHSLPurpleLuminance});
}

// Builds two palettes, one for colour and one for black and white, on the same engine keys. They
// differ in their film lists; type, intensity and the active switch are shared, so both palettes
// act on one setting.
void CSettingsWidget::initFilmRenderingPalettes()
{
    auto& ui = *m_ui;
    // Each film model gets its own proxy in front of it. The panel is the proxy's Qt parent and
    // deletes it; m_cameraMatchingProxies only keeps pointers for later use and must not delete
    // them.
    const auto cameraMatching = [this](QAbstractItemModel* films) {
        auto* proxy = new CameraMatchingProxyModel({Qt::DisplayRole, Qt::DecorationRole}, this);
        proxy->setSourceModel(films);
        m_cameraMatchingProxies.append(proxy);
        return proxy;
    };
    ui.colorRenderingType->init(tr("Film"), cameraMatching(CTintoraModels::colorFilmModel(this)), QString());
    ui.colorRenderingType_2->init(tr("Film"), cameraMatching(CTintoraModels::blackAndWhiteFilmModel(this)), QString());
    for (CTreeComboBoxWrapper* wrapper : {ui.colorRenderingType, ui.colorRenderingType_2}) {
        bindCombo(wrapper, kColorRenderingType);
    }
    for (CIntegerSlider* slider : {ui.colorIntensitySlider, ui.colorIntensitySlider_2}) {
        setupIntSlider(slider, tr("Intensity"), 0, 200, 100, kColorRenderingIntensity);
        // The fill starts at 0, the lower end of the range, and not at the default of 100.
        slider->setFillOrigin(0);
        connectSlider(slider);
    }
    ui.colorModesGroup->setCEParameter(kColorRenderingActive);
    ui.colorModesGroup_2->setCEParameter(kColorRenderingActive);
    // Folding one film rendering palette folds its twin.
    connect(ui.colorModesGroup, &QGroupBox::toggled, ui.colorModesGroup_2, &QGroupBox::setChecked);
    // The two links do not loop. QGroupBox emits toggled only when its state really changes:
    // checking the first group checks the second, whose signal then asks the first for the state
    // it already has, and the chain ends.
    connect(ui.colorModesGroup_2, &QGroupBox::toggled, ui.colorModesGroup, &QGroupBox::setChecked);
}

void CSettingsWidget::initAutoSettingsPalette()
{
    auto& ui = *m_ui;
    ui.chxNoiseRemoval->init(tr("Noise removal"));
    ui.chxNoiseRemoval->setButtonToolTip(tr("Remove noise"));
    ui.chxAutoOpticalCorrections->init(tr("Optical corrections"));
    ui.chxAutoOpticalCorrections->setButtonToolTip(tr("Correct distortion, vignetting and chromatic aberrations"));
    ui.preserveSaturatedColorsButton->init(tr("Color protection"));
    ui.preserveSaturatedColorsButton->setButtonToolTip(tr("Protect saturated color"));
    ui.preserveSaturatedColorsButton->setCEParameter(kColorIntentAutoActive);
    ui.chxNoiseRemoval->setCEParameter(kNoiseCustomActive);
    ui.chxAutoOpticalCorrections->setCEParameter(kDCVCustomActive);
    // Kept as a member because wireManualChanges() later connects the click handler of exactly
    // these buttons. A new automatic-correction button has to be added here to be handled.
    m_settingsPushButtons = {ui.preserveSaturatedColorsButton, ui.chxNoiseRemoval, ui.chxAutoOpticalCorrections};
    for (CCESettingsPushButton* button : m_settingsPushButtons) {
        button->setButtonCheckable(true);
        button->setAllowToSerializationOfAdditionalData(false);
    }
    // Reads the keys back from the buttons, so the setCEParameter() calls above must come first.
    // The palette and its buttons then cannot disagree about which keys they cover.
    ui.autoSettingsGroup->setCEParameters({ui.chxNoiseRemoval->getCEParameter(),
                                           ui.chxAutoOpticalCorrections->getCEParameter(),
                                           ui.preserveSaturatedColorsButton->getCEParameter()});
    connectCalibrationModules();
    validateIfCafModuleWasInstalled();
    // The noise button depends on a bit in the correction options: it is shown with its group only
    // if kAutoNoiseAllowed is set.
    setControlVisibleWithGroup(ui.chxNoiseRemoval, (correctionOptions() & CeUtils::ImageFlags::kAutoNoiseAllowed) != 0);
}

void CSettingsWidget::bindOneKeyPalettes()
{
    // The tone curve's editor comes with its own work; its switch already
    // works on the engine's group key.
    m_ui->toneCurve->setCEParameter(kToneCurveActive);
}

// Sorts the controls of the given palettes by type into the caller's lists and aligns their left
// margins on the way. It appends without clearing, so the caller supplies empty lists. Settings
// push buttons and toning pickers get special treatment: the former are only aligned and not
// listed, the latter are listed as combos and aligned too.
void CSettingsWidget::fillWidgetsLists(const WidgetList& palettes, SliderList& sliders, BaseComboList& combos,
                                       QList<CRandomizePushButton*>& randomizeButtons,
                                       QList<CTwoStateButton*>& twoStateButtons,
                                       QList<CPressCheckButton*>& pressCheckButtons)
{
    for (QWidget* palette : palettes) {
        // A missing palette is logged and skipped, so the remaining palettes still get their
        // controls listed.
        if (!palette) {
            LOG_E("ASSERT in " << __FILE__ << " " << __LINE__);
            continue;
        }
        // The search is recursive by default and also finds controls nested in inner containers.
        // If a palette and another one inside it were both passed, the inner controls would be
        // listed twice.
        const QList<QWidget*> children = palette->findChildren<QWidget*>();
        for (QWidget* child : children) {
            // The first matching cast takes the child. A class derived from another one tested
            // here must therefore be tested before its base, or it would land in the base's list.
            if (auto* slider = qobject_cast<CSlider*>(child)) {
                sliders.append(slider);
                setLeftMargin(slider);
            } else if (auto* combo = qobject_cast<CComboBoxBaseWrapper*>(child)) {
                combos.append(combo);
                if (qobject_cast<CToningColorPicker*>(combo))
                    setLeftMargin(combo);
            } else if (auto* randomize = qobject_cast<CRandomizePushButton*>(child)) {
                randomizeButtons.append(randomize);
                randomize->setLeftContentMargin(kControlLeftMargin);
            } else if (auto* twoState = qobject_cast<CTwoStateButton*>(child)) {
                twoStateButtons.append(twoState);
                setLeftMargin(twoState);
            } else if (auto* pressCheck = qobject_cast<CPressCheckButton*>(child)) {
                pressCheckButtons.append(pressCheck);
            } else if (auto* pushButton = qobject_cast<QOV_ztnv7::CSettingsPushButton*>(child)) {
                pushButton->setLeftContentMargin(kControlLeftMargin);
            }
        }
    }
}

// Names the palettes and sliders that belong to one mode only, then collects the controls of each
// tab. The colour and black-and-white lists may overlap, since a palette present in both tabs
// contributes its controls to both.
void CSettingsWidget::initPaletteLists()
{
    auto& ui = *m_ui;
    m_bwOnlyPalettes = {ui.colorFilterGroup, ui.colorModesGroup_2};
    m_colorOnlyPalettes = {ui.Hue_Group, ui.Saturation_Group, ui.Lightness_Group, ui.colorModesGroup};
    m_colorOnlySliders = {ui.saturationSlider, ui.vibrancySlider};
    fillWidgetsLists(m_colorTabPalettes, m_colorSliders, m_colorComboWrappers, m_colorRandomizeButtons,
                     m_colorTwoStateButtons, m_colorPressCheckButtons);
    fillWidgetsLists(m_bwTabPalettes, m_bwSliders, m_bwComboWrappers, m_bwRandomizeButtons, m_bwTwoStateButtons,
                     m_bwPressCheckButtons);
    // A control found in both lists is visited twice with the same scroll area, so no filtering is
    // needed here, unlike for the connections in wireManualChanges().
    for (CComboBoxBaseWrapper* combo : m_colorComboWrappers + m_bwComboWrappers)
        combo->setScrollArea(ui.colorEffectsScrollArea);
    for (CSlider* slider : m_colorSliders + m_bwSliders)
        slider->setScrollArea(ui.colorEffectsScrollArea);
}

void CSettingsWidget::wireManualChanges()
{
    for (GroupBox* palette : findChildren<GroupBox*>())
        palette->refreshStyle();
    for (CCESettingsPushButton* button : m_settingsPushButtons)
        connect(button, &CCESettingsPushButton::clicked, this, &CSettingsWidget::onCESettingsPushButtonClicked);
    // A control of a palette both modes show is in both lists; it is wired
    // once so that one change makes one undo step.
    QSet<QObject*> connected;
    // Returns true on a control's first visit and false afterwards. A slider in both lists is
    // recorded and connected while the colour part is walked, then passed over in the
    // black-and-white part. The set is shared by the four loops below and compares pointers, not
    // keys, so two controls bound to one key are both connected.
    const auto once = [&connected](QObject* control) {
        if (connected.contains(control))
            return false;
        connected.insert(control);
        return true;
    };
    for (CSlider* slider : m_colorSliders + m_bwSliders) {
        if (once(slider))
            connect(slider, &COriginalSlider::valueChangedManually, this,
                    &CSettingsWidget::onSliderValueChangedManually);
    }
    for (CComboBoxBaseWrapper* combo : m_colorComboWrappers + m_bwComboWrappers) {
        if (once(combo))
            connect(combo, &CFriendlyButton::valueChangedManually, this,
                    &CSettingsWidget::onComboboxValueChangedManually);
    }
    for (CTwoStateButton* button : m_colorTwoStateButtons + m_bwTwoStateButtons) {
        if (once(button))
            connect(button, &CFriendlyButton::valueChangedManually, this,
                    &CSettingsWidget::onTwoStateButtonValueChangedManually);
    }
    for (CPressCheckButton* button : m_colorPressCheckButtons + m_bwPressCheckButtons) {
        if (once(button))
            connect(button, &CFriendlyButton::valueChangedManually, this,
                    &CSettingsWidget::onPressCheckButtonValueChangedManually);
    }
    // Searches the whole panel and not the tab lists, so palettes outside both tabs are wired as
    // well. Each group is found once, which is why once() is not used.
    for (CGroupBox* palette : findChildren<CGroupBox*>()) {
        palette->setProcessEngine(m_processEngine);
        // This group still receives the process engine above, but none of the three common
        // handlers for switching off and resetting a palette.
        if (palette == m_ui->luminosityMasksGroup)
            continue;
        connect(palette, &CGroupBox::parameterChanged, this, &CSettingsWidget::onDisableGroupCorrection);
        connect(palette, &CGroupBox::parametersChanged, this, &CSettingsWidget::onDisableGroupCorrections);
        connect(palette, &CGroupBox::resetActivated, this, &CSettingsWidget::onGroupResetActivated);
    }
    connect(m_ui->colorBWwidget, &AnimatedSwitchButton::switched, this, &CSettingsWidget::onColorBWSwitched);
}
