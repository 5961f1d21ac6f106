#include <qovTestSupport.h>

#include "filmTestImage.h"

#include <QovFilmOps/filmLooks.h>
#include <QovFilmOps/filmRenderingOperation.h>

#include <QtTest>

using namespace Qov::Film;
using namespace FilmTest;

class CFilmRenderingOperationTest : public QObject
{
    Q_OBJECT

private:
    std::string looksPath() const { return dataDir() + "/FilmLooks.lua"; }
    static Qov::Dictionary params(const std::string& type, int intensity = 100)
    {
        Qov::Dictionary d;
        d.SetValueForKey("ColorRenderingType", Qov::Value(type));
        d.SetValueForKey("ColorRenderingIntensity", Qov::Value(int32_t(intensity)));
        return d;
    }

private slots:
    void neutralWithoutRendering_data();
    void neutralWithoutRendering();
    void everyLookRendersAndDiffers();
    void monoLooksGiveEqualChannels();
    void intensityBlendsWithThePicture();
    void lensFilterChangesBlackAndWhiteWeights_data();
    void lensFilterChangesBlackAndWhiteWeights();
    void intentProtectsSaturatedColours();
    void halationTileMatchesFullRender();
    void missingLooksFileFails();
};

void CFilmRenderingOperationTest::neutralWithoutRendering_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("intensity");
    QTest::newRow("no rendering") << "" << 100;
    QTest::newRow("unknown id") << "NoSuchFilm" << 100;
    QTest::newRow("intensity 0") << "KodakPortra400" << 0;
}

void CFilmRenderingOperationTest::neutralWithoutRendering()
{
    // Defaults, an unknown id and zero intensity leave the picture alone.
    QFETCH(QString, type);
    QFETCH(int, intensity);
    CFilmRenderingOperation op(looksPath());
    QVERIFY(op.prepare(params(type.toStdString(), intensity), {false, 96, 64}));
    QVERIFY(op.isNeutral());
    QVERIFY(op.prepare(Qov::Dictionary(), {false, 96, 64}));
    QVERIFY(op.isNeutral());
}

void CFilmRenderingOperationTest::everyLookRendersAndDiffers()
{
    // Every look renders finite pixels that change the chart, and no two looks render alike.
    const auto looks = CFilmLooks::load(looksPath());
    QVERIFY(looks);
    QVERIFY(looks->looks().size() > 100);
    const CPicture chart = colourChart();
    std::vector<std::pair<std::string, CPicture>> rendered;
    for (const auto& [id, look] : looks->looks()) {
        CFilmRenderingOperation op(looksPath());
        QVERIFY2(op.prepare(params(id), {false, chart.width, chart.height}), id.c_str());
        QVERIFY2(!op.isNeutral(), id.c_str());
        CPicture out = render(op, chart);
        for (float v : out.rgb)
            QVERIFY2(std::isfinite(v) && v >= 0.f, id.c_str());
        QVERIFY2(maxDifference(out, chart) > 0.01, id.c_str());
        rendered.emplace_back(id, std::move(out));
    }
    for (size_t i = 0; i < rendered.size(); ++i)
        for (size_t j = i + 1; j < rendered.size(); ++j)
            QVERIFY2(maxDifference(rendered[i].second, rendered[j].second) > 1e-4,
                     (rendered[i].first + " equals " + rendered[j].first).c_str());
}

void CFilmRenderingOperationTest::monoLooksGiveEqualChannels()
{
    // A black-and-white look without toning gives grey pixels; a sepia one does not.
    const CPicture chart = colourChart();
    CFilmRenderingOperation op(looksPath());
    QVERIFY(op.prepare(params("DefaultBW"), {false, chart.width, chart.height}));
    const CPicture grey = render(op, chart);
    for (int i = 0; i < chart.width * chart.height; ++i) {
        QCOMPARE(grey.rgb[i * 3], grey.rgb[i * 3 + 1]);
        QCOMPARE(grey.rgb[i * 3], grey.rgb[i * 3 + 2]);
    }
    QVERIFY(op.prepare(params("DigitalFujiSepia"), {false, chart.width, chart.height}));
    const CPicture sepia = render(op, chart);
    const float* mid = sepia.at(chart.width / 2, chart.height / 2);
    QVERIFY(mid[0] > mid[2]);
}

void CFilmRenderingOperationTest::intensityBlendsWithThePicture()
{
    // Intensity 50 lies halfway between the picture and the full rendering.
    const CPicture chart = colourChart();
    CFilmRenderingOperation op(looksPath());
    QVERIFY(op.prepare(params("FujiVelvia50"), {false, chart.width, chart.height}));
    const CPicture full = render(op, chart);
    QVERIFY(op.prepare(params("FujiVelvia50", 50), {false, chart.width, chart.height}));
    const CPicture half = render(op, chart);
    for (size_t i = 0; i < chart.rgb.size(); ++i)
        QVERIFY(std::fabs(half.rgb[i] - 0.5f * (chart.rgb[i] + full.rgb[i])) < 1e-5f);
}

void CFilmRenderingOperationTest::lensFilterChangesBlackAndWhiteWeights_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("density");
    QTest::addColumn<bool>("redLighterThanBlue");
    QTest::newRow("red filter") << "Red" << 100 << true;
    QTest::newRow("blue filter") << "Blue" << 100 << false;
    QTest::newRow("red filter at density 0") << "Red" << 0 << false;
}

void CFilmRenderingOperationTest::lensFilterChangesBlackAndWhiteWeights()
{
    // A red filter prints red light and blue dark on B&W film, a blue filter the reverse; grey keeps its tone.
    QFETCH(QString, filter);
    QFETCH(int, density);
    QFETCH(bool, redLighterThanBlue);
    CPicture patches(3, 1);
    const float colours[3][3] = {{0.3f, 0.05f, 0.05f}, {0.05f, 0.12f, 0.4f}, {0.18f, 0.18f, 0.18f}};
    for (int i = 0; i < 3; ++i)
        std::copy_n(colours[i], 3, patches.at(i, 0));
    Qov::Dictionary d = params("DefaultBW");
    CFilmRenderingOperation plain(looksPath(), dataDir() + "/lsn.gpa");
    QVERIFY(plain.prepare(d, {false, 3, 1}));
    const CPicture reference = render(plain, patches);
    QVERIFY(reference.at(0, 0)[0] < reference.at(1, 0)[0]);   // unfiltered, the blue patch prints lighter
    d.SetValueForKey("ColorModeFilter", Qov::Value(filter.toStdString()));
    d.SetValueForKey("ColorModeFilterIntensity", Qov::Value(int32_t(density)));
    CFilmRenderingOperation filtered(looksPath(), dataDir() + "/lsn.gpa");
    QVERIFY(filtered.prepare(d, {false, 3, 1}));
    const CPicture out = render(filtered, patches);
    QVERIFY(std::fabs(out.at(2, 0)[0] - reference.at(2, 0)[0]) < 1e-4f);
    if (density == 0)
        QCOMPARE(maxDifference(out, reference), 0.);
    else
        QCOMPARE(out.at(0, 0)[0] > out.at(1, 0)[0], redLighterThanBlue);
}

void CFilmRenderingOperationTest::intentProtectsSaturatedColours()
{
    // With full intent a saturated colour gains less saturation from a vivid look.
    CPicture red(1, 1);
    red.at(0, 0)[0] = 0.4f;
    red.at(0, 0)[1] = 0.05f;
    red.at(0, 0)[2] = 0.05f;
    auto chroma = [](const CPicture& p) { return p.at(0, 0)[0] - p.at(0, 0)[2]; };
    CFilmRenderingOperation op(looksPath());
    Qov::Dictionary d = params("FujiVelvia50");
    QVERIFY(op.prepare(d, {false, 1, 1}));
    const float boosted = chroma(render(op, red));
    d.SetValueForKey("ColorRenderingIntent", Qov::Value(int32_t(100)));
    QVERIFY(op.prepare(d, {false, 1, 1}));
    QVERIFY(chroma(render(op, red)) < boosted);
}

void CFilmRenderingOperationTest::halationTileMatchesFullRender()
{
    // A look with halation gives the same pixels in a tile (with its margin) as in the full render.
    const auto looks = CFilmLooks::load(looksPath());
    std::string halationId;
    for (const auto& [id, look] : looks->looks())
        if (look.halationAmount > 0.f)
            halationId = id;
    QVERIFY(!halationId.empty());
    CPicture picture = colourChart(400, 300);
    for (int y = 140; y < 160; ++y)
        for (int x = 190; x < 210; ++x)
            picture.at(x, y)[0] = picture.at(x, y)[1] = picture.at(x, y)[2] = 8.f;
    CFilmRenderingOperation op(looksPath());
    QVERIFY(op.prepare(params(halationId), {false, 400, 300}));
    const int margin = op.overlapPx(1.0);
    QVERIFY(margin > 0);
    const CPicture full = render(op, picture);

    const int x0 = 150, y0 = 110, w = 60, h = 50;
    CPicture in(w + 2 * margin, h + 2 * margin);
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x)
            std::copy_n(picture.at(x0 - margin + x, y0 - margin + y), 3, in.at(x, y));
    CPicture out(w, h);
    auto inView = in.view(1.0, x0 - margin, y0 - margin);
    auto outView = out.view(1.0, x0, y0);
    op.process(inView, outView);
    double worst = 0.;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, double(std::fabs(out.at(x, y)[c] - full.at(x0 + x, y0 + y)[c])));
    QVERIFY2(worst < 2e-3, QByteArray::number(worst));
}

void CFilmRenderingOperationTest::missingLooksFileFails()
{
    // A missing looks file fails prepare() with a reason and stays neutral.
    CFilmRenderingOperation op("/nonexistent/FilmLooks.lua");
    QVERIFY(!op.prepare(params("KodakPortra400"), {false, 10, 10}));
    QVERIFY(op.isNeutral());
    QVERIFY(!op.lastError().empty());
}

QOV_TEST_GUILESS_MAIN(CFilmRenderingOperationTest)
#include "tst_filmRenderingOperation.moc"
