/*
 * Checks the arithmetic that keeps four corners ordered between 0 and 1, and the mapping between a
 * corner's pixel and the centre of its gripper. Qt Test calls the slot ending in _data first and
 * then the slot of the same name once for each row, so the tables hold the cases and the plain
 * slots hold the rules. Each row that needs a range builds its own, so no row depends on the one
 * before. Computed corners are compared with a tolerance, while a state stored as given must come
 * back equal.
 */
#include <qovTestSupport.h>
#include <settingWidget/TrapezoidRange.h>

#include <QTest>

#include <cmath>

// Makes the struct known to Qt's meta-type system, through which addColumn, newRow and QFETCH pass
// it.
Q_DECLARE_METATYPE(TrapezoidPoints)

// The order l1 <= l2 < r1 <= r2 of a mask's luminosity range, kept while
// one corner moves; whole states; the middle band moved; and where the
// grippers are drawn near the ends of the ramp.
class CTrapezoidRangeTest : public QObject
{
    Q_OBJECT

private slots:
    void cornerMovePushesTheOthers_data();
    void cornerMovePushesTheOthers();
    void wholeStateOnlyWhenOrdered_data();
    void wholeStateOnlyWhenOrdered();
    void bandMoveStopsAtTheEnds_data();
    void bandMoveStopsAtTheEnds();
    void grippersSqueezedInsideTheView_data();
    void grippersSqueezedInsideTheView();
};

namespace {

// One grey level on a scale of 0 to 255, about 0.0039: the least distance the range keeps between
// l2 and r1.
constexpr double kGap = 1.0 / 255;

bool near(const TrapezoidPoints& a, const TrapezoidPoints& b)
{
    // The tolerance absorbs rounding in sums such as 1 - kGap + kGap, yet lies far below one grey
    // level, so a corner that is a level off still fails.
    auto same = [](double x, double y) { return std::abs(x - y) < 1e-12; };
    return same(a.l1, b.l1) && same(a.l2, b.l2) && same(a.r1, b.r1) && same(a.r2, b.r2);
}

QString text(const TrapezoidPoints& p)
{
    // Seventeen significant digits tell any two doubles apart, so a failure just over the
    // tolerance does not print two equal-looking states.
    return QStringLiteral("(%1, %2, %3, %4)")
        .arg(p.l1, 0, 'g', 17)
        .arg(p.l2, 0, 'g', 17)
        .arg(p.r1, 0, 'g', 17)
        .arg(p.r2, 0, 'g', 17);
}

} // namespace

void CTrapezoidRangeTest::cornerMovePushesTheOthers_data()
{
    QTest::addColumn<int>("corner");
    QTest::addColumn<double>("value");
    QTest::addColumn<TrapezoidPoints>("expected");
    QTest::addColumn<bool>("moved");
    // All rows start from (0.2, 0.3, 0.5, 0.6).
    QTest::newRow("foot out: only the slope widens")
        << int(CTrapezoidRange::L1) << 0.1 << TrapezoidPoints(0.1, 0.3, 0.5, 0.6) << true;
    QTest::newRow("l1 past l2 carries it, r1 a level above")
        << int(CTrapezoidRange::L1) << 0.55 << TrapezoidPoints(0.55, 0.55, 0.55 + kGap, 0.6) << true;
    // l2 follows to 0.9, r1 must then be at least 0.9 + 1/255, about 0.9039, and that passes the
    // old r2 of 0.6, so r2 goes along too.
    QTest::newRow("l1 past everything carries all")
        << int(CTrapezoidRange::L1) << 0.9 << TrapezoidPoints(0.9, 0.9, 0.9 + kGap, 0.9 + kGap) << true;
    QTest::newRow("l2 back past l1 carries it")
        << int(CTrapezoidRange::L2) << 0.1 << TrapezoidPoints(0.1, 0.1, 0.5, 0.6) << true;
    // The room for r1 is reserved above l2: l2 ends at 254/255, which leaves exactly one level for
    // r1 and r2 at white.
    QTest::newRow("l2 to white stops a level short")
        << int(CTrapezoidRange::L2) << 1.0 << TrapezoidPoints(0.2, 1 - kGap, 1 - kGap + kGap, 1 - kGap + kGap) << true;
    QTest::newRow("r1 to black stops a level up")
        << int(CTrapezoidRange::R1) << 0.0 << TrapezoidPoints(0.0, 0.0, kGap, 0.6) << true;
    // r1 follows r2 down to 0.25 and l2 to about 0.2461. That is still above the l1 of 0.2, so the
    // push ends there.
    QTest::newRow("r2 back past r1 carries it, l2 a level below")
        << int(CTrapezoidRange::R2) << 0.25 << TrapezoidPoints(0.2, 0.25 - kGap, 0.25, 0.25) << true;
    QTest::newRow("r2 back past everything carries all")
        << int(CTrapezoidRange::R2) << 0.1 << TrapezoidPoints(0.1 - kGap, 0.1 - kGap, 0.1, 0.1) << true;
    QTest::newRow("r1 out past r2 carries it")
        << int(CTrapezoidRange::R1) << 0.8 << TrapezoidPoints(0.2, 0.3, 0.8, 0.8) << true;
    QTest::newRow("below black ignored") << int(CTrapezoidRange::L1) << -0.1 << TrapezoidPoints(0.2, 0.3, 0.5, 0.6)
                                         << false;
    QTest::newRow("above white ignored") << int(CTrapezoidRange::R2) << 1.5 << TrapezoidPoints(0.2, 0.3, 0.5, 0.6)
                                         << false;
    QTest::newRow("same value, nothing moves")
        << int(CTrapezoidRange::L2) << 0.3 << TrapezoidPoints(0.2, 0.3, 0.5, 0.6) << false;
    // The corners count from 0 to 3, so 4 is the first number past them. It must be refused
    // without touching the points.
    QTest::newRow("no such corner") << 4 << 0.4 << TrapezoidPoints(0.2, 0.3, 0.5, 0.6) << false;
}

void CTrapezoidRangeTest::cornerMovePushesTheOthers()
{
    QFETCH(int, corner);
    QFETCH(double, value);
    QFETCH(TrapezoidPoints, expected);
    QFETCH(bool, moved);
    CTrapezoidRange range(kGap);
    QVERIFY(range.setPoints(TrapezoidPoints(0.2, 0.3, 0.5, 0.6)));
    // The result tells whether anything changed, not whether the value was legal: setting l2 to
    // the 0.3 it already has gives false as well.
    QCOMPARE(range.setCorner(corner, value), moved);
    QVERIFY2(near(range.points(), expected), qPrintable(text(range.points()) + " != " + text(expected)));
    QVERIFY(range.isOrdered());
}

void CTrapezoidRangeTest::wholeStateOnlyWhenOrdered_data()
{
    QTest::addColumn<TrapezoidPoints>("state");
    QTest::addColumn<bool>("taken");
    QTest::newRow("narrowest, at black") << TrapezoidPoints(0.0, 0.0, kGap, kGap) << true;
    QTest::newRow("ordinary") << TrapezoidPoints(0.1, 0.2, 0.7, 0.9) << true;
    QTest::newRow("whole ramp") << TrapezoidPoints(0.0, 0.0, 1.0, 1.0) << true;
    // The feet may meet their shoulders, but l2 and r1 may not meet: 0.5 twice is refused, while
    // the narrowest row passes with one level between them.
    QTest::newRow("no plateau") << TrapezoidPoints(0.2, 0.5, 0.5, 0.8) << false;
    QTest::newRow("feet swapped") << TrapezoidPoints(0.3, 0.2, 0.5, 0.6) << false;
    QTest::newRow("below black") << TrapezoidPoints(-0.1, 0.2, 0.5, 0.6) << false;
    QTest::newRow("above white") << TrapezoidPoints(0.1, 0.2, 0.5, 1.2) << false;
}

void CTrapezoidRangeTest::wholeStateOnlyWhenOrdered()
{
    QFETCH(TrapezoidPoints, state);
    QFETCH(bool, taken);
    const TrapezoidPoints before(0.4, 0.45, 0.55, 0.6);
    CTrapezoidRange range(kGap);
    QVERIFY(range.setPoints(before));
    // The static check and the setter must agree on each state, so a caller may ask first and rely
    // on the answer.
    QCOMPARE(CTrapezoidRange::isValid(state), taken);
    QCOMPARE(range.setPoints(state), taken);
    // A refused state leaves the earlier one whole; no corner is clamped or taken over singly.
    QCOMPARE(range.points(), taken ? state : before);
}

void CTrapezoidRangeTest::bandMoveStopsAtTheEnds_data()
{
    QTest::addColumn<double>("shift");
    QTest::addColumn<TrapezoidPoints>("expected");
    // From (0.2, 0.3, 0.5, 0.6).
    QTest::newRow("a little right") << 0.1 << TrapezoidPoints(0.3, 0.4, 0.6, 0.7);
    // The shift is cut to -0.3, where l2 reaches 0. The plateau keeps its width of 0.2 and r2 its
    // distance, while l1 would be at -0.1 and is held at 0.
    QTest::newRow("far left: plateau at black, slope gone") << -0.4 << TrapezoidPoints(0.0, 0.0, 0.2, 0.3);
    // The plateau still has room, so the full shift applies and only l1, at -0.05, is held at 0.
    QTest::newRow("left to the slope's end") << -0.25 << TrapezoidPoints(0.0, 0.05, 0.25, 0.35);
    QTest::newRow("far right: plateau at white, slope gone") << 0.6 << TrapezoidPoints(0.7, 0.8, 1.0, 1.0);
}

void CTrapezoidRangeTest::bandMoveStopsAtTheEnds()
{
    QFETCH(double, shift);
    QFETCH(TrapezoidPoints, expected);
    const TrapezoidPoints moved = CTrapezoidRange::shifted(TrapezoidPoints(0.2, 0.3, 0.5, 0.6), shift);
    QVERIFY2(near(moved, expected), qPrintable(text(moved) + " != " + text(expected)));
    QVERIFY(CTrapezoidRange::isValid(moved));
}

void CTrapezoidRangeTest::grippersSqueezedInsideTheView_data()
{
    QTest::addColumn<double>("corner");
    QTest::addColumn<double>("shown");
    // A 200 pixel view, icons 10 pixels wide: the outer 30 pixels squeeze.
    QTest::newRow("black shows half an icon in") << 0.0 << 5.0;
    QTest::newRow("white shows half an icon in") << 200.0 << 196.0;
    QTest::newRow("in the left band") << 15.0 << 17.5;
    // The 30 pixel band is drawn in 26 pixels on this side and in 25 on the left, so 185 shows at
    // 183.
    QTest::newRow("in the right band") << 185.0 << 170.0 + 15.0 / 30.0 * 26.0;
    QTest::newRow("middle unchanged") << 100.0 << 100.0;
    QTest::newRow("band edge unchanged") << 30.0 << 30.0;
}

void CTrapezoidRangeTest::grippersSqueezedInsideTheView()
{
    QFETCH(double, corner);
    QFETCH(double, shown);
    const double centre = TrapezoidGeometry::gripperCentre(corner, 200, 5);
    QVERIFY2(std::abs(centre - shown) < 1e-9, qPrintable(QString::number(centre)));
    // The way back must undo the squeeze, or a gripper would jump when it is grabbed near an end.
    QVERIFY(std::abs(TrapezoidGeometry::cornerForGripper(centre, 200, 5) - corner) < 1e-9);
}

QOV_TEST_MAIN(CTrapezoidRangeTest)
#include "tst_trapezoidRange.moc"
