// Creative vignetting and blur on the real document engine: the shape
// sliders show for a non-zero intensity and, for blur, per mode; the centre
// buttons start and end the on-canvas tools through the tool host.

#include <qovTestSupport.h>

#include <programWindow.h>

#include <keys/correctionEngineKeys.h>
#include <settingWidget/panelServices.h>

using namespace CorrectionEngineKeys;

namespace {

// Stands in for the window's tools: it logs each start and apply in order and remembers which tool
// is open. The tests create it as a local and set the panel's host back to null before it goes out
// of scope.
class CToolHostRecorder : public ICorrectionToolHost
{
public:
    void startTool(ETool tool) override
    {
        // Logged with the enumerator's number, so expected entries are built from ETool values and
        // stay right if the enum is reordered.
        calls << QStringLiteral("start %1").arg(static_cast<int>(tool));
        current = tool;
    }
    void applyCurrentTool() override
    {
        // Logged even when no tool is open, so that a needless apply shows up in the list of
        // calls.
        calls << QStringLiteral("apply");
        current = ETool::None;
    }
    ETool currentTool() const override { return current; }

    QStringList calls;
    ETool current = ETool::None;
};

} // namespace

// The document session is started once for the whole class, while the panel is reset before each
// test. Qt Test calls init() for each data row too, so rows do not build on each other.
class TestSettingsPanelLensTools : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_session.startPanel("canon_eos_6d_adobergb_small.jpg"); }
    void cleanupTestCase() { m_session.stop(); }
    void init() { m_session.resetPanel(); }
    void vignettingShapeShowsForAnIntensity_data();
    void vignettingShapeShowsForAnIntensity();
    void blurSlidersFollowModeAndIntensity_data();
    void blurSlidersFollowModeAndIntensity();
    void softFocusAppliesAnOpenBlurTool();
    void centreButtonsStartAndEndTheTools();

private:
    CSettingsWidget& panel() { return *m_session.panel; }
    Ui_SettingsWidget& ui() { return *m_session.panel->ui(); }
    // Relative to the panel, so the answer does not depend on whether the window is on screen.
    bool shown(QWidget* widget) { return widget->isVisibleTo(&panel()); }

    QovTest::CProgramSession m_session;
};

void TestSettingsPanelLensTools::vignettingShapeShowsForAnIntensity_data()
{
    QTest::addColumn<int>("intensity");
    QTest::addColumn<bool>("shapeShown");
    QTest::newRow("none") << 0 << false;
    QTest::newRow("darker corners") << 40 << true;
    // A negative value counts as an intensity too: the shape controls follow non-zero, not greater
    // than zero.
    QTest::newRow("lighter corners") << -25 << true;
}

void TestSettingsPanelLensTools::vignettingShapeShowsForAnIntensity()
{
    QFETCH(int, intensity);
    QFETCH(bool, shapeShown);
    // From the other state, so that the change is seen.
    ui().vignettingIntensitySlider_2->setVisualValue(intensity == 0 ? 30 : 0, true);
    ui().vignettingIntensitySlider_2->setVisualValue(intensity, true);
    for (QWidget* widget : QList<QWidget*>{ui().vignettingMidpointSlider_2, ui().vignettingRoundnessSlider_2,
                                           ui().vignettingTransitionSlider_2, ui().vignettingSettingsPanel_2})
        QCOMPARE(shown(widget), shapeShown);
    // The intensity slider has to stay in view at 0, or there would be no way to bring the shape
    // controls back.
    QVERIFY(shown(ui().vignettingIntensitySlider_2));
}

void TestSettingsPanelLensTools::blurSlidersFollowModeAndIntensity_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("intensity");
    // Names the controls that must show. The test goes through the full list and expects those not
    // named here to be hidden.
    QTest::addColumn<QStringList>("shownControls");
    const QStringList vignetteShape = {"blurVignettingRadius", "blurVignettingRoundnes", "blurVignettingTransition",
                                       "blurVignettingDiffusion", "vignettingBlurSettingsPanel_2"};
    QTest::newRow("vignette, no intensity") << "Vignette" << 0 << QStringList();
    QTest::newRow("vignette") << "Vignette" << 40 << vignetteShape;
    QTest::newRow("soft focus, no intensity") << "SoftFocus" << 0 << QStringList();
    QTest::newRow("soft focus") << "SoftFocus" << 40 << QStringList{"blurVignettingDiffusion"};
}

void TestSettingsPanelLensTools::blurSlidersFollowModeAndIntensity()
{
    QFETCH(QString, mode);
    QFETCH(int, intensity);
    QFETCH(QStringList, shownControls);
    // The mode is set first, so that the intensity change after it is judged in the mode under
    // test.
    ui().softFocus->setValue(mode, true);
    ui().blurVignettingIntensity->setVisualValue(intensity == 0 ? 30 : 0, true);
    ui().blurVignettingIntensity->setVisualValue(intensity, true);
    const QStringList all = {"blurVignettingRadius", "blurVignettingRoundnes", "blurVignettingTransition",
                             "blurVignettingDiffusion", "vignettingBlurSettingsPanel_2"};
    for (const QString& name : all) {
        auto* widget = panel().findChild<QWidget*>(name);
        QVERIFY2(widget, qPrintable(name));
        // Compares two flags, so a control that shows without being listed fails just like a
        // listed one that is hidden.
        QVERIFY2(shown(widget) == shownControls.contains(name), qPrintable(name));
    }
    QVERIFY(shown(ui().blurVignettingIntensity));
}

void TestSettingsPanelLensTools::softFocusAppliesAnOpenBlurTool()
{
    CToolHostRecorder host;
    panel().setCorrectionToolHost(&host);
    ui().softFocus->setValue(QStringLiteral("Vignette"), true);
    // Calls the click handler directly, so the button does not have to be enabled for this.
    panel().onVignettingBlurToolClicked(true);
    QCOMPARE(host.current, ICorrectionToolHost::ETool::BlurVignetting);
    ui().softFocus->setValue(QStringLiteral("SoftFocus"), true);
    QCOMPARE(host.calls.last(), QStringLiteral("apply"));
    QCOMPARE(host.current, ICorrectionToolHost::ETool::None);
    // Another tool open is left alone.
    ui().softFocus->setValue(QStringLiteral("Vignette"), true);
    panel().onVignettingToolClicked(true);
    // Counted after the vignetting tool has started, so that its own start entry is not taken for
    // a reaction to the mode change below.
    const int calls = host.calls.size();
    ui().softFocus->setValue(QStringLiteral("SoftFocus"), true);
    QCOMPARE(host.calls.size(), calls);
    panel().setCorrectionToolHost(nullptr);
}

// A click handler called with true starts its tool, and with false it applies the open one. The
// whole list is compared, so a call too many or in the wrong order fails as well.
void TestSettingsPanelLensTools::centreButtonsStartAndEndTheTools()
{
    // Without the window's tools the buttons stay disabled.
    QVERIFY(!ui().vignettingSettingsPanel_2->isEnabled());
    QVERIFY(!ui().vignettingBlurSettingsPanel_2->isEnabled());
    CToolHostRecorder host;
    panel().setCorrectionToolHost(&host);
    panel().onVignettingToolClicked(true);
    panel().onVignettingToolClicked(false);
    panel().onVignettingBlurToolClicked(true);
    QCOMPARE(host.calls,
             QStringList({QStringLiteral("start %1").arg(int(ICorrectionToolHost::ETool::CreativeVignetting)),
                          QStringLiteral("apply"),
                          QStringLiteral("start %1").arg(int(ICorrectionToolHost::ETool::BlurVignetting))}));
    // The window enables a button once its tool exists.
    panel().enableVignettingTool(true);
    // Enabling is separate from having a host: the host was set above, but the button is expected
    // to be on only after enableVignettingTool(true).
    QVERIFY(ui().vignettingSettingsPanel_2->isEnabled());
    panel().enableVignettingTool(false);
    panel().setCorrectionToolHost(nullptr);
}

QOV_TEST_MAIN(TestSettingsPanelLensTools)
#include "tst_settingsPanelLensTools.moc"
