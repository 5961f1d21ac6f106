// The fold tab of a folded side panel, driven by mouse moves over a fake
// owner window: hot zone, delay, unfolding, folding back and the click.

#include <foldWidget/animatedFoldWidget.h>
#include <foldWidget/foldWidgetOwner.h>
#include <foldWidget/intAnimation.h>

#include <logCapture.h>
#include <qovTestSupport.h>

#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The fold tab also rests at this extent: folding back ends at 12, and the tests compare against
// it.
constexpr int kZoneWidth = 12;

// The window the tab lies over: a hot zone 12 wide at x 300, and switches
// for its histogram and navigator panels.
class CFakeOwner : public QMainWindow, public IFoldWidgetOwner
{
public:
    // The zone is a child of the central widget, which fills the window because there are no menus
    // or tool bars. Its coordinates are therefore also window coordinates: x 300 to 311, y 20 to
    // 219.
    CFakeOwner()
    {
        auto* central = new QWidget(this);
        central->setStyleSheet(QStringLiteral("background: #405060;"));
        setCentralWidget(central);
        hotZone = new QWidget(central);
        hotZone->setGeometry(300, 20, kZoneWidth, 200);
        resize(500, 300);
    }

    bool isHistogramVisible() const override { return histogramVisible; }
    bool isNavigatorVisible() const override { return navigatorVisible; }
    // Counts its calls, so a test can tell that one unfolding takes one picture of the background
    // and that a cancelled one takes none.
    QPixmap renderArea(const QRect& area) override
    {
        ++renders;
        QPixmap pixmap(area.size());
        render(&pixmap, QPoint(), QRegion(area), QWidget::DrawWindowBackground | QWidget::DrawChildren);
        return pixmap;
    }

    QWidget* hotZone = nullptr;
    bool histogramVisible = false;
    bool navigatorVisible = false;
    int renders = 0;
};

struct SFoldFixture
{
    // The order of the members matters: the owner is built before the fold that is given its
    // address, and the fold before the spy that watches it. Destruction runs the other way round.
    SFoldFixture()
        : fold(&owner)
    {
        fold.setHotZoneWidget(owner.hotZone, QStringLiteral(":/icons/side_bars/settingsAnimation.png"));
        owner.show();
    }

    // A mouse move at a point of the owner window, as the application sees it.
    void moveTo(const QPoint& windowPoint, QObject* receiver = nullptr)
    {
        const QPoint global = owner.mapToGlobal(windowPoint);
        // The event is sent, not posted, so its effect on the fold can be checked as soon as this
        // returns. The local position stays the window point whoever the receiver is; the global
        // position is the one mapped from the owner.
        QMouseEvent move(QEvent::MouseMove, QPointF(windowPoint), QPointF(global), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(receiver ? receiver : owner.centralWidget(), &move);
    }
    void moveIntoZone() { moveTo(QPoint(305, 100)); }
    void moveAway() { moveTo(QPoint(100, 100)); }
    // All three parts are needed. The animation is also stopped before it first runs, and the tab
    // is already visible while it is still growing.
    bool unfolded()
    {
        return fold.isVisible() && fold.showAnimation()->state() == QAbstractAnimation::Stopped
               && fold.foldExtent() == CAnimatedFoldWidget::kStripWidth;
    }

    CFakeOwner owner;
    CAnimatedFoldWidget fold;
    QSignalSpy triggered{&fold, &CAnimatedFoldWidget::triggered};
};

} // namespace

// Each test builds its own fixture, so the log is the one thing they share. The class uses
// Q_OBJECT inside a .cpp file, which is why the moc output is included at the end.
class TestFoldWidget : public QObject
{
    Q_OBJECT

private:
    QovTest::CLogCapture m_log{QStringLiteral("tst_foldWidget")};

private slots:
    void initTestCase() { m_log.start(); }

    void unfoldsAfterTheDelay()
    {
        SFoldFixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.owner));
        QVERIFY(f.fold.isHidden());
        QCOMPARE(f.fold.showAnimation()->duration(), 300);
        QCOMPARE(f.fold.opacityAnimation()->duration(), 10);
        // The move only starts the delay: the tab is pending but still hidden, and the waiting
        // check below lets the event loop bring it up.
        f.moveIntoZone();
        QVERIFY(f.fold.isShowPending());
        QVERIFY(f.fold.isHidden());
        QTRY_VERIFY(f.fold.isVisible());
        QVERIFY(f.fold.isUnfolding());
        // Its right edge is the hot zone's right edge, 60 wide, as high as the zone.
        const QRect zone(f.owner.hotZone->mapTo(&f.owner, QPoint(0, 0)), f.owner.hotZone->size());
        // QRect::right() is the last column inside, so the zone ends at 311 and the strip starts
        // at 311 - 59 = 252. Columns 252 to 311 make 60.
        QCOMPARE(f.fold.geometry(), QRect(zone.right() - 59, zone.top(), 60, 200));
        QCOMPARE(f.owner.renders, 1);
        QTRY_VERIFY(f.unfolded());
    }

    void leavingWithinTheDelayNeverShows()
    {
        SFoldFixture f;
        f.moveIntoZone();
        QVERIFY(f.fold.isShowPending());
        f.moveAway();
        QVERIFY(!f.fold.isShowPending());
        // Runs the event loop for a while, so that a show still waiting after the move away could
        // come through and fail the test.
        QTest::qWait(50);
        QVERIFY(f.fold.isHidden());
        QCOMPARE(f.owner.renders, 0);
    }

    void movingAwayFoldsBackFromWhereItIs()
    {
        SFoldFixture f;
        f.moveIntoZone();
        QTRY_VERIFY(f.fold.isVisible());
        // Part of the 300 ms animation passes, which leaves the strip somewhere between 12 and 60.
        // The way back has to start there, not from the full width.
        QTest::qWait(60);
        f.moveAway();
        QVERIFY(!f.fold.isUnfolding());
        QCOMPARE(f.fold.showAnimation()->endValue().toInt(), kZoneWidth);
        QVERIFY(f.fold.showAnimation()->startValue().toInt() > kZoneWidth);
        QTRY_VERIFY(f.fold.isHidden());
        QCOMPARE(f.fold.foldExtent(), kZoneWidth);

        // Unfolds again after it is hidden.
        f.moveIntoZone();
        QTRY_VERIFY(f.fold.isVisible());
    }

    // A click counts only once the strip is fully out. The first click must leave the opacity
    // animation stopped; the second leads to the signal with the content at opacity 0.
    void clickOnTheUnfoldedStripTriggersOnce()
    {
        SFoldFixture f;
        f.moveIntoZone();
        QTRY_VERIFY(f.fold.isVisible());
        // While it still unfolds, a click does nothing.
        QTest::mouseClick(&f.fold, Qt::LeftButton, {}, QPoint(30, 50));
        QVERIFY(f.fold.opacityAnimation()->state() == QAbstractAnimation::Stopped);
        QTRY_VERIFY(f.unfolded());
        QTest::mouseClick(&f.fold, Qt::LeftButton, {}, QPoint(30, 50));
        QTRY_COMPARE(f.triggered.size(), 1);
        QCOMPARE(f.fold.contentOpacity(), 0.0);
        // Leaves time for a second signal, which the count after it would show.
        QTest::qWait(50);
        QCOMPARE(f.triggered.size(), 1);
        // It stays at opacity 0 until its owner hides it.
        QVERIFY(f.fold.isVisible());
    }

    // Either panel alone keeps the tab from being scheduled, so each is switched on by itself.
    // With both off, the same move unfolds it.
    void panelsAndMenus()
    {
        SFoldFixture f;
        f.owner.histogramVisible = true;
        f.moveIntoZone();
        QVERIFY(!f.fold.isShowPending());
        f.owner.histogramVisible = false;
        f.owner.navigatorVisible = true;
        f.moveIntoZone();
        QVERIFY(!f.fold.isShowPending());
        f.owner.navigatorVisible = false;

        f.moveIntoZone();
        QTRY_VERIFY(f.unfolded());
        // A move over an open menu folds the strip back.
        QMenu menu;
        // The point lies inside the hot zone, so the position alone would keep the strip out. It
        // folds back because the receiver is a menu.
        f.moveTo(QPoint(305, 100), &menu);
        QVERIFY(!f.fold.isUnfolding());
        QTRY_VERIFY(f.fold.isHidden());
    }

    void leavingTheMainWindowFoldsBack()
    {
        SFoldFixture f;
        f.moveIntoZone();
        QTRY_VERIFY(f.unfolded());
        QEvent leave(QEvent::Leave);
        // The leave event goes to the window itself, not to the central widget that receives the
        // moves.
        QCoreApplication::sendEvent(&f.owner, &leave);
        QTRY_VERIFY(f.fold.isHidden());
    }

    void trackingOff()
    {
        SFoldFixture f;
        f.moveIntoZone();
        QTRY_VERIFY(f.unfolded());
        // Switching tracking off folds an open strip back at once, without a mouse move, and later
        // moves into the zone are ignored.
        f.fold.setHotZoneTracking(false);
        QVERIFY(!f.fold.isUnfolding());
        QTRY_VERIFY(f.fold.isHidden());
        f.moveIntoZone();
        QVERIFY(!f.fold.isShowPending());
        // On again with the mouse still: nothing until the next move.
        f.fold.setHotZoneTracking(true);
        QTest::qWait(30);
        QVERIFY(f.fold.isHidden());
        f.moveIntoZone();
        QVERIFY(f.fold.isShowPending());
    }

    // Covers a zone as wide as the strip and one that is wider. Both still start at x 300, so the
    // usual move at x 305 hits them.
    void wideHotZones()
    {
        SFoldFixture f;
        f.owner.hotZone->resize(60, 200);
        f.moveIntoZone();
        QTRY_VERIFY(f.fold.isVisible());
        // From 60 to 60: the whole strip at once.
        QCOMPARE(f.fold.foldExtent(), 60);
        QTRY_VERIFY(f.unfolded());
        // Puts the tab away, so that the next move has to show it anew with the wider zone.
        f.fold.hide();

        f.owner.hotZone->resize(80, 200);
        // Takes the lines logged so far, so that the count below sees just those caused by the
        // zone of 80 against a strip of 60.
        m_log.newLines();
        f.moveIntoZone();
        QTRY_VERIFY(f.fold.isVisible());
        QVERIFY(m_log.countNew(QStringLiteral("wider than the strip")) >= 1);
    }

    // The sizes and points are pixels of the grabbed image, so they match the widget's own
    // coordinates at a device pixel ratio of 1.
    void paintsTheStripOverTheBackground()
    {
        SFoldFixture f;
        f.moveIntoZone();
        QTRY_VERIFY(f.unfolded());
        const QImage image = f.fold.grab().toImage();
        QCOMPARE(image.size(), QSize(60, 200));
        QCOMPARE(image.pixelColor(59, 5), QColor(0x1b, 0x1b, 0x1b));
        QCOMPARE(image.pixelColor(40, 5), QColor(0x1b, 0x1b, 0x1b));
        // The icon at x 2, centred vertically.
        bool iconPainted = false;
        // Scans the middle row, y 100 of 200, from x 2 to 25 and stops at the first pixel that
        // differs from the strip colour. The shape of the icon does not matter.
        for (int x = 2; x < 26 && !iconPainted; ++x)
            iconPainted = image.pixelColor(x, 100) != QColor(0x1b, 0x1b, 0x1b);
        QVERIFY(iconPainted);
    }
};

QOV_TEST_MAIN(TestFoldWidget)
#include "tst_foldWidget.moc"
