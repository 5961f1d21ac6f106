/*
 * Tests the filtering, sorting and sectioning of films by stacking four models: the film model,
 * the camera matching proxy over it, the film proxy over that, and the category proxy on top.
 * Films are added at the bottom, criteria are set on the film proxy, and the results are read back
 * through item roles from the upper layers, with helpers that turn the visible rows into ids,
 * names or header counts. Each test starts with a freshly built chain and the same seven films.
 * The last tests need no models: they check the sort order fallback and the tag text functions
 * directly.
 */
#include "filmTestFiles.h"

#include <qovTestSupport.h>

#include <FilmStrip/FilmModel.h>
#include <FilmStrip/FilmProxyModel.h>
#include <dataModels/CameraMatchingProxyModel.h>
#include <dataModels/CategoryProxyModel.h>
#include <vqPresets/filmTags.h>
#include <vqPresets/presetUtils.h>

#include <storageLocation/storageLocation.h>

#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest>

using FilmTestFiles::item;

namespace {

// These spellings go both into the films' tags and into the filters. Tests of matching without
// regard to case write their own variant, such as "custom" or "FILM".
const QString kNegative = QStringLiteral("Negative");
const QString kSlide = QStringLiteral("Slide");
const QString kFilm = QStringLiteral("Film");
const QString kColor = QStringLiteral("Color");
const QString kBW = QStringLiteral("B&W");
const QString kFavorite = QStringLiteral("Favorite");
const QString kCustom = QStringLiteral("Custom");
const QString kDesigner = QStringLiteral("Designer");

// Puts the name ahead of the tags for readable fixtures and passes the arguments on in the order
// item() takes them. The date is stored as an attribute only when one is given, so an undated film
// has no "date" entry instead of an empty one.
FilmItem named(const QString& id, const QString& name, const QStringList& tags, int type = FilmItem::BuiltIn,
               const QString& date = QString())
{
    FilmItem film = item(id, tags, type, name);
    if (!date.isEmpty())
        film.attributes.insert(QStringLiteral("date"), date);
    return film;
}

// The ids the proxy shows, each once, sorted.
QStringList visibleIds(const QAbstractItemModel& proxy)
{
    QStringList ids;
    for (int row = 0; row < proxy.rowCount(); ++row) {
        // Rows without an id are left out. A film can occupy a row in more than one section, so an
        // id already collected is skipped; a test that has to notice repeated rows must read the
        // rows itself.
        const QString id = proxy.index(row, 0).data(FilmRoles::kId).toString();
        if (!id.isEmpty() && !ids.contains(id))
            ids << id;
    }
    ids.sort();
    return ids;
}

// A row counts as a header when the marker role returns a valid variant, whatever its value.
int visibleHeaders(const QAbstractItemModel& proxy)
{
    int headers = 0;
    for (int row = 0; row < proxy.rowCount(); ++row)
        headers += proxy.index(row, 0).data(FilmRoles::kHeaderMarker).isValid() ? 1 : 0;
    return headers;
}

// The names of one section in the proxy's order.
QStringList sectionNames(const QAbstractItemModel& proxy, int headerRow)
{
    QStringList names;
    for (int row = 0; row < proxy.rowCount(); ++row) {
        const QModelIndex at = proxy.index(row, 0);
        // The header row number names the section by the header's row in the source, not by its
        // row in this proxy, so it stays the same after sorting and filtering. The marker check
        // comes first to keep the header's own title out of the names. A row that lacks the role
        // would read as 0, because toInt() of an invalid variant is 0.
        if (!at.data(FilmRoles::kHeaderMarker).isValid() && at.data(FilmRoles::kHeaderRow).toInt() == headerRow)
            names << at.data().toString();
    }
    return names;
}

} // namespace

// Qt Test runs initTestCase() once, then init() and cleanup() around every test function and again
// for every data row, so criteria set by one row do not leak into the next. A slot ending in _data
// supplies the rows for the slot of the same name.
class CFilmProxyModelTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void filter_data();
    void filter();
    void untaggedRowsAlwaysPass();
    void equalCriteriaEmitNothing();
    void sortOrders_data();
    void sortOrders();
    void equalNamesSortByKindThenDate();
    void timeMachineShowsTheDecadeOnly();
    void nextHeaderRoleThroughEveryProxy();
    void storedSortOrderFallsBack_data();
    void storedSortOrderFallsBack();
    void tagLookups_data();
    void tagLookups();
    void escapeAmpersands_data();
    void escapeAmpersands();

private:
    void fillFixture();

    // Declared from the bottom of the chain upwards. Members are destroyed in reverse order, so
    // the proxies go before the models they read from; keep this order when adding a layer.
    std::unique_ptr<FilmModel> m_model;
    std::unique_ptr<CameraMatchingProxyModel> m_camera;
    std::unique_ptr<FilmProxyModel> m_proxy;
    std::unique_ptr<CategoryProxyModel> m_category;
};

void CFilmProxyModelTest::initTestCase()
{
    // Has to happen before the first init(), which saves the favourites and builds the film model.
    QOV_ztnv7::CStorageLocation::setDataDirectory(QDir::homePath() + QStringLiteral("/data"));
}

void CFilmProxyModelTest::init()
{
    // A preset that only the favourites file places (it gets the favourite tag).
    QVERIFY(CPresetUtils::saveFavorites({QStringLiteral("favouriteonly")}));
    // The favourites are saved first, so they are in place when the model is built. The chain is
    // then connected from the bottom up while it holds no test films, and the fixture is added
    // last: the films reach the proxies as changes to a live model, and filtering and sorting must
    // cope with that.
    m_model = std::make_unique<FilmModel>();
    m_camera = std::make_unique<CameraMatchingProxyModel>(QSet<int>{Qt::DisplayRole}, nullptr);
    m_camera->setSourceModel(m_model.get());
    m_proxy = std::make_unique<FilmProxyModel>();
    m_proxy->setSourceModel(m_camera.get());
    m_proxy->sort(0);
    m_category = std::make_unique<CategoryProxyModel>(nullptr);
    m_category->setSourceModel(m_proxy.get());
    fillFixture();
}

void CFilmProxyModelTest::cleanup()
{
    // Taken down from the top, so that no proxy is left with a source model that is already gone.
    m_category.reset();
    m_proxy.reset();
    m_camera.reset();
    m_model.reset();
}

void CFilmProxyModelTest::fillFixture()
{
    // The three gold films differ just enough to test word search: "Gold 200" and "200 GOLD" share
    // both words in another order and case, while "Gold 400" shares only one.
    m_model->addItem(named(QStringLiteral("gold200"), QStringLiteral("Gold 200"), {kNegative, kColor, kFilm}));
    m_model->addItem(named(QStringLiteral("200gold"), QStringLiteral("200 GOLD"), {kNegative, kColor, kFilm}));
    m_model->addItem(named(QStringLiteral("gold400"), QStringLiteral("Gold 400"), {kNegative, kColor, kFilm}));
    m_model->addItem(named(QStringLiteral("filmx"), QStringLiteral("Film\u2122X"), {kSlide, kBW, kFilm}));
    m_model->addItem(named(QStringLiteral("trix"), QStringLiteral("Tri-X"), {kNegative, kBW, kFilm, kFavorite}));
    // The only fixture film of the custom type and the only one with a date. It is a colour film
    // but not a negative, which separates the "or" filter case from the "and" case.
    m_model->addItem(named(QStringLiteral("mine"), QStringLiteral("Mine"), {kCustom, kColor}, FilmItem::Custom,
                           QStringLiteral("1700000000000")));
    // Added without tags on purpose. The favourite filter can find it only through the tag that
    // comes from the favourites saved in init().
    m_model->addItem(named(QStringLiteral("favouriteonly"), QStringLiteral("Favourite only"), {}));
}

void CFilmProxyModelTest::filter_data()
{
    QTest::addColumn<QStringList>("tags");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("expected");
    const QString all = QStringLiteral("200gold filmx gold200 gold400 mine trix favouriteonly");
    QTest::newRow("no criteria") << QStringList{} << QString() << all.split(QLatin1Char(' '));
    // The words are matched separately, in any order and without regard to case, and the extra
    // blank adds no word of its own. "200 GOLD" and "Gold 200" contain both words; "Gold 400"
    // fails on "200".
    QTest::newRow("two words, two blanks") << QStringList{} << QStringLiteral("gold  200")
                                           << QStringList{QStringLiteral("200gold"), QStringLiteral("gold200")};
    QTest::newRow("word across the trademark sign")
        << QStringList{} << QStringLiteral("FilmX") << QStringList{QStringLiteral("filmx")};
    // Colour and black and white act as alternatives: either tag is enough. Only "favouriteonly"
    // drops out, since it has neither.
    QTest::newRow("colour or black and white")
        << QStringList{kColor, kBW} << QString()
        << QStringLiteral("200gold filmx gold200 gold400 mine trix").split(QLatin1Char(' '));
    // Tags of different kinds must all match. "mine" has the colour tag but not the negative one,
    // so only the three gold films remain.
    QTest::newRow("colour and negative") << QStringList{kColor, kNegative} << QString()
                                         << QStringList{QStringLiteral("200gold"), QStringLiteral("gold200"),
                                                        QStringLiteral("gold400")};
    QTest::newRow("favourites only") << QStringList{kFavorite} << QString()
                                     << QStringList{QStringLiteral("trix"), QStringLiteral("favouriteonly")};
    // "favouriteonly" is a favourite without the film tag and fails here, although it passes the
    // row above.
    QTest::newRow("favourite films, any order")
        << QStringList{kFilm, kFavorite} << QString() << QStringList{QStringLiteral("trix")};
    QTest::newRow("tags and search together")
        << QStringList{kBW} << QStringLiteral("x") << QStringList{QStringLiteral("filmx"), QStringLiteral("trix")};
    QTest::newRow("tags in another case")
        << QStringList{QStringLiteral("custom")} << QString() << QStringList{QStringLiteral("mine")};
}

void CFilmProxyModelTest::filter()
{
    // Rows pass by every search word and by the tag groups; every header stays in the sort proxy (the
    // category proxy drops the empty sections).
    QFETCH(QStringList, tags);
    QFETCH(QString, search);
    QFETCH(QStringList, expected);
    // visibleIds() returns sorted ids, so the data rows may list theirs in any order.
    expected.sort();
    m_proxy->setFilterTags(tags);
    m_proxy->setSearchFilter(search);
    QCOMPARE(visibleIds(*m_proxy), expected);
    // All eight headers are expected for every data row, even where a filter leaves most sections
    // without films.
    QCOMPARE(visibleHeaders(*m_proxy), 8);
    QCOMPARE(visibleIds(*m_category), expected);
    // Two headers in a row would mean that an empty section got through. The bound stops one row
    // early because each step looks at the row below.
    for (int row = 0; row + 1 < m_category->rowCount(); ++row) {
        if (m_category->index(row, 0).data(FilmRoles::kHeaderMarker).isValid())
            QVERIFY(!m_category->index(row + 1, 0).data(FilmRoles::kHeaderMarker).isValid());
    }
}

void CFilmProxyModelTest::untaggedRowsAlwaysPass()
{
    // A row without any tag (a source other than the film model) is never hidden by tags, only by words.
    QStandardItemModel source;
    // The source is declared before the proxy and therefore outlives it. "Bare" carries an empty
    // tag list, while "Tagged" has only the colour tag, which neither of the filter tags below
    // matches.
    for (const QString& name : {QStringLiteral("Bare"), QStringLiteral("Tagged")}) {
        auto* row = new QStandardItem(name);
        row->setData(name, FilmRoles::kId);
        row->setData(name == QStringLiteral("Bare") ? QStringList{} : QStringList{kColor}, FilmRoles::kTags);
        source.appendRow(row);
    }
    FilmProxyModel proxy;
    proxy.setSourceModel(&source);
    proxy.setFilterTags({kBW, kFavorite});
    QCOMPARE(visibleIds(proxy), QStringList{QStringLiteral("Bare")});
    // The search hides "Bare", which does not contain "tag". "Tagged" does contain it but is still
    // held back by the tags, so nothing is left: both criteria apply at once.
    proxy.setSearchFilter(QStringLiteral("tag"));
    QCOMPARE(visibleIds(proxy), QStringList{});
}

void CFilmProxyModelTest::equalCriteriaEmitNothing()
{
    // Criteria that equal the current ones (tags ignoring case, words exactly) change nothing.
    QSignalSpy changed(m_proxy.get(), &FilmProxyModel::proxyCriteriasChanged);
    // The counts below are running totals. The first tag filter gives 1; the same tag in lower
    // case adds nothing. " gold " gives 2, and "gold" is equal to it once the outer blanks are
    // gone. Favourites first is already the order of a new proxy, so it adds nothing either.
    m_proxy->setFilterTags({kFilm});
    QCOMPARE(changed.count(), 1);
    QVERIFY(m_proxy->hasFilterTag(QStringLiteral("FILM")));
    m_proxy->setFilterTags({QStringLiteral("film")});
    m_proxy->setSearchFilter(QStringLiteral(" gold "));
    m_proxy->setSearchFilter(QStringLiteral("gold"));
    m_proxy->setSortOrder(FilmSort::FavoriteFirst);
    QCOMPARE(changed.count(), 2);
    // Search text is compared with regard to case, so "Gold" counts as a change from "gold"
    // although both find the same films. That makes 3, and the new sort order makes 4.
    m_proxy->setSearchFilter(QStringLiteral("Gold"));
    m_proxy->setSortOrder(FilmSort::ByType);
    QCOMPARE(changed.count(), 4);
}

void CFilmProxyModelTest::sortOrders_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("negatives");
    QTest::addColumn<QStringList>("mixed");
    // Also the expected result by type: the four negatives all have the film tag and neither the
    // custom nor the designer tag, so they tie and the name decides.
    const QStringList alphabetical{QStringLiteral("200 GOLD"), QStringLiteral("Gold 200"), QStringLiteral("Gold 400"),
                                   QStringLiteral("Tri-X")};
    QTest::newRow("favourites first") << int(FilmSort::FavoriteFirst)
                                      << QStringList{QStringLiteral("Tri-X"), QStringLiteral("200 GOLD"),
                                                     QStringLiteral("Gold 200"), QStringLiteral("Gold 400")}
                                      << QStringList{QStringLiteral("Zeta"), QStringLiteral("Alpha"),
                                                     QStringLiteral("Beta"), QStringLiteral("Gamma")};
    QTest::newRow("alphabetical") << int(FilmSort::Alphabetical) << alphabetical
                                  << QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta"),
                                                 QStringLiteral("Gamma"), QStringLiteral("Zeta")};
    // By the triple (Custom, Designer, Film), false first.
    QTest::newRow("by type") << int(FilmSort::ByType) << alphabetical
                             << QStringList{QStringLiteral("Zeta"), QStringLiteral("Gamma"), QStringLiteral("Beta"),
                                            QStringLiteral("Alpha")};
}

void CFilmProxyModelTest::sortOrders()
{
    // Each section keeps its header first and orders its items by the chosen order.
    QFETCH(int, order);
    QFETCH(QStringList, negatives);
    QFETCH(QStringList, mixed);
    m_model->addItem(named(QStringLiteral("alpha"), QStringLiteral("Alpha"), {QStringLiteral("Digital"), kCustom},
                           FilmItem::Custom, QStringLiteral("1")));
    m_model->addItem(named(QStringLiteral("beta"), QStringLiteral("Beta"), {QStringLiteral("Digital"), kDesigner},
                           FilmItem::Designer, QStringLiteral("1")));
    // With the triple (Custom, Designer, Film), Zeta is (0,0,0), Gamma (0,0,1), Beta (0,1,0) and
    // Alpha (1,0,0). This is the exact reverse of the alphabetical order, so the two orders cannot
    // be confused.
    m_model->addItem(named(QStringLiteral("gamma"), QStringLiteral("Gamma"), {QStringLiteral("Digital"), kFilm}));
    m_model->addItem(named(QStringLiteral("zeta"), QStringLiteral("Zeta"), {QStringLiteral("Digital"), kFavorite}));
    // The films are already in the proxy here, so a new order has to rearrange existing rows. For
    // favourites first, the order in force since init(), nothing changes and the films must have
    // been placed correctly when they were added.
    m_proxy->setSortOrder(FilmSort::Order(order));
    QCOMPARE(sectionNames(*m_proxy, 1), negatives);
    QCOMPARE(sectionNames(*m_proxy, 4), mixed);
    // Headers are the first eight rows of the source. The row below a header belongs either to its
    // own section or, when that section is empty, to a later one, hence "at least" and not
    // "equal".
    for (int header = 0; header < 8; ++header) {
        const QModelIndex source = m_camera->index(header, 0);
        const QModelIndex shown = m_proxy->mapFromSource(source);
        QVERIFY(shown.isValid());
        if (shown.row() + 1 < m_proxy->rowCount())
            QVERIFY(m_proxy->index(shown.row() + 1, 0).data(FilmRoles::kHeaderRow).toInt() >= header);
    }
}

void CFilmProxyModelTest::equalNamesSortByKindThenDate()
{
    // Presets of one name: built-in before the user's, and the user's (or packs') older first.
    m_model->addItem(named(QStringLiteral("c-new"), QStringLiteral("Same"), {kNegative}, FilmItem::Custom,
                           QStringLiteral("1700000000002")));
    // Added newest first and the built-in one last, the reverse of what is expected, so the order
    // of insertion cannot produce the right result by accident.
    m_model->addItem(named(QStringLiteral("c-old"), QStringLiteral("same"), {kNegative}, FilmItem::Custom,
                           QStringLiteral("1600000000000")));
    m_model->addItem(named(QStringLiteral("built"), QStringLiteral("SAME"), {kNegative}));
    m_proxy->setSortOrder(FilmSort::Alphabetical);
    QStringList ids;
    for (int row = 0; row < m_proxy->rowCount(); ++row) {
        const QModelIndex at = m_proxy->index(row, 0);
        // The three names differ in case only, so they are compared without it. The ids are not
        // made unique here: a film shown twice would fail the comparison.
        if (at.data().toString().compare(QStringLiteral("same"), Qt::CaseInsensitive) == 0)
            ids << at.data(FilmRoles::kId).toString();
    }
    QCOMPARE(ids, (QStringList{QStringLiteral("built"), QStringLiteral("c-old"), QStringLiteral("c-new")}));
}

void CFilmProxyModelTest::timeMachineShowsTheDecadeOnly()
{
    // The decade's films only (ids ignoring case), no headers, favourites first whatever the order; the
    // mode needs a decade list and leaves the criteria signal alone.
    QSignalSpy changed(m_proxy.get(), &FilmProxyModel::proxyCriteriasChanged);
    m_proxy->setTimeMachineMode(true);
    // Without a decade list the request is refused, not remembered: the mode has to be requested
    // again after the list is set.
    QVERIFY(!m_proxy->isTimeMachineMode());
    QStandardItemModel decade;
    // "GOLD400" must find the film "gold400", and "absent" matches no film and must simply add
    // nothing.
    for (const QString& id : {QStringLiteral("GOLD400"), QStringLiteral("trix"), QStringLiteral("absent")}) {
        auto* row = new QStandardItem(id);
        row->setData(id, FilmRoles::kId);
        decade.appendRow(row);
    }
    m_proxy->setDecadeFilmsModel(&decade);
    // Setting the decade list counts as one change of criteria and the sort order below as the
    // second. Switching the mode on leaves the total at 2.
    QCOMPARE(changed.count(), 1);
    m_proxy->setSortOrder(FilmSort::Alphabetical);
    m_proxy->setTimeMachineMode(true);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(visibleHeaders(*m_proxy), 0);
    QStringList names;
    for (int row = 0; row < m_proxy->rowCount(); ++row)
        names << m_proxy->index(row, 0).data().toString();
    // The alphabetical order just set would put "Gold 400" first; the favourite "Tri-X" leads
    // because this mode overrides it. Duplicates are removed afterwards, since a film may show in
    // several sections.
    QCOMPARE(names.first(), QStringLiteral("Tri-X"));
    names.removeDuplicates();
    QCOMPARE(names, (QStringList{QStringLiteral("Tri-X"), QStringLiteral("Gold 400")}));
    m_proxy->setTimeMachineMode(false);
    QCOMPARE(visibleHeaders(*m_proxy), 8);
}

void CFilmProxyModelTest::nextHeaderRoleThroughEveryProxy()
{
    // Each layer answers the next-header role in its own rows, so a view can walk the sections of what it
    // shows; filtering changes the target, never the chain.
    m_proxy->setSearchFilter(QStringLiteral("gold"));
    // The casts give every element of the braced list the same type, which the range loop needs to
    // deduce it.
    for (const QAbstractItemModel* model :
         {static_cast<const QAbstractItemModel*>(m_model.get()), static_cast<const QAbstractItemModel*>(m_camera.get()),
          static_cast<const QAbstractItemModel*>(m_proxy.get())}) {
        QList<int> headers;
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->index(row, 0).data(FilmRoles::kHeaderMarker).isValid())
                headers << row;
        }
        QCOMPARE(headers.size(), 8);
        for (int i = 0; i < headers.size(); ++i) {
            const QModelIndex next = model->index(headers.at(i), 0).data(FilmRoles::kNextHeader).toModelIndex();
            if (i + 1 < headers.size()) {
                // The row alone is not enough: an index passed through unchanged from the layer
                // below would belong to another model and be useless to a view on this one.
                QCOMPARE(next.model(), model);
                QCOMPARE(next.row(), headers.at(i + 1));
            } else {
                // The last header ends the chain with an invalid index, which is the stop signal
                // for anyone walking the sections.
                QVERIFY(!next.isValid());
            }
        }
    }
    // The category proxy counts a section up to the next header of the layer below.
    QModelIndex negatives;
    for (int row = 0; row < m_category->rowCount(); ++row) {
        if (m_category->index(row, 0).data(FilmRoles::kHeaderRow).toInt() == 1)
            negatives = m_category->index(row, 0);
    }
    QVERIFY(negatives.isValid());
    // The header at source row 1 is mapped up one proxy at a time, as each proxy understands only
    // indexes of its direct source. Of the four negatives, "Tri-X" fails the search for "gold",
    // which leaves 3.
    QCOMPARE(m_category->getCategorySize(m_category->mapFromSource(m_proxy->mapFromSource(m_camera->index(1, 0)))), 3);
}

void CFilmProxyModelTest::storedSortOrderFallsBack_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("order");
    // The valid orders are 1 to 3. The values 0 and 4 test both edges of that range, and
    // everything outside becomes 1.
    QTest::newRow("0") << 0 << 1;
    QTest::newRow("1") << 1 << 1;
    QTest::newRow("2") << 2 << 2;
    QTest::newRow("3") << 3 << 3;
    QTest::newRow("4") << 4 << 1;
    QTest::newRow("-1") << -1 << 1;
}

void CFilmProxyModelTest::storedSortOrderFallsBack()
{
    // A damaged stored order becomes "favourites first" instead of an error at every comparison.
    QFETCH(int, stored);
    QFETCH(int, order);
    QCOMPARE(int(FilmSort::validOrder(stored)), order);
}

void CFilmProxyModelTest::tagLookups_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("shown");
    QTest::newRow("favorite") << QStringLiteral("favorite") << 0 << QStringLiteral("Favorite");
    QTest::newRow("FAVORITE") << QStringLiteral("FAVORITE") << 0 << QStringLiteral("Favorite");
    // The stored tag has one ampersand and the shown name two, because the lookup also escapes the
    // text for menus.
    QTest::newRow("b&w") << QStringLiteral("b&w") << 5 << QStringLiteral("B&&W");
    QTest::newRow("time machine") << QStringLiteral("TimeMachine") << 14 << QStringLiteral("TimeMachine");
    // 15 is one past the last tag index, 14, and equals the size of the vocabulary. It serves as
    // the "not found" result.
    QTest::newRow("outside") << QStringLiteral("Colour") << 15 << QStringLiteral("Colour");
    QTest::newRow("outside with ampersand") << QStringLiteral("Rock&Roll") << 15 << QStringLiteral("Rock&&Roll");
    QTest::newRow("empty") << QString() << 15 << QString();
}

void CFilmProxyModelTest::tagLookups()
{
    // Tags are found ignoring case; outside the vocabulary a name is shown as it is, ready for a menu.
    QFETCH(QString, name);
    QFETCH(int, index);
    QFETCH(QString, shown);
    QCOMPARE(FilmTags::indexOf(name), index);
    QCOMPARE(FilmTags::displayName(name), shown);
    // The name sits behind "Film", so it is expected at position 1. Position 0 would be right only
    // for a name that is "film" itself, since the first match counts.
    const QStringList tags{QStringLiteral("Film"), name};
    QCOMPARE(FilmTags::contains(tags, name.toUpper()), true);
    QCOMPARE(FilmTags::indexIn(tags, name.toLower()),
             name.compare(QStringLiteral("film"), Qt::CaseInsensitive) ? 1 : 0);
    // The lookup by index makes sense only for names in the vocabulary; rows with index 15 skip
    // it.
    if (index < FilmTags::Count)
        QVERIFY(FilmTags::contains(tags, index));
    QCOMPARE(FilmTags::all().size(), 15);
}

void CFilmProxyModelTest::escapeAmpersands_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("escaped");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("lone") << QStringLiteral("&") << QStringLiteral("&&");
    // A pair already shows as a single ampersand in a menu, so one inside the text is left alone
    // and not doubled again.
    QTest::newRow("pair inside") << QStringLiteral("A&&B") << QStringLiteral("A&&B");
    QTest::newRow("single inside") << QStringLiteral("A&B") << QStringLiteral("A&&B");
    QTest::newRow("pair at the end") << QStringLiteral("A&&") << QStringLiteral("A&&&");
    QTest::newRow("at the start") << QStringLiteral("&A") << QStringLiteral("&&A");
    // Each lone ampersand is handled separately, not just the first one.
    QTest::newRow("two singles") << QStringLiteral("A&B&C") << QStringLiteral("A&&B&&C");
    QTest::newRow("none") << QStringLiteral("Portra") << QStringLiteral("Portra");
}

void CFilmProxyModelTest::escapeAmpersands()
{
    // A lone ampersand would mark a shortcut in a menu entry: it is doubled.
    QFETCH(QString, text);
    QFETCH(QString, escaped);
    QCOMPARE(FilmTags::escapeAmpersands(text), escaped);
}

// The class is declared in a .cpp file and uses Q_OBJECT, so the generated moc code has to be
// included at the end, after the class definition.
QOV_TEST_MAIN(CFilmProxyModelTest)
#include "tst_filmProxyModel.moc"
