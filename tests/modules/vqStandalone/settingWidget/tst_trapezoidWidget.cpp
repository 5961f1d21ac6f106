/*
 * Drives a real editor window through its spin boxes and through mouse events on the ramp view,
 * and checks the state it holds, the levels it shows and the signals it sends. init() builds a new
 * editor for each test and each drag row, with corners at 0.3, 0.4, 0.6 and 0.7, and cleanup()
 * destroys it. The pixel positions rest on a ramp of exactly 300 pixels, which puts those corners
 * at 90, 120, 180 and 210. Signal spies are set up after the starting state, so they record only
 * what the test itself causes.
 */
#include <qovTestSupport.h>
#include <settingWidget/TrapezoidWidget.h>

#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include <cmath>

// The range editor as the user works it: typed grey levels, gripper and
// band drags, hidden and inverted.
class CTrapezoidWidgetTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void freshEditorCountsGreyLevels();
    void typedShoulderTakesItsFootAlong();
    void typedLevelAtWhiteEchoesTheHeldValue();
    void drags_data();
    void drags();
    void pressWithoutMoveIsNoEdit();
    void hiddenEditorShowsBlackAndTakesNoDrag();
    void invertedEditorSwapsRows();

private:
    // A press at `from`, a move to `to` and a release, in the ramp view.
    void drag(QPoint from, QPoint to)
    {
        // The events go to the ramp view and not to the editor, so the points are in the view's
        // own coordinates, as gripper() gives them.
        QWidget* view = m_editor->rampView();
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(view, to);
        QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, to);
    }
    QPoint gripper(int corner) const;

    std::unique_ptr<TrapezoidWidget> m_editor;
};

namespace {

// The width of one grey level, which the editor must also use as the gap between l2 and r1.
constexpr double kStep = 1.0 / 255;
// The ramp view is 300 pixels wide: 30 pixels are a tenth of the range.
constexpr int kViewWidth = 300;

TrapezoidPoints fromSignal(const QList<QVariant>& arguments)
{
    // The signal carries the corners as four separate numbers in the order l1, l2, r1, r2.
    return TrapezoidPoints(arguments.at(0).toDouble(), arguments.at(1).toDouble(), arguments.at(2).toDouble(),
                           arguments.at(3).toDouble());
}

bool near(const TrapezoidPoints& a, const TrapezoidPoints& b, double tolerance)
{
    auto same = [tolerance](double x, double y) { return std::abs(x - y) <= tolerance; };
    return same(a.l1, b.l1) && same(a.l2, b.l2) && same(a.r1, b.r1) && same(a.r2, b.r2);
}

QString text(const TrapezoidPoints& p)
{
    return QStringLiteral("(%1, %2, %3, %4)").arg(p.l1).arg(p.l2).arg(p.r1).arg(p.r2);
}

} // namespace

// Has to stand outside the unnamed namespace and ahead of the first addColumn or QFETCH that uses
// the type.
Q_DECLARE_METATYPE(TrapezoidPoints)

void CTrapezoidWidgetTest::init()
{
    m_editor = std::make_unique<TrapezoidWidget>();
    // The layout keeps 8 pixels on the right.
    m_editor->resize(kViewWidth + 8, 140);
    m_editor->show();
    // The layout gives the ramp its final width once the window is up; positions worked out before
    // that could miss the grippers.
    QVERIFY(QTest::qWaitForWindowExposed(m_editor.get()));
    // Guards all the pixel arithmetic below: with another margin the test stops here instead of
    // failing in each drag.
    QCOMPARE(m_editor->rampView()->width(), kViewWidth);
    m_editor->setStateNoEmit(0.3, 0.4, 0.6, 0.7);
}

void CTrapezoidWidgetTest::cleanup()
{
    m_editor.reset();
}

QPoint CTrapezoidWidgetTest::gripper(int corner) const
{
    // This is the corner's plain position. It matches the drawn gripper only away from the ends,
    // where nothing is squeezed; the starting corners, from 90 to 210, are all there.
    const double x = m_editor->range().value(corner) * kViewWidth;
    // Shoulders are on top in the normal state and feet in the inverted one; comparing the two
    // conditions with != swaps the rows.
    const bool top = (corner == CTrapezoidRange::L2 || corner == CTrapezoidRange::R1) != m_editor->isInverted();
    // Three pixels in from the edge on either side: row 3 from the top, and height - 4 because the
    // last row is height - 1.
    return QPoint(int(std::lround(x)), top ? 3 : m_editor->rampView()->height() - 4);
}

void CTrapezoidWidgetTest::freshEditorCountsGreyLevels()
{
    // A separate editor that is never given a state or shown, so the limits and the gap must come
    // from construction alone.
    TrapezoidWidget fresh;
    for (int corner = 0; corner < CTrapezoidRange::CornerCount; ++corner) {
        QCOMPARE(fresh.spinBox(corner)->minimum(), 0);
        QCOMPARE(fresh.spinBox(corner)->maximum(), 255);
    }
    QCOMPARE(fresh.range().gap(), kStep);
    const char* names[] = {"spinBoxL1", "spinBoxL2", "spinBoxR1", "spinBoxR2"};
    // The boxes show grey levels truncated, not rounded.
    m_editor->setStateNoEmit(0.1, 0.2, 0.5, 1.0);
    // 0.1 * 255 is 25.5 and 0.5 * 255 is 127.5; rounding would give 26 and 128.
    const int levels[] = {25, 51, 127, 255};
    for (int corner = 0; corner < CTrapezoidRange::CornerCount; ++corner) {
        QCOMPARE(m_editor->spinBox(corner)->objectName(), QString::fromLatin1(names[corner]));
        QCOMPARE(m_editor->spinBox(corner)->value(), levels[corner]);
    }
}

void CTrapezoidWidgetTest::typedShoulderTakesItsFootAlong()
{
    QSignalSpy changed(m_editor.get(), &TrapezoidWidget::stateChanged);
    // 204 / 255 is 0.8, so r1 moves by 0.2 and r2 must go from 0.7 to 0.9 to keep its distance.
    m_editor->spinBox(CTrapezoidRange::R1)->setValue(204);
    QVERIFY(!changed.isEmpty());
    const TrapezoidPoints last = fromSignal(changed.constLast());
    QVERIFY2(near(last, TrapezoidPoints(0.3, 0.4, 0.8, 0.9), 1e-9), qPrintable(text(last)));
    // 0.9 * 255 is 229.5, shown truncated.
    QCOMPARE(m_editor->spinBox(CTrapezoidRange::R2)->value(), 229);
    // A typed foot moves alone.
    m_editor->spinBox(CTrapezoidRange::L1)->setValue(51);
    // r2 must still be 0.9 here. Had the 229 shown in its box been read back as a value, it would
    // have dropped to about 0.898.
    QVERIFY(near(m_editor->trapezoidState(), TrapezoidPoints(0.2, 0.4, 0.8, 0.9), 1e-9));
}

void CTrapezoidWidgetTest::typedLevelAtWhiteEchoesTheHeldValue()
{
    // l2 cannot reach white: it stops a level short, the box shows that, l1
    // keeps its distance and the right side is pushed to white. The echo of
    // the held value is announced first, before l1 has moved.
    QSignalSpy changed(m_editor.get(), &TrapezoidWidget::stateChanged);
    m_editor->spinBox(CTrapezoidRange::L2)->setValue(255);
    QCOMPARE(m_editor->spinBox(CTrapezoidRange::L2)->value(), 254);
    // The count is exact: one signal for the echo and one for the finished state, so a further one
    // from the boxes updating each other would fail.
    QCOMPARE(changed.size(), 2);
    QCOMPARE(fromSignal(changed.at(0)).l1, 0.3);
    const TrapezoidPoints last = fromSignal(changed.at(1));
    // l2 ends at about 0.996, l1 0.1 below it at about 0.896, and one level above l2 is 1.0, which
    // leaves r1 and r2 only white.
    QVERIFY2(near(last, TrapezoidPoints(254 * kStep - 0.1, 254 * kStep, 1.0, 1.0), 1e-9), qPrintable(text(last)));
    QCOMPARE(last, m_editor->trapezoidState());
}

void CTrapezoidWidgetTest::drags_data()
{
    QTest::addColumn<int>("grip");
    QTest::addColumn<int>("dx");
    QTest::addColumn<TrapezoidPoints>("expected");
    // From (0.3, 0.4, 0.6, 0.7); grip -1 is the middle band.
    QTest::newRow("shoulder l2 takes l1 along")
        << int(CTrapezoidRange::L2) << 30 << TrapezoidPoints(0.4, 0.5, 0.6, 0.7);
    QTest::newRow("shoulder r1 takes r2 along")
        << int(CTrapezoidRange::R1) << -30 << TrapezoidPoints(0.3, 0.4, 0.5, 0.6);
    // Pixel 90 - 45 = 45 is just where the squeezed end begins, so the pointer and the corner
    // still agree: 45 / 300 = 0.15.
    QTest::newRow("foot l1 alone") << int(CTrapezoidRange::L1) << -45 << TrapezoidPoints(0.15, 0.4, 0.6, 0.7);
    // Near black the grippers are squeezed inwards: the pointer at 25 shows
    // the corner at (25 - 5) * 45 / 40 = 22.5.
    QTest::newRow("foot l1 into the squeezed end")
        << int(CTrapezoidRange::L1) << -65 << TrapezoidPoints(22.5 / kViewWidth, 0.4, 0.6, 0.7);
    QTest::newRow("foot l1 past l2 pushes it")
        << int(CTrapezoidRange::L1) << 45 << TrapezoidPoints(0.45, 0.45, 0.6, 0.7);
    // The pointer ends at 210 + 200 = 410, well outside the view. The foot must go to white and
    // not stay where it was.
    QTest::newRow("foot r2 to the end") << int(CTrapezoidRange::R2) << 200 << TrapezoidPoints(0.3, 0.4, 0.6, 1.0);
    QTest::newRow("band right") << -1 << 30 << TrapezoidPoints(0.4, 0.5, 0.7, 0.8);
    // The pointer asks for -250 / 300, about -0.83, but l2 reaches black after -0.4; r1 and r2
    // move by that same -0.4.
    QTest::newRow("band far left: plateau stops at black") << -1 << -250 << TrapezoidPoints(0.0, 0.0, 0.2, 0.3);
    QTest::newRow("band far right: plateau stops at white") << -1 << 250 << TrapezoidPoints(0.7, 0.8, 1.0, 1.0);
}

void CTrapezoidWidgetTest::drags()
{
    QFETCH(int, grip);
    QFETCH(int, dx);
    QFETCH(TrapezoidPoints, expected);
    QSignalSpy changed(m_editor.get(), &TrapezoidWidget::stateChanged);
    QSignalSpy finished(m_editor.get(), &TrapezoidWidget::dragFinished);
    // Pixel 150 lies between the shoulders at 120 and 180, and half the height keeps clear of both
    // gripper rows, so the press takes the band.
    const QPoint from = grip < 0 ? QPoint(150, m_editor->rampView()->height() / 2) : gripper(grip);
    QWidget* view = m_editor->rampView();
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, from);
    QVERIFY(m_editor->isDragging());
    // In two steps: the second move continues from the press, not the first.
    QTest::mouseMove(view, from + QPoint(dx / 2, 0));
    // Were each move added to the state left by the one before, a dx of 30 would give 15 + 30 = 45
    // pixels, 0.15 instead of 0.1, and miss the tolerance.
    QTest::mouseMove(view, from + QPoint(dx, 0));
    // The moves announce changed states only; the end of the drag is announced once, on release.
    QVERIFY(finished.isEmpty());
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, from + QPoint(dx, 0));
    QVERIFY(!m_editor->isDragging());
    // One pixel is 1/300 of the range.
    QVERIFY2(near(m_editor->trapezoidState(), expected, 1.01 / kViewWidth),
             qPrintable(text(m_editor->trapezoidState())));
    QVERIFY(m_editor->range().isOrdered());
    QVERIFY(!changed.isEmpty());
    // Listeners that keep the last announced state must end up with what the editor holds.
    QCOMPARE(fromSignal(changed.constLast()), m_editor->trapezoidState());
    QCOMPARE(finished.size(), 1);
}

void CTrapezoidWidgetTest::pressWithoutMoveIsNoEdit()
{
    QSignalSpy changed(m_editor.get(), &TrapezoidWidget::stateChanged);
    QSignalSpy finished(m_editor.get(), &TrapezoidWidget::dragFinished);
    // A press must not pull the corner to the pointer. The move is sent to the same pixel, so the
    // exact starting state has to remain.
    drag(gripper(CTrapezoidRange::R1), gripper(CTrapezoidRange::R1));
    drag(QPoint(150, 30), QPoint(150, 30));
    QVERIFY(changed.isEmpty());
    QVERIFY(finished.isEmpty());
    QCOMPARE(m_editor->trapezoidState(), TrapezoidPoints(0.3, 0.4, 0.6, 0.7));
}

void CTrapezoidWidgetTest::hiddenEditorShowsBlackAndTakesNoDrag()
{
    m_editor->setInverted(true);
    m_editor->setTrapezoidVisible(false);
    // Hiding also drops the inversion set just before.
    QVERIFY(!m_editor->isInverted());
    for (int corner = 0; corner < CTrapezoidRange::CornerCount; ++corner) {
        QCOMPARE(m_editor->spinBox(corner)->value(), 0);
        QVERIFY(!m_editor->spinBox(corner)->isEnabled());
    }
    QSignalSpy changed(m_editor.get(), &TrapezoidWidget::stateChanged);
    // The range keeps its values while hidden, so gripper() still points at pixel 120, where l2
    // would be if it were shown.
    drag(gripper(CTrapezoidRange::L2), gripper(CTrapezoidRange::L2) + QPoint(30, 0));
    drag(QPoint(150, 30), QPoint(200, 30));
    QVERIFY(changed.isEmpty());
    m_editor->setTrapezoidVisible(true);
    // 0.4 * 255 is 102: the zeros shown while hidden were never written into the range, and the
    // refused drags left no trace.
    QCOMPARE(m_editor->spinBox(CTrapezoidRange::L2)->value(), 102);
    QVERIFY(m_editor->spinBox(CTrapezoidRange::L2)->isEnabled());
}

void CTrapezoidWidgetTest::invertedEditorSwapsRows()
{
    // Inverted, the feet's grippers and boxes are on top, the shoulders' below.
    auto above = [this](int corner) { return m_editor->spinBox(corner)->y() < m_editor->rampView()->y(); };
    QVERIFY(above(CTrapezoidRange::L2) && !above(CTrapezoidRange::L1));
    m_editor->setInverted(true);
    // The moved boxes get their new places when the layout handles its posted event; without this
    // the old positions could be read.
    QCoreApplication::processEvents();
    QVERIFY(m_editor->isInverted());
    QVERIFY(above(CTrapezoidRange::L1) && above(CTrapezoidRange::R2));
    QVERIFY(!above(CTrapezoidRange::L2) && !above(CTrapezoidRange::R1));
    // gripper() looks up the inversion itself, so the press lands in the top row, where the foot
    // now is.
    drag(gripper(CTrapezoidRange::L1), gripper(CTrapezoidRange::L1) + QPoint(-30, 0));
    QVERIFY2(near(m_editor->trapezoidState(), TrapezoidPoints(0.2, 0.4, 0.6, 0.7), 1.01 / kViewWidth),
             qPrintable(text(m_editor->trapezoidState())));
    m_editor->setInverted(false);
    QCoreApplication::processEvents();
    QVERIFY(above(CTrapezoidRange::L2) && !above(CTrapezoidRange::L1));
}

QOV_TEST_MAIN(CTrapezoidWidgetTest)
#include "tst_trapezoidWidget.moc"
