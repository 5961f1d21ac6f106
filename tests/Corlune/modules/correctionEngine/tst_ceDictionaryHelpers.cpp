/*
 * Checks the functions that turn flat correction parameters into the dictionary the engine
 * renders, and those that strip such a dictionary down to real edits, along with conversions for
 * crops, values and light-leak sides. Most tests are driven by tables: a _data function builds the
 * input and the expected dictionary with the helpers at the top, and the test calls one function
 * and compares. QCOMPARE_DICT compares whole dictionaries, so a key too many fails like a missing
 * one. Tests that look at messages share m_log, which initTestCase() starts; they call newLines()
 * before the step under test and countNew() after it.
 */
#include <logCapture.h>
#include <qovTestSupport.h>

#include <correctionEngine/CEutils.h>
#include <keys/correctionEngineKeys.h>

#include <QStringList>

#include <cmath>
#include <limits>

using Qov::Dictionary;
using Qov::Value;
using Qov::ValueArray;
using CeUtils::ImageKind;
namespace Flags = CeUtils::ImageFlags;

namespace {

// Booleans, texts and arrays convert to Value by themselves in the braces; numbers go through
// real() or integer() so that each row states the number type it means.
Dictionary dict(std::initializer_list<std::pair<const char*, Value>> entries)
{
    Dictionary result;
    for (const auto& [key, value] : entries)
        result.SetValueForKey(key, value);
    return result;
}

// Makes the value a floating-point one even for whole numbers; real(1.0) and integer(1) are
// different values to cropRectsEqual().
Value real(double value)
{
    return Value(value);
}

// The fixed-width signed type picks the signed integer kind of Value; an unsigned one is a kind of
// its own, as valueToVariant() shows.
Value integer(int value)
{
    return Value(int32_t{value});
}

ValueArray reals(std::initializer_list<double> values)
{
    ValueArray array;
    for (const double value : values)
        array.Append(Value(value));
    return array;
}

// A collector that holds exactly these keys.
CDictionaryKeysCollector collectorOf(const QStringList& keys)
{
    // The collector takes its keys by walking a dictionary, so one is built for it. The value true
    // is a filler, since the tests ask the collector about keys only.
    Dictionary collected;
    for (const QString& key : keys)
        collected.SetValueForKey(key.toStdString(), Value(true));
    CDictionaryKeysCollector collector;
    collected.Apply(collector);
    return collector;
}

// Uses the ordered text form so that the two dictionaries in a failure message list their keys in
// the same order and can be compared by eye.
QString describe(const Dictionary& dictionary)
{
    return QString::fromStdString(dictionary.OrderedStringRepr("  "));
}

// With both bits set, optics and automatic noise keys are judged one by one. A row that leaves a
// bit out tests the removal of that whole family.
constexpr uint32_t kAllowAll = Flags::kOpticsAllowed | Flags::kAutoNoiseAllowed;
// The first flag marks a raw image and the second the maker's own images. The third stays false in
// these three and is set only in tnrEis().
const ImageKind kJpeg{};
const ImageKind kRaw{true, false, false};
const ImageKind kMakerRaw{true, true, false};

} // namespace

// Makes ImageKind usable as a data column; the macro has to stand at global scope.
Q_DECLARE_METATYPE(ImageKind)

#define QCOMPARE_DICT(actual, expected) \
    QVERIFY2((actual) == (expected),    \
             qPrintable(QStringLiteral("got\n%1\nexpected\n%2").arg(describe(actual), describe(expected))))

class CCeDictionaryHelpersTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { m_log.start(); }

    // The collector's hash: the published values, the empty text and a
    // byte above 127, which is sign-extended.
    void engineKeyHash()
    {
        // The leading colons are needed: the test slot has the same name and would hide the global
        // function. The value is built four bits at a time: (97 * 16 + 98) * 16 + 99 = 26499 for
        // the bytes of abc.
        QCOMPARE(::engineKeyHash("abc"), 26499u);
        QCOMPARE(::engineKeyHash("HSLMasterSaturation"), 251888126u);
        QCOMPARE(::engineKeyHash(""), 0u);
        // As a signed char the byte is -1 and adds 0xFFFFFFFF. Folding the top four bits in as
        // 0x1E0 gives 0xFFFFFE1F, and clearing them leaves 0x0FFFFE1F. An unsigned byte would give
        // 255 instead, so the sign matters for matching keys.
        QCOMPARE(::engineKeyHash("\xff"), 0x0FFFFE1Fu);
        QVERIFY(collectorOf({"HSLRedHue"}).containsKey(std::string_view("HSLRedHue")));
        // Both names start with HSLRed, so a match on the start of a key would fail here.
        QVERIFY(!collectorOf({"HSLRedHue"}).containsKey(std::string_view("HSLRedSaturation")));
    }

    void enablers_data()
    {
        // One row per enabler rule: switches, tools, shared keys and grain replacement.
        QTest::addColumn<QString>("enabler");
        QTest::addColumn<Dictionary>("input");
        // These keys go into the collector and are separate from the input dictionary: a row can
        // collect a key the dictionary lacks, or hold one that was not collected. The collected
        // keys decide whether a group is switched on.
        QTest::addColumn<QStringList>("collected");
        QTest::addColumn<Dictionary>("expected");

        const ValueArray curve = reals({0.0, 0.0, 0.5, 0.6, 1.0, 1.0});
        // Active tools are recognised by these ids, in exactly this lower-case spelling.
        const char* cropTool = "{46b4e854-e0a9-4846-bb63-68f0f08231d7}";
        const char* horizonTool = "{607629db-ddc0-472d-b017-998617845a5b}";

        // An explicit false is the user's choice and survives although a key of the group was
        // collected.
        QTest::newRow("tone curve switched off stays off")
            << "toneCurve" << dict({{"ToneCurveActive", false}, {"ToneCurveRedPoints", curve}})
            << QStringList{"ToneCurveRedPoints"} << dict({{"ToneCurveActive", false}, {"ToneCurveRedPoints", curve}});
        QTest::newRow("tone curve without switch is switched on")
            << "toneCurve" << dict({{"ToneCurveRedPoints", curve}}) << QStringList{"ToneCurveRedPoints"}
            << dict({{"ToneCurveActive", true}, {"ToneCurveRedPoints", curve}});
        // The curve is in the dictionary but was not collected, so no switch is written.
        QTest::newRow("nothing collected leaves the switch absent")
            << "toneCurve" << dict({{"ToneCurveRedPoints", curve}}) << QStringList{}
            << dict({{"ToneCurveRedPoints", curve}});
        // Unlike the tone curve, HSL overwrites a false switch with true as soon as one of its
        // keys is collected.
        QTest::newRow("HSL ignores its own switch")
            << "hsl" << dict({{"HSLActive", false}, {"HSLRedHue", integer(10)}}) << QStringList{"HSLRedHue"}
            << dict({{"HSLActive", true}, {"HSLRedHue", integer(10)}});
        QTest::newRow("HSL by a luminance key")
            << "hsl" << dict({}) << QStringList{"HSLPurpleLuminance"} << dict({{"HSLActive", true}});
        // ColorModeContrast belongs to two groups. Each enabler writes its own switch only, so
        // this row and the next collect the same key and expect different results.
        QTest::newRow("shared contrast key switches on contrast control")
            << "contrastControl" << dict({}) << QStringList{"ColorModeContrast"}
            << dict({{"ContrastControlGroupActive", true}});
        QTest::newRow("shared contrast key switches on contrast enhancement")
            << "contrastEnhancement" << dict({}) << QStringList{"ColorModeContrast"}
            << dict({{"ContrastEnhancementActive", true}});
        // While the crop tool is open the whole image has to stay visible: CropActive is not
        // written, and CropAuto is not removed either, although a rectangle was collected.
        QTest::newRow("crop tool active keeps crop off")
            << "crop" << dict({{"ActiveCorrectionID", cropTool}, {"CropAuto", true}})
            << QStringList{"CropRect", "CropAuto"} << dict({{"ActiveCorrectionID", cropTool}, {"CropAuto", true}});
        QTest::newRow("horizon tool active keeps crop off")
            << "crop" << dict({{"ActiveCorrectionID", horizonTool}}) << QStringList{"CropRect"}
            << dict({{"ActiveCorrectionID", horizonTool}});
        // The id in capitals does not match, so the ordinary rule applies: CropActive is written
        // and the collected rectangle pushes CropAuto out.
        QTest::newRow("tool id in upper case is no tool")
            << "crop" << dict({{"ActiveCorrectionID", "{46B4E854-E0A9-4846-BB63-68F0F08231D7}"}, {"CropAuto", true}})
            << QStringList{"CropRect"}
            << dict({{"ActiveCorrectionID", "{46B4E854-E0A9-4846-BB63-68F0F08231D7}"}, {"CropActive", true}});
        // A rectangle and automatic crop exclude each other and the rectangle wins, even though
        // both were collected.
        QTest::newRow("crop rect removes auto crop")
            << "crop" << dict({{"CropAuto", true}}) << QStringList{"CropRect", "CropAuto"}
            << dict({{"CropActive", true}});
        QTest::newRow("auto crop alone is kept") << "crop" << dict({{"CropAuto", true}}) << QStringList{"CropAuto"}
                                                 << dict({{"CropActive", true}, {"CropAuto", true}});
        // The crop switch does not keep an explicit false, unlike the tone curve switch.
        QTest::newRow("crop switched off is switched on")
            << "crop" << dict({{"CropActive", false}}) << QStringList{"CropRect"} << dict({{"CropActive", true}});
        // The grain is to follow the colour rendering, but Kod64 has no grain to follow, so the
        // type falls back to Original. The next row shows a rendering that has one: Portra is
        // copied into GrainType.
        QTest::newRow("current colour rendering grain of an unsupported film")
            << "grain" << dict({{"GrainType", "CurrentColorRendering"}, {"ColorRenderingType", "Kod64"}})
            << QStringList{"GrainType"}
            << dict({{"GrainActive", true}, {"GrainType", "Original"}, {"ColorRenderingType", "Kod64"}});
        QTest::newRow("current colour rendering grain of a film")
            << "grain" << dict({{"GrainType", "CurrentColorRendering"}, {"ColorRenderingType", "Portra"}})
            << QStringList{"GrainType"}
            << dict({{"GrainActive", true}, {"GrainType", "Portra"}, {"ColorRenderingType", "Portra"}});
        // With no rendering to follow, the fallback is Original here too.
        QTest::newRow("current colour rendering grain without rendering")
            << "grain" << dict({{"GrainType", "CurrentColorRendering"}}) << QStringList{"GrainType"}
            << dict({{"GrainActive", true}, {"GrainType", "Original"}});
        // The grain switch is honoured when it is false, and the type is then left alone.
        QTest::newRow("grain not switched on keeps its type")
            << "grain" << dict({{"GrainActive", false}, {"GrainType", "Astia"}}) << QStringList{"GrainType"}
            << dict({{"GrainActive", false}, {"GrainType", "Astia"}});
        // Nothing is collected and the group is still switched on. The automatic intent removes
        // the explicit one, so the engine is not given both.
        QTest::newRow("automatic intent removes the intent")
            << "colorRendering" << dict({{"ColorIntentAutoActive", true}, {"ColorRenderingIntent", integer(2)}})
            << QStringList{} << dict({{"ColorIntentAutoActive", true}, {"ColorRenderingActive", true}});
        // The same intent keys as in the row before stay untouched, because the false switch is
        // checked before any other rule is applied.
        QTest::newRow("colour rendering switched off does nothing") << "colorRendering"
                                                                    << dict({{"ColorRenderingActive", false},
                                                                             {"ColorIntentAutoActive", true},
                                                                             {"ColorRenderingIntent", integer(2)}})
                                                                    << QStringList{"ColorRenderingType"}
                                                                    << dict({{"ColorRenderingActive", false},
                                                                             {"ColorIntentAutoActive", true},
                                                                             {"ColorRenderingIntent", integer(2)}});
        // With a tool open the switch is taken out entirely and not set to false, so only the tool
        // id is left.
        QTest::newRow("texture while a tool is active")
            << "texturing" << dict({{"ActiveCorrectionID", cropTool}, {"TexturingActive", true}})
            << QStringList{"TextureID"} << dict({{"ActiveCorrectionID", cropTool}});
        QTest::newRow("frame without tool")
            << "framing" << dict({}) << QStringList{"FramingSeed"} << dict({{"FramingActive", true}});
        // One style key brings the full set, including the switches for both halves, although only
        // the low-light half was collected.
        QTest::newRow("toning writes the split set") << "toning" << dict({}) << QStringList{"LowlightToningStyle"}
                                                     << dict({{"ToningActive", true},
                                                              {"ToningMode", "split"},
                                                              {"ToningDisableDesaturation", true},
                                                              {"HighlightToningDisableDesaturation", true},
                                                              {"LowlightToningDisableDesaturation", true}});
        // One call handles several groups: each of the three keys belongs to a different group and
        // switches on just that one.
        QTest::newRow("table groups: switched by any key of theirs")
            << "tableGroups" << dict({}) << QStringList{"ChannelMixerRed", "VignettedBlurCenterPoint", "ExposureBias"}
            << dict({{"ChannelMixerActive", true}, {"VignettedBlurActive", true}, {"ExposureActive", true}});
        // The false switch holds back its own group only; the colour filter beside it is switched
        // on as usual.
        QTest::newRow("table groups: a switch written off stays off")
            << "tableGroups" << dict({{"ExposureActive", false}}) << QStringList{"ExposureBias", "ColorModeFilter"}
            << dict({{"ExposureActive", false}, {"ColorFilterActive", true}});
        // These five groups have enablers of their own. If the table rule touched them too, it
        // would go round their special cases, such as an active tool for textures.
        QTest::newRow("table groups: groups with rules of their own are left alone")
            << "tableGroups" << dict({})
            << QStringList{"HSLRedHue", "VibrancyIntensity", "LightingV3Shadows", "GrainType", "TextureID"} << dict({});
        // A collected switch is not a reason to switch a group on; it takes one of the group's
        // other keys.
        QTest::newRow("table groups: a switch alone switches nothing")
            << "tableGroups" << dict({}) << QStringList{"ToneCurveActive", "ColorModeActive"} << dict({});
        QTest::newRow("white balance by tint") << "whiteBalanceRaw" << dict({}) << QStringList{"WhiteBalanceRawTint"}
                                               << dict({{"WhiteBalanceRawActive", true}});
    }

    // Each enabler switches its group on from the collected keys and honours
    // switches, tools and its own rules.
    void enablers()
    {
        using Enabler = void (*)(const CDictionaryKeysCollector&, Dictionary&);
        // Maps the names in the rows to functions of one signature. The lambdas adapt the enablers
        // that take a group name or the key groups, and convert to plain function pointers because
        // they capture nothing.
        static const QMap<QString, Enabler> enablers = {
            {"toneCurve",
             [](const CDictionaryKeysCollector& collector, Dictionary& dictionary) {
                 CeUtils::enableGroupInDictionary(collector, dictionary, "ToneCurve");
             }},
            {"tableGroups", &CeUtils::enableTableGroupsInDictionary},
            {"hsl",
             [](const CDictionaryKeysCollector& collector, Dictionary& dictionary) {
                 CeUtils::enableHslInDictionary(CeUtils::hslKeyGroups(), collector, dictionary);
             }},
            {"contrastControl",
             [](const CDictionaryKeysCollector& collector, Dictionary& dictionary) {
                 CeUtils::enableGroupInDictionary(collector, dictionary, "ContrastControlGroup");
             }},
            {"contrastEnhancement", &CeUtils::enableContrastEnhancementInDictionary},
            {"crop", &CeUtils::enableCropInDictionary},
            {"grain", &CeUtils::enableGrainInDictionary},
            {"colorRendering", &CeUtils::enableColorRenderingInDictionary},
            {"texturing", &CeUtils::enableTexturingInDictionary},
            {"framing", &CeUtils::enableFramingInDictionary},
            {"toning", &CeUtils::enableToningInDictionary},
            {"whiteBalanceRaw", &CeUtils::enableWhiteBalanceRawInDictionary},
        };
        QFETCH(QString, enabler);
        QFETCH(Dictionary, input);
        QFETCH(QStringList, collected);
        QFETCH(Dictionary, expected);
        // value() gives a null pointer for an unknown name, so a misspelt row has to stop here
        // before the call.
        QVERIFY(enablers.contains(enabler));
        m_log.newLines();
        // Changes the row's local copy in place, which is then compared as the result.
        enablers.value(enabler)(collectorOf(collected), input);
        QCOMPARE_DICT(input, expected);
        // Each row is an ordinary case, so none may log an assertion along the way.
        QCOMPARE(m_log.countNew(QStringLiteral("ASSERT")), 0);
    }

    // A group the table gives no switch is reported and changes nothing.
    void groupWithoutSwitch()
    {
        Dictionary parameters;
        m_log.newLines();
        // ActiveCorrectionID is collected, so the failure comes from the missing switch and not
        // from a missing key. The logged name shows how a switch is looked up: the group's name
        // with Active added, here ToolsActive.
        QVERIFY(!CeUtils::enableGroupInDictionary(collectorOf({"ActiveCorrectionID"}), parameters, "Tools"));
        QVERIFY(parameters.IsEmpty());
        QCOMPARE(m_log.countNew(QStringLiteral("No switch in the parameter table for the group ToolsActive")), 1);
    }

    // Keys of the groups that follow the plain rule go at their table default, compared as the table's
    // type; groups with rules of their own keep theirs.
    void tableDefaultsRemoved_data()
    {
        QTest::addColumn<Dictionary>("input");
        QTest::addColumn<Dictionary>("expected");
        // Integer, real, boolean, text and array defaults are each tried at the default, where the
        // key goes, and the scalar kinds also beside it, where the key stays.
        QTest::newRow("number at its default") << dict({{"ChannelMixerRed", integer(0)}}) << dict({});
        QTest::newRow("number off its default")
            << dict({{"ChannelMixerRed", integer(5)}}) << dict({{"ChannelMixerRed", integer(5)}});
        QTest::newRow("real at its default") << dict({{"ContrastEnhancementGlobalIntensity", real(0.0)}}) << dict({});
        QTest::newRow("real off its default")
            << dict({{"ExposureBias", real(0.25)}}) << dict({{"ExposureBias", real(0.25)}});
        // The table holds HSLRedHue as an integer, so 0.4 is read as 0 and equals the default.
        // Compared as a real number it would stay.
        QTest::newRow("integer key compared as an integer") << dict({{"HSLRedHue", real(0.4)}}) << dict({});
        // Default switches are not all false: HSLActive goes when true and the other two go when
        // false. The next row has the opposite values, and those stay.
        QTest::newRow("switches at their defaults")
            << dict({{"HSLActive", true}, {"AnamorphosisActive", false}, {"ContrastEnhancementActive", false}})
            << dict({});
        QTest::newRow("switches off their defaults")
            << dict({{"HSLActive", false}, {"ContrastEnhancementActive", true}})
            << dict({{"HSLActive", false}, {"ContrastEnhancementActive", true}});
        QTest::newRow("text") << dict({{"PresetType", "ColorPreset"}}) << dict({});
        QTest::newRow("other text") << dict({{"PresetType", "BWPreset"}}) << dict({{"PresetType", "BWPreset"}});
        QTest::newRow("array") << dict({{"ToneCurveBluePoints", reals({0.0, 0.0, 1.0, 1.0})}}) << dict({});
        // The table pass leaves these to the code that knows their groups. GrainSize 1.0, for
        // example, stays here but goes in the grain row of removeDefaultParameters_data().
        QTest::newRow("groups with rules of their own") << dict({{"LightingV3WhitePoint", real(0.0)},
                                                                 {"BlurDetails", real(50.0)},
                                                                 {"LocalParametersActive", true},
                                                                 {"GrainSize", real(1.0)}})
                                                        << dict({{"LightingV3WhitePoint", real(0.0)},
                                                                 {"BlurDetails", real(50.0)},
                                                                 {"LocalParametersActive", true},
                                                                 {"GrainSize", real(1.0)}});
        // The table names no default for these two, so even 0.0 is kept; nothing says that it is
        // neutral.
        QTest::newRow("keys without a default") << dict({{"CropRatio", real(0.0)}, {"ToneCurveActive", true}})
                                                << dict({{"CropRatio", real(0.0)}, {"ToneCurveActive", true}});
    }
    void tableDefaultsRemoved()
    {
        QFETCH(Dictionary, input);
        QFETCH(Dictionary, expected);
        CeUtils::removeTableDefaults(input);
        QCOMPARE_DICT(input, expected);
    }

    // Without a collected crop rectangle or auto crop the crop enabler logs
    // and changes nothing.
    void cropEnablerWithoutCrop()
    {
        // Holds an unrelated key, so the comparison with the copy also shows that the rest of the
        // dictionary is left alone.
        Dictionary parameters = dict({{"ExposureBias", real(1.0)}});
        const Dictionary before = parameters;
        m_log.newLines();
        CeUtils::enableCropInDictionary(collectorOf({"ExposureBias"}), parameters);
        QCOMPARE_DICT(parameters, before);
        QCOMPARE(m_log.countNew(QStringLiteral("At least auto crop must be always applied")), 1);
    }

    // A switch listed as its own member is reported and enables nothing, even
    // when another member was collected.
    void copyPasteTypo()
    {
        using namespace CorrectionEngineKeys;
        Dictionary parameters;
        m_log.newLines();
        // ChannelMixerRed was collected and would normally switch the group on. The switch in its
        // own member list is taken as a mistake in the call, and the whole call is refused.
        QVERIFY(!CeUtils::enableInDictionary2(collectorOf({"ChannelMixerRed", "ChannelMixerActive"}), parameters,
                                              kChannelMixerActive, {kChannelMixerRed, kChannelMixerActive}));
        // The form with a single member refuses the same mistake, so the count below is two: one
        // message from each call.
        QVERIFY(!CeUtils::enableInDictionary(collectorOf({"ChannelMixerActive"}), parameters, kChannelMixerActive,
                                             kChannelMixerActive));
        QVERIFY(parameters.IsEmpty());
        QCOMPARE(m_log.countNew(QStringLiteral("copypaste typo?")), 2);
        // An empty member list has nothing that could have been collected and gives false. It
        // comes after the count, so this test does not say whether it logs.
        QVERIFY(!CeUtils::enableInDictionary2(collectorOf({"ChannelMixerRed"}), parameters, kChannelMixerActive, {}));
    }

    // The comparisons behind default removal: a value that is no text never
    // equals a text, a NaN never equals a number, a descriptor compares with
    // its default.
    void removeKeyIfEqual()
    {
        using namespace CorrectionEngineKeys;
        // One dictionary serves all the calls below, and only the two that return true take a key
        // out of it.
        Dictionary parameters = dict({{"GrainFilmFormat", integer(0)},
                                      {"ExposureBias", real(std::nan(""))},
                                      {"ColorModeContrast", integer(0)},
                                      {"GrainType", ""}});
        // The integer 0 and the empty text are both blank to a reader, but the types differ and
        // the key stays.
        QVERIFY(!CeUtils::removeKeyIfEqual(parameters, kGrainFilmFormat, ""));
        // Passes the plain key with a value of its own; the call further down passes the whole
        // descriptor and so uses its default. A NaN is unequal to everything, itself included, so
        // neither this call nor the next removes the key.
        QVERIFY(!CeUtils::removeKeyIfEqual(parameters, kExposureBias.key(), std::numeric_limits<float>::quiet_NaN()));
        QVERIFY(!CeUtils::removeKeyIfEqual(parameters, kExposureBias.key(), 0.0f));
        QVERIFY(CeUtils::removeKeyIfEqual(parameters, kGrainType, ""));
        QVERIFY(CeUtils::removeKeyIfEqual(parameters, kColorModeContrast));
        // The key is not in the dictionary, so there is nothing to remove and the answer is false.
        QVERIFY(!CeUtils::removeKeyIfEqual(parameters, kToneCurveRedPoints, CeUtils::defaultToneCurvePoints()));
        // Four keys less GrainType and ColorModeContrast leaves GrainFilmFormat and ExposureBias.
        QCOMPARE(parameters.Count(), 2);
    }

    void removeDefaultParameters_data()
    {
        // One row per group, the neutral values, the flag bits 1 and 2 and the raw camera sets.
        QTest::addColumn<Dictionary>("input");
        QTest::addColumn<ImageKind>("kind");
        QTest::addColumn<uint32_t>("flags");
        // The image's own orientation as an EXIF number, 1 for upright. It only matters to the
        // rows about OutputOrientation.
        QTest::addColumn<int>("orientation");
        QTest::addColumn<Dictionary>("expected");

        const ValueArray centre = reals({0.5, 0.5});
        // The straight line, which changes nothing; the other curve differs from it by the pair
        // 0.5, 0.6 in the middle.
        const ValueArray identity = reals({0.0, 0.0, 1.0, 1.0});
        const ValueArray curve = reals({0.0, 0.0, 0.5, 0.6, 1.0, 1.0});

        QTest::newRow("empty") << Dictionary() << kJpeg << kAllowAll << 1 << Dictionary();
        // The corner attenuation is the amount of the effect. At 0 nothing is visible, so the
        // other keys go even with values that are not defaults, such as 70 and the moved centre.
        QTest::newRow("artistic vignetting without amount")
            << dict({{"ArtisticVignettingCornerAttenuation", integer(0)},
                     {"ArtisticVignettingMidFieldAttenuation", integer(70)},
                     {"ArtisticVignettingCenterPoint", reals({0.3, 0.3})}})
            << kJpeg << kAllowAll << 1 << Dictionary();
        // With an amount of -40 the effect is visible, so each remaining key is judged by itself;
        // here they are all at their defaults and only the amount is left.
        QTest::newRow("artistic vignetting at defaults")
            << dict({{"ArtisticVignettingCornerAttenuation", integer(-40)},
                     {"ArtisticVignettingMidFieldAttenuation", integer(50)},
                     {"ArtisticVignettingRoundness", integer(50)},
                     {"ArtisticVignettingTransition", integer(0)},
                     {"ArtisticVignettingCenterPoint", centre}})
            << kJpeg << kAllowAll << 1 << dict({{"ArtisticVignettingCornerAttenuation", integer(-40)}});
        // The radius plays the part of the amount here: at 0 it takes the mode and the blend
        // factor with it.
        QTest::newRow("vignetted blur without radius") << dict({{"VignettedBlurRadius", integer(0)},
                                                                {"VignettedBlurMode", "SoftFocus"},
                                                                {"VignettedBlurBlendFactor", integer(30)}})
                                                       << kJpeg << kAllowAll << 1 << Dictionary();
        QTest::newRow("vignetted blur at defaults")
            << dict({{"VignettedBlurRadius", integer(10)},
                     {"VignettedBlurCenterPoint", centre},
                     {"VignettedBlurVignetteSize", integer(100)},
                     {"VignettedBlurTransition", integer(50)},
                     {"VignettedBlurRoundness", integer(50)},
                     {"VignettedBlurBlendFactor", integer(0)},
                     {"VignettedBlurMode", "Vignette"}})
            << kJpeg << kAllowAll << 1 << dict({{"VignettedBlurRadius", integer(10)}});
        // Without a style on either half no toning is drawn, so the intensity of 150 and the key
        // that extends toning to the frame have no effect and go.
        QTest::newRow("toning without styles") << dict({{"HighlightToningStyle", ""},
                                                        {"LowlightToningStyle", ""},
                                                        {"HighlightToningIntensity", integer(150)},
                                                        {"FramingApplyToning", true}})
                                               << kJpeg << kAllowAll << 1 << Dictionary();
        // One style is enough to keep the group. The empty highlight style, the intensity of 100,
        // the separation of 0.5 and the false switch go as defaults; the hue of 200 is an edit and
        // stays.
        QTest::newRow("toning with a low-light style only")
            << dict({{"HighlightToningStyle", ""},
                     {"LowlightToningStyle", "Sepia"},
                     {"LowlightToningIntensity", integer(100)},
                     {"LowlightToningCustomHue", integer(200)},
                     {"HighlighsLowlightsSeparation", real(0.5)},
                     {"TexturingApplyToning", false}})
            << kJpeg << kAllowAll << 1
            << dict({{"LowlightToningStyle", "Sepia"}, {"LowlightToningCustomHue", integer(200)}});
        QTest::newRow("framing without frame") << dict(
            {{"FrameID", ""}, {"FramingOutside", true}, {"FramingSeed", integer(3)}, {"FramingScaleFactor", real(0.5)}})
                                               << kJpeg << kAllowAll << 1 << Dictionary();
        // FramingOutside stays with a frame present, while the seed of 0 and the scale of 0.25 are
        // defaults. In the row before, the empty FrameID takes everything along.
        QTest::newRow("framing keeps outside")
            << dict({{"FrameID", "F1"},
                     {"FramingOutside", true},
                     {"FramingSeed", integer(0)},
                     {"FramingScaleFactor", real(0.25)}})
            << kJpeg << kAllowAll << 1 << dict({{"FrameID", "F1"}, {"FramingOutside", true}});
        QTest::newRow("texturing at defaults")
            << dict({{"TextureID", "T1"}, {"TexturingOpacity", real(0.5)}, {"TexturingSeed", integer(0)}}) << kJpeg
            << kAllowAll << 1 << dict({{"TextureID", "T1"}});
        // The opacity of 0.7 stays, while the seed of 0 and the Random position are removed as
        // defaults.
        QTest::newRow("light leak at defaults")
            << dict({{"EdgeTextureID", "L1"},
                     {"EdgeTexturingOpacity", real(0.7)},
                     {"EdgeTexturingSeed", integer(0)},
                     {"EdgeTexturingPosition", "Random"}})
            << kJpeg << kAllowAll << 1 << dict({{"EdgeTextureID", "L1"}, {"EdgeTexturingOpacity", real(0.7)}});
        QTest::newRow("light leak without texture") << dict({{"EdgeTextureID", ""}, {"EdgeTexturingPosition", "Left"}})
                                                    << kJpeg << kAllowAll << 1 << Dictionary();
        // The intensity of 150 is no default, but without a filter it has nothing to act on. The
        // next row has a filter, and there an intensity of 100 is the default.
        QTest::newRow("colour filter without filter")
            << dict({{"ColorModeFilter", ""}, {"ColorModeFilterIntensity", integer(150)}}) << kJpeg << kAllowAll << 1
            << Dictionary();
        QTest::newRow("colour filter at default intensity")
            << dict({{"ColorModeFilter", "Red"}, {"ColorModeFilterIntensity", integer(100)}}) << kJpeg << kAllowAll << 1
            << dict({{"ColorModeFilter", "Red"}});
        QTest::newRow("colour rendering at default intensity")
            << dict({{"ColorRenderingType", "Film"}, {"ColorRenderingIntensity", integer(100)}}) << kJpeg << kAllowAll
            << 1 << dict({{"ColorRenderingType", "Film"}});
        QTest::newRow("grain without type")
            << dict({{"GrainType", ""}, {"GrainSize", real(3.0)}, {"GrainFilmFormat", "6x6"}}) << kJpeg << kAllowAll
            << 1 << Dictionary();
        QTest::newRow("grain at defaults") << dict({{"GrainType", "Kod"},
                                                    {"GrainSize", real(1.0)},
                                                    {"GrainIntensity", integer(100)},
                                                    {"GrainFilmFormat", "24x36"}})
                                           << kJpeg << kAllowAll << 1 << dict({{"GrainType", "Kod"}});
        // As-shot white balance ignores any numbers given, so temperature and tint go for both the
        // raw and the RGB form, together with their switches.
        QTest::newRow("white balance as shot") << dict({{"WhiteBalanceRawActive", true},
                                                        {"WhiteBalanceRawPreset", "AsShot"},
                                                        {"WhiteBalanceRawTemperature", integer(5000)},
                                                        {"WhiteBalanceRawTint", integer(3)},
                                                        {"WhiteBalanceRGBTemperature", integer(5200)},
                                                        {"WhiteBalanceRGBActive", false}})
                                               << kJpeg << kAllowAll << 1 << Dictionary();
        // The preset is compared as a whole. A match on its start would take AsShotX for AsShot
        // and lose the temperature.
        QTest::newRow("white balance preset only starting as shot")
            << dict({{"WhiteBalanceRawPreset", "AsShotX"}, {"WhiteBalanceRawTemperature", integer(5000)}}) << kJpeg
            << kAllowAll << 1
            << dict({{"WhiteBalanceRawPreset", "AsShotX"}, {"WhiteBalanceRawTemperature", integer(5000)}});
        // EXIF orientation 6 means turned by 90 degrees clockwise, so 90CW only repeats what the
        // image already says. The next row has an upright image, where the same value is an edit.
        QTest::newRow("own orientation removed")
            << dict({{"OutputOrientation", "90CW"}}) << kJpeg << kAllowAll << 6 << Dictionary();
        QTest::newRow("user orientation kept") << dict({{"OutputOrientation", "90CW"}}) << kJpeg << kAllowAll << 1
                                               << dict({{"OutputOrientation", "90CW"}});
        QTest::newRow("tone curves") << dict({{"ToneCurveRedPoints", identity}, {"ToneCurveMasterPoints", curve}})
                                     << kJpeg << kAllowAll << 1 << dict({{"ToneCurveMasterPoints", curve}});
        // GrainActive false and BlackAndWhiteActive true stay because they are real choices; the
        // other three are at their defaults.
        QTest::newRow("switches") << dict({{"BlackAndWhiteActive", true},
                                           {"AnamorphosisActive", false},
                                           {"HSLActive", true},
                                           {"GrainActive", false},
                                           {"ContrastEnhancementActive", false}})
                                  << kJpeg << kAllowAll << 1
                                  << dict({{"BlackAndWhiteActive", true}, {"GrainActive", false}});
        // All keys but one go: LightingV3WhitePoint is kept even at 0.0, so do not add it to the
        // neutral values. Keys such as OutputICCProfile and CropActive go because they are no edit
        // of the picture by themselves.
        QTest::newRow("neutral values and keys that never edit")
            << dict({{"ExposureBias", real(0.0)},
                     {"LightingV3Shadows", real(0.0)},
                     {"LightingV3WhitePoint", real(0.0)},
                     {"HSLMasterSaturation", integer(0)},
                     {"ColorModeContrast", integer(0)},
                     {"VibrancyIntensity", integer(0)},
                     {"LightingV2LocalContrastAmount", integer(0)},
                     {"ChannelMixerRed", integer(0)},
                     {"HSLGreenHue", integer(0)},
                     {"HSLPurpleLuminance", integer(0)},
                     {"KeystoningHorizon", real(0.0)},
                     {"ContrastEnhancementGlobalIntensity", real(0.0)},
                     {"OutputICCProfile", "sRGB"},
                     {"CropActive", true},
                     {"KeystoningKeepOriginalSize", true},
                     {"PresetType", "ColorPreset"},
                     {"ColorRenderingIntent", integer(0)},
                     {"HLRActive", false},
                     {"ColorIntentAutoActive", true},
                     {"NoiseCrossTalkAuto", true}})
            << kJpeg << kAllowAll << 1 << dict({{"LightingV3WhitePoint", real(0.0)}});
        // The counterpart to the row before: the same kinds of keys beside their neutral values.
        // ColorIntentAutoActive is neutral when true, so false counts as an edit.
        QTest::newRow("edited values stay") << dict({{"ExposureBias", real(0.5)},
                                                     {"HSLGreenHue", integer(-5)},
                                                     {"ChannelMixerRed", integer(20)},
                                                     {"PresetType", "BWPreset"},
                                                     {"ColorIntentAutoActive", false}})
                                            << kJpeg << kAllowAll << 1
                                            << dict({{"ExposureBias", real(0.5)},
                                                     {"HSLGreenHue", integer(-5)},
                                                     {"ChannelMixerRed", integer(20)},
                                                     {"PresetType", "BWPreset"},
                                                     {"ColorIntentAutoActive", false}});
        // The optics bit is missing from the flags, so even manual corrections go. DistortionFocus
        // is not part of the removed set.
        QTest::newRow("optics not allowed")
            << dict({{"DistortionActive", true},
                     {"DistortionType", "Manual"},
                     {"VignettingIntensity", real(30.0)},
                     {"ChromaticAberrationSize", integer(5)},
                     {"DCVCustomActive", false},
                     {"DistortionFocus", integer(100)}})
            << kJpeg << Flags::kAutoNoiseAllowed << 1 << dict({{"DistortionFocus", integer(100)}});
        // With optics allowed, only the custom switch at its default of true goes and the manual
        // type stays.
        QTest::newRow("optics allowed") << dict({{"DCVCustomActive", true}, {"DistortionType", "Manual"}}) << kJpeg
                                        << kAllowAll << 1 << dict({{"DistortionType", "Manual"}});
        // The noise bit is missing from the flags, so the manual luminance of 80 goes with the
        // rest. In the next row the bit is set and the same 80 stays.
        QTest::newRow("automatic noise not allowed") << dict({{"NoiseActive", false},
                                                              {"NoiseLuminance", integer(80)},
                                                              {"NoiseRemovalMethod", "ultra"},
                                                              {"NoiseCustomActive", false}})
                                                     << kJpeg << Flags::kOpticsAllowed << 1 << Dictionary();
        QTest::newRow("automatic noise allowed") << dict({{"NoiseCustomActive", true}, {"NoiseLuminance", integer(80)}})
                                                 << kJpeg << kAllowAll << 1 << dict({{"NoiseLuminance", integer(80)}});
        QTest::newRow("non-raw keeps the blur switch")
            << dict({{"BlurActive", true}}) << kJpeg << kAllowAll << 1 << dict({{"BlurActive", true}});
        // For a raw image these blur values are what the camera defaults write, so they are no
        // edit; a JPEG keeps the same switch in the row before. LightingActive stays because it is
        // a default for the maker's raw images only.
        QTest::newRow("raw loses the blur defaults") << dict({{"BlurActive", true},
                                                              {"BlurIntensity", real(0.0)},
                                                              {"BlurDetails", real(50.0)},
                                                              {"BlurSmoothTransitions", real(50.0)},
                                                              {"LightingActive", true}})
                                                     << kRaw << kAllowAll << 1 << dict({{"LightingActive", true}});
        // The scene bits change what counts as default: with both set, a blur intensity of 0.5 and
        // dehazing with 15 belong to the camera set. LightingV3Highlights at -10 belongs to it as
        // well, but shadows at -20 do not and stay as the user's edit.
        QTest::newRow("maker raw at night in a landscape")
            << dict({{"BlurIntensity", real(0.5)},
                     {"LightingActive", true},
                     {"LightingMode", "V3Slight"},
                     {"LightingV3Intensity", real(25.0)},
                     {"SelectiveTonalControlActive", true},
                     {"LightingV3Highlights", real(-10.0)},
                     {"LightingV3Shadows", real(-20.0)},
                     {"HazeRemovalActive", true},
                     {"DehazingValue", integer(15)}})
            << kMakerRaw << (kAllowAll | Flags::kNightScene | Flags::kLandscapeScene) << 1
            << dict({{"LightingV3Shadows", real(-20.0)}});
    }

    // Every key that leaves the picture as the engine renders it anyway goes;
    // the input is never changed.
    void removeDefaultParameters()
    {
        QFETCH(Dictionary, input);
        QFETCH(ImageKind, kind);
        QFETCH(uint32_t, flags);
        QFETCH(int, orientation);
        QFETCH(Dictionary, expected);
        // Kept to show that the function works on a copy: it returns a new dictionary and callers
        // go on using theirs.
        const Dictionary before = input;
        const Dictionary result = CeUtils::removeDefaultParameters(input, kind, flags, ImageOrientation(orientation));
        QCOMPARE_DICT(result, expected);
        QCOMPARE_DICT(input, before);
    }

    void cameraDefaultsRoundTrip_data()
    {
        // Raw kinds with each scene bit and without the default blur.
        QTest::addColumn<ImageKind>("kind");
        QTest::addColumn<uint32_t>("flags");
        QTest::newRow("raw") << kRaw << 0u;
        QTest::newRow("maker raw") << kMakerRaw << 0u;
        QTest::newRow("maker raw at night") << kMakerRaw << Flags::kNightScene;
        QTest::newRow("maker raw portrait") << kMakerRaw << Flags::kPortraitScene;
        QTest::newRow("maker raw landscape") << kMakerRaw << Flags::kLandscapeScene;
        // Without the blur the maker's set still holds its lighting keys, so the check for a
        // non-empty dictionary in the test applies to this row too.
        QTest::newRow("maker raw without default blur") << kMakerRaw << (Flags::kNoRawDefaultBlur | Flags::kNightScene);
    }

    // What the camera defaults write, the default removal takes away again.
    void cameraDefaultsRoundTrip()
    {
        QFETCH(ImageKind, kind);
        QFETCH(uint32_t, flags);
        Dictionary parameters;
        CeUtils::setDefaultCameraParametersInDictionary(kind, flags, parameters);
        // Guards against an empty success: if nothing were written, there would be nothing to
        // remove and the last comparison would pass.
        QVERIFY(!parameters.IsEmpty());
        // Needs the same kind and flags as the call that wrote the set, because the scene bits
        // change the values: a blur intensity of 0.5 written for a night scene is no default
        // without that bit.
        CeUtils::removeDefaultCameraParameters(kind, flags, parameters);
        QCOMPARE_DICT(parameters, Dictionary());
    }

    void enableVQCorrections_data()
    {
        // The render-dictionary cases: curves, optics, white balance, presets, blur, horizon, camera sets, HSL.
        QTest::addColumn<Dictionary>("input");
        QTest::addColumn<ImageKind>("kind");
        QTest::addColumn<uint32_t>("flags");
        // Only the entries listed here are compared, so a row names what it is about and the rest
        // of the render dictionary is free. What must not be there has to be listed in absentKeys.
        QTest::addColumn<Dictionary>("expectedEntries");
        QTest::addColumn<QStringList>("absentKeys");

        const ValueArray curve = reals({0.0, 0.0, 0.5, 0.6, 1.0, 1.0});
        // Even one curve brings the base set with colour management, custom lighting and automatic
        // crop. HLRActive belongs to raw images and must be absent for a JPEG.
        QTest::newRow("tone curve only") << dict({{"ToneCurveRedPoints", curve}}) << kJpeg << kAllowAll
                                         << dict({{"ToneCurveActive", true},
                                                  {"ColorManagementActive", true},
                                                  {"LightingMode", "V3Custom"},
                                                  {"NoiseCrossTalkAuto", true},
                                                  {"CropActive", true},
                                                  {"CropAuto", true}})
                                         << QStringList{"HLRActive"};
        QTest::newRow("tone curve switched off")
            << dict({{"ToneCurveRedPoints", curve}, {"ToneCurveActive", false}}) << kJpeg << kAllowAll
            << dict({{"ToneCurveActive", false}}) << QStringList{};
        // The keys given in the input have to be removed, and VignettingActive, which the input
        // does not hold, must not be added.
        QTest::newRow("optics not allowed")
            << dict({{"DistortionActive", true},
                     {"VignettingType", "Auto"},
                     {"ChromaticAberrationActive", true},
                     {"DCVCustomActive", true}})
            << kJpeg << Flags::kAutoNoiseAllowed << Dictionary()
            << QStringList{"DistortionActive", "VignettingType", "ChromaticAberrationActive", "DCVCustomActive",
                           "VignettingActive"};
        // The custom switch alone asks for automatic optics, so the full set with its fixed
        // numbers is written.
        QTest::newRow("optics allowed") << dict({{"DCVCustomActive", true}}) << kRaw << kAllowAll
                                        << dict({{"DistortionActive", true},
                                                 {"DistortionType", "Auto"},
                                                 {"DistortionFocus", integer(128)},
                                                 {"ChromaticAberrationIntensity", integer(100)},
                                                 {"ChromaticAberrationPurpleActive", false}})
                                        << QStringList{};
        // RGB and raw white balance exclude each other; this row and the next each expect one
        // switch and the absence of the other.
        QTest::newRow("RGB white balance")
            << dict({{"WhiteBalanceRGBTemperature", integer(6000)}}) << kJpeg << kAllowAll
            << dict({{"WhiteBalanceRGBActive", true}}) << QStringList{"HLRActive", "WhiteBalanceRawActive"};
        QTest::newRow("raw white balance")
            << dict({{"WhiteBalanceRawTemperature", integer(6000)}}) << kRaw << kAllowAll
            << dict({{"WhiteBalanceRawActive", true}, {"HLRActive", true}}) << QStringList{"WhiteBalanceRGBActive"};
        // Black and white needs a rendering to work with: DefaultBW fills in when none was given,
        // and in the next row the given one is kept. The automatic colour intent is switched off
        // along with it.
        QTest::newRow("black and white preset") << dict({{"PresetType", "BWPreset"}}) << kJpeg << kAllowAll
                                                << dict({{"BlackAndWhiteActive", true},
                                                         {"ColorIntentAutoActive", false},
                                                         {"ColorRenderingType", "DefaultBW"},
                                                         {"ColorRenderingActive", true}})
                                                << QStringList{};
        QTest::newRow("black and white preset with a rendering")
            << dict({{"PresetType", "BWPreset"}, {"ColorRenderingType", "Film"}}) << kJpeg << kAllowAll
            << dict({{"BlackAndWhiteActive", true}, {"ColorRenderingType", "Film"}, {"ColorRenderingActive", true}})
            << QStringList{};
        // The switch is written as an explicit false here and not left out.
        QTest::newRow("colour preset") << dict({{"PresetType", "ColorPreset"}}) << kJpeg << kAllowAll
                                       << dict({{"BlackAndWhiteActive", false}}) << QStringList{};
        // The engine counts the blend factor the other way round, so 30 is written as 100 - 30 =
        // 70.
        QTest::newRow("blur blend factor")
            << dict({{"VignettedBlurBlendFactor", integer(30)}, {"VignettedBlurRadius", integer(5)}}) << kJpeg
            << kAllowAll << dict({{"VignettedBlurBlendFactor", integer(70)}, {"VignettedBlurActive", true}})
            << QStringList{};
        QTest::newRow("horizon") << dict({{"KeystoningHorizon", real(2.5)}}) << kJpeg << kAllowAll
                                 << dict({{"KeystoningHorizonActive", true},
                                          {"OutputImageMaxSize", real(300.0)},
                                          {"KeystoningKeepCenter", true}})
                                 << QStringList{};
        // With these scene bits the noise luminance is left to the engine: NoiseLuminanceAuto is
        // set and a fixed NoiseLuminance must be absent.
        QTest::newRow("maker raw at night in a landscape")
            << dict({{"NoiseCustomActive", true}}) << kMakerRaw
            << (Flags::kAutoNoiseAllowed | Flags::kNightScene | Flags::kLandscapeScene)
            << dict({{"BlurIntensity", real(0.5)},
                     {"LightingMode", "V3Slight"},
                     {"LightingV3Highlights", real(-10.0)},
                     {"HazeRemovalActive", true},
                     {"DehazingValue", integer(15)},
                     {"NoiseLuminanceAuto", true},
                     {"NoiseRemovalMethod", "ultra"},
                     {"NoiseActive", true}})
            << QStringList{"NoiseLuminance"};
        // Without scene bits the same image gets the fixed luminance of 60 and no automatic
        // switch, the reverse of the row before.
        QTest::newRow("maker raw noise") << dict({{"NoiseCustomActive", true}}) << kMakerRaw << Flags::kAutoNoiseAllowed
                                         << dict({{"NoiseLuminance", integer(60)}, {"BlurIntensity", real(0.0)}})
                                         << QStringList{"NoiseLuminanceAuto"};
        // The flag takes out the blur keys only; lighting for the maker's raw images is still
        // written.
        QTest::newRow("no raw default blur")
            << Dictionary() << kMakerRaw << Flags::kNoRawDefaultBlur
            << dict({{"LightingActive", true}, {"LightingMode", "V3Slight"}, {"LightingV3Intensity", real(25.0)}})
            << QStringList{"BlurActive", "BlurIntensity", "BlurDetails", "BlurSmoothTransitions"};
        QTest::newRow("selective tonal control") << dict({{"LightingV3Shadows", real(12.0)}}) << kJpeg << kAllowAll
                                                 << dict({{"SelectiveTonalControlActive", true}}) << QStringList{};
        // The flat HSLRedHue has to be gone because its value moved into a slice. The test makes
        // two further checks for this row.
        QTest::newRow("nested HSL") << dict({{"HSLActive", true}, {"HSLRedHue", integer(10)}}) << kJpeg << kAllowAll
                                    << dict({{"HSLActive", true}}) << QStringList{"HSLRedHue"};
    }

    // The render dictionary switches on what matters, writes the automatic
    // sets the image allows and never changes the input.
    void enableVQCorrections()
    {
        QFETCH(Dictionary, input);
        QFETCH(ImageKind, kind);
        QFETCH(uint32_t, flags);
        QFETCH(Dictionary, expectedEntries);
        QFETCH(QStringList, absentKeys);
        // The crop enabler logs an error when there is neither a rectangle nor automatic crop, so
        // each row gets the key that a real parameter set holds.
        input.SetValueForKey("CropAuto", Value(true));
        const Dictionary before = input;
        const Dictionary result = CeUtils::enableVQCorrections(input, {kind, flags, ImageOrientation(1)});
        for (const auto& [key, value] : expectedEntries)
            QVERIFY2(result.GetValueForKey(key) == value,
                     qPrintable(QString::fromStdString(key) + QStringLiteral(" in\n") + describe(result)));
        for (const QString& key : absentKeys)
            QVERIFY2(!result.GetValueForKey(key.toStdString()).IsValid(), qPrintable(key + QStringLiteral(" present")));
        // The caller's dictionary holds the user's edits. Switches and automatic values written
        // into it would later pass for edits.
        QCOMPARE_DICT(input, before);
        // Applies to the nested HSL row, the one input with this switch. One edited colour gives
        // one slice.
        if (before.GetValueForKey("HSLActive").IsValid()) {
            QVERIFY(result.GetValueForKey("HSLMaster").IsValid());
            QCOMPARE(result.GetValueForKey("HSLHueSlices").AsValueArray().Count(), 1);
        }
    }

    // A render dictionary made ready again from its parameters, as the background saver makes ready what
    // the window or a batch sent, is the same dictionary: the same render as the window's own.
    void renderDictionaryMadeReadyAgain_data() { enableVQCorrections_data(); }
    void renderDictionaryMadeReadyAgain()
    {
        QFETCH(Dictionary, input);
        QFETCH(ImageKind, kind);
        QFETCH(uint32_t, flags);
        const CeUtils::ImageDescription image{kind, flags, ImageOrientation(1)};
        // The rows go in as they are, without the CropAuto that enableVQCorrections() adds, so the
        // automatic crop here comes from the function itself.
        const Dictionary ready = CeUtils::enableVQCorrections(input, image);
        // Going back to parameters has to undo each change that is not repeatable. A blend factor
        // of 30 is 70 in the render dictionary, and taken over as a parameter it would be turned
        // round a second time.
        const Dictionary again = CeUtils::enableVQCorrections(CeUtils::parametersOfRenderDictionary(ready), image);
        QCOMPARE_DICT(again, ready);
    }

    // Only the maker's kind-2 images with custom noise removal get temporal
    // noise reduction and stabilisation.
    void tnrEis()
    {
        Dictionary parameters = dict({{"NoiseCustomActive", true}});
        // All three flags are set here; the custom noise switch put in above is the other
        // condition.
        CeUtils::enableTnrEisInDictionary({true, true, true}, parameters);
        QCOMPARE(parameters.GetValueForKey("TNRActive"), Value(true));
        QCOMPARE(parameters.GetValueForKey("EISActive"), Value(true));
        // Runs on the same dictionary, which still holds both switches. For another kind of image
        // they have to be removed and not just left unwritten, so that no earlier state is carried
        // over.
        CeUtils::enableTnrEisInDictionary({true, true, false}, parameters);
        QCOMPARE_DICT(parameters, dict({{"NoiseCustomActive", true}}));
    }

    // Only the green saturation: one slice with the green hue range and
    // zeros elsewhere; the flat key goes, the master holds two invalid values.
    void nestedHslGreenOnly()
    {
        Dictionary parameters = dict({{"HSLActive", true},
                                      {"HSLGreenSaturation", integer(20)},
                                      {"HSLMasterLuminance", integer(10)},
                                      {"ExposureBias", real(1.0)}});
        ConvertFlatHSLParametersToNestedFormat(parameters);
        // The four fade values come from the slice table and enclose the green hues: rising from
        // 52 to 62 and falling from 150 to 170. The given saturation keeps its integer type, and
        // the values not given are filled in as real zeros.
        const Dictionary expectedSlice = dict({{"FadeInStart", integer(52)},
                                               {"FadeInEnd", integer(62)},
                                               {"FadeOutStart", integer(150)},
                                               {"FadeOutEnd", integer(170)},
                                               {"Hue", real(0.0)},
                                               {"Saturation", integer(20)},
                                               {"Luminance", real(0.0)},
                                               {"Uniformity", real(0.0)},
                                               {"Label", "Green"}});
        ValueArray slices;
        slices.Append(Value(expectedSlice));
        // The flat HSL keys are gone and unrelated keys such as ExposureBias stay. The master
        // holds entries for hue and saturation only, present even though neither was given.
        const Dictionary expected = dict({{"HSLActive", true},
                                          {"ExposureBias", real(1.0)},
                                          {"HSLMaster", Value(dict({{"Hue", Value()}, {"Saturation", Value()}}))},
                                          {"HSLHueSlices", Value(slices)}});
        QCOMPARE_DICT(parameters, expected);
    }

    // Slices come in slice order, each with its own range; no values gives an
    // empty slice array.
    void nestedHslSlices()
    {
        // The switch is false and the conversion still runs: it asks whether HSLActive is present,
        // not what it says.
        Dictionary parameters = dict({{"HSLActive", false},
                                      {"HSLPurpleHue", integer(5)},
                                      {"HSLRedLuminance", integer(-5)},
                                      {"HSLMasterHue", integer(7)}});
        ConvertFlatHSLParametersToNestedFormat(parameters);
        const ValueArray slices = parameters.GetValueForKey("HSLHueSlices").AsValueArray();
        // Purple was listed first in the input but red comes out first. The order is that of the
        // slice table and not of the fade values either, since red starts at 325 and purple ends
        // at 300.
        QCOMPARE(slices.Count(), 2);
        QCOMPARE(slices[0].AsDictionary().GetValueForKey("Label"), Value("Red"));
        QCOMPARE(slices[0].AsDictionary().GetValueForKey("FadeInStart"), integer(325));
        QCOMPARE(slices[1].AsDictionary().GetValueForKey("Label"), Value("Purple"));
        QCOMPARE(slices[1].AsDictionary().GetValueForKey("FadeOutEnd"), integer(300));
        QCOMPARE(parameters.GetValueForKey("HSLMaster").AsDictionary().GetValueForKey("Hue"), integer(7));
        // HSLActive, HSLMaster and HSLHueSlices are all that is left; a flat key that remained
        // would raise the count.
        QCOMPARE(parameters.Count(), 3);

        Dictionary empty = dict({{"HSLActive", true}});
        ConvertFlatHSLParametersToNestedFormat(empty);
        // The array has to be there and be empty. A missing key would give an invalid value and
        // fail.
        QCOMPARE(empty.GetValueForKey("HSLHueSlices"), Value(ValueArray()));
        QCOMPARE(empty.GetValueForKey("HSLMaster").AsDictionary().Count(), 2);
    }

    // Without the HSL switch, or already nested, nothing changes.
    void nestedHslUnchanged()
    {
        // Without HSLActive the dictionary is not taken as one for rendering, so the flat key is
        // kept.
        Dictionary flat = dict({{"HSLRedHue", integer(10)}});
        const Dictionary flatBefore = flat;
        ConvertFlatHSLParametersToNestedFormat(flat);
        QCOMPARE_DICT(flat, flatBefore);

        // HSLHueSlices marks the dictionary as converted, even when the array is empty. The flat
        // key beside it is left alone; converting again would replace the slices already there.
        Dictionary nested =
            dict({{"HSLActive", true}, {"HSLHueSlices", Value(ValueArray())}, {"HSLRedHue", integer(10)}});
        const Dictionary nestedBefore = nested;
        m_log.newLines();
        ConvertFlatHSLParametersToNestedFormat(nested);
        QCOMPARE_DICT(nested, nestedBefore);
        // The message is written at debug level, so it can be counted only when that level is
        // switched on.
        if (QOV_ztnv7::isLogLevelEnabled('D'))
            QCOMPARE(m_log.countNew(QStringLiteral("The dictionary is alredy in nested format. Will be unchanged.")),
                     1);
    }

    // Crop arrays convert to rectangles; three values log, none is silent.
    void cropConversions()
    {
        const QRectF rect(0.1, 0.2, 0.3, 0.4);
        QCOMPARE(CeUtils::qovCropToQRectF(CeUtils::qRectFToQovCrop(rect)), rect);
        // The array holds x, y, width and height. With the right and bottom edges it would read
        // 0.1, 0.2, 0.4, 0.6, and the round trip above would not notice a wrong layout used in
        // both directions.
        QCOMPARE(CeUtils::qRectFToQovCrop(rect), reals({0.1, 0.2, 0.3, 0.4}));
        m_log.newLines();
        // No values simply means no crop and gives an empty rectangle quietly. Three values give
        // the same rectangle but are a broken array, so that case has to leave one assertion in
        // the log.
        QCOMPARE(CeUtils::qovCropToQRectF(ValueArray()), QRectF());
        QCOMPARE(m_log.countNew(QStringLiteral("ASSERT")), 0);
        QCOMPARE(CeUtils::qovCropToQRectF(reals({0.1, 0.2, 0.3})), QRectF());
        QCOMPARE(m_log.countNew(QStringLiteral("ASSERT")), 1);
    }

    void cropRectsEqual_data()
    {
        // Empty, default and different crops with and without a default.
        QTest::addColumn<ValueArray>("a");
        QTest::addColumn<ValueArray>("b");
        QTest::addColumn<ValueArray>("defaultCrop");
        QTest::addColumn<bool>("equal");
        const ValueArray whole = CeUtils::defaultCropRect();
        // The empty crop stands for the default passed in, and here the other crop is that
        // default.
        QTest::newRow("empty equals the default crop") << ValueArray() << whole << whole << true;
        QTest::newRow("two empties") << ValueArray() << ValueArray() << ValueArray() << true;
        // With no default to stand in, an empty crop stays empty and differs from the whole image.
        QTest::newRow("empty without a default") << whole << ValueArray() << ValueArray() << false;
        QTest::newRow("different") << reals({0.0, 0.0, 0.5, 1.0}) << whole << whole << false;
        // The numbers are equal but their text is not, because whole integers and reals are
        // written differently. Callers have to build crops from reals, as qRectFToQovCrop() does.
        QTest::newRow("integers differ from reals")
            << ValueArray{integer(0), integer(0), integer(1), integer(1)} << whole << whole << false;
    }

    // Crops compare by their text form, a missing crop counting as the
    // default.
    void cropRectsEqual()
    {
        QFETCH(ValueArray, a);
        QFETCH(ValueArray, b);
        QFETCH(ValueArray, defaultCrop);
        QFETCH(bool, equal);
        QCOMPARE(CeUtils::cropRectsEqual(a, b, defaultCrop), equal);
        // The order of the two crops must not matter, so each row is checked both ways round.
        QCOMPARE(CeUtils::cropRectsEqual(b, a, defaultCrop), equal);
    }

    // Each value kind becomes its own QVariant type; texts are Latin-1 while
    // dictionary keys are UTF-8.
    void valueToVariant()
    {
        bool ok = false;
        // Compares the type id, because two QVariants holding 7 as signed and unsigned compare
        // equal and a wrong type would go unnoticed.
        QCOMPARE(CeUtils::qovValueToQVariant(Value(uint32_t{7}), &ok).typeId(), QMetaType::UInt);
        QVERIFY(ok);
        QCOMPARE(CeUtils::qovValueToQVariant(integer(-7)).typeId(), QMetaType::Int);
        QCOMPARE(CeUtils::qovValueToQVariant(Value(true)), QVariant(true));
        // An invalid value gives an invalid QVariant and clears ok, which was true until now, so
        // the change is really seen.
        QVERIFY(!CeUtils::qovValueToQVariant(Value(), &ok).isValid());
        QVERIFY(!ok);
        // The single byte 0xe9 is an e with an acute accent in Latin-1 but is not valid UTF-8 by
        // itself, so decoding as UTF-8 would fail here.
        QCOMPARE(CeUtils::qovValueToQVariant(Value("caf\xe9")).toString(), QString::fromLatin1("caf\xe9"));
        QCOMPARE(CeUtils::qovValueToQVariant(Value(reals({1.0, 2.0}))), QVariant(QVariantList{1.0, 2.0}));

        // The key spells the same letter as the two bytes 0xc3 0xa9. Read as Latin-1 it would
        // become two characters and the lookup below would find nothing.
        const Dictionary nested = dict({{"caf\xc3\xa9", integer(1)}, {"inner", Value(dict({{"a", real(0.5)}}))}});
        const QVariantMap map = qovDictionaryToQVariantMap(nested, &ok);
        QVERIFY(ok);
        QCOMPARE(map.value(QString::fromUtf8("caf\xc3\xa9")), QVariant(1));
        // Dictionaries inside a dictionary are converted too, so the inner one can be read as a
        // map.
        QCOMPARE(map.value("inner").toMap().value("a"), QVariant(0.5));
        QVERIFY(qovDictionaryToQVariantMap(Dictionary()).isEmpty());
    }

    void lightLeakPosition_data()
    {
        // Every side for turned and mirrored images, unknown texts and orientations.
        QTest::addColumn<QString>("position");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("logs");
        // Random names no side, so none of the eight EXIF orientations may change it.
        for (int orientation = 1; orientation <= 8; ++orientation)
            QTest::addRow("Random %d", orientation) << "Random" << orientation << "Random" << false;
        // Orientation 6 is shown turned clockwise, which brings the stored bottom edge to the
        // left. To appear on the left the light leak has to be drawn at the stored bottom.
        QTest::newRow("Left 6") << "Left" << 6 << "Bottom" << false;
        // Mirroring left and right leaves top and bottom where they are.
        QTest::newRow("Top 2") << "Top" << 2 << "Top" << false;
        QTest::newRow("Left 3") << "Left" << 3 << "Right" << false;
        QTest::newRow("Bottom 4") << "Bottom" << 4 << "Top" << false;
        // Orientation 5 swaps rows and columns, so the stored bottom edge is seen on the right.
        // Orientation 7 swaps them along the other diagonal, which makes the visible top the
        // stored right edge.
        QTest::newRow("Right 5") << "Right" << 5 << "Bottom" << false;
        QTest::newRow("Top 7") << "Top" << 7 << "Right" << false;
        QTest::newRow("Bottom 8") << "Bottom" << 8 << "Left" << false;
        // An unknown text is logged in both rows, but the results differ: it becomes Top for
        // orientation 3 and is returned as given for orientation 5.
        QTest::newRow("unknown 3") << "Middle" << 3 << "Top" << true;
        QTest::newRow("unknown 5") << "Middle" << 5 << "Middle" << true;
        // An upright image needs no change, so the text is returned without being looked at and
        // even an unknown spelling logs nothing.
        QTest::newRow("lower case 1") << "left" << 1 << "left" << false;
        // EXIF orientations end at 8; a number beyond that is logged and the position is returned
        // unchanged.
        QTest::newRow("orientation 9") << "Left" << 9 << "Left" << true;
    }

    // A light leak keeps its visual side on a turned or mirrored image.
    void lightLeakPosition()
    {
        QFETCH(QString, position);
        QFETCH(int, orientation);
        QFETCH(QString, expected);
        QFETCH(bool, logs);
        m_log.newLines();
        QCOMPARE(lightLeakPositionForRotatedImage(position, orientation), expected);
        // Exactly one message for the bad rows and none for the rest, so an assertion logged twice
        // fails too.
        QCOMPARE(m_log.countNew(QStringLiteral("ASSERT")), logs ? 1 : 0);
    }

private:
    // One log for the whole test object, named after the test. Because it is shared, lines left by
    // an earlier test have to be read away before a count.
    QovTest::CLogCapture m_log{QStringLiteral("tst_ceDictionaryHelpers")};
};

// Runs without a window system: the Qt types used here, QRectF and QVariant among them, are all in
// Qt Core.
QOV_TEST_GUILESS_MAIN(CCeDictionaryHelpersTest)
#include "tst_ceDictionaryHelpers.moc"
