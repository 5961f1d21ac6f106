/*
 * Drives the mask brush pane, the brush settings panel that goes with it and the colour swatch
 * through their widgets, and checks what they signal and show. In the pane tests a recorder turns
 * signals into words in order of arrival, so a row pins the sequence and not just the end state.
 * The panel tests share one page widget, which initTestCase() names pageSingle and shows before a
 * panel is made, because a panel looks for its page while it is being built. The colour dialog is
 * replaced by a subclass that answers at once.
 */
#include <logCapture.h>
#include <qovTestSupport.h>

#include <luminosityMask/BrushSettingsWidget.h>
#include <luminosityMask/ColorPicker.h>
#include <luminosityMask/MaskToolPane.h>
#include <uiControls/Slider.h>

#include <QCheckBox>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

namespace {

// The pane's signals, in the order they came, as short words.
class CPaneRecorder : public QObject
{
public:
    // The recorder is the context object of each connection, so the connections end with it. It
    // declares no signals or slots of its own and so does without Q_OBJECT.
    explicit CPaneRecorder(CMaskToolPane& pane)
    {
        // An empty optional means that no brush is chosen; a value other than Add is written as
        // erase.
        connect(&pane, &CMaskToolPane::brushToggled, this, [this](std::optional<BrushType> type) {
            events << (!type ? QStringLiteral("brush none")
                             : (*type == Add ? QStringLiteral("brush add") : QStringLiteral("brush erase")));
        });
        // "show" is written for both directions; the new state has to be read from
        // isShowMaskChecked().
        connect(&pane, &CMaskToolPane::showMaskChanged, this, [this] { events << QStringLiteral("show"); });
        connect(&pane, &CMaskToolPane::opacityChanged, this,
                [this](int value) { events << QStringLiteral("opacity %1").arg(value); });
        connect(&pane, &CMaskToolPane::colorChanged, this,
                [this](const QColor& color) { events << QStringLiteral("color ") + color.name(); });
    }
    QStringList events;
};

// The colour dialog's answer is given by the test.
class CAnsweringPane : public CMaskToolPane
{
public:
    using CMaskToolPane::CMaskToolPane;
    // Left empty, it stands for a cancelled dialog.
    std::optional<QColor> answer;

protected:
    // Returns without opening a modal dialog, which would hold the test until somebody closed it.
    std::optional<QColor> askColor(const QColor&) override { return answer; }
};

} // namespace

class CMaskBrushPaneTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { delete m_page; }

    void paneSignalSequences_data();
    void paneSignalSequences();
    void quietSetters();
    void colourDialogAnswers_data();
    void colourDialogAnswers();
    void brushSettingsFollowThePane();

    void brushSettingsValues();
    void brushSettingsStandAboveTheAnchor();
    void brushSettingsNeedOneSinglePage();
    void brushSlidersAreNotSaved();
    void swatchClickNeedsAPress();

private:
    // Owned here: made in initTestCase() and deleted in cleanupTestCase(), together with widgets
    // still parented to it.
    QWidget* m_page = nullptr;
    QovTest::CLogCapture m_log{QStringLiteral("tst_maskBrushPane")};
};

void CMaskBrushPaneTest::initTestCase()
{
    m_log.start();
    // The window's single-image page, where the brush settings float.
    m_page = new QWidget;
    m_page->setObjectName(QStringLiteral("pageSingle"));
    m_page->resize(800, 600);
    m_page->show();
}

void CMaskBrushPaneTest::paneSignalSequences_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("brushAfter");
    QTest::addColumn<bool>("showAfter");
    // start: "add" (add brush chosen), "hidden" (show mask off) or "plain".
    QTest::newRow("add brush") << "plain"
                               << "add" << QStringList{"brush add"} << "add" << true;
    QTest::newRow("erase while adding") << "add"
                                        << "erase" << QStringList{"brush erase"} << "erase" << true;
    // A second click on the same button gives the brush up instead of choosing it again.
    QTest::newRow("add unchecked") << "add"
                                   << "add" << QStringList{"brush none"} << "none" << true;
    // The mask is shown before the brush is announced, so a listener gets the brush when the mask
    // is already in view.
    QTest::newRow("brush while hidden") << "hidden"
                                        << "add" << QStringList{"show", "brush add"} << "add" << true;
    // Hiding runs the other way round: the brush is given up first, then the mask goes.
    QTest::newRow("hide while adding") << "add"
                                       << "showMask" << QStringList{"brush none", "show"} << "none" << false;
    // "brush none" comes although no brush was on, so a listener has to accept it as a repeat.
    QTest::newRow("opacity while hidden")
        << "hidden"
        << "opacity" << QStringList{"brush none", "show", "opacity 70"} << "none" << true;
    QTest::newRow("opacity while shown") << "plain"
                                         << "opacity" << QStringList{"opacity 70"} << "none" << true;
}

void CMaskBrushPaneTest::paneSignalSequences()
{
    QFETCH(QString, start);
    QFETCH(QString, action);
    QFETCH(QStringList, expected);
    QFETCH(QString, brushAfter);
    QFETCH(bool, showAfter);
    CMaskToolPane pane(Qt::red, 50);
    QVERIFY(pane.isShowMaskChecked());
    if (start == "add")
        pane.addButton()->setChecked(true);
    else if (start == "hidden")
        pane.showMaskBox()->setChecked(false);
    // Connected after the start state is set, so the signals of the set-up stay out of the list.
    CPaneRecorder recorder(pane);
    if (action == "add")
        pane.addButton()->click();
    else if (action == "erase")
        pane.eraseButton()->click();
    else if (action == "showMask")
        pane.showMaskBox()->click();
    else if (action == "opacity")
        pane.opacitySlider()->slider()->setValue(70);
    QCOMPARE(recorder.events, expected);
    const std::optional<BrushType> brush = pane.currentBrushType();
    QCOMPARE(!brush ? QString("none") : (*brush == Add ? QString("add") : QString("erase")), brushAfter);
    QCOMPARE(pane.isShowMaskChecked(), showAfter);
    // Never both brushes.
    QVERIFY(!(pane.addButton()->isChecked() && pane.eraseButton()->isChecked()));
}

void CMaskBrushPaneTest::quietSetters()
{
    CMaskToolPane pane(QColor(0, 255, 0), 30);
    QCOMPARE(pane.opacity(), 30);
    QCOMPARE(pane.color(), QColor(0, 255, 0));
    CPaneRecorder recorder(pane);
    // Setters called from code change the pane without a signal, unlike the clicks above, so a
    // listener that calls them in answer to a signal starts no loop.
    pane.setOpacity(50);
    pane.setColor(Qt::blue);
    pane.setBrushType(Add);
    // Asking for the brush already chosen is quiet too, and Erase then unchecks Add.
    pane.setBrushType(Add);
    pane.setBrushType(Erase);
    QCOMPARE(recorder.events, QStringList());
    QCOMPARE(pane.opacity(), 50);
    QCOMPARE(pane.color(), QColor(Qt::blue));
    QVERIFY(pane.eraseButton()->isChecked());
    QVERIFY(!pane.addButton()->isChecked());
    pane.setBrushType(std::nullopt);
    QCOMPARE(pane.currentBrushType(), std::optional<BrushType>());
    QCOMPARE(recorder.events, QStringList());
}

void CMaskBrushPaneTest::colourDialogAnswers_data()
{
    QTest::addColumn<std::optional<QColor>>("answer");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("showAfter");
    QTest::newRow("new colour") << std::optional<QColor>(QColor(0, 0, 255))
                                << QStringList{"brush none", "show", "color #0000ff"} << true;
    // An answer equal to the present colour counts as no change: no signal, and the hidden mask
    // stays hidden, just as after a cancel.
    QTest::newRow("same colour") << std::optional<QColor>(QColor(255, 0, 0)) << QStringList() << false;
    QTest::newRow("cancelled") << std::optional<QColor>() << QStringList() << false;
}

void CMaskBrushPaneTest::colourDialogAnswers()
{
    QFETCH(std::optional<QColor>, answer);
    QFETCH(QStringList, expected);
    QFETCH(bool, showAfter);
    CAnsweringPane pane(QColor(255, 0, 0), 50);
    // Starts hidden so that showAfter tells whether the answer brought the mask back.
    pane.showMaskBox()->setChecked(false);
    pane.answer = answer;
    CPaneRecorder recorder(pane);
    QTest::mouseClick(pane.colorPicker(), Qt::LeftButton);
    QCOMPARE(recorder.events, expected);
    QCOMPARE(pane.isShowMaskChecked(), showAfter);
    QCOMPARE(pane.color(), answer.value_or(QColor(255, 0, 0)));
}

void CMaskBrushPaneTest::brushSettingsFollowThePane()
{
    auto* pane = new CMaskToolPane(Qt::red, 50);
    pane->setParent(m_page);
    BrushSettingsWidget* brush = pane->brushSettingsWidget();
    QVERIFY(brush);
    // The panel is a child of the page and not of the pane, so Qt does not hide it along with the
    // pane; the pane has to see to that.
    QCOMPARE(brush->parentWidget(), m_page);
    QCOMPARE(brush->anchorWidget(), pane);
    pane->show();
    QVERIFY(brush->isVisible());
    pane->showBrushSettingsBox()->setChecked(false);
    QVERIFY(!brush->isVisible());
    // The unchecked box outlasts a hide and show of the pane, so showing the pane must not force
    // the panel open.
    pane->hide();
    pane->show();
    QVERIFY(!brush->isVisible());
    pane->showBrushSettingsBox()->setChecked(true);
    QVERIFY(brush->isVisible());
    pane->hide();
    QVERIFY(!brush->isVisible());
    // A second pane shares the panel.
    CMaskToolPane other(Qt::red, 50);
    QCOMPARE(other.brushSettingsWidget(), brush);
    // Deleted by hand, as it would otherwise live on under m_page until cleanupTestCase().
    delete pane;
}

void CMaskBrushPaneTest::brushSettingsValues()
{
    BrushSettingsWidget brush;
    // The values stand in the order size, feathering, opacity, which is also the order of
    // sliders().
    QCOMPARE(brush.brushParams(), (BrushParams{55, 50, 55}));
    QSignalSpy changed(&brush, &BrushSettingsWidget::settingsChanged);
    brush.sliders().at(0)->slider()->setValue(80);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(brush.brushParams(), (BrushParams{80, 50, 55}));
    // Size and opacity stop at 10, feathering at 0.
    for (LabeledSlider* slider : brush.sliders())
        slider->slider()->setValue(0);
    // Each 0 is held at the slider's own minimum: 80 becomes 10, 50 becomes 0 and 55 becomes 10.
    QCOMPARE(brush.brushParams(), (BrushParams{10, 0, 10}));
    brush.resetToDefaults();
    QCOMPARE(brush.brushParams(), (BrushParams{55, 50, 55}));
    QCOMPARE(brush.sliders().at(1)->objectName(), QString("BrushSettingsWidget_feathering"));
}

void CMaskBrushPaneTest::brushSettingsStandAboveTheAnchor()
{
    QWidget anchor(m_page);
    anchor.setGeometry(100, 500, 300, 40);
    anchor.show();
    // Declared after the anchor so that it is destroyed first, while the widget it follows still
    // exists.
    BrushSettingsWidget brush;
    QCOMPARE(brush.parentWidget(), m_page);
    brush.setAnchorWidget(&anchor);
    // Left edges line up, and the panel's top is the anchor's top at 500 less the panel's height
    // and a gap of 10.
    const QPoint expected(100, 500 - brush.minimumHeight() - 10);
    QCOMPARE(brush.pos(), expected);
    // A move is followed on the next turn of the event loop, not during it.
    anchor.move(150, 450);
    QCOMPARE(brush.pos(), expected);
    QTRY_COMPARE(brush.pos(), QPoint(150, 450 - brush.minimumHeight() - 10));
    // At the top of the page there is no room above: the panel goes below.
    anchor.move(20, 0);
    // Above would need a negative top; below gives the anchor's height of 40 plus the gap, so 50.
    QTRY_COMPARE(brush.pos(), QPoint(20, 40 + 10));
}

void CMaskBrushPaneTest::brushSettingsNeedOneSinglePage()
{
    // A second widget with the page's name makes the search ambiguous. It lives on the stack, so
    // later tests find a single page again.
    QWidget second;
    second.setObjectName(QStringLiteral("pageSingle"));
    second.show();
    // Takes out the lines logged so far, so that the count below covers the constructor.
    m_log.newLines();
    BrushSettingsWidget brush;
    QCOMPARE(m_log.newLines().filter(QStringLiteral("change way to find needed")).size(), 1);
    QVERIFY(!brush.parentWidget());
    // Without a parent a visible panel would be a window of its own, so it has to stay hidden.
    QVERIFY(!brush.isVisible());
}

void CMaskBrushPaneTest::brushSlidersAreNotSaved()
{
    BrushSettingsWidget brush;
    // The object name goes into the message because the loop alone does not tell which slider
    // failed.
    for (LabeledSlider* slider : brush.sliders())
        QVERIFY2(!slider->serializable(), qPrintable(slider->objectName()));
}

void CMaskBrushPaneTest::swatchClickNeedsAPress()
{
    CColorPicker swatch;
    swatch.resize(15, 15);
    QSignalSpy clicked(&swatch, &CColorPicker::clicked);
    QTest::mouseRelease(&swatch, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(clicked.size(), 0);
    // One press is good for one click: the release at (40, 40), outside the 15 by 15 swatch, uses
    // it up, and the release after that gives nothing.
    QTest::mousePress(&swatch, Qt::LeftButton, {}, QPoint(5, 5));
    // Released outside: still a click.
    QTest::mouseRelease(&swatch, Qt::LeftButton, {}, QPoint(40, 40));
    QCOMPARE(clicked.size(), 1);
    QTest::mouseRelease(&swatch, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(clicked.size(), 1);
}

// The .moc include below brings in the meta-object code for the Q_OBJECT class, so it has to come
// after the class.
QOV_TEST_MAIN(CMaskBrushPaneTest)
#include "tst_maskBrushPane.moc"
