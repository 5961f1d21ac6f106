#include "engineTestUtil.h"

#include <qovBuildTree.h>

#include <Qov/Engine.h>

#include <QtTest>

using namespace EngineTest;

namespace {

// Three bands of 32 x 32: saturated red, saturated blue and mid grey (sRGB `grey`).
Qov::Codecs::CImageBuffer colourBands(uint8_t grey = 128)
{
    return makeBuffer(96, 32, [grey](int x, int, uint8_t* rgb) {
        const int band = x / 32;
        rgb[0] = band == 0 ? 220 : band == 1 ? 0 : grey;
        rgb[1] = band == 2 ? grey : 0;
        rgb[2] = band == 1 ? 255 : band == 2 ? grey : 0;
    });
}

// Mean of channel c over the 16 x 16 centre of band `band` (32 pixels wide).
double bandMean(const CRendered& out, int band, int c)
{
    double sum = 0;
    for (int y = 8; y < 24; ++y)
        for (int x = band * 32 + 8; x < band * 32 + 24; ++x)
            sum += out.at(x, y)[c];
    return sum / 256.0;
}

int worstChroma(const CRendered& out)
{
    int worst = 0;
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            const uint8_t* p = out.at(x, y);
            worst = std::max({worst, std::abs(p[0] - p[1]), std::abs(p[1] - p[2])});
        }
    return worst;
}

CRendered renderOf(const Qov::CRenderSourcePtr& source, const Qov::Dictionary& params, int scale = 0)
{
    CRendered out;
    if (!renderOnNewAgent(source, 1, params, scale, out))
        out.width = out.height = 0;
    return out;
}

// Grey 200 x 100 with a dark 3 x 3 dot centred on (50, 25): a landmark on the picture's content.
Qov::Codecs::CImageBuffer greyWithDot()
{
    return makeBuffer(200, 100, [](int x, int y, uint8_t* rgb) {
        const bool dot = std::abs(x - 50) <= 1 && std::abs(y - 25) <= 1;
        rgb[0] = rgb[1] = rgb[2] = dot ? 10 : 110;
    });
}

} // namespace

class CFilmStagesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void blackAndWhiteFilmSeesColour_data();
    void blackAndWhiteFilmSeesColour();
    void lensFilterOnBlackAndWhiteFilmAppliesOnce();
    void rawWhiteBalanceUsesCameraData_data();
    void rawWhiteBalanceUsesCameraData();
    void grainFollowsTheContent();
    void brushStaysOnItsContent_data();
    void brushStaysOnItsContent();
    void operationErrorReachesTheLog_data();
    void operationErrorReachesTheLog();
};

void CFilmStagesTest::initTestCase()
{
    QCOMPARE(EngineTest::startEngineWithFilmData(QovBuildTree::path(QOV_ENGINE_DATA_DIR)), int(Qov::Engine::kStarted));
}

void CFilmStagesTest::cleanupTestCase()
{
    Qov::Engine::Finalize();
}

void CFilmStagesTest::blackAndWhiteFilmSeesColour_data()
{
    QTest::addColumn<QString>("film");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<bool>("toned");
    QTest::addColumn<int>("redAgainstBlue"); // sign of (red band - blue band) in the B&W result, 0: any
    // Every row has "BlackAndWhiteActive", as the program's B&W presets do.
    QTest::newRow("orthochromatic film: red prints dark") << "RolleiOrtho25"
                                                          << "" << false << -1;
    QTest::newRow("infrared film: blue prints dark") << "RolleiIR400"
                                                     << "" << false << 1;
    QTest::newRow("panchromatic film, red filter") << "KodakTriX400"
                                                   << "Red" << false << 1;
    QTest::newRow("panchromatic film, blue filter") << "KodakTriX400"
                                                    << "Blue" << false << -1;
    QTest::newRow("toned panchromatic film") << "KodakTriX400"
                                             << "" << true << 0;
    QTest::newRow("B&W mode without a film") << ""
                                             << "" << false << 1;
    QTest::newRow("B&W mode with a blue filter, no film") << ""
                                                          << "Blue" << false << -1;
}

// A B&W film weighs the colour picture with its own spectral sensitivity (and the lens filter's),
// the result has three equal channels, and split toning tints that B&W result.
void CFilmStagesTest::blackAndWhiteFilmSeesColour()
{
    QFETCH(QString, film);
    QFETCH(QString, filter);
    QFETCH(bool, toned);
    QFETCH(int, redAgainstBlue);
    Qov::Dictionary params;
    params.SetValueForKey("BlackAndWhiteActive", Qov::Value(true));
    if (!film.isEmpty())
        params.SetValueForKey("ColorRenderingType", Qov::Value(film.toStdString()));
    if (!filter.isEmpty())
        params.SetValueForKey("ColorModeFilter", Qov::Value(filter.toStdString()));
    if (toned) {
        params.SetValueForKey("ToningActive", Qov::Value(true));
        params.SetValueForKey("HighlightToningStyle", Qov::Value("Sepia"));
        params.SetValueForKey("LowlightToningStyle", Qov::Value("Sepia"));
    }
    const CRendered out = renderOf(Qov::CRenderSource::fromBuffer(colourBands(), {}), params);
    QCOMPARE(out.width, 96);
    const double red = bandMean(out, 0, 1);
    const double blue = bandMean(out, 1, 1);
    QVERIFY2(redAgainstBlue == 0 || (redAgainstBlue > 0 ? red > blue + 5 : red < blue - 5),
             qPrintable(QString("red band %1, blue band %2").arg(red).arg(blue)));
    if (toned) {
        // Sepia warms the grey band: red above blue.
        QVERIFY2(bandMean(out, 2, 0) > bandMean(out, 2, 2) + 4,
                 qPrintable(QString("grey band %1/%2").arg(bandMean(out, 2, 0)).arg(bandMean(out, 2, 2))));
    } else {
        QVERIFY2(worstChroma(out) <= 1, qPrintable(QString("channels differ by %1").arg(worstChroma(out))));
    }
}

// A B&W film with a red lens filter renders like the film simulation with the red filter folded
// into its weights: the filter acts once, on the film's weights, not again on its input.
void CFilmStagesTest::lensFilterOnBlackAndWhiteFilmAppliesOnce()
{
    const Qov::CRenderSourcePtr photo = photoSource("olympus_c7070wz_rgb8.tif");
    QVERIFY(photo);
    Qov::Dictionary withFilter;
    withFilter.SetValueForKey("BlackAndWhiteActive", Qov::Value(true));
    withFilter.SetValueForKey("ColorRenderingType", Qov::Value("DigitalFujiAcros"));
    withFilter.SetValueForKey("ColorModeFilter", Qov::Value("Red"));
    Qov::Dictionary folded;
    folded.SetValueForKey("BlackAndWhiteActive", Qov::Value(true));
    folded.SetValueForKey("ColorRenderingType", Qov::Value("DigitalFujiAcrosRedFilter"));
    const CRendered a = renderOf(photo, withFilter);
    const CRendered b = renderOf(photo, folded);
    QVERIFY(a.width > 0);
    QOV_COMPARE_IMAGES(imageOf(a), imageOf(b), 1, 0);
    Qov::Dictionary plain = folded;
    plain.SetValueForKey("ColorRenderingType", Qov::Value("DigitalFujiAcros"));
    QVERIFY(maxDifference(renderOf(photo, plain), b) > 20);
}

void CFilmStagesTest::rawWhiteBalanceUsesCameraData_data()
{
    QTest::addColumn<bool>("raw");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("band");
    QTest::addColumn<int>("redMinusBlue"); // -1 cooler, 1 warmer, 0 unchanged
    // The source is shot at 5500 K: the presets move from there.
    QTest::newRow("as shot") << true << "WhiteBalanceRawPreset"
                             << "AsShot" << 0 << 0;
    QTest::newRow("tungsten cools") << true << "WhiteBalanceRawPreset"
                                    << "Tungsten" << 0 << -1;
    QTest::newRow("shade warms") << true << "WhiteBalanceRawPreset"
                                 << "Shade" << 0 << 1;
    // The warm highlight turns towards neutral: its red falls towards its blue.
    QTest::newRow("highlight recovery") << true << "HLRActive"
                                        << "true" << 1 << -1;
    QTest::newRow("raw keys leave a JPEG alone") << false << "WhiteBalanceRawPreset"
                                                 << "Tungsten" << 0 << 0;
}

// The tone stage knows a raw source and its camera data: raw white-balance presets move from the
// as-shot balance, and highlight recovery neutralises a clipped highlight.
void CFilmStagesTest::rawWhiteBalanceUsesCameraData()
{
    QFETCH(bool, raw);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(int, band);
    QFETCH(int, redMinusBlue);
    // Band 0: mid grey; band 1: a warm highlight clipped in red.
    const Qov::Codecs::CImageBuffer buffer = makeBuffer(64, 32, [](int x, int, uint8_t* rgb) {
        rgb[0] = x < 32 ? 128 : 255;
        rgb[1] = x < 32 ? 128 : 225;
        rgb[2] = x < 32 ? 128 : 190;
    });
    Qov::CRawCamera camera;
    // Camera RGB taken as linear sRGB, balanced for 5500 K light (the multipliers of that light).
    camera.asShotMultipliers = {0.8496f, 1.0f, 1.1258f};
    camera.cameraToXyz = {0.4124f, 0.3576f, 0.1805f, 0.2126f, 0.7152f, 0.0722f, 0.0193f, 0.1192f, 0.9505f};
    camera.asShotTemperature = 5500;
    camera.asShotTint = 0;
    const Qov::CRenderSourcePtr source = raw ? Qov::CRenderSource::fromRawBuffer(buffer, {}, 1, camera)
                                             : Qov::CRenderSource::fromBuffer(buffer, {});
    Qov::Dictionary params;
    params.SetValueForKey(key.toStdString(), value == "true" ? Qov::Value(true) : Qov::Value(value.toStdString()));
    const CRendered before = renderOf(source, {});
    const CRendered after = renderOf(source, params);
    QVERIFY(after.width == 64);
    const double shift = (bandMean(after, band, 0) - bandMean(after, band, 2))
                         - (bandMean(before, band, 0) - bandMean(before, band, 2));
    const QString what = QString("red - blue moved by %1").arg(shift);
    if (redMinusBlue == 0)
        QOV_COMPARE_NAMED_IMAGES(what, imageOf(after), imageOf(before), 1, 0);
    else
        QVERIFY2(redMinusBlue * shift > 10, qPrintable(what));
}

// The same photo opened twice (two sources from one decoding) shows the same grain, at full size
// and in previews; another photo shows other grain.
void CFilmStagesTest::grainFollowsTheContent()
{
    Qov::Codecs::CMetadata metadata;
    const Qov::CRenderSourcePtr first = photoSource("olympus_c7070wz_rgb8.tif", &metadata);
    const Qov::CRenderSourcePtr second = photoSource("olympus_c7070wz_rgb8.tif");
    QVERIFY(first && second);
    QVERIFY(first->id() != second->id());
    QCOMPARE(first->contentId(), second->contentId());
    Qov::Dictionary grain;
    grain.SetValueForKey("GrainType", Qov::Value("KodakTriX400"));
    grain.SetValueForKey("GrainIntensity", Qov::Value(int32_t(100)));
    for (int scale : {0, 1}) {
        const CRendered a = renderOf(first, grain, scale);
        const CRendered b = renderOf(second, grain, scale);
        QVERIFY(a.width > 0);
        QOV_COMPARE_NAMED_IMAGES(QStringLiteral("scale %1").arg(scale), imageOf(b), imageOf(a), 0, 0);
    }
    // The grey band one level lighter: another content, another grain field.
    const Qov::CRenderSourcePtr bands = Qov::CRenderSource::fromBuffer(colourBands(), {});
    const Qov::CRenderSourcePtr changed = Qov::CRenderSource::fromBuffer(colourBands(129), {});
    QVERIFY(bands->contentId() != changed->contentId());
    Qov::Dictionary strong = grain;
    strong.SetValueForKey("GrainIntensity", Qov::Value(int32_t(200)));
    QVERIFY(maxDifference(renderOf(bands, strong), renderOf(changed, strong)) > 4);
}

void CFilmStagesTest::brushStaysOnItsContent_data()
{
    QTest::addColumn<Qov::Dictionary>("geometry");
    auto row = [](const char* name, std::vector<Qov::Dictionary::Entry> entries) {
        QTest::newRow(name) << Qov::Dictionary::FromEntries(std::move(entries));
    };
    row("no geometry", {});
    row("crop", {{"CropActive", Qov::Value(true)}, {"CropRect", Qov::Value(numbers({0.15, 0.1, 0.6, 0.7}))}});
    row("quarter turn", {{"OutputOrientation", Qov::Value("90CW")}});
    row("mirrored quarter turn", {{"OutputOrientation", Qov::Value("270CWAndHorizontalFlip")}});
    row("crop and quarter turn", {{"CropActive", Qov::Value(true)},
                                  {"CropRect", Qov::Value(numbers({0.15, 0.1, 0.6, 0.7}))},
                                  {"OutputOrientation", Qov::Value("90CW")}});
    row("straightened", {{"KeystoningHorizonActive", Qov::Value(true)}, {"KeystoningHorizon", Qov::Value(8.0)}});
}

// A brush dab recorded on the stored image brightens the same picture content (a dark dot) whatever
// crop, straightening and orientation show it, with the same size.
void CFilmStagesTest::brushStaysOnItsContent()
{
    QFETCH(Qov::Dictionary, geometry);
    const Qov::CRenderSourcePtr source = Qov::CRenderSource::fromBuffer(greyWithDot(), {});
    const CRendered plain = renderOf(source, geometry);
    Qov::Dictionary params = geometry;
    // The dot's centre: pixel (50, 25) spans 50..51 x 25..26 of the stored image.
    params.AddEntriesFromDictionary(brushAdjustment({50.5 / 200, 25.5 / 100, 50.5 / 200, 25.5 / 100}, 20));
    const CRendered brushed = renderOf(source, params);
    QVERIFY(plain.width > 0);
    QCOMPARE(brushed.width, plain.width);
    // The dot's centre in the plain render: the centroid of its darkness (resampling may spread it).
    double dotX = 0, dotY = 0, darkness = 0;
    for (int y = 0; y < plain.height; ++y)
        for (int x = 0; x < plain.width; ++x) {
            const double weight = std::max(0, 100 - int(plain.at(x, y)[1]));
            dotX += weight * x;
            dotY += weight * y;
            darkness += weight;
        }
    QVERIFY(darkness > 0);
    dotX /= darkness;
    dotY /= darkness;
    // The brightened area: its centre and extent.
    double sumX = 0, sumY = 0;
    int count = 0;
    for (int y = 0; y < plain.height; ++y)
        for (int x = 0; x < plain.width; ++x)
            if (brushed.at(x, y)[1] > plain.at(x, y)[1] + 20) {
                sumX += x;
                sumY += y;
                ++count;
            }
    QVERIFY(count > 0);
    const QString where = QString("dot at %1,%2, brush at %3,%4 over %5 px")
                              .arg(dotX)
                              .arg(dotY)
                              .arg(sumX / count)
                              .arg(sumY / count)
                              .arg(count);
    QVERIFY2(std::hypot(sumX / count - dotX, sumY / count - dotY) < 0.75, qPrintable(where));
    // A dab of diameter 20 stored-image pixels covers about pi 10^2 output pixels.
    QVERIFY2(count > 250 && count < 380, qPrintable(where));
}

void CFilmStagesTest::operationErrorReachesTheLog_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("texture") << "TextureID"
                             << "noSuchTexture"
                             << "texture: unknown texture noSuchTexture";
    QTest::newRow("light leak") << "EdgeTextureID"
                                << "noSuchLeak"
                                << "light leak: unknown light leak noSuchLeak";
}

// What an operation could not use reaches the engine's log in the operation's own words, and the
// group stays neutral: the picture renders as without it.
void CFilmStagesTest::operationErrorReachesTheLog()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    const Qov::CRenderSourcePtr source = Qov::CRenderSource::fromBuffer(colourBands(), {});
    const CRendered plain = renderOf(source, {});
    Qov::Dictionary params;
    params.SetValueForKey(key.toStdString(), Qov::Value(value.toStdString()));
    QStringList log;
    CRendered out;
    {
        const CEngineLogCapture capture;
        out = renderOf(source, params);
        log = CEngineLogCapture::lines();
    }
    QVERIFY2(!log.filter(expected).isEmpty(), qPrintable(log.join(QLatin1Char('\n'))));
    QCOMPARE(out.width, plain.width);
    QVERIFY(out.bytes == plain.bytes);
}

QOV_TEST_GUILESS_MAIN(CFilmStagesTest)
#include "tst_filmStages.moc"
