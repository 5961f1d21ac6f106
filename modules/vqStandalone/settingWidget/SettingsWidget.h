#pragma once

// CSettingsWidget: the adjustment panel beside the picture. Its palettes
// (film, development, graphical and lens effects) hold controls that are each
// bound to one engine parameter. A control's change goes to the document
// engine through the panel's engine signals and becomes one undo step; a
// preset, a parameter map or an engine dictionary sets every control at once
// without sending anything per control. The panel keeps its mode (colour or
// black and white) and its palettes' on/off and fold states as its own state.

#include "panelServices.h"
#include "settingsPanelTypes.h"

#include <utilsWidgets/widgets/serializableImpl.h>
#include <keys/CEDualString.h>
#include <utilsDll/tasks/singleshotTimer.h>

#include <Qov/Dictionary.h>
#include <Qov/ValueArray.h>

#include <Qov/Metadata.h>

#include <QHash>
#include <QPointF>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class CBlurSpecialModeHelper;
class CameraMatchingProxyModel;
class CCESettingsPushButton;
class ICEUIControlInterface;
class CGroupBox;
class LabeledSlider;
class LuminosityWidget;
struct BrushStroke;
class MaskRangeWidget;
class TrapezoidWidget;
class CFloatSlider;
class CIntegerSlider;
class CPressCheckButton;
class CRandomizePushButton;
class CTwoStateButton;
class CToneCurvesCorrection;
class CToningColorPicker;
class GroupBox;
class HeaderScrollContainer;
class IColorPickerHost;
class IProcessEngine;
class Ui_SettingsWidget;

using StringsMap = QHash<QString, QString>;

class CSettingsWidget : public QWidget, public SerializableUiImpl
{
    Q_OBJECT
    Q_INTERFACES(SerializableUiImpl)

public:
    // The literal identity of the back-to-presets button in stored state.
    static constexpr const char* kBackToPresetsGuid = "{20880135-FAAE-43E9-B90C-18712F631877}";

    CSettingsWidget(QWidget* parent, IProcessEngine* engine);
    ~CSettingsWidget() override;

    Ui_SettingsWidget* ui() const { return m_ui.get(); }

    // The mode's palettes, in the order mode-wide walks use.
    const WidgetList& colorTabPalettes() const { return m_colorTabPalettes; }
    const WidgetList& bwTabPalettes() const { return m_bwTabPalettes; }
    const SliderList& sliders(bool colorTab) const { return colorTab ? m_colorSliders : m_bwSliders; }
    const BaseComboList& comboWrappers(bool colorTab) const
    {
        return colorTab ? m_colorComboWrappers : m_bwComboWrappers;
    }

    // Current value of every control of one mode, keyed by engine key. For
    // the shown mode, as the picture shows it: a palette switched off by its
    // own switch key hands that switch on as false; the values of a palette
    // switched off by taking its keys out of the engine are left out, and
    // go to `heldBack` (when given) where they differ from their defaults.
    QHash<QString, QVariant> collectControlValues(bool colorTab, QHash<QString, QVariant>* heldBack = nullptr) const;
    // The held-back values of another photo's switched-off palettes: their
    // controls show them and switching the palette on sends them, as if it
    // had been switched off here. Nothing goes to the engine.
    void holdBackPaletteValues(const StringsMap& values);
    void setAddPresetEnabled(bool enabled);
    // The window that lets the user pick a point of the picture; may be null.
    void setColorPickerHost(IColorPickerHost* host);
    // The on-canvas tools behind the centre buttons; may be null (no tools).
    void setCorrectionToolHost(ICorrectionToolHost* host);
    // The tone-curve editor, mask list and usage statistics; each may be
    // null (nothing to refresh, nothing sent).
    void setToneCurveEditor(IToneCurveEditor* editor) { m_toneCurveEditor = editor; }
    // The tone-curve palette's curves (the panel's own editor).
    CToneCurvesCorrection* toneCurves() const { return m_toneCurves; }
    void setMaskList(IMaskList* masks) { m_maskList = masks; }
    // The luminosity-mask palette's mask list and zone buttons.
    LuminosityWidget* luminosityWidget() const { return m_luminosity; }
    MaskRangeWidget* maskRangeWidget() const { return m_maskRange; }
    // The range editor of the selected mask.
    TrapezoidWidget* trapezoidWidget() const { return m_trapezoid; }
    // The ten local controls of the mask palette, opacity first.
    QList<LabeledSlider*> localMaskControls() const;
    void setUsageStatistics(IUsageStatistics* statistics) { m_usageStatistics = statistics; }
    HeaderScrollContainer* headerScrollContainer() const { return m_headerScrollContainer; }
    // The blur palette's per-mode slider memory.
    const CBlurSpecialModeHelper& blurModeHelper() const { return *m_blurModeHelper; }

    QByteArray serializeExclusive() const override;
    void deserializeExclusive(const QByteArray& bytes) override;
    QObject* getObject() override { return this; }
    const QObject* getObject() const override { return this; }

    // Appends the controls under `palettes` to the lists by kind, in the
    // order of a recursive child search; gives them their left margin.
    static void fillWidgetsLists(const WidgetList& palettes, SliderList& sliders, BaseComboList& combos,
                                 QList<CRandomizePushButton*>& randomizeButtons,
                                 QList<CTwoStateButton*>& twoStateButtons,
                                 QList<CPressCheckButton*>& pressCheckButtons);

signals:
    void addPreset(bool colorPreset);
    void valueChanged();
    void settingsWasReset();
    void backToPresetsButtonClicked();
    void clearPEAfterImageParams(bool bRemoveCrop);
    void addPEDictionaryParameters(Qov::Dictionary dict);
    void propertyPEIntChanged(const std::string& propertyName, int val);
    void propertyPEFloatChanged(const std::string& propertyName, double val);
    void propertyPEStringChanged(const std::string& propertyName, const QString& val);
    void propertyPEBoolChanged(const std::string& propertyName, bool val);
    void propertyPEValueArrayChanged(const std::string& propertyName, const Qov::ValueArray& array);
    void removePEProperty(const std::string& propertyName);
    // A white-balance picker button was pressed or released.
    void whiteBalanceColorPickerClicked(bool checked, CCEDualString parameter);
    // The mask palette's range picker was pressed or released.
    void luminosityPickerToggled(bool checked);
    // The selected mask's row (none while masks are off or none is
    // selected), and its engine id while it renders.
    void maskSelectionChanged(std::optional<int> maskRow);
    void maskSelectionChangedId(std::optional<int> maskId);

public slots:
    bool isColorTab() const;
    // The film combos label the film `filmId` (the open photo's camera
    // film; empty: none) "(Camera matching)", under their own name of it.
    void setCameraMatchingFilm(const QString& filmId);
    void setupControlsAndNoEmitSignals(Qov::Dictionary dictionary);
    // False (logged) when no preset has that id; nothing is applied then.
    bool setPreset(QString sPresetID);
    void setData(StringsMap arPresetParams, QString sPresetID = QString());
    // Every control back to the base preset, colour mode, the blur memory
    // forgotten: one undo step "Reset to default".
    void resetAll();
    // The HSL palettes' sliders back to their defaults (their keys leave the
    // engine), the three palettes off: one undo step "Reset HSL".
    void resetHsl();
    // The tone curves on their RGB channel, without an undo step; unless
    // `channelSelectionOnly`, every channel back to the identity too (the
    // engine gets the curves when an anchor changed).
    void resetToneCurveCorrection(bool channelSelectionOnly = false);
    // Presses each usage-marked palette's enable button exactly when the
    // current correction uses it; picks the RAW or RGB white balance
    // palette. Without a picture every pressed button is released.
    void showHidePalettesDeactivationButtons();
    void switchToColorTabAndApplyControls(bool color);
    void onDisableGroupCorrection(CCEDualString parameter, bool active);
    void onDisableGroupCorrections(CCEDualStringsList parameters, bool active);
    // A RAW picture opened: its camera's presets fill the RAW palette, the
    // As Shot values become the sliders' defaults and go to the engine.
    void updateWhiteBalancePresets();
    // After every open: the auto-settings buttons that apply to the picture
    // show, and a RAW picture's white balance is set up.
    void updateAutoSettingsPaletteAfterImageOpen();
    // The optical-corrections button shows when the picture allows them
    // and is checked as the engine's correction says.
    void validateIfCafModuleWasInstalled();
    // The user picked `pos` (engine picture coordinates) with a
    // white-balance picker.
    void onWhiteBalanceColorPicked(QPointF pos);
    // A point of the picture picked for the selected mask's range: the range
    // centres on its grey (one undo step).
    void onLuminosityPicked(QPointF pos);
    // Forgets a picked colour and releases both picker buttons.
    void resetWhiteBalance();
    void stopColorPicking();
    // The window's mouse mode changed (0 none, 1 white-balance picking, 2
    // mask range picking, 3 and 4 mask brushes): any mode but range picking
    // releases the mask range picker silently.
    void onMouseCorrectionChanged(int mode);
    // A brush stroke for the selected mask: the mask is switched on first,
    // so that the one undo step sends it with the stroke and it renders at
    // once. Dropped when no mask is selected.
    void addMaskStroke(const BrushStroke& stroke);
    // The horizon tool changed the horizon: the masks go to the engine again.
    void onHorizonChanged();
    // Every mask goes (the picture they belong to goes).
    void resetLuminosityMasks();
    // The centre buttons start and end the on-canvas tools; they stay
    // disabled until the window has the tools.
    void onVignettingToolClicked(bool checked);
    void onVignettingBlurToolClicked(bool checked);
    void enableVignettingTool(bool enable);
    void enableVignettingBlurTool(bool enable);
    // The centre buttons show whether their tool is the current one.
    void checkVignettingSettingsPanel(bool checked);
    void checkVignettingBlurSettingsPanel(bool checked);
    // Folds every palette when one shown is unfolded, else unfolds them all;
    // a second after the last fold the view goes back to the Film category.
    void foldUnfoldPalettes();
    // Frame, texture and edge defects with their category header hide while
    // an on-canvas tool works: 200 ms after the request, a newer request
    // within them replacing it. The correction host's tool reports come here.
    void hideGraphicalEffects(bool hide);
    void scrollToTop();
    bool isGroupBoxFullyVisible(QString groupName) const;
    void enableGroupBoxInternalAnimation();
    void disableGroupBoxInternalAnimation();

private slots:
    void onColorBWSwitched(bool on);
    void onGroupResetActivated(QString name, CCEDualStringsList parameters);
    void sliderValueChanged(CCEDualString param, int value);
    void sliderValueChanged(CCEDualString param, double fVal);
    void comboBoxValueChanged(CCEDualString param, QString value);
    void twoStateButtonValueChanged(CCEDualString param, QString value);
    void onRandomizeParameterChanged(CCEDualString parameter, int value);
    void onCESettingsPushButtonClicked(bool checked, CCEDualString parameter);
    void onSliderValueChangedManually(CCEDualString commandText, QString id);
    void onComboboxValueChangedManually(CCEDualString commandText);
    void onTwoStateButtonValueChangedManually(CCEDualString commandText);
    void onPressCheckButtonValueChangedManually(CCEDualString commandText);
    void onToolButtonAddPresetClicked();
    void enableGroupBoxCollapseExpandAnimation(bool bEnable = true);
    void onFoldingIndicatorGroupToggled();
    void onDelayedScrollToTop();
    void delayedGroupBoxesInit();
    void adjustGroupBoxesAnimationAfterShowEvent();
    void onWhiteBalanceRawPresetChanged(CCEDualString parameter, QString value);
    void onWhiteBalanceSliderValueChanged(CCEDualString parameter, int value);
    void onWhiteBalanceGroupToggled(CCEDualString parameter, bool value);
    void onWhiteBalancePickerToggled(bool checked, CCEDualString parameter);
    void onDisableHiToningToggled();
    void onDisableLowToningToggled();
    void onHiToningParameterChanged();
    void onLowToningParameterChanged();
    void onToningParameterChanged();
    void onToningComboBoxValueChanged(CCEDualString parameter);
    void onToningSelectedItemChanged();
    // Midpoint, roundness, transition and the centre show while the creative
    // vignetting's intensity is not zero.
    void onVignettingIntensityChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // construction (SettingsWidgetInit.cpp)
    void nameControlParts();
    void connectEngine();
    // The curve editor in the tone-curve palette, its undo state registered.
    void initToneCurves();
    // The mask palette (SettingsWidgetMasks.cpp): its list, zone buttons
    // and local sliders, each change sent as the whole list with its undo
    // step of `kind` (a LocalParametersBuilder::UndoType).
    void initLuminosityMasks();
    void switchGroupsOnWithTheirSliders();
    void activateMask(int row);
    void setSelectedMaskValue(const QVariant& value, int role, int kind);
    // An edit of the range editor; while it drags, the masks are sent
    // without an undo step (the drag's end records one).
    void setSelectedMaskRange(double l1, double l2, double r1, double r2);
    void pushMasks(int kind);
    void sendMasks();
    // The local controls follow the selected mask; disabled without one.
    void updateMaskControls();
    void applyLocalWhiteBalanceRules();
    // Launched on its own, not by a host program.
    static bool isStandaloneLaunch();
    // Launched by the photo host, which has its own lens corrections and
    // canvas.
    static bool isPhotoshopLaunch();
    int maskEngineId(int row) const;
    void setToneCurvesFromPreset(const StringsMap& base, const StringsMap& preset, const QString& presetId);
    void createBackToPresetsButton();
    void initPaletteControls();
    void connectSlider(CIntegerSlider* slider);
    void connectSlider(CFloatSlider* slider);
    void bindCombo(CComboBoxBaseWrapper* combo, const CCEDualString& key);
    void initLightPalette();
    void initColorPalette();
    void initContrastPalette();
    void initChannelMixerPalette();
    void initHslPalettes();
    void initFilmRenderingPalettes();
    void initAutoSettingsPalette();
    void initFilmGrainPalette();
    void initToningPalette();
    void initFilterPalette();
    void initFramePalette();
    void initTexturePalette();
    void initEdgeDefectsPalette();
    void initVignettingPalette();
    void initBlurPalette();
    void bindOneKeyPalettes();
    void initWhiteBalancePalettes();
    void bindRandomize(CRandomizePushButton* button, const QString& caption, const CCEDualString& key);
    void initPaletteLists();
    void wireManualChanges();

    // presets (SettingsWidgetApply.cpp)
    enum class ControlModes
    {
        Both,
        ColorOnly,
        BlackAndWhiteOnly
    };
    void setupControls(const StringsMap& base, const StringsMap& preset, ControlModes modes);
    void setupSliders(const StringsMap& base, const StringsMap& preset, const SliderList& sliders);
    void setupAutoSettingsButtons(const StringsMap& base, const StringsMap& preset);
    // The toning halves' pickers with their hue and saturation sliders.
    struct SToningHalf
    {
        CToningColorPicker* picker;
        CSlider* hue;
        CSlider* saturation;
    };
    QList<SToningHalf> toningHalves() const;
    // A half with a named toning colour renders that colour: its hue and
    // saturation sliders show the colour's own numbers, as a pick does; the
    // engine keeps the numbers it was given.
    void followNamedToningColours(const StringsMap& base, const StringsMap& preset);
    // The merged parameters to the canvas tools and the light-leak side.
    void setupToolsAndLightleakSide(const StringsMap& base, const StringsMap& preset);

    // the engine's own values behind the controls (SettingsWidgetEngineValues.cpp)
    bool isCommonControl(const CSlider* slider) const;
    bool isCommonControl(const CComboBoxBaseWrapper* combo) const;
    // The exact value an apply gave `slider` (none: forget it).
    void rememberShownNumber(const CSlider* slider, std::optional<double> value);
    // That value while the slider still shows it.
    std::optional<double> shownNumber(const CSlider* slider) const;
    // What `slider` stands for: that value, else its own.
    double numberShownBy(const CSlider* slider) const;

    // modes and engine sends (SettingsWidgetModes.cpp)
    void setColorModeControls(bool color, bool moveSwitch);
    void showModeControls(bool color, bool moveSwitch);
    void applyParamsFromColorOrBWTab();
    // The first switch into a mode since an apply: its controls one by one.
    void sendModeForTheFirstTime(bool color, const Qov::Dictionary& before);
    // What the engine renders first in the new mode: the keys both modes
    // share as it holds them now (`before`), and, switching back into a
    // mode left before, that mode's own keys as it had them there.
    Qov::Dictionary dictionaryOfNewMode(const Qov::Dictionary& before, const std::optional<Qov::Dictionary>& returning,
                                        bool color) const;
    // "The current film rendering" grain sent as a film's id follows the
    // shown mode's film.
    void followFilmWithGrain();
    // The keys only one mode's controls and palettes hold, and the mode itself.
    std::set<std::string> modeSpecificKeys() const;
    // An apply, a restored state: no mode is left as the engine had it.
    void forgetModeDictionaries();
    // A preset's mode `color` in its engine dictionary (a user's preset
    // names it only by its type).
    void putModeIntoDictionary(Qov::Dictionary& dictionary, bool color) const;
    // Sends `value` as the parameter table's type of `key`.
    void emitNumber(const CCEDualString& key, double value);
    // Every control of the mode as the engine had it (`before`, the engine's
    // parameters ahead of the switch): changed sliders and those it held,
    // effects chosen, two-state and press-check buttons, seeds.
    void resendModeControls(bool color, const Qov::Dictionary& before);
    // What a combo's value is in the engine: a hidden toning half sends no
    // colour, "the current film rendering" grain the film's id.
    QString engineValueOfCombo(const CComboBoxBaseWrapper* combo) const;
    void resendPaletteSwitchedOff(CGroupBox* palette, bool color);

    // effect palettes (SettingsWidgetEffects.cpp); kCurrentValue stands for
    // "the combo's current value" in the handlers
    static const QString kCurrentValue;
    void showHideIntensitySliders(const QString& key, const QString& value);
    void refreshEffectPalettes();
    void onFilmRenderingChanged(const QString& newVal);
    // The palette's own switch key is false in the engine's dictionary.
    bool isSwitchedOffInEngine(const CGroupBox& palette) const;
    void onEffectNameChangedHelper(CComboBoxBaseWrapper* combo, const SliderList& sliders, CGroupBox& palette,
                                   const WidgetList& extras, const QString& newVal);
    void onFilmGrainTypeChanged(const QString& newVal);
    void onFilmGrainFormatChanged(const QString& newVal);
    void hideGrainWithoutRendering(const QString& grain);
    void onFilterTypeChanged(const QString& newVal);
    void onTextureNameChanged(const QString& newVal);
    void onDefectNameChanged(const QString& newVal);
    void onFrameNameChanged(const QString& newVal);
    void onLightleakValueChanged(const QString& side);
    // The blur mode button changed (or a preset set it): the mode's
    // remembered slider values and reset values come back.
    void onBlurModeChanged(const CCEDualString& key, const QString& mode);
    void registerBlurModeSliders();
    // The intensity slider was resized: the mode buttons above it follow.
    void fitBlurModeButtonsToSlider();
    QString blurMode() const;
    // A slider whose value goes to the engine even at its reset position.
    bool sendsValueAtDefault(const CCEDualString& key) const;
    // The per-mode blur memory from an applied engine dictionary.
    void fillBlurSlidersValuesFromPreset(const Qov::Dictionary& dictionary);
    QString currentFilmRendering() const;

    // category headers (SettingsWidgetHeaders.cpp)
    void createCategoryHeaders();
    // Each palette's category headers above and below it in the scroll area
    // (`headerIds`: the four categories' headers in their order).
    void initCategoryHeaderLists(const QList<int>& headerIds);
    void applyGraphicalEffectsHidden(bool hide);
    // Runs `change`, which shows or hides palettes, keeping the category or
    // palette of both modes at the top of the view where it stands
    // (`changing`: the palettes `change` may show or hide besides the mode's
    // own).
    void keepPaletteInViewWhile(const WidgetList& changing, const std::function<void()>& change);

    // vignetting and blur tools (SettingsWidgetLensTools.cpp)
    void connectLensToolControls();
    // The blur sliders of `mode`, shown while the intensity is not zero.
    void showBlurSliders(const QString& mode);
    ICorrectionToolHost& toolHost() const;
    void switchCorrectionTool(ICorrectionToolHost::ETool tool, bool on, const QString& name);

    // toning (SettingsWidgetToning.cpp)
    void connectToningBehaviour();
    // Shows each half's sliders while it has a colour, the balance while
    // either has; the palette is on exactly then.
    void onToningTypeChanged();

    // white balance (SettingsWidgetWhiteBalance.cpp)
    bool isRawPicture() const;
    // A mode switch clears the engine's corrections; a picked colour goes
    // again.
    void resendPickedWhiteBalance();
    // Drops a picked colour without telling the engine; releases the pickers.
    void forgetPickedWhiteBalance();

    // usage (SettingsWidgetUsage.cpp): sends `feature` to the statistics
    // service unless `reported`, which it then sets; without a service
    // nothing is sent and nothing set.
    void reportFeatureUsedOnce(bool& reported, const QString& feature);
    void connectHslUsageEvent();

    // auto settings (SettingsWidgetAutoSettings.cpp)
    void connectCalibrationModules();
    // The picture's correction-option flags; none without a picture.
    uint32_t correctionOptions() const;
    // Shows or hides `control`; its palette shows while any of its
    // engine-bound controls was asked to.
    void setControlVisibleWithGroup(ICEUIControlInterface* control, bool visible);

    // palettes (SettingsWidgetPalettes.cpp)
    void disableAutoSettingsGroupCorrections(bool active);
    void resendControlValues(GroupBox* palette, const CCEDualStringsList& keys);
    // collectControlValues' rule for the palettes switched off in the shown mode.
    void carrySwitchedOffPalettes(QHash<QString, QVariant>& values, const Qov::Dictionary& engine,
                                  QHash<QString, QVariant>* heldBack) const;
    void switchPaletteOnQuietly(QWidget* control);
    // After a slider's value went out: a palette switched off comes on when
    // the slider moved off its default, and every palette's switch is
    // brought in line with the picture.
    void followSliderWithPalette(CSlider* slider);
    // Whether a palette of several keys, switched off, holds values back
    // from the engine besides the one of `except`.
    bool holdsValuesBack(const CGroupBox& palette, const CCEDualString& except) const;

    std::unique_ptr<Ui_SettingsWidget> m_ui;
    IProcessEngine* m_processEngine = nullptr;
    bool m_firstShow = true;
    bool m_groupBoxAnimationAdjusted = false;
    QString m_lastDisabledPalette;
    WidgetList m_colorOnlyPalettes;
    WidgetList m_bwOnlyPalettes;
    WidgetList m_colorTabPalettes;
    WidgetList m_bwTabPalettes;
    SliderList m_colorSliders;
    SliderList m_bwSliders;
    SliderList m_colorOnlySliders;
    BaseComboList m_colorComboWrappers;
    BaseComboList m_bwComboWrappers;
    QList<CRandomizePushButton*> m_colorRandomizeButtons;
    QList<CRandomizePushButton*> m_bwRandomizeButtons;
    QList<CTwoStateButton*> m_colorTwoStateButtons;
    QList<CTwoStateButton*> m_bwTwoStateButtons;
    QList<CPressCheckButton*> m_colorPressCheckButtons;
    QList<CPressCheckButton*> m_bwPressCheckButtons;
    QList<CCESettingsPushButton*> m_settingsPushButtons;
    QHash<QString, QVariant> m_disabledPaletteValues;
    // The film combos' labels of the camera film.
    QList<CameraMatchingProxyModel*> m_cameraMatchingProxies;
    // The modes' places in m_modeDictionaries.
    enum ModeDictionary : size_t
    {
        kBlackAndWhiteDictionary,
        kColorDictionary,
        kModeDictionaryCount
    };
    // Each mode's engine dictionary when it was last left, until the next apply.
    std::array<std::optional<Qov::Dictionary>, kModeDictionaryCount> m_modeDictionaries;
    // The exact value each slider was last set to by an apply.
    QHash<const CSlider*, double> m_shownNumbers;
    SingleshotTimer m_animationTimer;
    CBlurSpecialModeHelper* m_blurModeHelper = nullptr;
    // The open RAW picture's camera presets; a pick rewrites "ManualTemp".
    std::vector<Qov::Metadata::WhiteBalanceEntry> m_whiteBalancePresets;
    // The colour picked on an RGB picture, until a slider or preset replaces it.
    Qov::ValueArray m_pickedRgbWhiteBalance;
    IColorPickerHost* m_colorPickerHost = nullptr;
    HeaderScrollContainer* m_headerScrollContainer = nullptr;
    int m_effectsHeaderId = -1;
    QTimer m_delayedScrollTimer;
    bool m_scrollToTopPending = false;
    QTimer m_graphicalEffectsTimer;
    bool m_graphicalEffectsHidePending = false;
    ICorrectionToolHost* m_toolHost = nullptr;
    IToneCurveEditor* m_toneCurveEditor = nullptr;
    CToneCurvesCorrection* m_toneCurves = nullptr;
    std::unique_ptr<IToneCurveEditor> m_ownToneCurveEditor;
    IMaskList* m_maskList = nullptr;
    LuminosityWidget* m_luminosity = nullptr;
    MaskRangeWidget* m_maskRange = nullptr;
    TrapezoidWidget* m_trapezoid = nullptr;
    std::unique_ptr<IMaskList> m_ownMaskList;
    IUsageStatistics* m_usageStatistics = nullptr;
    // Each half's first use, the first colour added to and removed from a
    // picker's list are reported once per panel.
    bool m_toningHighlightsReported = false;
    bool m_toningShadowsReported = false;
    bool m_toningColorAddedReported = false;
    bool m_toningColorRemovedReported = false;
    bool m_hslReported = false;
    bool m_textureReported = false;
    bool m_lightLeakReported = false;
    bool m_frameReported = false;
};
