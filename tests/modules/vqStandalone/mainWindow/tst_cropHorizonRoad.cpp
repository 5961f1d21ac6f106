// Cropping on the road, in the real window on the real engine and photos:
// the frame is set to 3:2 in the crop pane, its corners are dragged on the
// picture with the mouse and Enter applies it; the saved file is the frame
// in output pixels and the same pixels as an uncropped save. Undo brings
// the whole picture back to the next save. Escape, undo while cropping and
// resetting every setting never leave a crop without area. A line laid along
// a tilted line and applied levels it in the saved file.

#include "windowSession.h"

#include <correctionEngine/CEutils.h>
#include <keys/processingIds.h>
#include <vqCorrection/CorrectionHost.h>
#include <vqCrop/CropCorrection.h>
#include <vqCrop/CropGraphicsItems.h>
#include <vqCrop/CropGraphicsRect.h>

#include <QComboBox>
#include <QPainter>
#include <QGraphicsView>
#include <QImageReader>
#include <QTemporaryDir>

using namespace WindowTest;

namespace {

// A JPEG save of the same pixels differs by its rounding: the means of
// small cells agree within this.
constexpr double kSameRegionLevels = 2.0;
constexpr int kCells = 8;

// The user drags a frame handle on the view by `offset` view pixels.
void dragHandle(QGraphicsView* view, const QGraphicsItem* handle, QPoint offset)
{
    QWidget* viewport = view->viewport();
    const QPoint start = view->mapFromScene(handle->sceneBoundingRect().center());
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, start);
    constexpr int kSteps = 10;
    for (int step = 1; step <= kSteps; ++step)
        QTest::mouseMove(viewport, start + offset * step / kSteps);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, start + offset);
}

double meanLevel(const QImage& picture, const QRect& cell)
{
    double sum = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y) {
        for (int x = cell.left(); x <= cell.right(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            sum += (qRed(pixel) + qGreen(pixel) + qBlue(pixel)) / 3.0;
        }
    }
    return sum / (cell.width() * cell.height());
}

// The largest difference between the mean levels of matching cells.
double largestCellDifference(const QImage& a, const QImage& b)
{
    double largest = 0;
    for (int row = 0; row < kCells; ++row) {
        for (int column = 0; column < kCells; ++column) {
            const QRect cell(column * a.width() / kCells, row * a.height() / kCells, a.width() / kCells,
                             a.height() / kCells);
            largest = std::max(largest, std::abs(meanLevel(a, cell) - meanLevel(b, cell)));
        }
    }
    return largest;
}

// The engine's crop is none or has an area.
bool cropIsNoneOrHasArea(const CProcessEngine& engine, QString& seen)
{
    const Qov::ValueArray crop = engine.getCropRect(false, false);
    if (crop.Count() == 0)
        return true;
    const QRectF rect = CeUtils::qovCropToQRectF(crop);
    seen = QStringLiteral("crop %1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
    return crop.Count() == 4 && rect.width() > 0 && rect.height() > 0;
}

// The row of the darkest run in a column, as the centre of its dark pixels.
double darkRowCentre(const QImage& picture, int column)
{
    double sum = 0;
    int count = 0;
    for (int y = 0; y < picture.height(); ++y) {
        if (qGray(picture.pixel(column, y)) < 96) {
            sum += y;
            ++count;
        }
    }
    return count ? sum / count : -1;
}

} // namespace

class CCropHorizonRoadTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { m_session.start(); }
    void cleanupTestCase() { m_session.stop(); }
    void cropToThreeByTwoAndUndo_data();
    void cropToThreeByTwoAndUndo();
    void escapeUndoAndResetLeaveNoEmptyCrop();
    void horizonLineLevelsATiltedLine();

private:
    QImage saveAs(const QString& path)
    {
        CMainWindow& window = *m_session.window;
        QSignalSpy saved(&window, &CMainWindow::imageSaved);
        m_session.dialogs->saveAnswers.push_back(path);
        if (!window.saveAs())
            return QImage();
        if (saved.isEmpty() && !saved.wait(CWindowSession::kWaitMs))
            return QImage();
        return QImageReader(path).read();
    }

    CWindowSession m_session;
};

void CCropHorizonRoadTest::cropToThreeByTwoAndUndo_data()
{
    QTest::addColumn<QString>("photo");
    QTest::newRow("landscape JPEG") << QStringLiteral("fujifilm_finepix_f40fd.jpg");
    QTest::newRow("orientation 8") << QStringLiteral("canon_powershot_a85_orient8.jpg");
    QTest::newRow("orientation 6") << QStringLiteral("canon_eos_1000d_orient6.jpg");
}

void CCropHorizonRoadTest::cropToThreeByTwoAndUndo()
{
    QFETCH(QString, photo);
    CMainWindow& window = *m_session.window;
    CorrectionHost& host = CorrectionHost::instance();
    CUndoController& undo = CUndoController::instance();
    QVERIFY(m_session.open(CWindowSession::photo(photo.toLatin1().constData())));
    QTemporaryDir out;
    const QImage whole = saveAs(out.filePath(QStringLiteral("whole.jpg")));
    QVERIFY(!whole.isNull());

    QAction* cropAction = windowAction(window, "actionCrop");
    QVERIFY(cropAction && cropAction->isEnabled());
    cropAction->trigger();
    QCOMPARE(host.currentCorrectionUuid(), CorrectionToolIds::kCrop);
    QVERIFY(cropAction->isChecked());
    auto* crop = dynamic_cast<CCropCorrection*>(host.getCorrection(CorrectionToolIds::kCrop));
    QVERIFY(crop && crop->frame() && crop->toolPanel());
    QVERIFY(crop->toolPanel()->isVisible());

    // 3:2 from the pane's list, as the user picks it.
    auto* ratios = crop->toolPanel()->findChild<QComboBox*>();
    QVERIFY(ratios);
    const int threeByTwo = ratios->findText(QStringLiteral("3/2"));
    QVERIFY(threeByTwo >= 0);
    // What the list's popup does when the user clicks an entry.
    ratios->setCurrentIndex(threeByTwo);
    emit ratios->activated(threeByTwo);
    QCoreApplication::processEvents();

    auto* view = window.findChild<QGraphicsView*>(QStringLiteral("graphicsViewSingle"));
    QVERIFY(view);
    const QRectF before = crop->frame()->frame();
    dragHandle(view, crop->frame()->handle(TopLeftPoint), QPoint(60, 40));
    dragHandle(view, crop->frame()->handle(BottomRightPoint), QPoint(-50, -30));
    const QRectF frame = crop->frame()->frame();
    QVERIFY2(frame.width() < before.width() - 10 && frame.top() > before.top() + 5,
             qPrintable(QStringLiteral("frame %1x%2 at %3,%4")
                            .arg(frame.width())
                            .arg(frame.height())
                            .arg(frame.x())
                            .arg(frame.y())));

    // Enter on the picture applies the crop.
    view->viewport()->setFocus();
    const QImage shown = m_session.afterOf([&] { QTest::keyClick(view->viewport(), Qt::Key_Return); });
    QVERIFY(!shown.isNull());
    QVERIFY(host.currentCorrectionUuid().isNull());
    QVERIFY(!cropAction->isChecked());

    const QImage cropped = saveAs(out.filePath(QStringLiteral("cropped.jpg")));
    QVERIFY(!cropped.isNull());
    const QString sizes = QStringLiteral("file %1x%2, frame %3x%4 at %5,%6")
                              .arg(cropped.width())
                              .arg(cropped.height())
                              .arg(frame.width())
                              .arg(frame.height())
                              .arg(frame.x())
                              .arg(frame.y());
    QVERIFY2(std::abs(cropped.width() - frame.width()) <= 1 && std::abs(cropped.height() - frame.height()) <= 1,
             qPrintable(sizes));
    const int longSide = std::max(cropped.width(), cropped.height());
    const int shortSide = std::min(cropped.width(), cropped.height());
    QVERIFY2(std::abs(longSide * 2 - shortSide * 3) <= 3, qPrintable(sizes));
    const QImage region = whole.copy(QRect(frame.topLeft().toPoint(), cropped.size()));
    const double difference = largestCellDifference(region, cropped);
    QVERIFY2(difference <= kSameRegionLevels,
             qPrintable(sizes + QStringLiteral(", cell levels differ by %1").arg(difference)));

    // Undo: the whole picture again.
    m_session.afterOf([&] { undo.undo(); });
    const QImage undone = saveAs(out.filePath(QStringLiteral("undone.jpg")));
    QCOMPARE(undone.size(), whole.size());
}

void CCropHorizonRoadTest::escapeUndoAndResetLeaveNoEmptyCrop()
{
    CMainWindow& window = *m_session.window;
    CorrectionHost& host = CorrectionHost::instance();
    CUndoController& undo = CUndoController::instance();
    QVERIFY(m_session.open(CWindowSession::photo("canon_eos_6d_adobergb_small.jpg")));
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTemporaryDir out;
    const QImage whole = saveAs(out.filePath(QStringLiteral("whole.jpg")));
    QVERIFY(!whole.isNull());
    auto* view = window.findChild<QGraphicsView*>(QStringLiteral("graphicsViewSingle"));
    QVERIFY(view);
    auto* crop = dynamic_cast<CCropCorrection*>(host.getCorrection(CorrectionToolIds::kCrop));
    QVERIFY(crop);
    QAction* cropAction = windowAction(window, "actionCrop");
    QString seen;

    // Escape: the frame dragged is forgotten.
    cropAction->trigger();
    dragHandle(view, crop->frame()->handle(TopLeftPoint), QPoint(80, 60));
    QTest::keyClick(view->viewport(), Qt::Key_Escape);
    QVERIFY(host.currentCorrectionUuid().isNull());
    QVERIFY2(cropIsNoneOrHasArea(*m_session.engine, seen), qPrintable(seen));
    m_session.settle();
    QCOMPARE(saveAs(out.filePath(QStringLiteral("escaped.jpg"))).size(), whole.size());

    // Undo while the frame is open, then apply what is left.
    cropAction->trigger();
    dragHandle(view, crop->frame()->handle(BottomRightPoint), QPoint(-80, -60));
    undo.undo();
    QVERIFY2(cropIsNoneOrHasArea(*m_session.engine, seen), qPrintable(seen));
    if (!host.currentCorrectionUuid().isNull())
        QTest::keyClick(view->viewport(), Qt::Key_Return);
    m_session.settle();
    QVERIFY2(cropIsNoneOrHasArea(*m_session.engine, seen), qPrintable(seen));

    // A crop applied, then every setting reset: the whole picture, never an empty one.
    cropAction->trigger();
    dragHandle(view, crop->frame()->handle(TopLeftPoint), QPoint(80, 60));
    m_session.afterOf([&] { QTest::keyClick(view->viewport(), Qt::Key_Return); });
    const QImage cropped = saveAs(out.filePath(QStringLiteral("cropped.jpg")));
    QVERIFY(cropped.width() < whole.width());
    m_session.afterOf([&] { windowAction(window, "actionResetImageSettings")->trigger(); });
    QVERIFY2(cropIsNoneOrHasArea(*m_session.engine, seen), qPrintable(seen));
    QCOMPARE(saveAs(out.filePath(QStringLiteral("reset.jpg"))).size(), whole.size());
    // The reset is one step: its undo brings the crop back.
    m_session.afterOf([&] { undo.undo(); });
    QCOMPARE(saveAs(out.filePath(QStringLiteral("resetUndone.jpg"))).size(), cropped.size());
}

void CCropHorizonRoadTest::horizonLineLevelsATiltedLine()
{
    // A white picture with a dark line through its middle, 3.5 degrees up to the right.
    constexpr double kTilt = 3.5;
    const QSize size(900, 600);
    QImage tilted(size, QImage::Format_RGB32);
    tilted.fill(Qt::white);
    const QPointF centre(size.width() / 2.0, size.height() / 2.0);
    const double slope = std::tan(qDegreesToRadians(kTilt));
    auto onLine = [&](double x) { return QPointF(x, centre.y() - (x - centre.x()) * slope); };
    {
        QPainter painter(&tilted);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::black, 4));
        painter.drawLine(onLine(0), onLine(size.width()));
    }
    QTemporaryDir out;
    const QString source = out.filePath(QStringLiteral("tilted.jpg"));
    QVERIFY(tilted.save(source, "JPEG", 100));

    CMainWindow& window = *m_session.window;
    CorrectionHost& host = CorrectionHost::instance();
    QVERIFY(m_session.open(source));
    windowAction(window, "actionHorizon")->trigger();
    QCOMPARE(host.currentCorrectionUuid(), CorrectionToolIds::kHorizon);
    auto* view = window.findChild<QGraphicsView*>(QStringLiteral("graphicsViewSingle"));
    QVERIFY(view);
    const QPoint from = view->mapFromScene(onLine(size.width() * 0.2));
    const QPoint to = view->mapFromScene(onLine(size.width() * 0.8));
    QWidget* viewport = view->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, from);
    constexpr int kSteps = 20;
    for (int step = 1; step <= kSteps; ++step)
        QTest::mouseMove(viewport, from + (to - from) * step / kSteps);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, to);
    m_session.settle();
    m_session.afterOf([&] { QTest::keyClick(viewport, Qt::Key_Return); });
    QVERIFY(host.currentCorrectionUuid().isNull());

    const QImage level = saveAs(out.filePath(QStringLiteral("level.jpg")));
    QVERIFY(!level.isNull());
    const double left = darkRowCentre(level, level.width() / 5);
    const double right = darkRowCentre(level, level.width() * 4 / 5);
    QVERIFY2(left >= 0 && right >= 0 && std::abs(left - right) <= 1.0,
             qPrintable(QStringLiteral("line at rows %1 and %2 in %3x%4")
                            .arg(left)
                            .arg(right)
                            .arg(level.width())
                            .arg(level.height())));
    QVERIFY(level.width() < size.width() && level.height() < size.height());
}

QOV_TEST_MAIN(CCropHorizonRoadTest)
#include "tst_cropHorizonRoad.moc"
