// The palettes' bindings and effect rules, on the panel's own signals: every
// bound slider of both modes sends its key in the type and range the engine's
// parameter table accepts and drops it at its default; sliders map positions
// onto engine values at the chosen points; effect combos show and hide their
// palettes' controls; frames that cannot lie outside keep the frame inside.

#include "sentRecorder.h"

#include <qovTestSupport.h>

#include <correctionEngine/CEEngine.h>
#include <processEngine/ProcessEngine.h>
#include <storageLocation/storageLocation.h>
#include <ui_SettingsWidget.h>
#include <undo/UndoController.h>
#include <vqPresets/presetUtils.h>

#include <QDir>
#include <QSignalSpy>

#include <keys/correctionEngineKeys.h>
#include <treeCombo/treeComboBox.h>
#include <uiControls/GroupBox.h>
#include <uiControls/RangeMapper.h>

#include <QovParameterTable/parameterTable.h>

using namespace PanelTest;

// Moves the controls of one CSettingsWidget and compares what a CSentRecorder collects from it
// with literal lines or with the row Qov::findParameter returns for the key. The usual order is to
// bring a control into a known state, create the recorder, and only then make the move under test,
// so the preparation stays out of the recorded lines. The panel is shared and not rebuilt between
// tests, so a test sets the values it depends on instead of relying on what an earlier one left.
// Checks about an untouched panel use either the positions noted in initTestCase or a panel of
// their own.
class TestSettingsPanelPalettes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void positionsGiveTheseEngineValues_data();
    void positionsGiveTheseEngineValues();
    void everyBoundSliderSendsWhatTheTableAccepts();
    void everyComboEntrySendsWhatTheTableAccepts();
    void everyPaletteSwitchSendsWhatTheTableAccepts();
    void effectCombosShowAndHideTheirControls_data();
    void effectCombosShowAndHideTheirControls();
    void aNewPanelHidesTheControlsOfNoEffect_data();
    void aNewPanelHidesTheControlsOfNoEffect();
    void grainSizeOnlyForACustomFormat();
    void frameThatCannotBeOutsideStaysInside();
    void lightLeakSideGoesToTheEngine();
    void effectUsageEventsGoOncePerPanel();

private:
    std::unique_ptr<CSettingsWidget> m_panel;
    // Each slider's position on a new panel, before any test moved it.
    QHash<QString, int> m_newPanelPositions;
};

void TestSettingsPanelPalettes::initTestCase()
{
    // The directory is set before the panel is constructed, so that the constructor already runs
    // with it.
    QOV_ztnv7::CStorageLocation::setDataDirectory(QDir::homePath() + QStringLiteral("/data"));
    m_panel = std::make_unique<CSettingsWidget>(nullptr, nullptr);
    // This has to happen here, before a test function runs, because later moves on the shared
    // panel would overwrite the starting positions. The object name is the key, so the data rows
    // can look a slider up by the same name they pass to findChild.
    for (const CSlider* slider : m_panel->findChildren<CSlider*>())
        m_newPanelPositions.insert(slider->objectName(), slider->visualValue());
}

void TestSettingsPanelPalettes::positionsGiveTheseEngineValues_data()
{
    QTest::addColumn<QString>("slider");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("sent");
    // Where a new panel's slider starts; the others start elsewhere or do
    // not matter.
    QTest::addColumn<bool>("newPanelStartsThere");
    constexpr bool starts = true;
    // The expected text is compared whole, so type word, key and number format all count. The rows
    // pin down scale and offset: grain size divides by ten (55 gives 5.5), the toning hue adds 180
    // (-180 gives 0, 180 gives 360), and the split turns -100 to 100 into 0 to 1.
    const QList<std::tuple<const char*, int, const char*, bool>> rows = {
        {"brightnessSlider", 15, "float ExposureBias=1.5", false},
        {"filmGrainSizeSlider", 10, "float GrainSize=1", false},
        {"filmGrainSizeSlider", 55, "float GrainSize=5.5", false},
        {"filmGrainSizeSlider", 100, "float GrainSize=10", false},
        {"toningHiHueSlider", -180, "int HighlightToningCustomHue=0", false},
        {"toningLowHueSlider", 180, "int LowlightToningCustomHue=360", false},
        {"toningHiSaturationSlider", -100, "int HighlightToningCustomSaturation=0", false},
        {"toningLowSaturationSlider", 100, "int LowlightToningCustomSaturation=100", false},
        {"toningSplit", -100, "float HighlighsLowlightsSeparation=0", false},
        {"toningSplit", 100, "float HighlighsLowlightsSeparation=1", false},
        {"frameSize", 100, "float FramingScaleFactor=1", false},
        {"frameSize", 200, "float FramingScaleFactor=2", false},
        {"textureInsitySlider", 50, "float TexturingOpacity=0.5", false},
        {"blurVignettingIntensity", 100, "int VignettedBlurRadius=50", false},
        {"blurVignettingRadius", 100, "int VignettedBlurVignetteSize=200", false},
        {"fineMicrocontrastSlider", 40, "float ContrastEnhancementGlobalIntensity=40", false},
        {"contrastSlider", 40, "int ColorModeContrast=40", false},
        {"colorIntensitySlider_2", 150, "int ColorRenderingIntensity=150", false},
        {"whiteBalanceTemperatureRaw", 2000, "int WhiteBalanceRawTemperature=2000", starts},
        {"whiteBalanceTemperatureRGB", 5200, "int WhiteBalanceRGBTemperature=5200", starts}};
    // The position is part of the row name, which keeps the three rows of filmGrainSizeSlider and
    // the two of toningSplit and frameSize apart in the test output.
    for (const auto& [slider, position, sent, newPanelStartsThere] : rows)
        QTest::addRow("%s %d", slider, position)
            << QString::fromLatin1(slider) << position << QString::fromLatin1(sent) << newPanelStartsThere;
}

void TestSettingsPanelPalettes::positionsGiveTheseEngineValues()
{
    QFETCH(QString, slider);
    QFETCH(int, position);
    QFETCH(QString, sent);
    QFETCH(bool, newPanelStartsThere);
    auto* control = m_panel->findChild<CSlider*>(slider);
    QVERIFY(control);
    // The hash gives 0 for a name it does not hold. The rows that set this flag expect 2000 and
    // 5200, so a slider missing from the hash fails here too.
    if (newPanelStartsThere)
        QCOMPARE(m_newPanelPositions.value(slider), position);
    // From another position, so that the move is a change.
    const int away = position == control->visualDefaultValue()
                         ? (position < control->rangeMapper()->visualMaximum() ? position + 1 : position - 1)
                         : control->visualDefaultValue();
    // The starting point is the slider's default, or a neighbour when the tested position is the
    // default itself. With position 100 as the default, that is 101 if the range goes further and
    // 99 if 100 is the maximum. The recorder is created after this move and so does not see it.
    control->setVisualValue(away, false);
    CSentRecorder recorder(m_panel.get());
    control->setVisualValue(position, true);
    // value(0) gives an empty string when nothing was sent, so that case fails the comparison
    // instead of reading past the end of the list. Lines after the first are not looked at.
    QCOMPARE(recorder.lines().value(0), sent);
}

void TestSettingsPanelPalettes::everyBoundSliderSendsWhatTheTableAccepts()
{
    // Both modes' sliders, at both ends: the key is one the engine knows,
    // sent in the table's type, inside the table's range; back at its
    // default the key is removed.
    int walked = 0;
    // The two lists are joined, so a slider found in both would be walked twice, which does no
    // harm because each pass prepares its own starting position.
    for (CSlider* slider : m_panel->sliders(true) + m_panel->sliders(false)) {
        if (!slider->isBound())
            continue;
        const QString key = slider->getCEParameter().qString();
        const Qov::CParameterRow* tableRow = Qov::findParameter(key.toStdString());
        // QVERIFY2 leaves the test function when it fails, so tableRow is not dereferenced further
        // down when the key is unknown. The same holds for the mapper check.
        QVERIFY2(tableRow, qPrintable(key));
        const CAbstractRangeMapper* mapper = slider->rangeMapper();
        QVERIFY2(mapper, qPrintable(key));
        // Each end is approached from the default, or from its neighbour if that end is the
        // default. With a range of 0 to 100 and default 0, the pass for 0 starts at 1 and the pass
        // for 100 starts at 0; with default 100, the pass for 100 starts at 99.
        for (int position : {mapper->visualMinimum(), mapper->visualMaximum()}) {
            const int def = mapper->defaultVisualValue();
            slider->setVisualValue(position != def ? def : (position < mapper->visualMaximum() ? def + 1 : def - 1),
                                   false);
            CSentRecorder recorder(m_panel.get());
            slider->setVisualValue(position, true);
            // This must come before constFirst, which may not be called on an empty list.
            QVERIFY2(!recorder.sent.isEmpty(), qPrintable(key));
            const SSent& sent = recorder.sent.constFirst();
            QCOMPARE(sent.key, key);
            // Only Double rows expect the kind "float"; a bound slider whose row has another type
            // must send "int".
            QCOMPARE(sent.kind,
                     tableRow->type == Qov::EParameterType::Double ? QStringLiteral("float") : QStringLiteral("int"));
            // Rows without a range have no limits to compare with. The recorded value is text, so
            // it is converted to a number for the check.
            if (tableRow->hasRange())
                QVERIFY2(tableRow->isInRange(sent.value.toDouble()), qPrintable(recorder.lines().join(' ')));
        }
        // The loop ends with the slider at its maximum, and the way back to the default is
        // recorded separately from the two end positions.
        CSentRecorder atDefault(m_panel.get());
        slider->setVisualValue(mapper->defaultVisualValue(), true);
        // The signal a finished manual change gives is emitted by hand, because setVisualValue
        // stands only for the move. The check below accepts the remove line wherever it appears
        // among the lines of both steps.
        emit slider->valueChangedManually(slider->getCEParameter(), QString());
        QVERIFY2(atDefault.lines().contains(QStringLiteral("remove %1=").arg(key)), qPrintable(key));
        ++walked;
    }
    // Without this the test would pass when both lists are empty or hold only unbound sliders. The
    // entry count in the combo test serves the same purpose.
    QVERIFY(walked > 0);
}

void TestSettingsPanelPalettes::everyComboEntrySendsWhatTheTableAccepts()
{
    // Every entry of every bound catalogue combo of both modes goes out as
    // its key's text; back at the default the key is removed or the table's
    // default is sent ("DefaultBW" stands for no film in black and white).
    int entries = 0;
    for (const bool color : {true, false}) {
        // The mode is switched first, so that its combos are walked while the panel is in the mode
        // they belong to.
        m_panel->switchToColorTabAndApplyControls(color);
        for (CComboBoxBaseWrapper* wrapper : m_panel->comboWrappers(color)) {
            // The cast gives null for wrappers of another kind. Those are passed over, as are
            // combos without a key or without a model to read entries from.
            auto* combo = qobject_cast<CTreeComboBoxWrapper*>(wrapper);
            if (!combo || !combo->isBound() || !combo->treeComboBox()->model())
                continue;
            const QString key = combo->getCEParameter().qString();
            const Qov::CParameterRow* tableRow = Qov::findParameter(key.toStdString());
            QVERIFY2(tableRow && tableRow->type == Qov::EParameterType::String, qPrintable(key));
            QStringList values;
            const QAbstractItemModel* model = combo->treeComboBox()->model();
            // The model is a tree, so the function calls itself for the children of each row, for
            // which it needs the named std::function. Children are visited even under a disabled
            // parent; only enabled items add their value, so a disabled heading adds none while
            // its entries do.
            const std::function<void(const QModelIndex&)> collect = [&](const QModelIndex& parent) {
                for (int row = 0; row < model->rowCount(parent); ++row) {
                    const QModelIndex index = model->index(row, 0, parent);
                    collect(index);
                    if (index.flags() & Qt::ItemIsEnabled)
                        values << index.data(CTreeComboBoxWrapper::kValueRole).toString();
                }
            };
            collect(QModelIndex());
            for (const QString& value : values) {
                // Setting the value already held would be no change. As the comparison is made
                // anew for each entry, this mostly concerns the first one: with A, B, C and A
                // current, A is skipped and B and C are sent; with B current, A is sent first and
                // B then counts as a change.
                if (value == combo->getValue())
                    continue;
                CSentRecorder recorder(m_panel.get());
                combo->setValue(value, true);
                const QString sent = QStringLiteral("string %1=%2").arg(key, value);
                const bool atDefault = value == combo->defaultComboValue();
                // Any one of these three lines is enough for the default entry, while any other
                // entry must appear with its own text. Further lines may accompany the expected
                // one in both cases.
                const QStringList defaults = {
                    QStringLiteral("remove %1=").arg(key),
                    QStringLiteral("string %1=%2")
                        .arg(key, QString::fromUtf8(tableRow->stringDefault.data(),
                                                    qsizetype(tableRow->stringDefault.size()))),
                    QStringLiteral("string %1=DefaultBW").arg(key)};
                const bool accepted =
                    atDefault ? std::any_of(defaults.cbegin(), defaults.cend(),
                                            [&](const QString& line) { return recorder.lines().contains(line); })
                              : recorder.lines().contains(sent);
                QVERIFY2(accepted, qPrintable(key + QLatin1Char(' ') + value + QStringLiteral(": ")
                                              + recorder.lines().join(QLatin1Char(' '))));
                ++entries;
            }
            // The combo goes back to its default so that the next one is not walked with this
            // one's last entry still chosen.
            combo->setValue(combo->defaultComboValue(), true);
        }
    }
    // The loop ends in black and white, and the tests that follow use the same panel, so colour
    // mode is restored for them.
    m_panel->switchToColorTabAndApplyControls(true);
    QVERIFY(entries > 0);
}

void TestSettingsPanelPalettes::everyPaletteSwitchSendsWhatTheTableAccepts()
{
    // Switched off, a one-key palette sends its switch off (a key of type
    // bool in the table); a palette of several keys takes each out. Back on,
    // the switch key is removed (the engine's default is on).
    for (CGroupBox* palette : m_panel->findChildren<CGroupBox*>()) {
        const CCEDualStringsList keys = palette->ceParameters();
        // Palettes without keys have nothing to send, and luminosityMasksGroup is left out of the
        // whole check.
        if (keys.isEmpty() || palette == m_panel->ui()->luminosityMasksGroup)
            continue;
        for (const CCEDualString& key : keys)
            QVERIFY2(Qov::findParameter(key.stdString()), qPrintable(key.qString()));
        // The switch is put on before the recorder exists, so that pressing it off is a real
        // change whatever state earlier tests left it in.
        palette->setEnableButtonPressed(true);
        CSentRecorder off(m_panel.get());
        palette->pressEnableButton(false);
        // autoSettingsGroup is exempt from the exact lines here and after switching on again, but
        // the keys it sends must still be found in the table.
        if (keys.size() == 1 && palette != m_panel->ui()->autoSettingsGroup) {
            QVERIFY2(off.lines().contains(QStringLiteral("bool %1=false").arg(keys.constFirst().qString())),
                     qPrintable(palette->objectName() + QStringLiteral(": ") + off.lines().join(' ')));
            QCOMPARE(Qov::findParameter(keys.constFirst().stdString())->type, Qov::EParameterType::Bool);
        }
        // This applies to palettes with several keys as well: whatever goes out when the switch is
        // pressed off must name a key the table has.
        for (const SSent& sent : off.sent)
            QVERIFY2(Qov::findParameter(sent.key.toStdString()), qPrintable(sent.key));
        CSentRecorder on(m_panel.get());
        palette->pressEnableButton(true);
        if (keys.size() == 1 && palette != m_panel->ui()->autoSettingsGroup)
            QVERIFY2(on.lines().contains(QStringLiteral("remove %1=").arg(keys.constFirst().qString())),
                     qPrintable(palette->objectName() + QStringLiteral(": ") + on.lines().join(' ')));
    }
}

void TestSettingsPanelPalettes::effectCombosShowAndHideTheirControls_data()
{
    QTest::addColumn<QString>("combo");
    QTest::addColumn<QString>("effect");
    QTest::addColumn<QString>("palette");
    QTest::addColumn<QStringList>("controls");
    // Each row gives a combo, an entry that stands for a real effect, the palette holding it, and
    // the controls that should appear with that effect and disappear without it.
    QTest::newRow("grain") << "filmGrainType"
                           << "IllfordHP5Plus400"
                           << "filmGrainGroup" << QStringList{"filmGrainIntensitySlider", "filmGrainFormat"};
    QTest::newRow("filter") << "filterType"
                            << "Red"
                            << "filterGroup" << QStringList{"filterIntensity"};
    QTest::newRow("texture") << "textureName"
                             << "rayures"
                             << "texturesGroup" << QStringList{"textureInsitySlider", "textureRandomize"};
    QTest::newRow("frame") << "frameName"
                           << "17"
                           << "frameGroup" << QStringList{"frameSize", "frameOutsideImage", "frameRandomize"};
}

void TestSettingsPanelPalettes::effectCombosShowAndHideTheirControls()
{
    QFETCH(QString, combo);
    QFETCH(QString, effect);
    QFETCH(QString, palette);
    QFETCH(QStringList, controls);
    auto* wrapper = m_panel->findChild<CTreeComboBoxWrapper*>(combo);
    auto* box = m_panel->findChild<GroupBox*>(palette);
    QVERIFY(wrapper && box);
    wrapper->setValue(effect, true);
    QCOMPARE(wrapper->getValue(), effect);
    // Nothing in this test presses the switch: choosing an effect has to turn the palette on by
    // itself.
    QVERIFY(box->isEnableButtonPressed());
    // isVisibleTo asks whether the control would show if the palette did. isVisible would be false
    // throughout, because this panel is not put on screen.
    for (const QString& name : controls)
        QVERIFY2(m_panel->findChild<QWidget*>(name)->isVisibleTo(box), qPrintable(name));
    CSentRecorder recorder(m_panel.get());
    // Clearing the combo must have three results: its key is removed, the palette's switch goes
    // off, and the controls checked above are hidden again.
    wrapper->setValue(QString(), true);
    QVERIFY(recorder.lines().contains(QStringLiteral("remove %1=").arg(wrapper->getCEParameter().qString())));
    QVERIFY(!box->isEnableButtonPressed());
    for (const QString& name : controls)
        QVERIFY2(!m_panel->findChild<QWidget*>(name)->isVisibleTo(box), qPrintable(name));
}

void TestSettingsPanelPalettes::aNewPanelHidesTheControlsOfNoEffect_data()
{
    QTest::addColumn<QString>("palette");
    QTest::addColumn<QString>("control");
    QTest::newRow("film rendering") << "colorModesGroup"
                                    << "colorIntensitySlider";
    QTest::newRow("grain") << "filmGrainGroup"
                           << "filmGrainIntensitySlider";
    QTest::newRow("filter") << "filterGroup"
                            << "filterIntensity";
}

void TestSettingsPanelPalettes::aNewPanelHidesTheControlsOfNoEffect()
{
    QFETCH(QString, palette);
    QFETCH(QString, control);
    // Before any photo or preset: no film, grain or filter is chosen, so no
    // intensity slider stands under an empty combo.
    const CSettingsWidget panel(nullptr, nullptr);
    auto* box = panel.findChild<GroupBox*>(palette);
    auto* widget = panel.findChild<QWidget*>(control);
    QVERIFY(box && widget);
    // The shared panel cannot answer this, since other tests have already chosen effects on it.
    QVERIFY(!widget->isVisibleTo(box));
    QVERIFY(!box->isEnableButtonPressed());
}

void TestSettingsPanelPalettes::grainSizeOnlyForACustomFormat()
{
    Ui_SettingsWidget& ui = *m_panel->ui();
    ui.filmGrainType->setValue(QStringLiteral("IllfordHP5Plus400"), true);
    ui.filmGrainFormat->setValue(QStringLiteral("Custom"), true);
    QVERIFY(ui.filmGrainSizeSlider->isVisibleTo(ui.filmGrainGroup));
    ui.filmGrainFormat->setValue(QStringLiteral("24x36"), true);
    QVERIFY(!ui.filmGrainSizeSlider->isVisibleTo(ui.filmGrainGroup));
    // The size slider depends on two combos. Here the format stays at Custom while the grain type
    // is cleared, so the slider must hide because of the missing grain alone.
    ui.filmGrainFormat->setValue(QStringLiteral("Custom"), true);
    ui.filmGrainType->setValue(QString(), true);
    QVERIFY(!ui.filmGrainSizeSlider->isVisibleTo(ui.filmGrainGroup));
}

void TestSettingsPanelPalettes::frameThatCannotBeOutsideStaysInside()
{
    Ui_SettingsWidget& ui = *m_panel->ui();
    // Frame 17 may lie outside the image and frame 23 may not. The test starts with 17 set to
    // outside, so that the change to 23 has something to correct.
    ui.frameName->setValue(QStringLiteral("17"), true);
    ui.frameOutsideImage->setValue(QStringLiteral("true"), true);
    QVERIFY(ui.frameOutsideImage->isEnabled());
    CSentRecorder recorder(m_panel.get());
    ui.frameName->setValue(QStringLiteral("23"), true);
    QCOMPARE(ui.frameOutsideImage->getValue(), QStringLiteral("false"));
    QVERIFY(!ui.frameOutsideImage->isEnabled());
    // The correction must reach the engine's key as well as the combo; otherwise the panel would
    // show the frame inside while the last value sent was still outside.
    QVERIFY(recorder.lines().contains(QStringLiteral("bool FramingOutside=false")));
    // Returning to a frame that may lie outside unlocks the combo but does not bring the earlier
    // "true" back.
    ui.frameName->setValue(QStringLiteral("17"), true);
    QVERIFY(ui.frameOutsideImage->isEnabled());
    QCOMPARE(ui.frameOutsideImage->getValue(), QStringLiteral("false"));
}

void TestSettingsPanelPalettes::lightLeakSideGoesToTheEngine()
{
    CSentRecorder recorder(m_panel.get());
    QSignalSpy changed(m_panel.get(), &CSettingsWidget::valueChanged);
    m_panel->ui()->lightleakSide->setValue(QStringLiteral("Left"), false);
    // The whole list is compared, so one choice must give exactly one line, and exactly one
    // valueChanged signal.
    QCOMPARE(recorder.lines(), QStringList({QStringLiteral("string EdgeTexturingPosition=Left")}));
    QCOMPARE(changed.count(), 1);
}

void TestSettingsPanelPalettes::effectUsageEventsGoOncePerPanel()
{
    class CUsageRecorder : public IUsageStatistics
    {
    public:
        void featureUsed(const QString& feature) override { features << feature; }
        QStringList features;
    };
    Ui_SettingsWidget& ui = *m_panel->ui();
    CUsageRecorder recorder;
    m_panel->setUsageStatistics(&recorder);
    // The first round uses four features and the second changes the same controls again, moving
    // the slider from 10 to 11 and clearing the three combos. The expected list holds each feature
    // once, in order of first use, so the second round must add nothing.
    for (int again = 0; again < 2; ++again) {
        ui.HSL_saturationSliderRed->setVisualValue(10 + again, true);
        ui.textureName->setValue(again ? QString() : QStringLiteral("texture11"), true);
        ui.defectName->setValue(again ? QString() : QStringLiteral("lightleak10"), true);
        ui.frameName->setValue(again ? QString() : QStringLiteral("17"), true);
    }
    // The recorder is a local object and the panel outlives it, so the pointer is taken back
    // before the function ends. Doing it ahead of QCOMPARE matters, because a failed comparison
    // returns at once.
    m_panel->setUsageStatistics(nullptr);
    QCOMPARE(recorder.features, QStringList({QStringLiteral("HSL was used"), QStringLiteral("Texture was used"),
                                             QStringLiteral("LightLeak was used"), QStringLiteral("Frame was used")}));
}

QOV_TEST_MAIN(TestSettingsPanelPalettes)
#include "tst_settingsPanelPalettes.moc"
