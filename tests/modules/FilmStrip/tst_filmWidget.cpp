/*
 * Drives a real FilmWidget and checks that its view selection, remembered preset id, undo steps,
 * time machine and preset counts stay in step. The undo controller is a singleton shared by the
 * tests, so init() resets it and removes the stored filter settings for a new widget, and
 * cleanup() destroys that widget. A test acts through the widget, its model, its proxy or its
 * filter bar, then reads the result from signal spies, the view's selection model and the undo
 * controller. The data folder is set once, before the first widget is built.
 */
#include "filmTestFiles.h"
#include "presetTestMessages.h"
#include "undoTestFakes.h"

#include <qovTestSupport.h>

#include <FilmStrip/FilmModel.h>
#include <FilmStrip/FilmProxyModel.h>
#include <FilmStrip/FilmView.h>
#include <FilmStrip/FilmWidget.h>
#include <FilmStrip/FilmsUniversalFilter.h>
#include <FilmStrip/FilmsUniversalFilterSelection.h>
#include <timeMachine/decadesListView.h>
#include <timeMachine/decadesListWidget.h>
#include <timeMachine/timeMachineModel.h>
#include <vqPresets/filmTags.h>
#include <vqPresets/presetUtils.h>

#include <storageLocation/storageLocation.h>
#include <undo/UndoController.h>
#include <utilsDll/settings/settings.h>

#include <QSignalSpy>
#include <QtTest>

using FilmTestFiles::item;

namespace {

// The controller outlives each widget, so a step left by one test would be counted in the next if
// init() did not reset the stack.
CUndoController& undoController()
{
    return Singleton<CUndoController>::instance();
}

// Reads the view's own selection, unlike getSelectedPresetId(), which falls back to the remembered
// id. The two differ when the filter hides the preset. Empty when nothing is selected.
QString selectedId(const FilmView& view)
{
    const QModelIndexList selected = view.selectionModel()->selectedIndexes();
    return selected.isEmpty() ? QString() : selected.first().data(FilmRoles::kId).toString();
}

} // namespace

// QtTest calls init() and cleanup() around each data row, so rows of one test do not share a
// widget.
class CFilmWidgetTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void selectPresetAppliesWithOneUndoStep_data();
    void selectPresetAppliesWithOneUndoStep();
    void unknownIdKeepsTheSelection();
    void selectedIdFallsBackToTheHiddenOne();
    void addedPresetIsSelectedWithoutAnUndoStep_data();
    void addedPresetIsSelectedWithoutAnUndoStep();
    void deletingClearsTheSelectionItConcerns_data();
    void deletingClearsTheSelectionItConcerns();
    void settingChangesClearTheSelectionUnlessApplying();
    void timeMachineShowsItsFilmsAndComesBack();
    void selectedPresetNameEn_data();
    void selectedPresetNameEn();
    void countsFollowTheFilterAndTheFill();

private:
    // The controller gets the addresses of this engine and of the panel, so both are members that
    // last through all the tests.
    UndoTest::CFakeEngine m_undoEngine;
    UndoTest::CFakeHolder m_panel{QStringLiteral("panel")};
    CRecordedPresetMessages m_messages;
    std::unique_ptr<FilmWidget> m_widget;
};

void CFilmWidgetTest::initTestCase()
{
    QOV_ztnv7::CStorageLocation::setDataDirectory(QDir::homePath() + QStringLiteral("/data"));
    undoController().setProcessEngine(&m_undoEngine);
    undoController().addSerializableInterface(&m_panel);
}

void CFilmWidgetTest::init()
{
    QOV_ztnv7::CSettings settings;
    // A filter or sort order stored by an earlier run would change which rows the tests find, so
    // both go before the widget is built.
    settings.remove(QLatin1String(CFilmsUniversalFilter::kTagsKey));
    settings.remove(QLatin1String(CFilmsUniversalFilter::kSortKey));
    // The result is ignored on purpose: a missing file is already the wanted state, no favourites.
    QFile::remove(CPresetUtils::favoritesFilePath());
    m_widget = std::make_unique<FilmWidget>();
    m_widget->resize(381, 700);
    m_widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_widget.get()));
    // The stack is reset after the widget is up, so nothing done while building it is counted.
    // With the command below in place count() is still 0, and one applied preset makes it 1.
    undoController().resetUndoStack();
    undoController().createUndoCommand(QStringLiteral("Image is opened"));
}

void CFilmWidgetTest::cleanup()
{
    m_widget.reset();
}

void CFilmWidgetTest::selectPresetAppliesWithOneUndoStep_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("scrollToTop");
    QTest::newRow("a film") << QStringLiteral("KodakTriX400") << false;
    // Both rows expect the same outcome: the scroll flag must not change the selection, the signal
    // or the undo step.
    QTest::newRow("at the top") << QStringLiteral("FomaPan100") << true;
}

void CFilmWidgetTest::selectPresetAppliesWithOneUndoStep()
{
    // Selecting by id applies the look and records exactly one step, "Apply preset" and the id.
    QFETCH(QString, id);
    QFETCH(bool, scrollToTop);
    // The spy is read straight after the call without running the event loop, so applyPreset has
    // to be emitted inside selectPreset().
    QSignalSpy applied(m_widget.get(), &FilmWidget::applyPreset);
    QVERIFY(m_widget->selectPreset(id, scrollToTop));
    QCOMPARE(applied.count(), 1);
    QCOMPARE(applied.at(0).at(0).toString(), id);
    QCOMPARE(selectedId(*m_widget->filmView()), id);
    QCOMPARE(undoController().count(), 1);
    // The id follows the words without a separator, as in "Apply presetKodakTriX400".
    QCOMPARE(undoController().lastActionText(), QStringLiteral("Apply preset") + id);
}

void CFilmWidgetTest::unknownIdKeepsTheSelection()
{
    QVERIFY(m_widget->selectPreset(QStringLiteral("KodakTriX400")));
    // Created after the first selection, so the expected 0 covers the refused id alone.
    QSignalSpy applied(m_widget.get(), &FilmWidget::applyPreset);
    QVERIFY(!m_widget->selectPreset(QStringLiteral("NoSuchFilm")));
    QCOMPARE(applied.count(), 0);
    QCOMPARE(m_widget->getSelectedPresetId(), QStringLiteral("KodakTriX400"));
}

void CFilmWidgetTest::selectedIdFallsBackToTheHiddenOne()
{
    // With nothing selected the id is the remembered one, which may be empty; it is announced.
    QCOMPARE(m_widget->getSelectedPresetId(), QString());
    // The view has more than one selectionChanged, so the overload that carries the id must be
    // named.
    QSignalSpy selection(m_widget->filmView(), qOverload<const QString&>(&FilmView::selectionChanged));
    m_widget->resetHiddenSelectedId(QStringLiteral("KodakTriX400"));
    QCOMPARE(selection.count(), 1);
    QCOMPARE(m_widget->getSelectedPresetId(), QStringLiteral("KodakTriX400"));
    // Nothing is selected in the view here, so the empty id below shows that clearing also forgets
    // the remembered one.
    m_widget->clearSelection();
    QCOMPARE(m_widget->getSelectedPresetId(), QString());
}

void CFilmWidgetTest::addedPresetIsSelectedWithoutAnUndoStep_data()
{
    QTest::addColumn<bool>("imported");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("selected");
    // "selected" is what the view shows and "remembered" what the widget answers. They differ only
    // in the last row: "kodak" does not match "Mine", so the view has no selection while the
    // widget still returns "{mine}".
    QTest::addColumn<QString>("remembered");
    QTest::newRow("imported") << true << QString() << QString() << QString();
    QTest::newRow("made here") << false << QString() << QStringLiteral("{mine}") << QStringLiteral("{mine}");
    QTest::newRow("made here, filtered out")
        << false << QStringLiteral("kodak") << QString() << QStringLiteral("{mine}");
}

void CFilmWidgetTest::addedPresetIsSelectedWithoutAnUndoStep()
{
    // A preset made here becomes the selection (its own undo step exists already); an imported one does not;
    // one the filter hides becomes the remembered selection.
    QFETCH(bool, imported);
    QFETCH(QString, search);
    QFETCH(QString, selected);
    QFETCH(QString, remembered);
    // The filter is set before the preset is added, so in the last row the new item is hidden from
    // the moment it arrives.
    m_widget->filmProxy()->setSearchFilter(search);
    m_widget->filmModel()->onCustomPresetAdded(
        item(QStringLiteral("{mine}"), {QStringLiteral("Custom")}, FilmItem::Custom, QStringLiteral("Mine")), imported);
    QCOMPARE(selectedId(*m_widget->filmView()), selected);
    QCOMPARE(m_widget->getSelectedPresetId(), remembered);
    QCOMPARE(undoController().count(), 0);
}

void CFilmWidgetTest::deletingClearsTheSelectionItConcerns_data()
{
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("deleted");
    QTest::addColumn<QString>("after");
    QTest::newRow("the selected one") << QStringLiteral("KodakTriX400") << QStringLiteral("KodakTriX400") << QString();
    QTest::newRow("another one") << QStringLiteral("KodakTriX400") << QStringLiteral("FomaPan100")
                                 << QStringLiteral("KodakTriX400");
    QTest::newRow("nothing selected") << QString() << QStringLiteral("FomaPan100") << QString();
}

void CFilmWidgetTest::deletingClearsTheSelectionItConcerns()
{
    QFETCH(QString, selected);
    QFETCH(QString, deleted);
    QFETCH(QString, after);
    // The row without a selection skips this call, so the deletion runs with nothing selected.
    if (!selected.isEmpty())
        QVERIFY(m_widget->selectPreset(selected));
    m_widget->onDeletePreset(deleted);
    QCOMPARE(m_widget->getSelectedPresetId(), after);
    // Checked in each row: whatever happens to the selection, the deleted id has no index in the
    // model any more.
    QVERIFY(!m_widget->filmModel()->indexOfId(deleted).isValid());
}

void CFilmWidgetTest::settingChangesClearTheSelectionUnlessApplying()
{
    // A setting changed while the view applies a preset keeps it selected; any other change clears it.
    connect(m_widget.get(), &FilmWidget::applyPreset, m_widget.get(), &FilmWidget::settingChanged);
    // Through the connection above settingChanged() runs while selectPreset() is still applying,
    // and the selection has to survive it.
    QVERIFY(m_widget->selectPreset(QStringLiteral("KodakTriX400")));
    QCOMPARE(m_widget->getSelectedPresetId(), QStringLiteral("KodakTriX400"));
    // The same call from outside an apply, which clears the selection.
    m_widget->settingChanged();
    QCOMPARE(m_widget->getSelectedPresetId(), QString());
}

void CFilmWidgetTest::timeMachineShowsItsFilmsAndComesBack()
{
    // The time machine opens the decades list at the selected film's decade and lists that decade's films
    // only, in one column without headers; another decade lists its own; leaving it selects the preset
    // chosen before and asks to hide the history.
    QVERIFY(m_widget->selectPreset(QStringLiteral("KodakTriX400")));
    // Includes the section titles, and is compared again after the time machine is left.
    const int allRows = m_widget->filmView()->model()->rowCount();
    QSignalSpy hide(m_widget.get(), &FilmWidget::requestHideHistoryInfo);
    DecadesListView* decades = m_widget->decadesListWidget()->decadesList();
    QSignalSpy chosen(decades, &DecadesListView::decadeSelected);
    m_widget->universalFilter()->pressTimeMachineButton();
    QVERIFY(!m_widget->decadesListWidget()->isHidden());
    QCOMPARE(decades->getCurrentDecade(), QStringLiteral("1950's"));
    // Just one decade is announced on opening, so no default decade is reported before the film's
    // own.
    QCOMPARE(chosen.count(), 1);
    // Collects the ids of the rows that are not section titles. Sorted, because the view and the
    // decade's model need not list their films in the same order.
    const auto shownIds = [this] {
        const QAbstractItemModel* shown = m_widget->filmView()->model();
        QStringList ids;
        for (int row = 0; row < shown->rowCount(); ++row) {
            if (!shown->index(row, 0).data(FilmRoles::kHeaderMarker).isValid())
                ids << shown->index(row, 0).data(FilmRoles::kId).toString();
        }
        ids.sort();
        return ids;
    };
    // Reads the films from the model held by the current decade's index. It is looked up on each
    // call, so the result follows a change of decade, and it needs a current decade, since the
    // pointer is null without one.
    const auto decadeIds = [decades] {
        const auto* films =
            decades->currentIndex().data(TimeMachineRoles::kDecadeFilmsModel).value<QStandardItemModel*>();
        QStringList ids;
        for (int row = 0; row < films->rowCount(); ++row)
            ids << films->item(row)->data(TimeMachineRoles::kFilmId).toString();
        ids.sort();
        return ids;
    };
    const QAbstractItemModel* shown = m_widget->filmView()->model();
    // Equal counts mean that no row was skipped as a section title.
    QCOMPARE(shown->rowCount(), shownIds().size());
    QCOMPARE(shownIds(), decadeIds());
    QVERIFY(shownIds().contains(QStringLiteral("KodakTriX400")));
    QVERIFY(!m_widget->filmView()->isTwoColumns());
    decades->onRequestNextDecade();
    QCOMPARE(decades->getCurrentDecade(), QStringLiteral("1960's"));
    QCOMPARE(shownIds(), decadeIds());
    // A fixed id from the new decade, so the comparison above cannot pass on two empty lists.
    QVERIFY(shownIds().contains(QStringLiteral("1963 - Instamatic Square")));

    m_widget->universalFilter()->pressTimeMachineButton();
    QVERIFY(m_widget->decadesListWidget()->isHidden());
    QCOMPARE(shown->rowCount(), allRows);
    // The spy has been there since before the time machine opened, so this is one request for the
    // whole visit.
    QCOMPARE(hide.count(), 1);
    QCOMPARE(selectedId(*m_widget->filmView()), QStringLiteral("KodakTriX400"));
    QVERIFY(m_widget->filmView()->isTwoColumns());
}

void CFilmWidgetTest::selectedPresetNameEn_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("expected");
    QTest::newRow("none") << QString() << QStringLiteral("None");
    // This id is in no model row, so it can only be set as the remembered one; selectPreset()
    // would refuse it.
    QTest::newRow("not listed") << QStringLiteral("gone") << QStringLiteral("None");
    QTest::newRow("user preset") << QStringLiteral("{mine}") << QStringLiteral("Custom");
    // This item is shown as "Nom", but its "name_en" attribute takes precedence.
    QTest::newRow("english name attribute") << QStringLiteral("named") << QStringLiteral("Named in English");
    QTest::newRow("display name") << QStringLiteral("plain") << QStringLiteral("Plain name");
}

void CFilmWidgetTest::selectedPresetNameEn()
{
    // The name sent with the saved-image notice: "None", "Custom", the English name, else the shown one.
    QFETCH(QString, id);
    QFETCH(QString, expected);
    FilmModel* model = m_widget->filmModel();
    // All three items are added in each row, so the result depends on the chosen id alone.
    model->addItem(
        item(QStringLiteral("{mine}"), {QStringLiteral("Custom")}, FilmItem::Custom, QStringLiteral("Mine")));
    FilmItem named = item(QStringLiteral("named"), {QStringLiteral("Negative")}, FilmItem::BuiltIn,
                          QStringLiteral("Nom"));
    named.attributes.insert(QStringLiteral("name_en"), QStringLiteral("Named in English"));
    model->addItem(named);
    model->addItem(
        item(QStringLiteral("plain"), {QStringLiteral("Slide")}, FilmItem::BuiltIn, QStringLiteral("Plain name")));
    if (id == QLatin1String("gone"))
        m_widget->resetHiddenSelectedId(id);
    else if (!id.isEmpty())
        QVERIFY(m_widget->selectPreset(id));
    QCOMPARE(m_widget->selectedPresetNameEn(), expected);
}

void CFilmWidgetTest::countsFollowTheFilterAndTheFill()
{
    // The bubble counts the filtered presets against all presets (section
    // titles are no presets); the fill starts once.
    const auto presets = [](const QAbstractItemModel* model) {
        // Works on the model and on the proxy alike, as both give the header marker through the
        // same role.
        int count = 0;
        for (int row = 0; row < model->rowCount(); ++row)
            count += model->index(row, 0).data(FilmRoles::kHeaderMarker).isValid() ? 0 : 1;
        return count;
    };
    const CFilmsUniversalFilterSelection* bubble = m_widget->universalFilter()->selection();
    const int total = presets(m_widget->filmModel());
    QCOMPARE(total, m_widget->filmModel()->rowCount() - FilmModel::kSectionCount);
    // One arg() call fills both places, since it replaces each occurrence of the lowest marker: a
    // total of 280 gives "280 of 280".
    QCOMPARE(bubble->countText(), QStringLiteral("%1 of %1").arg(total));
    m_widget->filmProxy()->setSearchFilter(QStringLiteral("kodak"));
    const int kodak = presets(m_widget->filmProxy());
    // The word must match some films but not all, or the next check could not tell a filtered
    // count from the total.
    QVERIFY(kodak > 0 && kodak < total);
    QCOMPARE(bubble->countText(), QStringLiteral("%1 of %2").arg(kodak).arg(total));
    m_widget->filmProxy()->setSearchFilter(QStringLiteral("no film is called this"));
    QCOMPARE(bubble->countText(), QStringLiteral("0 of %1").arg(total));
    m_widget->filmProxy()->setSearchFilter(QStringLiteral("kodak"));

    // Written after the total was taken, so the fill has to bring in exactly one preset more. An
    // empty result means the file was not written.
    QVERIFY(!FilmTestFiles::writeUserPreset(QStringLiteral("mine"), QStringLiteral("{mine}"), QStringLiteral("Mine"))
                 .isEmpty());
    // The fill must finish after fillFilmModel() has returned, because wait() reports only a
    // signal that arrives while it is waiting.
    QSignalSpy finished(m_widget.get(), &FilmWidget::fillOfAllPresetsFinished);
    QVERIFY(m_widget->fillFilmModel());
    QVERIFY(finished.wait(30000));
    QTRY_COMPARE(presets(m_widget->filmModel()), total + 1);
    // A second call is refused even though the first fill has already finished.
    QVERIFY(!m_widget->fillFilmModel());
    m_widget->filmProxy()->setSearchFilter(QString());
    QCOMPARE(bubble->countText(), QStringLiteral("%1 of %1").arg(total + 1));
}

// The moc include below is needed because the Q_OBJECT class is declared in this source and not in
// a header.
QOV_TEST_MAIN(CFilmWidgetTest)
#include "tst_filmWidget.moc"
