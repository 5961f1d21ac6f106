/*
 * Drives a FilmView through Qt Test with synthetic key, mouse and context menu events, then checks
 * what comes out: emitted signals, the selection, the undo stack and the saved state. init() gives
 * every test a new view. Tests of plain row arithmetic put a small QStandardItemModel under it,
 * while tests that need film data call buildChain() first and, where positions on screen matter,
 * showView() after it. Settings, the favourites file and the undo controller outlive a single
 * test, so init() puts them back to a known start each time.
 */
#include "filmTestFiles.h"
#include "presetTestMessages.h"
#include "undoTestFakes.h"

#include <qovTestSupport.h>

#include <FilmStrip/FilmDelegate.h>
#include <FilmStrip/FilmModel.h>
#include <FilmStrip/FilmProxyModel.h>
#include <FilmStrip/FilmView.h>
#include <dataModels/CameraMatchingProxyModel.h>
#include <dataModels/CategoryProxyModel.h>
#include <vqPresets/presetUtils.h>

#include <keys/settingsKeys.h>
#include <storageLocation/storageLocation.h>
#include <undo/UndoController.h>
#include <utilsDll/settings/settings.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest>

using FilmTestFiles::item;

namespace {

const QString kNegative = QStringLiteral("Negative");

// One controller serves the whole process, so steps left by one test are seen by the next unless
// init() resets the stack.
CUndoController& undoController()
{
    return Singleton<CUndoController>::instance();
}

// The value outlives the test that writes it. A view that already exists may need telling as well,
// as keyTable() does with applyTwoColumnsSetting().
void setSetting(const char* key, const QVariant& value)
{
    QOV_ztnv7::CSettings().setValue(QLatin1String(key), value);
}

// A list by `layout`, one letter a row: 'p' a preset (id "r<row>"), 'T' a
// section title, as the film model marks its titles.
void fillRows(QStandardItemModel& model, const QString& layout)
{
    // Ids follow the row number with titles counted in, so "TpppTpp" gives r1, r2, r3, r5 and r6,
    // with no r0 or r4. That lets keyTable() compare an applied id with a row directly.
    for (int row = 0; row < layout.size(); ++row) {
        auto* entry = new QStandardItem(QStringLiteral("Row %1").arg(row));
        if (layout.at(row) == QLatin1Char('T')) {
            entry->setData(true, FilmRoles::kHeaderMarker);
        } else {
            entry->setData(QStringLiteral("r%1").arg(row), FilmRoles::kId);
            // pagesListTheVisibleRowsAndTheirNeighbours() does its arithmetic with this height of
            // 80, so changing it here breaks the expected pages there.
            entry->setData(QSize(100, 80), Qt::SizeHintRole);
        }
        model.appendRow(entry);
    }
}

// A plain list of n presets, ids "r0", "r1", ...
void fillPlain(QStandardItemModel& model, int n)
{
    fillRows(model, QString(n, QLatin1Char('p')));
}

// Returns a point in viewport coordinates one third down the item: for an item at top 30 with
// height 90, y is 60. Staying in the upper part keeps clear of the name near the bottom edge,
// where a double click opens the rename editor instead.
QPoint pictureCentre(const FilmView& view, const QModelIndex& index)
{
    const QRect rect = view.visualRect(index);
    return QPoint(rect.center().x(), rect.top() + rect.height() / 3);
}

} // namespace

// Qt Test runs the private slots in order, with init() and cleanup() around every test and again
// around every row of a _data table. The helpers below sit in a plain private section so that they
// are not taken for tests.
class CFilmViewTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void keyTable_data();
    void keyTable();
    void singleRowIgnoresKeys();
    void deleteKeyAsksOnlyForUserPresets();
    void clickAppliesOnceAndClickAgainResets();
    void doubleClickIsOneUndoStep();
    void starShowsThePressingHandWhileHeld();
    void quickClicksOnOtherFilmsApplyEach();
    void filterHidesAndRestoresTheSelection();
    void savedStateRoundTrip();
    void pagesListTheVisibleRowsAndTheirNeighbours();
    void contextMenuEntriesFollowTheItem_data();
    void contextMenuEntriesFollowTheItem();
    void renameEditorTakesOnlyFileNames_data();
    void renameEditorTakesOnlyFileNames();

private:
    void buildChain();
    void showView();

    // Passed by address to the process-wide undo controller in initTestCase(), so it is a member
    // that lasts over all tests instead of a local of one function. The same goes for the holder
    // below.
    UndoTest::CFakeEngine m_undoEngine;
    UndoTest::CFakeHolder m_panel{QStringLiteral("panel")};
    CRecordedPresetMessages m_messages;
    // Parent of everything buildChain() creates, so destroying the view destroys the models too.
    std::unique_ptr<FilmView> m_view;
    // Not owned here: this and the proxy are children of the view. Both are null in tests that
    // never call buildChain().
    FilmModel* m_model = nullptr;
    FilmProxyModel* m_proxy = nullptr;
};

void CFilmViewTest::initTestCase()
{
    // Runs before the first init(), which already asks for the path of the favourites file and
    // creates a view.
    QOV_ztnv7::CStorageLocation::setDataDirectory(QDir::homePath() + QStringLiteral("/data"));
    undoController().setProcessEngine(&m_undoEngine);
    undoController().addSerializableInterface(&m_panel);
}

void CFilmViewTest::init()
{
    // Both settings are written before the view is made, and tests that need one column switch it
    // off themselves.
    setSetting(MainWindowSettingsKeys::kShowPresetsInTwoColumns, true);
    setSetting(ApplicationSettingsKeys::kShowPresetInfo, true);
    // A mark left by an earlier test or data row would change which films start as favourites.
    // When there is no file, remove() just returns false, which is fine here.
    QFile::remove(CPresetUtils::favoritesFilePath());
    undoController().resetUndoStack();
    // Gives each test an opened image as its starting point in the history.
    // doubleClickIsOneUndoStep() expects count() to be 1 after its own step, with this command
    // already made.
    undoController().createUndoCommand(QStringLiteral("Image is opened"));
    m_view = std::make_unique<FilmView>();
}

void CFilmViewTest::cleanup()
{
    // Takes the whole model chain down with it, so the two pointers are cleared at once to keep
    // them from dangling into the next test.
    m_view.reset();
    m_model = nullptr;
    m_proxy = nullptr;
}

// The strip's chain over a film model with a few items, as the panel builds it.
void CFilmViewTest::buildChain()
{
    m_model = new FilmModel(m_view.get());
    // Data flows from the film model through the camera filter, then m_proxy, then the category
    // model to the view. Indexes belong to one model of this chain: m_model->indexOfId() gives one
    // for the source, m_view->indexById() one for the view, and they can't be swapped.
    auto* camera = new CameraMatchingProxyModel({Qt::DisplayRole}, m_view.get());
    camera->setSourceModel(m_model);
    m_proxy = new FilmProxyModel(m_view.get());
    m_proxy->setSourceModel(camera);
    m_proxy->sort(0);
    auto* category = new CategoryProxyModel(m_view.get());
    category->setSourceModel(m_proxy);
    m_view->setModel(category);
    // Checks the proxy's rows and signals on every change for as long as the view lives, and
    // reports a broken model rule as a failure of the running test.
    new QAbstractItemModelTester(m_proxy, QAbstractItemModelTester::FailureReportingMode::QtTest, m_view.get());
    connect(m_view.get(), &FilmView::sizeChanged, m_model, &FilmModel::onViewSizeChanged);
    // Carries a filter change to the view, which filterHidesAndRestoresTheSelection() relies on to
    // get its selection back.
    connect(m_proxy, &FilmProxyModel::proxyCriteriasChanged, m_view.get(), &FilmView::filterCriteriaChanged);
    // Items go in only after the chain, the tester and the connections are in place, so each
    // insertion also passes through the proxies under the tester's eye.
    for (const QString& id :
         {QStringLiteral("Agfa"), QStringLiteral("Fuji"), QStringLiteral("Ilford"), QStringLiteral("Kodak")})
        m_model->addItem(item(id, {kNegative}));
    // The one user preset in the chain; the delete, rename and full context menu cases all depend
    // on it.
    m_model->addItem(item(QStringLiteral("Mine"), {QStringLiteral("Custom")}, FilmItem::Custom));
}

// Call it after buildChain(), so that the items exist when the view is laid out. Mouse tests take
// their positions from visualRect(), which means little before the window is shown.
void CFilmViewTest::showView()
{
    m_view->setFlow(QListView::LeftToRight);
    m_view->setWrapping(true);
    m_view->resize(320, 600);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
}

void CFilmViewTest::keyTable_data()
{
    QTest::addColumn<QString>("layout"); // 'p' a preset, 'T' a section title
    QTest::addColumn<bool>("twoColumns");
    QTest::addColumn<int>("from");
    // Keys are stored as int because a streamed value must have exactly the type of its column;
    // keyTable() casts them back to Qt::Key.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("to"); // -1: nothing moves
    const QString plain = QStringLiteral("ppppp");
    // Five presets in two columns lie as 0 1, 2 3, 4. Up from 3 gives 3 - 2 = 1, while up from 1
    // would give -1 and so wraps to the last row, 4. Down from 3 would give 5, past the end, and
    // goes to 0, not to the 4 that is still below.
    QTest::newRow("two: up on 0") << plain << true << 0 << int(Qt::Key_Up) << 4;
    QTest::newRow("two: up on 1") << plain << true << 1 << int(Qt::Key_Up) << 4;
    QTest::newRow("two: up on 3") << plain << true << 3 << int(Qt::Key_Up) << 1;
    QTest::newRow("two: down on 2") << plain << true << 2 << int(Qt::Key_Down) << 4;
    QTest::newRow("two: down on 3") << plain << true << 3 << int(Qt::Key_Down) << 0;
    QTest::newRow("two: down on 4") << plain << true << 4 << int(Qt::Key_Down) << 0;
    // Left and right step by one preset even with two columns, so only the two ends need the wrap.
    QTest::newRow("two: left on 0") << plain << true << 0 << int(Qt::Key_Left) << 4;
    QTest::newRow("two: right on 4") << plain << true << 4 << int(Qt::Key_Right) << 0;
    QTest::newRow("two: home") << plain << true << 3 << int(Qt::Key_Home) << 0;
    QTest::newRow("two: end") << plain << true << 1 << int(Qt::Key_End) << 4;
    // With one column the step is one, so up and left agree, as do down and right.
    QTest::newRow("one: up on 0") << plain << false << 0 << int(Qt::Key_Up) << 4;
    QTest::newRow("one: up on 3") << plain << false << 3 << int(Qt::Key_Up) << 2;
    QTest::newRow("one: down on 3") << plain << false << 3 << int(Qt::Key_Down) << 4;
    QTest::newRow("one: down on 4") << plain << false << 4 << int(Qt::Key_Down) << 0;
    QTest::newRow("one: right on 2") << plain << false << 2 << int(Qt::Key_Right) << 3;
    QTest::newRow("one: left on 2") << plain << false << 2 << int(Qt::Key_Left) << 1;
    // Two sections as the strip shows them: the keys pass over the titles.
    const QString sections = QStringLiteral("TpppTpp");
    // In this layout rows 0 and 4 are titles and 1, 2, 3, 5 and 6 are presets. Home therefore
    // lands on 1, the first row that can be selected, and not on 0.
    QTest::newRow("titles: home") << sections << true << 5 << int(Qt::Key_Home) << 1;
    QTest::newRow("titles: end") << sections << true << 1 << int(Qt::Key_End) << 6;
    QTest::newRow("titles: left on the first") << sections << false << 1 << int(Qt::Key_Left) << 6;
    QTest::newRow("titles: up on the first") << sections << false << 1 << int(Qt::Key_Up) << 6;
    QTest::newRow("titles: two, up on the first") << sections << true << 1 << int(Qt::Key_Up) << 6;
    // 6 - 2 = 4 is a title, so the move goes on in the same direction to 3.
    QTest::newRow("titles: two, up over a title") << sections << true << 6 << int(Qt::Key_Up) << 3;
    QTest::newRow("titles: up into the section above") << sections << false << 5 << int(Qt::Key_Up) << 3;
    QTest::newRow("titles: right into the next section") << sections << false << 3 << int(Qt::Key_Right) << 5;
    // 6 + 2 = 8 is past the end and wraps to the start, where row 0 is a title, so row 1 is taken.
    QTest::newRow("titles: down on the last") << sections << true << 6 << int(Qt::Key_Down) << 1;
    // Row 1 is already the first preset, so the key would land where it started; the next case
    // gets the same result by wrapping round to its only preset.
    QTest::newRow("titles: home on the first") << sections << true << 1 << int(Qt::Key_Home) << -1;
    QTest::newRow("titles: one preset only") << QStringLiteral("Tp") << false << 1 << int(Qt::Key_Down) << -1;
}

void CFilmViewTest::keyTable()
{
    // Up and down move by a grid row (two items with two columns), wrapping at both ends and passing
    // over section titles; every move applies the preset it lands on, and a key that would land on
    // the selected preset applies nothing.
    QFETCH(QString, layout);
    QFETCH(bool, twoColumns);
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(int, to);
    setSetting(MainWindowSettingsKeys::kShowPresetsInTwoColumns, twoColumns);
    // The view was made in init() with two columns on, so the changed setting has to be applied to
    // it by hand.
    m_view->applyTwoColumnsSetting();
    // This local model dies before cleanup() destroys the view. That order works because a Qt item
    // view drops a model that is being destroyed.
    QStandardItemModel model;
    fillRows(model, layout);
    m_view->setModel(&model);
    // select() leaves the current index alone, so the key has to start from the selected row. The
    // spy comes after it and counts only what the key causes.
    m_view->selectionModel()->select(model.index(from, 0), QItemSelectionModel::ClearAndSelect);
    QSignalSpy applied(m_view.get(), &FilmView::applyPreset);
    QTest::keyClick(m_view.get(), Qt::Key(key));
    // Checked first because first() on the next line needs a non-empty list.
    QCOMPARE(m_view->selectionModel()->selectedIndexes().size(), 1);
    QCOMPARE(m_view->selectionModel()->selectedIndexes().first().row(), to < 0 ? from : to);
    QCOMPARE(applied.count(), to < 0 ? 0 : 1);
    // With -1 nothing was applied, so there is no recorded signal to read.
    if (to >= 0)
        QCOMPARE(applied.at(0).at(0).toString(), QStringLiteral("r%1").arg(to));
}

void CFilmViewTest::singleRowIgnoresKeys()
{
    // With one row, and without a selection, no key moves anything.
    QStandardItemModel model;
    fillPlain(model, 1);
    m_view->setModel(&model);
    QSignalSpy applied(m_view.get(), &FilmView::applyPreset);
    // Pressed while nothing is selected; the loop below then tries every navigation key with the
    // only row selected. The single check at the end covers both cases.
    QTest::keyClick(m_view.get(), Qt::Key_Down);
    m_view->selectionModel()->select(model.index(0, 0), QItemSelectionModel::ClearAndSelect);
    for (Qt::Key key : {Qt::Key_Home, Qt::Key_End, Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right})
        QTest::keyClick(m_view.get(), key);
    QCOMPARE(applied.count(), 0);
}

void CFilmViewTest::deleteKeyAsksOnlyForUserPresets()
{
    // Backspace or Delete ask to delete a user preset (with its favourite mark), never a built-in film.
    buildChain();
    QSignalSpy asked(m_view.get(), &FilmView::deleteCustomPresetRequired);
    m_view->selectionModel()->select(m_view->indexById(QStringLiteral("Fuji")), QItemSelectionModel::ClearAndSelect);
    QTest::keyClick(m_view.get(), Qt::Key_Delete);
    QTest::keyClick(m_view.get(), Qt::Key_Backspace);
    QCOMPARE(asked.count(), 0);
    // Set on the source model, with a source index, so that the request below has a mark to report
    // as its second argument.
    QVERIFY(m_model->setData(m_model->indexOfId(QStringLiteral("Mine")), true, FilmRoles::kFavorite));
    m_view->selectionModel()->select(m_view->indexById(QStringLiteral("Mine")), QItemSelectionModel::ClearAndSelect);
    QTest::keyClick(m_view.get(), Qt::Key_Backspace);
    QCOMPARE(asked.count(), 1);
    QCOMPARE(asked.at(0).at(0).toString(), QStringLiteral("Mine"));
    QCOMPARE(asked.at(0).at(1).toBool(), true);
}

void CFilmViewTest::clickAppliesOnceAndClickAgainResets()
{
    // A click applies its preset after the double-click interval; a click on the selected preset resets
    // the settings instead.
    buildChain();
    showView();
    QSignalSpy applied(m_view.get(), &FilmView::applyPreset);
    QSignalSpy reset(m_view.get(), &FilmView::resetSettings);
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {},
                      pictureCentre(*m_view, m_view->indexById(QStringLiteral("Kodak"))));
    // The click has been fully delivered by now, but no time has passed in the event loop, so the
    // preset must still be waiting. QTRY_COMPARE then runs the loop until the interval is over.
    QCOMPARE(applied.count(), 0);
    QTRY_COMPARE(applied.count(), 1);
    QCOMPARE(applied.at(0).at(0).toString(), QStringLiteral("Kodak"));
    // Despite its name, this id is also set while the selected preset is visible; the reset below
    // empties it.
    QCOMPARE(m_view->hiddenSelectedId(), QStringLiteral("Kodak"));

    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {},
                      pictureCentre(*m_view, m_view->indexById(QStringLiteral("Kodak"))));
    QTRY_COMPARE(reset.count(), 1);
    // Still the one from the first click: the second click must reset without applying again.
    QCOMPARE(applied.count(), 1);
    QVERIFY(m_view->hiddenSelectedId().isEmpty());
}

void CFilmViewTest::starShowsThePressingHandWhileHeld()
{
    // Over a favourite star the pointer is the pointing hand; pressed on it,
    // the same hand pressing.
    buildChain();
    showView();
    auto* delegate = qobject_cast<FilmDelegate*>(m_view->itemDelegate());
    QVERIFY(delegate);
    QCoreApplication::processEvents(); // the items take their places
    const QPoint star = delegate->favoriteRectAt(m_view.get(), m_view->indexById(QStringLiteral("Kodak"))).center();
    // Makes sure the hit test agrees with the rectangle, otherwise the cursor checks below would
    // look at the wrong spot.
    QVERIFY(delegate->isOverFavoriteIcon(m_view.get(), star));
    const QImage pointing = QPixmap(QStringLiteral(":/icons/backgroungs/cursor-pointer.png")).toImage();
    const QImage pressing = QPixmap(QStringLiteral(":/icons/backgroungs/cursor-pointer-click.png")).toImage();
    // If an icon failed to load or both were the same picture, the comparisons below could pass
    // without proving anything.
    QVERIFY(!pointing.isNull() && !pressing.isNull() && pointing != pressing);
    // Reads the cursor of the viewport, which is the widget that gets the mouse events. Images are
    // compared because QPixmap has no comparison by content.
    const auto shows = [this] { return m_view->viewport()->cursor().pixmap().toImage(); };
    // Moves with the buttons told, whatever an earlier test left held.
    const auto moveTo = [this](const QPoint& at, Qt::MouseButtons held) {
        // A move is caused by no button, hence NoButton first; the buttons that are down go in the
        // next argument.
        QMouseEvent move(QEvent::MouseMove, QPointF(at), m_view->viewport()->mapToGlobal(QPointF(at)), Qt::NoButton,
                         held, Qt::NoModifier);
        QApplication::sendEvent(m_view->viewport(), &move);
    };
    moveTo(star, Qt::NoButton);
    QCOMPARE(shows(), pointing);
    QTest::mousePress(m_view->viewport(), Qt::LeftButton, {}, star);
    QCOMPARE(shows(), pressing);
    // The press made the preset a favourite, which moved it: over its star
    // again with the button still held.
    QCoreApplication::processEvents();
    // Asked for again because the old point may now lie on another film.
    const QPoint moved = delegate->favoriteRectAt(m_view.get(), m_view->indexById(QStringLiteral("Kodak"))).center();
    moveTo(moved, Qt::LeftButton);
    QCOMPARE(shows(), pressing);
    QTest::mouseRelease(m_view->viewport(), Qt::LeftButton, {}, moved);
    moveTo(moved, Qt::NoButton);
    QCOMPARE(shows(), pointing);
}

void CFilmViewTest::doubleClickIsOneUndoStep()
{
    // A double click applies once (the pending click is dropped), switches to the settings and leaves one
    // undo step; a double click on the name opens the rename editor of a user preset instead.
    buildChain();
    showView();
    QSignalSpy applied(m_view.get(), &FilmView::applyPreset);
    QSignalSpy switched(m_view.get(), &FilmView::switchToSettings);
    const QPoint picture = pictureCentre(*m_view, m_view->indexById(QStringLiteral("Ilford")));
    // Qt reports a double click as a press, a release and then a double-click event, and
    // mouseDClick() on a widget sends only the last. The first two are sent by hand so that there
    // is a pending click to drop.
    QTest::mousePress(m_view->viewport(), Qt::LeftButton, {}, picture);
    QTest::mouseRelease(m_view->viewport(), Qt::LeftButton, {}, picture);
    QTest::mouseDClick(m_view->viewport(), Qt::LeftButton, {}, picture);
    // Waits past the interval on purpose: a pending click that was not dropped would fire in this
    // time and make the count 2.
    QTest::qWait(QApplication::doubleClickInterval() + 100);
    QCOMPARE(applied.count(), 1);
    QCOMPARE(switched.count(), 1);
    QCOMPARE(undoController().count(), 1);
    QCOMPARE(undoController().lastActionText(), QStringLiteral("Apply preset and switch to settings"));

    const QRect mine = m_view->visualRect(m_view->indexById(QStringLiteral("Mine")));
    // Five pixels above the bottom edge is on the name, where pictureCentre() would hit the
    // picture.
    QTest::mouseDClick(m_view->viewport(), Qt::LeftButton, {}, QPoint(mine.center().x(), mine.bottom() - 5));
    QVERIFY(m_view->filmDelegate()->editor());
    QCOMPARE(m_view->filmDelegate()->editingIndex().data(FilmRoles::kId).toString(), QStringLiteral("Mine"));
    QCOMPARE(applied.count(), 1);
}

void CFilmViewTest::quickClicksOnOtherFilmsApplyEach()
{
    // Clicks on other films quicker than a double click: the press on the next film applies the one
    // before at once, the last after the double-click interval; a quick second press on the same film
    // is still a double click.
    buildChain();
    showView();
    QSignalSpy applied(m_view.get(), &FilmView::applyPreset);
    const QStringList films{QStringLiteral("Agfa"), QStringLiteral("Fuji"), QStringLiteral("Ilford")};
    // The press on Fuji applies Agfa and the press on Ilford applies Fuji, which makes two before
    // the event loop runs. Ilford has no later press to push it and waits for the interval.
    for (const QString& film : films)
        QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, pictureCentre(*m_view, m_view->indexById(film)));
    QCOMPARE(applied.count(), 2);
    QTRY_COMPARE(applied.count(), 3);
    QStringList appliedIds;
    for (const QList<QVariant>& arguments : std::as_const(applied))
        appliedIds << arguments.at(0).toString();
    QCOMPARE(appliedIds, films);

    QSignalSpy switched(m_view.get(), &FilmView::switchToSettings);
    const QPoint kodak = pictureCentre(*m_view, m_view->indexById(QStringLiteral("Kodak")));
    QTest::mousePress(m_view->viewport(), Qt::LeftButton, {}, kodak);
    QTest::mouseRelease(m_view->viewport(), Qt::LeftButton, {}, kodak);
    QTest::mouseDClick(m_view->viewport(), Qt::LeftButton, {}, kodak);
    QCOMPARE(switched.count(), 1);
    // Three from the clicks above and one for Kodak, checked without waiting: the double click
    // applies at once.
    QCOMPARE(applied.count(), 4);
    QCOMPARE(applied.last().at(0).toString(), QStringLiteral("Kodak"));
}

void CFilmViewTest::filterHidesAndRestoresTheSelection()
{
    // A filter that hides the selected preset keeps it as the hidden selection and says nothing; when the
    // filter shows it again it is selected again, without being applied a second time.
    buildChain();
    showView();
    // Done before the spies exist, so the signals of this first selection are not counted.
    m_view->selectIndex(m_view->indexById(QStringLiteral("Fuji")), QAbstractItemView::EnsureVisible);
    // The overload must be named because QAbstractItemView has a selectionChanged() of its own
    // that takes two item selections.
    QSignalSpy selection(m_view.get(), qOverload<const QString&>(&FilmView::selectionChanged));
    QSignalSpy applied(m_view.get(), &FilmView::applyPreset);
    m_proxy->setSearchFilter(QStringLiteral("kodak"));
    QVERIFY(m_view->selectionModel()->selectedIndexes().isEmpty());
    QCOMPARE(m_view->hiddenSelectedId(), QStringLiteral("Fuji"));
    QCOMPARE(selection.count(), 0);
    m_proxy->setSearchFilter(QString());
    // Retried because the selection may come back only once the event loop has run.
    QTRY_COMPARE(m_view->selectionModel()->selectedIndexes().size(), 1);
    QCOMPARE(m_view->selectionModel()->selectedIndexes().first().data(FilmRoles::kId).toString(),
             QStringLiteral("Fuji"));
    // One announcement for the return of the selection, while the check below makes sure that it
    // did not apply the preset and so change the image again.
    QCOMPARE(selection.count(), 1);
    QCOMPARE(applied.count(), 0);
}

void CFilmViewTest::savedStateRoundTrip()
{
    // The state holds the selected (or hidden selected) id. Restoring a shown id applies it without
    // opening its description and leaves the setting as it was; a hidden one is announced; none clears.
    buildChain();
    QByteArray empty;
    {
        // The expected empty state is a streamed empty map. QDataStream writes a map as a 32-bit
        // count followed by its entries, so no entries means four zero bytes, which the second
        // comparison below pins down.
        QDataStream stream(&empty, QIODevice::WriteOnly);
        stream << QMap<QString, QVariant>();
    }
    QCOMPARE(m_view->serializeExclusive(), empty);
    QCOMPARE(empty, QByteArray(4, '\0'));

    m_view->selectIndex(m_view->indexById(QStringLiteral("Agfa")), QAbstractItemView::EnsureVisible);
    const QByteArray agfa = m_view->serializeExclusive();
    // Restoring the empty state must clear the remembered id as well as the selection, or the next
    // save would still write Agfa.
    m_view->deserializeExclusive(empty);
    QVERIFY(m_view->selectionModel()->selectedIndexes().isEmpty());
    QVERIFY(m_view->hiddenSelectedId().isEmpty());

    QSignalSpy applied(m_view.get(), &FilmView::applyPreset);
    QSignalSpy info(m_view.get(), &FilmView::requestShowPresetInfoIfHidden);
    m_view->deserializeExclusive(agfa);
    // Compared without retrying, so restoring has to apply the preset before
    // deserializeExclusive() returns.
    QCOMPARE(applied.count(), 1);
    QCOMPARE(applied.at(0).at(0).toString(), QStringLiteral("Agfa"));
    QCOMPARE(info.count(), 0);
    QVERIFY(QOV_ztnv7::CSettings().value(QLatin1String(ApplicationSettingsKeys::kShowPresetInfo)).toBool());

    m_proxy->setSearchFilter(QStringLiteral("kodak"));
    // Clears the selection that the filter has just hidden, so that the id checked at the end can
    // come only from the second restore.
    m_view->deserializeExclusive(empty);
    QSignalSpy selection(m_view.get(), qOverload<const QString&>(&FilmView::selectionChanged));
    QSignalSpy navigation(m_view.get(), &FilmView::requestEnableSelectPresetInfo);
    m_view->deserializeExclusive(agfa);
    QCOMPARE(selection.count(), 1);
    QCOMPARE(selection.at(0).at(0).toString(), QStringLiteral("Agfa"));
    // Both flags are false because no row is selected while the film is filtered out.
    QCOMPARE(navigation.last(), (QList<QVariant>{false, false}));
    QVERIFY(m_view->selectionModel()->selectedIndexes().isEmpty());
    // A hidden id must be saved to the same bytes as a shown one, so a filter that is active while
    // saving loses nothing.
    QCOMPARE(m_view->serializeExclusive(), agfa);
}

void CFilmViewTest::pagesListTheVisibleRowsAndTheirNeighbours()
{
    // Rows on screen are the current page; the viewport height above and below gives the neighbours; a row
    // cut by the top edge is in both lists.
    QStandardItemModel model;
    fillPlain(model, 30);
    setSetting(MainWindowSettingsKeys::kShowPresetsInTwoColumns, false);
    m_view->setModel(&model);
    m_view->setSpacing(0);
    // With pixel scrolling, one column and no spacing, row n begins at n * 80 and the scroll bar
    // value is a plain pixel offset; the sums below depend on all three.
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->resize(200, 300);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    // Read from the widget instead of assuming 300, because a frame or scroll bar can take part of
    // the height.
    const int viewportHeight = m_view->viewport()->height();
    // The offset is 440 and row 5 covers 400 to 479, so its upper half is cut off. Thirty rows
    // make 2400 pixels, enough for a full page on both sides.
    m_view->verticalScrollBar()->setValue(5 * 80 + 40); // row 5 cut by the top edge
    QSignalSpy pages(m_view.get(), &FilmView::pagesContentChanged);
    m_view->upToDatePagesForModel();
    QCOMPARE(pages.count(), 1);
    const QStringList current = pages.at(0).at(0).toStringList();
    const QStringList top = pages.at(0).at(1).toStringList();
    const QStringList bottom = pages.at(0).at(2).toStringList();
    QCOMPARE(current.first(), QStringLiteral("r5"));
    QVERIFY(top.contains(QStringLiteral("r5")));
    // The page above starts one viewport height higher: with a height of 300, (440 - 300) / 80 =
    // 1, so r1 comes first.
    QCOMPARE(top.first(), QStringLiteral("r%1").arg((5 * 80 + 40 - viewportHeight) / 80));
    QVERIFY(!bottom.isEmpty());
    QVERIFY(!bottom.contains(current.first()));
    // The page below ends two viewport heights under the offset, and the -1 takes its last pixel:
    // (440 + 600 - 1) / 80 = 12, so r12 for a height of 300.
    QCOMPARE(bottom.last(), QStringLiteral("r%1").arg((5 * 80 + 40 + 2 * viewportHeight - 1) / 80));
}

void CFilmViewTest::contextMenuEntriesFollowTheItem_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("favourite");
    // Compared as a whole list, so the order of the entries in the menu counts as well.
    QTest::addColumn<QStringList>("enabled");
    QTest::newRow("built-in") << QStringLiteral("Fuji") << false
                              << QStringList{QStringLiteral("Apply"), QStringLiteral("Add to favorites")};
    QTest::newRow("favourite built-in") << QStringLiteral(
        "Fuji") << true << QStringList{QStringLiteral("Apply"), QStringLiteral("Remove from favorites")};
    QTest::newRow("user preset") << QStringLiteral("Mine") << false
                                 << QStringList{QStringLiteral("Apply"),
                                                QStringLiteral("Update with current settings"),
                                                QStringLiteral("Add to favorites"),
                                                QStringLiteral("Rename"),
                                                QStringLiteral("Delete"),
                                                QStringLiteral("Export")};
}

void CFilmViewTest::contextMenuEntriesFollowTheItem()
{
    // The menu enables what the item allows; choosing the favourites entry toggles the mark.
    QFETCH(QString, id);
    QFETCH(bool, favourite);
    QFETCH(QStringList, enabled);
    buildChain();
    showView();
    if (favourite)
        QVERIFY(m_model->setData(m_model->indexOfId(id), true, FilmRoles::kFavorite));
    QStringList seen;
    // Queued before the event is sent because the open menu holds up sendEvent() in its own event
    // loop. The timer fires inside that loop, so the local list is still alive when the lambda
    // fills it.
    QTimer::singleShot(0, this, [&seen]() {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QAction* favourites = nullptr;
        for (QAction* action : menu->actions()) {
            // Separators are actions too and would add empty texts to the list.
            if (!action->isSeparator() && action->isEnabled())
                seen << action->text();
            // Matches both "Add to favorites" and "Remove from favorites", so the same code serves
            // marked and unmarked items.
            if (action->text().contains(QStringLiteral("favorites")))
                favourites = action;
        }
        menu->setActiveAction(favourites);
        // Triggers the active entry and closes the menu, which lets sendEvent() below return.
        QTest::keyClick(menu, Qt::Key_Return);
    });
    const QPoint at = pictureCentre(*m_view, m_view->indexById(id));
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, m_view->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(m_view->viewport(), &event);
    QCOMPARE(seen, enabled);
    // Read back from the source model, so this proves that the choice reached the film data and
    // not just the menu.
    QCOMPARE(m_model->indexOfId(id).data(FilmRoles::kFavorite).toBool(), !favourite);
}

void CFilmViewTest::renameEditorTakesOnlyFileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("plain") << QStringLiteral("My Portra look") << true;
    // The longest name allowed; the next row is one character over the limit.
    QTest::newRow("hundred characters") << QString(100, QLatin1Char('a')) << true;
    QTest::newRow("101 characters") << QString(101, QLatin1Char('a')) << false;
    QTest::newRow("slash") << QStringLiteral("a/b") << false;
    QTest::newRow("backslash") << QStringLiteral("a\\b") << false;
    QTest::newRow("colon") << QStringLiteral("a:b") << false;
    QTest::newRow("question mark") << QStringLiteral("why?") << false;
    QTest::newRow("angle bracket") << QStringLiteral("<b>") << false;
    QTest::newRow("tab") << QStringLiteral("a\tb") << false;
}

void CFilmViewTest::renameEditorTakesOnlyFileNames()
{
    // The rename editor of a user preset accepts names that can be file names, up to 100 characters.
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    buildChain();
    showView();
    m_view->edit(m_view->indexById(QStringLiteral("Mine")));
    QLineEdit* editor = m_view->filmDelegate()->editor();
    QVERIFY(editor);
    QVERIFY(editor->validator());
    // validate() takes the text and the cursor position by non-const reference and may change
    // them, so it gets a copy of the name.
    int position = 0;
    QString text = name;
    // Only Acceptable counts as taken: a name the validator calls Intermediate is treated as
    // refused, just like an Invalid one.
    QCOMPARE(editor->validator()->validate(text, position) == QValidator::Acceptable, accepted);
}

// The class is declared in a source file, so its generated moc code has to be included here after
// it.
QOV_TEST_MAIN(CFilmViewTest)
#include "tst_filmView.moc"
