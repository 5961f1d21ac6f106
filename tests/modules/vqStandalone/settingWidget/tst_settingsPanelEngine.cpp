// The settings panel on the real document engine with a real photo: presets
// in, manual edits out with their undo steps, palettes switched off and on,
// and the panel's own state through the undo history.

#include "sentRecorder.h"
#include <programWindow.h>
#include "presetTestFiles.h"

#include <keys/correctionEngineKeys.h>
#include <pushButtons/randomizePushButton.h>
#include <toneCurves/ToneCurvesCorrection.h>
#include <twoStateButtons/pressCheckButton.h>
#include <twoStateButtons/twoStateButton.h>
#include <uiControls/GroupBox.h>
#include <undo/UndoController.h>
#include <vqPresets/presetController.h>
#include <vqPresets/presetPack.h>

#include <QToolButton>

using namespace PanelTest;
using QovTest::dragSlider;
using QovTest::unfoldPalettes;

class TestSettingsPanelEngine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void setDataSendsOnlyTheWholeDictionary();
    void blackAndWhitePresetSwitchesTheMode();
    void keysThePresetsLackShowTheirDefault();
    void filmRenderingSwitchShowsAFilmRenders();
    void presetPackBeatsTheCatalogue();
    void unknownPresetIsRefused();
    void presetValuesTheControlsCannotShow();
    void dragSendsEachPositionAndMakesOneStep();
    void switchShowsThePaletteInUseDuringADrag_data();
    void switchShowsThePaletteInUseDuringADrag();
    void sliderBackAtDefaultRemovesItsKey();
    void paletteSwitches_data();
    void paletteSwitches();
    void editInSwitchedOffPaletteKeepsTheEdit();
    void switchOnAfterUndoSendsTheControlsValues();
    void editAfterUndoInSwitchedOffPaletteKeepsTheOthers();
    void switchOffRemembersOnlyKeysTheEngineHolds();
    void autoSettingsSwitch();
    void buttonOfBothModesMakesOneStep();
    void modeSwitchSendsTheNewModesSettings();
    void stateRoundTrip();
    void undoAndRedoRestoreModeAndSwitches();
    void collectedValuesHoldEveryControlKind();
    void presetSetsEveryButtonKind();

private:
    CSettingsWidget& panel() { return *m_session.panel; }
    Ui_SettingsWidget& ui() { return *m_session.panel->ui(); }
    // A manual change of a slider to a position, as a user's edit arrives.
    void moveSlider(CSlider* slider, int position);

    QovTest::CProgramSession m_session;
};

void TestSettingsPanelEngine::initTestCase()
{
    m_session.startPanel("canon_eos_6d_adobergb_small.jpg");
}

void TestSettingsPanelEngine::cleanupTestCase()
{
    m_session.stop();
}

void TestSettingsPanelEngine::init()
{
    m_session.resetPanel();
}

void TestSettingsPanelEngine::moveSlider(CSlider* slider, int position)
{
    slider->setVisualValue(position, true);
    emit slider->valueChangedManually(slider->getCEParameter(), QString());
}

void TestSettingsPanelEngine::setDataSendsOnlyTheWholeDictionary()
{
    StringsMap preset;
    QVERIFY(CPresetUtils::findPresetParams(QStringLiteral("Expresso"), preset));
    const QImage before = m_session.lastAfter;
    const int steps = CUndoController::instance().count();
    CSentRecorder recorder(&panel());
    panel().setData(preset, QStringLiteral("Expresso"));
    QVERIFY2(recorder.kinds() == QStringList({QStringLiteral("clear"), QStringLiteral("dictionary")}),
             qPrintable(recorder.lines().join(QLatin1Char('\n'))));
    QCOMPARE(recorder.sent.at(0).value.toBool(), false); // the crop is kept
    QCOMPARE(CUndoController::instance().count(), steps);
    // The controls show the preset; the engine renders it.
    QCOMPARE(ui().brightnessSlider->visualValue(), -2); // -0.25 EV at 0.1 EV a step
    QCOMPARE(ui().contrastSlider->visualValue(), 30);
    QCOMPARE(ui().colorRenderingType->getValue(), QStringLiteral("KodakPortra400"));
    QCOMPARE(m_session.engineValue("ColorRenderingType").AsString(), std::string("KodakPortra400"));
    const QImage after = m_session.nextPreview();
    QVERIFY(!after.isNull());
    QVERIFY(after != before);
}

void TestSettingsPanelEngine::blackAndWhitePresetSwitchesTheMode()
{
    QVERIFY(panel().isColorTab());
    QVERIFY(panel().setPreset(QStringLiteral("SilentMovie")));
    QVERIFY(!panel().isColorTab());
    QVERIFY(ui().colorModesGroup_2->isVisibleTo(&panel()));
    QVERIFY(!ui().colorModesGroup->isVisibleTo(&panel()));
    QVERIFY(!ui().Hue_Group->isVisibleTo(&panel()));
    QVERIFY(ui().colorFilterGroup->isVisibleTo(&panel()));
    QCOMPARE(ui().colorRenderingType_2->getValue(), QStringLiteral("KodakTriX400"));
    QCOMPARE(m_session.engineValue("BlackAndWhiteActive").AsBool(), true);
}

void TestSettingsPanelEngine::keysThePresetsLackShowTheirDefault()
{
    // The base preset does not name every key; a key neither map holds is at
    // the engine's default, and the control must say so, not keep the last
    // preset's value.
    QVERIFY(panel().setPreset(QStringLiteral("SilentMovie")));
    QCOMPARE(ui().textureName->getValue(), QStringLiteral("rayures"));
    QCOMPARE(ui().vignettingIntensitySlider_2->visualValue(), 50);
    QVERIFY(panel().setPreset(QStringLiteral("default")));
    QCOMPARE(ui().colorRenderingType_2->getValue(), QString());
    QCOMPARE(ui().textureName->getValue(), QString());
    QCOMPARE(ui().filmGrainType->getValue(), QString());
    QCOMPARE(ui().vignettingIntensitySlider_2->visualValue(), 0);
    QVERIFY(!m_session.engineValue("TextureID").IsValid());
}

void TestSettingsPanelEngine::filmRenderingSwitchShowsAFilmRenders()
{
    // A preset with a film presses its palette's switch, in either mode; the
    // base preset, which has none, releases it.
    QVERIFY(panel().setPreset(QStringLiteral("Expresso")));
    QVERIFY(!ui().colorRenderingType->getValue().isEmpty());
    QVERIFY(ui().colorModesGroup->isEnableButtonPressed());
    QVERIFY(panel().setPreset(QStringLiteral("SilentMovie")));
    QVERIFY(ui().colorModesGroup_2->isEnableButtonPressed());
    QVERIFY(panel().setPreset(QStringLiteral("default")));
    QVERIFY(!ui().colorModesGroup->isEnableButtonPressed());
}

void TestSettingsPanelEngine::presetPackBeatsTheCatalogue()
{
    // A pack holding a preset with a catalogue preset's id: the pack's wins.
    using namespace PresetTestFiles;
    const QString staging = QovTest::scratchFolder(QStringLiteral("packStaging"));
    const QString pack = QovTest::scratchFolder(QStringLiteral("packSource")) + QStringLiteral("/Same.presetpack");
    const QString params = param(QStringLiteral("PresetType"), QStringLiteral("ColorPreset"))
                           + param(QStringLiteral("ExposureBias"), QStringLiteral("1.5"));
    QVERIFY(makeArchive(
        pack, staging,
        {{QStringLiteral("same.preset"), presetXml(QStringLiteral("Expresso"), QStringLiteral("Same"), 6, params)},
         {QStringLiteral("Info.xml"), infoXml(QStringLiteral("pack-same-id"))}},
        PresetPack::password()));
    QDir().mkpath(QOV_ztnv7::CStorageLocation::packUserStoragePath());
    PresetPackManager& packs = CPresetController::instance().packManager();
    packs.installPack(pack, nullptr);
    QVERIFY(packs.containsPreset(QStringLiteral("Expresso")));
    QVERIFY(panel().setPreset(QStringLiteral("Expresso")));
    QCOMPARE(ui().brightnessSlider->visualValue(), 15);
    QCOMPARE(m_session.engineValue("ExposureBias").AsDouble(), 1.5);
}

void TestSettingsPanelEngine::unknownPresetIsRefused()
{
    ui().brightnessSlider->setVisualValue(7, false);
    CSentRecorder recorder(&panel());
    QVERIFY(!panel().setPreset(QStringLiteral("NoSuchPresetId")));
    QVERIFY(recorder.sent.isEmpty());
    QCOMPARE(ui().brightnessSlider->visualValue(), 7);
}

void TestSettingsPanelEngine::presetValuesTheControlsCannotShow()
{
    // The preset is what the engine renders, within the engine's own
    // ranges: a number beyond the slider's range shows at its end and
    // reaches the engine as it is; an id the catalogue lacks leaves the
    // default shown and reaches the engine as it is (which renders no film
    // for it); a number between two positions shows at the nearer one.
    StringsMap preset = {{QStringLiteral("PresetType"), QStringLiteral("ColorPreset")},
                         {QStringLiteral("ExposureBias"), QStringLiteral("9.0")},
                         {QStringLiteral("ColorModeContrast"), QStringLiteral("-250")},
                         {QStringLiteral("ColorRenderingType"), QStringLiteral("NoSuchFilm")},
                         {QStringLiteral("HSLMasterSaturation"), QStringLiteral("12.4")}};
    panel().setData(preset, QStringLiteral("hostile"));
    QCOMPARE(ui().brightnessSlider->visualValue(), 40);
    QCOMPARE(m_session.engineValue("ExposureBias").AsDouble(), 9.0);
    QCOMPARE(ui().contrastSlider->visualValue(), -100);
    QCOMPARE(m_session.engineValue("ColorModeContrast").AsInt(), -250);
    QCOMPARE(ui().colorRenderingType->getValue(), QString());
    QCOMPARE(m_session.engineValue("ColorRenderingType").AsString(), std::string("NoSuchFilm"));
    QCOMPARE(ui().saturationSlider->visualValue(), 12);
    QCOMPARE(float(m_session.engineValue("HSLMasterSaturation").AsDouble()), 12.4f);
    // The picture renders: the engine takes the numbers within its ranges.
    QVERIFY(m_session.settle());
}

void TestSettingsPanelEngine::dragSendsEachPositionAndMakesOneStep()
{
    Slider* slider = ui().brightnessSlider->innerSlider();
    const int steps = CUndoController::instance().count();
    const QImage before = m_session.lastAfter;
    CSentRecorder recorder(&panel());
    dragSlider(slider, 60);
    QVERIFY(slider->value() > 0);
    // One engine value per position the handle passed, each the position's
    // exposure, in the table's type (double).
    QList<double> values;
    for (const SSent& sent : recorder.sent) {
        if (sent.key == QLatin1String("ExposureBias")) {
            QCOMPARE(sent.kind, QStringLiteral("float"));
            values << sent.value.toDouble();
        }
    }
    QVERIFY(values.size() >= 2);
    for (int i = 1; i < values.size(); ++i)
        QVERIFY(values.at(i) > values.at(i - 1));
    QCOMPARE(values.last(), slider->value() / 10.0);
    QCOMPARE(CUndoController::instance().count(), steps + 1);
    QCOMPARE(CUndoController::instance().lastActionText(), QStringLiteral("Slider value changedExposureBias"));
    QCOMPARE(m_session.engineValue("ExposureBias").AsDouble(), slider->value() / 10.0);
    QVERIFY(m_session.nextPreview() != before);
}

void TestSettingsPanelEngine::switchShowsThePaletteInUseDuringADrag_data()
{
    QTest::addColumn<QString>("palette");
    QTest::addColumn<QString>("slider");
    QTest::addColumn<int>("position");
    QTest::newRow("real key") << "lightGroup"
                              << "brightnessSlider" << 10;
    QTest::newRow("integer key") << "vignetingGroup"
                                 << "vignettingIntensitySlider_2" << -40;
}

void TestSettingsPanelEngine::switchShowsThePaletteInUseDuringADrag()
{
    // The handle moves, the button is not released yet: each position reaches
    // the engine, and the palette's switch tells at once whether the picture
    // uses the palette.
    QFETCH(QString, palette);
    QFETCH(QString, slider);
    QFETCH(int, position);
    auto* box = panel().findChild<CGroupBox*>(palette);
    auto* control = panel().findChild<CSlider*>(slider);
    QVERIFY(box && control);
    // Every palette is switched on here; the switch of an unused one shows
    // released.
    panel().showHidePalettesDeactivationButtons();
    QVERIFY(!box->isEnableButtonPressed());
    control->setVisualValue(position, true);
    QVERIFY(box->isEnableButtonPressed());
    control->setVisualValue(0, true);
    QVERIFY(!box->isEnableButtonPressed());
}

void TestSettingsPanelEngine::sliderBackAtDefaultRemovesItsKey()
{
    moveSlider(ui().highlightsSlider, 30);
    QCOMPARE(m_session.engineValue("LightingV3Highlights").AsDouble(), 30.0);
    CSentRecorder recorder(&panel());
    moveSlider(ui().highlightsSlider, 0);
    QVERIFY(recorder.lines().contains(QStringLiteral("remove LightingV3Highlights=")));
    QVERIFY(!m_session.engineValue("LightingV3Highlights").IsValid());
}

void TestSettingsPanelEngine::paletteSwitches_data()
{
    QTest::addColumn<QString>("palette");
    QTest::addColumn<QString>("slider");
    QTest::addColumn<int>("position");
    QTest::addColumn<QStringList>("sentOff");
    QTest::addColumn<QStringList>("sentOn");
    // One key: the palette's own switch goes to the engine.
    QTest::newRow("one key") << "colorModesGroup"
                             << "colorIntensitySlider" << 150 << QStringList{"bool ColorRenderingActive=false"}
                             << QStringList{"remove ColorRenderingActive="};
    // Several keys: off removes them, on brings back exactly what was there.
    QTest::newRow("several float keys") << "lightGroup"
                                        << "shadowsSlider" << 40
                                        << QStringList{"remove ExposureBias=", "remove LightingV3BlackPoint=",
                                                       "remove LightingV3Shadows=", "remove LightingV3MidTones=",
                                                       "remove LightingV3Highlights="}
                                        << QStringList{"float LightingV3Shadows=40"};
    // An integer slider whose key the engine takes as a double.
    QTest::newRow("double key behind an integer slider") << "contrastGroup"
                                                         << "fineMicrocontrastSlider" << 25
                                                         << QStringList{"remove ColorModeContrast=",
                                                                        "remove ContrastEnhancementGlobalIntensity=",
                                                                        "remove LightingV2LocalContrastAmount=",
                                                                        "remove ContrastEnhancementHighlightIntensity=",
                                                                        "remove ContrastEnhancementMidlightIntensity=",
                                                                        "remove ContrastEnhancementLowlightIntensity="}
                                                         << QStringList{"float ContrastEnhancementGlobalIntensity=25"};
    QTest::newRow("several integer keys")
        << "colorGroup"
        << "vibrancySlider" << -35 << QStringList{"remove HSLMasterSaturation=", "remove VibrancyIntensity="}
        << QStringList{"int VibrancyIntensity=-35"};
}

void TestSettingsPanelEngine::paletteSwitches()
{
    QFETCH(QString, palette);
    QFETCH(QString, slider);
    QFETCH(int, position);
    QFETCH(QStringList, sentOff);
    QFETCH(QStringList, sentOn);
    auto* box = panel().findChild<CGroupBox*>(palette);
    auto* control = panel().findChild<CSlider*>(slider);
    QVERIFY(box && control);
    moveSlider(control, position);
    const Qov::Dictionary edited = m_session.engine->getCurrentParameters();
    const int steps = CUndoController::instance().count();

    CSentRecorder off(&panel());
    box->pressEnableButton(false);
    QCOMPARE(off.lines(), sentOff);
    QCOMPARE(CUndoController::instance().count(), steps + 1);
    QCOMPARE(CUndoController::instance().lastActionText(), QStringLiteral("Togglle enable button"));
    QCOMPARE(control->visualValue(), position); // the controls keep their values

    CSentRecorder on(&panel());
    box->pressEnableButton(true);
    for (const QString& line : sentOn)
        QVERIFY2(on.lines().contains(line), qPrintable(on.lines().join(QLatin1Char('\n'))));
    // Whatever comes back goes in the type the engine held it in.
    for (const SSent& sent : on.sent) {
        if (sent.kind == QLatin1String("remove"))
            continue;
        const Qov::Value held = edited.GetValueForKey(sent.key.toStdString());
        const bool isDouble = held.Type() == Qov::ValueType::kDouble;
        QCOMPARE(sent.kind, isDouble ? QStringLiteral("float") : QStringLiteral("int"));
        QCOMPARE(sent.value.toDouble(), held.AsDouble());
    }
    QCOMPARE(CUndoController::instance().count(), steps + 2);
    QVERIFY(m_session.engine->getCurrentParameters() == edited);
}

void TestSettingsPanelEngine::editInSwitchedOffPaletteKeepsTheEdit()
{
    // Two edits, the palette off, then one of its sliders edited again: the
    // engine renders the new value and gets the other edit back.
    moveSlider(ui().brightnessSlider, 10);
    moveSlider(ui().highlightsSlider, 30);
    ui().lightGroup->pressEnableButton(false);
    QVERIFY(!m_session.engineValue("ExposureBias").IsValid());
    moveSlider(ui().brightnessSlider, 20);
    QVERIFY(ui().lightGroup->isEnableButtonPressed());
    QCOMPARE(m_session.engineValue("ExposureBias").AsDouble(), 2.0);
    QCOMPARE(m_session.engineValue("LightingV3Highlights").AsDouble(), 30.0);
}

void TestSettingsPanelEngine::switchOnAfterUndoSendsTheControlsValues()
{
    moveSlider(ui().highlightsSlider, 30);
    ui().lightGroup->pressEnableButton(false);
    moveSlider(ui().contrastSlider, 20);
    CUndoController::instance().undo(); // the contrast edit; the palette stays off
    QVERIFY(!ui().lightGroup->isEnableButtonPressed());
    QVERIFY(!m_session.engineValue("LightingV3Highlights").IsValid());
    ui().lightGroup->pressEnableButton(true);
    QCOMPARE(m_session.engineValue("LightingV3Highlights").AsDouble(), 30.0);
}

void TestSettingsPanelEngine::editAfterUndoInSwitchedOffPaletteKeepsTheOthers()
{
    // The undo forgot the values the switch-off remembered; an edit of the
    // palette still brings back what its other controls show.
    moveSlider(ui().highlightsSlider, 30);
    ui().lightGroup->pressEnableButton(false);
    moveSlider(ui().contrastSlider, 20);
    CUndoController::instance().undo();
    QVERIFY(!m_session.engineValue("LightingV3Highlights").IsValid());
    moveSlider(ui().brightnessSlider, 10);
    QVERIFY(ui().lightGroup->isEnableButtonPressed());
    QCOMPARE(m_session.engineValue("ExposureBias").AsDouble(), 1.0);
    QCOMPARE(m_session.engineValue("LightingV3Highlights").AsDouble(), 30.0);
}

void TestSettingsPanelEngine::switchOffRemembersOnlyKeysTheEngineHolds()
{
    // A slider back at its default has no key in the engine: the palette's
    // switch-on must not bring one in.
    moveSlider(ui().brightnessSlider, 10);
    moveSlider(ui().brightnessSlider, 0);
    QVERIFY(!m_session.engineValue("ExposureBias").IsValid());
    moveSlider(ui().midtonesSlider, -20);
    ui().lightGroup->pressEnableButton(false);
    CSentRecorder on(&panel());
    ui().lightGroup->pressEnableButton(true);
    QVERIFY(on.lines().contains(QStringLiteral("float LightingV3MidTones=-20")));
    for (const SSent& sent : on.sent)
        QVERIFY(sent.key != QLatin1String("ExposureBias"));
    QVERIFY(!m_session.engineValue("ExposureBias").IsValid());
}

void TestSettingsPanelEngine::autoSettingsSwitch()
{
    ui().chxNoiseRemoval->checkButton(true);
    ui().chxAutoOpticalCorrections->checkButton(false);
    ui().preserveSaturatedColorsButton->checkButton(false);
    CSentRecorder off(&panel());
    ui().autoSettingsGroup->pressEnableButton(false);
    QCOMPARE(off.lines(),
             QStringList({QStringLiteral("bool NoiseCustomActive=true"), QStringLiteral("bool DCVCustomActive=true"),
                          QStringLiteral("bool ColorIntentAutoActive=true")}));
    CSentRecorder on(&panel());
    ui().autoSettingsGroup->pressEnableButton(true);
    QCOMPARE(on.lines(), QStringList({QStringLiteral("bool DCVCustomActive=false"),
                                      QStringLiteral("bool ColorIntentAutoActive=false")}));
    QCOMPARE(CUndoController::instance().lastActionText(), QStringLiteral("Togglle enable button"));
}

void TestSettingsPanelEngine::buttonOfBothModesMakesOneStep()
{
    // TONING serves both modes, so its buttons are in both modes' lists;
    // a click is still one change and one undo step.
    auto* button = ui().toningTexture->findChild<QToolButton*>(QStringLiteral("toningTexture_button"));
    QVERIFY(button);
    ui().toningGroup->setChecked(true); // a folded palette's controls take no clicks
    const int steps = CUndoController::instance().count();
    QSignalSpy changed(&panel(), &CSettingsWidget::valueChanged);
    CSentRecorder recorder(&panel());
    button->click();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(CUndoController::instance().count(), steps + 1);
    QCOMPARE(CUndoController::instance().lastActionText(),
             QStringLiteral("Toning settings changedTexturingApplyToning"));
    QCOMPARE(recorder.lines(), QStringList({QStringLiteral("bool TexturingApplyToning=true")}));
}

void TestSettingsPanelEngine::modeSwitchSendsTheNewModesSettings()
{
    // Without a black-and-white film the engine gets its default one; a
    // palette switched off stays off; one step for the switch.
    moveSlider(ui().brightnessSlider, 10);
    ui().filmGrainGroup->pressEnableButton(false);
    const int steps = CUndoController::instance().count();
    CSentRecorder recorder(&panel());
    panel().switchToColorTabAndApplyControls(false);
    QCOMPARE(recorder.kinds().value(0), QStringLiteral("clear"));
    // The shared settings as the engine held them, the default film, on or
    // off as its palette shows.
    QCOMPARE(m_session.engineValue("ExposureBias").AsDouble(), 1.0);
    QCOMPARE(m_session.engineValue("BlackAndWhiteActive").AsBool(), true);
    QCOMPARE(m_session.engineValue("GrainActive").AsBool(), false);
    const Qov::Value filmActive = m_session.engineValue("ColorRenderingActive");
    QCOMPARE(!filmActive.IsValid() || filmActive.AsBool(), ui().colorModesGroup_2->isEnableButtonPressed());
    QCOMPARE(CUndoController::instance().count(), steps + 1);
    QCOMPARE(CUndoController::instance().lastActionText(), QStringLiteral("Switch between Color and B&W tabs"));
    QVERIFY(!ui().filmGrainGroup->isEnableButtonPressed());
    QCOMPARE(m_session.engineValue("ColorRenderingType").AsString(), std::string("DefaultBW"));

    panel().switchToColorTabAndApplyControls(true);
    QVERIFY(!m_session.engineValue("ColorRenderingType").IsValid());
    QCOMPARE(m_session.engineValue("BlackAndWhiteActive").AsBool(), false);
    QCOMPARE(m_session.engineValue("ExposureBias").AsDouble(), 1.0);
}

void TestSettingsPanelEngine::stateRoundTrip()
{
    moveSlider(ui().brightnessSlider, 10); // LIGHT in use: its switch shows pressed
    panel().switchToColorTabAndApplyControls(false);
    ui().filmGrainGroup->pressEnableButton(false);
    ui().toningGroup->setChecked(true);
    const QByteArray state = panel().serializeExclusive();

    panel().switchToColorTabAndApplyControls(true);
    ui().filmGrainGroup->pressEnableButton(true);
    ui().lightGroup->pressEnableButton(false);
    ui().toningGroup->setChecked(false);
    panel().deserializeExclusive(state);
    QVERIFY(!panel().isColorTab());
    QVERIFY(!ui().filmGrainGroup->isEnableButtonPressed());
    QVERIFY(ui().lightGroup->isEnableButtonPressed());
    QVERIFY(!ui().toningGroup->isChecked()); // folds are not part of the restore
}

void TestSettingsPanelEngine::undoAndRedoRestoreModeAndSwitches()
{
    CUndoController& undo = CUndoController::instance();
    panel().switchToColorTabAndApplyControls(false);
    QCOMPARE(undo.lastActionText(), QStringLiteral("Switch between Color and B&W tabs"));
    ui().texturesGroup->pressEnableButton(false);
    undo.undo();
    QVERIFY(ui().texturesGroup->isEnableButtonPressed());
    QVERIFY(!panel().isColorTab());
    undo.undo();
    QVERIFY(panel().isColorTab());
    QVERIFY(ui().colorModesGroup->isVisibleTo(&panel()));
    undo.redo();
    undo.redo();
    QVERIFY(!panel().isColorTab());
    QVERIFY(!ui().texturesGroup->isEnableButtonPressed());
}

void TestSettingsPanelEngine::collectedValuesHoldEveryControlKind()
{
    // A look that touches each kind of control; what a preset made from the
    // panel would store holds all of them.
    unfoldPalettes(panel());
    ui().frameName->setValue(QStringLiteral("17"), true);
    ui().frameOutsideImage->clickSecondButton();
    ui().frameRandomize->clickButton();
    ui().softFocus->clickSecondButton();
    ui().toningTexture->button()->click();
    QVERIFY(panel().toneCurves()->addNewAnchor(ToneCurvesChannel::RGB, QPointF(100, 160)) >= 0);
    const QHash<QString, QVariant> values = panel().collectControlValues(true);
    const QList<std::pair<const char*, QVariant>> expected = {{"FramingOutside", QStringLiteral("true")},
                                                              {"FramingSeed", ui().frameRandomize->currentValue()},
                                                              {"VignettedBlurMode", QStringLiteral("SoftFocus")},
                                                              {"TexturingApplyToning", QStringLiteral("true")},
                                                              {"TexturingSeed", 0},
                                                              {"EdgeTexturingSeed", 0}};
    for (const auto& [key, value] : expected)
        QVERIFY2(
            values.value(QLatin1String(key)) == value,
            qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(key), values.value(QLatin1String(key)).toString())));
    QVERIFY(ui().frameRandomize->currentValue() != 0);
    const StringsMap curves = panel().toneCurves()->engineParams();
    QVERIFY(!curves.isEmpty());
    for (auto it = curves.constBegin(); it != curves.constEnd(); ++it)
        QCOMPARE(values.value(it.key()).toString(), it.value());
}

void TestSettingsPanelEngine::presetSetsEveryButtonKind()
{
    // Buttons a preset names take its values; buttons it lacks go back to
    // the base preset's, so that nothing stale goes out later.
    ui().frameRandomize->setCurrentValue(3);
    ui().toningTexture->setValue(QStringLiteral("true"), false);
    QVERIFY(panel().setPreset(QStringLiteral("Photo70s")));
    QCOMPARE(ui().frameOutsideImage->getValue(), QStringLiteral("true"));
    QCOMPARE(ui().toningTexture->getValue(), QStringLiteral("false"));
    QCOMPARE(ui().frameRandomize->currentValue(), 0);
    QVERIFY(panel().setPreset(QStringLiteral("FoundInAttic")));
    QCOMPARE(ui().toningTexture->getValue(), QStringLiteral("true"));
    QVERIFY(panel().setPreset(QStringLiteral("default")));
    QCOMPARE(ui().toningTexture->getValue(), QStringLiteral("false"));
    QCOMPARE(ui().frameOutsideImage->getValue(), QStringLiteral("false"));
}

QOV_TEST_MAIN(TestSettingsPanelEngine)
#include "tst_settingsPanelEngine.moc"
