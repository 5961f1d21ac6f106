// The vignetting centre tools: display and engine mappings per orientation,
// the pin's drag within the scene, presets and undo states.

#include <logCapture.h>
#include <qovTestSupport.h>
#include <undoTestFakes.h>

#include <vqCorrection/CorrectionState.h>
#include <vqVignetting/VignettingCorrection.h>
#include <vqVignetting/VignettingGraphicsItem.h>
#include <vqVignetting/VignettingMapping.h>

#include <undo/UndoController.h>

#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QSignalSpy>
#include <QTest>

namespace {

// Records the centre arrays the tool sends.
class CCentreEngine : public UndoTest::CFakeEngine
{
public:
    void onCEPropertyValueArrayChanged(const std::string& key, const Qov::ValueArray& value) override
    {
        sent.append({QString::fromStdString(key), QPointF(value[0].AsDouble(), value[1].AsDouble())});
    }
    QList<QPair<QString, QPointF>> sent;
};

bool near(QPointF a, QPointF b)
{
    return std::abs(a.x() - b.x()) < 1e-6 && std::abs(a.y() - b.y()) < 1e-6;
}

struct PinFixture
{
    explicit PinFixture(VignettingCorrection* created = new VignettingCorrection)
        : tool(created)
    {
        scene.setSceneRect(0, 0, 400, 300);
        tool->setProcessEngine(&engine);
        tool->setScene(&scene);
        tool->resetBeforeOpen();
        // Shown, as the host shows the current tool's items.
        tool->itemsGroup()->setVisible(true);
        CUndoController& undo = CUndoController::instance();
        undo.setProcessEngine(&engine);
        undo.addSerializableInterface(tool.get());
        undo.createUndoCommand(QStringLiteral("baseline"));
    }
    ~PinFixture()
    {
        CUndoController::instance().removeSerializableInterface(tool.get());
        CUndoController::instance().setProcessEngine(nullptr);
    }

    void send(QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
    {
        QGraphicsSceneMouseEvent event(type);
        event.setScenePos(at);
        event.setButton(Qt::LeftButton);
        event.setButtons(buttons);
        QCoreApplication::sendEvent(&scene, &event);
    }

    void drag(QPointF from, QList<QPointF> through)
    {
        send(QEvent::GraphicsSceneMousePress, from, Qt::LeftButton);
        for (QPointF at : through)
            send(QEvent::GraphicsSceneMouseMove, at, Qt::LeftButton);
        send(QEvent::GraphicsSceneMouseRelease, through.last(), Qt::NoButton);
    }

    QGraphicsScene scene;
    CCentreEngine engine;
    std::unique_ptr<VignettingCorrection> tool;
};

} // namespace

class tst_vignettingCentre : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_log.start(); }
    void mappingPerOrientation_data();
    void mappingPerOrientation();
    void turnedPhotoShowsAndSendsTheCentre_data();
    void turnedPhotoShowsAndSendsTheCentre();
    void dragStaysInsideTheScene();
    void releaseWhereItWasChangesNothing();
    void presetKeepsTheCentre();
    void stateRoundTripAndCancel();
    void resizedFrameKeepsThePlace();
    void stateKeysAndEarlierStates_data();
    void stateKeysAndEarlierStates();

private:
    QovTest::CLogCapture m_log{QStringLiteral("tst_vignettingCentre")};
};

void tst_vignettingCentre::mappingPerOrientation_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QPointF>("display");
    QTest::addColumn<QPointF>("engine");
    const QPointF c(0.2, 0.3);
    QTest::newRow("1 upright") << 1 << c << c;
    QTest::newRow("2 mirrored keeps the centre") << 2 << c << c;
    QTest::newRow("3 upside down") << 3 << QPointF(0.8, 0.7) << QPointF(0.8, 0.7);
    QTest::newRow("5") << 5 << QPointF(0.7, 0.2) << QPointF(0.3, 0.8);
    QTest::newRow("6") << 6 << QPointF(0.7, 0.2) << QPointF(0.3, 0.8);
    QTest::newRow("7") << 7 << QPointF(0.3, 0.8) << QPointF(0.7, 0.2);
    QTest::newRow("8") << 8 << QPointF(0.3, 0.8) << QPointF(0.7, 0.2);
}

void tst_vignettingCentre::mappingPerOrientation()
{
    QFETCH(int, orientation);
    QFETCH(QPointF, display);
    QFETCH(QPointF, engine);
    const QPointF c(0.2, 0.3);
    const double angle = VignettingMapping::angleOfOrientation(orientation);
    QVERIFY(near(VignettingMapping::toDisplay(c, angle), display));
    QVERIFY(near(VignettingMapping::toEngine(c, angle), engine));
    // The engine mapping undoes the display mapping of the same turn.
    QVERIFY(near(VignettingMapping::toEngine(VignettingMapping::toDisplay(c, angle), angle), c));
}

void tst_vignettingCentre::turnedPhotoShowsAndSendsTheCentre_data()
{
    QTest::addColumn<bool>("blur");
    QTest::newRow("vignetting") << false;
    QTest::newRow("blur vignetting") << true;
}

// On a photo turned by 90 degrees the stored centre (0.2, 0.3) shows at
// (0.7, 0.2) and reaches the engine there: the engine places vignettes in the
// picture as displayed.
void tst_vignettingCentre::turnedPhotoShowsAndSendsTheCentre()
{
    QFETCH(bool, blur);
    PinFixture fixture(blur ? new VignettingBlurCorrection : new VignettingCorrection);
    const QString key = blur ? QStringLiteral("VignettedBlurCenterPoint")
                             : QStringLiteral("ArtisticVignettingCenterPoint");
    fixture.tool->setParams(
        {{key, CorrectionState::toLuaText(Qov::Value(Qov::ValueArray{Qov::Value(0.2), Qov::Value(0.3)}))}});
    fixture.tool->setRotation(6);
    QCOMPARE(fixture.tool->pin()->pos(), QPointF(0.7 * 400, 0.2 * 300));
    fixture.tool->sendParamsToProcessEngine();
    QCOMPARE(fixture.engine.sent.last().first, key);
    QVERIFY(near(fixture.engine.sent.last().second, QPointF(0.7, 0.2)));
    // Dropped in the top-left corner as displayed: the engine gets that corner.
    fixture.tool->activate();
    fixture.drag(fixture.tool->pin()->pos(), {QPointF(-50, -50)});
    QVERIFY(near(fixture.tool->position(), QPointF(0, 0)));
    QVERIFY(near(fixture.engine.sent.last().second, QPointF(0, 0)));
    QCOMPARE(CUndoController::instance().lastActionText(),
             (blur ? QStringLiteral("Blur vignetting") : QStringLiteral("Vignetting"))
                 + QStringLiteral(" point moved"));
    // Cancelled: back where the pin showed at activation, for pin and engine.
    fixture.tool->cancel();
    QCOMPARE(fixture.tool->pin()->pos(), QPointF(0.7 * 400, 0.2 * 300));
    QVERIFY(near(fixture.engine.sent.last().second, QPointF(0.7, 0.2)));
}

void tst_vignettingCentre::dragStaysInsideTheScene()
{
    PinFixture fixture;
    QSignalSpy released(fixture.tool->pin(), &VignettingGraphicsItem::propChanged);
    // Past the right edge and back in: the pin sticks to the edge, then
    // follows the mouse's movement from there.
    fixture.drag(QPointF(200, 150), {QPointF(300, 150), QPointF(900, 100), QPointF(380, 100)});
    QCOMPARE(fixture.tool->pin()->pos(), QPointF(380, 100));
    fixture.drag(QPointF(380, 100), {QPointF(390, 100), QPointF(420, 100)});
    QCOMPARE(fixture.tool->pin()->pos(), QPointF(400, 100));
    QCOMPARE(released.last().at(0).toPointF(), QPointF(1, 100.0 / 300));
}

void tst_vignettingCentre::releaseWhereItWasChangesNothing()
{
    PinFixture fixture;
    QSignalSpy moved(fixture.tool.get(), &VignettingCorrection::positionChanged);
    const int steps = CUndoController::instance().count();
    fixture.drag(QPointF(200, 150), {QPointF(200, 150)});
    QCOMPARE(moved.count(), 0);
    QCOMPARE(CUndoController::instance().count(), steps);
    QVERIFY(fixture.engine.sent.isEmpty());
}

void tst_vignettingCentre::presetKeepsTheCentre()
{
    PinFixture fixture;
    QCOMPARE(fixture.tool->getParams().size(), 1);
    fixture.drag(QPointF(200, 150), {QPointF(100, 75)});
    const QVariantHash preset = fixture.tool->getParams();
    fixture.tool->reset();
    QVERIFY(near(fixture.tool->position(), QPointF(0.5, 0.5)));
    fixture.tool->setParams(preset);
    QVERIFY(near(fixture.tool->position(), QPointF(0.25, 0.25)));
    // Three numbers are no centre: logged, the centre stays.
    m_log.newLines();
    fixture.tool->setParams(
        {{QStringLiteral("ArtisticVignettingCenterPoint"),
          CorrectionState::toLuaText(Qov::Value(Qov::ValueArray{Qov::Value(0.1), Qov::Value(0.1), Qov::Value(0.1)}))}});
    QCOMPARE(m_log.countNew(QStringLiteral("2 == valueArray.Count()")), 1);
    QVERIFY(near(fixture.tool->position(), QPointF(0.25, 0.25)));
    // A preset without a centre renders the engine's own, the middle: the pin
    // goes there, and the engine needs nothing more.
    const qsizetype sent = fixture.engine.sent.size();
    fixture.tool->setParams({{QStringLiteral("ExposureBias"), QStringLiteral("0.5")}});
    QVERIFY(near(fixture.tool->position(), QPointF(0.5, 0.5)));
    QCOMPARE(fixture.tool->pin()->pos(), QPointF(200, 150));
    QCOMPARE(fixture.engine.sent.size(), sent);
}

void tst_vignettingCentre::stateRoundTripAndCancel()
{
    PinFixture fixture;
    fixture.tool->setRotation(3);
    fixture.drag(QPointF(200, 150), {QPointF(300, 225)});
    const QByteArray moved = fixture.tool->serialize();
    fixture.tool->reset();
    fixture.tool->deserialize(moved, false, QString());
    QVERIFY(near(fixture.tool->position(), QPointF(0.75, 0.75)));
    QCOMPARE(fixture.tool->pin()->pos(), QPointF(300, 225));
    // Cancel returns to where the pin was at activation.
    fixture.tool->activate();
    fixture.drag(QPointF(300, 225), {QPointF(40, 30)});
    fixture.tool->cancel();
    QVERIFY(near(fixture.tool->position(), QPointF(0.75, 0.75)));
    QCOMPARE(CUndoController::instance().lastActionText(), QStringLiteral("Vignetting canceled"));
}

void tst_vignettingCentre::resizedFrameKeepsThePlace()
{
    PinFixture fixture;
    fixture.drag(QPointF(200, 150), {QPointF(100, 75)});
    // A frame added around the picture: the centre keeps its place in the picture.
    UndoTest::CFakeHolder panel(QStringLiteral("panel"));
    CUndoController& undo = CUndoController::instance();
    undo.addSerializableInterface(&panel);
    undo.createUndoCommand(QStringLiteral("baseline"));
    panel.state = "framed";
    undo.createUndoCommand(QStringLiteral("Slider value changedFramingScaleFactor"));
    QCOMPARE(undo.lastActionText(), QStringLiteral("Slider value changedFramingScaleFactor"));
    fixture.scene.setSceneRect(0, 0, 800, 600);
    QCOMPARE(fixture.tool->pin()->pos(), QPointF(300, 225));
    // No picture: the scene of no size leaves the pin where it is.
    fixture.scene.setSceneRect(0, 0, -1, -1);
    QCOMPARE(fixture.tool->pin()->pos(), QPointF(300, 225));
    undo.removeSerializableInterface(&panel);
}

void tst_vignettingCentre::stateKeysAndEarlierStates_data()
{
    QTest::addColumn<bool>("blur");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("ceAngleKey");
    QTest::newRow("vignetting") << false << "VignettingCorrection"
                                << "CEVignettingCorrectionAngle";
    QTest::newRow("blur vignetting") << true << "BlurVignettingCorrection"
                                     << "BlurVignettingCECorrectionAngle";
}

// The undo state carries the centre and both angles under the tool's keys;
// a state of an earlier build, whose engine angle was "<prefix>CEAngle", still loads.
void tst_vignettingCentre::stateKeysAndEarlierStates()
{
    QFETCH(bool, blur);
    QFETCH(QString, prefix);
    QFETCH(QString, ceAngleKey);
    PinFixture fixture(blur ? new VignettingBlurCorrection : new VignettingCorrection);
    fixture.tool->setRotation(6);
    const QVariantMap state = CorrectionState::read(fixture.tool->serialize());
    QStringList expected = {CorrectionState::kBaseKey, prefix + "XProp", prefix + "YProp", prefix + "Angle",
                            ceAngleKey};
    expected.sort();
    QCOMPARE(state.keys(), expected);
    QCOMPARE(state.value(ceAngleKey).toDouble(), 90.0);

    PinFixture earlier(blur ? new VignettingBlurCorrection : new VignettingCorrection);
    const QVariantMap old = {{CorrectionState::kBaseKey, CorrectionState::write(QVariantMap())},
                             {prefix + "XProp", 0.2},
                             {prefix + "YProp", 0.3},
                             {prefix + "Angle", 0.0},
                             {prefix + "CEAngle", 270.0}};
    earlier.tool->deserialize(CorrectionState::write(old), false, QString());
    // Shown as stored; its engine angle is kept, now under the tool's key.
    const QPointF shown = earlier.tool->pin()->pos();
    QVERIFY(near(QPointF(shown.x() / 400, shown.y() / 300), QPointF(0.2, 0.3)));
    QCOMPARE(CorrectionState::read(earlier.tool->serialize()).value(ceAngleKey).toDouble(), 270.0);
}

QOV_TEST_MAIN(tst_vignettingCentre)
#include "tst_vignettingCentre.moc"
