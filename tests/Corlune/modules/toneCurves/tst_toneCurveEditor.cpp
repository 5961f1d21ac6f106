/*
 * Drives the tone-curve settings widget with synthetic mouse events and checks the anchors, the
 * undo steps and the values sent to the engine. Each test gets a new correction, window and widget
 * from init(), while the undo controller is one shared instance and the test engine lives for the
 * whole run. Scene positions run from 0 to 255 on both axes and are turned into viewport pixels
 * before an event is sent. An event passes through the view to the active channel's layer, and the
 * tests then read the layer, the undo texts and the engine's record.
 */
#include <qovTestSupport.h>

#include "toneCurveTestEngine.h"

#include <linkButtons/vq5LinkButton.h>
#include <toneCurves/ToneCurvesAreaLayer.h>
#include <toneCurves/ToneCurvesCorrection.h>
#include <toneCurves/ToneCurvesScene.h>
#include <toneCurves/ToneCurvesSettings.h>
#include <toneCurves/ToneCurvesTooltip.h>
#include <undo/UndoController.h>

#include <QGraphicsView>
#include <QtTest>

namespace {

CUndoController& undo()
{
    return CUndoController::instance();
}

} // namespace

// The curve editor driven with the mouse, as the user drives it.
class CToneCurveEditorTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void clickAddsPointAndDragMovesIt();
    void clickWithoutDragRecordsOnlyTheAdd();
    void clickOutsideGapsAddsNothing();
    void dragStopsAtNeighbourAndArea();
    void rightClickRemovesOrRestores();
    void channelButtonsFollowActivation();
    void tooltipShowsLevelsAndClosesOnPress();

private:
    // Uses the view's current transform, so a pixel computed before fitSceneToView() in init()
    // would miss its scene point. mapFromScene() gives whole pixels, so a clicked point can land a
    // fraction off the position asked for.
    QPoint toView(const QPointF& scenePos) const { return m_widget->view()->mapFromScene(scenePos); }
    QWidget* viewport() const { return m_widget->view()->viewport(); }
    CToneCurvesAreaLayer* layer(int channel) const { return m_curves->scene()->layer(channel); }

    // Declared before m_curves, so it is destroyed after the correction that holds its address.
    CCurveTestEngine m_engine;
    std::unique_ptr<CToneCurvesCorrection> m_curves;
    std::unique_ptr<QWidget> m_window;
    // Not owned here. It keeps its old value after cleanup() has deleted the window, until the
    // next init() sets it.
    CToneCurvesSettings* m_widget = nullptr;
};

void CToneCurveEditorTest::initTestCase()
{
    // Once is enough: the engine is a member of the test object and outlives all the tests.
    undo().setProcessEngine(&m_engine);
}

// The order matters: the correction is registered before the stack is reset and the baseline
// recorded, so the baseline holds its untouched curves and the first undo has a state to return
// to.
void CToneCurveEditorTest::init()
{
    m_curves = std::make_unique<CToneCurvesCorrection>(&m_engine, nullptr);
    undo().addSerializableInterface(m_curves.get());
    undo().resetUndoStack();
    undo().createUndoCommand(QStringLiteral("Image is opened")); // baseline
    m_window = std::make_unique<QWidget>();
    m_widget = m_curves->createSettingsWidget(m_window.get());
    m_window->resize(240, 300);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // Fitted after the window is exposed, when the view has its final size; the pixel positions in
    // the tests depend on this scale.
    m_widget->fitSceneToView();
    // Drops whatever the setup sent, so that a test sees its own sends.
    m_engine.sent.clear();
}

void CToneCurveEditorTest::cleanup()
{
    // The window goes first, while the correction its widget works on still exists. The correction
    // is then taken out of the shared controller before it is deleted, or the controller would
    // keep a dangling pointer.
    m_window.reset();
    undo().removeSerializableInterface(m_curves.get());
    m_curves.reset();
}

void CToneCurveEditorTest::clickAddsPointAndDragMovesIt()
{
    // Pressing on the curve's free room places a point that follows the drag;
    // the release records the add and then the move, which shows the same
    // state and so merges into the add: one step undoes both.
    const int steps = undo().count();
    QTest::mousePress(viewport(), Qt::LeftButton, {}, toView(QPointF(128, 128)));
    QCOMPARE(layer(RGB)->anchorsCount(), 3);
    QTest::mouseMove(viewport(), toView(QPointF(128, 80)));
    QTest::mouseMove(viewport(), toView(QPointF(128, 64)));
    QTest::mouseRelease(viewport(), Qt::LeftButton, {}, toView(QPointF(128, 64)));
    const QPointF placed = layer(RGB)->positions().at(1);
    // The tolerance covers the rounding to whole pixels, so later checks compare with the position
    // read back, not with 64.
    QVERIFY2(std::abs(placed.x() - 128) < 1.5 && std::abs(placed.y() - 64) < 1.5,
             qPrintable(QString("%1,%2").arg(placed.x()).arg(placed.y())));
    QCOMPARE(undo().count(), steps + 1);
    QCOMPARE(undo().lastActionText(), QString("Add new point to RGB tone curve"));
    QVERIFY(!m_engine.sent.isEmpty());
    QCOMPARE(m_engine.sent.last().first, QString("ToneCurveMasterPoints"));
    // Values are sent as a flat list x0, y0, x1, y1 scaled to 0..1, so index 3 is the y of the new
    // middle anchor: about 64 / 255 = 0.251.
    QVERIFY(std::abs(m_engine.sent.last().second.at(3) - placed.y() / 255.0) < 1e-9);
    undo().undo();
    QCOMPARE(layer(RGB)->anchorsCount(), 2);
    undo().redo();
    QCOMPARE(layer(RGB)->positions().at(1), placed);
}

void CToneCurveEditorTest::clickWithoutDragRecordsOnlyTheAdd()
{
    const int steps = undo().count();
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, toView(QPointF(100, 30)));
    QCOMPARE(layer(RGB)->anchorsCount(), 3);
    // The release has turned the draft into an ordinary anchor; with no move in between there is
    // nothing more to record.
    QVERIFY(!layer(RGB)->draftAnchor());
    QCOMPARE(undo().count(), steps + 1);
    QCOMPARE(undo().lastActionText(), QString("Add new point to RGB tone curve"));
}

void CToneCurveEditorTest::clickOutsideGapsAddsNothing()
{
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, toView(QPointF(128, 128)));
    QCOMPARE(layer(RGB)->anchorsCount(), 3);
    // Right over the new anchor's icon (within half an icon of it).
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, toView(QPointF(134, 40)));
    // Only the horizontal distance counts: x 134 is 6 from the anchor at 128, less than the 8.5 of
    // half an icon, although y is 88 away.
    QCOMPARE(layer(RGB)->anchorsCount(), 3);
}

void CToneCurveEditorTest::dragStopsAtNeighbourAndArea()
{
    QVERIFY(m_curves->addNewAnchor(RGB, QPointF(100, 100)) == 1);
    // The first anchor dragged right stops half an icon before its neighbour;
    // dragged below the area, it stops at 0.
    QTest::mousePress(viewport(), Qt::LeftButton, {}, toView(QPointF(0, 0)));
    QTest::mouseMove(viewport(), toView(QPointF(60, 0)));
    QTest::mouseMove(viewport(), toView(QPointF(200, -40)));
    QTest::mouseRelease(viewport(), Qt::LeftButton, {}, toView(QPointF(200, -40)));
    // Both axes are limited separately: x 200 is cut to 100 - 8.5 = 91.5 and y -40 to 0. The
    // limits are exact numbers, so pixel rounding does not show here.
    QCOMPARE(layer(RGB)->positions().first(), QPointF(100 - 8.5, 0));
    // The press took hold of the existing end anchor and did not add one.
    QCOMPARE(layer(RGB)->anchorsCount(), 3);
}

void CToneCurveEditorTest::rightClickRemovesOrRestores()
{
    QVERIFY(m_curves->addNewAnchor(RGB, QPointF(100, 100)) == 1);
    QVERIFY(m_curves->setAnchorPos(RGB, 0, 0, 40));
    int steps = undo().count();
    QTest::mouseClick(viewport(), Qt::RightButton, {}, toView(QPointF(0, 40)));
    // An end anchor cannot be removed, so the right click puts it back to its default place, and
    // the step is recorded as a move.
    QCOMPARE(layer(RGB)->positions().first(), QPointF(0, 0));
    QCOMPARE(undo().count(), steps + 1);
    QCOMPARE(undo().lastActionText(), QString("RGB tone curve moved"));
    // At its default already: nothing.
    QTest::mouseClick(viewport(), Qt::RightButton, {}, toView(QPointF(0, 0)));
    QCOMPARE(undo().count(), steps + 1);
    QTest::mouseClick(viewport(), Qt::RightButton, {}, toView(QPointF(100, 100)));
    // The anchor at 100 lies between the ends, so here the same click removes it.
    QCOMPARE(layer(RGB)->anchorsCount(), 2);
    QCOMPARE(undo().lastActionText(), QString("Remove point from RGB tone curve"));
}

void CToneCurveEditorTest::channelButtonsFollowActivation()
{
    QTest::mouseClick(m_widget->channelButton(Red), Qt::LeftButton);
    QCOMPARE(m_curves->activeChannel(), int(Red));
    QCOMPARE(undo().lastActionText(), QString("Activate Red channel"));
    // Only the active channel takes clicks: a new point goes to red.
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, toView(QPointF(128, 200)));
    QCOMPARE(layer(Red)->anchorsCount(), 3);
    QCOMPARE(layer(RGB)->anchorsCount(), 2);
    // Activated from elsewhere (undo), the button follows.
    undo().undo();
    // The first undo took back the red point, this one takes back the activation.
    undo().undo();
    QCOMPARE(m_curves->activeChannel(), int(RGB));
    QVERIFY(m_widget->channelButton(RGB)->isChecked());
    QVERIFY(!m_widget->channelButton(Red)->isChecked());
}

void CToneCurveEditorTest::tooltipShowsLevelsAndClosesOnPress()
{
    QVERIFY(m_curves->addNewAnchor(RGB, QPointF(127.5, 60.2)) == 1);
    QTest::mousePress(viewport(), Qt::LeftButton, {}, toView(QPointF(127.5, 60.2)));
    // A QPointer turns null when the tooltip is deleted, which is what the last check waits for.
    QPointer<CToneCurvesTooltip> tooltip = m_widget->tooltip();
    QVERIFY(tooltip);
    QVERIFY(tooltip->isVisible());
    // Levels are rounded to the nearest whole number: 127.5 shows as 128 and 60.2 as 60.
    QCOMPARE(tooltip->xText(), QString("128"));
    QCOMPARE(tooltip->yText(), QString("60"));
    QTest::mouseRelease(viewport(), Qt::LeftButton, {}, toView(QPointF(127.5, 60.2)));
    QTRY_VERIFY(!tooltip); // closed and deleted on the release
}

QOV_TEST_MAIN(CToneCurveEditorTest)
#include "tst_toneCurveEditor.moc"
