// White balance of a RAW picture on the real document engine: the camera's
// presets (As Shot as the sliders' defaults, "ManualTemp" once the user
// moves a slider or picks a colour on the picture) and the picker buttons.

#include <qovTestSupport.h>

#include "sentRecorder.h"
#include <programWindow.h>

#include <settingWidget/colorPickerHost.h>

#include <keys/correctionEngineKeys.h>
#include <treeCombo/treeComboBox.h>

#include <Qov/Color.h>
#include <Qov/ColorSpace.h>

using namespace PanelTest;
using namespace CorrectionEngineKeys;

namespace {

// Runs a RAW picture's white balance controls against the camera presets the engine reports. The
// presets are copied once at the start and serve as the expected values throughout. Cases that
// touch the panel reset it and then call updateWhiteBalancePresets(), which fills the combo and
// shows As Shot. From there they change a preset, a slider, a picked point or a picker button, and
// compare the sliders, the sent values and, after settle(), the engine. The host recorder notes
// requests for luminosity picking, which these pickers must not switch on.
class CPickerHostRecorder : public IColorPickerHost
{
public:
    void setLuminosityPicking(bool active) override { rangeRequests.append(active); }
    QList<bool> rangeRequests;
};

// The last value sent for `key` of `kind`; invalid when none was.
QVariant lastSent(const CSentRecorder& recorder, const QString& kind, const CCEDualString& key)
{
    // Walks back from the newest entry so that the first match is the latest. The index is signed
    // because the loop ends at -1, which is also where it starts when nothing was sent.
    for (qsizetype i = recorder.sent.size() - 1; i >= 0; --i) {
        const SSent& s = recorder.sent.at(i);
        if (s.kind == kind && s.key == key.qString())
            return s.value;
    }
    return QVariant();
}

} // namespace

class TestSettingsPanelWhiteBalance : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void asShotValuesBecomeTheDefaultsAndGoOut();
    void everyCameraPresetSetsBothSliders();
    void tintAwayMakesManualAndBackMakesAsShot();
    void rawPickFillsManualTemp();
    void pickersReachTheHostAndPaletteOffReleasesThem();
    void cleanupTestCase();

private:
    CSettingsWidget& panel() { return *m_session.panel; }
    Ui_SettingsWidget& ui() { return *m_session.panel->ui(); }
    const Qov::Metadata::WhiteBalanceEntry& preset(const char* name) const;

    QovTest::CProgramSession m_session;
    std::vector<Qov::Metadata::WhiteBalanceEntry> m_presets;
};

void TestSettingsPanelWhiteBalance::initTestCase()
{
    m_session.startPanel("canon_eos_6d_linear.dng");
    m_presets = m_session.engine->getWhiteBalancePresets();
    // A failure in initTestCase() makes Qt Test skip the other cases, so they can take the presets
    // for granted.
    QVERIFY2(m_presets.size() >= 3, "the camera's presets besides As Shot and ManualTemp");
}

void TestSettingsPanelWhiteBalance::cleanupTestCase()
{
    m_session.stop();
}

// Returns a reference into m_presets, which stays valid because the list is not changed after
// initTestCase().
const Qov::Metadata::WhiteBalanceEntry& TestSettingsPanelWhiteBalance::preset(const char* name) const
{
    for (const auto& entry : m_presets) {
        if (entry.name == name)
            return entry;
    }
    // Static, so that a reference can still be returned when no preset has the name.
    static const Qov::Metadata::WhiteBalanceEntry none;
    return none;
}

void TestSettingsPanelWhiteBalance::asShotValuesBecomeTheDefaultsAndGoOut()
{
    m_session.resetPanel();
    // Switched on beforehand, so the check further down shows that refreshing the presets switches
    // the palette off.
    ui().whiteBalanceRawGroup->setEnableButtonPressed(true);
    CSentRecorder recorder(&panel());
    panel().updateWhiteBalancePresets();
    const auto& asShot = preset("AsShot");
    QCOMPARE(ui().whiteBalancePresetRaw->getValue(), kAsShot.qString());
    // The sliders hold whole numbers, so the engine's value is rounded: 5123.6 would be shown as
    // 5124.
    QCOMPARE(ui().whiteBalanceTemperatureRaw->getValue().toInt(), qRound(asShot.temperature));
    QCOMPARE(ui().whiteBalanceTintRaw->getValue().toInt(), qRound(asShot.tint));
    // Unchanged although the values moved: the defaults moved with them.
    QVERIFY(!ui().whiteBalanceTemperatureRaw->isChanged());
    QVERIFY(!ui().whiteBalanceTintRaw->isChanged());
    // Exactly two lines, temperature before tint. The preset itself is not sent, although the
    // combo now shows As Shot.
    QCOMPARE(recorder.lines(),
             QStringList({QStringLiteral("int WhiteBalanceRawTemperature=%1").arg(qRound(asShot.temperature)),
                          QStringLiteral("int WhiteBalanceRawTint=%1").arg(qRound(asShot.tint))}));
    QVERIFY(!ui().whiteBalanceRawGroup->isEnableButtonPressed());
    // The combo lists the camera's presets in the engine's order.
    QAbstractItemModel* model = ui().whiteBalancePresetRaw->treeComboBox()->model();
    QCOMPARE(model->rowCount(), static_cast<int>(m_presets.size()));
    for (int row = 0; row < model->rowCount(); ++row)
        QCOMPARE(model->index(row, 0).data(CTreeComboBoxWrapper::kValueRole).toString().toStdString(),
                 m_presets.at(static_cast<size_t>(row)).name);
}

void TestSettingsPanelWhiteBalance::everyCameraPresetSetsBothSliders()
{
    m_session.resetPanel();
    panel().updateWhiteBalancePresets();
    // From the last entry back, so that each entry differs from the one shown.
    for (auto it = m_presets.rbegin(); it != m_presets.rend(); ++it) {
        const auto& entry = *it;
        const QString name = QString::fromStdString(entry.name);
        // A new recorder for each preset, so lastSent() cannot find a value left from the previous
        // pass.
        CSentRecorder recorder(&panel());
        ui().whiteBalancePresetRaw->setValue(name, true);
        QCOMPARE(ui().whiteBalanceTemperatureRaw->getValue().toInt(), qRound(entry.temperature));
        QCOMPARE(ui().whiteBalanceTintRaw->getValue().toInt(), qRound(entry.tint));
        QCOMPARE(lastSent(recorder, "int", kWhiteBalanceRawTemperature).toInt(), qRound(entry.temperature));
        QCOMPARE(lastSent(recorder, "int", kWhiteBalanceRawTint).toInt(), qRound(entry.tint));
        QCOMPARE(lastSent(recorder, "string", kWhiteBalanceRawPreset).toString(), name);
    }
}

void TestSettingsPanelWhiteBalance::tintAwayMakesManualAndBackMakesAsShot()
{
    m_session.resetPanel();
    panel().updateWhiteBalancePresets();
    CIntegerSlider* tint = ui().whiteBalanceTintRaw;
    // Read from the slider after the refresh, so it is the rounded As Shot tint that the way back
    // has to hit.
    const int asShotTint = tint->visualValue();
    {
        CSentRecorder recorder(&panel());
        tint->setVisualValue(asShotTint + 20, true);
        QCOMPARE(ui().whiteBalancePresetRaw->getValue(), kManualTemp.qString());
        // The preset goes out before the tint. Starting from a tint of 10, the lines would be
        // ManualTemp and then 30.
        QCOMPARE(recorder.lines(), QStringList({QStringLiteral("string WhiteBalanceRawPreset=ManualTemp"),
                                                QStringLiteral("int WhiteBalanceRawTint=%1").arg(asShotTint + 20)}));
    }
    m_session.settle();
    QCOMPARE(QString::fromStdString(m_session.engineValue("WhiteBalanceRawPreset").AsString()), kManualTemp.qString());
    QCOMPARE(m_session.engineValue("WhiteBalanceRawTint").AsInt(), asShotTint + 20);
    {
        CSentRecorder recorder(&panel());
        // The temperature was not touched, so restoring the tint brings both sliders back to As
        // Shot, and the preset follows.
        tint->setVisualValue(asShotTint, true);
        QCOMPARE(ui().whiteBalancePresetRaw->getValue(), kAsShot.qString());
        QCOMPARE(lastSent(recorder, "string", kWhiteBalanceRawPreset).toString(), kAsShot.qString());
    }
    m_session.settle();
    const Qov::Value preset = m_session.engineValue("WhiteBalanceRawPreset");
    // Either answer means As Shot: the engine may hold the preset by name or hold no value for it.
    QVERIFY(!preset.IsValid() || preset.AsString() == kAsShot.stdString());
    QCOMPARE(m_session.engineValue("WhiteBalanceRawTint").AsInt(), asShotTint);
}

void TestSettingsPanelWhiteBalance::rawPickFillsManualTemp()
{
    m_session.resetPanel();
    panel().updateWhiteBalancePresets();
    const QSize size = m_session.engine->getOriginalImageSize();
    QVERIFY(size.isValid());
    // Points are given in pixels of the original image, as fractions of its size, so they lie
    // inside it whatever its dimensions.
    const QPointF first(size.width() * 0.3, size.height() * 0.4);
    const QPointF second(size.width() * 0.7, size.height() * 0.6);
    // Takes the same steps through the engine to get the expected balance: the colour at the
    // point, a colour object from its first three components, then the balance for it. The result
    // can be empty, hence the check below.
    const auto expectedFor = [this](const QPointF& point) {
        const Qov::ValueArray picked = m_session.engine->getColorAtPoint(point);
        auto* space = new Qov::ColorSpace();
        const Qov::Color color(space, static_cast<float>(picked[0].AsDouble()),
                               static_cast<float>(picked[1].AsDouble()), static_cast<float>(picked[2].AsDouble()));
        // Gives up this function's hold on the space it created; the pointer is not used again.
        space->Release();
        return m_session.engine->getWhiteBalanceFromColor(color);
    };
    const auto firstBalance = expectedFor(first);
    const auto secondBalance = expectedFor(second);
    QVERIFY(firstBalance && secondBalance);
    // With equal balances the second pick would leave the sliders where they are and prove
    // nothing. One differing value is enough.
    QVERIFY2(qRound(firstBalance->temperature) != qRound(secondBalance->temperature)
                 || qRound(firstBalance->tint) != qRound(secondBalance->tint),
             "the two points must give different balances");

    // While As Shot is shown, a pick selects "ManualTemp".
    ui().whiteBalanceRawGroup->setEnableButtonPressed(false);
    CSentRecorder recorder(&panel());
    panel().onWhiteBalanceColorPicked(first);
    QCOMPARE(ui().whiteBalancePresetRaw->getValue(), kManualTemp.qString());
    QCOMPARE(ui().whiteBalanceTemperatureRaw->getValue().toInt(), qRound(firstBalance->temperature));
    QCOMPARE(ui().whiteBalanceTintRaw->getValue().toInt(), qRound(firstBalance->tint));
    QCOMPARE(lastSent(recorder, "string", kWhiteBalanceRawPreset).toString(), kManualTemp.qString());
    QVERIFY(ui().whiteBalanceRawGroup->isEnableButtonPressed());

    // While "ManualTemp" is shown, a pick sends both new values and switches
    // the palette on.
    ui().whiteBalanceRawGroup->setEnableButtonPressed(false);
    // Drops the lines of the first pick, since the comparison below is with the complete list.
    recorder.sent.clear();
    panel().onWhiteBalanceColorPicked(second);
    const QStringList expectedLines = {
        QStringLiteral("int WhiteBalanceRawTemperature=%1").arg(qRound(secondBalance->temperature)),
        QStringLiteral("int WhiteBalanceRawTint=%1").arg(qRound(secondBalance->tint))};
    // No preset line is expected, because ManualTemp is already the one shown.
    QCOMPARE(recorder.lines(), expectedLines);
    QVERIFY(ui().whiteBalanceRawGroup->isEnableButtonPressed());
    // The camera's own presets are left as they were.
    ui().whiteBalancePresetRaw->setValue(kAsShot.qString(), true);
    // The expected value comes from the copy made at the start, so a pick that had overwritten As
    // Shot would be caught.
    QCOMPARE(ui().whiteBalanceTemperatureRaw->getValue().toInt(), qRound(preset("AsShot").temperature));
}

void TestSettingsPanelWhiteBalance::pickersReachTheHostAndPaletteOffReleasesThem()
{
    m_session.resetPanel();
    panel().updateWhiteBalancePresets();
    // Lives on this function's stack, so the panel has to let go of it before the end.
    CPickerHostRecorder host;
    panel().setColorPickerHost(&host);
    QSignalSpy clicked(&panel(), &CSettingsWidget::whiteBalanceColorPickerClicked);
    ui().whiteBalanceRawGroup->setEnableButtonPressed(true);
    ui().whiteBalanceRawGroup->setChecked(true); // unfolded: its controls are enabled
    ui().whiteBalanceColorPickerRaw->clickButton();
    QVERIFY(ui().whiteBalanceColorPickerRaw->isButtonChecked());
    // One click gives one signal, and its argument tells whether picking starts or stops.
    QCOMPARE(clicked.size(), 1);
    QCOMPARE(clicked.last().at(0).toBool(), true);
    // Switching the palette off by its button releases the picker.
    ui().whiteBalanceRawGroup->pressEnableButton(false);
    QVERIFY(!ui().whiteBalanceColorPickerRaw->isButtonChecked());
    QCOMPARE(clicked.size(), 2);
    QCOMPARE(clicked.last().at(0).toBool(), false);
    // Stopping the picking from outside releases a pressed picker too.
    ui().whiteBalanceColorPickerRaw->clickButton();
    panel().stopColorPicking();
    QVERIFY(!ui().whiteBalanceColorPickerRaw->isButtonChecked());
    QCOMPARE(clicked.last().at(0).toBool(), false);
    // The white-balance pickers never switch the mask range's picking on.
    QVERIFY(!host.rangeRequests.contains(true));
    panel().setColorPickerHost(nullptr);
}

QOV_TEST_MAIN(TestSettingsPanelWhiteBalance)
#include "tst_settingsPanelWhiteBalance.moc"
