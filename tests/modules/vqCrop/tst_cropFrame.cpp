// The crop frame on a scene: handle drags free and at a fixed ratio, moves by
// mouse and arrow keys, and the allowed polygon that slides or refuses a move.

#include <qovTestSupport.h>

#include <vqCrop/CropFrameLines.h>
#include <vqCrop/CropFrameOwner.h>
#include <vqCrop/CropGraphicsItems.h>
#include <vqCrop/CropGraphicsRect.h>

#include <QGraphicsItemGroup>
#include <QGraphicsScene>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>

namespace {

class CFakeOwner : public ICropFrameOwner
{
public:
    double getSceneAspectRatio() const override { return ratio; }
    QPolygonF getAllowedPolygon() const override { return polygon; }
    QRectF currentCrop() const override { return crop; }
    bool keepsFrameOnSceneChange() const override { return keeps; }

    double ratio = -1;
    bool keeps = false;
    QPolygonF polygon;
    QRectF crop;
};

// A 1000 x 800 scene with a frame at (100, 100), 400 x 300.
struct FrameFixture
{
    FrameFixture()
    {
        scene.setSceneRect(0, 0, 1000, 800);
        group = scene.createItemGroup({});
        group->setHandlesChildEvents(false);
        owner.crop = QRectF(0.1, 0.125, 0.4, 0.375);
        frame = new CCropRect(&owner, group);
        frame->updatedRectFromCorrection();
    }

    void send(QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
    {
        QGraphicsSceneMouseEvent event(type);
        event.setScenePos(at);
        event.setScreenPos(at.toPoint());
        event.setButton(Qt::LeftButton);
        event.setButtons(buttons);
        event.setButtonDownScenePos(Qt::LeftButton, m_pressedAt);
        QCoreApplication::sendEvent(&scene, &event);
    }

    void drag(QPointF from, QPointF to)
    {
        m_pressedAt = from;
        send(QEvent::GraphicsSceneMousePress, from, Qt::LeftButton);
        send(QEvent::GraphicsSceneMouseMove, (from + to) / 2, Qt::LeftButton);
        send(QEvent::GraphicsSceneMouseMove, to, Qt::LeftButton);
        send(QEvent::GraphicsSceneMouseRelease, to, Qt::NoButton);
    }

    void key(QEvent::Type type, int key)
    {
        QKeyEvent event(type, key, Qt::NoModifier);
        scene.sendEvent(frame, &event);
    }

    QGraphicsScene scene;
    QGraphicsItemGroup* group = nullptr;
    CFakeOwner owner;
    CCropRect* frame = nullptr;

private:
    QPointF m_pressedAt;
};

// A diamond-like picture turned by a few degrees: its corners lie on the scene's edges.
QPolygonF turnedPicture()
{
    return QPolygonF({QPointF(50, 0), QPointF(1000, 50), QPointF(950, 800), QPointF(0, 750)});
}

// The scene drawn at `zoom` on black, as a view draws it (the frame keeps that zoom).
QImage renderScene(QGraphicsScene& scene, double zoom)
{
    const QRectF source = scene.sceneRect();
    QImage image((source.size() * zoom).toSize(), QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    scene.render(&painter, QRectF(image.rect()), source);
    return image;
}

// The share of the pixels of row y, from x0 to x1, that have `color`, and
// the longest run of them.
struct RowRuns
{
    double share = 0;
    int longest = 0;
};

RowRuns runsOf(const QImage& image, int y, int x0, int x1, const QColor& color)
{
    RowRuns runs;
    int count = 0;
    int run = 0;
    for (int x = x0; x < x1; ++x) {
        const bool hit = image.pixelColor(x, y) == color;
        count += hit;
        run = hit ? run + 1 : 0;
        runs.longest = std::max(runs.longest, run);
    }
    runs.share = double(count) / (x1 - x0);
    return runs;
}

} // namespace

class tst_cropFrame : public QObject
{
    Q_OBJECT

private slots:
    void handleDrag_data();
    void handleDrag();
    void bodyDragMovesAndIsClampedToTheScene();
    void arrowKeysMoveByOneUnit();
    void moveSlidesAlongAStraightenedEdge();
    void twoCornerMoveIsRefused();
    void emptySceneKeepsTheLastPositions();
    void sceneChangeKeepsOrPlacesTheFrame_data();
    void sceneChangeKeepsOrPlacesTheFrame();
    void placedFromTheCropFitsTheRatio();
    void gridFollowsThePane();
    void edgeHandleCatchesAlongTheEdge_data();
    void edgeHandleCatchesAlongTheEdge();
    void cornerCatchesBeforeTheFirstPaint();
    void edgesAreDashedAndLightUpOnHover();
    void shadeNeedsAFrameInsideTheScene_data();
    void shadeNeedsAFrameInsideTheScene();
};

void tst_cropFrame::handleDrag_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<int>("handle");
    QTest::addColumn<QPointF>("to");
    QTest::addColumn<QRectF>("expected");
    QTest::newRow("free bottom-right") << -1.0 << int(BottomRightPoint) << QPointF(600, 450)
                                       << QRectF(100, 100, 500, 350);
    QTest::newRow("free top-left beyond the scene")
        << -1.0 << int(TopLeftPoint) << QPointF(-80, -50) << QRectF(0, 0, 500, 400);
    QTest::newRow("free right middle keeps the height")
        << -1.0 << int(RightMiddlePoint) << QPointF(700, 600) << QRectF(100, 100, 600, 300);
    QTest::newRow("free left middle past the right edge stops at the minimum")
        << -1.0 << int(LeftMiddlePoint) << QPointF(900, 250) << QRectF(468, 100, 32, 300);
    // 2:1 frame (100, 100, 400, 200): the corner follows the diagonal through the anchor.
    QTest::newRow("fixed bottom-right") << 2.0 << int(BottomRightPoint) << QPointF(700, 400)
                                        << QRectF(100, 100, 600, 300);
    QTest::newRow("fixed bottom middle") << 2.0 << int(BottomMiddlePoint) << QPointF(300, 400)
                                         << QRectF(0, 100, 600, 300);
}

void tst_cropFrame::handleDrag()
{
    QFETCH(double, ratio);
    QFETCH(int, handle);
    QFETCH(QPointF, to);
    QFETCH(QRectF, expected);
    FrameFixture fixture;
    fixture.owner.ratio = ratio;
    if (ratio > 0) {
        fixture.owner.crop = QRectF(0.1, 0.125, 0.4, 0.25);
        fixture.frame->updatedRectFromCorrection();
    }
    QSignalSpy moved(fixture.frame, &CCropRect::rectMovedManually);
    QSignalSpy onScene(fixture.frame, &CCropRect::rectMovedOnScene);
    const QPointF from = fixture.frame->handle(PointType(handle))->pos();
    fixture.drag(from, to);
    QCOMPARE(fixture.frame->frame(), expected);
    QCOMPARE(moved.count(), 1);
    QCOMPARE(onScene.last().at(0).toRectF(), expected);
    // The handles follow the frame.
    QCOMPARE(fixture.frame->handle(BottomRightPoint)->pos(), expected.bottomRight());
    QCOMPARE(fixture.frame->handle(TopMiddlePoint)->pos(), QPointF(expected.center().x(), expected.top()));
}

void tst_cropFrame::bodyDragMovesAndIsClampedToTheScene()
{
    FrameFixture fixture;
    QSignalSpy moved(fixture.frame, &CCropRect::rectMovedManually);
    fixture.drag(QPointF(300, 200), QPointF(350, 260));
    QCOMPARE(fixture.frame->frame(), QRectF(150, 160, 400, 300));
    QCOMPARE(moved.count(), 1);
    fixture.drag(QPointF(300, 300), QPointF(2000, -500));
    QCOMPARE(fixture.frame->frame(), QRectF(600, 0, 400, 300));
    // A press and release on the same spot is no move.
    fixture.drag(QPointF(700, 100), QPointF(700, 100));
    QCOMPARE(moved.count(), 2);
}

void tst_cropFrame::arrowKeysMoveByOneUnit()
{
    FrameFixture fixture;
    fixture.key(QEvent::KeyPress, Qt::Key_Right);
    QCOMPARE(fixture.frame->pos(), QPointF(101, 100));
    // Two held arrows move diagonally, every repeat one unit.
    fixture.key(QEvent::KeyPress, Qt::Key_Up);
    fixture.key(QEvent::KeyPress, Qt::Key_Up);
    QCOMPARE(fixture.frame->pos(), QPointF(103, 98));
    fixture.key(QEvent::KeyRelease, Qt::Key_Right);
    fixture.key(QEvent::KeyPress, Qt::Key_Up);
    QCOMPARE(fixture.frame->pos(), QPointF(103, 97));
    fixture.key(QEvent::KeyRelease, Qt::Key_Up);
    fixture.key(QEvent::KeyPress, Qt::Key_Left);
    QCOMPARE(fixture.frame->pos(), QPointF(102, 97));
    QCOMPARE(fixture.frame->rect().size(), QSizeF(400, 300));
}

void tst_cropFrame::moveSlidesAlongAStraightenedEdge()
{
    FrameFixture fixture;
    fixture.owner.polygon = turnedPicture();
    // Left, past the slanted left edge from (0, 750) to (50, 0): only the
    // top-left corner leaves the picture; it lands on that edge, size kept.
    fixture.frame->moveToPos(QPointF(20, 300));
    const QRectF frame = fixture.frame->frame();
    QCOMPARE(frame.size(), QSizeF(400, 300));
    const QPointF corner = frame.topLeft();
    const QLineF leftEdge(QPointF(0, 750), QPointF(50, 0));
    const QPointF along = leftEdge.p2() - leftEdge.p1();
    const QPointF fromStart = corner - leftEdge.p1();
    const double distance = std::abs(along.x() * fromStart.y() - along.y() * fromStart.x()) / leftEdge.length();
    QVERIFY2(distance < 1.01, qPrintable(QStringLiteral("(%1, %2)").arg(corner.x()).arg(corner.y())));
    QVERIFY(corner.x() > 20);
}

void tst_cropFrame::twoCornerMoveIsRefused()
{
    FrameFixture fixture;
    fixture.owner.polygon = turnedPicture();
    fixture.frame->moveToPos(QPointF(300, 300));
    const QRectF before = fixture.frame->frame();
    // Into the bottom-left: two corners leave the picture.
    fixture.frame->moveToPos(QPointF(0, 500));
    QCOMPARE(fixture.frame->frame(), before);
    // A handle drag that leaves the picture by one corner while the size
    // changes stops at its last step inside (the drag passes (155, 155)).
    fixture.drag(fixture.frame->handle(TopLeftPoint)->pos(), QPointF(10, 10));
    QCOMPARE(fixture.frame->frame(), QRectF(QPointF(155, 155), before.bottomRight()));
}

void tst_cropFrame::emptySceneKeepsTheLastPositions()
{
    FrameFixture fixture;
    CCropOverlayRect overlay;
    overlay.onSceneRectChanged(fixture.scene.sceneRect());
    // What the engine reports without a picture: (-1, -1).
    fixture.scene.setSceneRect(0, 0, -1, -1);
    overlay.onSceneRectChanged(fixture.scene.sceneRect());
    QCOMPARE(fixture.frame->frame(), QRectF(100, 100, 400, 300));
    QCOMPARE(overlay.boundingRect(), QRectF(0, 0, 1000, 800));
    fixture.frame->updatedRectFromCorrection();
    QCOMPARE(fixture.frame->frame(), QRectF(100, 100, 400, 300));
    // A later real size places the frame from its last fractions.
    fixture.scene.setSceneRect(0, 0, 2000, 1600);
    QCOMPARE(fixture.frame->frame(), QRectF(200, 200, 800, 600));
}

void tst_cropFrame::sceneChangeKeepsOrPlacesTheFrame_data()
{
    QTest::addColumn<bool>("keeps");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QSizeF>("scene");
    QTest::addColumn<QRectF>("expected"); // null: only the ratio and the scene are checked

    // The user moved the frame to (300, 200), 400 x 300; the crop says (100, 100).
    // clang-format off
    QTest::newRow("kept, still fits")        << true  << -1.0 << QSizeF(1200, 900) << QRectF(300, 200, 400, 300);
    QTest::newRow("kept, too wide")          << true  << -1.0 << QSizeF(350, 800)  << QRectF(0, 200, 350, 300);
    QTest::newRow("kept, pushed back up")    << true  << -1.0 << QSizeF(1000, 420) << QRectF(300, 120, 400, 300);
    QTest::newRow("kept, too tall and wide") << true  << -1.0 << QSizeF(380, 250)  << QRectF(0, 0, 380, 250);
    QTest::newRow("kept, fitted to a ratio") << true  << 2.0  << QSizeF(1200, 900) << QRectF();
    QTest::newRow("placed from the crop")    << false << -1.0 << QSizeF(2000, 1600) << QRectF(200, 200, 800, 600);
    QTest::newRow("placed, fitted to ratio") << false << 2.0  << QSizeF(2000, 1600) << QRectF();
    // clang-format on
}

// The frame around the picture changed while the tool is in use: the frame
// stays where the user has it, cut to the scene; any other change of the
// scene places it afresh from the crop. A fixed ratio holds either way.
void tst_cropFrame::sceneChangeKeepsOrPlacesTheFrame()
{
    QFETCH(bool, keeps);
    QFETCH(double, ratio);
    QFETCH(QSizeF, scene);
    QFETCH(QRectF, expected);
    FrameFixture fixture;
    fixture.frame->moveToPos(QPointF(300, 200));
    QCOMPARE(fixture.frame->frame(), QRectF(300, 200, 400, 300));
    fixture.owner.keeps = keeps;
    fixture.owner.ratio = ratio;
    QSignalSpy moved(fixture.frame, &CCropRect::rectMovedOnScene);

    fixture.scene.setSceneRect(QRectF(QPointF(), scene));

    const QRectF frame = fixture.frame->frame();
    QVERIFY(!moved.isEmpty());
    QCOMPARE(moved.last().at(0).toRectF(), frame);
    if (!expected.isNull()) {
        QCOMPARE(frame, expected);
        return;
    }
    QVERIFY2(std::abs(frame.width() / frame.height() - ratio) < 1e-3, qPrintable(QString::number(frame.width())));
    QVERIFY2(QRectF(QPointF(), scene).adjusted(-0.01, -0.01, 0.01, 0.01).contains(frame),
             qPrintable(QStringLiteral("%1 %2").arg(frame.x()).arg(frame.y())));
    QVERIFY(frame.width() >= CCropRect::kMinimumSize && frame.height() >= CCropRect::kMinimumSize);
}

// Placed from the crop, the frame is fitted to a fixed ratio, and the allowed
// polygon of the geometry before does not hold it back.
void tst_cropFrame::placedFromTheCropFitsTheRatio()
{
    FrameFixture fixture;
    fixture.owner.polygon = QPolygonF({QPointF(600, 400), QPointF(900, 400), QPointF(900, 700), QPointF(600, 700)});
    fixture.owner.ratio = 1.0;

    fixture.frame->updatedRectFromCorrection();

    const QRectF frame = fixture.frame->frame();
    QVERIFY2(std::abs(frame.width() - frame.height()) < 1e-3, qPrintable(QString::number(frame.width())));
    QVERIFY(QRectF(100, 100, 400, 300).adjusted(-0.01, -0.01, 0.01, 0.01).contains(frame));
    fixture.owner.ratio = -1;
    fixture.frame->updatedRectFromCorrection();
    QCOMPARE(fixture.frame->frame(), QRectF(100, 100, 400, 300));
}

void tst_cropFrame::gridFollowsThePane()
{
    FrameFixture fixture;
    QVERIFY(fixture.frame->isGridShown());
    fixture.frame->setShowGrid(false);
    QVERIFY(!fixture.frame->isGridShown());
}

void tst_cropFrame::edgeHandleCatchesAlongTheEdge_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QRectF>("topMiddle");
    QTest::addColumn<QRectF>("leftMiddle");
    // A frame of 200 x 160 scene units; the bands are in screen pixels.
    QTest::newRow("zoom 0.5") << 0.5 << QRectF(-42, -8, 84, 16) << QRectF(-8, -32, 16, 64);
    QTest::newRow("zoom 2") << 2.0 << QRectF(-192, -8, 384, 16) << QRectF(-8, -152, 16, 304);
}

void tst_cropFrame::edgeHandleCatchesAlongTheEdge()
{
    QFETCH(double, zoom);
    QFETCH(QRectF, topMiddle);
    QFETCH(QRectF, leftMiddle);
    FrameFixture fixture;
    fixture.owner.crop = QRectF(0.1, 0.125, 0.2, 0.2);
    fixture.frame->updatedRectFromCorrection();
    renderScene(fixture.scene, zoom);
    QCOMPARE(fixture.frame->viewScale(), zoom);
    QCOMPARE(fixture.frame->handle(TopMiddlePoint)->shape().boundingRect(), topMiddle);
    QCOMPARE(fixture.frame->handle(LeftMiddlePoint)->shape().boundingRect(), leftMiddle);
    QCOMPARE(fixture.frame->handle(TopRightPoint)->shape().boundingRect(), QRectF(-8, -8, 16, 16));
    // A press on the top edge, 30 pixels short of the corner square, catches
    // the top-middle handle: the scene hands out its new area.
    const QPointF onTopEdge = fixture.frame->frame().topLeft() + QPointF((8 + 30) / zoom, 5 / zoom);
    const QTransform view = QTransform::fromScale(zoom, zoom);
    QTRY_VERIFY(fixture.scene.items(onTopEdge, Qt::IntersectsItemShape, Qt::DescendingOrder, view)
                    .contains(fixture.frame->handle(TopMiddlePoint)));
}

void tst_cropFrame::cornerCatchesBeforeTheFirstPaint()
{
    // A frame shown zoomed out and not painted yet (the tool just opened):
    // the edge bands are sized for the view's zoom, so a press on a corner
    // goes to the corner, not to the edge band running past it.
    FrameFixture fixture;
    QGraphicsView view(&fixture.scene);
    view.setTransform(QTransform::fromScale(0.25, 0.25));
    const QTransform device = view.viewportTransform();
    for (PointType corner : {TopLeftPoint, TopRightPoint, BottomLeftPoint, BottomRightPoint}) {
        QGraphicsItem* grabber = nullptr;
        // The scene gives a press to the topmost item under it that takes the left button.
        for (QGraphicsItem* item : fixture.scene.items(fixture.frame->handle(corner)->scenePos(),
                                                       Qt::IntersectsItemShape, Qt::DescendingOrder, device)) {
            if (item->acceptedMouseButtons() & Qt::LeftButton) {
                grabber = item;
                break;
            }
        }
        QVERIFY2(grabber == fixture.frame->handle(corner), qPrintable(QStringLiteral("corner %1").arg(corner)));
    }
}

void tst_cropFrame::edgesAreDashedAndLightUpOnHover()
{
    FrameFixture fixture;
    fixture.frame->setShowGrid(false);
    // The top edge of the frame (100, 100, 400, 300), away from its handles.
    const int y = 100;
    const int from = 130;
    const int to = 270;
    const RowRuns atRest = runsOf(renderScene(fixture.scene, 1), y, from, to, Qt::white);
    QVERIFY2(atRest.share > 0.35 && atRest.share < 0.65, qPrintable(QString::number(atRest.share)));
    QVERIFY2(atRest.longest <= 6, qPrintable(QString::number(atRest.longest)));
    // Under the pointer the edges are solid accent lines and the handles fill.
    QGraphicsSceneHoverEvent enter(QEvent::GraphicsSceneHoverEnter);
    enter.setScenePos(QPointF(300, 250));
    fixture.scene.sendEvent(fixture.frame, &enter);
    const QImage hovered = renderScene(fixture.scene, 1);
    QCOMPARE(runsOf(hovered, y, from, to, COuterLine::kAccent).share, 1.0);
    QCOMPARE(runsOf(hovered, 150, 500, 501, COuterLine::kAccent).share, 1.0);
    QCOMPARE(fixture.frame->handle(TopLeftPoint)->brush().color(), QColor(255, 255, 255, 150));
    QGraphicsSceneHoverEvent leave(QEvent::GraphicsSceneHoverLeave);
    leave.setScenePos(QPointF(700, 700));
    fixture.scene.sendEvent(fixture.frame, &leave);
    const RowRuns left = runsOf(renderScene(fixture.scene, 1), y, from, to, Qt::white);
    QCOMPARE(left.share, atRest.share);
    QCOMPARE(fixture.frame->handle(TopLeftPoint)->brush().color().alpha(), 0);
}

void tst_cropFrame::shadeNeedsAFrameInsideTheScene_data()
{
    QTest::addColumn<QRectF>("frame");
    QTest::addColumn<bool>("shaded");
    // Before the frame first reports where it is, the shade has none.
    QTest::newRow("no frame yet") << QRectF() << false;
    QTest::newRow("a frame of no width") << QRectF(100, 100, 0, 300) << false;
    QTest::newRow("the whole scene") << QRectF(0, 0, 1000, 800) << false;
    QTest::newRow("a unit short of the scene") << QRectF(0, 0, 999, 799) << false;
    QTest::newRow("a frame inside") << QRectF(100, 100, 400, 300) << true;
}

void tst_cropFrame::shadeNeedsAFrameInsideTheScene()
{
    // The shade darkens what lies outside a frame inside the scene, and
    // nothing at all for an empty frame or one covering the scene.
    QFETCH(QRectF, frame);
    QFETCH(bool, shaded);
    QGraphicsScene scene(0, 0, 1000, 800);
    scene.setBackgroundBrush(Qt::white);
    auto* overlay = new CCropOverlayRect;
    overlay->onSceneRectChanged(scene.sceneRect());
    scene.addItem(overlay);
    overlay->onCropRectChanged(frame);
    const QImage shown = renderScene(scene, 1);
    int darkened = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            darkened += shown.pixelColor(x, y) != QColor(Qt::white);
    QCOMPARE(darkened > 0, shaded);
    if (shaded)
        QCOMPARE(darkened, 1000 * 800 - 400 * 300);
}

QOV_TEST_MAIN(tst_cropFrame)
#include "tst_cropFrame.moc"
