/*
 * Tests preset conversion and storage against real files: parameter texts become typed values and
 * back, presets are found by id, and preset files are named, rewritten, renamed, copied and backed
 * up. The usual path is that a test writes a small XML file built by presetText(), calls the
 * static functions of CPresetUtils or CPresetDictionary, and then checks the returned value
 * together with what is left on disk. The tests share a preset folder, a pack folder, a pack
 * lookup and a message recorder. initTestCase() sets these up once, and init() empties both
 * folders before every test and data row, so no test may count on files from an earlier one.
 */
#include <fileSizeLimit.h>
#include <qovTestSupport.h>

#include "presetTestMessages.h"

#include <vqPresets/filmsReader.h>
#include <vqPresets/presetController.h>
#include <vqPresets/presetEnvironment.h>
#include <vqPresets/presetUtils.h>

#include <storageLocation/storageLocation.h>

#include <Qov/ValueArray.h>

#include <QDir>
#include <QDomDocument>
#include <QFile>

#include <unistd.h>

// Lets Qt Test keep a Qov::Value in a data column. The macro must stand outside any namespace and
// before the first addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(Qov::Value)

#include <cmath>

namespace {

// A stand-in for the installed preset packs: the presets of the .preset
// files in one folder, first file first.
class CFolderPackLookup : public IPresetPackLookup
{
public:
    explicit CFolderPackLookup(const QString& folder)
        : m_folder(folder)
    {
    }
    // Presence is judged by the parameters found, so a preset that has none counts as absent.
    bool containsPreset(const QString& id) const override { return !findPresetParams(id).isEmpty(); }
    // Reads the folder again on every call, so pack files written in the middle of a test are seen
    // at once. The search ends at the first file that holds the id; with no hit the map is empty.
    StringsMap findPresetParams(const QString& id) const override
    {
        // Full paths are asked for because the reader gets the path as it stands, without the
        // folder.
        for (const QString& path : CPresetUtils::presetFilesInDir(m_folder, true)) {
            // A fresh map for each file keeps anything read from a file without the id out of the
            // result.
            StringsMap params;
            if (CFilmsReader::findPresetParams(id, params, path))
                return params;
        }
        return {};
    }

private:
    QString m_folder;
};

// The text of a user preset file as the program writes it.
QByteArray presetText(const QString& id, const QString& name, const StringsMap& params, const QString& card = QString())
{
    // Both placeholders are filled by one arg() call, so a "%2" inside an id is not replaced in
    // turn. Escaping keeps quotes and angle brackets from ending the attribute. The fixed date is
    // a marker: replaceIdAndCopyWithName() looks for its disappearance to see that the file was
    // rewritten.
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" ?><!DOCTYPE Qov_Preset>\n<Presets>\n"
                                 "<Preset id=\"%1\" name=\"%2\" type=\"Custom\" version=\"6\" date=\"1700000000000\">\n"
                                 "<Tags>\n<Tag name=\"Custom\"/>\n</Tags>\n")
                      .arg(id.toHtmlEscaped(), name.toHtmlEscaped());
    // The card goes in unescaped because it is already XML. It stands before the parameters, which
    // lets updatesIdentityCards() see that a renewed card moves to the end.
    xml += card;
    // Values are escaped but parameter names are not, so callers must pass names without XML
    // special characters.
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        xml += QStringLiteral("<Param name=\"%1\" value=\"%2\"/>\n").arg(it.key(), it.value().toHtmlEscaped());
    xml += QStringLiteral("</Preset>\n</Presets>\n");
    return xml.toUtf8();
}

// Has a creator, a date and a description, which is enough for isComplete(). The date lies far in
// the past, so a renewed card is easy to tell from this one.
const char kCompleteCard[] = R"(<IDCard date="2020-01-02T03:04:05Z" creator="Ann"><![CDATA[Soft light]]></IDCard>)";

// A missing file has no permission bits and gives false, so callers must check separately that the
// file is there.
bool isWorldWritable(const QString& path)
{
    return QFile::permissions(path) & QFileDevice::WriteOther;
}

} // namespace

// Qt Test runs the private slots in the order of their declaration. A slot ending in _data fills
// the table for the slot of the same name without the ending, which then runs once per row. The
// test macros return from the function at the first failure, so later lines can build on what
// earlier ones checked.
class TestPresetStorage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void textToValue_data();
    void textToValue();
    void valueToText();
    void colourFlags();
    void presetTypeGivesTheBlackAndWhiteSwitch_data();
    void presetTypeGivesTheBlackAndWhiteSwitch();
    void dictionaryForPreset();
    void lookupPrecedence();
    void presetDictionaryNeedsParameters();

    void listsPresetFiles();
    void customPresetQueries();
    void filePathChecks();
    void extensionTests_data();
    void extensionTests();

    void nextUniqueName_data();
    void nextUniqueName();
    void uniquePathsNumberTheName();

    void readsIdentityCards();
    void updatesIdentityCards();

    void renameMovesTheFileAndKeepsTheId();
    void renameRefusesBadNames_data();
    void renameRefusesBadNames();
    void replaceIdAndCopyWithName();
    void exportPathsStayInTheFolder();
    void backupKeepsTheFirstCopy();
    void writtenFilesAreNotWorldWritable();

private:
    // Ends with a separator; the tests append file names to it directly.
    QString m_presetDir;
    QString m_packDir;
    // Owned by this class, while CPresetUtils holds the same pointer from initTestCase() until
    // cleanupTestCase().
    CFolderPackLookup* m_packs = nullptr;
    // Collects the messages that the preset code would show to the user, so the rename tests can
    // compare them as text.
    CRecordedPresetMessages m_messages;
};

// The data directory has to be set before the preset folder is asked for, because init() deletes
// whatever folder is stored in m_presetDir.
void TestPresetStorage::initTestCase()
{
    QOV_ztnv7::CStorageLocation::setDataDirectory(QDir::homePath() + QStringLiteral("/data"));
    m_presetDir = QOV_ztnv7::CStorageLocation::getPresetDir();
    QVERIFY(QDir(m_presetDir).exists());
    m_packDir = QDir::homePath() + QStringLiteral("/packs/");
    QVERIFY(QDir().mkpath(m_packDir));
    // The lookup keeps just the folder path, so one object serves all tests although init()
    // recreates the folder.
    m_packs = new CFolderPackLookup(m_packDir);
    CPresetUtils::setPresetPackLookup(m_packs);
    PresetEnvironment::setLanguageAbbreviation(QStringLiteral("en"));
}

// Runs before each test function and also before each data row. The folders are created again
// after the removal because the tests write straight into them. Taking the messages drops those
// left by the test before.
void TestPresetStorage::init()
{
    for (const QString& folder : {m_presetDir, m_packDir}) {
        QDir dir(folder);
        dir.removeRecursively();
        QVERIFY(QDir().mkpath(folder));
    }
    m_messages.take();
}

// The lookup is unregistered before it is deleted, so CPresetUtils never holds a pointer to a
// destroyed object.
void TestPresetStorage::cleanupTestCase()
{
    CPresetUtils::setPresetPackLookup(nullptr);
    delete m_packs;
}

// Each row gives a parameter name, its text and the typed value expected from them. The name
// matters too, as the FrameID rows show. A default-constructed value stands for text that cannot
// be read.
void TestPresetStorage::textToValue_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Qov::Value>("expected");

    QTest::newRow("integer") << "Grain"
                             << "12" << Qov::Value(int32_t(12));
    // A decimal point keeps the number a double even when it is whole, unlike "12" in the row
    // above.
    QTest::newRow("whole double") << "Grain"
                                  << "12.0" << Qov::Value(12.0);
    // The number passes through single precision: -3.7 becomes the nearest float, which widened
    // again is about -3.70000005. Comparing with the plain double -3.7 would fail.
    QTest::newRow("single precision") << "Grain"
                                      << "-3.7" << Qov::Value(double(-3.7f));
    // The same rounding written out: the float nearest to 0.1, seen as a double.
    QTest::newRow("0.1") << "Grain"
                         << "0.1" << Qov::Value(0.10000000149011612);
    // A comma is not taken as a decimal sign, so the text stays text.
    QTest::newRow("comma") << "Grain"
                           << "1,5" << Qov::Value("1,5");
    QTest::newRow("blanks") << "Grain"
                            << " 42 " << Qov::Value(int32_t(42));
    // There is no decimal point here, so the result is the integer 1000 and not a double.
    QTest::newRow("exponent") << "Grain"
                              << "1e3" << Qov::Value(int32_t(1000));
    QTest::newRow("True") << "A"
                          << "True" << Qov::Value(true);
    QTest::newRow("TRUE") << "A"
                          << "TRUE" << Qov::Value(true);
    // The word is searched for inside the text and not compared with the whole of it, so "untrue"
    // counts as true.
    QTest::newRow("untrue") << "A"
                            << "untrue" << Qov::Value(true);
    QTest::newRow("False") << "A"
                           << "False" << Qov::Value(false);
    // When both words occur, true wins, whatever their order in the text.
    QTest::newRow("both words") << "A"
                                << "false or true" << Qov::Value(true);
    // Under this name digits stay text, which keeps the leading zero; as a number "012" would
    // become 12.
    QTest::newRow("FrameID digits") << "FrameID"
                                    << "012" << Qov::Value("012");
    // The exception for this name covers numbers but not the truth words.
    QTest::newRow("FrameID false") << "FrameID"
                                   << "false" << Qov::Value(false);
    QTest::newRow("text") << "GrainFilmFormat"
                          << "24x36" << Qov::Value("24x36");
    // Structured values are stored as Lua text that assigns to "value", the form valueToText()
    // expects when writing.
    QTest::newRow("Lua array") << "ToneCurve"
                               << "value = {0.0, 0.5, 1.0}\n"
                               << Qov::Value(Qov::ValueArray{Qov::Value(0.0), Qov::Value(0.5), Qov::Value(1.0)});
    QTest::newRow("Lua that does not parse") << "Note"
                                             << "value = (" << Qov::Value();
}

// Takes each row through two routes: the direct conversion of one text, and a dictionary built
// from that single parameter over empty defaults.
void TestPresetStorage::textToValue()
{
    // The reading rules, first match wins.
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(Qov::Value, expected);
    const Qov::Value value = CPresetDictionary::valueFromText(name, text);
    // Compared by hand so that a failure prints the value that was really read.
    QVERIFY2(value == expected, value.StringRepr().c_str());
    // In a dictionary, an unreadable Lua text is left out.
    const Qov::Dictionary dictionary = CPresetDictionary::convertPresetParamsToDictionary({}, {{name, text}});
    // A readable text gives one entry. The row "value = (" gives an invalid value and therefore a
    // count of 0.
    QCOMPARE(dictionary.Count(), expected.IsValid() ? 1 : 0);
}

void TestPresetStorage::valueToText()
{
    // Doubles use six significant digits; structured values become Lua that reads back.
    QCOMPARE(CPresetDictionary::textFromValue(Qov::Value(1.0)), QStringLiteral("1"));
    QCOMPARE(CPresetDictionary::textFromValue(Qov::Value(0.1)), QStringLiteral("0.1"));
    QCOMPARE(CPresetDictionary::textFromValue(Qov::Value(0.25)), QStringLiteral("0.25"));
    // Seven digits do not fit into six, so 1234567 is rounded to 1.23457e+06 and would read back
    // as 1234570.
    QCOMPARE(CPresetDictionary::textFromValue(Qov::Value(1234567.0)), QStringLiteral("1.23457e+06"));
    QCOMPARE(CPresetDictionary::textFromValue(Qov::Value(0.00000015)), QStringLiteral("1.5e-07"));
    QCOMPARE(CPresetDictionary::textFromValue(Qov::Value(int32_t(-7))), QStringLiteral("-7"));
    QCOMPARE(CPresetDictionary::textFromValue(Qov::Value(false)), QStringLiteral("false"));
    QCOMPARE(CPresetDictionary::textFromValue(Qov::Value("Grés")), QStringLiteral("Grés"));

    // An array holding a dictionary checks that nesting survives the way through Lua text and
    // back.
    Qov::Dictionary nested;
    nested.SetValueForKey("Label", Qov::Value("Red"));
    nested.SetValueForKey("Hue", Qov::Value(5.5));
    const Qov::Value structured(Qov::ValueArray{Qov::Value(nested)});
    Qov::Dictionary dictionary;
    dictionary.SetValueForKey("HSLHueSlices", structured);
    dictionary.SetValueForKey("Grain", Qov::Value(1.0));
    // The null pointer means that the colour flag is not wanted.
    const StringsMap params = CPresetDictionary::convertDictionaryToPresetParams(dictionary, nullptr);
    QVERIFY(params.value("HSLHueSlices").contains(QLatin1String("value")));
    QCOMPARE(params.value("Grain"), QStringLiteral("1"));
    // The defaults are empty, so everything in the result comes from the texts just written.
    const Qov::Dictionary back = CPresetDictionary::convertPresetParamsToDictionary({}, params);
    QVERIFY(back.GetValueForKey("HSLHueSlices") == structured);
    QVERIFY(back.GetValueForKey("Grain") == Qov::Value(int32_t(1))); // 1.0 reads back as the integer 1
}

// Rows hold the preset layer alone; the base preset under it is fixed in the test function. The
// type decides only where the preset has no switch of its own.
void TestPresetStorage::presetTypeGivesTheBlackAndWhiteSwitch_data()
{
    QTest::addColumn<StringsMap>("preset");
    QTest::addColumn<QString>("blackAndWhite"); // the dictionary's switch; empty: the base preset's
    QTest::newRow("black and white, made on the panel") << StringsMap{{"PresetType", "BWPreset"}} << "true";
    QTest::newRow("colour, made on the panel") << StringsMap{{"PresetType", "ColorPreset"}} << "false";
    // The type says colour but the explicit switch says black and white, and the switch wins.
    QTest::newRow("a switch of its own stays")
        << StringsMap{{"PresetType", "ColorPreset"}, {"BlackAndWhiteActive", "true"}} << "true";
    QTest::newRow("no type: the base preset's") << StringsMap{{"ColorModeContrast", "10"}} << "false";
    // A type that names neither mode is treated like a missing one.
    QTest::newRow("a type of no mode: the base preset's") << StringsMap{{"PresetType", "Other"}} << "false";
}

void TestPresetStorage::presetTypeGivesTheBlackAndWhiteSwitch()
{
    // Over a colour base preset, a preset that names its type and no switch
    // is in the mode of its type, in the engine's dictionary as in the panel.
    QFETCH(StringsMap, preset);
    QFETCH(QString, blackAndWhite);
    // The base carries a type as well as a switch, as a full base preset would, so the preset's
    // type has to override an existing switch and not merely fill a gap.
    const StringsMap base{{"BlackAndWhiteActive", "false"}, {"PresetType", "ColorPreset"}};
    const Qov::Dictionary dictionary = CPresetDictionary::convertPresetParamsToDictionary(base, preset);
    QCOMPARE(dictionary.GetValueForKey("BlackAndWhiteActive").AsBool(), blackAndWhite == QLatin1String("true"));
}

// The flag is true for colour and false for black and white. Reading texts into a dictionary
// follows rule A, writing a dictionary out as texts follows rule B. They differ when nothing names
// a mode: A leaves the flag as it was, B sets it to true.
void TestPresetStorage::colourFlags()
{
    // Rule A reads "PresetType" of the preset map only; rule B falls back to the B&W switch.
    bool flag = true;
    CPresetDictionary::convertPresetParamsToDictionary({{"PresetType", "BWPreset"}}, {}, &flag);
    QVERIFY(flag); // the defaults are never consulted; a missing type leaves the flag
    // The same entry as before, now in the preset map, where it does count.
    CPresetDictionary::convertPresetParamsToDictionary({}, {{"PresetType", "BWPreset"}}, &flag);
    QVERIFY(!flag);
    CPresetDictionary::convertPresetParamsToDictionary({}, {{"PresetType", "ColorPreset"}}, &flag);
    QVERIFY(flag);
    // The comparison respects case, so this spelling is not taken as colour.
    CPresetDictionary::convertPresetParamsToDictionary({}, {{"PresetType", "colorpreset"}}, &flag);
    QVERIFY(!flag);

    Qov::Dictionary dictionary;
    // The switch is stored as upper-case text and still counts as on.
    dictionary.SetValueForKey("BlackAndWhiteActive", Qov::Value("TRUE"));
    flag = true;
    CPresetDictionary::convertDictionaryToPresetParams(dictionary, &flag);
    QVERIFY(!flag);
    // Both keys are present now and contradict each other; the type takes precedence over the
    // switch.
    dictionary.SetValueForKey("PresetType", Qov::Value("ColorPreset"));
    CPresetDictionary::convertDictionaryToPresetParams(dictionary, &flag);
    QVERIFY(flag);
    // Starts from false so that the reset by an empty dictionary can be seen.
    flag = false;
    CPresetDictionary::convertDictionaryToPresetParams(Qov::Dictionary(), &flag);
    QVERIFY(flag);
}

void TestPresetStorage::dictionaryForPreset()
{
    // Presets layer over "default"; the base preset yields its own parameters.
    StringsMap defaults;
    // init() has emptied the user and pack folders, so this preset can come from neither of them.
    QVERIFY(CPresetUtils::findPresetParams(QStringLiteral("default"), defaults));
    const Qov::Dictionary base = CPresetUtils::presetLibrary().dictionaryForPreset(QStringLiteral("default"));
    QVERIFY(base == CPresetDictionary::convertPresetParamsToDictionary(defaults, {}));

    const Qov::Dictionary automatic =
        CPresetUtils::presetLibrary().dictionaryForPreset(QStringLiteral("autoCorrection"));
    QVERIFY(!automatic.IsEmpty());
    // Set by the preset itself, whereas the next check reads a value it inherits.
    QVERIFY(automatic.GetValueForKey("LightingMode") == Qov::Value("V3Slight"));
    QVERIFY(automatic.GetValueForKey("GrainFilmFormat") == Qov::Value("24x36")); // from "default"
    QVERIFY(!CPresetUtils::presetLibrary().dictionaryForPreset(QStringLiteral("noCorrection")).IsEmpty());
    // An unknown id gives an empty dictionary and not the bare defaults, so callers can tell the
    // two apart.
    QVERIFY(CPresetUtils::presetLibrary().dictionaryForPreset(QStringLiteral("no such preset")).IsEmpty());

    // A user preset's 0.5 replaces the default's whole number.
    QVERIFY(
        QovTest::writeFile(m_presetDir + "Grainy.preset",
                           presetText("{G}", "Grainy", {{"PresetType", "ColorPreset"}, {"GrainIntensity", "0.5"}})));
    const Qov::Dictionary grainy = CPresetUtils::presetLibrary().dictionaryForPreset(QStringLiteral("{G}"));
    QVERIFY(grainy.GetValueForKey("GrainIntensity") == Qov::Value(0.5));
    // If the defaults hold GrainIntensity, it is replaced and the count stays the same; otherwise
    // it adds one entry. The preset's type must add none in either case.
    QCOMPARE(grainy.Count(), base.Count() + (base.GetValueForKey("GrainIntensity").IsValid() ? 0 : 1));
}

// The extra "Mark" parameter tells which source answered. One user file takes an id of the
// catalogue, one pack file takes the id of a user preset, and a last pack file has an id of its
// own.
void TestPresetStorage::lookupPrecedence()
{
    // The catalogue hides user presets, and user presets hide packs.
    QVERIFY(QovTest::writeFile(m_presetDir + "Shadow.preset",
                               presetText("FujiProvia", "Shadow", {{"PresetType", "BWPreset"}, {"Mark", "user"}})));
    QVERIFY(QovTest::writeFile(m_presetDir + "Mine.preset",
                               presetText("{U}", "Mine", {{"PresetType", "ColorPreset"}, {"Mark", "user"}})));
    QVERIFY(QovTest::writeFile(m_packDir + "a.preset",
                               presetText("{U}", "Pack copy", {{"PresetType", "ColorPreset"}, {"Mark", "pack"}})));
    QVERIFY(QovTest::writeFile(m_packDir + "b.preset",
                               presetText("{P}", "Pack only", {{"PresetType", "ColorPreset"}, {"Mark", "pack"}})));

    StringsMap params;
    QVERIFY(CPresetUtils::findPresetParams(QStringLiteral("FujiProvia"), params));
    QCOMPARE(params.value("ColorRenderingType"), QStringLiteral("FujiProvia"));
    // The user file with this id does carry a mark, so its absence shows that the catalogue's
    // parameters were not mixed with the user's.
    QVERIFY(!params.contains("Mark"));
    QVERIFY(CPresetUtils::findPresetParams(QStringLiteral("{U}"), params));
    QCOMPARE(params.value("Mark"), QStringLiteral("user"));
    QVERIFY(CPresetUtils::findPresetParams(QStringLiteral("{P}"), params));
    QCOMPARE(params.value("Mark"), QStringLiteral("pack"));
    QVERIFY(!CPresetUtils::findPresetParams(QStringLiteral("{none}"), params));
    // A failed search clears the map, so the parameters of the previous hit do not linger.
    QVERIFY(params.isEmpty());
    params.insert("kept", "1");
    // An empty id is refused before the map is touched, so the entry inserted above survives,
    // unlike after a failed search.
    QVERIFY(!CPresetUtils::findPresetParams(QString(), params));
    QCOMPARE(params.size(), 1);
}

// Uses one flag for two presets in a row: it must stay true after the preset without parameters
// and turn false after the black-and-white one.
void TestPresetStorage::presetDictionaryNeedsParameters()
{
    // A preset without parameters gives an empty dictionary and leaves the flag.
    QVERIFY(QovTest::writeFile(m_presetDir + "Empty.preset",
                               "<Presets><Preset id=\"{E}\" name=\"Empty\" type=\"Custom\"></Preset></Presets>"));
    bool flag = true;
    QVERIFY(CPresetUtils::presetDictionary(QStringLiteral("{E}"), &flag).IsEmpty());
    QVERIFY(flag);
    QVERIFY(QovTest::writeFile(m_presetDir + "Mono.preset", presetText("{M}", "Mono", {{"PresetType", "BWPreset"}})));
    const Qov::Dictionary mono = CPresetUtils::presetDictionary(QStringLiteral("{M}"), &flag);
    QVERIFY(!flag);
    QVERIFY(mono.GetValueForKey("PresetType") == Qov::Value("BWPreset"));
}

void TestPresetStorage::listsPresetFiles()
{
    // Sorted ignoring case, any-case extension, folders that match included.
    for (const char* name : {"b.preset", "A.preset", "c.PRESET", "d.txt"})
        QVERIFY(QovTest::writeFile(m_presetDir + name, "x"));
    // A folder with a matching name is listed like a file, so callers must not assume that every
    // entry can be read.
    QVERIFY(QDir(m_presetDir).mkdir("x.preset"));
    // With false the list holds bare names, with true full paths.
    QCOMPARE(CPresetUtils::presetFilesInDir(m_presetDir, false),
             (QStringList{"A.preset", "b.preset", "c.PRESET", "x.preset"}));
    const QStringList full = CPresetUtils::presetFilesInDir(m_presetDir, true);
    QCOMPARE(full.first(), m_presetDir + "A.preset"); // one separator
    // A folder that does not exist gives an empty list, just like an empty folder.
    QVERIFY(CPresetUtils::presetFilesInDir(m_presetDir + "missing", false).isEmpty());
}

void TestPresetStorage::customPresetQueries()
{
    // Items of user presets, by id, by name; a true stop() drops later items.
    QVERIFY(QovTest::writeFile(m_presetDir + "B.preset", presetText("{2}", "Second", {{"PresetType", "ColorPreset"}})));
    QVERIFY(QovTest::writeFile(m_presetDir + "A.preset", presetText("{1}", "First", {{"PresetType", "ColorPreset"}})));
    // This file breaks off inside a tag. It must give an empty item and must not keep the searches
    // below from finding the other presets.
    QVERIFY(QovTest::writeFile(m_presetDir + "broken.preset", "<Presets><Preset id=\"{3}\""));
    QVERIFY(QovTest::writeFile(m_presetDir + "builtin.preset",
                               "<Presets><Preset id=\"{4}\" name=\"Odd\" type=\"Buildin\"/></Presets>"));

    const FilmItem first = CPresetUtils::customPreset(m_presetDir + "A.preset");
    QCOMPARE(first.type, int(FilmItem::Custom));
    QCOMPARE(first.path, m_presetDir + "A.preset");
    QVERIFY(CPresetUtils::customPreset(m_presetDir + "broken.preset").isEmpty());

    // Files are found by the id stored inside them, not by their name.
    QCOMPARE(CPresetUtils::getCustomPresetFilePath(QStringLiteral("{2}")), m_presetDir + "B.preset");
    QVERIFY(CPresetUtils::getCustomPresetFilePath(QStringLiteral("{9}")).isEmpty());
    QCOMPARE(CPresetUtils::customPresetNameById(QStringLiteral("{2}")), QStringLiteral("Second"));
    QVERIFY(CPresetUtils::customPresetNameById(QStringLiteral("{9}")).isEmpty());

    // The collector asks to stop as soon as it holds one item. Files are visited in sorted order,
    // so that item comes from A.preset although B.preset was written first.
    class CStopAfterFirst : public StandardFilmItemsCollector
    {
    public:
        bool stop() override { return !items().isEmpty(); }
    } stopping;
    CPresetUtils::getCustomPresets(&stopping);
    QCOMPARE(stopping.items().size(), 1);
    QCOMPARE(stopping.items().first().name, QStringLiteral("First"));
}

void TestPresetStorage::filePathChecks()
{
    // 1 for an invalid path, 2 for a folder that cannot take the file.
    QCOMPARE(CPresetUtils::checkPresetFilePath(QString()), 1);
    // The bar is refused even where the file system itself would allow it.
    QCOMPARE(CPresetUtils::checkPresetFilePath(m_presetDir + "a|b.preset"), 1);
    // With the extension the name has 307 characters, more than the 255 bytes that common file
    // systems allow.
    QCOMPARE(CPresetUtils::checkPresetFilePath(m_presetDir + QString(300, QLatin1Char('n')) + ".preset"), 1);
    QCOMPARE(CPresetUtils::checkPresetFilePath(m_presetDir + "Fine.preset"), 0);
    // A missing folder is reported and not created.
    QCOMPARE(CPresetUtils::checkPresetFilePath(m_presetDir + "missing/Fine.preset"), 2);
    // Root may write regardless of permission bits, so the check of the locked folder makes sense
    // for ordinary users only.
    if (::geteuid() != 0) {
        const QString locked = m_presetDir + "locked";
        QVERIFY(QDir().mkdir(locked));
        // Without write permission the folder can still be entered and listed, but takes no new
        // file.
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        QCOMPARE(CPresetUtils::checkPresetFilePath(locked + "/Fine.preset"), 2);
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
}

void TestPresetStorage::extensionTests_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("preset");
    QTest::addColumn<bool>("pack");
    QTest::newRow("upper-case preset") << "Photo.PRESET" << true << false;
    // This extension begins with "preset" but is not one, so the whole extension must be compared
    // and not just its start.
    QTest::newRow("pack") << "a.presetpack" << false << true;
    QTest::newRow("mixed-case pack") << "a.PresetPack" << false << true;
    // Only the last extension counts, so this is neither kind of file.
    QTest::newRow("other") << "a.preset.txt" << false << false;
}

void TestPresetStorage::extensionTests()
{
    // Extensions compare without case.
    QFETCH(QString, path);
    QFETCH(bool, preset);
    QFETCH(bool, pack);
    QCOMPARE(CPresetUtils::isPresetFile(path), preset);
    QCOMPARE(CPresetUtils::isPresetPackFile(path), pack);
}

// A number in brackets at the very end of the name is counted up; any other name gets " (1)"
// appended.
void TestPresetStorage::nextUniqueName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("next");
    QTest::newRow("plain") << "Sunset"
                           << "Sunset (1)";
    QTest::newRow("nine to ten") << "Sunset (9)"
                                 << "Sunset (10)";
    // The missing blank before the bracket is put in when the name is rebuilt.
    QTest::newRow("no blank") << "Sunset(2)"
                              << "Sunset (3)";
    QTest::newRow("not a number") << "Sunset (x)"
                                  << "Sunset (x) (1)";
    // The trailing blank hides the number, so the name is kept whole and a new number follows,
    // which leaves two blanks in a row.
    QTest::newRow("trailing blank") << "Sunset (2) "
                                    << "Sunset (2)  (1)";
    // The number is larger than 2147483647 and does not fit a 32-bit integer. The result is the
    // one that counting on from zero gives, and the long number is dropped.
    QTest::newRow("overflow") << "Sunset (12345678901)"
                              << "Sunset (1)";
}

void TestPresetStorage::nextUniqueName()
{
    // The numbering series of preset names.
    QFETCH(QString, name);
    QFETCH(QString, next);
    QCOMPARE(CPresetUtils::nextUniquePresetName(name), next);
}

void TestPresetStorage::uniquePathsNumberTheName()
{
    // The first free numbered form; folders count as taken.
    QCOMPARE(CPresetUtils::uniquePresetFilePath(QString()), QString());
    QCOMPARE(CPresetUtils::uniquePresetFilePath("Sunset"), m_presetDir + "Sunset.preset");
    QVERIFY(QovTest::writeFile(m_presetDir + "Sunset.preset", "x"));
    QCOMPARE(CPresetUtils::uniquePresetFilePath("Sunset"), m_presetDir + "Sunset (1).preset");
    // The first numbered form is now taken by a folder, so the search has to go on to the second.
    QVERIFY(QDir(m_presetDir).mkdir("Sunset (1).preset"));
    QCOMPARE(CPresetUtils::uniquePresetFilePath("Sunset"), m_presetDir + "Sunset (2).preset");
    // Names that would leave the preset folder give no path.
    for (const char* name : {"../Sunset", "sub/Sunset", "..", "a|b"})
        QVERIFY2(CPresetUtils::uniquePresetFilePath(QString::fromLatin1(name)).isEmpty(), name);
    // The empty path given for a refused name is itself reported as invalid, so the two calls can
    // be chained without a test in between.
    QCOMPARE(CPresetUtils::checkPresetFilePath(CPresetUtils::uniquePresetFilePath("../Sunset")), 1);
}

void TestPresetStorage::readsIdentityCards()
{
    // The first card of the text, or the empty card.
    const PresetIdCard card = CPresetUtils::presetIdCard(
        QString::fromUtf8(presetText("{C}", "Card", {{"PresetType", "ColorPreset"}}, kCompleteCard)));
    QCOMPARE(card.creator, QStringLiteral("Ann"));
    QCOMPARE(card.description, QStringLiteral("Soft light"));
    // The "Z" in the card's text marks UTC, so the expected time must be built in UTC as well.
    QCOMPARE(card.date, QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC));
    QVERIFY(card.isComplete());
    // Empty text, text without a card and text cut off inside the card's tag all end in the same
    // default card, with no separate error.
    QCOMPARE(CPresetUtils::presetIdCard(QString()), PresetIdCard());
    QCOMPARE(CPresetUtils::presetIdCard(QStringLiteral("<Presets><Preset id=\"x\"/></Presets>")), PresetIdCard());
    QCOMPARE(CPresetUtils::presetIdCard(QStringLiteral("<Presets><Preset id=\"x\"><IDC")), PresetIdCard());
}

// The document is changed in place, while the old card is read from the text passed beside it. The
// last argument chooses between them: false keeps the card of the text, true writes the card
// passed in. Whichever is used gets the current time as its date.
void TestPresetStorage::updatesIdentityCards()
{
    // Keep, exchange or drop a card; the written card is dated now and comes last.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    const QString complete =
        QString::fromUtf8(presetText("{C}", "Card", {{"PresetType", "ColorPreset"}}, kCompleteCard));
    QDomDocument document;
    QVERIFY(document.setContent(complete));
    PresetIdCard kept = CPresetUtils::updatePresetIdCard(document, complete, PresetIdCard(), false);
    QCOMPARE(kept.creator, QStringLiteral("Ann"));
    // The starting time was set back by one second, which leaves room for a card date cut to whole
    // seconds.
    QVERIFY(kept.date >= before);
    QDomElement preset = document.elementsByTagName("Preset").at(0).toElement();
    // presetText() put the card before the parameters, so being last shows that the old one was
    // removed and a new one appended.
    QCOMPARE(preset.lastChildElement().tagName(), QStringLiteral("IDCard"));
    QCOMPARE(document.elementsByTagName("IDCard").count(), 1);
    const PresetIdCard reread = CPresetUtils::presetIdCard(document.toString(1));
    QCOMPARE(reread.description, QStringLiteral("Soft light"));
    // The returned card must carry the date exactly as the text stores it, without a finer
    // fraction of a second that the file would lose.
    QCOMPARE(reread.date, kept.date);

    // The date is left empty because the update fills it in.
    PresetIdCard edited{QStringLiteral("Bob"), QStringLiteral("Harsh"), {}, {QStringLiteral("Custom")}};
    // The document already holds the card renewed by the first call. It must be replaced, not
    // joined by a second one.
    const PresetIdCard written = CPresetUtils::updatePresetIdCard(document, complete, edited, true);
    QCOMPARE(written.creator, QStringLiteral("Bob"));
    QCOMPARE(written.tags, edited.tags);
    QCOMPARE(CPresetUtils::presetIdCard(document.toString(1)).creator, QStringLiteral("Bob"));

    // An old card without date is dropped when kept ...
    const QString undated = QString::fromUtf8(presetText("{D}", "Undated", {{"PresetType", "ColorPreset"}},
                                                         R"(<IDCard creator="Ann"><![CDATA[x]]></IDCard>)"));
    // Loading the text again discards the changes of the calls before.
    QVERIFY(document.setContent(undated));
    QCOMPARE(CPresetUtils::updatePresetIdCard(document, undated, PresetIdCard(), false), PresetIdCard());
    QCOMPARE(document.elementsByTagName("IDCard").count(), 0);
    // ... but the user's edited card is written over it.
    QVERIFY(document.setContent(undated));
    QCOMPARE(CPresetUtils::updatePresetIdCard(document, undated, edited, true).creator, QStringLiteral("Bob"));
    QCOMPARE(document.elementsByTagName("IDCard").count(), 1);

    // Two presets: both lose their first card and nothing is written.
    const QString two = QStringLiteral("<Presets><Preset id=\"a\">%1</Preset><Preset id=\"b\">%1%1</Preset></Presets>")
                            .arg(QString::fromLatin1(kCompleteCard));
    QVERIFY(document.setContent(two));
    QCOMPARE(CPresetUtils::updatePresetIdCard(document, two, edited, true), PresetIdCard());
    // The text has three cards, one in the first preset and two in the second. Each preset loses
    // its first, so one remains.
    QCOMPARE(document.elementsByTagName("IDCard").count(), 1);
    // A document without content has nothing to remove, which is reported as false.
    QDomDocument null;
    QVERIFY(!CPresetUtils::removePresetIdCard(null));
}

void TestPresetStorage::renameMovesTheFileAndKeepsTheId()
{
    // The file takes the new (numbered) name; the id stays; the card is renewed.
    const QString source = m_presetDir + "Old.preset";
    // The card is complete, so the rename can renew it; an undated one would be dropped instead.
    QVERIFY(QovTest::writeFile(source, presetText("{R}", "Old", {{"PresetType", "ColorPreset"}}, kCompleteCard)));
    // Takes the plain file name in advance and so forces the rename to choose a numbered one.
    QVERIFY(QovTest::writeFile(m_presetDir + "New.preset", presetText("{X}", "New", {{"PresetType", "ColorPreset"}})));
    QVERIFY(CPresetUtils::renamePreset("{R}", "Old", "New"));
    QCOMPARE(m_messages.take(), QStringList());
    QVERIFY(!QFile::exists(source));
    const QString target = m_presetDir + "New (1).preset";
    // The number goes into the file name only. The name inside the preset stays as asked for, so
    // two presets may share a name while their ids and files differ.
    QCOMPARE(CPresetUtils::presetNameFromFile(target), QStringLiteral("New"));
    QCOMPARE(CPresetUtils::getCustomPresetFilePath("{R}"), target);
    const PresetIdCard card = CPresetUtils::presetIdCard(QString::fromUtf8(QovTest::readFile(target)));
    QCOMPARE(card.creator, QStringLiteral("Ann"));
    QVERIFY(card.date > QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC));
    QVERIFY(!isWorldWritable(target));
    // The other preset of that name is untouched.
    QCOMPARE(CPresetUtils::customPresetNameById("{X}"), QStringLiteral("New"));
}

// The last column is the name as the message shows it; empty means that no message is expected.
void TestPresetStorage::renameRefusesBadNames_data()
{
    QTest::addColumn<QString>("oldName");
    QTest::addColumn<QString>("newName");
    QTest::addColumn<QString>("shown");

    QTest::newRow("same name") << "Old"
                               << "Old"
                               << "Old";
    QTest::newRow("empty new name") << "Old"
                                    << ""
                                    << "";
    // The old name must match the one stored in the preset, so a caller with outdated data cannot
    // rename it.
    QTest::newRow("wrong old name") << "Other"
                                    << "Fresh"
                                    << "Fresh";
    QTest::newRow("separator") << "Old"
                               << "../Escaped"
                               << "../Escaped";
    QTest::newRow("parent folder") << "Old"
                                   << ".."
                                   << "..";
    QTest::newRow("reserved character") << "Old"
                                        << "a|b"
                                        << "a|b";
    // The message cuts the 300 characters to the first 100 and adds dots.
    QTest::newRow("long name") << "Old" << QString(300, QLatin1Char('n')) << QString(100, QLatin1Char('n')) + "...";
}

void TestPresetStorage::renameRefusesBadNames()
{
    // Refusals show one message (none for an empty name) and change no file.
    QFETCH(QString, oldName);
    QFETCH(QString, newName);
    QFETCH(QString, shown);
    const QByteArray text = presetText("{R}", "Old", {{"PresetType", "ColorPreset"}});
    QVERIFY(QovTest::writeFile(m_presetDir + "Old.preset", text));
    QVERIFY(!CPresetUtils::renamePreset("{R}", oldName, newName));
    if (shown.isEmpty())
        QCOMPARE(m_messages.take(), QStringList());
    else
        QCOMPARE(m_messages.take(),
                 QStringList{
                     QStringLiteral("warning: Can't create file with name %1. Try to use another name.").arg(shown)});
    // Comparing the bytes shows that the file was not even rewritten with equal content.
    QCOMPARE(QovTest::readFile(m_presetDir + "Old.preset"), text);
    QCOMPARE(CPresetUtils::presetFilesInDir(m_presetDir, false), QStringList{"Old.preset"});
    // "../Escaped" would land one level above the preset folder, where the listing just checked
    // cannot see it.
    QVERIFY(!QFile::exists(QDir(m_presetDir).absoluteFilePath("../Escaped.preset")));
}

void TestPresetStorage::replaceIdAndCopyWithName()
{
    // A new id rewrites the file; the same id leaves it byte for byte.
    const QString path = m_presetDir + "Id.preset";
    const QByteArray text = presetText("{OLD}", "Id", {{"PresetType", "ColorPreset"}});
    QVERIFY(QovTest::writeFile(path, text));
    // False here means that nothing had to change; a missing file below gives false as well.
    QVERIFY(!CPresetUtils::replacePresetIdInFile(path, "{OLD}"));
    QCOMPARE(QovTest::readFile(path), text);
    QVERIFY(CPresetUtils::replacePresetIdInFile(path, "{NEW}"));
    const FilmItem item = CPresetUtils::customPreset(path);
    QCOMPARE(item.id, QStringLiteral("{NEW}"));
    // Replacing the id also renews the preset's date, so the marker from presetText() is gone.
    QVERIFY(item.attributes.value("date") != QLatin1String("1700000000000"));
    QVERIFY(!CPresetUtils::replacePresetIdInFile(m_presetDir + "missing.preset", "{NEW}"));

    // Copies under another name land in the temporary folder.
    QVERIFY(CPresetUtils::copyPresetWithName(path, "Id").isEmpty());
    const QString copy = CPresetUtils::copyPresetWithName(path, "Renamed");
    QVERIFY(!copy.isEmpty());
    // Both sides go through QFileInfo, so a trailing or doubled separator makes no difference.
    QCOMPARE(QFileInfo(copy).absolutePath(), QFileInfo(QDir::tempPath() + "/x").absolutePath());
    QCOMPARE(CPresetUtils::presetNameFromFile(copy), QStringLiteral("Renamed"));
    QCOMPARE(CPresetUtils::presetNameFromFile(path), QStringLiteral("Id"));
    // init() does not clear the temporary folder, so the test removes its copy itself.
    QVERIFY(QFile::remove(copy));
}

void TestPresetStorage::exportPathsStayInTheFolder()
{
    // Clashes add the id; names and ids that are no plain file name give no path.
    const QString folder = QDir::homePath() + "/export/";
    // This folder is not among those that init() empties. The next check needs it to hold no
    // Portrait.preset.
    QVERIFY(QDir().mkpath(folder));
    QCOMPARE(CPresetUtils::exportPresetFilePath(folder, "Portrait", "X"), folder + "Portrait.preset");
    QVERIFY(QovTest::writeFile(folder + "Portrait.preset", "x"));
    // The id enters the file name only when the plain name is taken.
    QCOMPARE(CPresetUtils::exportPresetFilePath(folder, "Portrait", "X"), folder + "Portrait_X.preset");
    QVERIFY(CPresetUtils::exportPresetFilePath(folder, "../../evil", "X").isEmpty());
    QVERIFY(CPresetUtils::exportPresetFilePath(folder, "sub/evil", "X").isEmpty());
    // Portrait.preset exists by now, so the id would become part of the path. That is why its
    // separators matter here and it is refused.
    QVERIFY(CPresetUtils::exportPresetFilePath(folder, "Portrait", "/../../x").isEmpty());
}

void TestPresetStorage::backupKeepsTheFirstCopy()
{
    // The base name before the first dot; a second backup leaves the first.
    const QString source = m_presetDir + "Old.Look.preset";
    // The name has two dots, and the backup keeps just the part before the first:
    // "Old.Look.preset" becomes "Old.preset" in the LegacyPresets folder.
    QVERIFY(QovTest::writeFile(source, "first"));
    // The source is made writable for everyone to show that the backup does not take over these
    // permissions.
    QFile::setPermissions(source, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther
                                      | QFileDevice::WriteOther);
    CPresetUtils::backupPresetFile(source);
    const QString backup = m_presetDir + "LegacyPresets/Old.preset";
    QCOMPARE(QovTest::readFile(backup), QByteArray("first"));
    QVERIFY(!isWorldWritable(backup));
    // The source changes between the two backups, so an overwritten backup would show as "second".
    QVERIFY(QovTest::writeFile(source, "second"));
    CPresetUtils::backupPresetFile(source);
    QCOMPARE(QovTest::readFile(backup), QByteArray("first"));
}

void TestPresetStorage::writtenFilesAreNotWorldWritable()
{
    // Rewriting a world-writable preset leaves it owner-writable only.
    const QString path = m_presetDir + "Open.preset";
    QVERIFY(QovTest::writeFile(path, "old"));
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther
                                    | QFileDevice::WriteOther);
    QVERIFY(CPresetUtils::writePresetFile(path, "new"));
    QCOMPARE(QovTest::readFile(path), QByteArray("new"));
    QVERIFY(!isWorldWritable(path));
    QVERIFY(!(QFile::permissions(path) & QFileDevice::WriteGroup));
    // A path that cannot be written fails and leaves what is there.
    QVERIFY(!CPresetUtils::writePresetFile(m_presetDir + "missing/x.preset", "new"));
    // A failed write must not create the missing folder on the way.
    QVERIFY(!QFile::exists(m_presetDir + "missing"));
    // A write that runs out of room fails and keeps the old content.
    bool written = true;
    {
        // Limits files to 64 bytes for this block only, so the 4096 bytes below cannot be written
        // in full.
        const QovTest::CFileSizeLimit fullDisk(64);
        // Without an active limit the write would succeed and the test would prove nothing.
        QVERIFY(fullDisk.isActive());
        // The result is stored and checked after the block, when the limit no longer affects
        // reading back or reporting.
        written = CPresetUtils::writePresetFile(path, QByteArray(4096, 'x'));
    }
    QVERIFY(!written);
    QCOMPARE(QovTest::readFile(path), QByteArray("new"));
    // Hidden files are listed too, so a temporary file left behind by the failed write would be
    // noticed.
    QCOMPARE(QDir(m_presetDir).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Open.preset")});
}

// The class uses Q_OBJECT inside a .cpp file, so the moc output has to be included here, after the
// class definition, for the slots to be found.
QOV_TEST_MAIN(TestPresetStorage)
#include "tst_presetStorage.moc"
