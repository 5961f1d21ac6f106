// The horizon tool: the line's angle folded into the slider's range, the
// slider's steps, a line drawn on the canvas after the start-drag distance,
// and apply and cancel against a recording engine.

#include <qovTestSupport.h>
#include <undoTestFakes.h>

#include <vqCrop/CropGraphicsItems.h>
#include <vqHorizon/HorizonCorrection.h>
#include <vqHorizon/HorizonGraphicsItem.h>
#include <vqHorizon/HorizonLine.h>
#include <vqHorizon/HorizonToolPane.h>

#include <keys/processingIds.h>
#include <undo/UndoController.h>

#include <QApplication>
#include <QGraphicsItemGroup>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QtMath>

namespace {

// Keeps the last angle, force flag and crop it was given and hands angle and crop back. A test can
// therefore prepare the engine's state by writing the fields and read the tool's effect from them.
class CHorizonEngine : public UndoTest::CFakeEngine
{
public:
    void setKeystoningHorizon(double angle, bool force) override
    {
        horizon = angle;
        forced = force;
        // Counts each call, even one that repeats the angle, so a test can prove that the engine
        // was not called at all.
        ++horizonCalls;
    }
    double getKeystoningHorizon(bool) const override { return horizon; }
    bool setCropRect(const Qov::ValueArray& value) override
    {
        crop = value;
        return true;
    }
    Qov::ValueArray getCropRect(bool, bool) const override { return crop; }
    void onCEPropertyStringChanged(const std::string& key, const QString& value) override
    {
        // Other property keys are dropped; only the identifier of the active correction is kept.
        if (key == "ActiveCorrectionID")
            active = value;
    }

    double horizon = 0;
    bool forced = false;
    int horizonCalls = 0;
    Qov::ValueArray crop{Qov::Value(0.1), Qov::Value(0.1), Qov::Value(0.8), Qov::Value(0.8)};
    QString active;
};

// A tool connected to a scene, a recording engine and the undo controller, without a view. Each
// test builds its own, so no angle or line carries over.
struct HorizonFixture
{
    HorizonFixture()
    {
        scene.setSceneRect(0, 0, 800, 600);
        tool.setProcessEngine(&engine);
        tool.setScene(&scene);
        tool.toolPanel();
        tool.resetBeforeOpen();
        tool.itemsGroup()->setVisible(true);
        // The undo controller is one instance for the whole program. Engine and tool are
        // registered before the baseline step is created, so that step is made with both in place.
        CUndoController& undo = CUndoController::instance();
        undo.setProcessEngine(&engine);
        undo.addSerializableInterface(&tool);
        undo.createUndoCommand(QStringLiteral("baseline"));
    }
    // The controller outlives the fixture, so it must let go of the tool and the engine before
    // these members are destroyed.
    ~HorizonFixture()
    {
        CUndoController::instance().removeSerializableInterface(&tool);
        CUndoController::instance().setProcessEngine(nullptr);
    }

    void send(QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
    {
        QGraphicsSceneMouseEvent event(type);
        event.setScenePos(at);
        event.setButton(Qt::LeftButton);
        event.setButtons(buttons);
        event.setButtonDownScenePos(Qt::LeftButton, m_pressedAt);
        // The press position is remembered, and later moves and the release carry it too. After a
        // press at (100, 400), a move to (150, 397) still reports (100, 400) as the point where
        // the button went down.
        if (type == QEvent::GraphicsSceneMousePress)
            m_pressedAt = at;
        event.setButtonDownScenePos(Qt::LeftButton, m_pressedAt);
        QCoreApplication::sendEvent(&scene, &event);
    }

    // Members are destroyed in reverse order, so the tool goes first while the scene and engine it
    // was given still exist.
    QGraphicsScene scene;
    CHorizonEngine engine;
    HorizonCorrection tool;

private:
    QPointF m_pressedAt;
};

} // namespace

class tst_horizonTool : public QObject
{
    Q_OBJECT

private slots:
    void lineAngleFolding_data();
    void lineAngleFolding();
    void sliderStepsAreTenthsOfADegree();
    void eachSliderStepOfTheUserIsAnUndoStep();
    void lineDrawnAfterTheStartDragDistance();
    void applyAndCancel();
};

void tst_horizonTool::lineAngleFolding_data()
{
    QTest::addColumn<double>("lineAngle");
    QTest::addColumn<double>("engineAngle");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<double>("expected");
    // The expected angle is the sum of line and engine angle, brought into -45..45 by quarter
    // turns: 100 - 90 = 10, 350 - 360 = -10, and 40 + 10 = 50 gives 50 - 90 = -40. At the edge, 45
    // becomes -45 while 135, 225 and 315 become 45. Orientations 2 and 4 flip the sign; 5 and 7 do
    // not.
    QTest::newRow("30") << 30.0 << 0.0 << 1 << 30.0;
    QTest::newRow("100") << 100.0 << 0.0 << 1 << 10.0;
    QTest::newRow("350") << 350.0 << 0.0 << 1 << -10.0;
    QTest::newRow("45 goes down") << 45.0 << 0.0 << 1 << -45.0;
    QTest::newRow("135") << 135.0 << 0.0 << 1 << 45.0;
    QTest::newRow("225") << 225.0 << 0.0 << 1 << 45.0;
    QTest::newRow("315") << 315.0 << 0.0 << 1 << 45.0;
    QTest::newRow("mirrored 2") << 30.0 << 0.0 << 2 << -30.0;
    QTest::newRow("mirrored 4") << 30.0 << 0.0 << 4 << -30.0;
    QTest::newRow("turned 5") << 30.0 << 0.0 << 5 << 30.0;
    QTest::newRow("turned 7") << 30.0 << 0.0 << 7 << 30.0;
    QTest::newRow("on a straightened picture") << 40.0 << 10.0 << 1 << -40.0;
}

void tst_horizonTool::lineAngleFolding()
{
    QFETCH(double, lineAngle);
    QFETCH(double, engineAngle);
    QFETCH(int, orientation);
    QFETCH(double, expected);
    QCOMPARE(HorizonAngles::foldedLineAngle(lineAngle, engineAngle, orientation), expected);
    // The tool shows it on its slider; the engine is not told yet.
    HorizonFixture fixture;
    fixture.engine.horizon = engineAngle;
    fixture.tool.setRotation(orientation);
    fixture.tool.activate();
    // Counted after activation, so only calls caused by the line's new angle would show.
    const int calls = fixture.engine.horizonCalls;
    fixture.tool.onRotationLineAngleChanged(lineAngle);
    QCOMPARE(fixture.tool.rotation(), expected);
    QCOMPARE(static_cast<HorizonToolPane*>(fixture.tool.toolPanel())->rotation(), expected);
    QCOMPARE(fixture.engine.horizonCalls, calls);
}

void tst_horizonTool::sliderStepsAreTenthsOfADegree()
{
    HorizonFixture fixture;
    auto* pane = static_cast<HorizonToolPane*>(fixture.tool.toolPanel());
    QSignalSpy rotation(pane, &HorizonToolPane::rotationChanged);
    // The slider holds whole tenths of a degree: 123 stands for 12.3, which must reach the signal,
    // the engine and the tool alike.
    pane->slider()->setValue(123);
    QCOMPARE(rotation.last().at(0).toDouble(), 12.3);
    QCOMPARE(fixture.engine.horizon, 12.3);
    QCOMPARE(fixture.tool.engineRotation(), 12.3);
    // Shown without coming back as a change; beyond 45 degrees ignored.
    pane->setRotation(-7.5);
    QCOMPARE(pane->slider()->value(), -75);
    pane->setRotation(50);
    QCOMPARE(pane->slider()->value(), -75);
    // The single signal is the one from 123; neither setRotation call added another.
    QCOMPARE(rotation.count(), 1);
}

// A change the user makes with the keyboard is recorded as one undo step,
// as a drag is; the program's own settings of the slider are not.
void tst_horizonTool::eachSliderStepOfTheUserIsAnUndoStep()
{
    HorizonFixture fixture;
    fixture.tool.activate();
    auto* pane = static_cast<HorizonToolPane*>(fixture.tool.toolPanel());
    pane->show();
    // The slider needs a window on screen to take the focus and the key press.
    QVERIFY(QTest::qWaitForWindowExposed(pane));
    CUndoController& undo = CUndoController::instance();
    const int steps = undo.count();
    // Puts the slider at 50 without an undo step. The Right key then moves it by one to 51, which
    // is 5.1 degrees and one step.
    pane->setRotation(5);
    QCOMPARE(undo.count(), steps);
    pane->slider()->setFocus();
    QTest::keyClick(pane->slider(), Qt::Key_Right);
    QCOMPARE(fixture.engine.horizon, 5.1);
    QCOMPARE(undo.count(), steps + 1);
    QCOMPARE(undo.lastActionText(), QStringLiteral("Horizon angle changed"));
}

void tst_horizonTool::lineDrawnAfterTheStartDragDistance()
{
    HorizonFixture fixture;
    fixture.tool.activate();
    HorizonLine* line = fixture.tool.line();
    QVERIFY(line->notifiesAboutCorrection());
    // The picture outside the crop is shaded at the tool's own strength.
    const QList<QGraphicsItem*> items = fixture.tool.itemsGroup()->childItems();
    // The overlay is found by its type, so the test does not depend on the order of the group's
    // items.
    const auto shade = std::find_if(items.cbegin(), items.cend(),
                                    [](QGraphicsItem* item) { return dynamic_cast<CCropOverlayRect*>(item); });
    QVERIFY(shade != items.cend());
    QCOMPARE(dynamic_cast<CCropOverlayRect*>(*shade)->backgroundOpacity(), 120);
    const QPointF defaultLeft = line->leftPoint()->pos();
    // The scene is 800 by 600, so the default line starts at a quarter of the width and half the
    // height.
    QCOMPARE(defaultLeft, QPointF(200, 300));
    const QPointF press(100, 400);
    fixture.send(QEvent::GraphicsSceneMousePress, press, Qt::LeftButton);
    // Within the start-drag distance nothing is drawn.
    const int near = QApplication::startDragDistance();
    // Half the distance on each axis adds up to no more than the full distance: with 10 it is 5 +
    // 5.
    fixture.send(QEvent::GraphicsSceneMouseMove, press + QPointF(near / 2, near / 2), Qt::LeftButton);
    QCOMPARE(line->leftPoint()->pos(), defaultLeft);
    // Beyond it a line from the press to the mouse, rising by 3.5 degrees.
    const QPointF end = press + QPointF(600, -600 * std::tan(qDegreesToRadians(3.5)));
    // Scene y grows downwards, so a rising line has a negative y offset; the end lies near (700,
    // 363.3). The first move only passes the drag distance, the second carries the right point to
    // the end.
    fixture.send(QEvent::GraphicsSceneMouseMove, press + QPointF(50, -3), Qt::LeftButton);
    fixture.send(QEvent::GraphicsSceneMouseMove, end, Qt::LeftButton);
    fixture.send(QEvent::GraphicsSceneMouseRelease, end, Qt::NoButton);
    QCOMPARE(line->leftPoint()->pos(), press);
    QVERIFY(std::abs(line->rightPoint()->pos().x() - end.x()) < 1e-9);
    // The angle is worked out from coordinates that came from a tangent, so it is compared with a
    // tolerance.
    QVERIFY(std::abs(fixture.tool.rotation() - 3.5) < 1e-9);
    QVERIFY(!line->rightPoint()->isPressed());
}

void tst_horizonTool::applyAndCancel()
{
    HorizonFixture fixture;
    fixture.engine.horizon = 1.0;
    fixture.tool.activate();
    QCOMPARE(fixture.engine.active, CorrectionToolIds::kHorizon.toString());
    // The line's angle adds to the angle the engine already has: 1.0 + 3.5 = 4.5, which apply must
    // send with the force flag set.
    fixture.tool.onRotationLineAngleChanged(3.5);
    fixture.tool.apply(false);
    QCOMPARE(fixture.engine.horizon, 4.5);
    QVERIFY(fixture.engine.forced);
    QCOMPARE(fixture.engine.active, QString());
    QCOMPARE(CUndoController::instance().lastActionText(), QStringLiteral("Horizon applied"));

    fixture.tool.activate();
    // Emptied after activation, so the four values found after cancel can only have been put back
    // by the tool.
    fixture.engine.crop = Qov::ValueArray();
    fixture.tool.onRotationSliderChanged(-8);
    // Unlike a line's angle, the slider's value is absolute and reaches the engine at once: -8,
    // not 4.5 - 8. Cancel must return to 4.5, the angle at the second activation.
    QCOMPARE(fixture.engine.horizon, -8.0);
    fixture.tool.cancel();
    QCOMPARE(fixture.engine.horizon, 4.5);
    QCOMPARE(fixture.engine.crop.Count(), 4u);
    QCOMPARE(CUndoController::instance().lastActionText(), QStringLiteral("Horizon canceled"));
    QVERIFY(!fixture.tool.line()->notifiesAboutCorrection());
}

QOV_TEST_MAIN(tst_horizonTool)
#include "tst_horizonTool.moc"
