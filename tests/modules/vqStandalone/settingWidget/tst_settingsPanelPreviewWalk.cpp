// The panel's controls reach the picture: on the real document engine with
// a small photo open, every film, grain, filter, texture, leak and frame
// entry but "none", and in both modes every slider the panel shows moved off
// its default (with its palette's prerequisite set), change the after
// preview. Sliders that act only on hues or tones the photo lacks are tried
// on a generated hue ring.

#include <qovTestSupport.h>

#include <programWindow.h>

#include <settingsPanelWalk.h>

class TestSettingsPanelPreviewWalk : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void everyEntryChangesThePreview();
    // Last: it may leave the hue ring open instead of the photo.
    void everyShownSliderChangesThePreview();

private:
    SliderWalk::SPreview preview();

    QovTest::CProgramSession m_session;
    std::unique_ptr<QSignalSpy> m_rendered;
};

void TestSettingsPanelPreviewWalk::initTestCase()
{
    m_session.startPanel("canon_eos_6d_adobergb_small.jpg");
    m_rendered = std::make_unique<QSignalSpy>(m_session.engine.get(), &CProcessEngine::loResImagesRendered);
}

void TestSettingsPanelPreviewWalk::cleanupTestCase()
{
    m_rendered.reset();
    m_session.stop();
}

void TestSettingsPanelPreviewWalk::init()
{
    m_session.resetPanel();
}

SliderWalk::SPreview TestSettingsPanelPreviewWalk::preview()
{
    return SliderWalk::enginePreview(*m_session.engine, *m_rendered, [this] { return m_session.lastAfter; });
}

void TestSettingsPanelPreviewWalk::everyEntryChangesThePreview()
{
    SliderWalk::SPreview walkPreview = preview();
    const SliderWalk::SWalkResult result = SliderWalk::walkEntries(*m_session.panel, walkPreview);
    for (const char* combo : {"colour/colorRenderingType=", "B&W/colorRenderingType_2=", "colour/filmGrainType=",
                              "colour/filterType=", "colour/textureName=", "colour/defectName=", "colour/frameName="}) {
        QVERIFY2(std::any_of(result.walked.cbegin(), result.walked.cend(),
                             [combo](const QString& name) { return name.startsWith(QLatin1String(combo)); }),
                 combo);
    }
    QVERIFY2(result.unchanged.isEmpty(), qPrintable(result.unchanged.join(QStringLiteral(", "))));
}

void TestSettingsPanelPreviewWalk::everyShownSliderChangesThePreview()
{
    SliderWalk::SPreview walkPreview = preview();
    const SliderWalk::SWalkResult result = SliderWalk::walkSliders(*m_session.panel, *m_session.engine, walkPreview,
                                                                   QString(), 300);
    QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
    // Both modes were walked, each with a slider only it shows.
    QVERIFY(result.walked.contains(QStringLiteral("colour/HSL_hueSliderRed")));
    QVERIFY(result.walked.contains(QStringLiteral("B&W/colorIntensitySlider_2")));
    QVERIFY2(result.unchanged.isEmpty(), qPrintable(result.unchanged.join(QStringLiteral(", "))));
}

QOV_TEST_MAIN(TestSettingsPanelPreviewWalk)
#include "tst_settingsPanelPreviewWalk.moc"
