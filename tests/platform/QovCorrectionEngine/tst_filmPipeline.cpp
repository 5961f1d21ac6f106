#include "engineTestUtil.h"

#include <qovBuildTree.h>

#include <Qov/Engine.h>
#include <Qov/ValueArray.h>

#include <QtTest>

using namespace EngineTest;

namespace {

const char* kPhoto = "olympus_c7070wz_rgb8.tif"; // 640 x 480, no profile

// A black-and-white film with grain, vignetting and a frame (outside the picture when asked).
Qov::Dictionary blackAndWhitePreset(bool frameOutside)
{
    Qov::Dictionary d;
    d.SetValueForKey("ColorRenderingType", Qov::Value("KodakTriX400"));
    d.SetValueForKey("GrainType", Qov::Value("KodakTriX400"));
    d.SetValueForKey("GrainIntensity", Qov::Value(int32_t(100)));
    d.SetValueForKey("ArtisticVignettingCornerAttenuation", Qov::Value(int32_t(70)));
    d.SetValueForKey("FrameID", Qov::Value("17"));
    d.SetValueForKey("FramingOutside", Qov::Value(frameOutside));
    d.SetValueForKey("FramingScaleFactor", Qov::Value(0.5));
    return d;
}

// A colour film with grain and a light leak.
Qov::Dictionary colourPreset()
{
    Qov::Dictionary d;
    d.SetValueForKey("ColorRenderingType", Qov::Value("KodakPortra400"));
    d.SetValueForKey("GrainType", Qov::Value("KodakPortra400"));
    d.SetValueForKey("GrainIntensity", Qov::Value(int32_t(100)));
    d.SetValueForKey("EdgeTextureID", Qov::Value("fuitelum1"));
    d.SetValueForKey("EdgeTexturingOpacity", Qov::Value(1.0));
    return d;
}

// Every group at once: tone groups, a film, local exposure on a luminosity mask, grain, vignetting,
// vignetted blur, a light leak and an outside frame.
Qov::Dictionary everything()
{
    Qov::Dictionary d = everyToneGroup();
    d.AddEntriesFromDictionary(colourPreset());
    d.SetValueForKey("ArtisticVignettingCornerAttenuation", Qov::Value(int32_t(60)));
    d.SetValueForKey("VignettedBlurRadius", Qov::Value(int32_t(30)));
    d.SetValueForKey("VignettedBlurBlendFactor", Qov::Value(int32_t(50)));
    d.SetValueForKey("FrameID", Qov::Value("17"));
    d.SetValueForKey("FramingOutside", Qov::Value(true));
    d.SetValueForKey("FramingScaleFactor", Qov::Value(0.3));
    return d;
}

Qov::Dictionary presetNamed(const QString& name)
{
    if (name == "bw")
        return blackAndWhitePreset(false);
    if (name == "bw outside")
        return blackAndWhitePreset(true);
    if (name == "colour")
        return colourPreset();
    return everything();
}

} // namespace

class CFilmPipelineTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void defaultDictionaryIsNeutral();
    void presetsRender_data();
    void presetsRender();
    void subImageMatchesFullRender_data();
    void subImageMatchesFullRender();
    void editsFromCachedStagesMatchFreshRenders();

private:
    Qov::CRenderSourcePtr m_photo;
    Qov::Codecs::CImageBuffer m_photoBuffer;
};

void CFilmPipelineTest::initTestCase()
{
    QCOMPARE(EngineTest::startEngineWithFilmData(QovBuildTree::path(QOV_ENGINE_DATA_DIR)), int(Qov::Engine::kStarted));
    Qov::Codecs::CMetadata metadata;
    const std::string path = (QovTest::testDataDir() + "/photos/" + kPhoto).toStdString();
    QVERIFY(Qov::Codecs::loadFull(path, {}, m_photoBuffer, metadata).ok());
    m_photo = Qov::CRenderSource::fromBuffer(m_photoBuffer, metadata.iccProfile);
    QVERIFY(m_photo);
}

void CFilmPipelineTest::cleanupTestCase()
{
    Qov::Engine::Finalize();
}

// With the film data in place, an empty dictionary still renders the photo unchanged.
void CFilmPipelineTest::defaultDictionaryIsNeutral()
{
    Qov::Agent agent(m_photo);
    Qov::Target* target = agent.AddTarget(1, {});
    CRendered out;
    QVERIFY(renderWhole(target, 0, out));
    QCOMPARE(out.width, 640);
    QCOMPARE(out.height, 480);
    QVERIFY(m_photoBuffer.channels == 3 && m_photoBuffer.bitsPerSample == 8);
    const QImage photo(m_photoBuffer.row(0), int(m_photoBuffer.width), int(m_photoBuffer.height),
                       qsizetype(m_photoBuffer.strideBytes), QImage::Format_RGB888);
    QOV_COMPARE_IMAGES(imageOf(out), photo, 1, 0);
}

void CFilmPipelineTest::presetsRender_data()
{
    QTest::addColumn<QString>("preset");
    QTest::addColumn<int>("greyTolerance"); // -1: a colour picture
    QTest::addColumn<bool>("enlarged");
    // The frame over the picture casts its faint film-base tint over the window.
    QTest::newRow("black and white, frame over the picture") << "bw" << 2 << false;
    QTest::newRow("black and white, frame outside") << "bw outside" << 1 << true;
    QTest::newRow("colour film with a light leak") << "colour" << -1 << false;
    QTest::newRow("every group") << "everything" << -1 << true;
}

// A film preset renders, changes the picture, keeps a B&W picture grey in its middle, and an outside
// frame enlarges the output around the picture.
void CFilmPipelineTest::presetsRender()
{
    QFETCH(QString, preset);
    QFETCH(int, greyTolerance);
    QFETCH(bool, enlarged);
    Qov::Agent agent(m_photo);
    Qov::Target* target = agent.AddTarget(1, presetNamed(preset));
    CRendered out;
    QVERIFY(renderWhole(target, 0, out));
    QCOMPARE(out.width > 640 && out.height > 480, enlarged);
    if (!enlarged) {
        QCOMPARE(out.width, 640);
        QCOMPARE(out.height, 480);
    }
    // The middle of the picture: away from frame, leak and vignette.
    const int x0 = out.width / 2 - 80;
    const int y0 = out.height / 2 - 60;
    double changed = 0;
    int worstChroma = 0;
    for (int y = y0; y < y0 + 120; ++y)
        for (int x = x0; x < x0 + 160; ++x) {
            const uint8_t* p = out.at(x, y);
            worstChroma = std::max({worstChroma, std::abs(p[0] - p[1]), std::abs(p[1] - p[2])});
            const int sx = x - (out.width - 640) / 2;
            const int sy = y - (out.height - 480) / 2;
            const uint8_t* s = m_photoBuffer.row(uint32_t(sy)) + sx * 3;
            changed += std::abs(p[0] - s[0]) + std::abs(p[1] - s[1]) + std::abs(p[2] - s[2]);
        }
    QVERIFY2(changed / (120 * 160 * 3) > 2.0, qPrintable(QString("mean change %1").arg(changed / (120 * 160 * 3))));
    if (greyTolerance >= 0)
        QVERIFY2(worstChroma <= greyTolerance, qPrintable(QString("channels differ by %1").arg(worstChroma)));
    else
        QVERIFY(worstChroma > 5);
}

void CFilmPipelineTest::subImageMatchesFullRender_data()
{
    QTest::addColumn<QString>("preset");
    QTest::addColumn<int>("scale");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<int>("tolerance");
    // Box filters (vignetted blur, the spatial tone groups) keep running sums from the tile's edge,
    // so another tiling can round one 8-bit level differently; everything else is bit for bit.
    for (const char* preset : {"bw outside", "colour", "everything"}) {
        const int tolerance = QByteArray(preset) == "everything" ? 1 : 0;
        QTest::addRow("%s top-left s0", preset) << preset << 0 << QRect(0, 0, 100, 70) << tolerance;
        QTest::addRow("%s odd interior s0", preset) << preset << 0 << QRect(237, 191, 301, 77) << tolerance;
        QTest::addRow("%s bottom-right s1", preset) << preset << 1 << QRect(300, 250, 340, 230) << tolerance;
        QTest::addRow("%s interior s2", preset) << preset << 2 << QRect(64, 128, 192, 96) << tolerance;
    }
}

// A region rendered alone equals the same region of the whole render (within the tolerance of its
// row): grain, blur, leak, frame and the spatial tone groups all work from output positions.
void CFilmPipelineTest::subImageMatchesFullRender()
{
    QFETCH(QString, preset);
    QFETCH(int, scale);
    QFETCH(QRect, rect);
    QFETCH(int, tolerance);
    Qov::Agent agent(m_photo);
    Qov::Target* full = agent.AddTarget(2, presetNamed(preset));
    Qov::Target* part = agent.AddTarget(2, presetNamed(preset));
    CRendered whole;
    QVERIFY(renderWhole(full, scale, whole));
    Qov::Rect scaled;
    CRendered piece;
    QVERIFY(renderSubImage(part, scale, Qov::Rect(rect.x(), rect.y(), rect.width(), rect.height()), piece, scaled));
    QVERIFY(scaled.X() + scaled.Width() <= whole.width && scaled.Y() + scaled.Height() <= whole.height);
    QOV_COMPARE_IMAGES(imageOf(piece), imageOf(whole).copy(scaled.X(), scaled.Y(), piece.width, piece.height),
                       tolerance, 0);
}

// A sequence of edits of one group after another (late, early, the same late one again, a middle
// one, a whole-dictionary key) on one target that starts from its cached stages: each render equals
// a fresh target's render of the same dictionary, so no stage is ever reused after a change that
// concerns it.
void CFilmPipelineTest::editsFromCachedStagesMatchFreshRenders()
{
    struct CEdit
    {
        const char* key;
        Qov::Value value;
    };
    const std::vector<CEdit> edits = {
        {"GrainIntensity", Qov::Value(int32_t(60))},
        {"ExposureBias", Qov::Value(-0.4)},
        {"GrainIntensity", Qov::Value(int32_t(30))},
        {"ArtisticVignettingCornerAttenuation", Qov::Value(int32_t(20))},
        {"HSLMaster", Qov::Value(Qov::Dictionary::FromEntries(
                          {{"Hue", Qov::Value(int32_t(0))}, {"Saturation", Qov::Value(int32_t(-40))}}))},
        {"ToneCurveMasterPoints", Qov::Value(Qov::ValueArray{Qov::Value(0.0), Qov::Value(0.0), Qov::Value(0.5),
                                                             Qov::Value(0.62), Qov::Value(1.0), Qov::Value(1.0)})},
        {"EdgeTexturingOpacity", Qov::Value(0.4)},
        {"ColorRenderingType", Qov::Value("FujiVelviaVivid")},
        // A lens filter on colour film, then a B&W film that folds the filter into its own weights.
        {"ColorModeFilter", Qov::Value("Red")},
        {"ColorRenderingType", Qov::Value("KodakTriX400")},
        {"ColorRenderingType", Qov::Value("FujiVelviaVivid")},
    };
    Qov::Dictionary params = everything();
    Qov::Agent agent(m_photo);
    Qov::Target* target = agent.AddTarget("preview", 2, params);
    CRendered previous;
    QVERIFY(renderWhole(target, 1, previous));
    for (const CEdit& edit : edits) {
        params.SetValueForKey(edit.key, edit.value);
        QVERIFY(agent.UpdateParameters("preview", params));
        CRendered again;
        QVERIFY(renderWhole(target, 1, again));
        CRendered fresh;
        QVERIFY(renderOnNewAgent(m_photo, 2, params, 1, fresh));
        QOV_COMPARE_NAMED_IMAGES(QString::fromLatin1(edit.key), imageOf(again), imageOf(fresh), 1, 0);
        QVERIFY2(maxDifference(again, previous) != 0, edit.key);
        previous = again;
    }
}

QOV_TEST_GUILESS_MAIN(CFilmPipelineTest)
#include "tst_filmPipeline.moc"
