/*
 * Checks the filter bar and its selection bubble: menu entries, criteria links, stored settings
 * and emitted signals have to agree. The bar tests trigger an action, click a button or type, then
 * compare filterTags(), the link texts and the recorded signals; two tests use a bubble without a
 * bar. Each test starts with a new bar and without a stored sort order or tags. The English
 * translator is installed once, before the tag vocabulary is first used, because the expected
 * texts are the translated ones. Link texts are polled where a link may take until the next turn
 * of the event loop to go.
 */
#include <qovTestSupport.h>

#include <FilmStrip/FilmsUniversalFilter.h>
#include <FilmStrip/FilmsUniversalFilterSelection.h>
#include <vqPresets/filmTags.h>

#include <linkButtons/vq5LinkButton.h>
#include <utilsDll/settings/settings.h>

#include <QAction>
#include <QLayout>
#include <QSignalSpy>
#include <QTranslator>
#include <QtTest>

namespace {

// These are the vocabulary's keys, not the texts on the links: "Negative" is shown as "Negative
// films" and "Favorite" as "Favorites".
const QString kNegative = QStringLiteral("Negative");
const QString kSlide = QStringLiteral("Slide");
const QString kFilm = QStringLiteral("Film");
const QString kFavorite = QStringLiteral("Favorite");

// The texts of the bubble's criteria links, in order.
QStringList linkTexts(const CFilmsUniversalFilterSelection& bubble)
{
    // The object name keeps the search link and the "all presets" button out of the list.
    // Visibility is not looked at, so hidden links are listed too.
    QStringList texts;
    for (const CVQ5LinkButton* link : bubble.findChildren<CVQ5LinkButton*>(QStringLiteral("tagLink")))
        texts << link->text();
    return texts;
}

// Works on a copy, for comparisons in which the order of the tags does not matter.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

class CFilmsUniversalFilterTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void englishTexts_data();
    void englishTexts();
    void legacyFilmsStandForNegativesAndSlides();
    void tickingLegacyFilmsEmitsOnce();
    void clearKeepsTheFavourites();
    void restoreKeepsVocabularyTagsOnly();
    void storedSortOrder_data();
    void storedSortOrder();
    void criteriaSurviveTheTimeMachine();
    void timeMachineLinkNamesItsDecadeOnce_data();
    void timeMachineLinkNamesItsDecadeOnce();
    void openingSortLeavesTheTimeMachine();
    void leftMarginIsNeverNegative();
    void bubbleCounts_data();
    void bubbleCounts();
    void bubbleLinks();
    void searchFieldAndItsLink();

private:
    // Installing a translator does not hand over its ownership, so it has to live as long as the
    // tests use it.
    QTranslator m_english;
    std::unique_ptr<CFilmsUniversalFilter> m_bar;
};

void CFilmsUniversalFilterTest::initTestCase()
{
    // Before the first use of the tag vocabulary, which keeps the language of its first call.
    QVERIFY(m_english.load(QStringLiteral(":/translations/filmStrip_en.qm")));
    // Not reached if loading fails, as QVERIFY returns; QtTest then runs none of the tests.
    QCoreApplication::installTranslator(&m_english);
}

void CFilmsUniversalFilterTest::init()
{
    QOV_ztnv7::CSettings settings;
    // The bar writes its sort order when it is destroyed, so the previous test's cleanup() leaves
    // a value that has to go before the next bar is built.
    settings.remove(QLatin1String(CFilmsUniversalFilter::kSortKey));
    settings.remove(QLatin1String(CFilmsUniversalFilter::kTagsKey));
    m_bar = std::make_unique<CFilmsUniversalFilter>();
    m_bar->resize(380, 120);
}

void CFilmsUniversalFilterTest::cleanup()
{
    m_bar.reset();
}

void CFilmsUniversalFilterTest::englishTexts_data()
{
    // The rows pass plain literals into these QString columns; QtTest converts them from UTF-8,
    // which the accented letters in the last row need.
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("english");
    QTest::newRow("alphabetical") << "CFilmsUniversalFilter"
                                  << "Alphabetical"
                                  << "Alphabetical order";
    QTest::newRow("favourites first") << "CFilmsUniversalFilter"
                                      << "Favorite first"
                                      << "Favorites first";
    QTest::newRow("digital") << "CFilmsUniversalFilter"
                             << "DIGITAL FILM"
                             << "Digital Films";
    QTest::newRow("cinematic") << "CFilmsUniversalFilter"
                               << "CINEMATIC LOOK FILM"
                               << "Cinematic Films";
    QTest::newRow("new preset") << "CFilmsUniversalFilter"
                                << "New preset"
                                << "New";
    QTest::newRow("all presets") << "CFilmsUniversalFilterSelection"
                                 << "All Presets"
                                 << "All presets";
    QTest::newRow("black and white") << "FilmTags"
                                     << "B&W"
                                     << "Black & White";
    QTest::newRow("time machine") << "FilmTags"
                                  << "TimeMachine"
                                  << "Time Machine";
    QTest::newRow("new preset names") << "FilmModel"
                                      << "New preset localized list"
                                      << "New preset,Nouveau préréglage,Neue Vorgabe";
}

void CFilmsUniversalFilterTest::englishTexts()
{
    // The English file renders these texts differently from their source; the vocabulary shows them.
    QFETCH(QString, context);
    QFETCH(QString, source);
    QFETCH(QString, english);
    // The sources are plain ASCII, so the local 8-bit text made by qPrintable() matches the key in
    // the translation file.
    QCOMPARE(QCoreApplication::translate(qPrintable(context), qPrintable(source)), english);
    // Tag names are also looked up through the vocabulary, which must show the same text: "B&W"
    // gives "Black & White" both ways.
    if (context == QLatin1String("FilmTags"))
        QCOMPARE(FilmTags::translatedName(FilmTags::indexOf(source)).second, english);
}

void CFilmsUniversalFilterTest::legacyFilmsStandForNegativesAndSlides()
{
    // Negatives and slides together are the legacy films, shown as one "Legacy" link; unticking slides
    // brings the negatives' own link back.
    QSignalSpy changed(m_bar.get(), &CFilmsUniversalFilter::presetFilterTagsChanged);
    m_bar->filterAction(kNegative)->trigger();
    QCOMPARE(linkTexts(*m_bar->selection()), QStringList{QStringLiteral("Negative films")});
    m_bar->filterAction(kSlide)->trigger();
    // Only two entries were ticked; the bar added the third tag itself once both halves were
    // there.
    QCOMPARE(sorted(m_bar->filterTags()), (QStringList{kFilm, kNegative, kSlide}));
    QVERIFY(m_bar->filterAction(kFilm)->isChecked());
    QTRY_COMPARE(linkTexts(*m_bar->selection()), QStringList{QStringLiteral("Legacy")});
    // Compared without sorting: the signal carries the list exactly as filterTags() returns it.
    QCOMPARE(changed.last().at(0).toStringList(), m_bar->filterTags());

    // Taking one half away also removes the combined tag, so of the three only the negatives stay.
    m_bar->filterAction(kSlide)->trigger();
    QCOMPARE(m_bar->filterTags(), QStringList{kNegative});
    QVERIFY(!m_bar->filterAction(kFilm)->isChecked());
    QVERIFY(!m_bar->filterAction(kSlide)->isChecked());
    QTRY_COMPARE(linkTexts(*m_bar->selection()), QStringList{QStringLiteral("Negative films")});
}

void CFilmsUniversalFilterTest::tickingLegacyFilmsEmitsOnce()
{
    // "Legacy films" ticks all three at once, reported once; its link takes all three away again.
    QSignalSpy changed(m_bar.get(), &CFilmsUniversalFilter::presetFilterTagsChanged);
    m_bar->filterAction(kFilm)->trigger();
    // Three tags change in one go, and receivers get a single signal with the complete list.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(sorted(changed.at(0).at(0).toStringList()), (QStringList{kFilm, kNegative, kSlide}));
    for (const QString& tag : {kFilm, kNegative, kSlide})
        QVERIFY(m_bar->filterAction(tag)->isChecked());
    QTRY_COMPARE(linkTexts(*m_bar->selection()), QStringList{QStringLiteral("Legacy")});

    // The link is found by its tag, not by the "Legacy" text it shows.
    m_bar->selection()->findTagLink(kFilm)->click();
    QCOMPARE(m_bar->filterTags(), QStringList{});
    for (const QString& tag : {kFilm, kNegative, kSlide})
        QVERIFY(!m_bar->filterAction(tag)->isChecked());
}

void CFilmsUniversalFilterTest::clearKeepsTheFavourites()
{
    // "Clear" unticks every filter entry but leaves the favourites selected.
    m_bar->button(QStringLiteral("favoritesButton"))->click();
    m_bar->filterAction(QStringLiteral("Color"))->trigger();
    m_bar->filterAction(QStringLiteral("Custom"))->trigger();
    // Created after the three criteria are set, so that only the signals from clearing are
    // counted.
    QSignalSpy changed(m_bar.get(), &CFilmsUniversalFilter::presetFilterTagsChanged);
    m_bar->clearFilterSelection();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(m_bar->filterTags(), QStringList{kFavorite});
    QVERIFY(m_bar->button(QStringLiteral("favoritesButton"))->isChecked());
    QVERIFY(!m_bar->filterAction(QStringLiteral("Color"))->isChecked());
    // Nothing is left to untick, so the second call must stay silent and the count remains 1.
    m_bar->clearFilterSelection();
    QCOMPARE(changed.count(), 1);
}

void CFilmsUniversalFilterTest::restoreKeepsVocabularyTagsOnly()
{
    // A stored tag without a filter entry gets one, before "Clear"; one outside the vocabulary is dropped.
    QOV_ztnv7::CSettings().setValue(QLatin1String(CFilmsUniversalFilter::kTagsKey),
                                    QStringList{QStringLiteral("Toned"), QStringLiteral("Sepia")});
    // The bar was built before the tags were stored, so they reach it only through
    // restoreFromSettings().
    QSignalSpy changed(m_bar.get(), &CFilmsUniversalFilter::presetFilterTagsChanged);
    m_bar->restoreFromSettings();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toStringList(), QStringList{QStringLiteral("Toned")});
    const QList<QAction*> entries = m_bar->button(QStringLiteral("filterButton"))->actions();
    // The position must be checked before it is used: indexOf() gives -1 for a missing entry, and
    // the next line but one would then look at entry 0.
    const qsizetype toned = entries.indexOf(m_bar->filterAction(QStringLiteral("Toned")));
    QVERIFY(toned >= 0);
    QCOMPARE(entries.at(toned + 1)->text(), QStringLiteral("Clear"));
    QVERIFY(entries.at(toned)->isChecked());
    // A tag without a menu entry gives a null action.
    QVERIFY(!m_bar->filterAction(QStringLiteral("Sepia")));
}

void CFilmsUniversalFilterTest::storedSortOrder_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("emitted");
    QTest::newRow("alphabetical") << 2 << 2;
    QTest::newRow("by type") << 3 << 3;
    // 7 and 0 lie outside the accepted orders and both come back as 1, while 2 and 3 pass
    // unchanged.
    QTest::newRow("damaged 7") << 7 << 1;
    QTest::newRow("damaged 0") << 0 << 1;
}

void CFilmsUniversalFilterTest::storedSortOrder()
{
    // The stored order comes back, a damaged one as "favourites first"; the bar writes its order on exit.
    QFETCH(int, stored);
    QFETCH(int, emitted);
    QOV_ztnv7::CSettings().setValue(QLatin1String(CFilmsUniversalFilter::kSortKey), stored);
    QSignalSpy order(m_bar.get(), &CFilmsUniversalFilter::sortOrderChanged);
    m_bar->restoreFromSettings();
    QCOMPARE(order.count(), 1);
    QCOMPARE(int(order.at(0).at(0).value<FilmSort::Order>()), emitted);
    // Destroying the bar is what writes the order, so a stored 7 has become 1 afterwards. The
    // reset in cleanup() then finds an empty pointer and does nothing.
    m_bar.reset();
    QCOMPARE(QOV_ztnv7::CSettings().value(QLatin1String(CFilmsUniversalFilter::kSortKey)).toInt(), emitted);
}

void CFilmsUniversalFilterTest::criteriaSurviveTheTimeMachine()
{
    // The time machine hides the criteria links and mutes the buttons; coming back restores the links, the
    // search text and the checked favourites button.
    m_bar->button(QStringLiteral("favoritesButton"))->click();
    m_bar->filterAction(QStringLiteral("Digital"))->trigger();
    m_bar->searchEdit()->setText(QStringLiteral("gold"));
    m_bar->setMatchCount(3);
    m_bar->setTotalCount(300);
    // Named before entering, so the link can show the decade as soon as the mode changes.
    m_bar->setTimeMachineDecade(QStringLiteral("1950's"));
    QSignalSpy timeMachine(m_bar.get(), &CFilmsUniversalFilter::timeMachineClicked);
    m_bar->pressTimeMachineButton();
    QCOMPARE(timeMachine.count(), 1);
    QCOMPARE(timeMachine.at(0).at(0).toBool(), true);
    QTRY_COMPARE(linkTexts(*m_bar->selection()), QStringList{QStringLiteral("Time Machine: 1950's")});
    // The search link may be gone or merely hidden while the time machine is on; either is
    // accepted.
    QVERIFY(!m_bar->selection()->searchLink() || !m_bar->selection()->searchLink()->isVisible());
    // The button is unchecked only for the time being; the favourites tag is back in filterTags()
    // after leaving.
    QVERIFY(!m_bar->button(QStringLiteral("favoritesButton"))->isChecked());
    // displayState() is compared as a number, so the enumerator is cast.
    QCOMPARE(m_bar->button(QStringLiteral("sortButton"))->displayState(), int(CFilmsUniversalFilter::MarkerMuted));

    // A decade named while the mode is on relabels the link, without another press of the button.
    m_bar->setTimeMachineDecade(QStringLiteral("1960's"));
    QTRY_COMPARE(linkTexts(*m_bar->selection()), QStringList{QStringLiteral("Time Machine: 1960's")});
    m_bar->pressTimeMachineButton();
    QCOMPARE(timeMachine.last().at(0).toBool(), false);
    // The order counts here: the tags come back in the order in which they were chosen.
    QCOMPARE(m_bar->filterTags(), (QStringList{kFavorite, QStringLiteral("Digital")}));
    QTRY_COMPARE(linkTexts(*m_bar->selection()),
                 (QStringList{QStringLiteral("Favorites"), QStringLiteral("Digital Films")}));
    QCOMPARE(m_bar->selection()->searchLink()->text(), QStringLiteral("Name: \"gold\""));
    QVERIFY(m_bar->button(QStringLiteral("favoritesButton"))->isChecked());
    QCOMPARE(m_bar->button(QStringLiteral("searchButton"))->displayState(), int(CFilmsUniversalFilter::MarkerActive));
    QCOMPARE(m_bar->button(QStringLiteral("filterButton"))->displayState(), int(CFilmsUniversalFilter::MarkerActive));
}

void CFilmsUniversalFilterTest::timeMachineLinkNamesItsDecadeOnce_data()
{
    // The strip names the decade after the button switched the bar over (the first entry of a
    // session), or the bar already knows it from an earlier visit.
    QTest::addColumn<bool>("decadeKnownBefore");
    QTest::newRow("decade named after entering") << false;
    QTest::newRow("decade known before entering") << true;
}

void CFilmsUniversalFilterTest::timeMachineLinkNamesItsDecadeOnce()
{
    QFETCH(bool, decadeKnownBefore);
    // 3 of 300 counts as filtered; the bubble hides its links when the two numbers are equal.
    m_bar->setMatchCount(3);
    m_bar->setTotalCount(300);
    if (decadeKnownBefore)
        m_bar->setTimeMachineDecade(QStringLiteral("1930's"));
    m_bar->pressTimeMachineButton();
    if (!decadeKnownBefore)
        m_bar->setTimeMachineDecade(QStringLiteral("1930's"));
    // Comparing the whole list also catches a second decade link beside the right one, whichever
    // way the decade became known.
    QTRY_COMPARE(linkTexts(*m_bar->selection()), QStringList{QStringLiteral("Time Machine: 1930's")});
    m_bar->setTimeMachineDecade(QStringLiteral("1940's"));
    QTRY_COMPARE(linkTexts(*m_bar->selection()), QStringList{QStringLiteral("Time Machine: 1940's")});
    m_bar->pressTimeMachineButton();
    // No criteria were set before entering, so no link is left after leaving.
    QTRY_COMPARE(linkTexts(*m_bar->selection()), QStringList());
}

void CFilmsUniversalFilterTest::openingSortLeavesTheTimeMachine()
{
    // Any of the menus takes the user out of the time machine first.
    m_bar->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_bar.get()));
    m_bar->pressTimeMachineButton();
    QVERIFY(m_bar->isTimeMachineMode());
    // Created after entering, so the one recorded signal is the leaving, with false as its
    // argument.
    QSignalSpy timeMachine(m_bar.get(), &CFilmsUniversalFilter::timeMachineClicked);
    m_bar->button(QStringLiteral("sortButton"))->click();
    QCOMPARE(timeMachine.count(), 1);
    QCOMPARE(timeMachine.at(0).at(0).toBool(), false);
    QVERIFY(!m_bar->isTimeMachineMode());
    m_bar->button(QStringLiteral("sortButton"))->click();
}

void CFilmsUniversalFilterTest::leftMarginIsNeverNegative()
{
    m_bar->setLeftMargin(15);
    // Only the left margin follows the call; the top stays at 10 and the others at 0.
    QCOMPARE(m_bar->layout()->contentsMargins(), QMargins(15, 10, 0, 0));
    // A negative value is raised to 0, so -4 does not pull the content over the edge.
    m_bar->setLeftMargin(-4);
    QCOMPARE(m_bar->layout()->contentsMargins(), QMargins(0, 10, 0, 0));
}

void CFilmsUniversalFilterTest::bubbleCounts_data()
{
    QTest::addColumn<unsigned>("match");
    QTest::addColumn<unsigned>("total");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<bool>("linksShown");
    QTest::newRow("all") << 280u << 280u << "280 of 280"
                         << "All presets"
                         << "a33f12" << false;
    QTest::newRow("some") << 12u << 280u << "12 of 280"
                          << "Filtered by"
                          << "626262" << true;
}

void CFilmsUniversalFilterTest::bubbleCounts()
{
    // The bubble says how many pass and whether anything filters; the links show only when it does.
    QFETCH(unsigned, match);
    QFETCH(unsigned, total);
    QFETCH(QString, count);
    QFETCH(QString, word);
    QFETCH(QString, colour);
    QFETCH(bool, linksShown);
    CFilmsUniversalFilterSelection bubble;
    // isVisible() is true only for a child of a shown widget, so without this the link check at
    // the end could not succeed.
    bubble.show();
    QVERIFY(bubble.addTagLink(kNegative));
    QVERIFY(bubble.setTotalCount(total));
    // The setters report whether the number changed. A new bubble starts at 0, so 12 returns true,
    // and the same 12 again returns false.
    QCOMPARE(bubble.setMatchCount(match), match != 0);
    QVERIFY(!bubble.setMatchCount(match));
    QCOMPARE(bubble.countText(), count);
    QCOMPARE(bubble.allPresetsText(), word);
    // The colour is looked for as text within the style sheet, so the other rules in it do not
    // matter.
    QVERIFY(bubble.findChild<CVQ5LinkButton*>(QStringLiteral("lbAllPresets"))->styleSheet().contains(colour));
    QCOMPARE(bubble.findTagLink(kNegative)->isVisible(), linksShown);
}

void CFilmsUniversalFilterTest::bubbleLinks()
{
    // One link per tag (ignoring case); custom names are trimmed and follow existing links; "B&W" shows
    // its English name with the ampersand kept for the button.
    CFilmsUniversalFilterSelection bubble;
    // Added in lower case but shown as "Film": the text comes from the vocabulary and not from the
    // spelling passed in.
    QVERIFY(bubble.addTagLink(QStringLiteral("film")));
    QVERIFY(!bubble.addTagLink(kFilm));
    QCOMPARE(bubble.findTagLink(kFilm)->text(), kFilm);
    bubble.setTagCustomName(kFilm, QStringLiteral("  Legacy  "));
    QCOMPARE(bubble.findTagLink(kFilm)->text(), QStringLiteral("Legacy"));
    // Without a name the custom text is removed and the link shows its own name again.
    bubble.setTagCustomName(kFilm);
    QCOMPARE(bubble.findTagLink(kFilm)->text(), kFilm);
    QVERIFY(bubble.addTagLink(QStringLiteral("B&W")));
    // A button reads a single ampersand as the mark of a shortcut key, so it has to be doubled to
    // be displayed.
    QCOMPARE(bubble.findTagLink(QStringLiteral("b&w"))->text(), QStringLiteral("Black && White"));
    QSignalSpy clicked(&bubble, &CFilmsUniversalFilterSelection::tagClicked);
    bubble.findTagLink(QStringLiteral("B&W"))->click();
    QCOMPARE(clicked.count(), 1);
    // The signal carries the tag itself, not the translated text on the link.
    QCOMPARE(clicked.at(0).at(0).toString(), QStringLiteral("B&W"));
    QVERIFY(bubble.removeTagLink(QStringLiteral("B&W")));
    QVERIFY(!bubble.removeTagLink(QStringLiteral("B&W")));
}

void CFilmsUniversalFilterTest::searchFieldAndItsLink()
{
    // Typing shows a link with the words; the link clears the search; Escape clears; 25 characters at most.
    m_bar->setTotalCount(300);
    m_bar->setMatchCount(2);
    CFilmSearchEdit* field = m_bar->searchEdit();
    QSignalSpy search(m_bar.get(), &CFilmsUniversalFilter::searchTextChanged);
    // Typed key by key, so the search text can be reported more than once; only the last report is
    // compared.
    QTest::keyClicks(field, QStringLiteral("gold"));
    QCOMPARE(search.last().at(0).toString(), QStringLiteral("gold"));
    CVQ5LinkButton* link = m_bar->selection()->searchLink();
    QVERIFY(link);
    QCOMPARE(link->text(), QStringLiteral("Name: \"gold\""));
    // The bar is not shown in this test, so isVisible() would be false; isVisibleTo() asks whether
    // the button would appear together with its field.
    QVERIFY(field->clearButton()->isVisibleTo(field));
    // The click empties the field and reports an empty search at once, but the link itself may go
    // later, so its removal is polled.
    link->click();
    QVERIFY(field->text().isEmpty());
    QCOMPARE(search.last().at(0).toString(), QString());
    QTRY_VERIFY(!m_bar->selection()->searchLink());

    QTest::keyClicks(field, QStringLiteral("portra"));
    QTest::keyClick(field, Qt::Key_Escape);
    QVERIFY(field->text().isEmpty());
    // Escape has emptied the field, so the 25 characters left all come from these 30 and the last
    // 5 are refused.
    QTest::keyClicks(field, QString(30, QLatin1Char('x')));
    QCOMPARE(field->text().size(), 25);
}

// As the test class is declared in this source, its moc output has to be included here for the
// slots to be found.
QOV_TEST_MAIN(CFilmsUniversalFilterTest)
#include "tst_filmsUniversalFilter.moc"
