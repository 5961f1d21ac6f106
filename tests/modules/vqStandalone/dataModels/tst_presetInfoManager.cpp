// The preset information store: reading its file (fixtures written here),
// the language fallback, the built-in descriptions, adding, updating and
// removing user presets (also from a worker thread), and the summary of an
// identity card, whose user texts must never turn into markup.

#include <qovTestSupport.h>

#include <logCapture.h>

#include <dataModels/filmLists.h>
#include <dataModels/presetInfo/presetInfoManager.h>
#include <dataModels/presetInfo/presetInfoUtils.h>

#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTextDocument>
#include <QThread>

#include <memory>

namespace {

// Breaks the encoded text into pieces of eight characters, each followed by a line break and three
// spaces, so the reader has to skip white space inside a value. An encoding of 20 characters
// becomes pieces of 8, 8 and 4.
QByteArray base64Lines(const QByteArray& html)
{
    // Base64 broken into short lines, as editors and some tools write it.
    const QByteArray encoded = html.toBase64();
    QByteArray lines;
    // The last piece may be shorter: mid() stops at the end of the array, so no padding or length
    // check is needed here.
    for (qsizetype at = 0; at < encoded.size(); at += 8)
        lines += encoded.mid(at, 8) + "\n   ";
    return lines;
}

// Four rows, each with its own purpose: "film" has an empty German title and no Japanese one,
// "second" has its attributes and children in another order, "empty" exists without any text, and
// the last repeats the identifier "film". Many tests below count on these exact texts, so a change
// here has to be followed there. The accented letters are written as UTF-8 bytes because base64
// encodes bytes, not characters.
const QByteArray kFixture = "<presets>"
                            "<preset id=\"film\" name=\"Film\u2122\">"
                            "<title_en>Film</title_en><title_fr>Pellicule</title_fr><title_de></title_de>"
                            "<description_en>"
                            + base64Lines("<p>English <b>text</b> \xc3\xa9t\xc3\xa9</p>")
                            + "</description_en>"
                              "<description_fr>"
                            + QByteArray("<p>Texte</p>").toBase64()
                            + "</description_fr>"
                              "<unknown>ignored</unknown>"
                              "</preset>"
                              "<preset name=\"Reordered\" id=\"second\">"
                              "<description_en>"
                            + QByteArray("<p>Second</p>").toBase64()
                            + "</description_en><title_en>Second</title_en></preset>"
                              "<preset id=\"empty\" name=\"\"><title_en/><description_en/></preset>"
                              "<preset id=\"film\"><title_en>Duplicate</title_en></preset>"
                              "</presets>";

// Gives back an empty path when the file could not be written. The caller then reads no fixture,
// and its checks on rows or titles fail instead of passing on old content.
QString writeFixture(const QString& name, const QByteArray& content)
{
    const QString path = QovTest::scratchFolder(QStringLiteral("presetInfo")) + QLatin1Char('/') + name;
    return QovTest::writeFile(path, content) ? path : QString();
}

// The date is fixed at noon UTC on 1 June 2021, far from any change of year, so the summary tests
// can expect "2021" in whatever time zone they run.
PresetIdCard card(const QString& creator, const QString& description, const QStringList& tags = {})
{
    return {creator, description, QDateTime(QDate(2021, 6, 1), QTime(12, 0), Qt::UTC), tags};
}

// Shows what a reader of the HTML would see. Escaped text comes back as its characters, so
// "&lt;b&gt;" gives "<b>", while a real tag disappears. That difference is how the summary tests
// tell text from markup.
QString plainText(const QString& html)
{
    QTextDocument document;
    document.setHtml(html);
    return document.toPlainText();
}

} // namespace

// Nearly every test builds its own store, so rows added in one are not seen in another; the
// exception works on the program's single instance and removes its row again. The log capture is
// shared, which is why tests call newLines() just before the step whose messages they count.
class TestPresetInfoManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_log.start(); }

    void readerKeepsWhatTheFileSays();
    void malformedFileKeepsCompletePresets();
    void valueOutsideAPresetIsDropped();
    void missingFileGivesAnEmptyStore();

    // Qt Test runs the function ending in _data first and then the test once for each row it
    // added, so the column names there must match the QFETCH names.
    void languageFallback_data();
    void languageFallback();
    void lookupsAreExactAndCaseSensitive();

    void builtInDescriptions();

    void addKeepsExistingRows();
    void updateAndRemove();
    void emptyIdentifiersChangeNothing();
    void cardsFromAnotherThreadAreQueued();
    void programInstanceReceivesThePresetReadersCards();

    void summaryOfACard_data();
    void summaryOfACard();
    void summaryKeepsUserTextsAsText();

private:
    QovTest::CLogCapture m_log{QStringLiteral("tst_presetInfoManager")};
};

void TestPresetInfoManager::readerKeepsWhatTheFileSays()
{
    const QString path = writeFixture(QStringLiteral("fixture.xml"), kFixture);
    // The reader hands over a model without an owner, so the test takes it into a unique_ptr.
    std::unique_ptr<QStandardItemModel> model(PresetInfoUtils::readPresetInfoFile(path));
    // The repeated "film" is kept as a fourth row rather than merged or refused. Which of the two
    // counts is decided later, in findPresetItem().
    QCOMPARE(model->rowCount(), 4);
    const QStandardItem* film = model->item(0);
    QCOMPARE(film->data(PresetInfoRoles::kId).toString(), QStringLiteral("film"));
    QCOMPARE(film->data(PresetInfoRoles::kName).toString(), QStringLiteral("Film\u2122"));
    // The French title sits one role after the English one. Reordering the language roles would
    // break this sum, while titleRole() below asks by language code.
    QCOMPARE(film->data(PresetInfoRoles::kTitleEn + 1).toString(), QStringLiteral("Pellicule"));
    // Base64 with line breaks decodes as if they were absent; the bytes are UTF-8.
    QCOMPARE(film->data(PresetInfoRoles::kDescriptionEn).toString(),
             QStringLiteral("<p>English <b>text</b> \u00e9t\u00e9</p>"));
    // An empty child is an empty text; a missing one stays unset.
    QVERIFY(film->data(PresetInfoRoles::titleRole(QStringLiteral("de"))).isValid());
    // isValid() tells the two cases apart: the empty <title_de> stored an empty string, but no
    // <title_ja> exists, so that role was never set. Comparing toString() would give an empty text
    // for both.
    QVERIFY(!film->data(PresetInfoRoles::titleRole(QStringLiteral("ja"))).isValid());
    // Children in any order.
    QCOMPARE(model->item(1)->data(PresetInfoRoles::kTitleEn).toString(), QStringLiteral("Second"));
    QCOMPARE(model->item(1)->data(PresetInfoRoles::kName).toString(), QStringLiteral("Reordered"));

    // The first row of an identifier counts.
    QCOMPARE(PresetInfoUtils::findPresetItem(QStringLiteral("film"), model.get()), film);
    // An empty identifier and a missing model both give a null item, so callers can test the
    // result alone.
    QVERIFY(!PresetInfoUtils::findPresetItem(QString(), model.get()));
    QVERIFY(!PresetInfoUtils::findPresetItem(QStringLiteral("film"), nullptr));
}

void TestPresetInfoManager::malformedFileKeepsCompletePresets()
{
    // The third preset opens <oops> and closes </preset> instead, which is not well-formed.
    // Presets "a" and "b" are complete by then, "c" is not, and "d" lies behind the error.
    const QByteArray broken = "<presets>"
                              "<preset id=\"a\"><title_en>A</title_en></preset>"
                              "<preset id=\"b\"><title_en>B</title_en></preset>"
                              "<preset id=\"c\"><title_en>C</title_en><oops></preset>"
                              "<preset id=\"d\"><title_en>D</title_en></preset>";
    std::unique_ptr<QStandardItemModel> model(
        PresetInfoUtils::readPresetInfoFile(writeFixture(QStringLiteral("broken.xml"), broken)));
    // Only "a" and "b" remain: the half-read "c" must not show up as a row, even though its title
    // had been read before the error.
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(model->item(1)->data(PresetInfoRoles::kId).toString(), QStringLiteral("b"));
}

void TestPresetInfoManager::valueOutsideAPresetIsDropped()
{
    // The first title stands directly under the root, before any preset has been opened, so there
    // is no row it could belong to.
    const QByteArray stray = "<presets><title_en>Stray</title_en>"
                             "<preset id=\"a\"><title_en>A</title_en></preset></presets>";
    m_log.newLines();
    std::unique_ptr<QStandardItemModel> model(
        PresetInfoUtils::readPresetInfoFile(writeFixture(QStringLiteral("stray.xml"), stray)));
    // One message for the one stray value. The rest of the file must still be read, so preset "a"
    // keeps its own title and does not receive "Stray".
    QCOMPARE(m_log.countNew(QStringLiteral("Trying to access pItem == nullptr")), 1);
    QCOMPARE(model->rowCount(), 1);
    QCOMPARE(model->item(0)->data(PresetInfoRoles::kTitleEn).toString(), QStringLiteral("A"));
}

void TestPresetInfoManager::missingFileGivesAnEmptyStore()
{
    m_log.newLines();
    // The constructor reads the file at once, so the message is already logged when the next line
    // counts it. The store stays usable: the lookups answer with an empty title or false.
    CPresetInfoManager store(QStringLiteral("/nowhere/presetInfo.xml"), QStringLiteral("en"));
    QCOMPARE(m_log.countNew(QStringLiteral("Cannot read preset file: /nowhere/presetInfo.xml")), 1);
    QCOMPARE(store.presetTitle(QStringLiteral("default")), QString());
    QVERIFY(!store.hasPresetInfo(QStringLiteral("default")));
    QVERIFY(!store.isCustomPreset(QStringLiteral("default")));
}

void TestPresetInfoManager::languageFallback_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("description");
    // The cells are string literals, which Qt Test stores as QString, so they fit the declared
    // column type. The accents are decoded as UTF-8.
    QTest::newRow("en") << "en"
                        << "Film"
                        << "<p>English <b>text</b> \u00e9t\u00e9</p>";
    QTest::newRow("fr: both translated") << "fr"
                                         << "Pellicule"
                                         << "<p>Texte</p>";
    // The fixture has an empty <title_de> and no German description. Both count as untranslated,
    // so an empty text is treated like a missing one here, although the model itself keeps them
    // apart.
    QTest::newRow("de: empty title falls back") << "de"
                                                << "Film"
                                                << "<p>English <b>text</b> \u00e9t\u00e9</p>";
    QTest::newRow("ja: missing falls back") << "ja"
                                            << "Film"
                                            << "<p>English <b>text</b> \u00e9t\u00e9</p>";
    // The fixture has no element for "es" at all, so this row checks that a language without any
    // texts gives English instead of nothing.
    QTest::newRow("unknown language") << "es"
                                      << "Film"
                                      << "<p>English <b>text</b> \u00e9t\u00e9</p>";
}

void TestPresetInfoManager::languageFallback()
{
    QFETCH(QString, language);
    QFETCH(QString, title);
    QFETCH(QString, description);
    // The language is chosen once, when the store is built, so each row needs a store of its own.
    CPresetInfoManager store(writeFixture(QStringLiteral("fixture.xml"), kFixture), language);
    QCOMPARE(store.presetTitle(QStringLiteral("film")), title);
    QCOMPARE(store.presetDescription(QStringLiteral("film")), description);
    QVERIFY(store.hasPresetInfo(QStringLiteral("film")));
}

void TestPresetInfoManager::lookupsAreExactAndCaseSensitive()
{
    CPresetInfoManager store(writeFixture(QStringLiteral("fixture.xml"), kFixture), QStringLiteral("en"));
    // "Film" differs from the identifier "film" only in its first letter, and it is also close to
    // the display name. Neither may lead to a match.
    QVERIFY(!store.hasPresetInfo(QStringLiteral("Film")));
    QCOMPARE(store.presetTitle(QStringLiteral("Film")), QString());
    // Title and description both empty: not described.
    QVERIFY(!store.hasTitle(QStringLiteral("empty")));
    // The row "empty" is in the file, so finding a row is not enough: without any text the preset
    // counts as having no information.
    QVERIFY(!store.hasPresetInfo(QStringLiteral("empty")));
    QVERIFY(store.hasTitle(QStringLiteral("second")) && store.hasDescription(QStringLiteral("second")));
}

void TestPresetInfoManager::builtInDescriptions()
{
    // German is chosen on purpose: the film checks below then show that a description is found
    // even when the program does not run in English.
    CPresetInfoManager store(CPresetInfoManager::builtInFilePath(), QStringLiteral("de"));
    QVERIFY(store.hasPresetInfo(QStringLiteral("default")));
    QVERIFY(store.hasPresetInfo(QStringLiteral("autoCorrection")));
    QVERIFY(!store.hasPresetInfo(QStringLiteral("noCorrection")));
    // Every film rendering is described, in English whatever the language.
    const NameIdList films = CTintoraModels::digitalFilms() + CTintoraModels::cinematicFilms()
                             + CTintoraModels::positiveFilms() + CTintoraModels::negativeFilms()
                             + CTintoraModels::blackAndWhiteFilms();
    // The second part of each pair is the identifier, and it is also the message on failure, so
    // the output names the film that lacks a description.
    for (const auto& film : films)
        QVERIFY2(store.hasPresetInfo(film.second), qPrintable(film.second));
    QVERIFY(store.presetDescription(QStringLiteral("KodakPortra400")).contains(QStringLiteral("<b>Type:</b>")));
    QVERIFY(!store.isCustomPreset(QStringLiteral("KodakPortra400")));
}

void TestPresetInfoManager::addKeepsExistingRows()
{
    CPresetInfoManager store(writeFixture(QStringLiteral("fixture.xml"), kFixture), QStringLiteral("en"));
    QSignalSpy changed(&store, &CPresetInfoManager::changed);
    store.addPresetInfo(QStringLiteral("{user}"), QStringLiteral("Mine"), card(QStringLiteral("Ann"), QString()), true);
    // An add made in the store's own thread takes effect before the call returns, so the title can
    // be read on the next line. Adds from another thread arrive later, see
    // cardsFromAnotherThreadAreQueued().
    QCOMPARE(store.presetTitle(QStringLiteral("{user}")), QStringLiteral("Mine"));
    QVERIFY(store.isCustomPreset(QStringLiteral("{user}")));
    QVERIFY(store.presetDescription(QStringLiteral("{user}")).contains(QStringLiteral("Ann")));

    // A second add for a known identifier, built-in or added, changes nothing.
    store.addPresetInfo(QStringLiteral("{user}"), QStringLiteral("Other"), card(QStringLiteral("Bob"), QString()),
                        false);
    // The title stays "Mine", and the custom flag stays true although the second call passed
    // false: the first add decides every value.
    QCOMPARE(store.presetTitle(QStringLiteral("{user}")), QStringLiteral("Mine"));
    QVERIFY(store.isCustomPreset(QStringLiteral("{user}")));
    store.addPresetInfo(QStringLiteral("film"), QStringLiteral("Other"), card(QStringLiteral("Bob"), QString()), true);
    QCOMPARE(store.presetTitle(QStringLiteral("film")), QStringLiteral("Film"));
    // The call above passed true, yet "film" came from the file and must not become a user preset
    // through a refused add.
    QVERIFY(!store.isCustomPreset(QStringLiteral("film")));
    // Neither the successful add nor the refused ones send changed(); that signal belongs to
    // updates.
    QCOMPARE(changed.count(), 0);
}

void TestPresetInfoManager::updateAndRemove()
{
    CPresetInfoManager store(writeFixture(QStringLiteral("fixture.xml"), kFixture), QStringLiteral("fr"));
    QSignalSpy changed(&store, &CPresetInfoManager::changed);
    store.addPresetInfo(QStringLiteral("{user}"), QStringLiteral("Mine"), card(QStringLiteral("Ann"), QString()), true);
    store.updatePresetInfo(QStringLiteral("{user}"), QStringLiteral("Renamed"),
                           card(QStringLiteral("Ann"), QStringLiteral("New words")));
    // The add before it sent nothing, so the single signal comes from the update and carries the
    // preset's identifier.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("{user}"));
    QCOMPARE(store.presetTitle(QStringLiteral("{user}")), QStringLiteral("Renamed"));
    QVERIFY(plainText(store.presetDescription(QStringLiteral("{user}"))).contains(QStringLiteral("New words")));
    QVERIFY(store.isCustomPreset(QStringLiteral("{user}"))); // the flag stays

    // On a built-in row the French texts stay; only the English ones change.
    store.updatePresetInfo(QStringLiteral("film"), QStringLiteral("New"), card(QStringLiteral("Ann"), QString()));
    QCOMPARE(store.presetTitle(QStringLiteral("film")), QStringLiteral("Pellicule"));

    // An unknown identifier adds nothing but still announces the change.
    store.updatePresetInfo(QStringLiteral("{ghost}"), QStringLiteral("Ghost"), card(QStringLiteral("Ann"), QString()));
    // One signal for each update so far: "{user}", "film" and "{ghost}".
    QCOMPARE(changed.count(), 3);
    QVERIFY(!store.hasTitle(QStringLiteral("{ghost}")));

    store.remove(QStringLiteral("{user}"));
    QVERIFY(!store.hasTitle(QStringLiteral("{user}")));
    // Removing an identifier that has no row is harmless and leaves the others in place.
    store.remove(QStringLiteral("{ghost}"));
    QVERIFY(store.hasTitle(QStringLiteral("second")));
    // Still the three updates: remove() sends no changed(), neither for the row it deleted nor for
    // the unknown one.
    QCOMPARE(changed.count(), 3);
}

void TestPresetInfoManager::emptyIdentifiersChangeNothing()
{
    CPresetInfoManager store(writeFixture(QStringLiteral("fixture.xml"), kFixture), QStringLiteral("en"));
    QSignalSpy changed(&store, &CPresetInfoManager::changed);
    m_log.newLines();
    store.addPresetInfo(QString(), QStringLiteral("x"), card(QStringLiteral("Ann"), QString()), true);
    store.updatePresetInfo(QString(), QStringLiteral("x"), card(QStringLiteral("Ann"), QString()));
    store.remove(QString());
    // One message for each of the three calls. Even the update stays silent towards listeners
    // here, although it announces an unknown identifier that is not empty.
    QCOMPARE(m_log.countNew(QStringLiteral("Bug!!!")), 3);
    QCOMPARE(changed.count(), 0);
    QVERIFY(!store.hasTitle(QString()));
    QVERIFY(store.hasTitle(QStringLiteral("film")));
}

void TestPresetInfoManager::cardsFromAnotherThreadAreQueued()
{
    CPresetInfoManager store(writeFixture(QStringLiteral("fixture.xml"), kFixture), QStringLiteral("en"));
    // The worker calls the store directly, 50 times. The adds must be handed over to the store's
    // own thread, because a model is not made for changes from several threads.
    std::unique_ptr<QThread> reader(QThread::create([&store] {
        for (int n = 0; n < 50; ++n)
            store.addPresetInfo(QStringLiteral("{user-%1}").arg(n), QStringLiteral("User %1").arg(n),
                                card(QStringLiteral("Ann"), QString()), true);
    }));
    reader->start();
    // wait() blocks this thread without running its event loop, so queued adds cannot be carried
    // out yet, even though the worker has made all its calls.
    QVERIFY(reader->wait(30000));
    // Nothing reached the table from the worker itself.
    QVERIFY(!store.hasTitle(QStringLiteral("{user-0}")));
    // QTRY_VERIFY runs the event loop until the last add has arrived. Queued calls from one thread
    // are delivered in the order they were made, so number 7 is certain to be there once number 49
    // is.
    QTRY_VERIFY(store.hasTitle(QStringLiteral("{user-49}")));
    QCOMPARE(store.presetTitle(QStringLiteral("{user-7}")), QStringLiteral("User 7"));
}

void TestPresetInfoManager::programInstanceReceivesThePresetReadersCards()
{
    // This is the instance the whole program shares, not a store built by the test, so the row
    // added below has to be taken out again at the end.
    CPresetInfoManager& store = Singleton<CPresetInfoManager>::instance();
    QVERIFY(store.hasPresetInfo(QStringLiteral("default")));
    PresetEnvironment::addPresetInfo(QStringLiteral("{read}"), QStringLiteral("Read"),
                                     card(QStringLiteral("Cy"), QString(), {QStringLiteral("Custom")}), true);
    // The add went through PresetEnvironment and not through the store, so finding the row here
    // shows that the two are linked.
    QVERIFY(store.isCustomPreset(QStringLiteral("{read}")));
    PresetEnvironment::removePresetInfo(QStringLiteral("{read}"));
    QVERIFY(!store.hasTitle(QStringLiteral("{read}")));
}

void TestPresetInfoManager::summaryOfACard_data()
{
    QTest::addColumn<QStringList>("tags");
    QTest::addColumn<QString>("type");
    // One type is shown, not the whole list: with "Custom" and "Color" the summary says "Custom".
    // No tags at all gives "Custom" too, and a tag the program does not know is shown as it
    // stands.
    QTest::newRow("custom and more") << QStringList{"Custom", "Color"} << "Custom";
    QTest::newRow("one known tag") << QStringList{"Color"} << "Color";
    QTest::newRow("only custom") << QStringList{"Custom"} << "Custom";
    QTest::newRow("no tags") << QStringList{} << "Custom";
    QTest::newRow("a tag outside the vocabulary") << QStringList{"Sunsets"} << "Sunsets";
}

void TestPresetInfoManager::summaryOfACard()
{
    QFETCH(QStringList, tags);
    QFETCH(QString, type);
    const QString summary = PresetInfoUtils::presetCardSummary(card(QStringLiteral("Ann"), QString(), tags));
    // simplified() turns line breaks and runs of spaces into single spaces, so the test fixes the
    // words and their order but not the layout.
    QCOMPARE(plainText(summary).simplified(),
             QStringLiteral("Creator: Ann Type: %1 Creation year: 2021 Year discontinued: Still available").arg(type));
}

void TestPresetInfoManager::summaryKeepsUserTextsAsText()
{
    // Each text carries its own trap: tags in the creator and the type, "%2" that a chain of arg()
    // calls would replace with a later value, and a description with "<", "&", a line break and
    // two leading spaces.
    PresetIdCard hostile = card(QStringLiteral("<b>x</b> %2"), QStringLiteral("a < b & c\n  second line"),
                                {QStringLiteral("<i>t</i>")});
    const QString summary = PresetInfoUtils::presetCardSummary(hostile);
    // Checks the HTML itself, where the creator's tags may appear only in escaped form. The check
    // on the plain text below then shows that they were not simply dropped.
    QVERIFY(!summary.contains(QStringLiteral("<b>x</b>")));
    const QString shown = plainText(summary);
    QVERIFY2(shown.simplified().contains(QStringLiteral("Creator: <b>x</b> %2 Type: <i>t</i> Creation year: 2021")),
             qPrintable(shown));
    // The description keeps its line breaks and leading spaces.
    QVERIFY2(shown.contains(QRegularExpression(QStringLiteral("a < b & c\n  second line"))), qPrintable(shown));

    // Without a valid date the year is left blank, and the label stays, so "Creation year:" is
    // followed directly by the next label.
    hostile.date = QDateTime();
    QVERIFY(plainText(PresetInfoUtils::presetCardSummary(hostile))
                .simplified()
                .contains(QStringLiteral("Creation year: Year discontinued:")));
}

QOV_TEST_MAIN(TestPresetInfoManager)
#include "tst_presetInfoManager.moc"
