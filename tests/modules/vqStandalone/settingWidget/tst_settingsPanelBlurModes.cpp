// The blur palette's two modes: diffusion, intensity and radius keep one
// value and one reset value per mode, the memory travels in the panel's own
// state, and soft focus's diffusion default (50) reaches the engine; the two
// mode buttons span the intensity slider right of its groove's centre.

#include "sentRecorder.h"

#include <logCapture.h>
#include <qovTestSupport.h>

#include <correctionEngine/CEEngine.h>
#include <processEngine/ProcessEngine.h>
#include <storageLocation/storageLocation.h>
#include <ui_SettingsWidget.h>
#include <undo/UndoController.h>
#include <vqPresets/presetUtils.h>

#include <QDir>
#include <QSignalSpy>

#include <settingWidget/BlurSpecialModeHelper.h>

#include <keys/correctionEngineKeys.h>
#include <uiControls/RangeMapper.h>

#include <QDataStream>
#include <QToolButton>

#include <algorithm>

using namespace PanelTest;
using namespace CorrectionEngineKeys;

namespace {

// A mode name serves twice: as the value the mode control takes, and as the prefix of the entry
// names in the helper's block. "Vignette" before "VignettedBlurRadius" gives
// "VignetteVignettedBlurRadius". Changing one of these strings therefore changes the names the
// block is read by.
const QString kVignetteMode = QStringLiteral("Vignette");
const QString kSoftFocusMode = QStringLiteral("SoftFocus");
const QString kDiffusionKey = QStringLiteral("VignettedBlurBlendFactor");
const QString kIntensityKey = QStringLiteral("VignettedBlurRadius");
const QString kRadiusKey = QStringLiteral("VignettedBlurVignetteSize");

// The three per-mode sliders as the blur palette sets them up, registered
// with a helper of their own.
struct SBlurFixture
{
    // Each slider is registered twice, once per mode, with a value and a reset value on the logic
    // scale. The keys are bound in setup() first, so that a slider already has its key when the
    // helper gets it. resetToInitialValues() then starts the memory from the registered numbers:
    // 0, 0, 100 for vignette and 50, 0, 0 for soft focus.
    SBlurFixture()
    {
        setup(diffusion, 0, 0, 0, kVignettedBlurBlendFactor);
        setup(intensity, 0, 0, 50, kVignettedBlurRadius);
        // Visual 0..100 is laid over logic 0..200, so one step of this slider is two logic units
        // and visual 50 is logic 100. Odd logic values have no position of their own, which is why
        // the tests use even ones for the radius.
        setup(radius, 50, 0, 200, kVignettedBlurVignetteSize);
        helper.addSlider(&diffusion, kVignetteMode, 0, 0);
        helper.addSlider(&diffusion, kSoftFocusMode, 50, 50);
        helper.addSlider(&intensity, kVignetteMode, 0, 0);
        helper.addSlider(&intensity, kSoftFocusMode, 0, 0);
        helper.addSlider(&radius, kVignetteMode, 100, 100);
        helper.addSlider(&radius, kSoftFocusMode, 0, 0);
        helper.resetToInitialValues();
    }

    static void setup(CIntegerSlider& slider, int initial, int logicFrom, int logicTo, const CCEDualString& key)
    {
        TSliderParams<int> params;
        params.visualFrom = 0;
        params.visualTo = 100;
        params.defaultValue = initial;
        params.logicFrom = logicFrom;
        params.logicTo = logicTo;
        slider.sliderData().init(params);
        slider.setCEParameter(key);
    }

    // The user moves `slider` to the logic value; the panel tells the helper.
    void move(CIntegerSlider& slider, const QString& mode, int logicValue)
    {
        // Both steps are needed: this one changes only the slider, and without a panel nobody else
        // passes the new value on. Without the update after it, the next mode change would bring
        // back the older remembered value.
        slider.sliderData().setLogicValue(logicValue, true);
        helper.updateCurrentSliderValueFromSlider(mode, slider.boundKey().qString());
    }

    // What the sliders hold now, in the order diffusion, intensity, radius that every list of
    // three in these tests follows. It can differ from remembered(), which asks the helper's
    // memory for one mode.
    QList<int> shown()
    {
        return {diffusion.sliderData().getLogicValue(), intensity.sliderData().getLogicValue(),
                radius.sliderData().getLogicValue()};
    }

    QList<int> remembered(const QString& mode) const
    {
        // The last argument, -1, is a value no test expects, so an answer that merely hands it
        // back fails the comparison.
        return {helper.rememberedValue(mode, kDiffusionKey, -1), helper.rememberedValue(mode, kIntensityKey, -1),
                helper.rememberedValue(mode, kRadiusKey, -1)};
    }

    CIntegerSlider diffusion;
    CIntegerSlider intensity;
    CIntegerSlider radius;
    // Declared after the sliders whose addresses it is given, so it is destroyed before them.
    CBlurSpecialModeHelper helper;
};

// Takes the panel's state apart into its named entries. Both this and stateBytes() use
// QDataStream's default version, so a state can be read, changed and written back within one run.
// Bytes that cannot be read give an empty map.
QVariantMap stateEntries(const QByteArray& bytes)
{
    QVariantMap entries;
    QDataStream stream(bytes);
    stream >> entries;
    return entries;
}

QByteArray stateBytes(const QVariantMap& entries)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << entries;
    return bytes;
}

// The helper's block is a hash from mode plus key to value. Reading it as a hash lets the tests
// compare contents without depending on the order of the entries, which a QHash does not fix.
QHash<QString, int> blockValues(const QByteArray& bytes)
{
    QHash<QString, int> values;
    QDataStream stream(bytes);
    stream >> values;
    return values;
}

} // namespace

class TestSettingsPanelBlurModes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void eachModeGetsBackTheValuesItWasLeftWith();
    void theCurrentModeAgainTouchesNothing();
    void resetValuesFollowTheMode_data();
    void resetValuesFollowTheMode();
    void resetToInitialValuesLeavesTheSlidersAlone();
    void firstRegistrationStaysAndUnknownKeysChangeNothing();
    void blockHoldsSixNamedValuesIn426Bytes();
    void blockReadBack_data();
    void blockReadBack();
    void panelSendsTheModesValuesOnASwitch();
    void diffusionAtItsDefault_data();
    void diffusionAtItsDefault();
    void panelStateCarriesTheBlurMemory();
    void dictionaryFillsTheMemoryOfItsMode_data();
    void dictionaryFillsTheMemoryOfItsMode();
    void modeButtonsFollowTheIntensitySlider_data();
    void modeButtonsFollowTheIntensitySlider();

private:
    QovTest::CLogCapture m_log{QStringLiteral("tst_settingsPanelBlurModes")};
    // One panel shared by several tests, which Qt Test runs in the order of their declaration.
    // Values and modes left by one are still there in the next, so the tests put the mode control
    // into the mode they need and go back to vignette before they end.
    std::unique_ptr<CSettingsWidget> m_panel;
};

void TestSettingsPanelBlurModes::initTestCase()
{
    m_log.start();
    QOV_ztnv7::CStorageLocation::setDataDirectory(QDir::homePath() + QStringLiteral("/data"));
    // The panel gets no engine. What it would send is read from its signals through CSentRecorder,
    // and the log is already being captured when it is built.
    m_panel = std::make_unique<CSettingsWidget>(nullptr, nullptr);
}

void TestSettingsPanelBlurModes::eachModeGetsBackTheValuesItWasLeftWith()
{
    SBlurFixture blur;
    blur.helper.modeChanged(kVignetteMode);
    blur.move(blur.diffusion, kVignetteMode, 30);
    blur.move(blur.intensity, kVignetteMode, 20);
    blur.move(blur.radius, kVignetteMode, 160);

    blur.helper.modeChanged(kSoftFocusMode);
    // The first visit to soft focus shows its registered values, not the 30, 20 and 160 just left
    // behind in vignette.
    QCOMPARE(blur.shown(), QList<int>({50, 0, 0}));
    blur.move(blur.diffusion, kSoftFocusMode, 70);
    blur.move(blur.intensity, kSoftFocusMode, 10);

    blur.helper.modeChanged(kVignetteMode);
    QCOMPARE(blur.shown(), QList<int>({30, 20, 160}));
    blur.helper.modeChanged(kSoftFocusMode);
    QCOMPARE(blur.shown(), QList<int>({70, 10, 0}));
    // The edits made in soft focus must not have reached vignette's memory, even though both modes
    // share the same three sliders.
    QCOMPARE(blur.remembered(kVignetteMode), QList<int>({30, 20, 160}));
}

void TestSettingsPanelBlurModes::theCurrentModeAgainTouchesNothing()
{
    SBlurFixture blur;
    blur.helper.modeChanged(kSoftFocusMode);
    // The helper is not told of the 80, so its memory for soft focus still says 50. If choosing
    // the current mode again wrote the memory to the sliders, the 80 would be lost.
    blur.diffusion.sliderData().setLogicValue(80, false);
    QSignalSpy updated(&blur.diffusion, &COriginalSlider::valueUpdated);
    blur.helper.modeChanged(kSoftFocusMode);
    QCOMPARE(blur.diffusion.sliderData().getLogicValue(), 80);
    QCOMPARE(updated.count(), 0);
    blur.helper.modeChanged(kVignetteMode);
    QCOMPARE(blur.diffusion.sliderData().getLogicValue(), 0);
    // A real switch has to emit the signal. This proves that the spy is connected, so the zero
    // count before means silence and not a broken connection.
    QVERIFY(updated.count() > 0);
}

void TestSettingsPanelBlurModes::resetValuesFollowTheMode_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QList<int>>("defaults"); // logic values: diffusion, intensity, radius
    QTest::newRow("vignette") << kVignetteMode << QList<int>({0, 0, 100});
    QTest::newRow("soft focus") << kSoftFocusMode << QList<int>({50, 0, 0});
}

void TestSettingsPanelBlurModes::resetValuesFollowTheMode()
{
    QFETCH(QString, mode);
    QFETCH(QList<int>, defaults);
    SBlurFixture blur;
    // Start from the other mode, so that the switch to `mode` happens.
    blur.helper.modeChanged(mode == kVignetteMode ? kSoftFocusMode : kVignetteMode);
    blur.helper.modeChanged(mode);
    QList<CIntegerSlider*> sliders = {&blur.diffusion, &blur.intensity, &blur.radius};
    for (int i = 0; i < sliders.size(); ++i) {
        // Moves the slider off the expected value first, to 40 where 0 is expected and to 0
        // otherwise. Without that, a reset that does nothing would pass. 40 also fits the
        // intensity's range of 0..50 and is even, as the radius needs.
        sliders[i]->sliderData().setLogicValue(defaults[i] == 0 ? 40 : 0, false);
        sliders[i]->resetToDefault();
        QCOMPARE(sliders[i]->sliderData().getLogicValue(), defaults[i]);
    }
}

void TestSettingsPanelBlurModes::resetToInitialValuesLeavesTheSlidersAlone()
{
    SBlurFixture blur;
    blur.helper.modeChanged(kVignetteMode);
    blur.move(blur.diffusion, kVignetteMode, 30);
    blur.move(blur.radius, kVignetteMode, 20);
    // Writes to the memory of the mode that is not shown, so no slider moves. The reset has to
    // cover both modes, not just the current one.
    blur.helper.setCurrentSliderValue(kSoftFocusMode, kDiffusionKey, 90);
    blur.helper.resetToInitialValues();
    QCOMPARE(blur.remembered(kVignetteMode), QList<int>({0, 0, 100}));
    QCOMPARE(blur.remembered(kSoftFocusMode), QList<int>({50, 0, 0}));
    // The sliders keep 30, 0 and 20 although the memory now says 0, 0 and 100. The two agree again
    // only after a mode change or a further update, so a caller must not expect the reset to be
    // visible.
    QCOMPARE(blur.shown(), QList<int>({30, 0, 20}));
}

void TestSettingsPanelBlurModes::firstRegistrationStaysAndUnknownKeysChangeNothing()
{
    SBlurFixture blur;
    blur.helper.addSlider(&blur.diffusion, kVignetteMode, 7, 7);
    blur.helper.addSlider(nullptr, kVignetteMode, 7, 7);
    // No slider is registered under this key, so the value has to be dropped and must not add an
    // entry.
    blur.helper.setCurrentSliderValue(kVignetteMode, QStringLiteral("VignettedBlurRoundness"), 7);
    QCOMPARE(blur.remembered(kVignetteMode), QList<int>({0, 0, 100}));
    // A second entry of the slider would be written last and win.
    QCOMPARE(blockValues(blur.helper.toQByteArray()).value(QStringLiteral("VignetteVignettedBlurBlendFactor")), 0);
}

void TestSettingsPanelBlurModes::blockHoldsSixNamedValuesIn426Bytes()
{
    SBlurFixture blur;
    blur.helper.setCurrentSliderValue(kSoftFocusMode, kIntensityKey, 12);
    const QByteArray bytes = blur.helper.toQByteArray();
    // The size follows from the stream format: 4 bytes for the count, then for each entry 4 bytes
    // of string length, 2 per character and 4 for the int. The six names have 187 characters, so 4
    // + 6 * 8 + 2 * 187 = 426. Values do not change it; renaming a mode or key, or adding a
    // slider, does.
    QCOMPARE(bytes.size(), 426);
    const QHash<QString, int> expected = {{QStringLiteral("VignetteVignettedBlurBlendFactor"), 0},
                                          {QStringLiteral("VignetteVignettedBlurRadius"), 0},
                                          {QStringLiteral("VignetteVignettedBlurVignetteSize"), 100},
                                          {QStringLiteral("SoftFocusVignettedBlurBlendFactor"), 50},
                                          {QStringLiteral("SoftFocusVignettedBlurRadius"), 12},
                                          {QStringLiteral("SoftFocusVignettedBlurVignetteSize"), 0}};
    QCOMPARE(blockValues(bytes), expected);
}

void TestSettingsPanelBlurModes::blockReadBack_data()
{
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<QList<int>>("vignette");
    QTest::addColumn<QList<int>>("softFocus");
    const auto write = [](const QHash<QString, int>& values) {
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream << values;
        return bytes;
    };
    // Radius values even: its slider shows every second engine value.
    const QHash<QString, int> all = {{QStringLiteral("VignetteVignettedBlurBlendFactor"), 11},
                                     {QStringLiteral("VignetteVignettedBlurRadius"), 12},
                                     {QStringLiteral("VignetteVignettedBlurVignetteSize"), 14},
                                     {QStringLiteral("SoftFocusVignettedBlurBlendFactor"), 21},
                                     {QStringLiteral("SoftFocusVignettedBlurRadius"), 22},
                                     {QStringLiteral("SoftFocusVignettedBlurVignetteSize"), 24},
                                     {QStringLiteral("SoftFocusSomethingElse"), 99}};
    QHash<QString, int> lacking = all;
    lacking.remove(QStringLiteral("SoftFocusVignettedBlurRadius"));
    QTest::newRow("every value") << write(all) << QList<int>({11, 12, 14}) << QList<int>({21, 22, 24});
    // A value missing from the block reads as 0, not as the registered one. The same holds for the
    // rows below, where soft focus gets 0 for diffusion instead of 50 and vignette gets 0 for
    // radius instead of 100.
    QTest::newRow("one value missing") << write(lacking) << QList<int>({11, 12, 14}) << QList<int>({21, 0, 24});
    // 40 bytes end inside the first name whatever the order of the hash: the shortest name has 22
    // characters, which with the count and the length takes 52 bytes. No entry can be read whole,
    // so the result equals that of an empty block.
    QTest::newRow("truncated") << write(all).left(40) << QList<int>({0, 0, 0}) << QList<int>({0, 0, 0});
    QTest::newRow("empty") << QByteArray() << QList<int>({0, 0, 0}) << QList<int>({0, 0, 0});
}

void TestSettingsPanelBlurModes::blockReadBack()
{
    QFETCH(QByteArray, block);
    QFETCH(QList<int>, vignette);
    QFETCH(QList<int>, softFocus);
    SBlurFixture blur;
    blur.helper.modeChanged(kVignetteMode);
    // 5 occurs in none of the rows, so a slider written too early by fromQByteArray() would show.
    blur.diffusion.sliderData().setLogicValue(5, false);
    blur.helper.fromQByteArray(block);
    QCOMPARE(blur.remembered(kVignetteMode), vignette);
    QCOMPARE(blur.remembered(kSoftFocusMode), softFocus);
    // The sliders take the values at the next mode change, not before.
    QCOMPARE(blur.diffusion.sliderData().getLogicValue(), 5);
    blur.helper.modeChanged(kSoftFocusMode);
    QCOMPARE(blur.shown(), softFocus);
}

// Expects soft focus to hold its registered 50 and 0, so it has to run before any test that
// changes that mode on the shared panel. The tests declared earlier work on fixtures of their own.
void TestSettingsPanelBlurModes::panelSendsTheModesValuesOnASwitch()
{
    Ui_SettingsWidget& ui = *m_panel->ui();
    ui.softFocus->setValue(kVignetteMode, true);
    ui.blurVignettingRadius->sliderData().setLogicValue(160, true);
    // Created after the radius was set to 160, so that the list holds just what the switch sends.
    // The mode string alone is not enough: the engine also needs the values that belong to the new
    // mode.
    CSentRecorder recorder(m_panel.get());
    ui.softFocus->setValue(kSoftFocusMode, true);
    QVERIFY2(recorder.lines().contains(QStringLiteral("string VignettedBlurMode=SoftFocus")),
             qPrintable(recorder.lines().join('\n')));
    QVERIFY2(recorder.lines().contains(QStringLiteral("int VignettedBlurBlendFactor=50")),
             qPrintable(recorder.lines().join('\n')));
    QVERIFY2(recorder.lines().contains(QStringLiteral("int VignettedBlurVignetteSize=0")),
             qPrintable(recorder.lines().join('\n')));
    ui.blurVignettingDiffusion->sliderData().setLogicValue(65, true);

    // Clears the lines of the first switch and of the move to 65, so that the 160 found below must
    // come from the switch back.
    recorder.sent.clear();
    ui.softFocus->setValue(kVignetteMode, true);
    QVERIFY2(recorder.lines().contains(QStringLiteral("int VignettedBlurVignetteSize=160")),
             qPrintable(recorder.lines().join('\n')));
    QCOMPARE(ui.blurVignettingDiffusion->sliderData().getLogicValue(), 0);
    ui.softFocus->setValue(kSoftFocusMode, true);
    // Vignette showed 0 in between, so the 65 can only come from soft focus's memory.
    QCOMPARE(ui.blurVignettingDiffusion->sliderData().getLogicValue(), 65);
    ui.softFocus->setValue(kVignetteMode, true);
}

void TestSettingsPanelBlurModes::diffusionAtItsDefault_data()
{
    QTest::addColumn<bool>("softFocus");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("unexpected");
    // The same action gives opposite messages. In soft focus the reset value is 50 and has to be
    // sent as a number; in vignette it is 0 and the key is taken out instead. Treating every
    // slider at its reset value as a key to remove would lose the 50.
    QTest::newRow("soft focus sends 50") << true << QStringLiteral("int VignettedBlurBlendFactor=50")
                                         << QStringLiteral("remove VignettedBlurBlendFactor=");
    QTest::newRow("vignette removes the key") << false << QStringLiteral("remove VignettedBlurBlendFactor=")
                                              << QStringLiteral("int VignettedBlurBlendFactor=50");
}

void TestSettingsPanelBlurModes::diffusionAtItsDefault()
{
    QFETCH(bool, softFocus);
    QFETCH(QString, expected);
    QFETCH(QString, unexpected);
    Ui_SettingsWidget& ui = *m_panel->ui();
    if (softFocus)
        ui.softFocus->setValue(kSoftFocusMode, true);
    else
        ui.softFocus->setValue(kVignetteMode, true);
    CIntegerSlider* diffusion = ui.blurVignettingDiffusion;
    // Moved away from the reset value before the recorder exists, so the reset is a real change
    // and the 80 is not among the recorded lines.
    diffusion->sliderData().setLogicValue(80, true);
    CSentRecorder recorder(m_panel.get());
    diffusion->resetToDefault();
    // The panel answers to this signal, which is emitted by hand here in place of a user's action
    // on the slider.
    emit diffusion->valueChangedManually(diffusion->getCEParameter(), QString());
    QVERIFY2(recorder.lines().contains(expected), qPrintable(recorder.lines().join('\n')));
    // Finding the right line is not enough: a removal sent along with the 50, or a 50 along with
    // the removal, would contradict it.
    QVERIFY2(!recorder.lines().contains(unexpected), qPrintable(recorder.lines().join('\n')));
    ui.softFocus->setValue(kVignetteMode, true);
}

void TestSettingsPanelBlurModes::panelStateCarriesTheBlurMemory()
{
    Ui_SettingsWidget& ui = *m_panel->ui();
    ui.softFocus->setValue(kSoftFocusMode, true);
    ui.blurVignettingIntensity->sliderData().setLogicValue(30, true);
    // Leaves soft focus before the state is taken. The 30 is then no longer on the slider and can
    // travel only in the blur memory.
    ui.softFocus->setValue(kVignetteMode, true);
    const QByteArray state = m_panel->serializeExclusive();
    const QVariantMap entries = stateEntries(state);
    QCOMPARE(entries.value(QStringLiteral("blurModeHelper")).toByteArray().size(), 426);

    CSettingsWidget other(nullptr, nullptr);
    other.deserializeExclusive(state);
    // Reads the memory before the new panel switches modes, then checks that the switch brings the
    // same value to its slider. A failure in the first check points to the stored state, one in
    // the second to the mode change.
    QCOMPARE(other.blurModeHelper().rememberedValue(kSoftFocusMode, kIntensityKey, -1), 30);
    other.ui()->softFocus->setValue(kSoftFocusMode, true);
    QCOMPARE(other.ui()->blurVignettingIntensity->sliderData().getLogicValue(), 30);

    // A state without the memory is told in the log; the memory starts over.
    QVariantMap withoutMemory = entries;
    withoutMemory.remove(QStringLiteral("blurModeHelper"));
    // Puts the lines logged so far behind us, so that the count below covers only the next call.
    m_log.newLines();
    other.deserializeExclusive(stateBytes(withoutMemory));
    QCOMPARE(m_log.countNew(QStringLiteral("deserializeExclusive")), 1);
    m_log.newLines();
    // A complete state has to log nothing. This shows that the message tells of the missing entry
    // and is not written on every call.
    other.deserializeExclusive(state);
    QCOMPARE(m_log.countNew(QStringLiteral("deserializeExclusive")), 0);
}

void TestSettingsPanelBlurModes::dictionaryFillsTheMemoryOfItsMode_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QList<int>>("vignette");
    QTest::addColumn<QList<int>>("softFocus");
    // The dictionary holds diffusion 35, intensity 20, radius 40.
    QTest::newRow("vignette") << kVignetteMode << QList<int>({35, 20, 40}) << QList<int>({50, 0, -2});
    // Diffusion and intensity go to soft focus, while the dictionary's radius of 40 is left out
    // and the mark stays. Vignette keeps its registered values.
    QTest::newRow("soft focus") << kSoftFocusMode << QList<int>({0, 0, 100}) << QList<int>({35, 20, -2});
}

void TestSettingsPanelBlurModes::dictionaryFillsTheMemoryOfItsMode()
{
    QFETCH(QString, mode);
    QFETCH(QList<int>, vignette);
    QFETCH(QList<int>, softFocus);
    // A panel of its own, since the expected values for the untouched mode are the registered ones
    // and the shared panel has been changed by earlier tests.
    CSettingsWidget panel(nullptr, nullptr);
    // Soft focus's radius is not taken from a dictionary: a mark shows that
    // it stays what it was.
    QByteArray marked;
    {
        // Starts from the panel's own block and changes one entry, because an entry left out would
        // be read as 0. The -2 lies outside the slider's range and differs from both the
        // dictionary's 40 and the -1 passed to rememberedValue(), so it cannot be mistaken for any
        // of them.
        QHash<QString, int> values = blockValues(panel.blurModeHelper().toQByteArray());
        values.insert(QStringLiteral("SoftFocusVignettedBlurVignetteSize"), -2);
        QDataStream stream(&marked, QIODevice::WriteOnly);
        stream << values;
    }
    // The rest of the state is kept as the panel wrote it, and the marked block goes in by the
    // same way as a saved one.
    QVariantMap state = stateEntries(panel.serializeExclusive());
    state.insert(QStringLiteral("blurModeHelper"), marked);
    panel.deserializeExclusive(stateBytes(state));

    Qov::Dictionary dictionary;
    dictionary.SetValueForKey("VignettedBlurMode", Qov::Value(mode.toStdString()));
    dictionary.SetValueForKey("VignettedBlurBlendFactor", Qov::Value(35));
    dictionary.SetValueForKey("VignettedBlurRadius", Qov::Value(20));
    dictionary.SetValueForKey("VignettedBlurVignetteSize", Qov::Value(40));
    panel.setupControlsAndNoEmitSignals(dictionary);
    const CBlurSpecialModeHelper& helper = panel.blurModeHelper();
    QCOMPARE(QList<int>({helper.rememberedValue(kVignetteMode, kDiffusionKey, -1),
                         helper.rememberedValue(kVignetteMode, kIntensityKey, -1),
                         helper.rememberedValue(kVignetteMode, kRadiusKey, -1)}),
             vignette);
    QCOMPARE(QList<int>({helper.rememberedValue(kSoftFocusMode, kDiffusionKey, -1),
                         helper.rememberedValue(kSoftFocusMode, kIntensityKey, -1),
                         helper.rememberedValue(kSoftFocusMode, kRadiusKey, -1)}),
             softFocus);
}

void TestSettingsPanelBlurModes::modeButtonsFollowTheIntensitySlider_data()
{
    QTest::addColumn<int>("panelWidth");
    QTest::newRow("smallest panel") << 459;
    QTest::newRow("widest panel") << 648;
}

// Shown with the blur palette unfolded, each mode button is at least as wide
// as the intensity slider right of its groove's centre, at every panel width.
void TestSettingsPanelBlurModes::modeButtonsFollowTheIntensitySlider()
{
    QFETCH(int, panelWidth);
    Ui_SettingsWidget& ui = *m_panel->ui();
    // Unfolds the palette first: while it is folded its slider is not visible, and the wait below
    // would run out.
    ui.blurVignetingGroup->setChecked(true);
    m_panel->resize(panelWidth, 900);
    m_panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_panel.get()));
    const CIntegerSlider& slider = *ui.blurVignettingIntensity;
    const QWidget* groove = slider.innerSlider();
    // Retries until the slider is visible and has a width, since showing and laying out the panel
    // takes several turns of the event loop. The events still waiting are then handled before
    // anything is measured.
    QTRY_VERIFY(slider.isVisible() && slider.width() > 0);
    QCoreApplication::processEvents();
    // The slider's width less the position of the groove's centre. With a slider 300 wide and a
    // groove 200 wide at x 40, the centre is at 140 and 160 pixels remain, so the buttons need at
    // least 160. If only 80 remained, the limit of 100 would apply.
    const int rightOfCentre = slider.width() - groove->width() / 2 - groove->x();
    // The buttons never get narrower than 100 pixels.
    const int least = std::max(100, rightOfCentre);
    for (const QToolButton* button : {ui.softFocus->firstButton(), ui.softFocus->secondButton()}) {
        // The minimum has to match exactly, which shows that it was set from the slider's
        // geometry. The real width may be larger, as a layout can stretch a button beyond its
        // minimum.
        QCOMPARE(button->minimumWidth(), least);
        QVERIFY2(button->width() >= least, qPrintable(QStringLiteral("%1 < %2").arg(button->width()).arg(least)));
    }
}

QOV_TEST_MAIN(TestSettingsPanelBlurModes)
#include "tst_settingsPanelBlurModes.moc"
