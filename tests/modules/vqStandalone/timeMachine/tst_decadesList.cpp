/*
 * Exercises the decades list with its up and down buttons, its scroll bar and its row delegate, on
 * models generated by decades(). Most tests build an SShown, whose row count and height decide
 * whether the list can scroll, then drive the buttons, the bar or the list and read the result
 * from the current index, the bar value and two signals. currentDecadeChanged follows the current
 * row, while decadeSelected reports a choice by pointer or by film. Tests that depend on geometry
 * first wait until the window is exposed and then poll, because the layout settles later.
 */
#include <qovTestSupport.h>

#include <timeMachine/decadeItemDelegate.h>
#include <timeMachine/decadesListView.h>
#include <timeMachine/decadesListWidget.h>
#include <timeMachine/decadesScrollBar.h>
#include <timeMachine/timeMachineModel.h>

#include <QFrame>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QToolButton>

namespace {

// `count` decades "1800's", "1810's", ...; decade n has n films ("F<n>-<i>") and one event.
CTimeMachineModel* decades(int count)
{
    // The model has no parent. Callers either pass it to a DecadesListWidget or hold it in a
    // unique_ptr.
    auto* model = new CTimeMachineModel;
    for (int n = 0; n < count; ++n) {
        QStringList films;
        // Decade 0 gets no films and decade 3 gets F3-0, F3-1 and F3-2. The number before the dash
        // is therefore the row a film must lead to.
        for (int i = 0; i < n; ++i)
            films << QStringLiteral("F%1-%2").arg(n).arg(i);
        HistoricalEvent event;
        event.title = QStringLiteral("Event %1").arg(n);
        // The name follows from the row: n = 4 gives "1840's".
        model->appendDecade(QStringLiteral("%1's").arg(1800 + 10 * n), films, {event});
    }
    return model;
}

// A list already on screen, so its first decade is current before the test body starts. The width
// is fixed at 160; a test picks the count and height for what it needs, such as 3 rows in 600
// pixels to fit or 20 in 300 to scroll.
struct SShown
{
    explicit SShown(int count, int height)
        : widget(nullptr, decades(count))
    {
        widget.resize(160, height);
        widget.show();
    }
    DecadesListView* list() const { return widget.decadesList(); }
    // The cast gives null if the list carries another kind of scroll bar, and the tests use the
    // result directly.
    DecadesScrollBar* bar() const { return qobject_cast<DecadesScrollBar*>(list()->verticalScrollBar()); }
    DecadesListWidget widget;
};

} // namespace

class CDecadesListTest : public QObject
{
    Q_OBJECT
private slots:
    void allRowsFitHideTheButtons();
    void endsGreyTheirButtonAndFade();
    void heldButtonStepsUntilReleasedOrAtTheEnd();
    void filmCountText_data();
    void filmCountText();
    void rowsHaveTheirSize();
    void showingMakesTheFirstDecadeCurrent();
    void nextAndPreviousRunAsARing();
    void selectDecadeOfFilm_data();
    void selectDecadeOfFilm();
    void selectDecadeByExactName();
    void pressAnnouncesTheDecadeUnderThePointer();
};

void CDecadesListTest::allRowsFitHideTheButtons()
{
    SShown shown(3, 600);
    QVERIFY(QTest::qWaitForWindowExposed(&shown.widget));
    // Polled because the buttons are hidden only once the layout knows that all rows fit.
    // isHidden() looks at the widget's own state, not at whether its parents are on screen.
    QTRY_VERIFY(shown.widget.buttonUpFrame()->isHidden());
    QVERIFY(shown.widget.buttonDownFrame()->isHidden());
    QVERIFY(!shown.list()->fadesTop() && !shown.list()->fadesBottom());
    QVERIFY(!shown.list()->graphicsEffect());
}

void CDecadesListTest::endsGreyTheirButtonAndFade()
{
    // At 52 pixels a row, 20 rows need 1040 pixels, far more than the 300 given.
    SShown shown(20, 300);
    QVERIFY(QTest::qWaitForWindowExposed(&shown.widget));
    QTRY_VERIFY(shown.bar()->maximum() > 0);
    QVERIFY(!shown.widget.buttonUpFrame()->isHidden() && !shown.widget.buttonDownFrame()->isHidden());
    QVERIFY(!shown.widget.buttonUp()->isEnabled());
    QVERIFY(shown.widget.buttonDown()->isEnabled());
    QVERIFY(!shown.list()->fadesTop() && shown.list()->fadesBottom());
    QVERIFY(shown.list()->graphicsEffect());

    // Any value strictly between 0 and the maximum would do: both directions are then open, so
    // both buttons work and both edges fade.
    shown.bar()->setValue(3);
    QVERIFY(shown.widget.buttonUp()->isEnabled() && shown.widget.buttonDown()->isEnabled());
    QVERIFY(shown.list()->fadesTop() && shown.list()->fadesBottom());

    shown.bar()->setValue(shown.bar()->maximum());
    QVERIFY(shown.widget.buttonUp()->isEnabled());
    QVERIFY(!shown.widget.buttonDown()->isEnabled());
    QVERIFY(shown.list()->fadesTop() && !shown.list()->fadesBottom());
}

void CDecadesListTest::heldButtonStepsUntilReleasedOrAtTheEnd()
{
    SShown shown(20, 300);
    QVERIFY(QTest::qWaitForWindowExposed(&shown.widget));
    // Needs a maximum above 4 so that the repeat can pass 3 and still be released before the end.
    QTRY_VERIFY(shown.bar()->maximum() > 4);
    QToolButton* down = shown.widget.buttonDown();
    QTest::mousePress(down, Qt::LeftButton);
    // Read straight after the press, so the first step has to happen in the press itself and not
    // on the first timer tick.
    QCOMPARE(shown.bar()->value(), 1);      // one step at once
    QTRY_VERIFY(shown.bar()->value() >= 3); // then on repeat while held
    QTest::mouseRelease(down, Qt::LeftButton);
    // Taken after the release, as the repeat may have gone beyond 3 by then.
    const int released = shown.bar()->value();
    QVERIFY(!shown.bar()->isRepeating());
    // Three periods give a repeat that was still running time to move the bar and be noticed.
    QTest::qWait(3 * DecadesScrollBar::kRepeatPeriodMs);
    QCOMPARE(shown.bar()->value(), released);

    // Held to the end: the repeat stops there and the button greys out.
    QTest::mousePress(down, Qt::LeftButton);
    // No release is sent in this part, so the repeat has to end by itself while the button is
    // still down.
    QTRY_COMPARE(shown.bar()->value(), shown.bar()->maximum());
    QVERIFY(!shown.bar()->isRepeating());
    QVERIFY(!down->isEnabled());

    QToolButton* up = shown.widget.buttonUp();
    QTest::mousePress(up, Qt::LeftButton);
    QCOMPARE(shown.bar()->value(), shown.bar()->maximum() - 1);
    QTest::mouseRelease(up, Qt::LeftButton);
}

void CDecadesListTest::filmCountText_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");
    // Only a count of exactly 1 takes the singular; 0 is worded like the larger counts.
    QTest::newRow("none") << 0 << "0 films";
    QTest::newRow("one") << 1 << "1 film";
    QTest::newRow("two") << 2 << "2 films";
    QTest::newRow("many") << 34 << "34 films";
}

void CDecadesListTest::filmCountText()
{
    QFETCH(int, count);
    QFETCH(QString, text);
    QCOMPARE(DecadeItemDelegate::filmCountText(count), text);
}

void CDecadesListTest::rowsHaveTheirSize()
{
    // No widget receives this model, so the test has to delete it.
    std::unique_ptr<CTimeMachineModel> model(decades(2));
    DecadeItemDelegate delegate;
    QStyleOptionViewItem option;
    // The option is default-built, so the size cannot come from a rectangle or font set by a view.
    QCOMPARE(delegate.sizeHint(option, model->index(0, 0)), QSize(90, 52));
}

void CDecadesListTest::showingMakesTheFirstDecadeCurrent()
{
    // Built by hand instead of through SShown, so that the spy is connected before the first show.
    DecadesListWidget widget(nullptr, decades(4));
    QSignalSpy changed(widget.decadesList(), &DecadesListView::currentDecadeChanged);
    widget.show();
    QCOMPARE(widget.decadesList()->currentIndex().row(), 0);
    // Showing must announce the first decade once, with no second signal for the same row.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(widget.decadesList()->getCurrentDecade(), QStringLiteral("1800's"));
    // Showing again must keep a choice that was made meanwhile and not fall back to row 0.
    widget.hide();
    widget.decadesList()->selectDecade(QStringLiteral("1820's"));
    widget.show();
    QCOMPARE(widget.decadesList()->getCurrentDecade(), QStringLiteral("1820's"));
}

void CDecadesListTest::nextAndPreviousRunAsARing()
{
    SShown shown(4, 600);
    DecadesListView* list = shown.list();
    QSignalSpy chosen(list, &DecadesListView::decadeSelected);
    QSignalSpy changed(list, &DecadesListView::currentDecadeChanged);
    // Row 0 is current already, so the first step gives 1. After 3, the last of four rows, the
    // ring wraps to 0. Going back from 1 gives 0, wraps to 3 and then reaches 2.
    const QList<int> forward = {1, 2, 3, 0, 1};
    for (int row : forward) {
        list->onRequestNextDecade();
        QCOMPARE(list->currentIndex().row(), row);
    }
    const QList<int> backward = {0, 3, 2};
    for (int row : backward) {
        list->onRequestPreviousDecade();
        QCOMPARE(list->currentIndex().row(), row);
    }
    // Five steps forward and three back make 8 signals, one for each step, the wraps included.
    QCOMPARE(changed.count(), forward.size() + backward.size());
    QCOMPARE(changed.last().at(0).value<QModelIndex>().row(), 2);
    // Stepping moves the current row without counting as a choice.
    QCOMPARE(chosen.count(), 0);
}

void CDecadesListTest::selectDecadeOfFilm_data()
{
    QTest::addColumn<QString>("film");
    QTest::addColumn<int>("row");
    QTest::newRow("listed") << "F3-1" << 3;
    // "f2-" starts both F2-0 and F2-1, which are listed in decade 2 only.
    QTest::newRow("base of a listed variant, other case") << "f2-" << 2;
    QTest::newRow("listed nowhere: the first decade") << "Omega" << 0;
}

void CDecadesListTest::selectDecadeOfFilm()
{
    QFETCH(QString, film);
    QFETCH(int, row);
    SShown shown(5, 600);
    // Starts on row 4, which no case expects, so that even the fallback to row 0 is a visible
    // move. The spy is created afterwards and counts only what selectDecadeOfFilm() sends.
    shown.list()->selectDecade(QStringLiteral("1840's"));
    QSignalSpy chosen(shown.list(), &DecadesListView::decadeSelected);
    shown.widget.selectDecadeOfFilm(film);
    QCOMPARE(shown.list()->currentIndex().row(), row);
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.at(0).at(0).value<QModelIndex>().row(), row);
}

void CDecadesListTest::selectDecadeByExactName()
{
    SShown shown(3, 600);
    shown.list()->selectDecade(QStringLiteral("1810's"));
    QCOMPARE(shown.list()->currentIndex().row(), 1);
    // Differs from "1820's" in case only. It matches no decade, and row 1 stays current instead of
    // being cleared.
    shown.list()->selectDecade(QStringLiteral("1820'S"));
    QCOMPARE(shown.list()->currentIndex().row(), 1);
    QCOMPARE(shown.list()->getCurrentDecade(), QStringLiteral("1810's"));
}

void CDecadesListTest::pressAnnouncesTheDecadeUnderThePointer()
{
    SShown shown(3, 600);
    QVERIFY(QTest::qWaitForWindowExposed(&shown.widget));
    DecadesListView* list = shown.list();
    QSignalSpy chosen(list, &DecadesListView::decadeSelected);
    // visualRect() is in viewport coordinates, which is why the clicks go to the viewport and not
    // to the list itself.
    const QRect second = list->visualRect(list->model()->index(1, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.at(0).at(0).value<QModelIndex>().row(), 1);
    QCOMPARE(list->currentIndex().row(), 1);
    // Below the last row: an invalid decade.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      QPoint(second.center().x(), list->viewport()->height() - 2));
    // The click on empty space is announced as well, so receivers of decadeSelected must check the
    // index before using it.
    QCOMPARE(chosen.count(), 2);
    QVERIFY(!chosen.at(1).at(0).value<QModelIndex>().isValid());
}

// The moc output is included after this line because the Q_OBJECT class is defined in a source
// file, not in a header.
QOV_TEST_MAIN(CDecadesListTest)
#include "tst_decadesList.moc"
