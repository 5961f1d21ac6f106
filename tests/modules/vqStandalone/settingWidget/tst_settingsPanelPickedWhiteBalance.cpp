// White balance picked on an RGB picture, on the real document engine: the
// picked colour goes to the engine, a temperature move replaces it, a mode
// switch sends it again and a preset forgets it.

#include <qovTestSupport.h>

#include "sentRecorder.h"
#include <programWindow.h>

#include <keys/correctionEngineKeys.h>

using namespace PanelTest;

// Picks a colour at an image point through onWhiteBalanceColorPicked and looks at both ends: the
// lines the panel sends, and the value the engine holds once settle has been called. One session
// with one open photo serves all three tests, and each calls resetPanel first so that it does not
// build on the previous pick.
class TestSettingsPanelPickedWhiteBalance : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_session.startPanel("canon_eos_6d_adobergb_small.jpg"); }
    void cleanupTestCase() { m_session.stop(); }
    void rgbPickIsSentAndReplacedByTheTemperature();
    void modeSwitchSendsThePickedColourAgain();
    void presetForgetsThePickedColour();

private:
    CSettingsWidget& panel() { return *m_session.panel; }
    Ui_SettingsWidget& ui() { return *m_session.panel->ui(); }

    QovTest::CProgramSession m_session;
};

void TestSettingsPanelPickedWhiteBalance::rgbPickIsSentAndReplacedByTheTemperature()
{
    m_session.resetPanel();
    // With the switch off beforehand, finding it pressed later shows that the pick turned it on.
    ui().whiteBalanceRGBGroup->setEnableButtonPressed(false);
    const QSize size = m_session.engine->getOriginalImageSize();
    const QPointF point(size.width() / 2.0, size.height() / 2.0);
    const Qov::ValueArray expected = m_session.engine->getColorAtPoint(point);
    QCOMPARE(expected.Count(), 3);
    Qov::ValueArray sentArray;
    const QObject listening; // the connection ends with this test
    // The recorder's line for an array ends after the equals sign, so the colour itself is caught
    // here. sentArray is declared before the context object and therefore outlives the connection
    // that writes to it.
    connect(&panel(), &CSettingsWidget::propertyPEValueArrayChanged, &listening,
            [&sentArray](const std::string&, const Qov::ValueArray& array) { sentArray = array; });
    CSentRecorder recorder(&panel());
    panel().onWhiteBalanceColorPicked(point);
    QCOMPARE(recorder.lines(), QStringList({QStringLiteral("array WhiteBalanceRGBColor=")}));
    QVERIFY(sentArray == expected);
    QVERIFY(ui().whiteBalanceRGBGroup->isEnableButtonPressed());
    m_session.settle();
    QVERIFY(m_session.engineValue("WhiteBalanceRGBColor").IsValid());

    // The next comparison covers the whole list, so the lines of the pick are dropped first.
    recorder.sent.clear();
    ui().whiteBalanceTemperatureRGB->setVisualValue(6000, true);
    QCOMPARE(recorder.lines(), QStringList({QStringLiteral("int WhiteBalanceRGBTemperature=6000"),
                                            QStringLiteral("remove WhiteBalanceRGBColor=")}));
    m_session.settle();
    QVERIFY(!m_session.engineValue("WhiteBalanceRGBColor").IsValid());
}

void TestSettingsPanelPickedWhiteBalance::modeSwitchSendsThePickedColourAgain()
{
    m_session.resetPanel();
    const QSize size = m_session.engine->getOriginalImageSize();
    panel().onWhiteBalanceColorPicked(QPointF(size.width() / 3.0, size.height() / 3.0));
    for (const bool color : {false, true}) {
        CSentRecorder recorder(&panel());
        panel().switchToColorTabAndApplyControls(color);
        QVERIFY(recorder.lines().contains(QStringLiteral("array WhiteBalanceRGBColor=")));
        // The colour must follow the clear line of the same switch, and the engine check below
        // confirms that it is still held afterwards.
        QVERIFY(recorder.lines().indexOf(QStringLiteral("array WhiteBalanceRGBColor="))
                > recorder.lines().indexOf(QStringLiteral("clear =false")));
        m_session.settle();
        QVERIFY(m_session.engineValue("WhiteBalanceRGBColor").IsValid());
    }
}

void TestSettingsPanelPickedWhiteBalance::presetForgetsThePickedColour()
{
    m_session.resetPanel();
    const QSize size = m_session.engine->getOriginalImageSize();
    panel().onWhiteBalanceColorPicked(QPointF(size.width() / 3.0, size.height() / 3.0));
    panel().setPreset(QStringLiteral("default"));
    CSentRecorder recorder(&panel());
    // A mode switch sends a remembered pick again, so it serves as the probe here: no array line
    // means the preset made the panel forget the colour.
    panel().switchToColorTabAndApplyControls(false);
    QVERIFY(!recorder.lines().contains(QStringLiteral("array WhiteBalanceRGBColor=")));
}

QOV_TEST_MAIN(TestSettingsPanelPickedWhiteBalance)
#include "tst_settingsPanelPickedWhiteBalance.moc"
