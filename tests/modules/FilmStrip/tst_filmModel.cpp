/*
 * Checks the film strip's model through its public face: rows, roles, signals, thumbnail requests
 * and the files it leaves on disk. Rows 0 to 7 are section headers, and an item adds one row after
 * them for each section it belongs to, which is why the tests count from 8 and look rows up by id.
 * The preset folder, favourites file, settings and undo controller are shared by the tests, so
 * init() resets them before each one. The thumbnail tests add a real engine that records what it
 * is asked, reached by the model through CPresetController.
 */
#include "filmTestFiles.h"
#include "presetTestMessages.h"
#include "undoTestFakes.h"

#include <programSession.h>
#include <qovTestSupport.h>

#include <FilmStrip/FilmModel.h>
#include <FilmStrip/filmThumbnailRelay.h>
#include <vqPresets/filmTags.h>
#include <vqPresets/filmsReader.h>
#include <vqPresets/presetController.h>
#include <vqPresets/presetUtils.h>

#include <keys/settingsKeys.h>
#include <processEngine/ProcessEngine.h>
#include <storageLocation/storageLocation.h>
#include <undo/UndoController.h>
#include <utilsDll/launchFlags.h>
#include <utilsDll/settings/settings.h>

#include <QAbstractItemModelTester>
#include <QFile>
#include <QSignalSpy>
#include <QThreadPool>
#include <QtTest>

using FilmTestFiles::item;

namespace {

constexpr int kWaitMs = 30000;
const QString kNegative = QStringLiteral("Negative");
const QString kFavorite = QStringLiteral("Favorite");
const QString kCustom = QStringLiteral("Custom");

CUndoController& undoController()
{
    return Singleton<CUndoController>::instance();
}

// The header rows (0..7) of every row of the id.
QList<int> sectionsOf(const FilmModel& model, const QString& id)
{
    QList<int> sections;
    for (int row = FilmModel::kSectionCount; row < model.rowCount(); ++row) {
        const QModelIndex at = model.index(row, 0);
        if (at.data(FilmRoles::kId).toString() == id)
            sections << at.data(FilmRoles::kHeaderRow).toInt();
    }
    // Sorted, so that a comparison does not depend on the order in which the rows were inserted.
    std::sort(sections.begin(), sections.end());
    return sections;
}

void setTwoColumns(bool on)
{
    QOV_ztnv7::CSettings().setValue(QLatin1String(MainWindowSettingsKeys::kShowPresetsInTwoColumns), on);
}

// The real engine; it records the preset thumbnails asked of it, in order.
class CRecordingEngine : public CProcessEngine
{
public:
    bool processPresetThumbnail(const QString& presetId, const QSize& size, quint64 version) override
    {
        // Noted before the engine decides, so a request that it might turn down is recorded too.
        requested << presetId;
        sizes << size;
        return CProcessEngine::processPresetThumbnail(presetId, size, version);
    }
    void cancelPresetThumbnails(const QStringList& ids) override
    {
        cancelled << ids;
        CProcessEngine::cancelPresetThumbnails(ids);
    }
    // Entry i of `sizes` belongs to entry i of `requested` only until a test clears one of them
    // alone.
    QStringList requested;
    QList<QSize> sizes;
    QStringList cancelled;
};

} // namespace

// init() and cleanup() run around every test function, and each data row counts as one, while the
// two functions ending in TestCase run once. The numbers in the expected section lists are header
// rows: 0 favourites, 1 negative, 2 slide, 3 designer, 4 digital, 5 cinematic, 6 time machine, 7
// the user's own.
class CFilmModelTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void newModelHasEightHeaders();
    void sectionMembership_data();
    void sectionMembership();
    void idIsEnteredOnce();
    void removingAnItemRemovesEveryRow();
    void favouriteMarksAddAndRemoveTheFavouritesRow();
    void favouriteMarksPersistAcrossARestart();
    void clearAllFavoriteKeepsOtherSections();
    void renameIsOneUndoStepFoundById();
    void reloadedPresetFollowsItsTags();
    void defaultName_data();
    void defaultName();
    void catalogueLoadsOnceAndUserPresetsFill();
    void firstLaunchUpgradesOldUserPresets();
    void destroyingTheModelDuringAFillWaits();

    void sizeTable_data();
    void sizeTable();
    void thumbnailsComeFromTheEngineVisiblePageFirst();
    void staleAndRefusedAnswersAreDropped();
    void leavingPagesAndPausingCancelRenders();

private:
    FilmModel& newModel();
    void openPhoto(CRecordingEngine& engine, QPixmap& before);

    QTemporaryDir m_engineDir;
    // The undo controller works with this fake instead of a real engine; initTestCase() hands it
    // over by address.
    UndoTest::CFakeEngine m_undoEngine;
    UndoTest::CFakeHolder m_panel{QStringLiteral("panel")};
    CRecordedPresetMessages m_messages;
    // Declared before the tester that points to it, so it is also destroyed after it.
    std::unique_ptr<FilmModel> m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

void CFilmModelTest::initTestCase()
{
    QOV_ztnv7::CStorageLocation::setDataDirectory(QDir::homePath() + QStringLiteral("/data"));
    undoController().setProcessEngine(&m_undoEngine);
    undoController().addSerializableInterface(&m_panel);
    QVERIFY(m_engineDir.isValid());
    QVERIFY(QovTest::CProgramSession::startBareEngine(m_engineDir.path()));
    CPresetUtils::installPresetLibraryLookup();
}

void CFilmModelTest::cleanupTestCase()
{
    CPresetController::instance().setProcessEngine(nullptr);
}

void CFilmModelTest::init()
{
    const QString presets = QOV_ztnv7::CStorageLocation::getPresetDir();
    // Deletes the folder itself along with its files, so it has to be made again for the tests
    // that write into it.
    QDir(presets).removeRecursively();
    QVERIFY(QDir().mkpath(presets));
    // Marks are written to disk at once, so a file left by one test would add rows to section 0 in
    // the next.
    QFile::remove(CPresetUtils::favoritesFilePath());
    setTwoColumns(true);
    undoController().resetUndoStack();
    // The base state of the stack: with only this command on it the rename test reads a count of
    // 0, and a rename makes it 1.
    undoController().createUndoCommand(QStringLiteral("Image is opened"));
}

void CFilmModelTest::cleanup()
{
    // The tester watches the model and has to go first.
    m_tester.reset();
    m_model.reset();
    // A thumbnail test's engine is a local of that test, while the controller is a singleton, so
    // its pointer must not stay there for the next test.
    CPresetController::instance().setProcessEngine(nullptr);
}

FilmModel& CFilmModelTest::newModel()
{
    m_tester.reset();
    // make_unique() builds the new model before the assignment destroys the old one, so the old
    // model's destructor has not run when the new constructor does.
    m_model = std::make_unique<FilmModel>();
    m_tester = std::make_unique<QAbstractItemModelTester>(m_model.get(),
                                                          QAbstractItemModelTester::FailureReportingMode::QtTest);
    return *m_model;
}

void CFilmModelTest::newModelHasEightHeaders()
{
    // Eight headers in a fixed order; each knows the next one, the last none.
    FilmModel& model = newModel();
    QCOMPARE(model.rowCount(), 8);
    QCOMPARE(model.index(3, 0).data().toString(), QStringLiteral("Designer presets"));
    QCOMPARE(model.index(7, 0).data(FilmRoles::kHeaderName).toString(), QStringLiteral("My presets"));
    QCOMPARE(model.index(2, 0).data(FilmRoles::kNextHeader).toModelIndex(), model.index(3, 0));
    // The role is answered for the last header too, but with an invalid index inside a valid
    // QVariant; hence the two checks.
    QVERIFY(model.index(7, 0).data(FilmRoles::kNextHeader).isValid());
    QVERIFY(!model.index(7, 0).data(FilmRoles::kNextHeader).toModelIndex().isValid());
    // A header is told from an item by these roles: it has a marker and no id.
    QVERIFY(model.index(0, 0).data(FilmRoles::kHeaderMarker).isValid());
    QVERIFY(!model.index(0, 0).data(FilmRoles::kId).isValid());
}

void CFilmModelTest::sectionMembership_data()
{
    QTest::addColumn<QStringList>("tags");
    QTest::addColumn<bool>("storedFavourite");
    QTest::addColumn<QList<int>>("sections");
    // Two tags with a section each: Favorite gives 0 and Negative gives 1.
    QTest::newRow("negative favourite") << QStringList{kNegative, kFavorite} << false << QList<int>{0, 1};
    // Film has no section of its own, so only Slide counts.
    QTest::newRow("slide") << QStringList{QStringLiteral("Slide"), QStringLiteral("Film")} << false << QList<int>{2};
    QTest::newRow("designer digital") << QStringList{QStringLiteral("Designer"), QStringLiteral("Digital")} << false
                                      << QList<int>{3, 4};
    QTest::newRow("cinematic") << QStringList{QStringLiteral("Cinematic")} << false << QList<int>{5};
    QTest::newRow("time machine") << QStringList{QStringLiteral("TimeMachine")} << false << QList<int>{6};
    QTest::newRow("custom") << QStringList{kCustom} << false << QList<int>{7};
    QTest::newRow("custom in the favourites file") << QStringList{kCustom} << true << QList<int>{0, 7};
    // Color has no section, so without the entry in the file this item would not be entered at
    // all.
    QTest::newRow("favourite only by the file") << QStringList{QStringLiteral("Color")} << true << QList<int>{0};
    QTest::newRow("no section") << QStringList{QStringLiteral("Color"), QStringLiteral("Grain")} << false
                                << QList<int>{};
    QTest::newRow("tags compare with case") << QStringList{QStringLiteral("negative")} << false << QList<int>{};
}

void CFilmModelTest::sectionMembership()
{
    // An item has one row in each section its tags or the favourites ask for; all of them share one item.
    QFETCH(QStringList, tags);
    QFETCH(bool, storedFavourite);
    QFETCH(QList<int>, sections);
    // Saved before the model is made, since the model has to know the mark when the item is added.
    if (storedFavourite)
        QVERIFY(CPresetUtils::saveFavorites({QStringLiteral("p")}));
    FilmModel& model = newModel();
    model.addItem(item(QStringLiteral("p"), tags));
    QCOMPARE(sectionsOf(model, QStringLiteral("p")), sections);
    // One row per section and nothing else: for sections {0, 7} the count is 8 + 2 = 10.
    QCOMPARE(model.rowCount(), 8 + sections.size());
    // A preset file that records the mark itself counts as a favourite at once.
    const bool favourite = storedFavourite || tags.contains(kFavorite);
    // Every row of the item must show the mark, not only the one in section 0.
    for (int row = 8; row < model.rowCount(); ++row) {
        QCOMPARE(model.index(row, 0).data().toString(), QStringLiteral("p"));
        QCOMPARE(model.index(row, 0).data(FilmRoles::kFavorite).toBool(), favourite);
    }
}

void CFilmModelTest::idIsEnteredOnce()
{
    // A second copy of an entered id is ignored; an item that found no section is not entered at all.
    FilmModel& model = newModel();
    model.addItem(item(QStringLiteral("a"), {kNegative}, FilmItem::BuiltIn, QStringLiteral("First")));
    model.addItem(item(QStringLiteral("a"), {QStringLiteral("Slide")}, FilmItem::BuiltIn, QStringLiteral("Second")));
    // The second copy changes nothing: had its Slide tag been merged in, the list would be {1, 2}.
    QCOMPARE(sectionsOf(model, QStringLiteral("a")), QList<int>{1});
    QCOMPARE(model.presetName(QStringLiteral("a")).toString(), QStringLiteral("First"));

    model.addItem(item(QStringLiteral("b"), {QStringLiteral("Grain")}));
    // Were the id remembered here, the next addItem() would be taken for a second copy and
    // ignored.
    QVERIFY(!model.isEntered(QStringLiteral("b")));
    model.addItem(item(QStringLiteral("b"), {QStringLiteral("Slide")}));
    QCOMPARE(sectionsOf(model, QStringLiteral("b")), QList<int>{2});
    QVERIFY(!model.presetName(QStringLiteral("missing")).isValid());
}

void CFilmModelTest::removingAnItemRemovesEveryRow()
{
    // Removing an id takes all its rows and tells each section's header; the id may come back later.
    FilmModel& model = newModel();
    model.addItem(item(QStringLiteral("a"), {kNegative, kFavorite}));
    model.addItem(item(QStringLiteral("b"), {kNegative}));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.onRemoveItem(QStringLiteral("a"));
    QCOMPARE(sectionsOf(model, QStringLiteral("a")), QList<int>{});
    QCOMPARE(sectionsOf(model, QStringLiteral("b")), QList<int>{1});
    QList<int> notified;
    for (const QList<QVariant>& arguments : changed)
        notified << arguments.at(0).toModelIndex().row();
    std::sort(notified.begin(), notified.end());
    // Item a stood under headers 0 and 1; headers stay in front of the items, so their row numbers
    // do not shift when rows go.
    QCOMPARE(notified, (QList<int>{0, 1}));
    QVERIFY(!model.isEntered(QStringLiteral("a")));
    model.addItem(item(QStringLiteral("a"), {QStringLiteral("Slide")}));
    // The earlier tags leave no trace: with the old mark kept, the result would be {0, 2}.
    QCOMPARE(sectionsOf(model, QStringLiteral("a")), QList<int>{2});
}

void CFilmModelTest::favouriteMarksAddAndRemoveTheFavouritesRow()
{
    // Marking adds the row under "Favorites" once; unmarking removes it again; a header takes no mark.
    FilmModel& model = newModel();
    model.addItem(item(QStringLiteral("a"), {kNegative}));
    // A plain index of row 8. After marking, rows 8 and 9 both belong to a, so it still points at
    // that item.
    const QModelIndex row = model.indexOfId(QStringLiteral("a"));
    QSignalSpy tags(&model, &FilmModel::newTagsAdded);
    QVERIFY(model.setData(row, true, FilmRoles::kFavorite));
    QCOMPARE(sectionsOf(model, QStringLiteral("a")), (QList<int>{0, 1}));
    QCOMPARE(tags.count(), 1);
    QCOMPARE(tags.at(0).at(0).toStringList(), QStringList{kFavorite});
    QVERIFY(row.data(FilmRoles::kFavorite).toBool());
    QVERIFY(row.data(FilmRoles::kTags).toStringList().contains(kFavorite));
    // Repeating a mark reports no change and must not add a second row in section 0.
    QVERIFY(!model.setData(row, true, FilmRoles::kFavorite));
    QCOMPARE(sectionsOf(model, QStringLiteral("a")), (QList<int>{0, 1}));

    // The mark is taken off through the row in the Negative section: it belongs to the item,
    // whichever row is used.
    QVERIFY(model.setData(model.indexOfId(QStringLiteral("a"), FilmTags::Negative), false, FilmRoles::kFavorite));
    QCOMPARE(sectionsOf(model, QStringLiteral("a")), QList<int>{1});
    QVERIFY(!model.indexOfId(QStringLiteral("a")).data(FilmRoles::kTags).toStringList().contains(kFavorite));
    QVERIFY(!model.setData(model.index(1, 0), true, FilmRoles::kFavorite));
}

void CFilmModelTest::favouriteMarksPersistAcrossARestart()
{
    // A mark is on disk as soon as it is made: a model built afterwards (a restart, or a crash before a
    // clean exit) shows the item under "Favorites" again.
    {
        FilmModel& model = newModel();
        model.addItem(item(QStringLiteral("a"), {kNegative}));
        model.addItem(item(QStringLiteral("b"), {kNegative}));
        QVERIFY(model.setData(model.indexOfId(QStringLiteral("a")), true, FilmRoles::kFavorite));
        // Read back while the model is still alive, so the write cannot have waited for its
        // destructor.
        QVERIFY(CPresetUtils::loadFavorites(CPresetUtils::favoritesFilePath()).contains(QStringLiteral("a")));
    }
    // The old model is destroyed only after this one is constructed, which covers the crash case:
    // no clean exit came first.
    FilmModel& model = newModel();
    model.addItem(item(QStringLiteral("a"), {kNegative}));
    model.addItem(item(QStringLiteral("b"), {kNegative}));
    QCOMPARE(sectionsOf(model, QStringLiteral("a")), (QList<int>{0, 1}));
    QCOMPARE(sectionsOf(model, QStringLiteral("b")), QList<int>{1});
    QVERIFY(model.indexOfId(QStringLiteral("a")).data(FilmRoles::kFavorite).toBool());
}

void CFilmModelTest::clearAllFavoriteKeepsOtherSections()
{
    // Clearing removes every favourites row and keeps the items' other rows.
    FilmModel& model = newModel();
    for (const QString& id : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")})
        model.addItem(item(id, {kNegative, kFavorite}));
    model.addItem(item(QStringLiteral("d"), {QStringLiteral("Slide")}));
    model.clearAllFavorite();
    for (const QString& id : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}) {
        QCOMPARE(sectionsOf(model, id), QList<int>{1});
        QVERIFY(!model.indexOfId(id).data(FilmRoles::kFavorite).toBool());
    }
    QCOMPARE(sectionsOf(model, QStringLiteral("d")), QList<int>{2});
    // The file must be empty as well, or the marks would return with the next model.
    QVERIFY(CPresetUtils::loadFavorites(CPresetUtils::favoritesFilePath()).isEmpty());
}

void CFilmModelTest::renameIsOneUndoStepFoundById()
{
    // Two user presets share a name. Renaming the second is one undo step; undo and redo rename that
    // preset (found by its id), never the first of the same name.
    const QString first = FilmTestFiles::writeUserPreset(QStringLiteral("one"), QStringLiteral("{one}"),
                                                         QStringLiteral("Portra"));
    const QString second = FilmTestFiles::writeUserPreset(QStringLiteral("two"), QStringLiteral("{two}"),
                                                          QStringLiteral("Portra"));
    QVERIFY(!first.isEmpty() && !second.isEmpty());
    FilmModel& model = newModel();
    model.addItem(CPresetUtils::customPreset(first));
    model.addItem(CPresetUtils::customPreset(second));
    QVERIFY(model.isEntered(QStringLiteral("{two}")));
    const QModelIndex two = model.indexOfId(QStringLiteral("{two}"));
    QVERIFY(model.flags(two).testFlag(Qt::ItemIsEditable));
    QCOMPARE(two.data(FilmRoles::kMenus).value<FilmItemContextMenu::Menus>(), FilmItemContextMenu::Menus(31));
    // The name it already has is refused, and the count of 0 below shows that no undo step came
    // from the attempt.
    QVERIFY(!model.setData(two, QStringLiteral("Portra"), Qt::EditRole));
    QCOMPARE(undoController().count(), 0);

    QSignalSpy renamed(&model, &FilmModel::customPresetRenamed);
    QVERIFY(model.setData(two, QStringLiteral("Gold"), Qt::EditRole));
    QCOMPARE(renamed.count(), 1);
    QCOMPARE(undoController().count(), 1);
    QCOMPARE(undoController().lastActionText(), QStringLiteral("Rename Preset Portra to Gold"));
    QCOMPARE(model.presetName(QStringLiteral("{two}")).toString(), QStringLiteral("Gold"));
    // The lookup outside the model must give the new name too, so a rename that changed only the
    // row would fail here.
    QCOMPARE(CPresetUtils::customPresetNameById(QStringLiteral("{two}")), QStringLiteral("Gold"));

    undoController().undo();
    QCOMPARE(model.presetName(QStringLiteral("{two}")).toString(), QStringLiteral("Portra"));
    QCOMPARE(CPresetUtils::customPresetNameById(QStringLiteral("{two}")), QStringLiteral("Portra"));
    QCOMPARE(model.presetName(QStringLiteral("{one}")).toString(), QStringLiteral("Portra"));
    undoController().redo();
    QCOMPARE(model.presetName(QStringLiteral("{two}")).toString(), QStringLiteral("Gold"));
    QCOMPARE(model.presetName(QStringLiteral("{one}")).toString(), QStringLiteral("Portra"));
    // Undo and redo move along the same step and push no new one.
    QCOMPARE(undoController().count(), 1);

    // A built-in item cannot be renamed.
    model.addItem(item(QStringLiteral("film"), {kNegative}));
    const QModelIndex film = model.indexOfId(QStringLiteral("film"));
    QVERIFY(!model.flags(film).testFlag(Qt::ItemIsEditable));
    QCOMPARE(film.data(FilmRoles::kMenus).value<FilmItemContextMenu::Menus>(), FilmItemContextMenu::Menus(1));
    QVERIFY(!model.setData(film, QStringLiteral("Other"), Qt::EditRole));
    QCOMPARE(m_messages.take(), QStringList{});
}

void CFilmModelTest::reloadedPresetFollowsItsTags()
{
    // An updated preset file that now carries other tags moves the preset into the sections they ask for.
    const QString path = FilmTestFiles::writeUserPreset(QStringLiteral("moving"), QStringLiteral("{m}"),
                                                        QStringLiteral("Moving"), {kCustom});
    FilmModel& model = newModel();
    model.addItem(CPresetUtils::customPreset(path));
    // Set before the file changes: the new files carry no Favorite tag, so section 0 can survive
    // the reloads only through this mark.
    QVERIFY(model.setData(model.indexOfId(QStringLiteral("{m}")), true, FilmRoles::kFavorite));
    QCOMPARE(sectionsOf(model, QStringLiteral("{m}")), (QList<int>{0, 7}));
    QVERIFY(QovTest::writeFile(
        path, FilmTestFiles::userPresetXml(QStringLiteral("{m}"), QStringLiteral("Moved"), {kCustom, kNegative})));
    QSignalSpy updated(&model, &FilmModel::customPresetUpdated);
    model.onCustomPresetUpdated(QStringLiteral("{m}"));
    QCOMPARE(updated.count(), 1);
    // 0 comes from the mark, 1 and 7 from the tags now in the file.
    QCOMPARE(sectionsOf(model, QStringLiteral("{m}")), (QList<int>{0, 1, 7}));
    QCOMPARE(model.presetName(QStringLiteral("{m}")).toString(), QStringLiteral("Moved"));
    QVERIFY(model.indexOfId(QStringLiteral("{m}")).data(FilmRoles::kTags).toStringList().contains(kFavorite));

    QVERIFY(QovTest::writeFile(
        path, FilmTestFiles::userPresetXml(QStringLiteral("{m}"), QStringLiteral("Moved"), {QStringLiteral("Slide")})));
    model.onCustomPresetUpdated(QStringLiteral("{m}"));
    // The sections of the old tags go: Negative and Custom are no longer in the file, so 1 and 7
    // disappear while the mark keeps 0.
    QCOMPARE(sectionsOf(model, QStringLiteral("{m}")), (QList<int>{0, 2}));
}

void CFilmModelTest::defaultName_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("expected");
    QTest::newRow("none") << QStringList{} << QStringLiteral("New preset");
    QTest::newRow("first and second") << QStringList{QStringLiteral("New preset"), QStringLiteral("New preset 2")}
                                      << QStringLiteral("New preset 3");
    // 2 is free although 3 is taken: the search is for the first gap, not for one past the highest
    // number.
    QTest::newRow("gap") << QStringList{QStringLiteral("New preset"), QStringLiteral("New preset 3")}
                         << QStringLiteral("New preset 2");
    QTest::newRow("other case is another name")
        << QStringList{QStringLiteral("new preset")} << QStringLiteral("New preset");
}

void CFilmModelTest::defaultName()
{
    // A new preset is offered the first name no row shows, compared exactly.
    QFETCH(QStringList, names);
    QFETCH(QString, expected);
    FilmModel& model = newModel();
    // Each item gets an id of its own, as a repeated id would be ignored and its name never shown.
    for (const QString& name : names)
        model.addItem(item(name + QStringLiteral("-id"), {kCustom}, FilmItem::Custom, name));
    QCOMPARE(model.defaultName(), expected);
}

void CFilmModelTest::catalogueLoadsOnceAndUserPresetsFill()
{
    // The catalogue comes first and once; the user presets follow from a worker, each id once: a user
    // preset with a catalogue film's id is not shown twice, and a read-only preset file is listed.
    FilmModel& model = newModel();
    model.loadPresets();
    QStringList builtIn;
    // Counts rows, while `builtIn` holds each id once; a look standing in two sections raises only
    // this number. Hence 284 rows for 281 looks, three more.
    int builtInTiles = 0;
    for (int row = 8; row < model.rowCount(); ++row) {
        const QModelIndex at = model.index(row, 0);
        if (at.data(FilmRoles::kKind).toInt() != FilmItem::BuiltIn)
            continue;
        ++builtInTiles;
        if (!builtIn.contains(at.data(FilmRoles::kId)))
            builtIn << at.data(FilmRoles::kId).toString();
    }
    // 281 looks; the digital renderings the slide list repeats stand in both sections.
    QCOMPARE(builtIn.size(), 281);
    QCOMPARE(builtInTiles, 284);
    const int catalogueRows = model.rowCount();
    model.loadPresets();
    QCOMPARE(model.rowCount(), catalogueRows);

    const QString catalogueId = builtIn.first();
    const QString catalogueName = model.presetName(catalogueId).toString();
    // Written with the id of a catalogue film, to meet the rule that an id already entered is
    // ignored.
    QVERIFY(!FilmTestFiles::writeUserPreset(QStringLiteral("clash"), catalogueId, QStringLiteral("Clash")).isEmpty());
    const QString locked = FilmTestFiles::writeUserPreset(QStringLiteral("locked"), QStringLiteral("{locked}"),
                                                          QStringLiteral("Locked"));
    QVERIFY(QFile::setPermissions(locked, QFileDevice::ReadOwner));
    QVERIFY(!FilmTestFiles::writeUserPreset(QStringLiteral("mine"), QStringLiteral("{mine}"), QStringLiteral("Mine"))
                 .isEmpty());

    QSignalSpy finished(&model, &FilmModel::fillOfAllPresetsFinished);
    QVERIFY(model.fill());
    QVERIFY(!model.fill());
    QVERIFY(finished.wait(kWaitMs));
    // Lets anything still queued arrive, so a second finished signal would show in the count.
    QCoreApplication::processEvents();
    QCOMPARE(finished.count(), 1);
    QCOMPARE(sectionsOf(model, QStringLiteral("{mine}")), QList<int>{7});
    QCOMPARE(sectionsOf(model, QStringLiteral("{locked}")), QList<int>{7});
    QCOMPARE(model.presetName(catalogueId).toString(), catalogueName);
    QCOMPARE(model.indexOfId(catalogueId).data(FilmRoles::kKind).toInt(), int(FilmItem::BuiltIn));
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void CFilmModelTest::firstLaunchUpgradesOldUserPresets()
{
    // On the first launch a version-4 preset is backed up and rewritten in the current format before it is
    // read; it is listed either way.
    QVERIFY(QOV_ztnv7::isFirstLaunch());
    // Written as version 4 instead of the default 6, so that the file is one to upgrade.
    const QString path = FilmTestFiles::writeUserPreset(QStringLiteral("old"), QStringLiteral("{old}"),
                                                        QStringLiteral("Old"), {kCustom}, 4);
    FilmModel& model = newModel();
    QSignalSpy finished(&model, &FilmModel::fillOfAllPresetsFinished);
    QVERIFY(model.fill());
    QVERIFY(finished.wait(kWaitMs));
    QCoreApplication::processEvents();
    QCOMPARE(sectionsOf(model, QStringLiteral("{old}")), QList<int>{7});
    QFile upgraded(path);
    QVERIFY(upgraded.open(QIODevice::ReadOnly));
    QVERIFY(CFilmsReader::presetVersion(QString::fromUtf8(upgraded.readAll())).toInt() >= 5);
    QVERIFY(QFile::exists(QOV_ztnv7::CStorageLocation::getPresetDir() + QStringLiteral("LegacyPresets/old.preset")));
}

void CFilmModelTest::destroyingTheModelDuringAFillWaits()
{
    // Destroying the model while the worker reads many files (or before the pool even started it) stops
    // the worker and waits for it; a model built afterwards fills completely.
    for (int i = 0; i < 400; ++i) {
        QVERIFY(!FilmTestFiles::writeUserPreset(QStringLiteral("p%1").arg(i), QStringLiteral("{p%1}").arg(i),
                                                QStringLiteral("P%1").arg(i))
                     .isEmpty());
    }
    // 0 destroys the model right after fill(), when the worker may not have begun; 20 waits for
    // more than 28 rows, so that the worker has already delivered part of its items.
    for (int waitRows : {0, 20}) {
        FilmModel& model = newModel();
        QVERIFY(model.fill());
        if (waitRows > 0)
            QTRY_VERIFY_WITH_TIMEOUT(model.rowCount() > 8 + waitRows, kWaitMs);
        // Destroyed by hand, in the order cleanup() uses; `model` must not be touched after this.
        m_tester.reset();
        m_model.reset();
        QCoreApplication::processEvents(); // queued items of the gone model reach nothing
    }
    FilmModel& model = newModel();
    QSignalSpy finished(&model, &FilmModel::fillOfAllPresetsFinished);
    QVERIFY(model.fill());
    QVERIFY(finished.wait(kWaitMs));
    QCoreApplication::processEvents();
    // Each of the 400 presets has only the Custom tag and so one row; the catalogue was not loaded
    // into this model.
    QCOMPARE(model.rowCount(), 8 + 400);
}

// --- Thumbnails ---

void CFilmModelTest::sizeTable_data()
{
    QTest::addColumn<bool>("twoColumns");
    QTest::addColumn<int>("width");
    QTest::addColumn<QSize>("preview");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QSize>("item");
    QTest::addColumn<QSize>("request");
    // A default QSize is (-1, -1) and invalid, so sizeTable() sets no preview; the model then
    // answers the same value as its request size.
    const QSize none;
    QTest::newRow("one column, no photo") << false << 300 << none << 1 << QSize(286, 188) << QSize(-1, -1);
    QTest::newRow("two columns, no photo") << true << 300 << none << 1 << QSize(135, 89) << QSize(-1, -1);
    // Width 300 gives two cells of 135, together 30 pixels less than the view; one pixel more is
    // enough to give 136.
    QTest::newRow("two columns, odd width") << true << 301 << none << 1 << QSize(136, 89) << QSize(-1, -1);
    // The cell is 135 wide, below the least render width, so the request is 160 wide in about the
    // same shape.
    QTest::newRow("two columns, landscape") << true << 300 << QSize(300, 200) << 1 << QSize(135, 89) << QSize(160, 105);
    QTest::newRow("one column, landscape")
        << false << 300 << QSize(300, 200) << 1 << QSize(286, 188) << QSize(286, 188);
    QTest::newRow("two columns, portrait") << true << 300 << QSize(200, 300) << 1 << QSize(135, 135) << QSize(160, 160);
    // Shown turned, the photo gets the square cell of a portrait, while the request keeps the
    // landscape 286 x 188 of the unturned photo.
    QTest::newRow("landscape turned by 6")
        << false << 300 << QSize(300, 200) << 6 << QSize(286, 286) << QSize(286, 188);
}

void CFilmModelTest::sizeTable()
{
    // The cell follows the view's width and column count; the render is asked at least 160 wide, in the
    // photo's own orientation, while the cell is laid out as the photo is shown.
    QFETCH(bool, twoColumns);
    QFETCH(int, width);
    QFETCH(QSize, preview);
    QFETCH(int, orientation);
    QFETCH(QSize, item);
    QFETCH(QSize, request);
    setTwoColumns(twoColumns);
    FilmModel& model = newModel();
    model.applyTwoColumnsSetting();
    model.setRotation(orientation);
    if (preview.isValid()) {
        QPixmap pixmap(preview);
        pixmap.fill(Qt::gray);
        model.setPreviewPixmap(pixmap);
    }
    model.onViewSizeChanged(QSize(width, 600));
    QCOMPARE(model.itemSize(), item);
    QCOMPARE(model.thumbnailRequestSize(), request);
    // Qualified because the local QSize named item hides the function.
    model.addItem(FilmTestFiles::item(QStringLiteral("a"), {kNegative}));
    // The size hint is 22 pixels higher than the picture: a cell of 135 x 89 takes 135 x 111.
    QCOMPARE(model.indexOfId(QStringLiteral("a")).data(Qt::SizeHintRole).toSize(), item + QSize(0, 22));
    QCOMPARE(model.indexOfId(QStringLiteral("a")).data(FilmRoles::kItemSize).toSize(), item);
}

void CFilmModelTest::openPhoto(CRecordingEngine& engine, QPixmap& before)
{
    engine.resetBeforeOpen();
    // Listens before the file is opened, so an early render is not missed.
    QSignalSpy rendered(&engine, &CProcessEngine::loResImagesRendered);
    QVERIFY(engine.openFile(QovTest::testDataDir() + QStringLiteral("/photos/")
                            + QStringLiteral("canon_eos_6d_adobergb_small.jpg")));
    QVERIFY(rendered.wait(kWaitMs));
    before = rendered.at(0).at(0).value<QPixmap>();
    QVERIFY(!before.isNull());
    CPresetController::instance().setProcessEngine(&engine);
}

void CFilmModelTest::thumbnailsComeFromTheEngineVisiblePageFirst()
{
    // The pages reach the engine's queue visible page first, then the page above and the one below, each id
    // once; the answers replace the plain preview in every row of the item.
    CRecordingEngine engine;
    QPixmap before;
    openPhoto(engine, before);
    FilmModel& model = newModel();
    // With the model as context, the connection ends when the model is destroyed.
    connect(&engine, &CProcessEngine::thumbnailCreated, &model,
            [&model](const QString& id, const QPixmap& image, quint64 version) {
                FilmThumbnailRelay::relay(model, id, image, version);
            });
    for (const QString& id : {QStringLiteral("KodakTmax100"), QStringLiteral("KodakTriX400"),
                              QStringLiteral("FomaPan100"), QStringLiteral("Polaroid664")})
        model.addItem(item(id, {kNegative, kFavorite}));
    // Without a preview there is nothing to show, and reading the role must not start a render.
    QVERIFY(!model.indexOfId(QStringLiteral("KodakTriX400")).data(Qt::DecorationRole).isValid());
    QVERIFY(engine.requested.isEmpty());

    model.onViewSizeChanged(QSize(300, 800));
    model.setPreviewPixmap(before);
    // Four ids are worth asking for: the empty and the unknown one are skipped, and KodakTriX400,
    // on the visible page already, is not asked again for the page below.
    model.upToDatePages({QStringLiteral("FomaPan100"), QStringLiteral("KodakTriX400")},
                        {QStringLiteral("KodakTmax100"), QString(), QStringLiteral("unknown")},
                        {QStringLiteral("Polaroid664"), QStringLiteral("KodakTriX400")});
    QCOMPARE(engine.requested, (QStringList{QStringLiteral("FomaPan100"), QStringLiteral("KodakTriX400"),
                                            QStringLiteral("KodakTmax100"), QStringLiteral("Polaroid664")}));
    for (const QSize& size : engine.sizes)
        QCOMPARE(size, QSize(160, 105));
    const QModelIndex trix = model.indexOfId(QStringLiteral("KodakTriX400"));
    // Equal cache keys mean the same pixmap: the preview itself stands in the row, and
    // kNoThumbnail tells that no render has come yet.
    QCOMPARE(trix.data(Qt::DecorationRole).value<QPixmap>().cacheKey(), before.cacheKey());
    QVERIFY(trix.data(FilmRoles::kNoThumbnail).toBool());

    QTRY_VERIFY_WITH_TIMEOUT(!trix.data(FilmRoles::kNoThumbnail).toBool(), kWaitMs);
    const QPixmap render = trix.data(Qt::DecorationRole).value<QPixmap>();
    QVERIFY(render.cacheKey() != before.cacheKey());
    // The engine renders at the largest reduction that still covers the request.
    QVERIFY2(render.width() >= 160 && render.width() < 2 * 160, qPrintable(QString::number(render.width())));
    // Found through its other section; the render belongs to the item, so both rows show it.
    const QModelIndex favouriteRow = model.indexOfId(QStringLiteral("KodakTriX400"), FilmTags::Favorite);
    QCOMPARE(favouriteRow.data(Qt::DecorationRole).value<QPixmap>().cacheKey(), render.cacheKey());

    // The same pages again ask for nothing new.
    engine.requested.clear();
    model.upToDatePages({QStringLiteral("FomaPan100"), QStringLiteral("KodakTriX400")},
                        {QStringLiteral("KodakTmax100"), QString(), QStringLiteral("unknown")},
                        {QStringLiteral("Polaroid664"), QStringLiteral("KodakTriX400")});
    QCOMPARE(engine.requested, QStringList{});
    QCOMPARE(engine.cancelled, QStringList{});
}

void CFilmModelTest::staleAndRefusedAnswersAreDropped()
{
    // Every request carries the version; a new orientation raises it, and answers of the old one change
    // nothing. The base preset and an empty id are no tiles; a null answer is not asked for again.
    CRecordingEngine engine;
    QPixmap before;
    openPhoto(engine, before);
    FilmModel& model = newModel();
    model.addItem(item(QStringLiteral("KodakTriX400"), {kNegative}));
    model.onViewSizeChanged(QSize(300, 800));
    model.setPreviewPixmap(before);
    const QModelIndex trix = model.indexOfId(QStringLiteral("KodakTriX400"));
    // Kept to play the part of an answer that was under way before the turn.
    const quint64 version = model.thumbnailVersion();
    QPixmap answer(160, 105);
    answer.fill(Qt::red);

    model.setRotation(6);
    QCOMPARE(model.thumbnailVersion(), version + 1);
    model.setThumbnailImage(QStringLiteral("KodakTriX400"), answer, version);
    QVERIFY(trix.data(FilmRoles::kNoThumbnail).toBool());
    // These carry the current version, so only their ids can be the reason they are dropped.
    model.setThumbnailImage(QString(), answer, version + 1);
    model.setThumbnailImage(QStringLiteral("default"), answer, version + 1);
    QVERIFY(trix.data(FilmRoles::kNoThumbnail).toBool());

    engine.requested.clear();
    // Reading the decoration is what asks for the render; the value itself is not needed.
    trix.data(Qt::DecorationRole);
    QCOMPARE(engine.requested, QStringList{QStringLiteral("KodakTriX400")});
    model.setThumbnailImage(QStringLiteral("KodakTriX400"), QPixmap(), version + 1);
    QVERIFY(trix.data(FilmRoles::kNoThumbnail).toBool());
    // Reads again after the null answer: a second entry in `requested` would mean that every
    // repaint asks once more for a render that fails.
    trix.data(Qt::DecorationRole);
    QCOMPARE(engine.requested.size(), 1);

    // A null answer does not close the id for good: a real image of the same version is still
    // taken.
    model.setThumbnailImage(QStringLiteral("KodakTriX400"), answer, version + 1);
    QVERIFY(!trix.data(FilmRoles::kNoThumbnail).toBool());
    // The same crop and ratio keep the thumbnails; a new crop drops them.
    model.setPreviewGeometry(QRectF(0, 0, 1, 1), 0);
    QVERIFY(!trix.data(FilmRoles::kNoThumbnail).toBool());
    // Both the crop and the ratio change, yet the version rises by only one, from +1 to +2.
    model.setPreviewGeometry(QRectF(0, 0, 0.5, 1), 1.5);
    QVERIFY(trix.data(FilmRoles::kNoThumbnail).toBool());
    QCOMPARE(model.thumbnailVersion(), version + 2);
    QCOMPARE(trix.data(FilmRoles::kRatio).toDouble(), 1.5);
}

void CFilmModelTest::leavingPagesAndPausingCancelRenders()
{
    // Ids that leave the pages are taken out of the engine's queue and asked for again when they come back;
    // pausing (scrolling) takes every render on its way out of the queue too.
    CRecordingEngine engine;
    QPixmap before;
    openPhoto(engine, before);
    FilmModel& model = newModel();
    // Made-up ids are enough here, since the recording notes a request whatever the engine makes
    // of it.
    for (const QString& id : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")})
        model.addItem(item(id, {kNegative}));
    model.onViewSizeChanged(QSize(300, 800));
    model.setPreviewPixmap(before);
    model.upToDatePages({QStringLiteral("a"), QStringLiteral("b")}, {}, {});
    // b is on both pages and is neither cancelled nor asked for again; a leaves and c is new.
    model.upToDatePages({QStringLiteral("b"), QStringLiteral("c")}, {}, {});
    QCOMPARE(engine.cancelled, QStringList{QStringLiteral("a")});
    QCOMPARE(engine.requested, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    engine.cancelled.clear();
    // a was cancelled, so it counts as not asked for and goes out a second time; c stays and is
    // not repeated.
    model.upToDatePages({QStringLiteral("a"), QStringLiteral("c")}, {}, {});
    QCOMPARE(engine.requested.last(), QStringLiteral("a"));
    QCOMPARE(engine.cancelled, QStringList{QStringLiteral("b")});

    engine.cancelled.clear();
    engine.requested.clear();
    model.enableThumbnailProcessing(false);
    QStringList cancelled = engine.cancelled;
    // Sorted because the order in which a pause cancels the ids is not part of the check.
    cancelled.sort();
    QCOMPARE(cancelled, (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
    // While paused, a page update asks for nothing, though a was just cancelled.
    model.upToDatePages({QStringLiteral("a")}, {}, {});
    QCOMPARE(engine.requested, QStringList{});
    QSignalSpy again(&model, &FilmModel::requesForceUpdateModelsPages);
    // Resuming sends no request itself; it signals that the pages should be given again, and here
    // the next read of a row does the asking.
    model.enableThumbnailProcessing(true);
    QCOMPARE(again.count(), 1);
    model.indexOfId(QStringLiteral("a")).data(Qt::DecorationRole);
    QCOMPARE(engine.requested, QStringList{QStringLiteral("a")});
}

// The class with Q_OBJECT is declared in this .cpp, so the moc code for it has to be included at
// the end.
QOV_TEST_MAIN(CFilmModelTest)
#include "tst_filmModel.moc"
