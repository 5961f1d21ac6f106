/*
 * Checks how preset files of older format versions are brought to the current one, and how the
 * favourites and sessions files are written, read back and expired. Most tests build a small
 * preset as text, run one conversion step or a whole migration on it, and compare the resulting
 * Param values and attributes, which the helpers of the anonymous namespace pull out of the
 * document. The data folder is fixed once for the whole run, the work folder is set again for each
 * test or data row, and the HSL conversion hook is withdrawn after each. Favourites, sessions and
 * presets lie in storage shared by the tests, so a test of those files first writes or removes the
 * ones it starts from.
 */
#include <qovTestSupport.h>

#include "presetTestFiles.h"

#include <vqPresets/favoritePresets.h>
#include <vqPresets/presetConverter.h>
#include <vqPresets/presetUtils.h>

#include <storageLocation/storageLocation.h>
#include <utilsDll/launchFlags.h>

#include <Qov/Value.h>
#include <Qov/ValueArray.h>

#include <QBuffer>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

using namespace PresetTestFiles;

namespace {

// The result of setContent is dropped, so text that is not well-formed shows up later, as missing
// elements or values in the comparisons.
QDomDocument parse(const QByteArray& text)
{
    QDomDocument document;
    document.setContent(text);
    return document;
}

// Finds the first Preset whether it is the root element or wrapped in Presets. Without one, at(0)
// gives a null node and the caller a null element, whose attributes all read as empty.
QDomElement presetOf(const QDomDocument& document)
{
    return document.elementsByTagName(QStringLiteral("Preset")).at(0).toElement();
}

// name -> value of every Param, in document order (later ones win).
QList<QPair<QString, QString>> paramsOf(const QDomDocument& document)
{
    QList<QPair<QString, QString>> result;
    const QDomNodeList params = document.elementsByTagName(QStringLiteral("Param"));
    for (int i = 0; i < params.count(); ++i) {
        const QDomElement param = params.at(i).toElement();
        // Repeated names stay separate pairs, so a caller can count duplicates; a missing
        // attribute becomes an empty string here.
        result.append({param.attribute(QStringLiteral("name")), param.attribute(QStringLiteral("value"))});
    }
    return result;
}

// Gives the value of the last Param with exactly this name; hslredhue and HSLRedHue are two
// different names. An absent Param and one with an empty value compare equal in the result, so a
// test that must tell them apart asks hasParam as well.
QString paramValue(const QDomDocument& document, const QString& name)
{
    QString value;
    for (const auto& param : paramsOf(document)) {
        if (param.first == name)
            value = param.second;
    }
    return value;
}

// Looks at the name alone, case-sensitively, so a Param with an empty value counts as present.
bool hasParam(const QDomDocument& document, const QString& name)
{
    for (const auto& param : paramsOf(document)) {
        if (param.first == name)
            return true;
    }
    return false;
}

// The sessions file text with one session per (id, seconds ago) pair.
QByteArray sessionsFile(const QList<QPair<QString, qint64>>& sessions)
{
    QByteArray text("<?xml version=\"1.0\" encoding=\"UTF-8\" ?><!DOCTYPE Qov_Sessions>\n<Sessions>\n");
    for (const auto& session : sessions) {
        // A negative age asks for a time that cannot be parsed. The text form of a real time
        // carries whole seconds, so a session can read as up to one second older than asked, never
        // as younger.
        const QString time = session.second < 0
                                 ? QStringLiteral("not a time")
                                 : QDateTime::currentDateTime().addSecs(-session.second).toString(Qt::TextDate);
        // The identifier fills both places of %1, so session "s" refers to preset "p-s". It is
        // inserted unescaped and must hold no XML special characters.
        text +=
            QStringLiteral("<Session id=\"%1\" time=\"%2\" preset_id=\"p-%1\"/>\n").arg(session.first, time).toUtf8();
    }
    return text + "</Sessions>\n";
}

// A sparse HSL set: values for the Red, Yellow and Blue channels, and a master luminance. The
// master luminance serves as a marker, because the step from version 4 to 5 removes it and later
// versions keep it.
const QString kSixChannelHsl = param(QStringLiteral("HSLRedHue"), QStringLiteral("10"))
                               + param(QStringLiteral("HSLYellowHue"), QStringLiteral("20"))
                               + param(QStringLiteral("HSLBlueSaturation"), QStringLiteral("-30"))
                               + param(QStringLiteral("HSLMasterLuminance"), QStringLiteral("5"));

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data
// supplies the rows for the slot of the same name. The migration test needs a profile in which no
// earlier migration is recorded, so no slot declared before it may run
// migratePreviousVersionPresets.
class TestPresetMigration : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void validation_data();
    void validation();
    void upgrades();
    void colourModeSaturation_data();
    void colourModeSaturation();

    void migratesEachVersion_data();
    void migratesEachVersion();
    void refusesUnknownVersions_data();
    void refusesUnknownVersions();
    void versionMarks();
    void upgradeInPlaceBacksUpFirstAndKeepsFailures();

    void hslConversionWritesTheEngineSlices();
    void builtInHslConversion();

    void favouritesRoundTrip();
    void favouritesAreSavedWhenTheyChange();
    void sessionsRoundTrip();
    void sessionsExpire_data();
    void sessionsExpire();

    void earlierVersionsUnderTemporaryHome();
    void versionFourFavourites();

private:
    // Has no trailing slash, so the tests add one before a file name; the folders taken from
    // CStorageLocation already end in one.
    QString m_work;
    // Kept because the migration test derives the folder of generation 6 from it, by replacing the
    // product folder name inside this path.
    QString m_dataFolder;
};

void TestPresetMigration::initTestCase()
{
    // The data folder lies in the product's folder, as in a real profile, so
    // the folders of earlier generations sit beside it.
    m_dataFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                   + QStringLiteral("/Qov_Labs/Qov Tintora 7");
    // Has to come before the first request for a storage path, since the tests write their presets
    // and favourites below this folder.
    QOV_ztnv7::CStorageLocation::setDataDirectory(m_dataFolder);
}

void TestPresetMigration::init()
{
    // Qt Test calls init before each data row too, not just once for a data-driven test.
    m_work = QovTest::scratchFolder(QStringLiteral("work"));
}

void TestPresetMigration::cleanup()
{
    // The hook is shared by the whole process, and one test installs a lambda that refers to a
    // local variable. Left in place it would be called after that variable is gone, and the tests
    // of the built-in conversion would not reach that conversion. Resetting it here also covers a
    // test that stops at a failed check.
    PresetConverter::HSLParametersUtils::setConversion(nullptr);
}

void TestPresetMigration::validation_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("expected");
    // The version text handed back through the second argument. "unchanged" is the value the test
    // puts in beforehand, so it means that validatePreset returned before setting it.
    QTest::addColumn<QString>("version");

    const QString p = param(QStringLiteral("Exposure"), QStringLiteral("1"));
    QTest::newRow("valid") << presetXml("i", "N", 6, p) << 0 << "6";
    QTest::newRow("empty file") << QByteArray() << 2 << "unchanged";
    QTest::newRow("two presets") << QByteArray("<Presets><Preset id=\"a\" name=\"A\" version=\"6\"/>"
                                               "<Preset id=\"b\" name=\"B\" version=\"6\"/></Presets>")
                                 << 3 << "unchanged";
    // An empty identifier stops the check before the version is read, whereas the rows with faulty
    // Params do report a version: identifier first, then version, then Params.
    QTest::newRow("empty id") << presetXml("", "N", 6, p) << 4 << "unchanged";
    // The file has two faults, a Param without a name followed by one without a value. The first
    // gives the code 5; the second alone would give 6, as the next row shows.
    QTest::newRow("param without name") << presetXml("i", "N", 6, "<Param value=\"1\"/><Param name=\"x\"/>") << 5
                                        << "6";
    QTest::newRow("param without value") << presetXml("i", "N", 6, "<Param name=\"x\"/>") << 6 << "6";
    // What counts is that the value attribute exists, not that it holds text.
    QTest::newRow("empty value passes") << presetXml("i", "N", 6, "<Param name=\"x\" value=\"\"/>") << 0 << "6";
    QTest::newRow("version 7") << presetXml("i", "N", 7, p) << 7 << "7";
    QTest::newRow("version 0") << presetXml("i", "N", 0, p) << 7 << "0";
    // The version is matched as text: 6.0 is refused although it equals 6 as a number, and the
    // text is still handed back as it was read.
    QTest::newRow("version 6.0") << QByteArray("<Preset id=\"i\" name=\"N\" version=\"6.0\"/>") << 7 << "6.0";
    // An id attribute that is missing altogether passes, unlike one that is present but empty,
    // which gives code 4. The version is then left unset as well.
    QTest::newRow("no attributes") << QByteArray("<Presets><Preset><Param name=\"x\" value=\"1\"/></Preset></Presets>")
                                   << 0 << "unchanged";
}

void TestPresetMigration::validation()
{
    // The structural rules of an imported preset file and their codes.
    QFETCH(QByteArray, content);
    QFETCH(int, expected);
    QFETCH(QString, version);
    const QString path = m_work + QStringLiteral("/p.preset");
    QVERIFY(QovTest::writeFile(path, content));
    // The starting value must differ from any version used in the rows, or an argument left alone
    // could not be told from one that was set.
    QString read = QStringLiteral("unchanged");
    QCOMPARE(CPresetUtils::validatePreset(path, read), expected);
    QCOMPARE(read, version);
    // The missing file is tried again with each row and gives code 1 whatever was validated
    // before.
    QCOMPARE(CPresetUtils::validatePreset(m_work + QStringLiteral("/missing.preset"), read), 1);
}

void TestPresetMigration::upgrades()
{
    // Noise, split toning, colour protection and tags as the older presets
    // are brought up to date.
    QDomDocument document =
        parse(presetXml("i", "N", 2,
                        param("noisechrominance", "12") + param("NoiseActive", "true") + param("NoiseLuminance", "4")
                            + param("ColorModeStyle", "Sepia") + param("ColorIntentAutoActive", "x")
                            + param("colorintentautoactive", "y") + param("ColorRenderingType", "")));
    // A QDomElement is a handle to a node of the document, so what the steps change through preset
    // shows up in paramsOf(document). The steps below run one after another on this same document,
    // each on the result of the one before.
    QDomElement preset = presetOf(document);

    // Removes the old manual switch and the chrominance value, the latter even in its lower-case
    // spelling, and puts NoiseCustomActive at the end. NoiseLuminance is not part of the exchange
    // and keeps its 4.
    CPresetUtils::replaceManualNoiseReductionToAuto(document, preset);
    QVERIFY(!hasParam(document, "noisechrominance") && !hasParam(document, "NoiseActive"));
    QCOMPARE(paramsOf(document).last(), qMakePair(QStringLiteral("NoiseCustomActive"), QStringLiteral("true")));
    QCOMPARE(paramValue(document, "NoiseLuminance"), QStringLiteral("4"));

    // The single old style is split into one for highlights and one for lowlights, both "Sepia"
    // here. The input has no ColorModeStyleIntensity, so both intensities start at 100.
    CPresetUtils::addSplitToningSupport(document, preset);
    QVERIFY(!hasParam(document, "ColorModeStyle"));
    QCOMPARE(paramValue(document, "HighlightToningStyle"), QStringLiteral("Sepia"));
    QCOMPARE(paramValue(document, "LowlightToningStyle"), QStringLiteral("Sepia"));
    QCOMPARE(paramValue(document, "HighlightToningIntensity"), QStringLiteral("100"));
    QCOMPARE(paramValue(document, "LowlightToningIntensity"), QStringLiteral("100"));

    // The input does contain ColorRenderingType, but with an empty value, and that counts as not
    // set.
    QVERIFY(!CPresetUtils::containsNotEmptyParamValue(preset, "ColorRenderingType"));
    CPresetUtils::addAutoProtectColorSupport(document, preset, "true");
    // The input held the name in two spellings. One Param must be left after the step, which has
    // to be counted without regard to case, as paramValue would not notice a leftover in the other
    // spelling.
    int protect = 0;
    for (const auto& p : paramsOf(document))
        protect += p.first.compare("ColorIntentAutoActive", Qt::CaseInsensitive) == 0 ? 1 : 0;
    QCOMPARE(protect, 1);
    QCOMPARE(paramValue(document, "ColorIntentAutoActive"), QStringLiteral("true"));

    // The second call adds its tag to the Tags element made by the first, giving one Tags with two
    // Tag children.
    CPresetUtils::addTagsToPreset(document, preset, {"Custom"});
    CPresetUtils::addTagsToPreset(document, preset, {"Film"});
    QCOMPARE(document.elementsByTagName("Tags").count(), 1);
    QCOMPARE(document.elementsByTagName("Tag").count(), 2);
    // With a second Tags element in the preset the call adds nothing: the count stays at 2 instead
    // of rising to 3 for "Grain".
    preset.appendChild(document.createElement("Tags"));
    CPresetUtils::addTagsToPreset(document, preset, {"Grain"});
    QCOMPARE(document.elementsByTagName("Tag").count(), 2);

    // Without any colour-mode style both toning intensities are 0.
    QDomDocument plain = parse(presetXml("j", "M", 2, param("ColorModeStyleIntensity", "70")));
    QDomElement plainPreset = presetOf(plain);
    CPresetUtils::addSplitToningSupport(plain, plainPreset);
    // Passes whether the style is absent or empty, as both read as an empty string.
    QCOMPARE(paramValue(plain, "HighlightToningStyle"), QString());
    // The 70 of the input is not carried over when there is no style for it to apply to.
    QCOMPARE(paramValue(plain, "LowlightToningIntensity"), QStringLiteral("0"));
}

void TestPresetMigration::colourModeSaturation_data()
{
    QTest::addColumn<QString>("presetType");
    QTest::addColumn<QString>("intensity");
    QTest::addColumn<QString>("expected");
    // The saturation starts at 20 in all rows. The expected values fit (100 + 20) * (1 - intensity
    // / 100) - 100: 120 * 0.5 - 100 = -40 here and 120 * 0 - 100 = -100 in the next row. The type
    // is spelled differently in each of the three colour rows because its case must not matter.
    QTest::newRow("colour preset, 50") << "COLORPRESET"
                                       << "50"
                                       << "-40";
    QTest::newRow("colour preset, 100") << "ColorPreset"
                                        << "100"
                                        << "-100";
    // An intensity that is not a number leaves the saturation at 20 instead of failing the step.
    QTest::newRow("colour preset, not a number") << "colorpreset"
                                                 << "strong"
                                                 << "20";
    QTest::newRow("no colour preset") << "BWPreset"
                                      << "50"
                                      << "20";
}

void TestPresetMigration::colourModeSaturation()
{
    // The old colour-mode saturation is rescaled by the toning intensity,
    // for colour presets only.
    QFETCH(QString, presetType);
    QFETCH(QString, intensity);
    QFETCH(QString, expected);
    QDomDocument document =
        parse(presetXml("i", "N", 2,
                        param("PresetType", presetType) + param("ColorModeStyle", "Warm")
                            + param("ColorModeStyleIntensity", intensity) + param("ColorModeSaturation", "20")));
    QDomElement preset = presetOf(document);
    CPresetUtils::addSplitToningSupport(document, preset);
    QCOMPARE(paramValue(document, "ColorModeSaturation"), expected);
}

void TestPresetMigration::migratesEachVersion_data()
{
    QTest::addColumn<int>("version");
    // Version 6 is left out because no step applies to it; versionMarks covers it.
    for (int version = 1; version <= 5; ++version)
        QTest::addRow("version %d", version) << version;
}

// The steps add up: a file of version v goes through each step from v onwards. Hence each
// expectation compares the version with the one a step starts from. A version 4 file, for example,
// gains the Orange and Purple channels but no tag and no identity card.
void TestPresetMigration::migratesEachVersion()
{
    // A preset of each older version ends at version 6 with exactly the
    // additions of the steps it went through, and its name marked.
    QFETCH(int, version);
    const QString source = m_work + QStringLiteral("/Portrait.preset");
    QVERIFY(
        QovTest::writeFile(source, presetXml("{old}", "Portrait", version,
                                             kSixChannelHsl + param("ToneCurveActive", "true")
                                                 + param("ColorRenderingType", "Film") + param("NoiseActive", "true"),
                                             QString())));
    const QString destination = m_work + QStringLiteral("/out/Portrait.preset");
    QDir().mkpath(m_work + QStringLiteral("/out"));
    // The 5 goes into the name mark and has nothing to do with the version of the file: each row
    // ends at version 6, yet is named "Portrait (VQ5)". The last argument asks for the mark.
    QVERIFY(PresetConverter::migratePresetToCurrentVersion(source, destination, 5, true));

    const QDomDocument result = parse(QovTest::readFile(destination));
    const QDomElement preset = presetOf(result);
    QCOMPARE(preset.attribute("version"), QStringLiteral("6"));
    QCOMPARE(preset.attribute("name"), QStringLiteral("Portrait (VQ5)"));
    QCOMPARE(preset.attribute("id"), QStringLiteral("{old}"));

    // 1 -> 2: colour protection (made true again by 2 -> 3's rendering type).
    QCOMPARE(hasParam(result, "ColorIntentAutoActive"), version <= 2);
    // 2 -> 3: type, tag, noise, soft focus, optics, split toning.
    QCOMPARE(preset.attribute("type"), version <= 2 ? QStringLiteral("Custom") : QString());
    QCOMPARE(result.elementsByTagName("Tag").count(), version <= 2 ? 1 : 0);
    // NoiseActive and ToneCurveActive are in the input as markers. The step from 2 to 3 removes
    // both, so they must still be there when the file started at version 3 or later.
    QCOMPARE(hasParam(result, "NoiseCustomActive"), version <= 2);
    QCOMPARE(hasParam(result, "NoiseActive"), version > 2);
    QCOMPARE(hasParam(result, "ToneCurveActive"), version > 2);
    QCOMPARE(paramValue(result, "VignettedBlurMode"), version <= 2 ? QStringLiteral("Vignette") : QString());
    QCOMPARE(hasParam(result, "DCVCustomActive"), version <= 2);
    QCOMPARE(hasParam(result, "HighlightToningStyle"), version <= 2);
    if (version <= 2)
        QCOMPARE(paramValue(result, "ColorIntentAutoActive"), QStringLiteral("true"));
    // 3 -> 4: an identity card.
    QCOMPARE(result.elementsByTagName("IDCard").count(), version <= 3 ? 1 : 0);
    // The date depends on when the test runs, so it is checked for being a readable ISO date and
    // not for its value; the creator can be compared exactly.
    if (version <= 3) {
        const QDomElement card = result.elementsByTagName("IDCard").at(0).toElement();
        QVERIFY(QDateTime::fromString(card.attribute("date"), Qt::ISODate).isValid());
        QCOMPARE(card.attribute("creator"), PresetConverter::savedCreatorName());
    }
    // 4 -> 5: eight HSL channels, no master luminance.
    QCOMPARE(hasParam(result, "HSLOrangeHue"), version <= 4);
    // A version 5 file skips the HSL step and so keeps its master luminance, while the red hue
    // stays 10 on either path because the built-in conversion does not alter the six old channels.
    QCOMPARE(hasParam(result, "HSLMasterLuminance"), version > 4);
    QCOMPARE(paramValue(result, "HSLRedHue"), QStringLiteral("10"));
    // The written file is not open to other users.
    QVERIFY(!(QFile::permissions(destination) & QFileDevice::WriteOther));
}

void TestPresetMigration::refusesUnknownVersions_data()
{
    QTest::addColumn<QByteArray>("content");
    // 0 and 7 lie directly outside the accepted range of 1 to 6.
    QTest::newRow("version 0") << presetXml("i", "N", 0, QString());
    QTest::newRow("version 7") << presetXml("i", "N", 7, QString());
    QTest::newRow("not a number") << QByteArray("<Preset id=\"i\" name=\"N\" version=\"six\"/>");
    QTest::newRow("no preset") << QByteArray("<Presets/>");
    // The version is a known one, so the missing name is what refuses the file. Marking is
    // switched off in the test, which shows that the name is needed even when no mark has to be
    // added to it.
    QTest::newRow("older version without a name") << QByteArray("<Preset id=\"i\" version=\"3\"/>");
}

void TestPresetMigration::refusesUnknownVersions()
{
    // What cannot be migrated leaves no destination file.
    QFETCH(QByteArray, content);
    const QString source = m_work + QStringLiteral("/in.preset");
    QVERIFY(QovTest::writeFile(source, content));
    const QString destination = m_work + QStringLiteral("/out.preset");
    QVERIFY(!PresetConverter::migratePresetToCurrentVersion(source, destination, 0, false));
    QVERIFY(!QFileInfo::exists(destination));
}

void TestPresetMigration::versionMarks()
{
    // Version 6 is rewritten without a mark; an old mark is replaced.
    const QString source = m_work + QStringLiteral("/in.preset");
    const QString destination = m_work + QStringLiteral("/out.preset");
    QVERIFY(QovTest::writeFile(source, presetXml("i", "Street", 6, param("X", "1"))));
    // A mark is asked for, but a file already at version 6 goes through no step and keeps its
    // plain name.
    QVERIFY(PresetConverter::migratePresetToCurrentVersion(source, destination, 6, true));
    QCOMPARE(presetOf(parse(QovTest::readFile(destination))).attribute("name"), QStringLiteral("Street"));

    // The old mark is recognised in lower case and replaced, not followed by a second one: "Street
    // (vq4)" becomes "Street (VQ6)".
    QVERIFY(QovTest::writeFile(source, presetXml("i", "Street (vq4)", 5, param("X", "1"))));
    QVERIFY(PresetConverter::migratePresetToCurrentVersion(source, destination, 6, true));
    QCOMPARE(presetOf(parse(QovTest::readFile(destination))).attribute("name"), QStringLiteral("Street (VQ6)"));
    // Writes over the destination of the previous run. Without marking, the old mark stays in the
    // name exactly as it was.
    QVERIFY(PresetConverter::migratePresetToCurrentVersion(source, destination, 6, false));
    QCOMPARE(presetOf(parse(QovTest::readFile(destination))).attribute("name"), QStringLiteral("Street (vq4)"));

    QCOMPARE(PresetConverter::markedName("Road", 5), QStringLiteral("Road (VQ5)"));
}

void TestPresetMigration::upgradeInPlaceBacksUpFirstAndKeepsFailures()
{
    // The in-place upgrade copies the file aside before rewriting it; a file
    // it cannot read is left as it was.
    const QString folder = QOV_ztnv7::CStorageLocation::getPresetDir();
    // The second dot in the name matters: the backup keeps just the part before the first dot, so
    // Old.Look.preset is saved as LegacyPresets/Old.preset.
    const QString path = folder + QStringLiteral("Old.Look.preset");
    const QByteArray original = presetXml("i", "Old Look", 3, kSixChannelHsl);
    QVERIFY(QovTest::writeFile(path, original));
    QVERIFY(PresetConverter::upgradeUserPresetInPlace(path));
    // The backup must equal the original byte for byte, which it can do only if it was taken
    // before the rewriting.
    QCOMPARE(QovTest::readFile(folder + QStringLiteral("LegacyPresets/Old.preset")), original);
    const QDomDocument upgraded = parse(QovTest::readFile(path));
    // The in-place upgrade stops at version 5, unlike migratePresetToCurrentVersion, which goes on
    // to 6. The identity card and the purple channel show that the steps from 3 to 4 and from 4 to
    // 5 both ran.
    QCOMPARE(presetOf(upgraded).attribute("version"), QStringLiteral("5"));
    QCOMPARE(upgraded.elementsByTagName("IDCard").count(), 1);
    QVERIFY(hasParam(upgraded, "HSLPurpleSaturation"));

    const QString broken = folder + QStringLiteral("Broken.preset");
    // The text breaks off inside a tag, so it cannot be parsed although a version is already
    // readable in it.
    const QByteArray brokenText = "<Presets><Preset id=\"b\" version=\"4\"";
    QVERIFY(QovTest::writeFile(broken, brokenText));
    QVERIFY(!PresetConverter::upgradeUserPresetInPlace(broken));
    QCOMPARE(QovTest::readFile(broken), brokenText);

    // The single steps work on the text of a preset and advance it by one version each; empty text
    // gives empty text back.
    QCOMPARE(presetOf(parse(PresetConverter::transformVQ5V3ToVQ5V4(QString::fromUtf8(original)).toUtf8()))
                 .attribute("version"),
             QStringLiteral("4"));
    QVERIFY(PresetConverter::transformfrom_VQ5V4_To_VQ6V5(QString()).isEmpty());
    // The preset folder is shared with the migration test further down, which expects to find
    // there just what it puts there itself.
    QFile::remove(path);
    QFile::remove(broken);
    QDir(folder + QStringLiteral("LegacyPresets")).removeRecursively();
}

void TestPresetMigration::hslConversionWritesTheEngineSlices()
{
    // The engine's slices are written back: the six old channels in place,
    // Orange and Purple appended, values with 6 significant digits.
    Qov::Dictionary seen;
    // Stands in for the engine: it receives the parameters by reference and leaves its result in
    // them under HSLHueSlices. The copy in seen is taken before that, so it shows what the
    // converter passed in.
    PresetConverter::HSLParametersUtils::setConversion([&seen](Qov::Dictionary& parameters) {
        seen = parameters;
        Qov::ValueArray slices;
        const QStringList& labels = PresetConverter::HSLParametersUtils::hslChannelLabels();
        for (int i = 0; i < labels.size(); ++i) {
            Qov::Dictionary slice;
            slice.SetValueForKey("Label", Qov::Value(labels.at(i).toStdString()));
            // Adding the index gives each channel its own hue, so a value written to the wrong
            // channel would show. Red at index 0 gets -33.3333, and the -27.3333 expected for
            // Orange is -33.3333 + 6: Orange follows the six old channels in the label list.
            slice.SetValueForKey("Hue", Qov::Value(-100.0 / 3.0 + i));
            slice.SetValueForKey("Saturation", Qov::Value(12.5));
            slice.SetValueForKey("Luminance", Qov::Value(0.0));
            slices.Append(Qov::Value(slice));
        }
        // A slice with a label that is not among the known channels must be ignored; the total
        // counted below would otherwise be higher.
        Qov::Dictionary unknown;
        unknown.SetValueForKey("Label", Qov::Value("Teal"));
        slices.Append(Qov::Value(unknown));
        parameters.SetValueForKey("HSLHueSlices", Qov::Value(slices));
    });

    QString params;
    for (const char* label : {"Red", "Yellow", "Green", "Cyan", "Blue", "Magenta"})
        for (const char* component : {"Hue", "Saturation", "Luminance"})
            params += param(QStringLiteral("HSL") + QLatin1String(label) + QLatin1String(component), "1");
    // A lower-case twin of HSLRedHue, which must neither reach the engine nor be changed, and a
    // master value, which does reach it.
    params += param("hslredhue", "7") + param("HSLMasterHue", "3");
    QDomDocument document = parse(presetXml("i", "N", 4, params));
    // Six channels with three components make 18 values, and the two extra ones bring the input to
    // 20.
    const int before = document.elementsByTagName("Param").count();
    QVERIFY(PresetConverter::HSLParametersUtils::convertHSLparamsFrom6To8ColorChannels(document));

    // The input has no HSLActive; the converter supplies it as "true" for the engine.
    QCOMPARE(QString::fromStdString(seen.GetValueForKey("HSLActive").AsString()), QStringLiteral("true"));
    QVERIFY(!seen.GetValueForKey("hslredhue").IsValid());
    QCOMPARE(seen.GetValueForKey("HSLMasterHue").AsDouble(), 3.0);

    const auto all = paramsOf(document);
    // Two new channels with three components each make the 6 additions. The old channels are
    // updated in place, so the new ones start exactly at index before.
    QCOMPARE(all.size(), before + 6);
    QCOMPARE(all.at(before).first, QStringLiteral("HSLOrangeLuminance"));
    QCOMPARE(all.last().first, QStringLiteral("HSLPurpleSaturation"));
    // -100 / 3 is cut to six significant digits; in the same format 12.5 stays 12.5 and 0.0
    // becomes "0".
    QCOMPARE(paramValue(document, "HSLRedHue"), QStringLiteral("-33.3333"));
    QCOMPARE(paramValue(document, "HSLOrangeHue"), QStringLiteral("-27.3333"));
    QCOMPARE(paramValue(document, "HSLBlueSaturation"), QStringLiteral("12.5"));
    QCOMPARE(paramValue(document, "HSLCyanLuminance"), QStringLiteral("0"));
    QCOMPARE(paramValue(document, "hslredhue"), QStringLiteral("7"));
    // The master hue survives this conversion, in contrast to the master luminance, which a full
    // migration from version 4 drops.
    QCOMPARE(paramValue(document, "HSLMasterHue"), QStringLiteral("3"));

    // A document without any content makes the conversion report failure.
    QDomDocument empty;
    QVERIFY(!PresetConverter::HSLParametersUtils::convertHSLparamsFrom6To8ColorChannels(empty));
}

void TestPresetMigration::builtInHslConversion()
{
    // Without the engine's conversion the six channels keep their values
    // and the new ones take the means of their neighbours.
    QDomDocument document =
        parse(presetXml("i", "N", 4,
                        param("HSLRedHue", "10") + param("HSLYellowHue", "20") + param("HSLBlueSaturation", "-30")
                            + param("HSLMagentaSaturation", "-10") + param("HSLActive", "true")));
    QVERIFY(PresetConverter::HSLParametersUtils::convertHSLparamsFrom6To8ColorChannels(document));
    QCOMPARE(paramValue(document, "HSLRedHue"), QStringLiteral("10"));
    // Orange lies between Red and Yellow: (10 + 20) / 2 = 15. Purple lies between Blue and
    // Magenta: (-30 - 10) / 2 = -20.
    QCOMPARE(paramValue(document, "HSLOrangeHue"), QStringLiteral("15"));
    QCOMPARE(paramValue(document, "HSLPurpleSaturation"), QStringLiteral("-20"));
    QCOMPARE(paramValue(document, "HSLActive"), QStringLiteral("true"));
}

void TestPresetMigration::favouritesRoundTrip()
{
    // Favourites are written in their file format and read back in order.
    const QStringList ids{"{a}", "Photo70s", "{a}", "x & y"};
    QVERIFY(CPresetUtils::saveFavorites(ids));
    const QString path = CPresetUtils::favoritesFilePath();
    QCOMPARE(path, QOV_ztnv7::CStorageLocation::favoritePresetPath() + QStringLiteral("favorite.xml"));
    QCOMPARE(CPresetUtils::loadFavorites(path), ids);
    const QByteArray text = QovTest::readFile(path);
    QVERIFY(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Favorite version=\"1\">\n    <Id>{a}</Id>"));

    QVERIFY(CPresetUtils::saveFavorites({}));
    QVERIFY(CPresetUtils::loadFavorites(path).isEmpty());
    // An empty list is written as a file with an empty element; the file is not deleted.
    QVERIFY(QovTest::readFile(path).contains("<Favorite version=\"1\"/>"));
    QVERIFY(CPresetUtils::loadFavorites(m_work + QStringLiteral("/none.xml")).isEmpty());

    // The reader does not insist on the name of the root element, finds Id at any depth and skips
    // an Id without text.
    QVERIFY(QovTest::writeFile(m_work + QStringLiteral("/other.xml"),
                               "<Other><Id>one</Id><x><Id>two</Id></x><Id/></Other>"));
    QCOMPARE(CPresetUtils::loadFavorites(m_work + QStringLiteral("/other.xml")), QStringList({"one", "two"}));
}

void TestPresetMigration::favouritesAreSavedWhenTheyChange()
{
    // Each change is on disk at once; a change that cannot be written
    // leaves the previous file whole.
    QVERIFY(CPresetUtils::saveFavorites({"a"}));
    // Reads the stored list when constructed, so the file has to be written first.
    CFavoritePresets favorites;
    QCOMPARE(favorites.ids(), QStringList({"a"}));
    QVERIFY(favorites.setFavorite("b", true));
    QVERIFY(favorites.setFavorite("a", false));
    QCOMPARE(CPresetUtils::loadFavorites(CPresetUtils::favoritesFilePath()), QStringList({"b"}));
    QCOMPARE(CFavoritePresets().ids(), QStringList({"b"}));

    const QString folder = QOV_ztnv7::CStorageLocation::favoritePresetPath();
    const QFileDevice::Permissions permissions = QFile::permissions(folder);
    // Without write permission on the folder no file can be created or replaced in it, so saving
    // has to fail.
    QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const bool saved = favorites.setFavorite("c", true);
    // The permissions go back before anything is checked: a failing QVERIFY returns at once and
    // would leave the folder locked for the tests that follow.
    QFile::setPermissions(folder, permissions);
    // Root is not bound by the permission bits, so the write may succeed there and the failure can
    // be demanded from other users only.
    if (::geteuid() != 0)
        QVERIFY(!saved);
    if (!saved)
        QCOMPARE(CPresetUtils::loadFavorites(CPresetUtils::favoritesFilePath()), QStringList({"b"}));
    // "c" stayed in the list in memory although it could not be saved, so the next successful
    // change writes it together with "d".
    QVERIFY(favorites.setFavorite("d", true));
    QCOMPARE(CPresetUtils::loadFavorites(CPresetUtils::favoritesFilePath()), QStringList({"b", "c", "d"}));
}

void TestPresetMigration::sessionsRoundTrip()
{
    // A recorded session is found again; recording again replaces its
    // preset and keeps the other sessions, in identifier order.
    QFile::remove(CPresetUtils::sessionsFilePath());
    CPresetUtils::setSessionPreset("s2", "first");
    CPresetUtils::setSessionPreset("s1", "other");
    CPresetUtils::setSessionPreset("s2", "second");
    QCOMPARE(CPresetUtils::sessionPreset("s2"), QStringLiteral("second"));
    QCOMPARE(CPresetUtils::sessionPreset("s1"), QStringLiteral("other"));
    const QByteArray before = QovTest::readFile(CPresetUtils::sessionsFilePath());
    // The user's own: nobody else may read it.
    QCOMPARE(QFile::permissions(CPresetUtils::sessionsFilePath())
                 & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Asking for an unknown session must not touch the file, which is why its bytes are compared
    // afterwards.
    QVERIFY(CPresetUtils::sessionPreset("unknown").isEmpty());
    QCOMPARE(QovTest::readFile(CPresetUtils::sessionsFilePath()), before);
    QVERIFY(before.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" ?><!DOCTYPE Qov_Sessions>"));
    // s2 was recorded first and still comes second, since the order follows the identifiers.
    QVERIFY(before.indexOf("id=\"s1\"") < before.indexOf("id=\"s2\""));

    // The buffer is handed over unopened and is not rewound between the two calls, so each
    // function has to see to opening it and to starting at the beginning.
    QBuffer buffer;
    CPresetUtils::SessionsMap written;
    written.insert("k", {QDateTime::currentDateTime(), "p"});
    CPresetUtils::writeSessions(buffer, written);
    CPresetUtils::SessionsMap read;
    CPresetUtils::readSessions(buffer, read);
    QCOMPARE(read.value("k").presetId, QStringLiteral("p"));

    // An unreadable file is kept aside, not overwritten.
    QVERIFY(QovTest::writeFile(CPresetUtils::sessionsFilePath(), "garbage <"));
    CPresetUtils::setSessionPreset("s3", "third");
    QCOMPARE(QovTest::readFile(CPresetUtils::sessionsFilePath() + QStringLiteral(".unreadable")),
             QByteArray("garbage <"));
    QCOMPARE(CPresetUtils::sessionPreset("s3"), QStringLiteral("third"));
}

void TestPresetMigration::sessionsExpire_data()
{
    QTest::addColumn<qint64>("age");
    QTest::addColumn<bool>("kept");
    // Ages are written relative to the clock, so the kept case stays a few
    // seconds short of the hour: a slow run must not age it across.
    QTest::newRow("3590 s") << qint64(3590) << true;
    // The limit itself counts as expired: time has passed since the file was written, so the age
    // read is at least 3600 s.
    QTest::newRow("3600 s") << qint64(3600) << false;
    // The -1 makes sessionsFile write a text that is no time.
    QTest::newRow("unreadable time") << qint64(-1) << false;
}

void TestPresetMigration::sessionsExpire()
{
    // A session lives for an hour; one whose time cannot be read is dropped
    // rather than kept for ever.
    QFETCH(qint64, age);
    QFETCH(bool, kept);
    // The second session is ten seconds old and must survive in each row, which shows that expiry
    // works on single sessions and does not discard the whole file.
    QVERIFY(QovTest::writeFile(CPresetUtils::sessionsFilePath(), sessionsFile({{"s", age}, {"fresh", 10}})));
    // An expired session is already hidden from the lookup while it is still in the file;
    // removeExpiredSessions then takes it out of the file too.
    QCOMPARE(CPresetUtils::sessionPreset("s").isEmpty(), !kept);
    CPresetUtils::removeExpiredSessions();
    QCOMPARE(QovTest::readFile(CPresetUtils::sessionsFilePath()).contains("id=\"s\""), kept);
    QCOMPARE(CPresetUtils::sessionPreset("fresh"), QStringLiteral("p-fresh"));
}

void TestPresetMigration::earlierVersionsUnderTemporaryHome()
{
    // With generations 4 and 6 on disk, the presets of generation 6 are
    // taken over once, marked (VQ6), without overwriting the user's files,
    // and its favourites are added to the current ones.
    QVERIFY(!QOV_ztnv7::arePresetsMigrated());
    const QString presetDir = QOV_ztnv7::CStorageLocation::getPresetDir();
    const QString v4 = PresetConverter::legacyV4PresetFolder();
    QVERIFY(v4.endsWith(QStringLiteral("/Qov Tintora 4/presets")));
    QVERIFY(v4.startsWith(QDir::homePath()));
    // This preset must not be taken over, because a newer generation is present as well.
    QVERIFY(QovTest::writeFile(v4 + QStringLiteral("/Old.preset"), presetXml("o", "Old", 3, param("X", "1"))));
    QVERIFY(
        QovTest::writeFile(v4 + QStringLiteral("/favorites.xml"), "<favorites><favorite>v4</favorite></favorites>"));

    // Swaps the last folder of the path, so the generation 6 folder lies beside the current one,
    // where the search looks for it.
    QString v6 = m_dataFolder;
    v6.replace(QStringLiteral("Qov Tintora 7"), QStringLiteral("Qov Tintora 6"));
    QVERIFY(QovTest::writeFile(v6 + QStringLiteral("/Presets/Street.preset"),
                               presetXml("s", "Street", 5, param("X", "1"))));
    // The old mark is in both the file name and the preset name; after the migration both read
    // "Road (VQ6)".
    QVERIFY(QovTest::writeFile(v6 + QStringLiteral("/Presets/Road (VQ5).preset"),
                               presetXml("r", "Road (VQ5)", 4, param("X", "1"))));
    QVERIFY(QovTest::writeFile(v6 + QStringLiteral("/Favorite/favorite.xml"),
                               CPresetUtils::favoritesXml({"s", "current"})));

    // The newest earlier generation wins: 6 is chosen although the version 4 folder holds presets
    // too.
    const PresetConverter::PreviousVersionFolder found = PresetConverter::findPreviousVersionFolder(v4, presetDir);
    QCOMPARE(found.version, 6);
    QCOMPARE(QDir::cleanPath(found.folder), QDir::cleanPath(v6 + QStringLiteral("/Presets")));
    // The work folder has no neighbouring folder of an earlier generation, so the search falls
    // back to the version 4 folder.
    QCOMPARE(PresetConverter::findPreviousVersionFolder(v4, m_work).version, 4);

    const QByteArray own = presetXml("mine", "Street (VQ6)", 6, param("X", "2"));
    // Occupies the very file name the migrated Street preset would get. The user's file must stay
    // as it is, and the migrated one moves to a name ending in (1).
    QVERIFY(QovTest::writeFile(presetDir + QStringLiteral("Street (VQ6).preset"), own));
    // "current" is in the old and the new list. The merged list keeps the present order, does not
    // repeat it and adds the old "s" at the end.
    QVERIFY(CPresetUtils::saveFavorites({"current", "mine"}));

    PresetConverter::migratePreviousVersionPresets();
    QVERIFY(QOV_ztnv7::arePresetsMigrated());
    QCOMPARE(QovTest::readFile(presetDir + QStringLiteral("Street (VQ6).preset")), own);
    const QDomElement street =
        presetOf(parse(QovTest::readFile(presetDir + QStringLiteral("Street (VQ6) (1).preset"))));
    // The counter belongs to the file name alone and does not get into the preset's own name.
    QCOMPARE(street.attribute("name"), QStringLiteral("Street (VQ6)"));
    QCOMPARE(street.attribute("version"), QStringLiteral("6"));
    QCOMPARE(presetOf(parse(QovTest::readFile(presetDir + QStringLiteral("Road (VQ6).preset")))).attribute("name"),
             QStringLiteral("Road (VQ6)"));
    QVERIFY(!QFileInfo::exists(presetDir + QStringLiteral("Old (VQ4).preset")));
    QCOMPARE(CPresetUtils::loadFavorites(CPresetUtils::favoritesFilePath()), QStringList({"current", "mine", "s"}));

    // A second run does nothing.
    QVERIFY(QFile::remove(presetDir + QStringLiteral("Road (VQ6).preset")));
    PresetConverter::migratePreviousVersionPresets();
    QVERIFY(!QFileInfo::exists(presetDir + QStringLiteral("Road (VQ6).preset")));
}

void TestPresetMigration::versionFourFavourites()
{
    // The version-4 favourites format, with the identifiers of renamed
    // designer presets mapped to their current ones.
    QVERIFY(CPresetUtils::saveFavorites({}));
    const QString path = m_work + QStringLiteral("/favorites.xml");
    // The first entry is a renamed identifier and is mapped to Photo70s; "unknown" has no mapping
    // and is kept as it is. An entry that begins with a child element is skipped, and so is one
    // whose tag is spelled with a capital F.
    QVERIFY(QovTest::writeFile(
        path, "<root><favorite>{1c9c746b-f511-4d9a-b0e8-141020114c4e}</favorite>"
              "<favorite><x/>skip</favorite><Favorite>no</Favorite><favorite>unknown</favorite></root>"));
    const QStringList expected{"Photo70s", "unknown"};
    QCOMPARE(PresetConverter::readOldFavorites(path, 4), expected);
    // readOldFavorites does more than return the list: it also stores it in the current favourites
    // file.
    QCOMPARE(CPresetUtils::loadFavorites(CPresetUtils::favoritesFilePath()), expected);

    // An empty old list leaves the current favourites alone.
    QVERIFY(QovTest::writeFile(path, "<root/>"));
    QVERIFY(PresetConverter::readOldFavorites(path, 4).isEmpty());
    QCOMPARE(CPresetUtils::loadFavorites(CPresetUtils::favoritesFilePath()), expected);
}

// The Q_OBJECT class is declared in a source file and not in a header, so the moc output has to be
// included after it for the slots to be known to Qt Test.
QOV_TEST_GUILESS_MAIN(TestPresetMigration)
#include "tst_presetMigration.moc"
