// The time machine in the real window: the decades list beside the film
// strip, the history panel telling the decade's events, the event overlay
// below the tool bar, its arrows walking every event of every decade as one
// ring, and a film button selecting its film in the strip.

#include <programWindow.h>

#include <FilmStrip/FilmsUniversalFilter.h>
#include <dataModels/presetInfo/presetInfoWidget.h>
#include <linkButtons/vq5ToolButton.h>
#include <mainWindow/timeMachinePanels.h>
#include <timeMachine/decadesListView.h>
#include <timeMachine/decadesListWidget.h>
#include <timeMachine/timeMachineEventDialog.h>
#include <timeMachine/timeMachineModel.h>

#include <QLabel>
#include <QPushButton>

namespace {

// The titles of every event, decade by decade, in file order.
QStringList allTitles(const CTimeMachineModel& model)
{
    QStringList titles;
    for (int row = 0; row < model.rowCount(); ++row) {
        const auto* events =
            model.index(row, 0).data(TimeMachineRoles::kDecadeEventsModel).value<QStandardItemModel*>();
        for (int event = 0; event < events->rowCount(); ++event)
            titles << events->item(event)->data(TimeMachineRoles::kEventTitle).toString();
    }
    return titles;
}

} // namespace

class CTimeMachineWindowTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void eventsWalkAsARingThroughTheWindow();
    void filmButtonSelectsItsFilm();

private:
    QModelIndex firstEventShown();

    QovTest::CProgramSession m_session;
};

void CTimeMachineWindowTest::initTestCase()
{
    m_session.start();
    m_session.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_session.window.get()));
}

void CTimeMachineWindowTest::cleanupTestCase()
{
    m_session.stop();
}

QModelIndex CTimeMachineWindowTest::firstEventShown()
{
    // The time machine on: the decades list shows, its first decade is chosen and the history panel
    // tells that decade's events; the first one is clicked.
    FilmWidget* strip = m_session.window->filmWidget();
    if (strip->decadesListWidget()->isHidden())
        strip->universalFilter()->pressTimeMachineButton();
    DecadesListView* decades = strip->decadesListWidget()->decadesList();
    decades->selectDecadeOfFilm(QString()); // listed nowhere: the first decade
    CTimeMachinePanels* panels = m_session.window->timeMachinePanels();
    [&] { QTRY_VERIFY(panels->historyPanel()->isVisible()); }();
    const auto* events =
        decades->currentIndex().data(TimeMachineRoles::kDecadeEventsModel).value<QStandardItemModel*>();
    const QModelIndex first = events->index(0, 0);
    emit panels->historyPanel()->historyEventWidget()->historyItemClicked(first);
    return first;
}

void CTimeMachineWindowTest::eventsWalkAsARingThroughTheWindow()
{
    CMainWindow& window = *m_session.window;
    const QModelIndex first = firstEventShown();
    TimeMachineDescriptionBigDialog* dialog = window.timeMachinePanels()->eventDialog();
    QVERIFY(dialog->isVisible());
    // Over the window below its tool bar.
    const QWidget* toolBar = window.findChild<QWidget*>(QStringLiteral("widgetToolBar"));
    QVERIFY(toolBar);
    QCOMPARE(dialog->geometry(), QRect(0, toolBar->height(), window.width(), window.height() - toolBar->height()));
    QCOMPARE(dialog->title()->text(), first.data(TimeMachineRoles::kEventTitle).toString());

    DecadesListView* decades = window.filmWidget()->decadesListWidget()->decadesList();
    const QStringList titles = allTitles(*decades->decadesModel());
    QVERIFY(titles.size() > decades->model()->rowCount());

    // Back from the very first event: the last event of the last decade, whose decade becomes current.
    QTest::mouseClick(dialog->arrowPrevious(), Qt::LeftButton);
    QCOMPARE(dialog->title()->text(), titles.last());
    QCOMPARE(decades->currentIndex().row(), decades->model()->rowCount() - 1);
    // Forward once round the ring, with the key: every event in file order, then on to the first again.
    QStringList walked;
    for (int step = 0; step < titles.size(); ++step) {
        QTest::keyClick(&window, Qt::Key_Right);
        walked << dialog->title()->text();
    }
    QCOMPARE(walked, titles);
    QCOMPARE(decades->currentIndex().row(), decades->model()->rowCount() - 1);
    QTest::keyClick(&window, Qt::Key_Right);
    QCOMPARE(dialog->title()->text(), titles.first());
    QCOMPARE(decades->currentIndex().row(), 0);

    // The overlay follows the window's size.
    window.resize(window.width() - 100, window.height() - 50);
    QTRY_COMPARE(dialog->geometry(), QRect(0, toolBar->height(), window.width(), window.height() - toolBar->height()));
    QTest::keyClick(&window, Qt::Key_Escape);
    QVERIFY(dialog->isHidden());
}

void CTimeMachineWindowTest::filmButtonSelectsItsFilm()
{
    const QModelIndex first = firstEventShown();
    TimeMachineDescriptionBigDialog* dialog = m_session.window->timeMachinePanels()->eventDialog();
    QVERIFY(dialog->isVisible());
    const QStringList films = first.data(TimeMachineRoles::kEventFilms).toStringList();
    QVERIFY(!films.isEmpty());
    const QList<QPushButton*> buttons = dialog->matchingFilms()->findChildren<QPushButton*>();
    QCOMPARE(buttons.size(), films.size());
    QPushButton* last = buttons.last();
    QVERIFY(!last->text().isEmpty()); // the film's name in the strip
    QTest::mouseClick(last, Qt::LeftButton);
    QVERIFY(dialog->isHidden());
    QCOMPARE(m_session.window->filmWidget()->getSelectedPresetId(), films.last());
}

QOV_TEST_MAIN(CTimeMachineWindowTest)
#include "tst_timeMachineWindow.moc"
