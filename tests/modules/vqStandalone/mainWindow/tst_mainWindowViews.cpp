// The ways the editor window compares: the view cycle single → side by side
// → split → single with the switch's tool tips, and the before picture held
// on the compare button or Ctrl+D, in each view mode.

#include <qovTestSupport.h>

#include <programWindow.h>

#include <graphicView/DescriptionGraphicsView.h>
#include <linkButtons/vq5ToolButton.h>
#include <previewViews/SplittedPicture.h>
#include <snapshot/SnapshotButton.h>
#include <snapshot/SnapshotModel.h>
#include <snapshot/SnapshotView.h>
#include <snapshot/SnapshotWidget.h>
#include <utilsWidgets/widgets/messageBox.h>
#include <utilsWidgets/widgets/progressPainter.h>

#include <vqZoomController/ZoomController.h>

#include <QGraphicsView>
#include <QLabel>
#include <QWheelEvent>
#include <QScrollBar>
#include <QHash>

#include <algorithm>

namespace {

using QovTest::windowAction;

// The scene each view mode shows where the after picture belongs.
QGraphicsScene* afterPlaceScene(const CMainWindow& window, int mode)
{
    switch (mode) {
    case CMainWindow::PageSplit:
        return window.findChild<CSplittedPicture*>(QStringLiteral("splittedPicture"))->afterView()->scene();
    case CMainWindow::PageDoubled:
        return window.findChild<QGraphicsView*>(QStringLiteral("graphicsViewDoubledAfter"))->scene();
    default:
        return window.findChild<QGraphicsView*>(QStringLiteral("graphicsViewSingle"))->scene();
    }
}

// The share of `band` taken by its most frequent colour: near 1 for a bare
// background, small for a photo.
double largestSingleColourShare(const QImage& shown, const QRect& band)
{
    const QImage rgb = shown.convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> counts;
    int largest = 0;
    for (int y = band.top(); y <= band.bottom(); ++y) {
        for (int x = band.left(); x <= band.right(); ++x)
            largest = std::max(largest, ++counts[rgb.pixel(x, y)]);
    }
    return double(largest) / (double(band.width()) * band.height());
}

// The side-by-side before view shows the before scene in every mode.
QGraphicsScene* beforeScene(const CMainWindow& window)
{
    return window.findChild<QGraphicsView*>(QStringLiteral("graphicsViewDoubledBefore"))->scene();
}

} // namespace

class CMainWindowViewsTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void viewSwitchCyclesThroughTheModes_data();
    void viewSwitchCyclesThroughTheModes();
    void compareShowsTheBeforePictureWhileHeld_data();
    void compareShowsTheBeforePictureWhileHeld();
    void splitShowsThePictureOnBothSides();
    void compareWithoutAChangeKeepsTheAfterPicture();
    void compareShowsTheSameRegionAndFitsTheBeforePicture();
    void zoomCommandsShowTheirValue_data();
    void zoomCommandsShowTheirValue();
    void closingThePhotoEndsTheComparison();

private:
    void switchTo(int mode);
    QovTest::CProgramSession m_session;
};

void CMainWindowViewsTest::initTestCase()
{
    m_session.start();
    QVERIFY(m_session.open(QovTest::CProgramSession::photoPath("fujifilm_finepix_f40fd.jpg")));
    m_session.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_session.window.get()));
    // A black-and-white film: the look differs from the reference.
    m_session.window->openPresets(true);
    const QModelIndex tile = m_session.firstBlackAndWhiteTile();
    QVERIFY2(tile.isValid(), "the strip shows no black-and-white film");
    QVERIFY(!m_session.afterOf([&] { m_session.clickTile(tile); }).isNull());
}

void CMainWindowViewsTest::cleanupTestCase()
{
    m_session.stop();
}

void CMainWindowViewsTest::init()
{
    if (m_session.window->isCompareButtonPressed())
        m_session.window->pressCompareButton(false);
    switchTo(CMainWindow::PageSingle);
}

void CMainWindowViewsTest::switchTo(int mode)
{
    CMainWindow& window = *m_session.window;
    // A command given while the engine renders runs once the render is over
    // (only the last of several), so each step waits for the view it makes.
    for (int step = 0; step < 3 && window.currentView() != mode; ++step) {
        const int before = window.currentView();
        windowAction(window, "actionChangeView")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(window.currentView() != before, QovTest::CProgramSession::kWaitMs);
    }
    QCOMPARE(window.currentView(), mode);
}

void CMainWindowViewsTest::viewSwitchCyclesThroughTheModes_data()
{
    QTest::addColumn<int>("presses");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("toolTip");
    QTest::newRow("none") << 0 << int(CMainWindow::PageSingle) << "Show Doubled (V)";
    QTest::newRow("once: side by side") << 1 << int(CMainWindow::PageDoubled) << "Show Splitted (V)";
    QTest::newRow("twice: split") << 2 << int(CMainWindow::PageSplit) << "Show Single (V)";
    QTest::newRow("three times: single again") << 3 << int(CMainWindow::PageSingle) << "Show Doubled (V)";
    QTest::newRow("four times: side by side again") << 4 << int(CMainWindow::PageDoubled) << "Show Splitted (V)";
}

void CMainWindowViewsTest::viewSwitchCyclesThroughTheModes()
{
    QFETCH(int, presses);
    QFETCH(int, mode);
    QFETCH(QString, toolTip);
    CMainWindow& window = *m_session.window;
    QAction* changeView = windowAction(window, "actionChangeView");
    QVERIFY(changeView->isEnabled());
    // The key V reaches the command wherever the focus is in the window.
    for (int press = 0; press < presses; ++press)
        QTest::keyClick(&window, Qt::Key_V);
    QCOMPARE(window.currentView(), mode);
    QCOMPARE(changeView->toolTip(), toolTip);
    // The old script command changes nothing.
    window.showDoubleView();
    QCOMPARE(window.currentView(), mode);
    // The tool bar's button shows the same action.
    const auto buttons = window.findChildren<CVQ5ToolButton*>();
    const bool shown = std::any_of(buttons.cbegin(), buttons.cend(),
                                   [changeView](const CVQ5ToolButton* b) { return b->defaultAction() == changeView; });
    QVERIFY(shown);
}

void CMainWindowViewsTest::compareShowsTheBeforePictureWhileHeld_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("byKeyboard");
    for (const auto& [name, mode] :
         {std::pair{"single", int(CMainWindow::PageSingle)}, std::pair{"side by side", int(CMainWindow::PageDoubled)},
          std::pair{"split", int(CMainWindow::PageSplit)}}) {
        QTest::addRow("%s, compare button", name) << mode << false;
        QTest::addRow("%s, Ctrl+D", name) << mode << true;
    }
}

void CMainWindowViewsTest::compareShowsTheBeforePictureWhileHeld()
{
    QFETCH(int, mode);
    QFETCH(bool, byKeyboard);
    CMainWindow& window = *m_session.window;
    switchTo(mode);
    QGraphicsScene* after = afterPlaceScene(window, mode);
    QGraphicsScene* before = beforeScene(window);
    QVERIFY(after != before);
    QAction* createPreset = windowAction(window, "actionCreatePreset");
    QVERIFY(createPreset->isEnabled());

    CVQ5ToolButton* compareButton = window.snapshotButton()->compareButton();
    if (byKeyboard) {
        QTest::keyPress(&window, Qt::Key_D, Qt::ControlModifier);
    } else {
        QVERIFY(compareButton->isEnabled());
        QTest::mousePress(compareButton, Qt::LeftButton);
    }
    QVERIFY(window.isCompareButtonPressed());
    QCOMPARE(afterPlaceScene(window, mode), before);
    QVERIFY(!createPreset->isEnabled());
    QCOMPARE(createPreset->toolTip(), QStringLiteral("You cannot save a preset in this mode"));

    // Releasing D alone ends a comparison held by Ctrl+D.
    if (byKeyboard)
        QTest::keyRelease(&window, Qt::Key_D, Qt::NoModifier);
    else
        QTest::mouseRelease(compareButton, Qt::LeftButton);
    QVERIFY(!window.isCompareButtonPressed());
    QCOMPARE(afterPlaceScene(window, mode), after);
    QVERIFY(createPreset->isEnabled());
    QCOMPARE(window.currentView(), mode);
}

void CMainWindowViewsTest::splitShowsThePictureOnBothSides()
{
    CMainWindow& window = *m_session.window;
    // A landscape photo fitted into the preview fills its width: a band
    // across the middle is picture from edge to edge.
    switchTo(CMainWindow::PageSplit);
    auto* split = window.findChild<CSplittedPicture*>(QStringLiteral("splittedPicture"));
    QVERIFY(split->isVisible());
    // Once the delay in which a move of the line shows the composed picture only is over.
    QTRY_VERIFY_WITH_TIMEOUT(split->afterView()->isVisible() && split->beforeView()->isVisible(),
                             QovTest::CProgramSession::kWaitMs);
    const QImage shown = split->grab().toImage();
    const int line = split->visibleHandle()->geometry().center().x() + split->splitter()->x();
    const int margin = split->width() / 20;
    const int top = split->height() / 2 - 20;
    QVERIFY2(line > margin * 2 && line < split->width() - margin * 2, qPrintable(QString::number(line)));
    const QRect left(margin, top, line - 2 * margin, 40);
    const QRect right(line + margin, top, split->width() - line - 2 * margin, 40);
    for (const QRect& side : {left, right}) {
        const double share = largestSingleColourShare(shown, side);
        QVERIFY2(share < 0.1, qPrintable(QStringLiteral("one colour covers %1 of a side").arg(share)));
    }
}

void CMainWindowViewsTest::compareWithoutAChangeKeepsTheAfterPicture()
{
    CMainWindow& window = *m_session.window;
    // The look kept as a snapshot is the reference: nothing differs from it.
    window.onTakeSnapshot(QStringLiteral("Same"));
    QGraphicsScene* after = afterPlaceScene(window, CMainWindow::PageSingle);
    QAction* createPreset = windowAction(window, "actionCreatePreset");
    window.pressCompareButton(true);
    QVERIFY(window.isCompareButtonPressed());
    QCOMPARE(afterPlaceScene(window, CMainWindow::PageSingle), after);
    // The commands are held back all the same.
    QVERIFY(!createPreset->isEnabled());
    QCOMPARE(createPreset->toolTip(), QStringLiteral("You cannot save a preset in this mode"));
    QVERIFY(!window.snapshotButton()->takeSnapshotAction()->isEnabled());
    QVERIFY(!window.snapshotButton()->changeReferenceAction()->isEnabled());
    window.pressCompareButton(false);
    QVERIFY(createPreset->isEnabled());
    QVERIFY(window.snapshotButton()->takeSnapshotAction()->isEnabled());
    QVERIFY(window.snapshotButton()->changeReferenceAction()->isEnabled());

    // The photo as opened is the reference again: compare shows it.
    window.snapshotWidget()->view()->selectSnapshot(SnapshotModel::noCorrectionId());
    window.pressCompareButton(true);
    QCOMPARE(afterPlaceScene(window, CMainWindow::PageSingle), beforeScene(window));
    window.pressCompareButton(false);
}

void CMainWindowViewsTest::compareShowsTheSameRegionAndFitsTheBeforePicture()
{
    CMainWindow& window = *m_session.window;
    CZoomController& zoom = CZoomController::instance();
    auto* single = window.findChild<QGraphicsView*>(QStringLiteral("graphicsViewSingle"));
    // Fitted: the fit follows the before picture while it is shown.
    window.onFitManual();
    QVERIFY(zoom.isFitToView());
    window.pressCompareButton(true);
    QCOMPARE(single->scene(), beforeScene(window));
    QVERIFY(zoom.isFitToBeforePicture());
    window.pressCompareButton(false);
    QVERIFY(!zoom.isFitToBeforePicture());

    // Zoomed in and scrolled: the before picture shows the same region, and
    // the after picture comes back to it.
    window.onDefaultManual();
    QVERIFY(!zoom.isFitToView());
    QVERIFY(single->horizontalScrollBar()->maximum() > 20);
    QVERIFY(single->verticalScrollBar()->maximum() > 20);
    const QPoint region(single->horizontalScrollBar()->maximum() / 3, single->verticalScrollBar()->maximum() / 4);
    single->horizontalScrollBar()->setValue(region.x());
    single->verticalScrollBar()->setValue(region.y());
    const auto shownRegion = [single] {
        return QPoint(single->horizontalScrollBar()->value(), single->verticalScrollBar()->value());
    };
    window.pressCompareButton(true);
    QCOMPARE(single->scene(), beforeScene(window));
    QCOMPARE(shownRegion(), region);
    // Nothing moves the after picture behind the comparison's back.
    QTest::qWait(300);
    window.pressCompareButton(false);
    QVERIFY(single->scene() != beforeScene(window));
    QCOMPARE(shownRegion(), region);
    window.onFitManual();
}

void CMainWindowViewsTest::zoomCommandsShowTheirValue_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("zoom in") << "in";
    QTest::newRow("zoom out") << "out";
    QTest::newRow("one to one") << "default";
    QTest::newRow("fit") << "fit";
    QTest::newRow("wheel") << "wheel";
}

void CMainWindowViewsTest::zoomCommandsShowTheirValue()
{
    QFETCH(QString, command);
    CMainWindow& window = *m_session.window;
    auto* overlay = window.findChild<QOV_ztnv7::ZoomPainter*>(QStringLiteral("zoomWidget"));
    QVERIFY(overlay);
    overlay->setDisplayTime(std::chrono::milliseconds(300));
    overlay->hide();
    const double before = CZoomController::instance().currentZoom();
    if (command == QLatin1String("in")) {
        window.onZoomPlusManual();
    } else if (command == QLatin1String("out")) {
        window.onZoomMinusManual();
    } else if (command == QLatin1String("default")) {
        window.onDefaultManual();
    } else if (command == QLatin1String("fit")) {
        window.onDefaultManual();
        overlay->hide();
        window.onFitManual();
    } else {
        QWidget* viewport = window.findChild<QGraphicsView*>(QStringLiteral("graphicsViewSingle"))->viewport();
        const QPointF middle = QRectF(viewport->rect()).center();
        QWheelEvent wheel(middle, viewport->mapToGlobal(middle), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(viewport, &wheel);
    }
    const double zoom = CZoomController::instance().currentZoom();
    if (command != QLatin1String("fit") && command != QLatin1String("default"))
        QVERIFY(!qFuzzyCompare(zoom, before));
    QVERIFY(overlay->isVisible());
    const QLabel* label = overlay->findChild<QLabel*>(QStringLiteral("zoomLabel"));
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("%1 %").arg(int(window.devicePixelRatioF() * zoom)));
    // Over the middle of the preview, under the tool bar.
    const QWidget* preview = window.findChild<QWidget*>(QStringLiteral("stackedWidget"));
    const QRect area(preview->mapTo(&window, QPoint(0, 0)), preview->size());
    QVERIFY(qAbs(overlay->geometry().center().x() - area.center().x()) <= 1);
    QVERIFY(overlay->y() >= 12);
    // Gone after its display time.
    QTRY_VERIFY_WITH_TIMEOUT(!overlay->isVisible(), 5000);
    window.onFitManual();
}

void CMainWindowViewsTest::closingThePhotoEndsTheComparison()
{
    CMainWindow& window = *m_session.window;
    QGraphicsScene* after = afterPlaceScene(window, CMainWindow::PageSingle);
    // D without Ctrl is typing, not a comparison.
    QTest::keyPress(&window, Qt::Key_D);
    QVERIFY(!window.isCompareButtonPressed());
    QTest::keyRelease(&window, Qt::Key_D);

    window.pressCompareButton(true);
    QCOMPARE(afterPlaceScene(window, CMainWindow::PageSingle), beforeScene(window));
    // The look is the unsaved change the close would ask about: a discard.
    QOV_ztnv7::CMessageBox::initializeScripting();
    QOV_ztnv7::CMessageBox::scriptingInstance()->setSaveDiscardCancelMessage(1);
    window.onClose(QString());
    QVERIFY(!window.hasImage());
    QVERIFY(!window.isCompareButtonPressed());
    QCOMPARE(afterPlaceScene(window, CMainWindow::PageSingle), after);
    QVERIFY(!windowAction(window, "actionChangeView")->isEnabled());
    QVERIFY(!window.snapshotButton()->compareButton()->isEnabled());
}

QOV_TEST_MAIN(CMainWindowViewsTest)
#include "tst_mainWindowViews.moc"
