// Every film rendering of the catalogue on a portrait with skin beside a saturated orange suit and a
// flag: the share of clipped channels stays near the original's (film has a shoulder and a finite
// gamut, so saturated colours keep their texture), and the colour negative and slide renderings keep
// skin a skin hue.

#include "engineTestUtil.h"

#include <qovBuildTree.h>

#include <QovFilmOps/filmLooks.h>

#include <QtTest>

#include <cmath>
#include <set>

using namespace EngineTest;

namespace {

const char* kPortrait = "nasa_portrait_flag.tif"; // 512 x 512, sRGB
// Channels at 254 or 255 of 255 count as clipped.
constexpr int kClipCode = 254;
// How far (in points of the share of channels) a rendering may clip beyond the original.
constexpr double kClipMargin = 2.0;
// Renderings meant to blow their highlights: none in the catalogue today.
const std::set<std::string> kMeantToClip = {};
// Colour films whose point is a false colour: infrared, cross processing, the colour implosion.
const std::set<std::string> kFalseColour = {"KodakEIR", "FujiSuperia200E6", "KodakElite100C41", "LomoXProSlide200",
                                            "AdoxColorImplosion"};
// The cheeks, in the portrait's pixels (x0, y0, x1, y1): skin lit evenly, no hair or shadow.
constexpr int kSkinPatches[2][4] = {{190, 118, 206, 136}, {242, 118, 256, 136}};

double linearOf(int code)
{
    const double v = code / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

double clippedShare(const CRendered& rendered)
{
    size_t clipped = 0;
    for (uint8_t v : rendered.bytes)
        clipped += v >= kClipCode ? 1 : 0;
    return 100.0 * double(clipped) / double(rendered.bytes.size());
}

// CIELAB hue angle (degrees, D65 white) of the mean linear colour of the skin patches.
double skinHue(const CRendered& rendered)
{
    double rgb[3] = {};
    int count = 0;
    for (const auto& patch : kSkinPatches)
        for (int y = patch[1]; y < patch[3]; ++y)
            for (int x = patch[0]; x < patch[2]; ++x, ++count)
                for (int c = 0; c < 3; ++c)
                    rgb[c] += linearOf(rendered.bytes[(size_t(y) * rendered.width + x) * 3 + size_t(c)]);
    for (double& v : rgb)
        v /= count;
    const double xyz[3] = {(0.4124 * rgb[0] + 0.3576 * rgb[1] + 0.1805 * rgb[2]) / 0.95047,
                           0.2126 * rgb[0] + 0.7152 * rgb[1] + 0.0722 * rgb[2],
                           (0.0193 * rgb[0] + 0.1192 * rgb[1] + 0.9505 * rgb[2]) / 1.08883};
    auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; };
    const double a = 500.0 * (f(xyz[0]) - f(xyz[1]));
    const double b = 200.0 * (f(xyz[1]) - f(xyz[2]));
    const double hue = std::atan2(b, a) * 180.0 / M_PI;
    return hue < 0 ? hue + 360.0 : hue;
}

} // namespace

class CLookClippingTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QCOMPARE(EngineTest::startEngineWithFilmData(QovBuildTree::path(QOV_ENGINE_DATA_DIR)), int(Qov::Engine::kStarted));
        m_source = photoSource(kPortrait);
        QVERIFY(m_source);
        QCOMPARE(m_source->width(), 512);
        Qov::Agent agent(m_source);
        QVERIFY(renderWhole(agent.AddTarget("original", 1, Qov::Dictionary()), 0, m_original));
        m_originalClipped = clippedShare(m_original);
        // The test's own ground: the portrait clips a little, and its cheeks are skin.
        QVERIFY2(m_originalClipped > 0.1 && m_originalClipped < 3, qPrintable(QString::number(m_originalClipped)));
        const double hue = skinHue(m_original);
        QVERIFY2(hue > 40 && hue < 70, qPrintable(QString::number(hue)));
    }

    void cleanupTestCase()
    {
        m_source.reset();
        Qov::Engine::Finalize();
    }

    void everyLook_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("family");
        QTest::addColumn<bool>("mono");
        std::string error;
        const auto looks = Qov::Film::CFilmLooks::load(QovBuildTree::path(QOV_ENGINE_DATA_DIR) + "/FilmLooks.lua", &error);
        QVERIFY2(looks, error.c_str());
        QVERIFY(looks->looks().size() > 50);
        for (const auto& [id, look] : looks->looks())
            QTest::newRow(id.c_str()) << QString::fromStdString(id) << QString::fromStdString(look.family) << look.mono;
    }

    // Each rendering clips at most a couple of points more channels than the original (unless it is
    // meant to), and a colour negative or slide (but a false-colour one) keeps the cheeks between
    // orange and yellow (CIELAB hue 20 to 70 degrees).
    void everyLook()
    {
        QFETCH(QString, id);
        QFETCH(QString, family);
        QFETCH(bool, mono);
        Qov::Dictionary params;
        params.SetValueForKey("ColorRenderingType", Qov::Value(id.toStdString()));
        Qov::Agent agent(m_source);
        CRendered rendered;
        QVERIFY(renderWhole(agent.AddTarget("look", 1, params), 0, rendered));
        QVERIFY(rendered.bytes != m_original.bytes);
        const double clipped = clippedShare(rendered);
        const double hue = skinHue(rendered);
        const QString figures = QStringLiteral("%1 (%2): clipped %3 % (original %4 %), skin hue %5")
                                    .arg(id, family)
                                    .arg(clipped, 0, 'f', 2)
                                    .arg(m_originalClipped, 0, 'f', 2)
                                    .arg(hue, 0, 'f', 1);
        qInfo().noquote() << figures;
        if (!kMeantToClip.count(id.toStdString()))
            QVERIFY2(clipped <= m_originalClipped + kClipMargin, qPrintable(figures));
        if (!mono && (family == QLatin1String("negative") || family == QLatin1String("slide"))
            && !kFalseColour.count(id.toStdString()))
            QVERIFY2(hue >= 20 && hue <= 70, qPrintable(figures));
    }

private:
    Qov::CRenderSourcePtr m_source;
    CRendered m_original;
    double m_originalClipped = 0;
};

QOV_TEST_GUILESS_MAIN(CLookClippingTest)
#include "tst_lookClipping.moc"
