// Palette usage marks from crafted corrections: a palette counts as used
// when the correction holds one of its keys away from the engine's default,
// or its switch explicitly on; a switch held off wins over its members.

#include <settingWidget/PaletteUsageChecker.h>
#include <settingWidget/SettingsWidget.h>

#include <qovTestSupport.h>
#include <storageLocation/storageLocation.h>
#include <uiControls/GroupBox.h>

#include <QDir>

#include <functional>

namespace {

// Checks the rules that decide whether a palette counts as used, without an engine or a real
// picture behind them. A row's map is turned into an engine dictionary by dictionaryOf(), where
// the variant's type picks the type stored, so 1.0 and 1 in a row are different inputs. A checker
// is built from that dictionary and a picture description, and the palette's name picks the
// question put to it from queries(). The last case leaves the checker aside and asks a bare panel
// to update its palette buttons.
Qov::Dictionary dictionaryOf(const QVariantMap& entries)
{
    Qov::Dictionary dictionary;
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
        const std::string key = it.key().toStdString();
        switch (it.value().typeId()) {
        case QMetaType::Bool:
            dictionary.SetValueForKey(key, Qov::Value(it.value().toBool()));
            break;
        case QMetaType::Int:
            // The cast names the engine's 32-bit integer type, so the choice of Value constructor
            // does not hang on what int is.
            dictionary.SetValueForKey(key, Qov::Value(static_cast<int32_t>(it.value().toInt())));
            break;
        case QMetaType::Double:
            dictionary.SetValueForKey(key, Qov::Value(it.value().toDouble()));
            break;
        default:
            // Whatever is not a bool, int or double goes in as text.
            dictionary.SetValueForKey(key, Qov::Value(it.value().toString().toStdString()));
        }
    }
    return dictionary;
}

using Query = std::function<bool(CPaletteUsageChecker&)>;

// Maps the palette names used in the rows to checker calls. The table is built on the first call
// and shared afterwards. The B&W entries differ from their colour twins only in passing false.
const QHash<QString, Query>& queries()
{
    static const QHash<QString, Query> all = {
        {"light", [](CPaletteUsageChecker& c) { return c.isLightUsed(); }},
        {"color", [](CPaletteUsageChecker& c) { return c.isColorUsed(true); }},
        {"color in B&W", [](CPaletteUsageChecker& c) { return c.isColorUsed(false); }},
        {"hue", [](CPaletteUsageChecker& c) { return c.isHslHueUsed(); }},
        {"saturation", [](CPaletteUsageChecker& c) { return c.isHslSaturationUsed(); }},
        {"lightness", [](CPaletteUsageChecker& c) { return c.isHslLuminanceUsed(); }},
        {"tone curve", [](CPaletteUsageChecker& c) { return c.isToneCurveUsed(); }},
        {"channel mixer", [](CPaletteUsageChecker& c) { return c.isChannelMixerUsed(); }},
        {"contrast", [](CPaletteUsageChecker& c) { return c.isContrastEnhancementUsed(); }},
        {"white balance RGB", [](CPaletteUsageChecker& c) { return c.isWhiteBalanceRgbUsed(); }},
        {"vignetting", [](CPaletteUsageChecker& c) { return c.isArtisticVignettingUsed(); }},
        {"blur", [](CPaletteUsageChecker& c) { return c.isVignettedBlurUsed(); }},
        {"auto settings", [](CPaletteUsageChecker& c) { return c.isAutoSettingsUsed(true); }},
        {"auto settings in B&W", [](CPaletteUsageChecker& c) { return c.isAutoSettingsUsed(false); }},
    };
    return all;
}

} // namespace

class TestSettingsPanelUsage : public QObject
{
    Q_OBJECT

private slots:
    void paletteUsage_data();
    void paletteUsage();
    void withoutAPictureEveryButtonIsReleased();
};

void TestSettingsPanelUsage::paletteUsage_data()
{
    QTest::addColumn<QVariantMap>("correction");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<QString>("palette");
    QTest::addColumn<bool>("used");
    const auto row = [](const char* name, const QVariantMap& correction, const char* palette, bool used,
                        bool loaded = true) {
        // The values must be streamed in the order of the columns above, which is not the order of
        // the lambda's parameters: loaded comes last there so that it can default to true.
        QTest::newRow(name) << correction << loaded << QString::fromLatin1(palette) << used;
    };
    row("empty correction, light", {}, "light", false);
    row("empty correction, blur", {}, "blur", false);
    row("exposure", {{"ExposureBias", 1.0}}, "light", true);
    // The key is present but holds the default, so presence alone is not enough.
    row("exposure at its default", {{"ExposureBias", 0.0}}, "light", false);
    // The white point differs from the exposure: set by itself, it does not mark the light
    // palette.
    row("white point alone", {{"LightingV3WhitePoint", 20.0}}, "light", false);
    row("exposure, no picture", {{"ExposureBias", 1.0}}, "light", false, false);
    row("master saturation, colour", {{"HSLMasterSaturation", 20}}, "color", true);
    row("master saturation, B&W", {{"HSLMasterSaturation", 20}}, "color in B&W", false);
    // Together with the two rows above: one master saturation of 20 marks the colour palette, but
    // neither its B&W variant nor the HSL saturation.
    row("master saturation is not HSL", {{"HSLMasterSaturation", 20}}, "saturation", false);
    row("red saturation", {{"HSLRedSaturation", 10}}, "saturation", true);
    row("red hue", {{"HSLRedHue", 10}}, "hue", true);
    row("red hue, lightness", {{"HSLRedHue", 10}}, "lightness", false);
    row("purple lightness", {{"HSLPurpleLuminance", -10}}, "lightness", true);
    row("channel mixer member", {{"ChannelMixerRed", 10}}, "channel mixer", true);
    // The same member value as in the row above, turned from used to unused by the switch alone.
    row("channel mixer held off", {{"ChannelMixerRed", 10}, {"ChannelMixerActive", false}}, "channel mixer", false);
    row("channel mixer switch alone", {{"ChannelMixerActive", true}}, "channel mixer", true);
    row("contrast", {{"ColorModeContrast", 10}}, "contrast", true);
    row("micro-contrast", {{"LightingV2LocalContrastAmount", 10}}, "contrast", true);
    row("tone curve switch", {{"ToneCurveActive", true}}, "tone curve", true);
    row("RGB white balance", {{"WhiteBalanceRGBTemperature", 6500}}, "white balance RGB", true);
    // 5200 is the default here, so the 6500 of the row above counts and this does not.
    row("RGB white balance default", {{"WhiteBalanceRGBTemperature", 5200}}, "white balance RGB", false);
    row("vignetting intensity", {{"ArtisticVignettingCornerAttenuation", -30}}, "vignetting", true);
    // Only the intensity marks the palette; a midpoint of 70 without it changes nothing.
    row("vignetting midpoint alone", {{"ArtisticVignettingMidFieldAttenuation", 70}}, "vignetting", false);
    row("blur intensity", {{"VignettedBlurRadius", 10}}, "blur", true);
    row("blur held off", {{"VignettedBlurRadius", 10}, {"VignettedBlurActive", false}}, "blur", false);
    // Neither optics nor noise apply to the crafted picture: only the colour
    // protection decides, and only in colour mode.
    row("colour protection on", {{"ColorIntentAutoActive", true}}, "auto settings", false);
    // The sense is reversed for this switch: holding it off is what counts as a change, since the
    // row with it on expects unused.
    row("colour protection off", {{"ColorIntentAutoActive", false}}, "auto settings", true);
    row("colour protection off, B&W", {{"ColorIntentAutoActive", false}}, "auto settings in B&W", false);
    row("colour protection off, no picture", {{"ColorIntentAutoActive", false}}, "auto settings", false, false);
}

void TestSettingsPanelUsage::paletteUsage()
{
    QFETCH(QVariantMap, correction);
    QFETCH(bool, loaded);
    QFETCH(QString, palette);
    QFETCH(bool, used);
    CPaletteUsageChecker::SPicture picture;
    // Only this field is set; the rest of the picture description stays as constructed.
    picture.loaded = loaded;
    CPaletteUsageChecker checker(dictionaryOf(correction), picture);
    // A misspelt palette name has to stop here: value() would return an empty function for it, and
    // calling that throws.
    QVERIFY(queries().contains(palette));
    QCOMPARE(queries().value(palette)(checker), used);
}

void TestSettingsPanelUsage::withoutAPictureEveryButtonIsReleased()
{
    // Set before the panel is constructed, so whatever is looked up during construction already
    // goes to this directory.
    QOV_ztnv7::CStorageLocation::setDataDirectory(QDir::homePath() + QStringLiteral("/data"));
    CSettingsWidget panel(nullptr, nullptr);
    const QList<GroupBox*> palettes = panel.findChildren<GroupBox*>();
    // Without this check a panel with no palettes would pass, as both loops would run zero times.
    QVERIFY(!palettes.isEmpty());
    // Every button is pressed first, so a released one afterwards is the work of the call and not
    // its starting state.
    for (GroupBox* palette : palettes)
        palette->setEnableButtonPressed(true);
    panel.showHidePalettesDeactivationButtons();
    for (GroupBox* palette : palettes)
        QVERIFY2(!palette->isEnableButtonPressed(), qPrintable(palette->objectName()));
}

QOV_TEST_MAIN(TestSettingsPanelUsage)
#include "tst_settingsPanelUsage.moc"
