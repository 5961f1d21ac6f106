#include <qovTestSupport.h>

#include "filmTestImage.h"

#include <QovFilmOps/filmLooks.h>
#include <QovFilmOps/filmRenderingOperation.h>

#include <QtTest>

#include <algorithm>
#include <cmath>

using namespace Qov::Film;
using namespace FilmTest;

namespace {

// The look's rendering of one pixel computed plainly, in double precision and
// straight from the look's description: the characteristic curve by its
// formula, the hue controls at the hue of the pixel, which the operation
// reads in steps of half a degree (at the middle of each step).
class CReferenceLook
{
public:
    CReferenceLook(const CFilmLook& look, double intent)
        : m_look(look)
        , m_intent(intent)
    {
    }

    // The rendered pixel blended with the input at full intensity (in float,
    // as the operation does: far beyond white the blend's rounding shows).
    void render(const float* in, double* out) const
    {
        const CFilmLook& l = m_look;
        double c[3];
        for (int i = 0; i < 3; ++i) {
            c[i] = 0.;
            for (int j = 0; j < 3; ++j)
                c[i] += double(l.matrix[3 * i + j]) * double(l.bias[j]) * double(in[j]);
            c[i] = std::max(0., c[i]);
        }
        const double mx = std::max({c[0], c[1], c[2]}), mn = std::min({c[0], c[1], c[2]});
        const double hsvSaturation = mx > 0. ? (mx - mn) / mx : 0.;
        double hue = 0.;
        if (mx > mn) {
            if (mx == c[0])
                hue = 60. * (c[1] - c[2]) / (mx - mn);
            else if (mx == c[1])
                hue = 60. * ((c[2] - c[0]) / (mx - mn) + 2.);
            else
                hue = 60. * ((c[0] - c[1]) / (mx - mn) + 4.);
            if (hue < 0.)
                hue += 360.;
        }
        const double controlHue = (std::min(std::floor(hue * 2.), 719.) + 0.5) / 2.;
        // Rotation about the grey axis (Rodrigues; the chroma d is orthogonal to it).
        const double angle = slice(l.hueShiftDegrees, controlHue) * M_PI / 180.;
        const double mean = (c[0] + c[1] + c[2]) / 3.;
        const double d[3] = {c[0] - mean, c[1] - mean, c[2] - mean};
        const double k[3] = {(d[2] - d[1]) / std::sqrt(3.), (d[0] - d[2]) / std::sqrt(3.),
                             (d[1] - d[0]) / std::sqrt(3.)};
        for (int i = 0; i < 3; ++i)
            c[i] = mean + d[i] * std::cos(angle) + k[i] * std::sin(angle);
        double s = double(l.saturation) * slice(l.hueSat, controlHue);
        if (s > 1.)
            s = 1. + (s - 1.) * (1. - m_intent * hsvSaturation);
        const double y = luminance(c);
        for (double& v : c)
            v = y + s * (v - y);
        const double low = std::min({c[0], c[1], c[2]});
        if (low < 0.) {
            const double pull = y > 0. ? y / (y - low) : 0.;
            for (double& v : c)
                v = y + pull * (v - y);
        }
        if (l.mono) {
            const double grey = std::max(0., l.bwWeights[0] * c[0] + l.bwWeights[1] * c[1] + l.bwWeights[2] * c[2]);
            c[0] = c[1] = c[2] = curve(0, grey);
        } else {
            for (int i = 0; i < 3; ++i)
                c[i] = curve(i, c[i]);
            gamut(c);
        }
        const double lightness = encode(luminance(c));
        for (int i = 0; i < 3; ++i) {
            const double toned = c[i] * ((1. - lightness) * l.toneShadows[i] + lightness * l.toneHighlights[i]);
            out[i] = in[i] + (float(toned) - in[i]);
        }
    }

    static double encode(double x)
    {
        x = std::clamp(x, 0., 1.);
        return x <= 0.0031308 ? 12.92 * x : 1.055 * std::pow(x, 1. / 2.4) - 0.055;
    }

private:
    static double luminance(const double* c) { return 0.2627 * c[0] + 0.6780 * c[1] + 0.0593 * c[2]; }

    // A per-slice control at a hue: linear between the slice centres, wrapping at 360.
    static double slice(const float* values, double hue)
    {
        static const double centres[9] = {0., 30., 60., 120., 180., 240., 270., 300., 360.};
        for (int i = 0; i < 8; ++i)
            if (hue <= centres[i + 1])
                return values[i]
                       + (hue - centres[i]) / (centres[i + 1] - centres[i]) * (values[(i + 1) % 8] - values[i]);
        return values[0];
    }

    double curve(int channel, double x) const
    {
        const CFilmLook& l = m_look;
        const double gamma = double(l.gamma) * l.crossoverGamma[channel];
        const double u = std::log2(x / 0.18) + l.exposureEv + l.crossoverOffsetEv[channel];
        if (x <= 0.)
            return l.black;
        double y;
        if (u >= 0.) {
            const double yw = std::log2(l.white / 0.18);
            const double u1 = std::log2(1. / 0.18) + l.exposureEv + l.crossoverOffsetEv[channel];
            if (gamma * u1 > yw) {
                const double p = 1. + 5. * (1. - l.shoulder);
                const double h = gamma * u1 / std::pow(std::pow(gamma * u1 / yw, p) - 1., 1. / p);
                y = gamma * u / std::pow(1. + std::pow(gamma * u / h, p), 1. / p);
            } else {
                y = gamma * u + (yw - gamma * u1) * (u / u1) * (u / u1);
            }
        } else if (l.black > 0.f) {
            const double yb = std::log2(0.18 / l.black);
            const double q = 1. + 5. * (1. - l.toe);
            y = gamma * u / std::pow(1. + std::pow(-gamma * u / yb, q), 1. / q);
        } else {
            y = gamma * u;
        }
        // The shoulder into the film's white (below 1): from 90 % of it the value bends towards it.
        const double value = 0.18 * std::exp2(y);
        const double knee = 0.9 * l.white;
        if (value <= knee || l.white >= 1.f)
            return value;
        return knee + (l.white - knee) * (1. - std::exp(-(value - knee) / (l.white - knee)));
    }

    // The film's gamut: Rec. 709 seen from the working space (Rec. 2020); a colour whose brightest
    // Rec. 709 channel passes 80 % of the white loses chroma towards its luminance until that
    // channel, soft-limited, stays under the white, and one that would go below 0 stops at 0.
    void gamut(double* c) const
    {
        const double white = m_look.white;
        const double r7 = 1.6605 * c[0] - 0.5876 * c[1] - 0.0728 * c[2];
        const double g7 = -0.1246 * c[0] + 1.1329 * c[1] - 0.0083 * c[2];
        const double b7 = -0.0182 * c[0] - 0.1006 * c[1] + 1.1187 * c[2];
        const double y = 0.2627 * c[0] + 0.6780 * c[1] + 0.0593 * c[2];
        const double top = std::max({r7, g7, b7}), low = std::min({r7, g7, b7});
        const double knee = 0.8 * white;
        double k = 1.;
        if (top > knee && top > y) {
            const double over = (top - knee) / (white - knee);
            k = (std::max(knee + (white - knee) * over / (1. + over), y) - y) / (top - y);
        }
        if (low < 0. && y > low)
            k = std::min(k, y / (y - low));
        k = std::clamp(k, 0., 1.);
        for (int i = 0; i < 3; ++i)
            c[i] = y + k * (c[i] - y);
    }

    const CFilmLook& m_look;
    double m_intent;
};

// Every kind of pixel a look treats differently: black to far beyond white
// (past the curve's tables too), grey, near grey, half and fully saturated
// colours of every hue, and a negative channel. Far beyond white only near
// greys: there a float has too few digits for a channel near 0.
CPicture referenceFixture()
{
    const float levels[] = {0.f,   1e-7f, 3e-6f, 4e-5f, 0.0004f, 0.003f, 0.02f, 0.07f,
                            0.18f, 0.42f, 0.8f,  1.f,   1.7f,    9.f,    300.f, 20000.f};
    const float chromas[] = {0.f, 0.03f, 0.5f, 1.f};
    constexpr int kHues = 24;
    CPicture p(kHues * 4, int(std::size(levels)) + 1);
    for (int row = 0; row < int(std::size(levels)); ++row) {
        for (int x = 0; x < p.width; ++x) {
            // off the half degrees where the operation's hue steps change
            const float hue = 6.f * (float(x % kHues) + 0.37f) / kHues;
            const float chroma = levels[row] > 10.f ? std::min(chromas[x / kHues], 0.03f) : chromas[x / kHues];
            const float colour[3] = {std::clamp(std::fabs(hue - 3.f) - 1.f, 0.f, 1.f),
                                     std::clamp(2.f - std::fabs(hue - 2.f), 0.f, 1.f),
                                     std::clamp(2.f - std::fabs(hue - 4.f), 0.f, 1.f)};
            for (int c = 0; c < 3; ++c)
                p.at(x, row)[c] = levels[row] * (1.f - chroma + chroma * colour[c]);
        }
    }
    const int last = p.height - 1;
    for (int x = 0; x < p.width; ++x) {
        p.at(x, last)[0] = 0.3f * float(x + 1) / float(p.width);
        p.at(x, last)[1] = -0.02f;
        p.at(x, last)[2] = 0.1f;
    }
    return p;
}

} // namespace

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
    void renderingMatchesReference_data();
    void renderingMatchesReference();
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
    QVERIFY(reference.at(0, 0)[0] < reference.at(1, 0)[0]); // unfiltered, the blue patch prints lighter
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

void CFilmRenderingOperationTest::renderingMatchesReference_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("intent");
    QTest::newRow("colour negative, hue controls and toning") << "KodakPortra400" << 0;
    QTest::newRow("slide, saturation boost protected by the intent") << "FujiVelvia50" << 60;
    QTest::newRow("cross-processed slide, channel cross-over") << "LomoXProSlide200" << 80;
    QTest::newRow("colour matrix") << "LomoRedScale100" << 0;
    QTest::newRow("B&W film") << "KodakTriX400" << 0;
    QTest::newRow("toned B&W") << "DigitalFujiSepia" << 0;
}

void CFilmRenderingOperationTest::renderingMatchesReference()
{
    // The look's tables and passes give what its formulas give, within a fraction of an 8-bit level.
    QFETCH(QString, id);
    QFETCH(int, intent);
    const auto looks = CFilmLooks::load(looksPath());
    QVERIFY(looks);
    const CFilmLook* look = looks->find(id.toStdString());
    QVERIFY(look);
    const CPicture fixture = referenceFixture();
    Qov::Dictionary d = params(id.toStdString());
    d.SetValueForKey("ColorRenderingIntent", Qov::Value(int32_t(intent)));
    CFilmRenderingOperation op(looksPath());
    QVERIFY(op.prepare(d, {false, fixture.width, fixture.height}));
    const CPicture out = render(op, fixture);
    const CReferenceLook reference(*look, intent / 100.);
    double worstLevels = 0., worstRelative = 0.;
    for (int y = 0; y < fixture.height; ++y) {
        for (int x = 0; x < fixture.width; ++x) {
            double expected[3];
            reference.render(fixture.at(x, y), expected);
            for (int c = 0; c < 3; ++c) {
                const double actual = out.at(x, y)[c];
                // Displayed values by encoded level, those beyond white by their ratio.
                worstLevels =
                    std::max(worstLevels,
                             255. * std::fabs(CReferenceLook::encode(actual) - CReferenceLook::encode(expected[c])));
                if (expected[c] > 1.)
                    worstRelative = std::max(worstRelative, std::fabs(actual / expected[c] - 1.));
            }
        }
    }
    QVERIFY2(worstLevels < 0.15, QByteArray::number(worstLevels));
    QVERIFY2(worstRelative < 1e-4, QByteArray::number(worstRelative));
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
