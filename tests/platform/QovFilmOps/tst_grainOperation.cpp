/*
 * Checks film grain mostly by measuring it: flat mid-grey pictures are rendered, and the spread of
 * log2(out / in) is compared with the grain data's own figures or with another render. Settings
 * travel in a dictionary that params() starts and some tests extend. prepare() takes those
 * settings with the size of the full-resolution picture, while scale and origin come with each
 * tile view, which is how a tile or a preview finds its place in that picture. Every render
 * follows a prepare(), and an operation may be prepared again with new settings.
 */
#include <qovTestSupport.h>

#include "filmTestImage.h"

#include <QovFilmOps/grainData.h>
#include <QovFilmOps/grainOperation.h>

#include <QtTest>

using namespace Qov::Film;
using namespace FilmTest;

class CGrainOperationTest : public QObject
{
    Q_OBJECT

private:
    std::string grainPath() const { return dataDir() + "/lsn.gpa"; }
    std::string looksPath() const { return dataDir() + "/FilmLooks.lua"; }
    // The intensity is a percentage, stored explicitly as int32_t. Film format, seed and rendering
    // stay unset, so a test that needs them adds them afterwards.
    static Qov::Dictionary params(const std::string& type, int intensity = 100)
    {
        Qov::Dictionary d;
        d.SetValueForKey("GrainType", Qov::Value(type));
        d.SetValueForKey("GrainIntensity", Qov::Value(int32_t(intensity)));
        return d;
    }
    // Standard deviation of log2(out / in) of the green channel.
    static double grainEv(const CPicture& in, const CPicture& out)
    {
        // One pass gathers the sum and the sum of squares, and the spread is sqrt(E[v^2] -
        // E[v]^2). Subtracting the mean removes an even brightness shift: values of 0.3 and 0.1 EV
        // have mean 0.2 and spread 0.1. Both pictures must have the same size and a green channel
        // above 0, or the logarithm is not finite.
        double sum = 0., sum2 = 0.;
        const size_t n = size_t(in.width) * in.height;
        for (size_t i = 0; i < n; ++i) {
            const double v = std::log2(out.rgb[i * 3 + 1] / in.rgb[i * 3 + 1]);
            sum += v;
            sum2 += v * v;
        }
        const double mean = sum / double(n);
        return std::sqrt(sum2 / double(n) - mean * mean);
    }

private slots:
    void neutralWithoutGrain();
    // Qt Test calls a slot ending in _data first to fill a table, then runs the test of the same
    // name once for each row. QFETCH looks columns up by name and type, so the two must agree.
    void varianceFollowsIntensity_data();
    void varianceFollowsIntensity();
    void tileMatchesFullRender_data();
    void tileMatchesFullRender();
    void seedDecidesThePattern();
    void previewShowsGrainScaledDown_data();
    void previewShowsGrainScaledDown();
    void blackAndWhitePictureStaysNeutral_data();
    void blackAndWhitePictureStaysNeutral();
    void followsTheRendering();
};

void CGrainOperationTest::neutralWithoutGrain()
{
    // No grain type, or intensity 0, is neutral.
    CGrainOperation op(grainPath(), looksPath());
    QVERIFY(op.prepare(Qov::Dictionary(), {false, 100, 100}));
    QVERIFY(op.isNeutral());
    // The same operation is prepared again, now with a film named, so that only the zero intensity
    // can make it neutral. Both calls must still succeed: having no grain to add is not an error.
    QVERIFY(op.prepare(params("KodakTriX400", 0), {false, 100, 100}));
    QVERIFY(op.isNeutral());
}

void CGrainOperationTest::varianceFollowsIntensity_data()
{
    QTest::addColumn<QString>("film");
    QTest::addColumn<int>("intensity");
    QTest::addColumn<QString>("format");
    QTest::newRow("Tri-X 100, 24x36") << "KodakTriX400" << 100 << "24x36";
    QTest::newRow("Tri-X 200, 24x36") << "KodakTriX400" << 200 << "24x36";
    QTest::newRow("Tri-X 50, medium format") << "KodakTriX400" << 50 << "Medium";
    QTest::newRow("Portra 400, 100") << "KodakPortra400" << 100 << "24x36";
}

void CGrainOperationTest::varianceFollowsIntensity()
{
    // On mid grey the grain's spread in EV equals amount x intensity x response, for fine and coarse grain.
    QFETCH(QString, film);
    QFETCH(int, intensity);
    QFETCH(QString, format);
    const auto data = CGrainData::load(grainPath());
    QVERIFY(data);
    const CGrainFilm* grain = data->film(film.toStdString());
    QVERIFY(grain);
    // The 960,000 pixels keep the chance error of the measured spread far below the 10 % allowed
    // at the end.
    CPicture grey(1200, 800, 0.18f);
    CGrainOperation op(grainPath(), looksPath());
    Qov::Dictionary d = params(film.toStdString(), intensity);
    d.SetValueForKey("GrainFilmFormat", Qov::Value(format.toStdString()));
    QVERIFY(op.prepare(d, {false, grey.width, grey.height}));
    // The size in pixels depends on the picture and the film format, so it is read only after
    // prepare(). The format enters the expected value through this size alone.
    QVERIFY(op.grainSizePx() > 0.);
    // mid grey is at encoded lightness 0.46: between response points 3 and 4
    const double p = 0.4613 * 8.;
    // Linear interpolation between the response points: p = 3.69, so the result lies 69 % of the
    // way from point 3 to point 4.
    const double response = grain->response[3] + (p - 3.) * (grain->response[4] - grain->response[3]);
    // grainEv() reads green, hence the factor of channel 1; a mono film needs no channel factor.
    const double channel = grain->mono ? 1. : grain->channels[1];
    // grain finer than half a pixel averages out in proportion
    const double fineness = std::min(1., 2. * op.grainSizePx());
    // A grain size of 0.3 px gives a fineness of 0.6, and from 0.5 px upwards it stays 1. With the
    // rest equal, intensity 200 doubles the expected spread.
    const double expected = grain->amountEv * intensity / 100. * response * channel * fineness;
    const double measured = grainEv(grey, render(op, grey));
    QVERIFY2(std::fabs(measured - expected) < 0.1 * expected,
             qPrintable(QString("measured %1, expected %2").arg(measured).arg(expected)));
}

void CGrainOperationTest::tileMatchesFullRender_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("x0");
    QTest::addColumn<int>("y0");
    QTest::addColumn<int>("fullWidth");
    QTest::newRow("full resolution") << 1.0 << 37 << 51 << 720;
    // At 1/3 a picture 720 wide shrinks to 240, the chart's width, so here the chart is the whole
    // preview. In the other rows it covers only the top left part.
    QTest::newRow("preview at 1/3") << 1.0 / 3.0 << 13 << 7 << 720;
    QTest::newRow("full resolution, grain above a pixel") << 1.0 << 37 << 51 << 3000;
    QTest::newRow("preview at 1/3, grain above a pixel") << 1.0 / 3.0 << 13 << 7 << 3000;
}

void CGrainOperationTest::tileMatchesFullRender()
{
    // A tile at any origin shows exactly the grain of the same region of the whole render.
    QFETCH(double, scale);
    QFETCH(int, x0);
    QFETCH(int, y0);
    QFETCH(int, fullWidth);
    const CPicture chart = colourChart(240, 160);
    CGrainOperation op(grainPath(), looksPath());
    // The size given is that of the full-resolution picture, not of the chart; a width of 3000
    // instead of 720 makes the grain larger in pixels.
    QVERIFY(op.prepare(params("KodakPortra400", 150), {false, fullWidth, fullWidth * 2 / 3}));
    const CPicture full = render(op, chart, scale);
    const int w = 50, h = 40;
    CPicture tile(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            std::copy_n(chart.at(x0 + x, y0 + y), 3, tile.at(x, y));
    // The tile has no margin, and its origin counts pixels at the tile's own scale. One view
    // serves as input and output, so this also checks that working in place gives the same result
    // as render() with its separate buffers.
    auto view = tile.view(scale, x0, y0);
    op.process(view, view);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                QCOMPARE(tile.at(x, y)[c], full.at(x0 + x, y0 + y)[c]);
}

void CGrainOperationTest::seedDecidesThePattern()
{
    // The same seed renders the same grain twice; another seed renders other grain.
    const CPicture grey(200, 200, 0.18f);
    CGrainOperation op(grainPath(), looksPath());
    QVERIFY(op.prepare(params("IllfordHP5Plus400"), {false, 200, 200}));
    const CPicture first = render(op, grey);
    // A second render by the same operation must not move the pattern on. QCOMPARE's tolerance is
    // relative and vanishes against 0, so every sample has to be equal.
    QCOMPARE(maxDifference(first, render(op, grey)), 0.);
    CGrainOperation other(grainPath(), looksPath());
    // The seed is set before prepare(); all other settings match those of the first operation, so
    // the difference can come only from the seed.
    other.setSeed(7);
    QVERIFY(other.prepare(params("IllfordHP5Plus400"), {false, 200, 200}));
    QVERIFY(maxDifference(first, render(other, grey)) > 0.01);
}

void CGrainOperationTest::previewShowsGrainScaledDown_data()
{
    QTest::addColumn<QString>("film");
    QTest::addColumn<int>("longSidePx");
    QTest::addColumn<double>("grainSize"); // of the custom format; 0: 24x36
    QTest::newRow("coarse Tri-X") << "KodakTriX400" << 2400 << 0.;
    QTest::newRow("fine T-Max in a small picture") << "KodakTmax100" << 800 << 0.;
    QTest::newRow("colour Portra 400") << "KodakPortra400" << 2400 << 0.;
    // grain lattice wider than half the preview's pixel pitch
    QTest::newRow("Tri-X, four times larger") << "KodakTriX400" << 1800 << 4.;
    QTest::newRow("Portra 400, twice larger") << "KodakPortra400" << 1800 << 2.;
}

void CGrainOperationTest::previewShowsGrainScaledDown()
{
    // A quarter-scale preview shows the spread of the full render's grain averaged over 4 x 4 blocks, fine or coarse.
    QFETCH(QString, film);
    QFETCH(int, longSidePx);
    QFETCH(double, grainSize);
    const int w = longSidePx, h = longSidePx * 2 / 3;
    CGrainOperation op(grainPath(), looksPath());
    Qov::Dictionary d = params(film.toStdString());
    // A grain size of 0 leaves the format unset, so the default applies.
    if (grainSize > 0.) {
        d.SetValueForKey("GrainFilmFormat", Qov::Value("Custom"));
        d.SetValueForKey("GrainSize", Qov::Value(grainSize));
    }
    QVERIFY(op.prepare(d, {false, w, h}));
    // An unknown film would silently fall back to Original and the test would measure the wrong
    // grain, so the id is checked first.
    QCOMPARE(op.grainFilmId(), film.toStdString());
    const CPicture grey(w, h, 0.18f);
    const CPicture full = render(op, grey, 1.0);
    // The division drops leftover rows: 800 x 533 gives 200 x 133 blocks and leaves the last row
    // out. Red and blue stay 0, as grainEv() reads only green.
    CPicture averaged(w / 4, h / 4, 0.f);
    for (int y = 0; y < averaged.height; ++y)
        for (int x = 0; x < averaged.width; ++x) {
            // The mean is taken over EV, the unit grainEv() measures in: eight pixels at +0.2 EV
            // and eight at -0.2 EV give exactly 0.18 again, which a mean of linear values would
            // not.
            double sum = 0.;
            for (int j = 0; j < 4; ++j)
                for (int i = 0; i < 4; ++i)
                    sum += std::log2(full.at(x * 4 + i, y * 4 + j)[1] / 0.18);
            averaged.at(x, y)[1] = float(0.18 * std::exp2(sum / 16.));
        }
    const CPicture small(w / 4, h / 4, 0.18f);
    const double expected = grainEv(small, averaged);
    // The operation is still prepared for the full size; the scale of 0.25 alone tells it that
    // each pixel now stands for a 4 x 4 block.
    const double preview = grainEv(small, render(op, small, 0.25));
    QVERIFY2(std::fabs(preview - expected) < 0.15 * expected,
             qPrintable(QString("preview %1, block average %2").arg(preview).arg(expected)));
}

void CGrainOperationTest::blackAndWhitePictureStaysNeutral_data()
{
    QTest::addColumn<Qov::Dictionary>("blackAndWhite");
    QTest::newRow("B&W film rendering") << Qov::Dictionary::FromEntries(
        {{"ColorRenderingType", Qov::Value("DefaultBW")}});
    QTest::newRow("B&W mode") << Qov::Dictionary::FromEntries({{"BlackAndWhiteActive", Qov::Value(true)}});
}

void CGrainOperationTest::blackAndWhitePictureStaysNeutral()
{
    // Colour grain on a B&W picture (a B&W rendering, or the B&W mode) keeps the channels equal.
    QFETCH(Qov::Dictionary, blackAndWhite);
    const CPicture grey(64, 64, 0.18f);
    CGrainOperation op(grainPath(), looksPath());
    Qov::Dictionary d = params("KodakPortra400");
    // The black-and-white setting joins the grain settings in one dictionary, as the operation
    // must learn from it that the picture has no colour.
    d.AddEntriesFromDictionary(blackAndWhite);
    QVERIFY(op.prepare(d, {false, 64, 64}));
    const CPicture out = render(op, grey);
    // The input is grey, so the channels stay equal only if all three receive the same grain.
    for (int i = 0; i < 64 * 64; ++i) {
        QCOMPARE(out.rgb[i * 3], out.rgb[i * 3 + 1]);
        QCOMPARE(out.rgb[i * 3], out.rgb[i * 3 + 2]);
    }
}

void CGrainOperationTest::followsTheRendering()
{
    // "CurrentColorRendering" and a rendering id use the rendering's own grain; unknown ids fall back to Original.
    CGrainOperation op(grainPath(), looksPath());
    Qov::Dictionary d = params("CurrentColorRendering");
    d.SetValueForKey("ColorRenderingType", Qov::Value("FujiProvia"));
    QVERIFY(op.prepare(d, {false, 64, 64}));
    // The grain id differs from the rendering id, so the name has to be looked up and not just
    // passed through.
    QCOMPARE(op.grainFilmId(), std::string("FujiProvia100"));
    // params() starts a new dictionary, so the rendering set above no longer plays a part. An
    // unknown grain is no failure: prepare() succeeds.
    QVERIFY(op.prepare(params("NoSuchGrain"), {false, 64, 64}));
    QCOMPARE(op.grainFilmId(), std::string("Original"));
}

// The test class is defined in a .cpp file, so the code moc generates for it has to be included
// below, after the definition.
QOV_TEST_GUILESS_MAIN(CGrainOperationTest)
#include "tst_grainOperation.moc"
