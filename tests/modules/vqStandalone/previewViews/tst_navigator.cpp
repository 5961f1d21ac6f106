/*
 * Checks the navigator, a thumbnail with a frame around the visible part of the picture, and the
 * panel that holds it. Sizes and scroll fractions go in through Fixture::set() and come out as
 * frameRect(); clicks and drags go the other way and are read from the changeProportion signal.
 * The zoom lives in the CZoomController singleton, which outlasts a test, so the Fixture
 * constructor puts it back to 100.
 */
#include <previewViews/NavigatorWidget.h>
#include <qovTestSupport.h>
#include <vqZoomController/ZoomController.h>

#include <QSignalSpy>

namespace {
// A navigator 200 x 150 showing the repository's photo (3296 x 2472, the
// same 4:3 shape), so the thumbnail fills it.
struct Fixture
{
    Fixture()
    {
        navigator.resize(200, 150);
        navigator.setPixmap(QPixmap::fromImage(
            QImage(QovTest::testDataDir() + QStringLiteral("/photos/fujifilm_finepix_f40fd.jpg")).scaled(400, 300)));
        navigator.show();
        CZoomController::instance().setZoom(100);
    }
    QRectF thumbnail() const { return QRectF(navigator.outputRect()); }
    // setParam() with changed values leaves a recalculation pending until the event loop runs.
    // Doing it here at once lets the caller read frameRect() straight away.
    void set(QSizeF picture, QSizeF view, double left, double top)
    {
        navigator.setParam(picture, view, left, top);
        navigator.recalculateFrameRect();
    }
    CNavigatorWidget2 navigator;
};
} // namespace

class TestNavigator : public QObject
{
    Q_OBJECT

private slots:
    void frameShowsTheVisiblePart_data()
    {
        QTest::addColumn<QSizeF>("picture");
        QTest::addColumn<QSizeF>("view");
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("top");
        QTest::addColumn<QRectF>("fractionOfThumbnail"); // x, y, w, h as fractions
        QTest::addRow("nothing known yet") << QSizeF(-1, -1) << QSizeF(-1, -1) << 0.0 << 0.0 << QRectF(0, 0, 1, 1);
        QTest::addRow("picture fits") << QSizeF(800, 600) << QSizeF(1000, 700) << 0.5 << 0.5 << QRectF(0, 0, 1, 1);
        // The view shows 1000 of 2000, so the frame is 0.5 wide and has 0.5 of room to move; half
        // of that room puts x at 0.25. The height of 600 fits into 700, so the frame is full
        // height and the 0.3 has no effect on it.
        QTest::addRow("wider only, middle")
            << QSizeF(2000, 600) << QSizeF(1000, 700) << 0.5 << 0.3 << QRectF(0.25, 0, 0.5, 1);
        QTest::addRow("both, bottom right")
            << QSizeF(4000, 3000) << QSizeF(1000, 750) << 1.0 << 1.0 << QRectF(0.75, 0.75, 0.25, 0.25);
        QTest::addRow("both, top left") << QSizeF(4000, 3000) << QSizeF(1000, 750) << 0.0 << 0.0
                                        << QRectF(0, 0, 0.25, 0.25);
    }
    void frameShowsTheVisiblePart()
    {
        QFETCH(QSizeF, picture);
        QFETCH(QSizeF, view);
        QFETCH(double, left);
        QFETCH(double, top);
        QFETCH(QRectF, fractionOfThumbnail);
        Fixture f;
        f.set(picture, view, left, top);
        const QRectF t = f.thumbnail();
        const QRectF expected(t.x() + fractionOfThumbnail.x() * t.width(), t.y() + fractionOfThumbnail.y() * t.height(),
                              fractionOfThumbnail.width() * t.width(), fractionOfThumbnail.height() * t.height());
        QCOMPARE(f.navigator.frameRect(), expected);
    }

    // Above 300 % the frame would be too small to grab: it keeps its size.
    void frameKeepsItsSizeAboveThreeHundred_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<bool>("resized");
        QTest::addRow("300 resizes") << 300.0 << true;
        QTest::addRow("301 keeps") << 301.0 << false;
    }
    void frameKeepsItsSizeAboveThreeHundred()
    {
        QFETCH(double, zoom);
        QFETCH(bool, resized);
        Fixture f;
        f.set(QSizeF(4000, 3000), QSizeF(1000, 750), 0.5, 0.5);
        const QSizeF before = f.navigator.frameRect().size();
        // Dividing by the pixel ratio makes the row count in device pixels: at a ratio of 2, 300
        // is set as 150.
        CZoomController::instance().setZoom(zoom / qApp->devicePixelRatio());
        // The picture doubles while the view stays, so a recalculated frame shrinks from 1/4 to
        // 1/8 of the thumbnail and must differ from the size before. The fractions of 0.5 keep it
        // centred either way.
        f.set(QSizeF(8000, 6000), QSizeF(1000, 750), 0.5, 0.5);
        QCOMPARE(f.navigator.frameRect().size() == before, !resized);
        QCOMPARE(f.navigator.frameRect().center(), f.thumbnail().center());
        CZoomController::instance().setZoom(100);
    }

    void equalParametersStartNoRecalculation()
    {
        Fixture f;
        f.set(QSizeF(4000, 3000), QSizeF(1000, 750), 0.5, 0.5);
        // The sum is a different double from 0.5, yet close enough that setParam() must treat it
        // as unchanged.
        f.navigator.setParam(QSizeF(4000, 3000), QSizeF(1000, 750), 0.5 + 1e-15, 0.5);
        QVERIFY(!f.navigator.isRecalculationPending());
        f.navigator.setParam(QSizeF(4000, 3000), QSizeF(1000, 750), 0.2, 0.5);
        f.navigator.setParam(QSizeF(4000, 3000), QSizeF(1000, 750), 0.3, 0.5);
        QVERIFY(f.navigator.isRecalculationPending());
        // Runs the event loop until the recalculation is done; the two changes above came without
        // any event processing between them.
        QTRY_VERIFY(!f.navigator.isRecalculationPending());
    }

    // A click centres the frame on the point, kept inside the thumbnail,
    // and asks for the matching scroll fractions.
    void clickMovesTheFrame_data()
    {
        QTest::addColumn<QPointF>("where"); // fractions of the thumbnail
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        // The frame is 0.25 of the thumbnail, so centred on 0.375 its left edge is at 0.25; of the
        // 0.75 of room that is 1/3. At 0.02 the edge would be at -0.105 and is held at 0.
        QTest::addRow("inside") << QPointF(0.375, 0.5) << 1.0 / 3.0 << 0.5;
        QTest::addRow("beyond the left") << QPointF(0.02, 0.5) << 0.0 << 0.5;
        QTest::addRow("beyond the bottom right") << QPointF(0.99, 0.99) << 1.0 << 1.0;
    }
    void clickMovesTheFrame()
    {
        QFETCH(QPointF, where);
        QFETCH(double, x);
        QFETCH(double, y);
        Fixture f;
        f.set(QSizeF(4000, 3000), QSizeF(1000, 750), 0.5, 0.5);
        QSignalSpy asked(&f.navigator, &CNavigatorWidget2::changeProportion);
        const QRectF t = f.thumbnail();
        const QPoint point(qRound(t.x() + where.x() * t.width()), qRound(t.y() + where.y() * t.height()));
        QTest::mouseClick(&f.navigator, Qt::LeftButton, {}, point);
        QCOMPARE(asked.size(), 1);
        // The click lands on a whole pixel. With 150 pixels of sideways room in a thumbnail 200
        // wide, one pixel is about 0.007, well within 0.02.
        QVERIFY(qAbs(asked.at(0).at(0).toDouble() - x) < 0.02);
        QVERIFY(qAbs(asked.at(0).at(1).toDouble() - y) < 0.02);
        QVERIFY(t.contains(f.navigator.frameRect()));
    }

    void clickOnTheFrameCentreAsksNothing()
    {
        Fixture f;
        // The square view gives a frame of 50 x 50 with its centre at 25, 25. A view 750 high
        // would make it 37.5 high, with a centre between pixels.
        f.set(QSizeF(4000, 3000), QSizeF(1000, 1000), 0.0, 0.0);
        const QPointF centre = f.navigator.frameRect().center();
        QCOMPARE(centre, QPointF(centre.toPoint())); // a point a click can hit
        QSignalSpy asked(&f.navigator, &CNavigatorWidget2::changeProportion);
        f.navigator.moveFrameTo(centre.toPoint());
        QCOMPARE(asked.size(), 0);
    }

    // With the whole picture visible there is nothing to drag.
    void noDragWhenAllIsVisible()
    {
        Fixture f;
        f.set(QSizeF(800, 600), QSizeF(1000, 700), 0.5, 0.5);
        QSignalSpy asked(&f.navigator, &CNavigatorWidget2::changeProportion);
        QTest::mouseClick(&f.navigator, Qt::LeftButton, {}, QPoint(20, 20));
        QCOMPARE(asked.size(), 0);
    }

    // Dragging sideways a frame as high as the thumbnail keeps the vertical fraction.
    void sidewaysDragKeepsTheVerticalFraction()
    {
        Fixture f;
        // The picture's 600 fits into the view's 700, so the frame has no vertical room and 0.3
        // cannot be worked out from its position. It has to be remembered from setParam(), even
        // though the mouse also moves 7 pixels down.
        f.set(QSizeF(2000, 600), QSizeF(1000, 700), 0.5, 0.3);
        QSignalSpy asked(&f.navigator, &CNavigatorWidget2::changeProportion);
        const QPoint start = f.navigator.frameRect().center().toPoint();
        QTest::mousePress(&f.navigator, Qt::LeftButton, {}, start);
        QTest::mouseMove(&f.navigator, start + QPoint(20, 7));
        QTest::mouseRelease(&f.navigator, Qt::LeftButton, {}, start + QPoint(20, 7));
        QVERIFY(!asked.isEmpty());
        QCOMPARE(asked.last().at(1).toDouble(), 0.3);
        QVERIFY(asked.last().at(0).toDouble() > 0.5);
    }

    void panelPassesThrough()
    {
        CNavigatorPanel panel(nullptr, true);
        panel.resize(260, 300);
        QCOMPARE(panel.height(), CNavigatorPanel::kHeight);
        QSignalSpy asked(&panel, &CNavigatorPanel::changeProportion);
        emit panel.navigator()->changeProportion(0.25, 0.75);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.at(0).at(0).toDouble(), 0.25);
        // A new picture recalculates at once.
        panel.onSetParam(QSizeF(4000, 3000), QSizeF(1000, 750), 0.0, 0.0);
        // No events are processed after onSetParam(), so a recalculation it left pending must be
        // finished by onSetPixmap() itself.
        panel.onSetPixmap(QPixmap(40, 30));
        QVERIFY(!panel.navigator()->isRecalculationPending());
    }
};

QOV_TEST_MAIN(TestNavigator)
#include "tst_navigator.moc"
