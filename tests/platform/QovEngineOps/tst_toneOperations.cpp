/*
 * Tests the tone and colour operations through their common interface: an operation is made by
 * name, prepared with a dictionary and picture facts, asked for its overlap or neutrality, and run
 * on float images. Some tests check what a slider does to a patch. Others check rules the engine's
 * callers rely on: neutral operations copy bits, tiles equal the whole picture, per-pixel
 * operations may run in place or on row planes, and bad input does no harm. Several of these draw
 * their rows from one shared table of switched-on operations. The last test covers the split and
 * join of interleaved rows by themselves.
 */
#include <qovTestSupport.h>

#include "opTestImage.h"

#include <QovEngineOps/hslSlices.h>
#include <QovEngineOps/rgbRows.h>
#include <QovEngineOps/whiteBalanceOperation.h>

#include <QovColour/whiteBalance.h>
#include <QovColour/workingSpace.h>

#include <cstring>
#include <limits>

using namespace opTest;

namespace {

// Facts about the picture as prepare() takes them. The size is that of the full picture and need
// not match the image a test renders. A raw gets an as-shot white of 5000 and tint 5, which the
// white balance rows below use as their starting point.
Qov::CImageInfo pictureInfo(bool raw, int w = 160, int h = 120)
{
    Qov::CImageInfo info;
    info.isRaw = raw;
    info.fullWidth = w;
    info.fullHeight = h;
    if (raw) {
        info.asShotTemperature = 5000;
        info.asShotTint = 5;
    }
    return info;
}

// Dictionaries that switch each operation on, for the tile and neutrality
// tables.
struct COperationCase
{
    // The name the operation is registered under. One name may appear in several rows, so test
    // tags add the parameters to stay distinct.
    const char* name;
    const char* params;
    bool raw;
    // Lets a row claim a larger photograph than the test renders, for operations whose reach
    // follows the full size.
    int longSide = 0; // full-resolution long side; 0: the test picture's own
};

// A row must really switch its operation on: the tile and in-place tests fail on a neutral
// operation, because comparing two plain copies would prove nothing.
const COperationCase kOperationCases[] = {
    {"whiteBalance", "{WhiteBalanceRGBTemperature = 7000}", false},
    {"whiteBalance", "{WhiteBalanceRawTemperature = 3500, WhiteBalanceRawTint = 20}", true},
    {"exposure", "{ExposureBias = 0.5}", false},
    {"highlightRecovery", "{HLRActive = true}", true},
    {"lighting", "{LightingV3Shadows = 40, LightingV3Highlights = -30, LightingV3BlackPoint = 10}", false},
    {"hazeRemoval", "{HazeRemovalActive = true, DehazingValue = 40}", false},
    {"contrast", "{ColorModeContrast = 50}", false},
    {"microContrast", "{LightingV2LocalContrastAmount = 80}", false},
    {"microContrast", "{LightingV2LocalContrastAmount = -70}", false, 6000},
    {"contrastEnhancement", "{ContrastEnhancementActive = true, ContrastEnhancementMidlightIntensity = 60}", false,
     12000},
    {"contrastEnhancement",
     "{ContrastEnhancementActive = true, ContrastEnhancementGlobalIntensity = 50, ContrastEnhancementLowlightIntensity = 30}",
     false},
    {"vibrancy", "{VibrancyIntensity = 60}", false},
    {"hsl",
     "{HSLActive = true, HSLMaster = {Hue = 10, Saturation = 20}, HSLHueSlices = {{Label = \"Red\", "
     "FadeInStart = 325, FadeInEnd = 340, FadeOutStart = 9, FadeOutEnd = 26, Hue = 20, Saturation = -30, "
     "Luminance = 10, Uniformity = 0}}}",
     false},
    {"channelMixer", "{ChannelMixerBlue = -50, ChannelMixerRed = 30}", false},
    {"colorFilter", "{ColorModeFilter = \"Orange\"}", false},
    {"colorMode", "{BlackAndWhiteActive = true}", false},
    {"toneCurve", "{ToneCurveMasterPoints = {0, 0, 0.5, 0.6, 1, 1}, ToneCurveBluePoints = {0, 0.1, 1, 1}}", false},
    {"splitToning",
     "{HighlightToningStyle = \"Sepia\", LowlightToningStyle = \"Custom\", LowlightToningCustomHue = 210}", false},
    {"noiseRemoval", "{NoiseLuminance = 60, NoiseChrominanceAuto = true}", false},
    {"noiseRemoval", "{NoiseLuminanceAuto = true, NoiseRemovalMethod = \"ultra\"}", false},
    {"rawDetail", "{BlurIntensity = 0.5}", true},
};

// Every slider of this stage written at its default value, as presets and
// the adapter write them.
const char* const kDefaultsWritten =
    "{ExposureActive = true, ExposureBias = 0, SelectiveTonalControlActive = true, LightingV3BlackPoint = 0, "
    "LightingV3Shadows = 0, LightingV3MidTones = 0, LightingV3Highlights = 0, LightingMode = \"V3Custom\", "
    "ContrastControlGroupActive = true, ColorModeContrast = 0, LightingV2LocalContrastAmount = 0, "
    "ContrastEnhancementActive = true, ContrastEnhancementGlobalIntensity = 0, VibrancyIntensity = 0, "
    "HSLActive = true, HSLMaster = {Hue = 0, Saturation = 0}, HSLHueSlices = {}, ChannelMixerRed = 0, "
    "ColorModeFilter = \"\", ColorModeFilterIntensity = 100, BlackAndWhiteActive = false, "
    "ToneCurveActive = true, ToneCurveMasterPoints = {0, 0, 1, 1}, ToneCurveRedPoints = {0, 0, 1, 1}, "
    "HighlightToningStyle = \"\", LowlightToningStyle = \"\", HighlightToningIntensity = 100, "
    "NoiseActive = true, WhiteBalanceRGBTemperature = 5200, WhiteBalanceRawPreset = \"AsShot\", "
    "BlurActive = true}";

} // namespace

class CToneOperationsTest : public QObject
{
    Q_OBJECT

private slots:
    void neutralAtDefaults_data();
    void neutralAtDefaults();
    void sliderMovesPicture_data();
    void sliderMovesPicture();
    void exposureDoublesLinearValues();
    void shadowsLiftDarkMoreThanLight();
    void hslMasterSaturationZeroGivesGrey();
    void redSliceHueShiftLeavesBlue();
    void blackAndWhiteEqualChannelsAndRedFilter();
    void splitToningTintsHighlightsAndShadows();
    void noiseRemovalSmoothsFlatAndKeepsEdge();
    void pickedColourBecomesNeutral();
    void tileSplitMatchesWholeImage_data();
    void tileSplitMatchesWholeImage();
    void unknownFilterIsRefusedAndNeutral();
    void badPixelsAndTilesDoNotCrash_data();
    void badPixelsAndTilesDoNotCrash();
    void spatialTilesNeedOnlyTheirOverlap_data();
    void spatialTilesNeedOnlyTheirOverlap();
    void localContrastFollowsSlider_data();
    void localContrastFollowsSlider();
    void perPixelInPlaceMatchesSeparateOutput_data();
    void perPixelInPlaceMatchesSeparateOutput();
    void perPixelPlanesMatchProcess_data();
    void perPixelPlanesMatchProcess();
    void rgbPlanesRoundTrip_data();
    void rgbPlanesRoundTrip();
};

// Rows come from the operation registry, so a newly registered operation is covered without an
// edit here. Each gets four: an empty and a fully written dictionary, each for a raw and an RGB
// picture.
void CToneOperationsTest::neutralAtDefaults_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("params");
    QTest::addColumn<bool>("raw");
    for (const Qov::CPixelOperationEntry& entry : Qov::registeredPixelOperations()) {
        const QString name = QString::fromUtf8(entry.name);
        for (bool raw : {false, true}) {
            const char* kind = raw ? "raw" : "rgb";
            QTest::addRow("%s empty %s", qPrintable(name), kind) << name << QString("{}") << raw;
            QTest::addRow("%s written %s", qPrintable(name), kind) << name << QString(kDefaultsWritten) << raw;
        }
    }
}

void CToneOperationsTest::neutralAtDefaults()
{
    // Every operation at its defaults (keys missing or written at default) copies its input bit for bit.
    QFETCH(QString, name);
    QFETCH(QString, params);
    QFETCH(bool, raw);
    auto op = operation(name);
    QVERIFY(op);
    // The written dictionary holds the keys of many operations at once, so this also shows that an
    // operation is not woken by a key meant for another one.
    QVERIFY(op->prepare(dictionary(params), pictureInfo(raw)));
    QVERIFY(op->isNeutral());
    // A neutral operation may not ask for padding, or an unused stage would enlarge the region to
    // be rendered.
    QCOMPARE(op->overlapPx(1.0), 0);
    CImage input = scene(64, 48);
    const CImage output = render(*op, input);
    // Comparing memory is stricter than comparing floats, for which -0 equals 0.
    QVERIFY(std::memcmp(output.pixels.data(), input.pixels.data(), input.pixels.size() * sizeof(float)) == 0);
}

// Each row names a patch colour, the quantity to measure on it and the way that quantity must
// move. The slider under test is the only thing that differs from the defaults, apart from
// switches it needs.
void CToneOperationsTest::sliderMovesPicture_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("params");
    QTest::addColumn<bool>("raw");
    QTest::addColumn<double>("r");
    QTest::addColumn<double>("g");
    QTest::addColumn<double>("b");
    QTest::addColumn<QString>("measure"); // luminance, saturation, warmth (R/B), magenta ((R+B)/2G)
    QTest::addColumn<int>("direction");   // +1 rises, -1 falls, 0 stays

    // Takes the colour as one value and spreads it over three double columns, in the order the
    // columns were added.
    auto row = [](const char* tag, const char* name, const char* params, bool raw, CRgb c, const char* measure,
                  int direction) {
        QTest::newRow(tag) << QString(name) << QString(params) << raw << double(c[0]) << double(c[1]) << double(c[2])
                           << QString(measure) << direction;
    };
    // Grey has a warmth of exactly 1 and a saturation of 0, so the smallest tint shows in the rows
    // that use it.
    const CRgb grey{0.18f, 0.18f, 0.18f};
    // A weak colour with saturation (0.25 - 0.17) / 0.25 = 0.32, which leaves room to move both up
    // and down.
    const CRgb muted{0.25f, 0.2f, 0.17f};
    row("exposure down darkens", "exposure", "{ExposureBias = -1}", false, grey, "luminance", -1);
    // The group's switch wins over the slider: the +2 stays in the dictionary but has no effect.
    row("exposure switched off", "exposure", "{ExposureBias = 2, ExposureActive = false}", false, grey, "luminance", 0);
    row("shadows up lifts dark", "lighting", "{LightingV3Shadows = 60}", false, {0.02f, 0.02f, 0.02f}, "luminance", 1);
    row("shadows down deepens dark", "lighting", "{LightingV3Shadows = -60}", false, {0.03f, 0.03f, 0.03f}, "luminance",
        -1);
    row("highlights down holds light", "lighting", "{LightingV3Highlights = -60}", false, {0.6f, 0.6f, 0.6f},
        "luminance", -1);
    row("midtones up brightens grey", "lighting", "{LightingV3MidTones = 50}", false, grey, "luminance", 1);
    row("blacks down crushes", "lighting", "{LightingV3BlackPoint = -50}", false, {0.01f, 0.01f, 0.01f}, "luminance",
        -1);
    row("blacks up lifts", "lighting", "{LightingV3BlackPoint = 50}", false, {0.01f, 0.01f, 0.01f}, "luminance", 1);
    row("white point up brightens", "lighting", "{LightingV3WhitePoint = 50}", false, {0.5f, 0.5f, 0.5f}, "luminance",
        1);
    row("automatic light opens shadows", "lighting", "{LightingActive = true, LightingMode = \"V3Slight\"}", false,
        {0.03f, 0.03f, 0.03f}, "luminance", 1);
    row("tonal switch off", "lighting", "{LightingV3Shadows = 60, SelectiveTonalControlActive = false}", false,
        {0.02f, 0.02f, 0.02f}, "luminance", 0);
    row("contrast up darkens shadows", "contrast", "{ColorModeContrast = 60}", false, {0.03f, 0.03f, 0.03f},
        "luminance", -1);
    row("contrast up lightens light", "contrast", "{ColorModeContrast = 60}", false, {0.5f, 0.5f, 0.5f}, "luminance",
        1);
    row("contrast down lifts shadows", "contrast", "{ColorModeContrast = -60}", false, {0.03f, 0.03f, 0.03f},
        "luminance", 1);
    row("haze removal saturates haze", "hazeRemoval", "{HazeRemovalActive = true, DehazingValue = 50}", false,
        {0.45f, 0.5f, 0.6f}, "saturation", 1);
    row("haze removal needs its switch", "hazeRemoval", "{DehazingValue = 50}", false, {0.45f, 0.5f, 0.6f},
        "saturation", 0);
    row("vibrancy up saturates muted", "vibrancy", "{VibrancyIntensity = 60}", false, muted, "saturation", 1);
    row("vibrancy down mutes", "vibrancy", "{VibrancyIntensity = -60}", false, muted, "saturation", -1);
    row("master saturation up", "hsl", "{HSLActive = true, HSLMaster = {Saturation = 50}}", false, muted, "saturation",
        1);
    // The flat keys of this row and the next act although the dictionary has no HSLActive.
    row("flat master saturation", "hsl", "{HSLMasterSaturation = -50}", false, muted, "saturation", -1);
    row("blue luminance down", "hsl", "{HSLBlueLuminance = -80}", false, {0.05f, 0.08f, 0.5f}, "luminance", -1);
    row("mixer blue down darkens blue", "channelMixer", "{ChannelMixerBlue = -80}", false, {0.05f, 0.08f, 0.5f},
        "luminance", -1);
    // The mixer weighs colours against each other, so a pixel with equal channels must keep its
    // luminance.
    row("mixer leaves grey", "channelMixer", "{ChannelMixerBlue = -80}", false, grey, "luminance", 0);
    row("red filter warms", "colorFilter", "{ColorModeFilter = \"Red\"}", false, grey, "warmth", 1);
    row("cool filter cools", "colorFilter", "{ColorModeFilter = \"CoolTone\"}", false, grey, "warmth", -1);
    row("deep orange filter warms", "colorFilter", "{ColorModeFilter = \"DarkOrange\"}", false, grey, "warmth", 1);
    row("bright cyan filter cools", "colorFilter", "{ColorModeFilter = \"BrightCyan\"}", false, grey, "warmth", -1);
    row("filter keeps grey luminance", "colorFilter", "{ColorModeFilter = \"Yellow\"}", false, grey, "luminance", 0);
    row("rgb temperature up warms", "whiteBalance", "{WhiteBalanceRGBTemperature = 7500}", false, grey, "warmth", 1);
    row("rgb temperature down cools", "whiteBalance", "{WhiteBalanceRGBTemperature = 3500}", false, grey, "warmth", -1);
    // The tint equals the as-shot tint of pictureInfo(), so the move from 5000 to 8000 is the one
    // change. The two tint rows below hold the temperature at 5000 in the same way.
    row("raw temperature up warms", "whiteBalance", "{WhiteBalanceRawTemperature = 8000, WhiteBalanceRawTint = 5}",
        true, grey, "warmth", 1);
    row("raw tint up turns magenta", "whiteBalance", "{WhiteBalanceRawTemperature = 5000, WhiteBalanceRawTint = 80}",
        true, grey, "magenta", 1);
    row("raw tint down turns green", "whiteBalance", "{WhiteBalanceRawTemperature = 5000, WhiteBalanceRawTint = -80}",
        true, grey, "magenta", -1);
    row("raw preset as shot", "whiteBalance", "{WhiteBalanceRawPreset = \"AsShot\"}", true, grey, "warmth", 0);
    row("raw preset tungsten cools", "whiteBalance", "{WhiteBalanceRawPreset = \"Tungsten\"}", true, grey, "warmth",
        -1);
    // Red and blue sit at 1.0 and green at 0.7, a magenta cast of saturation 0.3 that recovery
    // must reduce. The row after it lies far below white and must stay as it is.
    row("highlight recovery whitens clipped", "highlightRecovery", "{HLRActive = true}", true, {1.0f, 0.7f, 1.0f},
        "saturation", -1);
    row("highlight recovery leaves midtones", "highlightRecovery", "{HLRActive = true}", true, {0.3f, 0.2f, 0.1f},
        "saturation", 0);
    row("curve down darkens", "toneCurve", "{ToneCurveMasterPoints = {0, 0, 0.5, 0.35, 1, 1}}", false, grey,
        "luminance", -1);
    row("red curve up warms", "toneCurve", "{ToneCurveRedPoints = {0, 0, 0.5, 0.6, 1, 1}}", false, grey, "warmth", 1);
    row("curves switched off", "toneCurve", "{ToneCurveActive = false, ToneCurveMasterPoints = {0, 0, 0.5, 0.8, 1, 1}}",
        false, grey, "luminance", 0);
}

void CToneOperationsTest::sliderMovesPicture()
{
    // A slider away from its default moves a uniform patch the way its label says.
    QFETCH(QString, name);
    QFETCH(QString, params);
    QFETCH(bool, raw);
    QFETCH(double, r);
    QFETCH(double, g);
    QFETCH(double, b);
    QFETCH(QString, measure);
    QFETCH(int, direction);
    auto op = operation(name);
    QVERIFY(op);
    QVERIFY(op->prepare(dictionary(params), pictureInfo(raw)));
    // The patch is uniform and is read at its centre, so nothing but the tone change can alter the
    // value there.
    CImage input(16, 16, {float(r), float(g), float(b)});
    const CImage output = render(*op, input);
    // Picks the measure by name. A name that is none of the first three falls through to magenta,
    // (R + B) / 2G, which is 1 for grey.
    auto measureOf = [&measure](CRgb c) -> double {
        if (measure == "luminance")
            return luminance(c);
        if (measure == "saturation")
            return saturation(c);
        if (measure == "warmth")
            return c[0] / c[2];
        return (c[0] + c[2]) / (2.0 * c[1]);
    };
    const double before = measureOf(input.at(8, 8));
    const double after = measureOf(output.at(8, 8));
    // For a value that must stay, the tolerance is 0.001 and grows with values above 1. A value
    // that must move has to do so by more than a thousandth of itself, and multiplying by the
    // direction turns an expected fall into a positive number.
    if (direction == 0)
        QVERIFY2(std::abs(after - before) < 1e-3 * std::max(1.0, std::abs(before)),
                 qPrintable(QString("%1 -> %2").arg(before).arg(after)));
    else
        QVERIFY2((after - before) * direction > 1e-3 * std::abs(before),
                 qPrintable(QString("%1 -> %2").arg(before).arg(after)));
}

void CToneOperationsTest::exposureDoublesLinearValues()
{
    // +1 EV doubles every linear value, also above white (no clipping in the engine).
    auto op = operation("exposure");
    QVERIFY(op->prepare(dictionary("{ExposureBias = 1}"), pictureInfo(false)));
    CImage input(4, 1);
    input.set(0, 0, {0.1f, 0.2f, 0.3f});
    // The 1.5 is already above white and must become 3.0. A clamp at 1 anywhere in the operation
    // would show here.
    input.set(1, 0, {0.6f, 0.9f, 1.5f});
    const CImage output = render(*op, input);
    for (int x = 0; x < 2; ++x)
        for (int c = 0; c < 3; ++c)
            QCOMPARE(output.at(x, 0)[c], 2.f * input.at(x, 0)[c]);
}

void CToneOperationsTest::shadowsLiftDarkMoreThanLight()
{
    // The shadows slider raises dark tones by a larger factor than light tones, and black stays black.
    auto op = operation("lighting");
    QVERIFY(op->prepare(dictionary("{LightingV3Shadows = 70}"), pictureInfo(false)));
    CImage input(3, 1);
    input.set(0, 0, {0.03f, 0.03f, 0.03f});
    input.set(1, 0, {0.6f, 0.6f, 0.6f});
    input.set(2, 0, {0.f, 0.f, 0.f});
    const CImage output = render(*op, input);
    // The gain is output over input, so it can be taken for the first two pixels only; the black
    // one would divide by zero and is checked by its value.
    const double darkGain = output.at(0, 0)[1] / input.at(0, 0)[1];
    const double lightGain = output.at(1, 0)[1] / input.at(1, 0)[1];
    // Dark tones must gain at least a fifth, and clearly more than light ones. An even brightening
    // of the picture would fail the second condition.
    QVERIFY2(darkGain > 1.2 && darkGain > lightGain + 0.2, qPrintable(QString("%1 %2").arg(darkGain).arg(lightGain)));
    QCOMPARE(output.at(2, 0)[1], 0.f);
}

void CToneOperationsTest::hslMasterSaturationZeroGivesGrey()
{
    // Master saturation -100 turns every colour into a grey of its own luminance.
    auto op = operation("hsl");
    QVERIFY(op->prepare(dictionary("{HSLActive = true, HSLMaster = {Saturation = -100}}"), pictureInfo(false)));
    CImage input = scene(32, 32);
    const CImage output = render(*op, input);
    for (int y = 0; y < 32; y += 5) {
        for (int x = 0; x < 32; x += 5) {
            const CRgb c = output.at(x, y);
            QVERIFY(std::abs(c[0] - c[1]) < 1e-5f && std::abs(c[1] - c[2]) < 1e-5f);
            // The luminance weights add up to 1, so a grey pixel's channel value is its luminance
            // and can be compared directly with that of the source pixel.
            QVERIFY(std::abs(c[1] - luminance(input.at(x, y))) < 1e-5f);
        }
    }
}

void CToneOperationsTest::redSliceHueShiftLeavesBlue()
{
    // A hue shift of the red slice turns red towards orange and leaves a blue patch untouched.
    auto op = operation("hsl");
    // The flat key goes straight into prepare(), without the conversion to slices being called
    // first.
    Qov::Dictionary params = dictionary("{HSLActive = true, HSLRedHue = 40}");
    QVERIFY(op->prepare(params, pictureInfo(false)));
    CImage input(2, 1);
    input.set(0, 0, {0.6f, 0.05f, 0.05f});
    input.set(1, 0, {0.05f, 0.08f, 0.6f});
    const CImage output = render(*op, input);
    QVERIFY(output.at(0, 0)[1] > input.at(0, 0)[1] + 0.05f); // green rises: red moves to orange
    // Blue lies outside the red slice's fades, so its weight there is 0 and the pixel must come
    // back unchanged.
    for (int c = 0; c < 3; ++c)
        QCOMPARE(output.at(1, 0)[c], input.at(1, 0)[c]);
}

// Runs two operations in a row, the colour filter and then the conversion to grey, and compares
// the greys with and without a filter.
void CToneOperationsTest::blackAndWhiteEqualChannelsAndRedFilter()
{
    // Black and white gives three equal channels; a red filter before it darkens a blue sky.
    auto toGrey = [](const char* params, CImage& picture) {
        CImage current = picture;
        // The order matters: the filter has to weigh the colours while they still differ. After
        // the conversion the three channels are equal and sky and skin can no longer be told
        // apart.
        for (const char* name : {"colorFilter", "colorMode"}) {
            auto op = operation(name);
            op->prepare(dictionary(params), pictureInfo(false));
            // Each result becomes the next operation's input. Without a filter key the first
            // operation is neutral and hands on a plain copy.
            current = render(*op, current);
        }
        return current;
    };
    // At 48 x 48 the sky patch of scene() covers x above 24 and y below 16. The point (44, 12)
    // read further down also misses the scaled checks, since 44 / 8 + 12 / 8 = 6 and 6 % 5 is 1.
    CImage picture = scene(48, 48);
    const CImage plain = toGrey("{BlackAndWhiteActive = true}", picture);
    const CImage filtered = toGrey("{BlackAndWhiteActive = true, ColorModeFilter = \"Red\"}", picture);
    // A black and white film rendering must give grey on its own, with no BlackAndWhiteActive in
    // the dictionary.
    const CImage rendering = toGrey("{ColorRenderingType = \"DefaultBW\"}", picture);
    for (const CImage* grey : {&plain, &filtered, &rendering}) {
        for (int y = 0; y < 48; y += 3) {
            for (int x = 0; x < 48; x += 3) {
                const CRgb c = grey->at(x, y);
                QCOMPARE(c[0], c[1]);
                QCOMPARE(c[1], c[2]);
            }
        }
    }
    // (44, 12) lies in the blue sky patch of the scene; the red filter takes a good part of its light.
    QVERIFY2(filtered.at(44, 12)[0] < 0.8f * plain.at(44, 12)[0],
             qPrintable(QString("%1 -> %2").arg(plain.at(44, 12)[0]).arg(filtered.at(44, 12)[0])));
    // A red patch gets lighter through the same filter.
    CImage red(1, 1, {0.5f, 0.05f, 0.05f});
    // The filter favours its own colour, so red must come out at least half as light again as
    // without it, the reverse of the sky.
    QVERIFY(toGrey("{BlackAndWhiteActive = true, ColorModeFilter = \"Red\"}", red).at(0, 0)[0]
            > 1.5f * toGrey("{BlackAndWhiteActive = true}", red).at(0, 0)[0]);
}

void CToneOperationsTest::splitToningTintsHighlightsAndShadows()
{
    // Warm highlights and cool shadows: a light grey turns warm, a dark grey turns cool, luminance stays.
    auto op = operation("splitToning");
    // Hue 35 is an orange and 215 a blue, so the two toned ends can be told apart by red against
    // blue.
    QVERIFY(op->prepare(dictionary("{HighlightToningStyle = \"Custom\", HighlightToningCustomHue = 35, "
                                   "LowlightToningStyle = \"Custom\", LowlightToningCustomHue = 215, "
                                   "ToningActive = true, ToningMode = \"split\", ToningDisableDesaturation = true}"),
                        pictureInfo(false)));
    CImage input(2, 1);
    input.set(0, 0, {0.7f, 0.7f, 0.7f});
    input.set(1, 0, {0.02f, 0.02f, 0.02f});
    const CImage output = render(*op, input);
    const CRgb light = output.at(0, 0), dark = output.at(1, 0);
    // Both inputs are neutral, so a lead of ten percent in one channel can only come from the
    // toning.
    QVERIFY(light[0] > light[2] * 1.1f);
    QVERIFY(dark[2] > dark[0] * 1.1f);
    // Toning may change colour but not brightness; the dark pixel gets a tighter bound because its
    // luminance is just 0.02.
    QVERIFY(std::abs(luminance(light) - 0.7f) < 1e-3f);
    QVERIFY(std::abs(luminance(dark) - 0.02f) < 1e-4f);
}

void CToneOperationsTest::noiseRemovalSmoothsFlatAndKeepsEdge()
{
    // A flat noisy patch gets a much smaller deviation while a step edge keeps its height and width.
    for (const char* method : {"standard", "ultra"}) {
        CImage input(64, 64);
        // The generator is seeded anew for each method, so both get the same noise.
        std::mt19937 random(3);
        std::normal_distribution<float> noise(0.f, 0.01f);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const float level = x < 32 ? 0.1f : 0.6f;
                // The channels draw separate noise values, which gives the patch colour noise as
                // well as brightness noise.
                input.set(x, y, {level + noise(random), level + noise(random), level + noise(random)});
            }
        auto op = operation("noiseRemoval");
        QVERIFY(op->prepare(dictionary(QString("{NoiseLuminance = 60, NoiseChrominance = 60, "
                                               "NoiseRemovalMethod = \"%1\"}")
                                           .arg(method)),
                            pictureInfo(false, 64, 64)));
        const CImage output = render(*op, input);
        // Standard deviation over columns 4 to 23 and rows 10 to 53, 880 pixels that end eight
        // columns before the edge so the step does not count as noise. With `colour` it measures
        // red minus blue, where the common level cancels and just the colour noise is left.
        auto deviation = [](const CImage& image, bool colour = false) {
            double sum = 0, sumSq = 0;
            int n = 0;
            for (int y = 10; y < 54; ++y)
                for (int x = 4; x < 24; ++x) {
                    const CRgb c = image.at(x, y);
                    const double v = colour ? c[0] - c[2] : c[1];
                    sum += v;
                    sumSq += v * v;
                    ++n;
                }
            return std::sqrt(sumSq / n - (sum / n) * (sum / n));
        };
        QVERIFY2(deviation(output) < 0.5 * deviation(input),
                 qPrintable(QString("%1 -> %2").arg(deviation(input)).arg(deviation(output))));
        QVERIFY2(deviation(output, true) < 0.5 * deviation(input, true),
                 qPrintable(QString("colour %1 -> %2").arg(deviation(input, true)).arg(deviation(output, true))));
        // The edge between columns 31 and 32 stays a step: one pixel from it the levels are close to the plateaus.
        double left = 0, right = 0;
        // Columns 30 and 33 each lie one pixel beyond the two that meet at the edge. Averaging 44
        // rows takes out the remaining noise, so a shift of the mean shows smearing across the
        // edge.
        for (int y = 10; y < 54; ++y) {
            left += luminance(output.at(30, y));
            right += luminance(output.at(33, y));
        }
        left /= 44;
        right /= 44;
        // The plateaus are 0.1 and 0.6, so smoothing may carry at most 0.03 over from one side to
        // the other.
        QVERIFY2(left < 0.13 && right > 0.57, qPrintable(QString("%1 %2").arg(left).arg(right)));
    }
}

void CToneOperationsTest::pickedColourBecomesNeutral()
{
    // A grey point picked on a JPEG renders neutral; on a raw the temperature and tint the colour
    // library finds for the picked colour, written as whole numbers, neutralise it too.
    const CRgb picked{0.3f, 0.25f, 0.18f};
    {
        // The picked values arrive as the program's picker gives them: linear RGB with sRGB primaries.
        const auto srgb = Qov::Colour::applyMatrix(Qov::Colour::rec2020ToSrgb(), {picked[0], picked[1], picked[2]});
        // The dictionary takes the picked colour in sRGB primaries, while the picture itself stays
        // in the working space. The operation has to convert before it can neutralise the pixel.
        auto op = operation("whiteBalance");
        const QString params = QString("{WhiteBalanceRGBColor = {%1, %2, %3}}").arg(srgb[0]).arg(srgb[1]).arg(srgb[2]);
        QVERIFY(op->prepare(dictionary(params), pictureInfo(false)));
        CImage input(1, 1, picked);
        const CRgb c = render(*op, input).at(0, 0);
        QVERIFY2(saturation(c) < 0.001f, qPrintable(QString("%1 %2 %3").arg(c[0]).arg(c[1]).arg(c[2])));
    }
    {
        // A raw picture with camera data: a camera whose matrix is far from the working space's.
        Qov::CImageInfo info = pictureInfo(true);
        // Replaces the 5000 that pictureInfo() set for a raw; the tint of 5 stays.
        info.asShotTemperature = 0.0;
        const Qov::Colour::CMatrix3 cameraFromXyz{0.7034, -0.0804, -0.1014, -0.4420, 1.1564,
                                                  0.3205, -0.0885, 0.2230,  0.6168};
        // The library's matrix leads from XYZ to the camera, while the picture facts want the
        // opposite direction, hence the inverse.
        const auto cameraToXyz = Qov::Colour::toFloats(*Qov::Colour::inverse(cameraFromXyz));
        std::copy(cameraToXyz.begin(), cameraToXyz.end(), info.cameraToXyz.begin());
        // These must be the multipliers passed to cameraColourOfRendered() below. With different
        // ones the colour would be traced back to another camera value than the operation assumes.
        info.cameraMultipliers = {2.1f, 1.f, 1.45f};
        // Goes backwards from the rendered colour to what the camera recorded;
        // whiteOfCameraColour() then looks for the light under which that value is neutral.
        const auto camera = Qov::Colour::cameraColourOfRendered(
            cameraFromXyz, {2.1, 1.0, 1.45},
            Qov::Colour::applyMatrix(Qov::Colour::rec2020ToXyz(), {picked[0], picked[1], picked[2]}));
        // Both library calls may come back empty, so each result is checked before it is used.
        QVERIFY(camera);
        const auto found = Qov::Colour::whiteOfCameraColour(cameraFromXyz, *camera);
        QVERIFY(found);
        QVERIFY(found->temperatureK > 2000 && found->temperatureK < 25000);
        auto op = operation("whiteBalance");
        // Temperature and tint are rounded to whole numbers, as the settings store them. The
        // rounding costs some accuracy, and the bound below is 0.005 where the RGB case has 0.001.
        const QString params = QString("{WhiteBalanceRawPreset = \"ManualTemp\", WhiteBalanceRawTemperature = %1, "
                                       "WhiteBalanceRawTint = %2}")
                                   .arg(std::lround(found->temperatureK))
                                   .arg(std::lround(found->tint));
        QVERIFY(op->prepare(dictionary(params), info));
        CImage input(1, 1, picked);
        const CRgb c = render(*op, input).at(0, 0);
        QVERIFY2(saturation(c) < 0.005f, qPrintable(QString("%1 %2 %3").arg(c[0]).arg(c[1]).arg(c[2])));
    }
}

void CToneOperationsTest::tileSplitMatchesWholeImage_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("params");
    QTest::addColumn<bool>("raw");
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("longSide");
    for (const COperationCase& c : kOperationCases) {
        // Half scale matters because overlapPx() takes the scale, so the padding may differ from
        // that at full size.
        for (double scale : {1.0, 0.5})
            QTest::addRow("%s %s long side %d at %g", c.name, c.params, c.longSide, scale)
                << QString(c.name) << QString(c.params) << c.raw << scale << c.longSide;
    }
}

// Renders the picture once as a whole and once in tiles, giving each tile input padded by
// overlapPx() and letting it write its own rectangle of a shared output.
void CToneOperationsTest::tileSplitMatchesWholeImage()
{
    // Rendering in padded tiles gives the same picture as one whole render, at full and half scale.
    QFETCH(QString, name);
    QFETCH(QString, params);
    QFETCH(bool, raw);
    QFETCH(double, scale);
    QFETCH(int, longSide);
    auto op = operation(name);
    QVERIFY(op);
    const int w = 150, h = 110;
    // Without a long side of its own, a case describes a picture that shrinks to the test image:
    // at scale 0.5 the width is 150 / 0.5 = 300 and the height 300 * 110 / 150 = 220.
    const int fullWidth = longSide > 0 ? longSide : int(w / scale);
    QVERIFY(op->prepare(dictionary(params), pictureInfo(raw, fullWidth, fullWidth * h / w)));
    QVERIFY(!op->isNeutral());
    CImage input = scene(w, h);
    const CImage whole = render(*op, input, scale);

    // Pixels start at -1, so a spot no tile writes stands out in the comparison.
    CImage tiled(w, h, {-1.f, -1.f, -1.f});
    const int margin = op->overlapPx(scale);
    // Neither size divides the picture evenly. The last column of tiles is 150 - 4 * 37 = 2 pixels
    // wide and the last row 110 - 3 * 29 = 23 high, so narrow leftovers are covered too.
    const int tileW = 37, tileH = 29;
    for (int y0 = 0; y0 < h; y0 += tileH) {
        for (int x0 = 0; x0 < w; x0 += tileW) {
            const int tw = std::min(tileW, w - x0), th = std::min(tileH, h - y0);
            // The padding stops at the picture's border. With a margin of 10 the tile at x = 37
            // reads columns 27 to 83, while the tile at 0 starts reading at 0.
            const int ix = std::max(0, x0 - margin), iy = std::max(0, y0 - margin);
            const int iw = std::min(w, x0 + tw + margin) - ix, ih = std::min(h, y0 + th + margin) - iy;
            // Both views point into full-width buffers, so the row stride is the picture's and not
            // the tile's. The origins carry the tile's place in the picture, which is how the
            // operation lines up input and output.
            const Qov::CTileView in{
                input.pixels.data() + (std::ptrdiff_t(iy) * w + ix) * 3, iw, ih, std::ptrdiff_t(w) * 3, ix, iy, scale};
            Qov::CTileView out{
                tiled.pixels.data() + (std::ptrdiff_t(y0) * w + x0) * 3, tw, th, std::ptrdiff_t(w) * 3, x0, y0, scale};
            op->process(in, out);
        }
    }
    float worst = 0.f;
    for (std::size_t i = 0; i < whole.pixels.size(); ++i)
        worst = std::max(worst, std::abs(whole.pixels[i] - tiled.pixels[i]));
    QVERIFY2(worst < 1e-4f, qPrintable(QString("largest difference %1").arg(worst)));
    // The operation changed the picture, so the comparison is not trivial.
    float changed = 0.f;
    for (std::size_t i = 0; i < whole.pixels.size(); ++i)
        changed = std::max(changed, std::abs(whole.pixels[i] - input.pixels[i]));
    QVERIFY(changed > 1e-3f);
}

void CToneOperationsTest::unknownFilterIsRefusedAndNeutral()
{
    // A filter name the engine does not know is refused and leaves the picture alone.
    auto op = operation("colorFilter");
    // Refusal and neutrality go together: prepare() reports the unknown name, and the operation is
    // left in a state that changes nothing.
    QVERIFY(!op->prepare(dictionary("{ColorModeFilter = \"NoSuchFilter\"}"), pictureInfo(false)));
    QVERIFY(op->isNeutral());
}

void CToneOperationsTest::badPixelsAndTilesDoNotCrash_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("params");
    QTest::addColumn<bool>("raw");
    for (const COperationCase& c : kOperationCases)
        QTest::addRow("%s %s", c.name, c.params) << QString(c.name) << QString(c.params) << c.raw;
}

// Three kinds of bad input in turn: pixels that are not numbers, tiles that do not fit their
// output, and dictionary values of the wrong type.
void CToneOperationsTest::badPixelsAndTilesDoNotCrash()
{
    // NaN and infinite pixels stay local and never crash; a tile whose input does not cover its output is left unwritten; wrong value types read as defaults.
    QFETCH(QString, name);
    QFETCH(QString, params);
    QFETCH(bool, raw);
    auto op = operation(name);
    QVERIFY(op->prepare(dictionary(params), pictureInfo(raw)));
    CImage input = scene(40, 30);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // One pixel has a single bad channel, one has two, and one mixes NaN with both infinities, so
    // neither a lone bad channel nor a sum of opposite infinities is left out.
    input.set(3, 3, {nan, 0.2f, 0.2f});
    input.set(20, 10, {inf, inf, 0.1f});
    input.set(30, 20, {-inf, nan, inf});
    // The bottom row checked next is nine rows below the nearest bad pixel. A filter that keeps
    // running sums would carry a NaN down to it unless it guards against that.
    const CImage output = render(*op, input);
    // Far from the bad pixels the picture is finite.
    for (int x = 0; x < 40; ++x)
        for (const float v : output.at(x, 29))
            QVERIFY(std::isfinite(v));

    CImage small(8, 8, {0.3f, 0.3f, 0.3f});
    CImage target(8, 8, {-5.f, -5.f, -5.f});
    Qov::CTileView out = target.view();
    Qov::CTileView in = small.view();
    // The input now covers columns 2 to 9 and the output 0 to 7, so two columns have no source.
    // The operation must leave the tile alone, and the -5 remains.
    in.originX = 2; // the input starts right of the output's left column
    op->process(in, out);
    QCOMPARE(target.at(0, 0)[0], -5.f);
    // A view without pixels or size is the extreme case of an input that does not cover its
    // output.
    Qov::CTileView empty{};
    op->process(empty, out);
    QCOMPARE(target.at(4, 4)[0], -5.f);

    // A new object, so nothing prepared above can hide how the wrong types are read.
    auto fresh = operation(name);
    // Text, lists and booleans stand where numbers or point lists belong. prepare() must still
    // return true, unlike for an unknown filter name.
    QVERIFY(fresh->prepare(dictionary("{ExposureBias = \"high\", LightingV3Shadows = {1, 2}, "
                                      "ColorModeContrast = true, ToneCurveMasterPoints = \"curve\", "
                                      "HSLHueSlices = 4, HSLMaster = \"x\", NoiseLuminance = \"lots\"}"),
                           pictureInfo(raw)));
}

void CToneOperationsTest::spatialTilesNeedOnlyTheirOverlap_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("params");
    QTest::addColumn<int>("longSide");
    // Long sides that give coarse cells of 2 to 5 pixels (micro-contrast radius 0.005 of the long
    // side, contrast enhancement 0.0012) and the fine guided filter.
    const char* micro = "{LightingV2LocalContrastAmount = 80}";
    const char* enhancement = "{ContrastEnhancementActive = true, ContrastEnhancementGlobalIntensity = 60}";
    // The long side is only told to prepare(); the image rendered keeps its size. Changing it
    // therefore changes the operation's reach and nothing else.
    for (const int longSide : {1000, 1200, 1800, 2400, 3000})
        QTest::addRow("micro-contrast, long side %d", longSide) << "microContrast" << micro << longSide;
    for (const int longSide : {2500, 5000, 7500})
        QTest::addRow("enhancement, long side %d", longSide) << "contrastEnhancement" << enhancement << longSide;
    QTest::newRow("noise removal, standard") << "noiseRemoval"
                                             << "{NoiseLuminance = 60, NoiseChrominanceAuto = true}" << 3000;
    QTest::newRow("noise removal, ultra")
        << "noiseRemoval"
        << "{NoiseLuminance = 80, NoiseChrominance = 40, NoiseRemovalMethod = \"ultra\"}" << 3000;
}

// Stricter than the tile split above: the input ends exactly at the promised overlap on all four
// sides, so an operation that reads one pixel further than it says has nothing there to read.
void CToneOperationsTest::spatialTilesNeedOnlyTheirOverlap()
{
    // Tiles whose input reaches exactly overlapPx() past their edges, at every offset to the coarse cells, render what the whole picture (worked on in bands of rows) does.
    QFETCH(QString, name);
    QFETCH(QString, params);
    QFETCH(int, longSide);
    auto op = operation(name);
    QVERIFY(op->prepare(dictionary(params), pictureInfo(false, longSide, longSide * 2 / 3)));
    const int w = 230, h = 170;
    CImage input = scene(w, h);
    const CImage whole = render(*op, input);
    const int margin = op->overlapPx(1.0);
    // An overlap of 0 would mean a neutral or per-pixel operation, for which the test has no
    // meaning.
    QVERIFY(margin > 0);
    float worst = 0.f;
    // Tiles of odd sizes placed well inside the picture, so the margin is never cut by its edges.
    for (int offset = 0; offset < 6; ++offset) {
        // Six offsets move the tile's corner through six consecutive columns and rows, so it meets
        // coarse cells of up to six pixels at each possible position.
        const int x0 = margin + 3 + offset, y0 = margin + 2 + offset;
        // The size grows with the offset, from 17 x 13 to 22 x 18, and is cut where the margin on
        // the far side would leave the picture.
        const int tw = std::min(17 + offset, w - margin - x0), th = std::min(13 + offset, h - margin - y0);
        // If an operation's overlap grew too large for this picture, the tile would vanish; the
        // test then fails here instead of comparing nothing.
        QVERIFY(tw > 0 && th > 0);
        const int ix = x0 - margin, iy = y0 - margin;
        const Qov::CTileView in{input.pixels.data() + (std::ptrdiff_t(iy) * w + ix) * 3,
                                tw + 2 * margin,
                                th + 2 * margin,
                                std::ptrdiff_t(w) * 3,
                                ix,
                                iy,
                                1.0};
        // The tile has a buffer of its own, so its stride is the tile's width, while the input
        // keeps the stride of the whole picture.
        CImage tile(tw, th, {-1.f, -1.f, -1.f});
        Qov::CTileView out{tile.pixels.data(), tw, th, std::ptrdiff_t(tw) * 3, x0, y0, 1.0};
        op->process(in, out);
        for (int y = 0; y < th; ++y)
            for (int x = 0; x < tw; ++x)
                for (int c = 0; c < 3; ++c)
                    worst = std::max(worst, std::abs(tile.at(x, y)[c] - whole.at(x0 + x, y0 + y)[c]));
    }
    QVERIFY2(worst < 1e-5f, qPrintable(QString("largest difference %1 with overlap %2").arg(worst).arg(margin)));
}

void CToneOperationsTest::localContrastFollowsSlider_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("params");
    QTest::addColumn<int>("longSide");
    QTest::addColumn<int>("direction");
    // The same slider is tried on a small and a large picture, because the scale of the detail it
    // works on follows the long side.
    QTest::newRow("micro up, small picture") << "microContrast"
                                             << "{LightingV2LocalContrastAmount = 80}" << 200 << 1;
    QTest::newRow("micro up, large picture") << "microContrast"
                                             << "{LightingV2LocalContrastAmount = 80}" << 6000 << 1;
    QTest::newRow("micro down") << "microContrast"
                                << "{LightingV2LocalContrastAmount = -80}" << 6000 << -1;
    QTest::newRow("enhancement midtones up")
        << "contrastEnhancement"
        << "{ContrastEnhancementActive = true, ContrastEnhancementMidlightIntensity = 80}" << 3000 << 1;
    QTest::newRow("enhancement global down")
        << "contrastEnhancement"
        << "{ContrastEnhancementActive = true, ContrastEnhancementGlobalIntensity = -60}" << 3000 << -1;
    QTest::newRow("enhancement needs its switch") << "contrastEnhancement"
                                                  << "{ContrastEnhancementGlobalIntensity = 60}" << 3000 << 0;
}

void CToneOperationsTest::localContrastFollowsSlider()
{
    // Local detail (a fine texture on mid-grey) gets stronger or weaker with the slider; the mean tone stays.
    QFETCH(QString, name);
    QFETCH(QString, params);
    QFETCH(int, longSide);
    QFETCH(int, direction);
    auto op = operation(name);
    QVERIFY(op->prepare(dictionary(params), pictureInfo(false, longSide, longSide)));
    CImage input(96, 96);
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 96; ++x) {
            // A ripple of at most 30 percent around 0.18, between 0.126 and 0.234, with a period
            // of about 7 pixels across and 9 down.
            const float v = 0.18f * (1.f + 0.3f * std::sin(x * 0.9f) * std::cos(y * 0.7f));
            input.set(x, y, {v, v, v});
        }
    const CImage output = render(*op, input);
    // Mean and deviation of the green channel over the inner 64 x 64 pixels; the 16 left out on
    // each side keep border effects from counting. The square root brings the linear values closer
    // to how bright they look.
    auto stats = [](const CImage& image) {
        double sum = 0, sumSq = 0;
        int n = 0;
        for (int y = 16; y < 80; ++y)
            for (int x = 16; x < 80; ++x) {
                const double v = std::sqrt(image.at(x, y)[1]);
                sum += v;
                sumSq += v * v;
                ++n;
            }
        return std::pair<double, double>(sum / n, std::sqrt(sumSq / n - (sum / n) * (sum / n)));
    };
    const auto [meanIn, deviationIn] = stats(input);
    const auto [meanOut, deviationOut] = stats(output);
    // Local contrast may push values apart but not lighten or darken the patch as a whole.
    QVERIFY(std::abs(meanOut - meanIn) < 0.02);
    if (direction == 0)
        QCOMPARE(deviationOut, deviationIn);
    else
        QVERIFY2((deviationOut - deviationIn) * direction > 0.15 * deviationIn,
                 qPrintable(QString("%1 -> %2").arg(deviationIn).arg(deviationOut)));
}

void CToneOperationsTest::perPixelInPlaceMatchesSeparateOutput_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("params");
    QTest::addColumn<bool>("raw");
    for (const COperationCase& c : kOperationCases) {
        // Spatial operations need an output apart from their input.
        auto op = operation(c.name);
        // The overlap is known only after prepare(), so each case is prepared here just to sort
        // out the spatial ones, which read neighbours that an in-place run would already have
        // overwritten.
        if (op && op->prepare(dictionary(c.params), pictureInfo(c.raw)) && op->overlapPx(1.0) == 0)
            QTest::addRow("%s %s", c.name, c.params) << QString(c.name) << QString(c.params) << c.raw;
    }
}

void CToneOperationsTest::perPixelInPlaceMatchesSeparateOutput()
{
    // A per-pixel operation run in place on rows of odd widths gives exactly what it writes to a separate buffer.
    QFETCH(QString, name);
    QFETCH(QString, params);
    QFETCH(bool, raw);
    auto op = operation(name);
    QVERIFY(op->prepare(dictionary(params), pictureInfo(raw)));
    QVERIFY(!op->isNeutral());
    // None of the widths is a multiple of four, so code that works on several pixels at once also
    // has to deal with a remainder, and at width 1 with nothing else.
    for (const int w : {1, 3, 5, 37}) {
        CImage input = scene(w, 9);
        // This must come first, since the in-place run below overwrites the input.
        const CImage separate = render(*op, input);
        Qov::CTileView view = input.view();
        // Input and output are the same view, so each pixel has to be read in full before it is
        // written.
        op->process(view, view);
        QCOMPARE(input.pixels, separate.pixels);
    }
}

void CToneOperationsTest::perPixelPlanesMatchProcess_data()
{
    // Planes are required of the same operations as in-place work, so the rows are shared and
    // cannot drift apart.
    perPixelInPlaceMatchesSeparateOutput_data();
}

void CToneOperationsTest::perPixelPlanesMatchProcess()
{
    // A per-pixel operation offers row planes, and on them writes exactly the bits process() writes, out-of-range and NaN pixels included.
    QFETCH(QString, name);
    QFETCH(QString, params);
    QFETCH(bool, raw);
    auto op = operation(name);
    QVERIFY(op->prepare(dictionary(params), pictureInfo(raw)));
    // Callers have to ask this before using processPlanes(); here a per-pixel operation that
    // answers no is a failure.
    QVERIFY(op->supportsPlanes());
    for (const int w : {1, 5, 37}) {
        CImage input = scene(w, 9);
        const float nan = std::numeric_limits<float>::quiet_NaN();
        // A negative channel, values above white, a very large value next to a tiny one, and a
        // NaN: inputs on which two versions of the same arithmetic are likely to part.
        const CRgb odd[] = {{-0.2f, 0.4f, 0.1f}, {3.f, 2.5f, 0.9f}, {1e6f, 0.f, 1e-7f}, {nan, 0.5f, 0.5f}};
        // Each odd pixel gets a row of its own, 2 to 5, so none replaces another even at width 1,
        // where the column is always 0.
        for (int i = 0; i < 4; ++i)
            input.set((3 * i) % w, i + 2, odd[i]);
        const CImage expected = render(*op, input);
        // The green and blue rows are copies of the red one, which gives them the same length.
        std::vector<float> r(static_cast<std::size_t>(w)), g(r), b(r);
        for (int y = 0; y < input.height; ++y) {
            float* row = &input.pixels[std::size_t(y) * std::size_t(w) * 3];
            // Each row is split, worked on in planes and joined back into the picture, so what
            // remains in `input` at the end is the result to compare.
            Qov::splitRgb(row, r.data(), g.data(), b.data(), w);
            // The row's place in the picture goes along with the planes, as a tile's origin does
            // with process().
            op->processPlanes({r.data(), g.data(), b.data(), w, 0, y, 1.0});
            Qov::joinRgb(r.data(), g.data(), b.data(), row, w);
        }
        // Bits are compared rather than floats, because a NaN is not equal to itself and would
        // fail a plain comparison.
        QVERIFY2(std::memcmp(input.pixels.data(), expected.pixels.data(), input.pixels.size() * sizeof(float)) == 0,
                 qPrintable(QString("width %1").arg(w)));
    }
}

void CToneOperationsTest::rgbPlanesRoundTrip_data()
{
    QTest::addColumn<int>("count");
    // The counts fall below, on and between multiples of four and eight, and include an empty row,
    // for which nothing may be written.
    for (const int count : {0, 1, 3, 4, 7, 8, 13, 16, 21, 31})
        QTest::addRow("%d pixels", count) << count;
}

void CToneOperationsTest::rgbPlanesRoundTrip()
{
    // Splitting interleaved pixels into red, green and blue rows and joining them gives the same pixels, for every tail length, inline and through the library's eight-pixel form.
    QFETCH(int, count);
    // One extra float at -1 lies behind the last pixel to catch a write past the end. It also
    // keeps the buffer from being empty when the count is 0.
    std::vector<float> pixels(std::size_t(count) * 3 + 1, -1.f);
    // Each float holds its own index, so a misplaced value tells where it came from.
    for (int i = 0; i < 3 * count; ++i)
        pixels[std::size_t(i)] = float(i);
    using SplitFunction = void (*)(const float*, float*, float*, float*, int);
    using JoinFunction = void (*)(const float*, const float*, const float*, float*, int);
    // Both forms have the same signatures and go through the same checks, so a caller may use
    // either one.
    const std::pair<SplitFunction, JoinFunction> forms[] = {{Qov::splitRgb, Qov::joinRgb},
                                                            {Qov::splitRgbRow, Qov::joinRgbRow}};
    for (const auto& [split, join] : forms) {
        // The planes have a spare float as well, and the copies for green and blue take over its
        // -1.
        std::vector<float> r(std::size_t(count) + 1, -1.f), g(r), b(r);
        split(pixels.data(), r.data(), g.data(), b.data(), count);
        for (int x = 0; x < count; ++x) {
            // Pixel x starts at index 3x: for x = 2 the three planes must hold 6, 7 and 8.
            QCOMPARE(r[std::size_t(x)], float(3 * x));
            QCOMPARE(g[std::size_t(x)], float(3 * x + 1));
            QCOMPARE(b[std::size_t(x)], float(3 * x + 2));
        }
        QCOMPARE(r[std::size_t(count)], -1.f); // the plane ends where the row does
        // Starts from -1 throughout, so a pixel the join leaves out differs from the original.
        std::vector<float> joined(pixels.size(), -1.f);
        join(r.data(), g.data(), b.data(), joined.data(), count);
        QCOMPARE(joined, pixels); // the float after the last pixel is left alone
    }
}

QOV_TEST_GUILESS_MAIN(CToneOperationsTest)
#include "tst_toneOperations.moc"
