/*
 * Runs CMaskCorrection with a recording engine, a real graphics scene and its real pane. Before
 * each test init() clears the two stored settings and ties a new tool to a new engine and scene;
 * cleanup() takes them down again, users before what they use. The tests act through the pane's
 * widgets, the engine's signals or direct calls, and read the outcome from the tool's signals, its
 * overlay item, the settings or the engine's records. Tools made as "bare" skip that wiring and
 * show what happens when the pane, scene or engine is absent.
 */
#include <logCapture.h>
#include <qovTestSupport.h>

#include <keys/processingIds.h>
#include <luminosityMask/BrushSettingsWidget.h>
#include <luminosityMask/MaskCorrection.h>
#include <luminosityMask/MaskOverlayItem.h>
#include <luminosityMask/MaskToolPane.h>
#include <processEngine/IProcessEngine.h>
#include <processEngine/ProcessEngine.h>
#include <uiControls/Slider.h>
#include <utilsDll/settings/settings.h>

#include <QCheckBox>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

namespace {

// An engine that records what the tool asks of it and sends mask pictures
// when the test says so.
class CMaskTestEngine final : public ProcessEngineSignals, public IProcessEngine
{
public:
    QByteArray serialize() const override { return {}; }
    void deserialize(const QByteArray&, bool, const QString&) override {}
    bool equal(const QByteArray& a, const QByteArray& b) const override { return a == b; }
    QString id() const override { return QStringLiteral("engine"); }
    bool isPictureLoaded() const override { return true; }
    bool isImageProcessingNeeded(const QByteArray&, const QByteArray&) const override { return false; }
    // Stored as "key=value", so clearing a property leaves "key=" with nothing after it.
    void onCEPropertyStringChanged(const std::string& key, const QString& value) override
    {
        properties << QString::fromStdString(key) + QLatin1Char('=') + value;
    }
    // Without an index the engine answers inside the call, with a null image and the size (-1,
    // -1). A request with an index is just recorded; the test emits the picture itself when it
    // wants one.
    void processLoResMaskImage(std::optional<int> maskIndex) override
    {
        maskRequests << maskIndex;
        if (!maskIndex)
            emit loResMaskChanged(QImage(), QSize(-1, -1));
    }

    QStringList properties;
    QList<std::optional<int>> maskRequests;
};

QImage whiteMask(QSize size)
{
    QImage mask(size, QImage::Format_Grayscale8);
    mask.fill(255);
    return mask;
}

} // namespace

// Qt Test finds the slots by name: initTestCase() and cleanupTestCase() run once, while init() and
// cleanup() run around each test and around each row of a test with data. No tool, scene or engine
// is therefore carried from one row to the next.
class CMaskBrushToolTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { delete m_page; }
    void init();
    void cleanup();

    void strokeSizeFollowsTheZoom_data();
    void strokeSizeFollowsTheZoom();
    void strokeCarriesTheBrush();
    void strokeNeedsAPane();
    void identityAndEngineProperty();
    void eachPictureHasItsOwnOverlay();
    void visibilityRule_data();
    void visibilityRule();
    void colourAndOpacityAreKept();
    void resetBringsDefaultsBack();
    void missingObjectsAreLogged();

private:
    // A tool whose toolPanel() was never called has no pane, which is what the bare tools below
    // rely on. The cast gives null if the panel is of another type.
    CMaskToolPane* pane() { return qobject_cast<CMaskToolPane*>(m_tool->toolPanel()); }

    QWidget* m_page = nullptr;
    // The tool is given raw pointers to the engine and the scene. Members are destroyed in reverse
    // order, so the tool goes first even where cleanup() did not run.
    std::unique_ptr<CMaskTestEngine> m_engine;
    std::unique_ptr<QGraphicsScene> m_scene;
    std::unique_ptr<CMaskCorrection> m_tool;
    QovTest::CLogCapture m_log{QStringLiteral("tst_maskBrushTool")};
};

void CMaskBrushToolTest::initTestCase()
{
    m_log.start();
    // Lives for the whole run, since the pane's brush settings look for a shown page of this name.
    m_page = new QWidget;
    m_page->setObjectName(QStringLiteral("pageSingle"));
    m_page->resize(1000, 700);
    m_page->show();
}

void CMaskBrushToolTest::init()
{
    // colourAndOpacityAreKept() and others leave values in the settings, and a later tool would
    // start with them instead of the defaults.
    QOV_ztnv7::CSettings settings;
    settings.remove(CMaskCorrection::kColorKey);
    settings.remove(CMaskCorrection::kOpacityKey);
    m_engine = std::make_unique<CMaskTestEngine>();
    m_scene = std::make_unique<QGraphicsScene>();
    m_tool = std::make_unique<CMaskCorrection>();
    m_tool->setProcessEngine(m_engine.get());
    m_tool->setScene(m_scene.get());
}

void CMaskBrushToolTest::cleanup()
{
    // The host's tool bar owns the pane in the program.
    delete pane();
    // The tool goes before the scene and the engine that it was given pointers to.
    m_tool.reset();
    m_scene.reset();
    m_engine.reset();
}

void CMaskBrushToolTest::strokeSizeFollowsTheZoom_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<int>("expected");
    // The size grows as the zoom shrinks, but not by a plain ratio: size * 200 / zoom gives 55,
    // 220, 20, 6.67 and 1600 for these rows, where 55, 222, 21, 7 and 1608 are expected.
    QTest::newRow("55 at 200 %") << 55 << 200.0 << 55;
    QTest::newRow("55 at 50 %") << 55 << 50.0 << 222;
    QTest::newRow("10 at 100 %") << 10 << 100.0 << 21;
    QTest::newRow("10 at 300 %") << 10 << 300.0 << 7;
    QTest::newRow("100 at 12.5 %") << 100 << 12.5 << 1608;
}

void CMaskBrushToolTest::strokeSizeFollowsTheZoom()
{
    QFETCH(int, size);
    QFETCH(double, zoom);
    QFETCH(int, expected);
    QCOMPARE(CMaskCorrection::strokeSize(size, zoom), expected);
    // The same number has to come out of the whole path, from the size slider through
    // onStrokeFinished() to the emitted stroke.
    pane()->brushSettingsWidget()->sliders().at(0)->slider()->setValue(size);
    QSignalSpy created(m_tool.get(), &CMaskCorrection::newStrokeCreated);
    m_tool->onStrokeFinished({QPointF(0.5, 0.5)}, Add, zoom);
    QCOMPARE(created.size(), 1);
    QCOMPARE(created.constFirst().at(0).value<BrushStroke>().size, expected);
}

void CMaskBrushToolTest::strokeCarriesTheBrush()
{
    BrushSettingsWidget* brush = pane()->brushSettingsWidget();
    // Three different values, so that a mix-up of size, feathering and opacity would show in the
    // comparisons below.
    brush->sliders().at(0)->slider()->setValue(30);
    brush->sliders().at(1)->slider()->setValue(20);
    brush->sliders().at(2)->slider()->setValue(90);
    QCOMPARE(m_tool->getBrushParams(), (BrushParams{30, 20, 90}));
    QSignalSpy created(m_tool.get(), &CMaskCorrection::newStrokeCreated);
    const QList<QPointF> points = {QPointF(0.1, 0.2), QPointF(0.3, 0.25), QPointF(0.6, 0.4)};
    m_tool->onStrokeFinished(points, Erase, 100.0);
    QCOMPARE(created.size(), 1);
    const BrushStroke stroke = created.constFirst().at(0).value<BrushStroke>();
    QCOMPARE(stroke.points, points);
    // Only the size depends on the zoom: 30 at 100 % becomes 61, while feathering and opacity pass
    // through as set.
    QCOMPARE(stroke.size, 61);
    QCOMPARE(stroke.feather, 20);
    QCOMPARE(stroke.opacity, 90);
    QCOMPARE(stroke.type, Erase);
}

void CMaskBrushToolTest::strokeNeedsAPane()
{
    // No pane yet: the stroke is dropped without a word.
    CMaskCorrection bare;
    QSignalSpy created(&bare, &CMaskCorrection::newStrokeCreated);
    m_log.newLines();
    bare.onStrokeFinished({QPointF(0.5, 0.5)}, Add, 100.0);
    QCOMPARE(created.size(), 0);
    QCOMPARE(m_log.newLines().filter(QStringLiteral("ASSERT")).size(), 0);
}

void CMaskBrushToolTest::identityAndEngineProperty()
{
    QCOMPARE(m_tool->uuid(), CorrectionToolIds::kMaskBrush);
    // Spelled out so that a changed id fails here even if the constant changes with it.
    QCOMPARE(m_tool->id(), QString("{b15e3c59-12d0-4777-b742-b044f83ae960}"));
    QVERIFY(m_tool->serialize().isEmpty());
    // Two equal empty arrays still compare as not equal, so equal() cannot be used to find out
    // that nothing changed.
    QVERIFY(!m_tool->equal(QByteArray(), QByteArray()));
    QVERIFY(m_tool->getParams().isEmpty());
    QSignalSpy applied(m_tool.get(), &CMaskCorrection::maskApplied);
    m_tool->activate();
    m_tool->cancel();
    m_tool->activate();
    m_tool->apply(false);
    // Cancelling and applying look the same to the engine, as both empty the property. maskApplied
    // tells them apart: one cancel and one apply give one signal.
    QCOMPARE(m_engine->properties, (QStringList{"ActiveCorrectionID=" + m_tool->id(), "ActiveCorrectionID=",
                                                "ActiveCorrectionID=" + m_tool->id(), "ActiveCorrectionID="}));
    QCOMPARE(applied.size(), 1);
}

void CMaskBrushToolTest::eachPictureHasItsOwnOverlay()
{
    QVERIFY(!m_tool->itemsGroup());
    m_tool->resetBeforeOpen();
    CMaskOverlayItem* first = m_tool->overlayItem();
    QVERIFY(first);
    QCOMPARE(m_tool->itemsGroup(), static_cast<QGraphicsItem*>(first));
    QCOMPARE(first->scene(), m_scene.get());
    QCOMPARE(first->zValue(), 1000.0);
    QVERIFY(!first->isVisible());
    // Opening asks the engine for no mask at all, which this engine answers at once with a null
    // image.
    QCOMPARE(m_engine->maskRequests, (QList<std::optional<int>>{std::nullopt}));
    // The scene is emptied for the next picture, which gets a new item.
    m_scene->clear();
    // Clearing the scene deleted its items, so "first" dangles from here on and the tool must not
    // delete that item again.
    m_tool->resetBeforeOpen();
    // Opened again without emptying the scene: the old item goes all the same.
    const QPointer<CMaskOverlayItem> leftOver = m_tool->overlayItem();
    m_tool->resetBeforeOpen();
    CMaskOverlayItem* current = m_tool->overlayItem();
    QVERIFY(current);
    // The guarded pointer is already null, so the old item is deleted within the call and not
    // later from the event loop.
    QVERIFY(!leftOver);
    QCOMPARE(m_scene->items().count(current), 1);
    // Each engine picture reaches only the current item.
    const int itemsBefore = int(m_scene->items().size());
    emit m_engine->loResMaskChanged(whiteMask(QSize(40, 30)), QSize(400, 300));
    QVERIFY(!current->loResLayer()->pixmap().isNull());
    // The small picture is stretched to the full size: 400 / 40 is 10, and 300 / 30 is 10 as well.
    QCOMPARE(current->loResLayer()->scale(), 10.0);
    // An unchanged count shows that the picture went into the existing layer and added no item to
    // the scene.
    QCOMPARE(int(m_scene->items().size()), itemsBefore);
    QSignalSpy hiRes(m_tool.get(), &CMaskCorrection::hiResMaskChanged);
    emit m_engine->hiResMaskChanged(whiteMask(QSize(50, 50)), QSize(25, 25), QPointF(10, 10));
    QCOMPARE(hiRes.size(), 1);
    QCOMPARE(hiRes.constFirst().at(0).value<QImage>().size(), QSize(50, 50));
    m_tool->resetOverlay();
    QVERIFY(current->hiResLayer()->pixmap().isNull());
}

void CMaskBrushToolTest::visibilityRule_data()
{
    QTest::addColumn<bool>("requested");
    QTest::addColumn<bool>("paneShown");
    QTest::addColumn<bool>("showMask");
    QTest::addColumn<bool>("visible");
    // The overlay shows when all three conditions hold; each row below switches off one of them.
    QTest::newRow("all") << true << true << true << true;
    QTest::newRow("not requested") << false << true << true << false;
    QTest::newRow("pane hidden") << true << false << true << false;
    QTest::newRow("show mask off") << true << true << false << false;
}

void CMaskBrushToolTest::visibilityRule()
{
    QFETCH(bool, requested);
    QFETCH(bool, paneShown);
    QFETCH(bool, showMask);
    QFETCH(bool, visible);
    m_tool->resetBeforeOpen();
    CMaskToolPane* toolPane = pane();
    toolPane->setParent(m_page);
    toolPane->setVisible(paneShown);
    {
        // Blocks the pane's own signals but not the check box's. The tool is not told of the
        // change, so setMaskOverlayVisible() below has to look at the box itself.
        const QSignalBlocker blocker(toolPane);
        toolPane->showMaskBox()->setChecked(showMask);
    }
    m_tool->setMaskOverlayVisible(requested);
    QCOMPARE(m_tool->overlayItem()->isVisible(), visible);
    // "Show mask" re-applies the stored request.
    if (paneShown && requested) {
        // No new request is made here. In the "all" row unchecking the box hides the overlay; in
        // the "show mask off" row checking it brings the overlay up from the request stored above.
        toolPane->showMaskBox()->setChecked(!showMask);
        QCOMPARE(m_tool->overlayItem()->isVisible(), !showMask);
    }
    // Applying the tool hides the overlay, whatever was asked before.
    m_tool->setMaskOverlayVisible(true);
    m_tool->apply(false);
    QVERIFY(!m_tool->overlayItem()->isVisible());
}

void CMaskBrushToolTest::colourAndOpacityAreKept()
{
    {
        // Written before pane() is first called, so the new pane has to start from the stored
        // values.
        QOV_ztnv7::CSettings settings;
        settings.setValue(CMaskCorrection::kColorKey, QColor(0, 128, 255));
        settings.setValue(CMaskCorrection::kOpacityKey, 30);
    }
    m_tool->resetBeforeOpen();
    CMaskToolPane* toolPane = pane();
    QCOMPARE(toolPane->color(), QColor(0, 128, 255));
    QCOMPARE(toolPane->opacity(), 30);
    QCOMPARE(m_tool->overlayItem()->color(), QColor(0, 128, 255));
    // The pane counts in percent and the overlay in fractions: 30 becomes 0.3, and 80 below
    // becomes 0.8.
    QCOMPARE(m_tool->overlayOpacity(), 0.3);
    QSignalSpy told(m_tool.get(), &CMaskCorrection::overlayOpacityChanged);
    toolPane->opacitySlider()->slider()->setValue(80);
    QCOMPARE(m_tool->overlayOpacity(), 0.8);
    QCOMPARE(told.size(), 1);
    QCOMPARE(told.at(0).at(0).toDouble(), 0.8);
    // Read through a new settings object: moving the slider has already stored the value, with no
    // apply or close in between.
    QCOMPARE(QOV_ztnv7::CSettings().value(CMaskCorrection::kOpacityKey).toInt(), 80);
    // A new picture's overlay starts with the pane's colour and opacity.
    m_tool->resetBeforeOpen();
    QCOMPARE(m_tool->overlayOpacity(), 0.8);
    QCOMPARE(m_tool->overlayItem()->color(), QColor(0, 128, 255));
}

void CMaskBrushToolTest::resetBringsDefaultsBack()
{
    m_tool->resetBeforeOpen();
    CMaskToolPane* toolPane = pane();
    toolPane->setColor(Qt::green);
    toolPane->setOpacity(20);
    toolPane->showMaskBox()->setChecked(false);
    BrushSettingsWidget* brush = toolPane->brushSettingsWidget();
    // 90 differs from each of the defaults 55, 50 and 55, so a slider that was not reset would
    // show.
    for (LabeledSlider* slider : brush->sliders())
        slider->slider()->setValue(90);
    m_tool->reset();
    QCOMPARE(toolPane->color(), QColor(255, 0, 0));
    QCOMPARE(toolPane->opacity(), 50);
    QVERIFY(toolPane->isShowMaskChecked());
    QCOMPARE(brush->brushParams(), (BrushParams{55, 50, 55}));
    QCOMPARE(m_tool->overlayOpacity(), 0.5);
    // The reset also overwrites the stored values; otherwise the old colour and opacity could
    // return with the next tool.
    QOV_ztnv7::CSettings settings;
    QCOMPARE(settings.value(CMaskCorrection::kColorKey).value<QColor>(), QColor(255, 0, 0));
    QCOMPARE(settings.value(CMaskCorrection::kOpacityKey).toInt(), 50);
}

void CMaskBrushToolTest::missingObjectsAreLogged()
{
    CMaskCorrection bare;
    // Blue differs from the default red, so the check further down proves that reset() wrote the
    // setting even without a pane.
    QOV_ztnv7::CSettings().setValue(CMaskCorrection::kColorKey, QColor(0, 0, 255));
    m_log.newLines();
    bare.setScene(nullptr);
    bare.resetBeforeOpen();
    // With no pane there are no sliders to read, so a default-constructed BrushParams comes back.
    QCOMPARE(bare.getBrushParams(), BrushParams());
    // Reset before the tool's pane was ever made is ordinary (a photo's
    // Reset): the stored colour goes back to default, nothing is logged.
    bare.reset();
    const QStringList lines = m_log.newLines();
    // The three lines come from the calls before reset(), and one of them names the absent pane.
    QCOMPARE(lines.filter(QStringLiteral("ASSERT")).size(), 3);
    QCOMPARE(lines.filter(QStringLiteral("m_toolPane")).size(), 1);
    QCOMPARE(QOV_ztnv7::CSettings().value(CMaskCorrection::kColorKey).value<QColor>(), QColor(255, 0, 0));
    QVERIFY(!bare.overlayItem());
    QCOMPARE(bare.overlayColor(), QColor(255, 0, 0));
    // With no overlay item the opacity is 1.0, not the pane's default of 0.5.
    QCOMPARE(bare.overlayOpacity(), 1.0);
    QCOMPARE(bare.currentBrushType(), std::optional<BrushType>());
}

QOV_TEST_MAIN(CMaskBrushToolTest)
#include "tst_maskBrushTool.moc"
