// "Reset to default" on the real document engine: every control back to the
// base preset, colour mode and the blur palette's memory forgotten, the
// palettes' switches showing what is still used, as one undo step that
// brings everything back. "Reset HSL" does the same for the HSL palettes
// alone.

#include <programWindow.h>

#include <settingWidget/BlurSpecialModeHelper.h>

#include <undo/UndoController.h>


namespace {

// As a drag ends: the value goes out, then the manual change.
void moveSlider(CSlider* slider, int position)
{
    slider->setVisualValue(position, true);
    emit slider->valueChangedManually(slider->getCEParameter(), QString());
}

} // namespace

class TestSettingsPanelReset : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void resetAllIsOneStepBackToColourDefaults();
    void resetHslIsOneStepForTheHslKeysAlone();

private:
    CSettingsWidget& panel() { return *m_session.panel; }
    Ui_SettingsWidget& ui() { return *m_session.panel->ui(); }

    QovTest::CProgramSession m_session;
};

void TestSettingsPanelReset::initTestCase()
{
    m_session.startPanel("canon_eos_6d_adobergb_small.jpg");
}

void TestSettingsPanelReset::cleanupTestCase()
{
    m_session.stop();
}

void TestSettingsPanelReset::resetAllIsOneStepBackToColourDefaults()
{
    m_session.resetPanel();
    CUndoController& undo = CUndoController::instance();
    moveSlider(ui().brightnessSlider, 10);
    QVERIFY(ui().lightGroup->isEnableButtonPressed());
    panel().switchToColorTabAndApplyControls(false);
    ui().softFocus->setValue(QStringLiteral("SoftFocus"), true);
    moveSlider(ui().blurVignettingIntensity, 60);
    const int steps = undo.count();
    QSignalSpy wasReset(&panel(), &CSettingsWidget::settingsWasReset);

    panel().resetAll();
    QCOMPARE(undo.count(), steps + 1);
    QCOMPARE(undo.lastActionText(), QStringLiteral("Reset to default"));
    QCOMPARE(wasReset.count(), 1);
    QVERIFY(panel().isColorTab());
    QVERIFY(!ui().brightnessSlider->isChanged());
    QCOMPARE(m_session.engineValue("ExposureBias").AsDouble(), 0.0);
    // Nothing of LIGHT is used any more: its switch shows that.
    QVERIFY(!ui().lightGroup->isEnableButtonPressed());
    // The base preset names the blur mode: the button follows it.
    QCOMPARE(ui().softFocus->getValue(), QStringLiteral("Vignette"));
    // The soft-focus intensity left before the reset is forgotten.
    QCOMPARE(panel().blurModeHelper().rememberedValue(QStringLiteral("SoftFocus"),
                                                      QStringLiteral("VignettedBlurRadius"), -1),
             0);

    undo.undo();
    QVERIFY(!panel().isColorTab());
    QCOMPARE(m_session.engineValue("ExposureBias").AsDouble(), 1.0);
}

void TestSettingsPanelReset::resetHslIsOneStepForTheHslKeysAlone()
{
    m_session.resetPanel();
    CUndoController& undo = CUndoController::instance();
    moveSlider(ui().HSL_hueSliderMaster, 30);
    moveSlider(ui().HSL_saturationSliderBlue, -40);
    moveSlider(ui().HSL_lightnessSliderPurple, 25);
    moveSlider(ui().brightnessSlider, 10);
    for (GroupBox* palette : {ui().Hue_Group, ui().Saturation_Group, ui().Lightness_Group})
        QVERIFY2(palette->isEnableButtonPressed(), qPrintable(palette->objectName()));
    const int steps = undo.count();

    panel().resetHsl();
    QCOMPARE(undo.count(), steps + 1);
    QCOMPARE(undo.lastActionText(), QStringLiteral("Reset HSL"));
    for (GroupBox* palette : {ui().Hue_Group, ui().Saturation_Group, ui().Lightness_Group}) {
        QVERIFY2(!palette->isEnableButtonPressed(), qPrintable(palette->objectName()));
        for (const CSlider* slider : palette->findChildren<CSlider*>())
            QVERIFY2(!slider->isChanged(), qPrintable(slider->objectName()));
    }
    // The keys left the engine; the rest of the correction stays.
    const Qov::Dictionary parameters = m_session.engine->getCurrentParameters();
    for (const char* key : {"HSLMasterHue", "HSLBlueSaturation", "HSLPurpleLuminance"})
        QVERIFY2(!parameters.GetValueForKey(key).IsValid(), key);
    QCOMPARE(m_session.engineValue("ExposureBias").AsDouble(), 1.0);
    QVERIFY(ui().brightnessSlider->isChanged());

    undo.undo();
    QCOMPARE(ui().HSL_hueSliderMaster->visualValue(), 30);
    QCOMPARE(ui().HSL_saturationSliderBlue->visualValue(), -40);
    QCOMPARE(m_session.engineValue("HSLPurpleLuminance").AsInt(), 25);
}

QOV_TEST_MAIN(TestSettingsPanelReset)
#include "tst_settingsPanelReset.moc"
