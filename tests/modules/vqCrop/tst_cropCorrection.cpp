// The crop tool against an engine that records what it is given: activate,
// apply, cancel, reset of all tools and undo states, and ratio choices.

#include <qovTestSupport.h>
#include <undoTestFakes.h>

#include <vqCrop/CropCorrection.h>
#include <vqZoomController/ZoomController.h>
#include <vqCrop/CropGraphicsRect.h>

#include <correctionEngine/CEutils.h>
#include <keys/processingIds.h>
#include <processEngine/IProcessEngine.h>
#include <undo/UndoController.h>

#include <QComboBox>
#include <QGraphicsScene>
#include <QPointer>
#include <QTest>

namespace {

Qov::ValueArray crop(double x, double y, double w, double h)
{
    return Qov::ValueArray{Qov::Value(x), Qov::Value(y), Qov::Value(w), Qov::Value(h)};
}

// Keeps the crop, the ratio and the active tool as the document engine does.
class CCropEngine : public UndoTest::CFakeEngine
{
public:
    bool setCropRect(const Qov::ValueArray& value) override
    {
        sent.append(value);
        const bool changed = !(value == stored);
        stored = value;
        return changed;
    }
    Qov::ValueArray getCropRect(bool, bool) const override { return stored.Count() == 4 ? stored : crop(0, 0, 1, 1); }
    void onCEPropertyStringChanged(const std::string& key, const QString& value) override
    {
        if (key == "ActiveCorrectionID")
            active = value;
    }
    void onCEPropertyFloatChanged(const std::string& key, double value) override
    {
        after.SetValueForKey(key, Qov::Value(value));
    }
    Qov::Dictionary getAfterParameters() const override { return after; }
    QSize getOriginalImageSize() const override { return {6000, 4000}; }
    QSize getSizeOfProcessedAfterImage() const override { return {600, 400}; }

    Qov::ValueArray stored;
    QList<Qov::ValueArray> sent;
    QString active;
    Qov::Dictionary after;
};

bool nearly(const Qov::ValueArray& a, const Qov::ValueArray& b)
{
    if (a.Count() != b.Count())
        return false;
    for (int i = 0; i < int(a.Count()); ++i) {
        if (std::abs(a[i].AsDouble() - b[i].AsDouble()) > 1e-9)
            return false;
    }
    return true;
}

struct CropFixture
{
    CropFixture()
    {
        scene.setSceneRect(0, 0, 600, 400);
        tool.setProcessEngine(&engine);
        tool.setScene(&scene);
        CUndoController& undo = CUndoController::instance();
        undo.setProcessEngine(&engine);
        undo.addSerializableInterface(&tool);
        tool.resetBeforeOpen();
        undo.createUndoCommand(QStringLiteral("baseline"));
    }
    ~CropFixture()
    {
        CUndoController::instance().removeSerializableInterface(&tool);
        CUndoController::instance().setProcessEngine(nullptr);
    }

    QGraphicsScene scene;
    CCropEngine engine;
    CCropCorrection tool;
};

} // namespace

class tst_cropCorrection : public QObject
{
    Q_OBJECT

private slots:
    void activateApplyCancel();
    void emptyCropStaysEmptyThroughUndo();
    void ratioChoiceReshapesTheFrame_data();
    void ratioChoiceReshapesTheFrame();
    void ratioChoiceIsAStepOnlyWhenSomethingChanges_data();
    void ratioChoiceIsAStepOnlyWhenSomethingChanges();
    void sameListEntryChosenAgainAddsNoStep();
    void sceneWithoutAPictureGrowsNoFurther();
    void frameOutlivesItsTool();
};

// Before a picture the editing scene has no rectangle of its own: it grows
// to hold its items, the tool's among them. Placing the frame there grows the
// scene once; the frame does not chase the scene it grows.
void tst_cropCorrection::sceneWithoutAPictureGrowsNoFurther()
{
    QGraphicsScene scene;
    CCropEngine engine;
    CCropCorrection tool;
    tool.setProcessEngine(&engine);
    tool.setScene(&scene);
    scene.addRect(0, 0, 600, 400);
    QSignalSpy grown(&scene, &QGraphicsScene::sceneRectChanged);

    tool.resetBeforeOpen();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    const QRectF settled = scene.sceneRect();

    QVERIFY(grown.count() < 10);
    QVERIFY(settled.width() < 2000 && settled.height() < 2000);
    QVERIFY(scene.sceneRect().contains(tool.frame()->frame()));
}

// The window destroys its tools before its scene: the frame, still on the
// scene, follows a later change of the scene's size without its tool.
void tst_cropCorrection::frameOutlivesItsTool()
{
    QGraphicsScene scene;
    scene.setSceneRect(0, 0, 600, 400);
    CCropEngine engine;
    QPointer<CCropRect> frame;
    {
        CCropCorrection tool;
        tool.setProcessEngine(&engine);
        tool.setScene(&scene);
        tool.resetBeforeOpen();
        frame = tool.frame();
    }
    QVERIFY(frame);

    scene.setSceneRect(0, 0, 900, 500);

    QCOMPARE(frame->frame(), QRectF(0, 0, 900, 500));
}

void tst_cropCorrection::activateApplyCancel()
{
    CropFixture fixture;
    fixture.engine.stored = crop(0.1, 0.1, 0.5, 0.5);
    fixture.tool.activate();
    QCOMPARE(fixture.engine.active, CorrectionToolIds::kCrop.toString());
    // While cropping the engine shows the whole picture; the frame shows the crop.
    QCOMPARE(fixture.engine.stored.Count(), 0u);
    QCOMPARE(fixture.tool.frame()->frame(), QRectF(60, 40, 300, 200));
    QCOMPARE(CUndoController::instance().lastActionText(), QStringLiteral("Crop correction activated"));

    fixture.tool.frame()->moveToPos(QPointF(120, 80));
    CZoomController& zoom = CZoomController::instance();
    zoom.setFitEnabled(true);
    fixture.tool.apply(false);
    QVERIFY(nearly(fixture.engine.stored, crop(0.2, 0.2, 0.5, 0.5)));
    QCOMPARE(fixture.engine.active, QString());
    QCOMPARE(CUndoController::instance().lastActionText(), QStringLiteral("Crop correction applied"));
    // The cropped picture gets a fresh fit when it arrives.
    QVERIFY(!zoom.isFitEnabled());

    fixture.tool.activate();
    fixture.tool.frame()->moveToPos(QPointF(0, 0));
    fixture.tool.reset();
    zoom.setFitEnabled(true);
    fixture.tool.cancel();
    QVERIFY(nearly(fixture.engine.stored, crop(0.2, 0.2, 0.5, 0.5)));
    QCOMPARE(fixture.engine.active, QString());
    QCOMPARE(CUndoController::instance().lastActionText(), QStringLiteral("Crop correction canceled"));
    QVERIFY(!zoom.isFitEnabled());
}

// Reset of all tools, undo while cropping, cancel: the engine never gets a
// crop of no area, and the empty crop comes back empty.
void tst_cropCorrection::emptyCropStaysEmptyThroughUndo()
{
    CropFixture fixture;
    fixture.tool.reset();
    fixture.tool.apply(true);
    const QByteArray afterReset = fixture.tool.serialize();
    fixture.tool.activate();
    fixture.tool.deserialize(afterReset, false, QStringLiteral("Crop correction reseted"));
    fixture.tool.cancel();
    QCOMPARE(fixture.engine.sent.last().Count(), 0u);
    for (const Qov::ValueArray& sent : std::as_const(fixture.engine.sent))
        QVERIFY(sent.Count() == 0 || (sent[2].AsDouble() > 0 && sent[3].AsDouble() > 0));
    // The state keeps the crop of a real frame.
    fixture.engine.stored = crop(0.25, 0.25, 0.5, 0.5);
    fixture.tool.activate();
    fixture.tool.apply(false);
    const QByteArray cropped = fixture.tool.serialize();
    fixture.tool.activate();
    fixture.tool.reset();
    fixture.tool.deserialize(cropped, false, QStringLiteral("Crop correction applied"));
    QVERIFY(nearly(fixture.tool.cropRectArray(), crop(0.25, 0.25, 0.5, 0.5)));
    QCOMPARE(fixture.tool.frame()->frame(), QRectF(150, 100, 300, 200));
}

void tst_cropCorrection::ratioChoiceReshapesTheFrame_data()
{
    QTest::addColumn<double>("pane");
    QTest::addColumn<QRectF>("expected");
    QTest::newRow("1:1 on a landscape scene") << 1.0 << QRectF(100, 0, 400, 400);
    QTest::newRow("16:9 keeps the width") << 16.0 / 9 << QRectF(0, 200 - 600 * 9.0 / 32, 600, 600 * 9.0 / 16);
    QTest::newRow("preserve: the picture's own 3:2") << 0.0 << QRectF(0, 0, 600, 400);
    QTest::newRow("free keeps the frame") << -1.0 << QRectF(0, 0, 600, 400);
}

void tst_cropCorrection::ratioChoiceReshapesTheFrame()
{
    QFETCH(double, pane);
    QFETCH(QRectF, expected);
    CropFixture fixture;
    fixture.tool.activate();
    fixture.tool.onAspectRatioChanged(pane);
    const QRectF frame = fixture.tool.frame()->frame();
    QVERIFY2(
        std::abs(frame.x() - expected.x()) < 1e-6 && std::abs(frame.y() - expected.y()) < 1e-6
            && std::abs(frame.width() - expected.width()) < 1e-6 && std::abs(frame.height() - expected.height()) < 1e-6,
        qPrintable(QStringLiteral("%1,%2 %3x%4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())));
    // The frame's scene ratio now follows the choice; a step is recorded
    // when the frame changed.
    if (pane > 0) {
        QVERIFY(std::abs(fixture.tool.getSceneAspectRatio() - pane) < 1e-9);
        QCOMPARE(CUndoController::instance().lastActionText(), QStringLiteral("Aspect ratio changed"));
    }
}

void tst_cropCorrection::ratioChoiceIsAStepOnlyWhenSomethingChanges_data()
{
    QTest::addColumn<double>("before");
    QTest::addColumn<QRectF>("frameBefore");
    QTest::addColumn<double>("chosen");
    QTest::addColumn<bool>("step");
    // The scene is 600 x 400 (a 3:2 picture); the frame starts on all of it
    // with the picture's own ratio.
    const QRectF untouched;
    QTest::newRow("3:2 chosen again") << 1.5 << untouched << 1.5 << false;
    QTest::newRow("1:1 chosen again") << 1.0 << untouched << 1.0 << false;
    QTest::newRow("free chosen again") << -1.0 << QRectF(50, 50, 200, 300) << -1.0 << false;
    QTest::newRow("preserve on the picture's own frame") << 0.0 << untouched << 0.0 << false;
    QTest::newRow("free after preserve, frame kept") << 0.0 << untouched << -1.0 << true;
    QTest::newRow("3:2 after 1:1") << 1.0 << untouched << 1.5 << true;
    QTest::newRow("preserve again on a frame of another shape") << 0.0 << QRectF(100, 50, 300, 300) << 0.0 << true;
}

// The list reports each choice, also of the entry already selected; only a
// choice that changes the ratio or the frame is an undo step.
void tst_cropCorrection::ratioChoiceIsAStepOnlyWhenSomethingChanges()
{
    QFETCH(double, before);
    QFETCH(QRectF, frameBefore);
    QFETCH(double, chosen);
    QFETCH(bool, step);
    CropFixture fixture;
    fixture.tool.activate();
    fixture.tool.onAspectRatioChanged(before);
    CCropRect& frame = *fixture.tool.frame();
    if (!frameBefore.isNull()) {
        frame.setRect(0, 0, frameBefore.width(), frameBefore.height());
        frame.setPos(frameBefore.topLeft());
    }
    const QRectF shown = frame.frame();
    CUndoController& undo = CUndoController::instance();
    const int steps = undo.count();
    fixture.tool.onAspectRatioChanged(chosen);
    QCOMPARE(undo.count(), steps + (step ? 1 : 0));
    if (!step)
        QCOMPARE(frame.frame(), shown);
}

void tst_cropCorrection::sameListEntryChosenAgainAddsNoStep()
{
    CropFixture fixture;
    fixture.tool.activate();
    auto* list = fixture.tool.toolPanel()->findChild<QComboBox*>();
    QVERIFY(list);
    const int threeByTwo = list->findText(QStringLiteral("3/2"));
    QVERIFY(threeByTwo >= 0);
    CUndoController& undo = CUndoController::instance();
    const int steps = undo.count();
    // What the list's popup does on a click on an entry.
    list->setCurrentIndex(threeByTwo);
    emit list->activated(threeByTwo);
    QCOMPARE(undo.count(), steps + 1);
    QCOMPARE(undo.lastActionText(), QStringLiteral("Aspect ratio changed"));
    emit list->activated(threeByTwo);
    QCOMPARE(undo.count(), steps + 1);
}

QOV_TEST_MAIN(tst_cropCorrection)
#include "tst_cropCorrection.moc"
