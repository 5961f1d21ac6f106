/*
 * Feeds preset XML to the readers and checks what comes out: headers, tags, parameters, identity
 * cards and catalogue items. Text or a file path goes into CPresetsBaseReader or CFilmsReader, the
 * recorders and collectors take the results, and the tests compare them with expected values. The
 * language and the card receiver are set up once before the first test and stay in force for the
 * whole run, so the expected localized names and cards are the French ones. The later tests read
 * the installed catalogue and check it against the engine's parameter table, the parameter cache
 * and a second thread.
 */
#include <qovTestSupport.h>

#include <vqPresets/filmTags.h>
#include <vqPresets/filmsReader.h>
#include <vqPresets/presetController.h>
#include <vqPresets/presetEnvironment.h>
#include <vqPresets/presetsBaseReader.h>

#include <QovParameterTable/parameterTable.h>
#include <Qov/Value.h>

#include <QCoreApplication>
#include <QSet>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <atomic>
#include <thread>

namespace {

// Keeps everything the reader delivers.
class CRecorder : public CPresetsBaseReader::IReaderCallback
{
public:
    // The two flags keep a null pointer apart from an empty header or map, which would look the
    // same once copied.
    struct Delivery
    {
        bool hadHeader = false;
        bool hadParams = false;
        PresetHeader header;
        StringsMap params;
    };

    // With m_acceptAll set even a preset without id is taken; otherwise the inherited rule
    // decides, and that one refuses an empty id.
    bool accept(const QString& id) override { return m_acceptAll || PresetReaderCallback::accept(id); }
    bool stop() override { return m_stopAfter >= 0 && deliveries.size() >= m_stopAfter; }
    // Copies by value whatever the pointers lead to, so a delivery can be examined after
    // readPresets has returned. Either pointer may be null, depending on the options of the read.
    void presetReaded(int, PresetHeader* header, StringsMap* params) override
    {
        Delivery delivery;
        delivery.hadHeader = header != nullptr;
        delivery.hadParams = params != nullptr;
        if (header)
            delivery.header = *header;
        if (params)
            delivery.params = *params;
        deliveries.append(delivery);
    }

    QList<Delivery> deliveries;
    bool m_acceptAll = false;
    int m_stopAfter = -1;
};

// Records the identity cards the readers hand on.
class CInfoRecorder : public PresetEnvironment::IPresetInfoReceiver
{
public:
    // The name, which is the second argument, is dropped; the tests compare id, card and custom
    // mark.
    void addPresetInfo(const QString& id, const QString&, const PresetIdCard& card, bool isCustom) override
    {
        added.append({id, card, isCustom});
    }
    void updatePresetInfo(const QString&, const QString&, const PresetIdCard&) override {}

    struct Entry
    {
        QString id;
        PresetIdCard card;
        bool isCustom;
    };
    QList<Entry> added;
};

// Preset {A} holds the edge cases: five attributes, a card, Grain given twice, a Param with an
// empty name, one Param nested in an unknown element, and a B&W tag that contradicts its
// ColorPreset type. Preset {B} has neither tags nor card, so counts of cards and of presets
// differ. Several tests depend on these exact contents.
const char kTwoPresets[] = R"(<?xml version="1.0" encoding="UTF-8" ?><!DOCTYPE Qov_Preset>
<Presets>
<Preset id="{A}" name="First" type="Custom" version="6" date="1700000000000">
<Tags><Tag name="Custom"/><Tag name="B&amp;W"/></Tags>
<IDCard date="2026-12-15T14:07:26Z" creator="Ann"><![CDATA[Warm look]]></IDCard>
<Param name="PresetType" value="ColorPreset"/>
<Param name="Grain" value="0.5"/>
<Param name="Grain" value="0.75"/>
<Param name="" value="ignored"/>
<Unknown><Param name="Inside" value="1"/></Unknown>
</Preset>
<Preset id="{B}" name="Second" type="Custom" version="6">
<Param name="PresetType" value="BWPreset"/>
</Preset>
</Presets>)";

// Whether the engine's parameter table takes `value` under `key`.
bool engineAccepts(const std::string& key, const Qov::Value& value, QString& why)
{
    // The text in why is written just before a refusal, so a caller should read it only after a
    // false result.
    const Qov::CParameterRow* tableRow = Qov::findParameter(key);
    if (!tableRow) {
        why = QStringLiteral("unknown key");
        return false;
    }
    Qov::ValueType expected = Qov::ValueType::kInvalid;
    // Translates the table's type into the value type that must be found. Array and DictionaryList
    // both map to kValueArray, which is why the element check further down has to look at the
    // table's type again.
    switch (tableRow->type) {
    case Qov::EParameterType::Bool:
        expected = Qov::ValueType::kBool;
        break;
    case Qov::EParameterType::Int:
        expected = Qov::ValueType::kInt;
        break;
    case Qov::EParameterType::Double:
        expected = Qov::ValueType::kDouble;
        break;
    case Qov::EParameterType::String:
        expected = Qov::ValueType::kString;
        break;
    case Qov::EParameterType::Array:
        expected = Qov::ValueType::kValueArray;
        break;
    case Qov::EParameterType::Dictionary:
        expected = Qov::ValueType::kDictionary;
        break;
    case Qov::EParameterType::DictionaryList:
        expected = Qov::ValueType::kValueArray;
        break;
    // The table states no type here, so the value is taken as it is, without the type, range or
    // element checks below.
    case Qov::EParameterType::Unknown:
        return true;
    }
    // The match is exact and nothing is promoted: an integer 1 under a key the table lists as
    // Double is refused.
    if (value.Type() != expected) {
        why = QStringLiteral("type %1, table wants %2").arg(int(value.Type())).arg(int(expected));
        return false;
    }
    // Ranges are applied to numbers alone. Integers are compared as doubles too, so one isInRange
    // call serves both kinds.
    if (tableRow->hasRange() && (expected == Qov::ValueType::kInt || expected == Qov::ValueType::kDouble)
        && !tableRow->isInRange(value.AsDouble())) {
        why = QStringLiteral("%1 out of range").arg(value.AsDouble());
        return false;
    }
    // Elements may mix integers and doubles, and an empty array passes. A DictionaryList is left
    // out because its elements are not meant to be numbers.
    if (expected == Qov::ValueType::kValueArray && tableRow->type == Qov::EParameterType::Array) {
        for (const Qov::Value& element : value.AsValueArray()) {
            if (element.Type() != Qov::ValueType::kDouble && element.Type() != Qov::ValueType::kInt) {
                why = QStringLiteral("array of non-numbers");
                return false;
            }
        }
    }
    return true;
}

} // namespace

// Qt Test runs the private slots in the order of declaration: initTestCase once at the start,
// cleanup after each test function and each data row. A slot ending in _data fills the table of
// rows for the test of the same name.
class TestPresetReaders : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void readsEveryPresetWithHeaderAndParams();
    void optionsSelectWhatIsBuilt();
    void requestedIdStopsAfterThatPreset();
    void presetsWithoutIdAreNotDelivered();
    void brokenTextFailsCleanly_data();
    void brokenTextFailsCleanly();
    void unknownVersionIsReadAsGiven();
    void userPresetTagsFollowPresetType_data();
    void userPresetTagsFollowPresetType();
    void identityCardsPickTheLanguageCard_data();
    void identityCardsPickTheLanguageCard();
    void identityCardsReachTheInfoReceiver();
    void filmTagsTable();
    void photoshopModeTurnsFramingOutsideOff();

    void catalogueItemsTakeTypeAndLocalizedName();
    void userPresetReloadsFromItsFile_data();
    void userPresetReloadsFromItsFile();
    void catalogueLoadsEveryPresetAcceptedByTheEngine();
    void catalogueCacheKeepsTheLast150();
    void findPresetParamsInFileAndCatalogue();
    void catalogueReadAndLookedUpAtOnce();

private:
    // One directory serves the whole run and is removed with the object. Tests keep apart by using
    // different file names; the rows of one test overwrite the same file.
    QTemporaryDir m_dir;
    // Registered by address in initTestCase, so a read in one of the tests can add to it, not just
    // the read in the identity card test.
    CInfoRecorder m_info;
};

void TestPresetReaders::initTestCase()
{
    // A failure here makes Qt Test skip the test functions, which would otherwise write to a
    // directory that does not exist.
    QVERIFY(m_dir.isValid());
    // French, to see localized names and the French identity card picked.
    PresetEnvironment::setLanguageAbbreviation(QStringLiteral("fr"));
    PresetEnvironment::setPresetInfoReceiver(&m_info);
}

void TestPresetReaders::cleanup()
{
    // Without this, cards announced in one test would be counted in the next;
    // identityCardsReachTheInfoReceiver expects exactly one entry.
    m_info.added.clear();
}

void TestPresetReaders::readsEveryPresetWithHeaderAndParams()
{
    // Two presets with tags, a card, repeated and nameless Params, unknown elements.
    CRecorder recorder;
    QCOMPARE(
        CPresetsBaseReader::readPresets(ReadPresetHeader | ReadPresetParams, QString::fromUtf8(kTwoPresets), &recorder),
        2);
    QCOMPARE(recorder.deliveries.size(), 2);
    const CRecorder::Delivery& first = recorder.deliveries.at(0);
    // At this level id, name and type are still among the attributes, five with version and date.
    // CFilmsReader later moves the first three into fields of the item.
    QCOMPARE(first.header.attributes.value("id"), QStringLiteral("{A}"));
    QCOMPARE(first.header.attributes.value("date"), QStringLiteral("1700000000000"));
    QCOMPARE(first.header.attributes.size(), 5);
    // The later Param wins: 0.5 is stored first and 0.75 replaces it.
    QCOMPARE(first.params.value("Grain"), QStringLiteral("0.75"));
    QVERIFY(!first.params.contains(QString()));
    // A Param inside an unknown element is still a Param of the preset.
    QCOMPARE(first.params.value("Inside"), QStringLiteral("1"));
    QCOMPARE(recorder.deliveries.at(1).params.value("PresetType"), QStringLiteral("BWPreset"));
}

void TestPresetReaders::optionsSelectWhatIsBuilt()
{
    // Options 2 alone give no header; options 0 deliver nothing.
    CRecorder paramsOnly;
    // The options choose what is passed on, not which presets count, so the result is 2 here and
    // with the header alone.
    QCOMPARE(CPresetsBaseReader::readPresets(ReadPresetParams, QString::fromUtf8(kTwoPresets), &paramsOnly), 2);
    QVERIFY(!paramsOnly.deliveries.at(0).hadHeader);
    QVERIFY(paramsOnly.deliveries.at(0).hadParams);

    CRecorder headerOnly;
    QCOMPARE(CPresetsBaseReader::readPresets(ReadPresetHeader, QString::fromUtf8(kTwoPresets), &headerOnly), 2);
    // The parameters stay undelivered although the tag check below shows that PresetType had its
    // effect: B&W in the text comes out as Color.
    QVERIFY(!headerOnly.deliveries.at(0).hadParams);
    // The tags of a user preset are corrected from its parameters even so.
    QCOMPARE(headerOnly.deliveries.at(0).header.tags, (QStringList{"Custom", "Color"}));

    CRecorder none;
    QCOMPARE(CPresetsBaseReader::readPresets(0, QString::fromUtf8(kTwoPresets), &none), 0);
    // Empty text and a null callback are both answered with 0, so a caller need not test for them
    // first.
    QCOMPARE(CPresetsBaseReader::readPresets(ReadPresetParams, QString(), &none), 0);
    QCOMPARE(CPresetsBaseReader::readPresets(ReadPresetParams, QString::fromUtf8(kTwoPresets), nullptr), 0);
}

void TestPresetReaders::requestedIdStopsAfterThatPreset()
{
    // A requested id delivers that preset only; an absent id delivers nothing.
    const QString xml = QString::fromUtf8(kTwoPresets) + QStringLiteral("<Preset id=\"{B}\" name=\"Again\"/>");
    CRecorder recorder;
    // The text ends with a second {B} named "Again", placed after the closing root tag. A count of
    // 1 and the name "Second" show that reading ends at the first match and does not get as far as
    // the duplicate.
    QCOMPARE(CPresetsBaseReader::readPresets(ReadPresetHeader, xml, &recorder, QStringLiteral("{B}")), 1);
    QCOMPARE(recorder.deliveries.at(0).header.attributes.value("name"), QStringLiteral("Second"));
    CRecorder missing;
    // Ids are compared with case, so "{b}" does not find "{B}". The read then runs through the
    // whole text, including the extra element after the root, and still delivers nothing.
    QCOMPARE(CPresetsBaseReader::readPresets(ReadPresetHeader, xml, &missing, QStringLiteral("{b}")), 0);
}

void TestPresetReaders::presetsWithoutIdAreNotDelivered()
{
    // The default accept refuses a preset without id; a callback may take it.
    const QString xml =
        QStringLiteral("<Presets><Preset name=\"NoId\"><Param name=\"A\" value=\"1\"/></Preset></Presets>");
    CRecorder standard;
    QCOMPARE(CPresetsBaseReader::readPresets(ReadPresetParams, xml, &standard), 0);
    CRecorder all;
    // Same text, different callback: the decision about a missing id lies in accept, not in the
    // parser.
    all.m_acceptAll = true;
    QCOMPARE(CPresetsBaseReader::readPresets(ReadPresetParams, xml, &all), 1);
    QCOMPARE(all.deliveries.at(0).params.value("A"), QStringLiteral("1"));
}

void TestPresetReaders::brokenTextFailsCleanly_data()
{
    // The delivered column is the expected number of callbacks. An empty lastParams means that the
    // parameters of the last delivery are not compared, not that they must be empty.
    QTest::addColumn<QString>("xml");
    QTest::addColumn<int>("delivered");
    QTest::addColumn<QStringList>("lastParams");

    // The preset is delivered although its end tag never comes. X was complete and is kept; Y
    // breaks off inside the tag and is lost.
    QTest::newRow("truncated inside a preset")
        << QStringLiteral("<Presets><Preset id=\"a\"><Param name=\"X\" value=\"1\"/><Param name=\"Y\" va") << 1
        << QStringList{"X"};
    // Here "b" counts as well, since its start tag was read before the wrong end tag stopped the
    // parser; "c" comes after the error and is not reached. Hence 2 and not 1 or 3.
    QTest::newRow("error after a whole preset")
        << QStringLiteral("<Presets><Preset id=\"a\"><Param name=\"X\" value=\"1\"/></Preset><Preset id=\"b\"></Wrong>"
                          "<Preset id=\"c\"/></Presets>")
        << 2 << QStringList();
    QTest::newRow("not XML") << QStringLiteral("just some text, no element") << 0 << QStringList();
    // Each byte becomes one character, so the control characters reach the parser unchanged.
    QTest::newRow("binary junk") << QString::fromLatin1(QByteArray("\x01\x02<\xff\xfe>", 6)) << 0 << QStringList();
    QTest::newRow("no Preset element") << QStringLiteral("<Presets><Other id=\"a\"/></Presets>") << 0 << QStringList();
    // The quote never closes, so the start tag is never complete. Unlike the truncated row above
    // there is no preset to deliver, and the count is 0.
    QTest::newRow("unclosed attribute quote")
        << QStringLiteral("<Presets><Preset id=\"a></Presets>") << 0 << QStringList();
}

void TestPresetReaders::brokenTextFailsCleanly()
{
    // Malformed or truncated text ends the read; what came before stays delivered.
    QFETCH(QString, xml);
    QFETCH(int, delivered);
    QFETCH(QStringList, lastParams);
    CRecorder recorder;
    // The returned count and the number of callbacks must agree even when the parser stops on an
    // error.
    QCOMPARE(CPresetsBaseReader::readPresets(ReadPresetHeader | ReadPresetParams, xml, &recorder), delivered);
    QCOMPARE(recorder.deliveries.size(), delivered);
    if (!lastParams.isEmpty())
        QCOMPARE(recorder.deliveries.last().params.keys(), lastParams);
    // The catalogue-facing reader gives no item and no parameters for such text.
    const QString path = m_dir.filePath(QStringLiteral("broken.preset"));
    QVERIFY(QovTest::writeFile(path, xml.toUtf8()));
    // The stale entry shows that a failed lookup empties the map, so a caller cannot go on with
    // the parameters of an earlier preset. The id "zzz" occurs in none of the rows.
    StringsMap params{{"stale", "1"}};
    const bool found = CFilmsReader::findPresetParams(QStringLiteral("zzz"), params, path);
    QVERIFY(!found);
    QVERIFY(params.isEmpty());
}

void TestPresetReaders::unknownVersionIsReadAsGiven()
{
    // A version this program does not know is delivered as it stands.
    const QString xml = QStringLiteral("<Presets><Preset id=\"v\" name=\"Future\" type=\"Custom\" version=\"99\">"
                                       "<Param name=\"PresetType\" value=\"ColorPreset\"/></Preset></Presets>");
    QCOMPARE(CFilmsReader::presetVersion(xml), QStringLiteral("99"));
    // No preset at all, a preset without a version and text cut inside a tag all give an empty
    // string, so an empty result does not tell these cases apart.
    QCOMPARE(CFilmsReader::presetVersion(QStringLiteral("<Presets/>")), QString());
    QCOMPARE(CFilmsReader::presetVersion(QStringLiteral("<Preset id=\"x\"/>")), QString());
    QCOMPARE(CFilmsReader::presetVersion(QStringLiteral("<Presets><Pres")), QString());
    const QString path = m_dir.filePath(QStringLiteral("future.preset"));
    QVERIFY(QovTest::writeFile(path, xml.toUtf8()));
    // The unknown version does not keep the preset from becoming an item; it travels along in the
    // attributes.
    const FilmItem item = CFilmsReader(path).readFilmItem(QStringLiteral("v"));
    QCOMPARE(item.type, int(FilmItem::Custom));
    QCOMPARE(item.attributes.value("version"), QStringLiteral("99"));
}

void TestPresetReaders::userPresetTagsFollowPresetType_data()
{
    // The tags are joined by commas and already escaped, since the test pastes them into XML. The
    // expected list holds the decoded form, B&W instead of B&amp;W.
    QTest::addColumn<QString>("tags");
    QTest::addColumn<QString>("presetType");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("colour replaces B&W") << "Custom,B&amp;W"
                                         << "ColorPreset" << QStringList{"Custom", "Color"};
    // Both Color tags go and a single B&W is left in their place.
    QTest::newRow("B&W replaces colour") << "Custom,Color,Color"
                                         << "BWPreset" << QStringList{"Custom", "B&W"};
    // Tags that already agree keep their order: Color stays in front of Custom.
    QTest::newRow("already right") << "Color,Custom"
                                   << "ColorPreset" << QStringList{"Color", "Custom"};
    // An empty presetType makes the test leave the Param out altogether, and the tags then stay as
    // written.
    QTest::newRow("no PresetType") << "Custom,B&amp;W"
                                   << "" << QStringList{"Custom", "B&W"};
    QTest::newRow("unknown PresetType") << "Custom,B&amp;W"
                                        << "Sepia" << QStringList{"Custom", "B&W"};
    // Differs from the first row only in having Film instead of Custom. The generated preset has
    // no type attribute, so it is the Custom tag that marks a user preset for this correction.
    QTest::newRow("not a user preset") << "Film,B&amp;W"
                                       << "ColorPreset" << QStringList{"Film", "B&W"};
}

void TestPresetReaders::userPresetTagsFollowPresetType()
{
    // The colour tag of a user preset is made to agree with "PresetType".
    QFETCH(QString, tags);
    QFETCH(QString, presetType);
    QFETCH(QStringList, expected);
    QString xml = QStringLiteral("<Presets><Preset id=\"t\"><Tags>");
    for (const QString& tag : tags.split(QLatin1Char(',')))
        xml += QStringLiteral("<Tag name=\"%1\"/>").arg(tag);
    xml += QStringLiteral("</Tags>");
    if (!presetType.isEmpty())
        xml += QStringLiteral("<Param name=\"PresetType\" value=\"%1\"/>").arg(presetType);
    xml += QStringLiteral("</Preset></Presets>");
    CRecorder recorder;
    // Only the header is requested, so each row also covers the correction in a read that does not
    // deliver parameters.
    QCOMPARE(CPresetsBaseReader::readPresets(ReadPresetHeader, xml, &recorder), 1);
    QCOMPARE(recorder.deliveries.at(0).header.tags, expected);
}

void TestPresetReaders::identityCardsPickTheLanguageCard_data()
{
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("creator");
    QTest::addColumn<QString>("description");
    QTest::addColumn<bool>("dated");

    QTest::newRow("general") << R"(<IDCard date="2026-12-15T14:07:26Z" creator="Ann"><![CDATA[Warm]]></IDCard>)"
                             << "Ann"
                             << "Warm" << true;
    // The language card replaces the general one as a whole. Its missing date is not filled in
    // from the outer card, so the result has no valid date although the outer card has one.
    QTest::newRow("French card complete")
        << R"(<IDCard date="2026-12-15T14:07:26Z" creator="Ann"><![CDATA[Warm]]><IDCardFr creator="Anne"><![CDATA[Chaud]]></IDCardFr></IDCard>)"
        << "Anne"
        << "Chaud" << false;
    // Creator alone does not make a card complete, so both fields come from the general card; the
    // two are not mixed into "Anne" with "Warm".
    QTest::newRow("French card without description")
        << R"(<IDCard creator="Ann"><![CDATA[Warm]]><IDCardFr creator="Anne"></IDCardFr></IDCard>)"
        << "Ann"
        << "Warm" << false;
    // The language is French for the whole run, so a complete card in another language changes
    // nothing.
    QTest::newRow("German card ignored")
        << R"(<IDCard creator="Ann"><![CDATA[Warm]]><IDCardDe creator="Anna"><![CDATA[Warm]]></IDCardDe></IDCard>)"
        << "Ann"
        << "Warm" << false;
    // The line break between the start tag and the CDATA leaves the description empty, while the
    // creator, being an attribute, is still read.
    QTest::newRow("CDATA after a line break") << "<IDCard creator=\"Ann\">\n<![CDATA[Warm]]></IDCard>"
                                              << "Ann"
                                              << "" << false;
    QTest::newRow("empty element") << "<IDCard/>"
                                   << ""
                                   << "" << false;
}

void TestPresetReaders::identityCardsPickTheLanguageCard()
{
    // readIdCard returns the language card only when it is complete.
    QFETCH(QString, card);
    QFETCH(QString, creator);
    QFETCH(QString, description);
    QFETCH(bool, dated);
    QXmlStreamReader reader(card);
    // readIdCard is called with the reader standing on the IDCard start element, so the loop
    // advances to it first. The atEnd test keeps the loop finite if there is none.
    while (!reader.atEnd() && !(reader.isStartElement() && reader.name() == QLatin1String("IDCard")))
        reader.readNext();
    const PresetIdCard result = readIdCard(reader);
    QCOMPARE(result.creator, creator);
    QCOMPARE(result.description, description);
    QCOMPARE(result.date.isValid(), dated);
    if (dated)
        QCOMPARE(result.date, QDateTime(QDate(2026, 12, 15), QTime(14, 7, 26), Qt::UTC));
    // Tags are not part of the card's XML; the preset reader adds them before it hands the card
    // on, as the next test shows.
    QVERIFY(result.tags.isEmpty());
}

void TestPresetReaders::identityCardsReachTheInfoReceiver()
{
    // Each accepted preset with a card is announced with its tags and custom mark.
    CRecorder recorder;
    CPresetsBaseReader::readPresets(ReadPresetParams, QString::fromUtf8(kTwoPresets), &recorder);
    // Two presets are read but only {A} has a card, so {B} is not announced.
    QCOMPARE(m_info.added.size(), 1);
    QCOMPARE(m_info.added.at(0).id, QStringLiteral("{A}"));
    QCOMPARE(m_info.added.at(0).card.creator, QStringLiteral("Ann"));
    // The card carries the tags as written in the text, with B&W, although PresetType is
    // ColorPreset. The correction to Color seen in delivered headers does not show here.
    QCOMPARE(m_info.added.at(0).card.tags, (QStringList{"Custom", "B&W"}));
    QVERIFY(m_info.added.at(0).isCustom);
}

void TestPresetReaders::filmTagsTable()
{
    // Keys by index; without a translation both strings are the key.
    QCOMPARE(FilmTags::translatedName(5).first, QStringLiteral("B&W"));
    QCOMPARE(FilmTags::translatedName(14).first, QStringLiteral("TimeMachine"));
    QCOMPARE(FilmTags::translatedName(3).first, QStringLiteral("Custom"));
    // No translation is loaded in this test, so the second string falls back to the key for each
    // index.
    for (int i = 0; i < FilmTags::Count; ++i)
        QCOMPARE(FilmTags::translatedName(i).second, FilmTags::translatedName(i).first);
    QVERIFY(FilmTags::translatedName(15).first.isEmpty());
}

void TestPresetReaders::photoshopModeTurnsFramingOutsideOff()
{
    // Inside the photo-editing host a frame never lies outside the picture.
    const QString xml = QStringLiteral(
        "<Presets><Preset id=\"f\"><Param name=\"FramingOutside\" value=\"true\"/></Preset>"
        "<Preset id=\"g\"><Param name=\"A\" value=\"1\"/></Preset></Presets>");
    PresetEnvironment::setPhotoshopMode(true);
    CRecorder host;
    CPresetsBaseReader::readPresets(ReadPresetParams, xml, &host);
    // Switched off before the first check because a failing QCOMPARE returns from the function at
    // once, and the global mode would then stay on for the tests that follow.
    PresetEnvironment::setPhotoshopMode(false);
    QCOMPARE(host.deliveries.at(0).params.value("FramingOutside"), QStringLiteral("false"));
    // An existing parameter is overwritten, but the mode does not add one to a preset that lacks
    // it.
    QVERIFY(!host.deliveries.at(1).params.contains("FramingOutside"));
    CRecorder standalone;
    CPresetsBaseReader::readPresets(ReadPresetParams, xml, &standalone);
    QCOMPARE(standalone.deliveries.at(0).params.value("FramingOutside"), QStringLiteral("true"));
}

void TestPresetReaders::catalogueItemsTakeTypeAndLocalizedName()
{
    // Type names compare without case; the localized name leaves the attributes.
    const QByteArray xml = R"(<Presets>
<Preset id="b1" name="Built" type="buildin" name_en="Built EN" name_fr="Construit" expert="false" version="6"><Param name="A" value="1"/></Preset>
<Preset id="d1" name="Des" type="DESIGNER"/>
<Preset id="f1" name="Film" type="Film"/>
<Preset id="c1" name="Mine" type="Custom"/>
<Preset id="n1" name="Untyped"/>
</Presets>)";
    const QString path = m_dir.filePath(QStringLiteral("items.xml"));
    QVERIFY(QovTest::writeFile(path, xml));
    StandardFilmItemsCollector collector;
    CFilmsReader(path).read(&collector);
    // Five presets give three items: b1, d1 and c1. The type "Film" is not a known type and n1 has
    // no type, so both are passed over.
    QCOMPARE(collector.items().size(), 3);
    const FilmItem& built = collector.items().at(0);
    QCOMPARE(built.type, int(FilmItem::BuiltIn));
    // What path holds depends on the type: the localized name for a built-in film, nothing for the
    // designer preset, and the file for a custom one.
    QCOMPARE(built.path, QStringLiteral("Construit"));
    // Only the name in the current language is taken out; names in other languages stay among the
    // attributes.
    QCOMPARE(built.attributes.value("name_en"), QStringLiteral("Built EN"));
    for (const char* gone : {"name_fr", "id", "name", "type"})
        QVERIFY2(!built.attributes.contains(QLatin1String(gone)), gone);
    QCOMPARE(collector.items().at(1).type, int(FilmItem::Designer));
    QVERIFY(collector.items().at(1).path.isEmpty());
    QCOMPARE(collector.items().at(2).path, path);

    // The text variant takes the reader's first path for custom items.
    StandardFilmItemsCollector fromText;
    // The text is parsed directly and the path is merely recorded in the item, so no file needs to
    // exist there. The id limits the result to one item.
    CFilmsReader(QStringLiteral("/some/where.preset")).read(QString::fromUtf8(xml), &fromText, QStringLiteral("c1"));
    QCOMPARE(fromText.items().size(), 1);
    QCOMPARE(fromText.items().at(0).path, QStringLiteral("/some/where.preset"));
    // No item for a type-less preset.
    QVERIFY(CFilmsReader(path).readFilmItem(QStringLiteral("n1")).isEmpty());
}

void TestPresetReaders::userPresetReloadsFromItsFile_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("tags");
    QTest::addColumn<bool>("reloaded");
    // The mark is in lower case on purpose. After a reload it is expected as "Favorite" behind the
    // file's own tags, so it is recognised regardless of case and written back in one fixed
    // spelling.
    const QStringList old{QStringLiteral("favorite"), QStringLiteral("Custom")};
    // The file's name and tags; a favourite mark the file lacks stays, and
    // the thumbnail flags are cleared.
    QTest::newRow("user preset") << int(FilmItem::Custom) << "{mine}" << "Renamed"
                                 << QStringList{"Custom", "Color", "Favorite"} << true;
    // In this row and the two after it nothing may change: either the id is not in the file, or
    // the type is not Custom even though the id is there.
    QTest::newRow("not in its file any more") << int(FilmItem::Custom) << "{gone}" << "Old name" << old << false;
    QTest::newRow("catalogue film") << int(FilmItem::BuiltIn) << "{mine}" << "Old name" << old << false;
    QTest::newRow("designer preset") << int(FilmItem::Designer) << "{mine}" << "Old name" << old << false;
}

// An entry reads itself again from its file only when it is a user preset
// that the file still holds.
void TestPresetReaders::userPresetReloadsFromItsFile()
{
    QFETCH(int, type);
    QFETCH(QString, id);
    QFETCH(QString, name);
    QFETCH(QStringList, tags);
    QFETCH(bool, reloaded);
    const QString path = m_dir.filePath(QStringLiteral("reloaded.preset"));
    QVERIFY(QovTest::writeFile(path, R"(<?xml version="1.0" encoding="UTF-8" ?><!DOCTYPE Qov_Preset>
<Presets><Preset id="{mine}" name="Renamed" type="Custom" version="6" date="1700000000000">
<Tags><Tag name="Custom"/><Tag name="Color"/></Tags><Param name="Grain" value="0.5"/></Preset></Presets>
)"));
    FilmItem item(type, QStringLiteral("Old name"), id, {QStringLiteral("favorite"), QStringLiteral("Custom")}, path);
    // Both flags start as true so that clearing them can be seen; a reload must set them to false,
    // and an entry that is left alone must keep them.
    item.imageQueried = true;
    item.thumbnailReady = true;
    item.updateIfCustom();
    QCOMPARE(item.name, name);
    QCOMPARE(item.tags, tags);
    QCOMPARE(item.type, type);
    QCOMPARE(item.path, path);
    QCOMPARE(item.imageQueried, !reloaded);
    QCOMPARE(item.thumbnailReady, !reloaded);
    // The item is built without attributes, so a date can only have come from the file.
    QCOMPARE(item.attributes.value(QStringLiteral("date")), reloaded ? QStringLiteral("1700000000000") : QString());
}

void TestPresetReaders::catalogueLoadsEveryPresetAcceptedByTheEngine()
{
    // Every catalogue preset becomes a dictionary of keys and types the engine takes.
    const QString xml = QovTest::readTextFile(CFilmsReader::defaultPresetsPath());
    // The blank after the name keeps the root element <Presets> out of the count. Counting in the
    // raw text gives a figure that does not depend on the parser under test.
    const int elements = int(xml.count(QStringLiteral("<Preset ")));
    // Guards the loops below, which would pass without checking anything if the file were missing
    // or empty.
    QVERIFY2(elements > 250, qPrintable(QString::number(elements)));

    CRecorder all;
    QCOMPARE(CPresetsBaseReader::readPresets(ReadPresetHeader | ReadPresetParams, xml, &all), elements);

    StandardFilmItemsCollector items;
    // An empty path makes the reader use the installed catalogue.
    CFilmsReader(QString()).read(&items);
    QCOMPARE(items.items().size(), elements - 3); // the three base presets are no items
    QSet<QString> ids;
    for (const FilmItem& item : items.items()) {
        // Lookups and the parameter cache go by id, so a duplicate would make one of the two
        // presets unreachable.
        QVERIFY2(!ids.contains(item.id), qPrintable(item.id));
        ids.insert(item.id);
        QCOMPARE(item.type, int(FilmItem::BuiltIn));
        QVERIFY2(!item.path.isEmpty(), qPrintable(item.id)); // the French name
        // Compares two booleans for difference: an item must have exactly one of the two tags, and
        // having both or neither fails.
        QVERIFY2(item.tags.contains("Color") != item.tags.contains("B&W"), qPrintable(item.id));
    }

    // The catalogue's own form: no cards, no document type, base presets
    // with an id alone, films with every localized name and known tags.
    QVERIFY(!xml.contains(QLatin1String("<IDCard")));
    QVERIFY(!xml.contains(QLatin1String("<!DOCTYPE")));
    QSet<QString> knownTags;
    for (int i = 0; i < FilmTags::Count; ++i)
        knownTags.insert(FilmTags::key(i));
    const QSet<QString> baseIds{"default", "autoCorrection", "noCorrection"};
    QSet<QString> basesSeen;
    for (const CRecorder::Delivery& delivery : std::as_const(all.deliveries)) {
        const StringsMap& attributes = delivery.header.attributes;
        const QString id = attributes.value("id");
        if (baseIds.contains(id)) {
            basesSeen.insert(id);
            // A base preset has no type either, which is why it gives no item and accounts for the
            // three missing from the count above.
            QCOMPARE(attributes.keys(), QStringList{"id"});
            continue;
        }
        for (const char* attribute : {"name", "type", "name_en", "name_fr", "name_de", "name_ja", "name_zh_CN"})
            QVERIFY2(!attributes.value(QLatin1String(attribute)).isEmpty(),
                     qPrintable(id + QLatin1Char(' ') + attribute));
        for (const QString& tag : delivery.header.tags)
            QVERIFY2(knownTags.contains(tag), qPrintable(id + QLatin1Char(' ') + tag));
        // Anything other than ColorPreset, a missing PresetType included, counts as black and
        // white here and must carry the B&W tag.
        const bool colour = delivery.params.value("PresetType") == QLatin1String("ColorPreset");
        QVERIFY2(delivery.header.tags.contains(colour ? "Color" : "B&W"), qPrintable(id));
    }
    // Comparing the sets makes sure that all three base presets were met, since the loop itself
    // would not notice an absent one.
    QCOMPARE(basesSeen, baseIds);

    StringsMap defaults;
    QVERIFY(CFilmsReader::findPresetParams(QStringLiteral("default"), defaults, QString()));
    for (const CRecorder::Delivery& delivery : std::as_const(all.deliveries)) {
        const QString id = delivery.header.attributes.value("id");
        QVERIFY2(delivery.params.contains("PresetType"), qPrintable(id));
        bool isColor = false;
        // Each preset is converted together with the parameters of the "default" preset, and the
        // colour flag comes back through the pointer.
        const Qov::Dictionary dictionary = CPresetDictionary::convertPresetParamsToDictionary(defaults, delivery.params,
                                                                                              &isColor);
        QCOMPARE(isColor, delivery.params.value("PresetType") == QLatin1String("ColorPreset"));
        // Every text became a value: no entry was skipped.
        for (auto it = delivery.params.cbegin(); it != delivery.params.cend(); ++it)
            QVERIFY2(dictionary.GetValueForKey(it.key().toStdString()).IsValid(),
                     qPrintable(id + QLatin1Char(' ') + it.key()));
        // Goes through the finished dictionary rather than the preset's own parameters, so entries
        // from another source are checked against the table too.
        for (const auto& [key, value] : dictionary) {
            QString why;
            QVERIFY2(engineAccepts(key, value, why),
                     qPrintable(QStringLiteral("%1: %2 (%3)").arg(id, QString::fromStdString(key), why)));
        }
    }
}

void TestPresetReaders::catalogueCacheKeepsTheLast150()
{
    // Reading the catalogue into items caches the last 150 built-in parameter maps.
    StandardFilmItemsCollector items;
    CFilmsReader(QString()).read(&items);
    const QList<FilmItem>& all = items.items();
    // With 150 items or fewer nothing would be pushed out, and the checks on the early entry below
    // would mean nothing.
    QVERIFY(all.size() > 150);
    QCOMPARE(CFilmsReader::cachedPresetCount(), 150);
    QVERIFY(CFilmsReader::isPresetCached(all.last().id));
    // The oldest entry still held. With 260 items, for example, this is index 110, and 110 to 259
    // are the 150 that remain, so this line and the one above test both ends.
    QVERIFY(CFilmsReader::isPresetCached(all.at(all.size() - 150).id));
    const QString early = all.first().id;
    QVERIFY(!CFilmsReader::isPresetCached(early));
    // The early one is still found, from the file, and is not cached by that.
    StringsMap params;
    QVERIFY(CFilmsReader::findPresetParams(early, params, QString()));
    QVERIFY(params.contains("PresetType"));
    QVERIFY(!CFilmsReader::isPresetCached(early));
}

void TestPresetReaders::findPresetParamsInFileAndCatalogue()
{
    // Base presets come from the store; a file is read up to its preset.
    StringsMap params{{"stale", "x"}};
    // An empty id is turned away before the map is cleared, unlike an unknown id, which empties it
    // further down.
    QVERIFY(!CFilmsReader::findPresetParams(QString(), params, QString()));
    QCOMPARE(params.value("stale"), QStringLiteral("x")); // untouched for an empty id
    QVERIFY(CFilmsReader::findPresetParams(QStringLiteral("autoCorrection"), params, QString()));
    QVERIFY(!params.isEmpty());
    // The result replaces the content of the map and is not merged into it.
    QVERIFY(!params.contains("stale"));
    QVERIFY(!CFilmsReader::findPresetParams(QStringLiteral("no such preset"), params, QString()));
    QVERIFY(params.isEmpty());

    const QString path = m_dir.filePath(QStringLiteral("two.preset"));
    QVERIFY(QovTest::writeFile(path, QByteArray(kTwoPresets)));
    QVERIFY(CFilmsReader::findPresetParams(QStringLiteral("{B}"), params, path));
    // Equality of the whole map shows that nothing from {A}, which is read on the way to {B}, is
    // left in the result.
    QCOMPARE(params, (StringsMap{{"PresetType", "BWPreset"}}));
    QVERIFY(!CFilmsReader::findPresetParams(QStringLiteral("{B}"), params, m_dir.filePath("missing.preset")));
}

void TestPresetReaders::catalogueReadAndLookedUpAtOnce()
{
    // A worker builds items (filling the cache) while lookups run here.
    StandardFilmItemsCollector reference;
    CFilmsReader(QString()).read(&reference);
    // The expected maps are collected before the worker starts, so they come from undisturbed
    // lookups.
    QHash<QString, StringsMap> expected;
    for (const FilmItem& item : reference.items()) {
        StringsMap params;
        QVERIFY(CFilmsReader::findPresetParams(item.id, params, QString()));
        expected.insert(item.id, params);
    }
    // Written by the worker and read here after the join.
    std::atomic<int> workerItems{0};
    // Each round reads the catalogue again and refills the cache, so the lookups below run while
    // entries are being added and pushed out. The result must be the same whether a preset comes
    // from the cache or from the file.
    std::thread worker([&workerItems] {
        for (int round = 0; round < 3; ++round) {
            StandardFilmItemsCollector collector;
            CFilmsReader(QString()).read(&collector);
            workerItems += int(collector.items().size());
        }
    });
    // Failures are counted instead of checked on the spot: a failing QVERIFY would return while
    // the thread is still joinable, and the destructor of std::thread then ends the whole program.
    int mismatches = 0;
    for (int round = 0; round < 3; ++round) {
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            StringsMap params;
            if (!CFilmsReader::findPresetParams(it.key(), params, QString()) || params != it.value())
                ++mismatches;
        }
    }
    // Has to come before the first check, for the same reason, and it guarantees that all three
    // rounds are in workerItems.
    worker.join();
    QCOMPARE(mismatches, 0);
    QCOMPARE(workerItems.load(), 3 * int(reference.items().size()));
}

// Supplies main for a test without a user interface. The moc include that follows is needed
// because the Q_OBJECT class is declared in a source file and not in a header.
QOV_TEST_GUILESS_MAIN(TestPresetReaders)
#include "tst_presetReaders.moc"
