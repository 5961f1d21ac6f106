/*
 * Checks a split view that shows a before and an after picture on the two sides of a movable line,
 * with a button on the line that rotates the split. Fixture puts two scenes of equal size into one
 * CSplittedPicture; the tests act on it with the mouse, zoom, scrolling or onRotate() and read
 * pane sizes, orientation, visibility and pixels. Scrolling and zooming hide the two views for a
 * short while, so a test that needs them visible must start from a settled state.
 */
#include <graphicScene/graphicScene.h>
#include <graphicView/DescriptionGraphicsView.h>
#include <linkButtons/vq5ToolButton.h>
#include <previewViews/SplittedPicture.h>
#include <qovTestSupport.h>

#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>

namespace {
// A split view 800 x 600 over the repository's photo at 4000 x 3000, zoomed
// so that the picture is larger than the view and can scroll.
struct Fixture
{
    Fixture()
        : before(nullptr, true)
        , after(nullptr, false)
    {
        const QImage photo(QovTest::testDataDir() + QStringLiteral("/photos/canon_eos_6d_adobergb_small.jpg"));
        const QPixmap pixmap = QPixmap::fromImage(photo.scaled(1000, 750));
        for (CGraphicScene* scene : {&before, &after}) {
            // Both scenes get the same size, so the two views have matching scroll ranges. The
            // smaller pixmap has the same 4:3 shape and stands in for the full 4000 x 3000.
            scene->changeSceneSize(QSize(4000, 3000));
            scene->onLowResImageRendered(pixmap, QSize(4000, 3000));
        }
        split.setBeforeScene(&before);
        split.setAfterScene(&after);
        split.resize(800, 600);
        split.show();
        // At 0.5 the picture is 2000 x 1500, larger than the 800 x 600 view in both directions.
        split.setZoom(0.5);
        // The zoom change has just hidden the views; this brings them back without waiting for the
        // delay.
        split.showViews();
    }
    SplitterHandle* handle() const { return split.visibleHandle(); }
    CVQ5ToolButton* button() const { return handle()->rotateButton(); }
    // The size of the first pane is the line's position along the split's axis: a width side by
    // side, a height after a rotation.
    int splitPosition() const { return split.splitter()->sizes().at(0); }

    // Members are destroyed in reverse order, so split goes first, while the scenes it shows still
    // exist.
    CGraphicScene before;
    CGraphicScene after;
    CSplittedPicture split;
};
} // namespace

class TestSplittedPicture : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Qt Test skips the test methods when initTestCase() fails, so a missing handle or button
        // is reported once here and not dereferenced in the tests.
        Fixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.split));
        QVERIFY(f.handle());
        QVERIFY(f.button());
    }

    // A press and release on the rotate button rotates the split unless the
    // mouse moved at least a pixel along the split's axis in between: that
    // drags the line instead, from the first such move on (the move that
    // starts the drag is where the line is taken).
    void clickRotatesDragMoves_data()
    {
        QTest::addColumn<QPoint>("move");
        QTest::addColumn<bool>("rotates");
        QTest::addColumn<int>("lineMoves");
        QTest::addRow("plain click") << QPoint(0, 0) << true << 0;
        QTest::addRow("move across the axis") << QPoint(0, 6) << true << 0;
        QTest::addRow("one pixel along") << QPoint(1, 0) << false << 0;
        // The first of the 30 one-pixel steps starts the drag, and the other 29 move the line. In
        // the row above, the single step is used up by the start.
        QTest::addRow("drag right") << QPoint(30, 0) << false << 29;
        QTest::addRow("drag left") << QPoint(-40, 0) << false << -39;
    }
    void clickRotatesDragMoves()
    {
        QFETCH(QPoint, move);
        QFETCH(bool, rotates);
        QFETCH(int, lineMoves);
        Fixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.split));
        QSignalSpy clicked(f.button(), &CVQ5ToolButton::clicked);
        const int startLine = f.splitPosition();
        const QPoint centre = f.button()->rect().center();
        QTest::mousePress(f.button(), Qt::LeftButton, {}, centre);
        // The mouse goes there pixel by pixel, as a hand would move it; the
        // button follows the line, so each point is taken on the screen.
        const QPoint start = f.button()->mapToGlobal(centre);
        // The longer side of the move gives the number of steps, so 30, 0 takes 30 steps of one
        // pixel. A plain click has 0 steps and skips the loop, which also avoids dividing by 0.
        const int steps = std::max(std::abs(move.x()), std::abs(move.y()));
        for (int i = 1; i <= steps; ++i) {
            QTest::mouseMove(f.button(), f.button()->mapFromGlobal(start + move * i / steps));
        }
        QTest::mouseRelease(f.button(), Qt::LeftButton, {}, f.button()->mapFromGlobal(start + move));
        QCOMPARE(f.split.orientation(), rotates ? Qt::Vertical : Qt::Horizontal);
        QCOMPARE(clicked.size(), rotates ? 1 : 0);
        // After a rotation splitPosition() measures a height instead of a width, so the difference
        // would mean nothing.
        if (!rotates) {
            QCOMPARE(f.splitPosition() - startLine, lineMoves);
        }
        // Holds for both outcomes: a press that became a drag must not leave the button pressed
        // either.
        QVERIFY(!f.button()->isDown());
    }

    void twoRotationsRestoreTheSplit()
    {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.split));
        const QImage sideBySide = f.button()->icon().pixmap(40, 40).toImage();
        f.split.onRotate();
        QCOMPARE(f.split.splitter()->orientation(), Qt::Vertical);
        QCOMPARE(f.split.beforeView()->orientation(), int(Qt::Vertical));
        // The thickness lies along the split's axis: it is the handle's height with the panes one
        // above the other, and its width side by side.
        QCOMPARE(f.handle()->height(), SplitterHandle::kThickness);
        QVERIFY(f.button()->icon().pixmap(40, 40).toImage() != sideBySide);
        f.split.onRotate();
        QCOMPARE(f.split.orientation(), Qt::Horizontal);
        QCOMPARE(f.split.afterView()->orientation(), int(Qt::Horizontal));
        QCOMPARE(f.handle()->width(), SplitterHandle::kThickness);
        QCOMPARE(f.button()->icon().pixmap(40, 40).toImage(), sideBySide);
    }

    void firstHandleHasNoButton()
    {
        Fixture f;
        // QSplitter keeps a handle 0 before the first pane and always hides it; the line the user
        // sees is the next one, so a button here could never be used.
        auto* first = qobject_cast<SplitterHandle*>(f.split.splitter()->handle(0));
        QVERIFY(first);
        QVERIFY(!first->rotateButton());
        QVERIFY(f.button()->isVisible());
    }

    // The button sits on the middle of the line, in both orientations.
    void buttonSitsOnTheLine()
    {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.split));
        for (int turn = 0; turn < 2; ++turn) {
            // Both geometries are relative to the splitter and can be compared directly. The
            // allowance of 2 is the sum of both directions and covers the rounding of the centres.
            const QPoint line = f.handle()->geometry().center();
            const QPoint button = f.button()->geometry().center();
            QVERIFY2((line - button).manhattanLength() <= 2, qPrintable(QStringLiteral("line %1,%2 button %3,%4")
                                                                            .arg(line.x())
                                                                            .arg(line.y())
                                                                            .arg(button.x())
                                                                            .arg(button.y())));
            QVERIFY(f.button()->isVisible());
            // The button shows over the composed picture.
            const QRect place = f.button()->geometry().translated(f.split.splitter()->pos());
            const QImage withButton = f.split.grab().toImage().copy(place);
            f.button()->hide();
            const QImage withoutButton = f.split.grab().toImage().copy(place);
            f.button()->show();
            QVERIFY2(withButton != withoutButton, qPrintable(QStringLiteral("turn %1").arg(turn)));
            f.split.onRotate();
            // Delivers the events that the rotation posted, such as layout requests, so the next
            // turn reads current geometry.
            QCoreApplication::sendPostedEvents();
        }
    }

    // Changes hide the views (the splitter paints them) until 300 ms after
    // the last one; the captions stay.
    void changesHideTheViewsForAWhile()
    {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.split));
        QVERIFY(f.split.afterView()->isVisible());
        f.split.scrollBy(0, 0);
        QVERIFY(f.split.afterView()->isVisible());
        // Setting the zoom it already has returns false and, like a scroll by 0, must leave the
        // views visible.
        QVERIFY(!f.split.setZoom(0.5));
        QVERIFY(f.split.beforeView()->isVisible());

        f.split.scrollBy(10, 5);
        QVERIFY(!f.split.afterView()->isVisible());
        QVERIFY(!f.split.beforeView()->isVisible());
        // A child of a hidden widget is never visible, so the captions cannot be children of the
        // views they describe.
        QVERIFY(f.split.afterView()->descriptionLabel()->isVisible());
        QVERIFY(f.split.beforeView()->descriptionLabel()->isVisible());
        QVERIFY(f.split.setZoom(0.25));
        QVERIFY(isGraphicsViewScale(f.split.beforeView(), 0.25));
        QVERIFY(isGraphicsViewScale(f.split.afterView(), 0.25));
        QVERIFY(!f.split.afterView()->isVisible());
        // Runs the event loop while it waits, which lets the delay elapse. The before view is then
        // checked without a wait, as both must come back together.
        QTRY_VERIFY(f.split.afterView()->isVisible());
        QVERIFY(f.split.beforeView()->isVisible());
    }

    void scrollingKeepsBothViewsInStep()
    {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.split));
        f.split.scrollToRatio(0.5, 0.25);
        QVERIFY(f.split.areScrollBarsInSync());
        QScrollBar* h = f.split.afterView()->horizontalScrollBar();
        // The ratio is applied to the bar's range and cut to a whole number: a range of 1601 gives
        // 800.
        QCOMPARE(h->value(), int((h->maximum() - h->minimum()) * 0.5));
        f.split.scrollBy(-20, 10);
        QVERIFY(f.split.areScrollBarsInSync());
        // Moves one bar behind the split view's back, so that syncScrollBars() has a difference to
        // remove.
        f.split.beforeView()->horizontalScrollBar()->setValue(h->value() + 7);
        QVERIFY(!f.split.areScrollBarsInSync());
        f.split.syncScrollBars();
        QVERIFY(f.split.areScrollBarsInSync());
        QCOMPARE(f.split.horizontalScrollValue(), f.split.beforeView()->horizontalScrollBar()->value());
    }

    void lineKeepsItsDistanceFromTheEdges_data()
    {
        QTest::addColumn<bool>("rotated");
        QTest::addColumn<int>("minimum");
        QTest::addRow("side by side") << false << CSplittedPicture::kPaneMinimumWidth;
        QTest::addRow("one above the other") << true << CSplittedPicture::kPaneMinimumHeight;
    }
    void lineKeepsItsDistanceFromTheEdges()
    {
        QFETCH(bool, rotated);
        QFETCH(int, minimum);
        Fixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.split));
        if (rotated) {
            f.split.onRotate();
        }
        // Asks for an empty first pane. QSplitter shares out the space it really has, so 2000 just
        // means the rest; getting the minimum and not 0 shows that the pane cannot be collapsed.
        f.split.splitter()->setSizes({0, 2000});
        QCOMPARE(f.split.splitter()->sizes().at(0), minimum);
        f.split.splitter()->setSizes({2000, 0});
        QCOMPARE(f.split.splitter()->sizes().at(1), minimum);
    }

    // The splitter shows the before picture up to the line and the after
    // picture beyond it, also while the views are hidden.
    void splitterComposesBothSides()
    {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.split));
        QPixmap red(100, 75);
        red.fill(Qt::red);
        QPixmap blue(100, 75);
        blue.fill(Qt::blue);
        f.before.onLowResImageRendered(red, QSize(4000, 3000));
        f.after.onLowResImageRendered(blue, QSize(4000, 3000));
        // With the views hidden, the grab below shows what the splitter itself paints.
        f.split.hideViewsDelayed();
        const QImage shown = f.split.splitter()->grab().toImage();
        const int line = f.handle()->geometry().center().x();
        // A third of the way down keeps clear of the rotate button, which sits at the middle of
        // the line. The samples 30 pixels to either side stay off the line.
        const int y = shown.height() / 3;
        QCOMPARE(QColor(shown.pixel(line - 30, y)), QColor(Qt::red));
        QCOMPARE(QColor(shown.pixel(line + 30, y)), QColor(Qt::blue));
    }

    void captionsNameTheSides()
    {
        Fixture f;
        // The caption of the before side follows the snapshot name, and QString() stands for no
        // snapshot.
        f.split.onSnapshotChanged(QString());
        QCOMPARE(f.split.beforeView()->descriptionLabel()->text(), QStringLiteral("No correction"));
        QCOMPARE(f.split.afterView()->descriptionLabel()->text(), QStringLiteral("Current image"));
        f.split.onSnapshotChanged(QStringLiteral("Snapshot 2"));
        QCOMPARE(f.split.beforeView()->descriptionLabel()->text(), QStringLiteral("Snapshot 2"));
    }
};

QOV_TEST_MAIN(TestSplittedPicture)
#include "tst_splittedPicture.moc"
