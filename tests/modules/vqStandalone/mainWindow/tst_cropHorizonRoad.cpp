// Cropping on the road, in the real window on the real engine and photos:
// the frame is set to 3:2 in the crop pane, its corners are dragged on the
// picture with the mouse and Enter applies it; the saved file is the frame
// in output pixels and the same pixels as an uncropped save. Undo brings
// the whole picture back to the next save. Escape, undo while cropping and
// resetting every setting never leave a crop without area. A line laid along
// a tilted line and applied levels it in the saved file. A frame left open
// when the window closes is in what Save of the closing question writes.

#include "testApplication.h"

#include <FilmStrip/FilmView.h>
#include <FilmStrip/FilmWidget.h>
#include <modalAnswerer.h>
#include <programWindow.h>

#include <correctionEngine/CEutils.h>
#include <keys/processingIds.h>
#include <vqCorrection/CorrectionHost.h>
#include <vqCrop/CropCorrection.h>
#include <vqCrop/CropGraphicsItems.h>
#include <vqCrop/CropGraphicsRect.h>
#include <vqCrop/CropSizeLabel.h>
#include <vqHorizon/HorizonCorrection.h>
#include <vqHorizon/HorizonDefines.h>
#include <vqHorizon/HorizonGraphicsItem.h>
#include <vqHorizon/HorizonLine.h>
#include <vqZoomController/ZoomController.h>
#include <settingWidget/SettingsWidget.h>
#include <uiControls/Slider.h>
#include <undo/UndoController.h>
#include <utilsWidgets/widgets/actionManager.h>
#include <utilsWidgets/widgets/iconViewer.h>
#include <utilsWidgets/widgets/settingsPushButton.h>
#include <vqPresets/presetController.h>
#include <vqVignetting/VignettingCorrection.h>
#include <vqVignetting/VignettingGraphicsItem.h>

#include <settingWidget/panelServices.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QSlider>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QGraphicsView>
#include <QImageReader>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTransform>

using namespace QovTest;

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

// A white picture with a dark line through its middle, 3.5 degrees up to the right.
constexpr double kTilt = 3.5;
const QSize kTiltedSize(900, 600);

QPointF onTiltedLine(double x)
{
    const QPointF centre(kTiltedSize.width() / 2.0, kTiltedSize.height() / 2.0);
    return QPointF(x, centre.y() - (x - centre.x()) * std::tan(qDegreesToRadians(kTilt)));
}

QImage tiltedPicture()
{
    QImage tilted(kTiltedSize, QImage::Format_RGB32);
    tilted.fill(Qt::white);
    QPainter painter(&tilted);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 4));
    painter.drawLine(onTiltedLine(0), onTiltedLine(kTiltedSize.width()));
    return tilted;
}

// The user draws the straighten line on the picture from one scene point to another.
void layLine(QGraphicsView* view, QPointF fromScene, QPointF toScene)
{
    const QPoint from = view->mapFromScene(fromScene);
    const QPoint to = view->mapFromScene(toScene);
    QWidget* viewport = view->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, from);
    constexpr int kSteps = 20;
    for (int step = 1; step <= kSteps; ++step)
        QTest::mouseMove(viewport, from + (to - from) * step / kSteps);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, to);
}

// The pixels whose colour differs clearly between two pictures of one size.
int differingPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return a.width() * a.height();
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) > 60)
                ++count;
        }
    }
    return count;
}

// The centre of the brightest part of a picture darkened toward its edges:
// the mean place of the pixels within a few levels of the brightest.
QPointF brightestCentre(const QImage& picture)
{
    int brightest = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            brightest = std::max(brightest, qGray(picture.pixel(x, y)));
    }
    QPointF sum;
    int count = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (qGray(picture.pixel(x, y)) >= brightest - 3) {
                sum += QPointF(x, y);
                ++count;
            }
        }
    }
    return count ? sum / count : QPointF(-1, -1);
}


// The tool bar's picture of the current tool: shown, and the tool's own
// icon; with no tool current, none shows.
bool toolBarShowsIconOf(const CMainWindow& window, const QUuid& tool, QString& seen)
{
    const auto* viewer = window.findChild<CIconViewer*>(QStringLiteral("correctionIcon"));
    if (!viewer) {
        seen = QStringLiteral("the tool bar has no picture of its tool");
        return false;
    }
    if (tool.isNull()) {
        seen = QStringLiteral("a picture shows with no tool current");
        return !viewer->isVisible();
    }
    const QString path = CorrectionHost::instance().getCorrection(tool)->iconPath();
    seen = QStringLiteral("visible %1, picture of %2").arg(viewer->isVisible()).arg(path);
    const QImage own = QPixmap(path).toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage shown = viewer->icon().pixmap(own.size()).toImage().convertToFormat(QImage::Format_ARGB32);
    return viewer->isVisible() && !own.isNull() && shown == own;
}

} // namespace

class CCropHorizonRoadTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // An earlier run left the grid switched off.
        QOV_ztnv7::CSettings().setValue(QStringLiteral("crop.showGrid"), false);
        m_session.start();
    }
    void gridFollowsShowGrid();
    void cleanupTestCase() { m_session.stop(); }
    void cropToThreeByTwoAndUndo_data();
    void cropToThreeByTwoAndUndo();
    void escapeUndoAndResetLeaveNoEmptyCrop();
    void horizonLineLevelsATiltedLine();
    void horizonCancelRestoresAngleAndCrop();
    void horizonHandlesAnswerThePointer();
    void vignettingPinOnATurnedPhoto();
    void centreButtonFollowsItsTool_data();
    void centreButtonFollowsItsTool();
    void turnedBackToItsStoredSide();
    // Last: the window closes.
    void cropLeftOpenIsSavedOnClose();

private:
    QImage saveAs(const QString& path)
    {
        CMainWindow& window = *m_session.window;
        QSignalSpy saved(&window, &CMainWindow::imageSaved);
        m_session.dialogs->saveAnswers.push_back(path);
        if (!window.saveAs())
            return QImage();
        if (saved.isEmpty() && !saved.wait(CProgramSession::kWaitMs))
            return QImage();
        return QImageReader(path).read();
    }

    // The tilted picture saved at `path`, opened, with the straighten tool
    // current: the view it is shown in, or null.
    QGraphicsView* openTiltedInHorizonTool(const QString& path)
    {
        CMainWindow& window = *m_session.window;
        if (!tiltedPicture().save(path, "JPEG", 100) || !m_session.open(path))
            return nullptr;
        windowAction(window, "actionHorizon")->trigger();
        if (CorrectionHost::instance().currentCorrectionUuid() != CorrectionToolIds::kHorizon)
            return nullptr;
        return window.findChild<QGraphicsView*>(QStringLiteral("graphicsViewSingle"));
    }

    CProgramSession m_session;
};

// The thirds grid shows exactly while "Show grid" is checked, and the box
// shows which: as an earlier run left it, after the user switches it, and
// on the next photo.
void CCropHorizonRoadTest::gridFollowsShowGrid()
{
    CMainWindow& window = *m_session.window;
    CorrectionHost& host = CorrectionHost::instance();
    auto* crop = dynamic_cast<CCropCorrection*>(host.getCorrection(CorrectionToolIds::kCrop));
    QVERIFY(crop);
    QAction* cropAction = windowAction(window, "actionCrop");
    auto* view = window.findChild<QGraphicsView*>(QStringLiteral("graphicsViewSingle"));
    QVERIFY(view);
    const char* photos[] = {"canon_eos_6d_adobergb_small.jpg", "fujifilm_finepix_f40fd.jpg",
                            "canon_eos_6d_adobergb_small.jpg", "canon_powershot_a85_orient8.jpg"};
    // The box as the user leaves it on each photo, after the first.
    const bool chosen[] = {false, true, true, false};
    bool expected = false;
    for (int i = 0; i < 4; ++i) {
        const QString step = QStringLiteral("photo %1").arg(i);
        QVERIFY(m_session.open(CProgramSession::photoPath(photos[i])));
        cropAction->trigger();
        QCOMPARE(host.currentCorrectionUuid(), CorrectionToolIds::kCrop);
        QString seen;
        QVERIFY2(toolBarShowsIconOf(window, CorrectionToolIds::kCrop, seen), qPrintable(seen));
        auto* box = crop->toolPanel()->findChild<QCheckBox*>(QStringLiteral("showGridCheckBox"));
        QVERIFY(box);
        QVERIFY2(box->isChecked() == expected, qPrintable(step));
        QVERIFY2(crop->frame()->isGridShown() == expected, qPrintable(step));
        // A drag of the frame shows no grid the box hides.
        dragHandle(view, crop->frame()->handle(TopLeftPoint), QPoint(30, 20));
        QVERIFY2(crop->frame()->isGridShown() == expected, qPrintable(step));
        if (box->isChecked() != chosen[i]) {
            // The box looks different in its two states, as the window draws it.
            const QImage before = box->grab().toImage();
            QTest::mouseClick(box, Qt::LeftButton);
            const int changed = differingPixels(before, box->grab().toImage());
            QVERIFY2(changed >= 20, qPrintable(step + QStringLiteral(": %1 pixels changed").arg(changed)));
        }
        expected = chosen[i];
        QVERIFY2(crop->frame()->isGridShown() == expected, qPrintable(step));
        QCOMPARE(QOV_ztnv7::CSettings().value(QStringLiteral("crop.showGrid")).toBool(), expected);
        // Off and on again the tool keeps the choice.
        QTest::keyClick(view->viewport(), Qt::Key_Escape);
        cropAction->trigger();
        QVERIFY2(crop->frame()->isGridShown() == expected, qPrintable(step));
        QTest::keyClick(view->viewport(), Qt::Key_Escape);
        QVERIFY(host.currentCorrectionUuid().isNull());
    }
}

void CCropHorizonRoadTest::cropToThreeByTwoAndUndo_data()
{
    QTest::addColumn<QString>("photo");
    QTest::addColumn<bool>("turned");
    QTest::newRow("landscape JPEG") << QStringLiteral("fujifilm_finepix_f40fd.jpg") << false;
    QTest::newRow("orientation 8") << QStringLiteral("canon_powershot_a85_orient8.jpg") << false;
    QTest::newRow("orientation 6") << QStringLiteral("canon_eos_1000d_orient6.jpg") << false;
    QTest::newRow("landscape JPEG turned right") << QStringLiteral("fujifilm_finepix_f40fd.jpg") << true;
    QTest::newRow("orientation 6 turned right") << QStringLiteral("canon_eos_1000d_orient6.jpg") << true;
}

void CCropHorizonRoadTest::cropToThreeByTwoAndUndo()
{
    QFETCH(QString, photo);
    QFETCH(bool, turned);
    CMainWindow& window = *m_session.window;
    CorrectionHost& host = CorrectionHost::instance();
    CUndoController& undo = CUndoController::instance();
    QVERIFY(m_session.open(CProgramSession::photoPath(photo.toLatin1().constData())));
    QTemporaryDir out;
    const QImage upright = saveAs(out.filePath(QStringLiteral("upright.jpg")));
    QVERIFY(!upright.isNull());
    if (turned) {
        m_session.afterOf([&] { windowAction(window, "actionRotateRight")->trigger(); });
        m_session.settle();
    }
    // The whole picture as it shows now, turned or not.
    const QImage whole = turned ? saveAs(out.filePath(QStringLiteral("whole.jpg"))) : upright;
    QVERIFY(!whole.isNull());
    if (turned)
        QCOMPARE(whole.size(), upright.size().transposed());

    QAction* cropAction = windowAction(window, "actionCrop");
    QVERIFY(cropAction && cropAction->isEnabled());
    // (A command given while the save still renders waits for it.)
    cropAction->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(host.currentCorrectionUuid(), CorrectionToolIds::kCrop, CProgramSession::kWaitMs);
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
    // The label beside the frame tells the size the file will have.
    CCropSizeLabel* label = crop->sizeLabel();
    QVERIFY(label);
    QCOMPARE(label->cropRect(), frame);
    const QString labelText = label->text();
    // It shows on the picture's view, at the frame's bottom-right corner.
    QVERIFY(label->isVisible());
    const QPoint labelAt = view->mapFromScene(label->scenePos());
    const QPoint corner = view->mapFromScene(frame.bottomRight());
    QVERIFY2(view->viewport()->rect().contains(labelAt) && (labelAt - corner).manhattanLength() <= 4 * 80,
             qPrintable(QStringLiteral("label at %1,%2, frame corner at %3,%4")
                            .arg(labelAt.x())
                            .arg(labelAt.y())
                            .arg(corner.x())
                            .arg(corner.y())));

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
    const QRegularExpressionMatch labelled = QRegularExpression(QStringLiteral("(\\d+)\\D+(\\d+)")).match(labelText);
    QVERIFY2(labelled.hasMatch(), qPrintable(labelText));
    QVERIFY2(std::abs(labelled.captured(1).toInt() - cropped.width()) <= 1
                 && std::abs(labelled.captured(2).toInt() - cropped.height()) <= 1,
             qPrintable(sizes + QStringLiteral(", label \"%1\"").arg(labelText)));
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
    QVERIFY(m_session.open(CProgramSession::photoPath("canon_eos_6d_adobergb_small.jpg")));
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
    // The strip's reset (a click on the preset already shown) resets the panel, and the tools with it.
    m_session.afterOf([&] { emit window.filmWidget()->filmView()->resetSettings(); });
    QVERIFY2(cropIsNoneOrHasArea(*m_session.engine, seen), qPrintable(seen));
    QCOMPARE(saveAs(out.filePath(QStringLiteral("stripReset.jpg"))).size(), whole.size());
}

void CCropHorizonRoadTest::horizonLineLevelsATiltedLine()
{
    QTemporaryDir out;
    const QString source = out.filePath(QStringLiteral("tilted.jpg"));
    CorrectionHost& host = CorrectionHost::instance();
    QGraphicsView* view = openTiltedInHorizonTool(source);
    QVERIFY(view);
    layLine(view, onTiltedLine(kTiltedSize.width() * 0.2), onTiltedLine(kTiltedSize.width() * 0.8));
    m_session.settle();
    m_session.afterOf([&] { QTest::keyClick(view->viewport(), Qt::Key_Return); });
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
    QVERIFY(level.width() < kTiltedSize.width() && level.height() < kTiltedSize.height());

    // The same angle given to the engine directly on a copy of the picture:
    // the engine's own automatic crop for it has the size of the file.
    const double angle = m_session.engine->getKeystoningHorizon(false);
    QVERIFY2(std::abs(std::abs(angle) - kTilt) < 0.5, qPrintable(QString::number(angle)));
    const QString copy = out.filePath(QStringLiteral("tiltedCopy.jpg"));
    QVERIFY(QFile::copy(source, copy));
    QVERIFY(m_session.open(copy));
    m_session.afterOf([&] { m_session.engine->setKeystoningHorizon(angle, true); });
    const QImage automatic = saveAs(out.filePath(QStringLiteral("automatic.jpg")));
    QVERIFY2(std::abs(automatic.width() - level.width()) <= 1 && std::abs(automatic.height() - level.height()) <= 1,
             qPrintable(QStringLiteral("straightened %1x%2, the engine's crop %3x%4")
                            .arg(level.width())
                            .arg(level.height())
                            .arg(automatic.width())
                            .arg(automatic.height())));
}

// A picture straightened by the slider and then cropped; the straighten tool
// opened again, turned further, then cancelled: the angle and the crop are
// those from before, in the engine and in the saved file.
void CCropHorizonRoadTest::horizonCancelRestoresAngleAndCrop()
{
    QTemporaryDir out;
    const QString source = out.filePath(QStringLiteral("tiltedForCancel.jpg"));
    QVERIFY(tiltedPicture().save(source, "JPEG", 100));
    CMainWindow& window = *m_session.window;
    CorrectionHost& host = CorrectionHost::instance();
    QVERIFY(m_session.open(source));
    auto* view = window.findChild<QGraphicsView*>(QStringLiteral("graphicsViewSingle"));
    QVERIFY(view);

    // Two degrees on the pane's slider, applied.
    windowAction(window, "actionHorizon")->trigger();
    auto* slider = host.getCorrection(CorrectionToolIds::kHorizon)->toolPanel()->findChild<QSlider*>();
    QVERIFY(slider);
    const double perDegree = slider->maximum() / HorizonAngles::kLimit;
    m_session.afterOf([&] { slider->setValue(int(std::lround(2 * perDegree))); });
    m_session.afterOf([&] { QTest::keyClick(view->viewport(), Qt::Key_Return); });
    QVERIFY(host.currentCorrectionUuid().isNull());
    const double angle = m_session.engine->getKeystoningHorizon(false);
    QVERIFY2(std::abs(angle - 2) < 0.05, qPrintable(QString::number(angle)));

    // A crop inside the straightened picture.
    auto* crop = dynamic_cast<CCropCorrection*>(host.getCorrection(CorrectionToolIds::kCrop));
    QVERIFY(crop);
    windowAction(window, "actionCrop")->trigger();
    dragHandle(view, crop->frame()->handle(TopLeftPoint), QPoint(60, 40));
    m_session.afterOf([&] { QTest::keyClick(view->viewport(), Qt::Key_Return); });
    const Qov::ValueArray cropped = m_session.engine->getCropRect(false, false);
    QCOMPARE(cropped.Count(), 4u);
    const QImage before = saveAs(out.filePath(QStringLiteral("before.jpg")));
    QVERIFY(!before.isNull());

    // Straighten again, by minus three degrees on the slider, then cancel.
    windowAction(window, "actionHorizon")->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(host.currentCorrectionUuid(), CorrectionToolIds::kHorizon, CProgramSession::kWaitMs);
    m_session.afterOf([&] { slider->setValue(int(std::lround(-3 * perDegree))); });
    QVERIFY2(std::abs(m_session.engine->getKeystoningHorizon(false) + 3) < 0.05, "the slider did not reach the engine");
    m_session.afterOf([&] { QTest::keyClick(view->viewport(), Qt::Key_Escape); });
    QVERIFY(host.currentCorrectionUuid().isNull());
    QCOMPARE(m_session.engine->getKeystoningHorizon(false), angle);
    const Qov::ValueArray restored = m_session.engine->getCropRect(false, false);
    QCOMPARE(restored.Count(), 4u);
    for (int i = 0; i < 4; ++i)
        QVERIFY2(std::abs(restored[i].AsDouble() - cropped[i].AsDouble()) < 1e-9, qPrintable(QString::number(i)));
    QCOMPARE(saveAs(out.filePath(QStringLiteral("cancelled.jpg"))).size(), before.size());
}

// The straighten line's handles on a picture shown at 40 %: the handle under
// the pointer takes its hover look, a pressed one its pressed look, and a
// press on the edge of the handle's picture drags that handle instead of
// laying a new line from the press.
void CCropHorizonRoadTest::horizonHandlesAnswerThePointer()
{
    QTemporaryDir out;
    CorrectionHost& host = CorrectionHost::instance();
    QGraphicsView* view = openTiltedInHorizonTool(out.filePath(QStringLiteral("tiltedHandles.jpg")));
    QVERIFY(view);
    auto* horizon = dynamic_cast<HorizonCorrection*>(host.getCorrection(CorrectionToolIds::kHorizon));
    QVERIFY(horizon && horizon->line());
    QString seen;
    QVERIFY2(toolBarShowsIconOf(*m_session.window, CorrectionToolIds::kHorizon, seen), qPrintable(seen));
    m_session.afterOf([] { CZoomController::instance().setZoom(40); });
    QVERIFY(m_session.settle());
    QVERIFY2(view->transform().m11() < 0.5, qPrintable(QString::number(view->transform().m11())));

    HorizonLinePoint* left = horizon->line()->leftPoint();
    HorizonLinePoint* right = horizon->line()->rightPoint();
    const QPointF leftBefore = left->pos();
    const QPointF rightBefore = right->pos();
    QWidget* viewport = view->viewport();
    const QPoint centre = view->mapFromScene(right->scenePos());
    // The handle as it paints itself now (the picture under it changes as
    // sharper renders arrive, so the view's pixels cannot tell).
    const auto look = [right] {
        QImage picture(48, 48, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.translate(24, 24);
        QStyleOptionGraphicsItem option;
        right->paint(&painter, &option, nullptr);
        return picture;
    };
    // Six pixels right of the centre: on the handle's picture, which keeps
    // its size on the screen whatever the zoom.
    const QPoint onEdge = centre + QPoint(6, 0);
    QTest::mouseMove(viewport, centre + QPoint(60, 60));
    const QImage atRest = look();
    QTest::mouseMove(viewport, onEdge);
    QVERIFY2(right->isHovered(), "the handle under the pointer does not know it");
    const QImage hovered = look();
    QVERIFY2(differingPixels(atRest, hovered) > 10, "the handle under the pointer looks as at rest");
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, onEdge);
    QVERIFY2(right->isPressed(), "a press on the handle's edge did not reach it");
    QVERIFY2(differingPixels(hovered, look()) > 10, "the pressed handle looks as hovered");

    constexpr int kSteps = 8;
    for (int step = 1; step <= kSteps; ++step)
        QTest::mouseMove(viewport, onEdge + QPoint(0, -40) * step / kSteps);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, onEdge + QPoint(0, -40));
    m_session.settle();
    QVERIFY2(left->pos() == leftBefore, "a press on the handle laid a new line");
    QVERIFY2(right->pos().y() < rightBefore.y() - 40, qPrintable(QStringLiteral("the right handle went from %1 to %2")
                                                                     .arg(rightBefore.y())
                                                                     .arg(right->pos().y())));
    QVERIFY(!right->isPressed());
    m_session.afterOf([&] { QTest::keyClick(viewport, Qt::Key_Escape); });
    QVERIFY(host.currentCorrectionUuid().isNull());
    QVERIFY2(toolBarShowsIconOf(*m_session.window, QUuid(), seen), qPrintable(seen));
}

// A plain grey picture turned right, darkened toward a vignetting centre
// that the user drags with the pin to the upper left: the saved file is
// brightest where the pin was dropped, as the picture is displayed; the
// tool's reset brings it back to the middle.
void CCropHorizonRoadTest::vignettingPinOnATurnedPhoto()
{
    QTemporaryDir out;
    const QString source = out.filePath(QStringLiteral("grey.jpg"));
    QImage grey(900, 600, QImage::Format_RGB32);
    grey.fill(QColor(170, 170, 170));
    QVERIFY(grey.save(source, "JPEG", 100));

    CMainWindow& window = *m_session.window;
    CorrectionHost& host = CorrectionHost::instance();
    CProcessEngine& engine = *m_session.engine;
    QVERIFY(m_session.open(source));
    m_session.afterOf([&] { windowAction(window, "actionRotateRight")->trigger(); });
    m_session.settle();
    // A strong vignette whose fall-off starts at its centre.
    const auto strongVignette = [&] {
        m_session.afterOf([&] {
            engine.onCEPropertyFloatChanged("ArtisticVignettingCornerAttenuation", 100);
            engine.onCEPropertyFloatChanged("ArtisticVignettingMidFieldAttenuation", 0);
            engine.onCEPropertyBoolChanged("ArtisticVignettingActive", true);
        });
    };
    strongVignette();

    auto* view = window.findChild<QGraphicsView*>(QStringLiteral("graphicsViewSingle"));
    QVERIFY(view);
    auto* vignetting =
        dynamic_cast<VignettingCorrection*>(host.getCorrection(CorrectionToolIds::kArtisticVignettingCenter));
    QVERIFY(vignetting && vignetting->pin());
    static_cast<ICorrectionToolHost&>(window).startTool(ICorrectionToolHost::ETool::CreativeVignetting);
    QCOMPARE(host.currentCorrectionUuid(), CorrectionToolIds::kArtisticVignettingCenter);
    const QRectF scene = view->scene()->sceneRect();
    QCOMPARE(scene.size().toSize(), QSize(600, 900));
    const QPointF target(scene.width() * 0.25, scene.height() * 0.3);
    QWidget* viewport = view->viewport();
    const QPoint from = view->mapFromScene(vignetting->pin()->scenePos());
    const QPoint to = view->mapFromScene(target);
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, from);
    for (int step = 1; step <= 10; ++step)
        QTest::mouseMove(viewport, from + (to - from) * step / 10);
    m_session.afterOf([&] { QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, to); });
    // Applying keeps the centre the engine already has: no new picture to wait for.
    QTest::keyClick(viewport, Qt::Key_Return);
    m_session.settle();
    QVERIFY(host.currentCorrectionUuid().isNull());

    // One view pixel of the drop is a few picture pixels at this zoom.
    const double tolerance = 0.05 * scene.width();
    const auto centredAt = [&](const QImage& saved, QPointF expected, const char* what) {
        const QPointF found = brightestCentre(saved);
        const QString seen = QStringLiteral("%1: brightest at %2,%3, expected %4,%5 in %6x%7")
                                 .arg(QLatin1String(what))
                                 .arg(found.x())
                                 .arg(found.y())
                                 .arg(expected.x())
                                 .arg(expected.y())
                                 .arg(saved.width())
                                 .arg(saved.height());
        return std::make_pair(QLineF(found, expected).length() <= tolerance, seen);
    };
    const QImage pinned = saveAs(out.filePath(QStringLiteral("pinned.jpg")));
    QCOMPARE(pinned.size(), QSize(600, 900));
    auto [pinnedRight, pinnedSeen] = centredAt(pinned, target, "dropped");
    QVERIFY2(pinnedRight, qPrintable(pinnedSeen));
    QString presetId;
    QCOMPARE(CPresetController::instance().doAddPreset(QStringLiteral("Pinned vignette"), PresetIdCard(), &presetId),
             1);

    // The pin back in the middle.
    static_cast<ICorrectionToolHost&>(window).startTool(ICorrectionToolHost::ETool::CreativeVignetting);
    m_session.afterOf([&] { host.onReseted(); });
    // Applying keeps the centre the engine already has: no new picture to wait for.
    QTest::keyClick(viewport, Qt::Key_Return);
    m_session.settle();
    const QImage middle = saveAs(out.filePath(QStringLiteral("middle.jpg")));
    auto [middleRight, middleSeen] = centredAt(middle, scene.center(), "reset");
    QVERIFY2(middleRight, qPrintable(middleSeen));

    // The preset saved with the pin puts the centre back where it was.
    bool applied = false;
    m_session.afterOf([&] { applied = window.settingsWidget()->setPreset(presetId); });
    QVERIFY(applied);
    strongVignette();
    const QImage fromPreset = saveAs(out.filePath(QStringLiteral("preset.jpg")));
    auto [presetRight, presetSeen] = centredAt(fromPreset, target, "preset");
    QVERIFY2(presetRight, qPrintable(presetSeen));
    // The pin shows it there too.
    QVERIFY2(QLineF(vignetting->pin()->scenePos(), target).length() <= tolerance,
             qPrintable(QStringLiteral("pin at %1,%2")
                            .arg(vignetting->pin()->scenePos().x())
                            .arg(vignetting->pin()->scenePos().y())));

    // A look without a centre renders the vignette in the middle, and the pin
    // shows it there.
    m_session.afterOf([&] { applied = window.settingsWidget()->setPreset(QStringLiteral("Expresso")); });
    QVERIFY(applied);
    strongVignette();
    const QImage withoutCentre = saveAs(out.filePath(QStringLiteral("look.jpg")));
    auto [lookRight, lookSeen] = centredAt(withoutCentre, scene.center(), "look without a centre");
    QVERIFY2(lookRight, qPrintable(lookSeen));
    QVERIFY2(QLineF(vignetting->pin()->scenePos(), scene.center()).length() <= tolerance,
             qPrintable(QStringLiteral("pin at %1,%2 after a look without a centre")
                            .arg(vignetting->pin()->scenePos().x())
                            .arg(vignetting->pin()->scenePos().y())));
}

// The program's application: the close asks about the changes as in the program.
QOV_TEST_MAIN_IMPL(CCropHorizonRoadTest, WindowTest::CTestApplication)
void CCropHorizonRoadTest::centreButtonFollowsItsTool_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("intensity");
    QTest::addColumn<QUuid>("tool");
    QTest::newRow("creative vignetting") << QStringLiteral("vignettingSettingsPanel_2")
                                         << QStringLiteral("vignettingIntensitySlider_2")
                                         << QUuid(CorrectionToolIds::kArtisticVignettingCenter);
    QTest::newRow("blur") << QStringLiteral("vignettingBlurSettingsPanel_2")
                          << QStringLiteral("blurVignettingIntensity") << QUuid(CorrectionToolIds::kBlurVignettingCenter);
}

void CCropHorizonRoadTest::centreButtonFollowsItsTool()
{
    // The centre button opens its tool; applied from the canvas tool bar the
    // tool closes and the button is released, so one click opens it again;
    // a click during a lock waits for its end; the intensity back to 0 closes
    // an open tool.
    QFETCH(QString, button);
    QFETCH(QString, intensity);
    QFETCH(QUuid, tool);
    CMainWindow& window = *m_session.window;
    QVERIFY(m_session.open(CProgramSession::photoPath(CProgramSession::kSmallPhoto)));
    window.openPresets(false);
    CSettingsWidget& panel = *window.settingsWidget();
    auto* centre = panel.findChild<QOV_ztnv7::CSettingsPushButton*>(button);
    auto* slider = panel.findChild<CSlider*>(intensity);
    QVERIFY(centre && slider);
    slider->setVisualValue(40, true);
    m_session.settle();
    CorrectionHost& host = CorrectionHost::instance();
    auto* apply = window.findChild<QPushButton*>(QStringLiteral("canvasToolApply"));
    QVERIFY(apply);
    for (int round = 0; round < 2; ++round) {
        centre->click();
        QCOMPARE(host.currentCorrectionUuid(), tool);
        QString seen;
        QVERIFY2(toolBarShowsIconOf(window, tool, seen), qPrintable(seen));
        QVERIFY(centre->isButtonChecked());
        QVERIFY(apply->isVisible());
        QTest::mouseClick(apply, Qt::LeftButton);
        m_session.settle();
        QVERIFY(host.currentCorrectionUuid().isNull());
        QVERIFY2(!centre->isButtonChecked(), "the centre button stays checked after its tool closed");
    }
    // Through the action manager: clicked while it is locked, the tool stays
    // shut and the button springs back; after the unlock the click runs.
    auto& actions = Singleton<QOV_ztnv7::CActionManager>::instance();
    actions.blockActions();
    centre->click();
    QVERIFY2(host.currentCorrectionUuid().isNull(), "the tool opened while the commands were held");
    QVERIFY2(!centre->isButtonChecked(), "the button stayed pressed while the commands were held");
    actions.unBlockActions();
    QTRY_COMPARE_WITH_TIMEOUT(host.currentCorrectionUuid(), tool, 3000);
    QVERIFY(centre->isButtonChecked());
    const int steps = CUndoController::instance().count();
    slider->setVisualValue(0, true);
    m_session.settle();
    QVERIFY2(host.currentCorrectionUuid().isNull(), "the tool stays open without an intensity");
    QVERIFY(!centre->isButtonChecked());
    QVERIFY(!centre->isVisibleTo(&panel));
    // Closing the tool is part of the intensity's change, not a step of its own.
    QVERIFY(CUndoController::instance().count() <= steps + 1);
}

// A photo turned by its EXIF orientation and then by the user all the way
// round: each quarter turn shows, the one that reaches the file's stored side
// too, and a full turn gives back the upright photo.
void CCropHorizonRoadTest::turnedBackToItsStoredSide()
{
    CMainWindow& window = *m_session.window;
    QVERIFY(m_session.open(CProgramSession::photoPath("canon_eos_1000d_orient6.jpg")));
    QTemporaryDir out;
    const QImage upright = saveAs(out.filePath(QStringLiteral("upright.jpg")));
    QVERIFY(!upright.isNull());
    for (int turns = 1; turns <= 4; ++turns) {
        m_session.afterOf([&] { windowAction(window, "actionRotateRight")->trigger(); });
        m_session.settle();
        const QImage turned = saveAs(out.filePath(QStringLiteral("turned%1.jpg").arg(turns)));
        QVERIFY(!turned.isNull());
        const QSize expected = turns % 2 ? upright.size().transposed() : upright.size();
        QVERIFY2(turned.size() == expected, qPrintable(QStringLiteral("after %1 quarter turns: %2x%3")
                                                          .arg(turns)
                                                          .arg(turned.width())
                                                          .arg(turned.height())));
        // Turned back by as many quarters, it is the upright photo.
        const QImage back = turned.transformed(QTransform().rotate(-90.0 * turns));
        const QImage a = back.scaled(64, 64).convertToFormat(QImage::Format_RGB32);
        const QImage b = upright.scaled(64, 64).convertToFormat(QImage::Format_RGB32);
        qint64 difference = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                difference += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y)));
        QVERIFY2(difference / (64 * 64) < 8, qPrintable(QString::number(difference / (64 * 64))));
    }
}

// A crop whose tool is still open when the window closes is part of what
// Save in the question about the changes writes.
void CCropHorizonRoadTest::cropLeftOpenIsSavedOnClose()
{
    CMainWindow& window = *m_session.window;
    CorrectionHost& host = CorrectionHost::instance();
    const QString photo = CProgramSession::photoPath("fujifilm_finepix_f40fd.jpg");
    QVERIFY(m_session.open(photo));
    const QModelIndex tile = m_session.firstBlackAndWhiteTile();
    QVERIFY(tile.isValid());
    m_session.afterOf([&] { m_session.clickTile(tile); });
    QVERIFY(CUndoController::instance().isPictureChanged());
    windowAction(window, "actionCrop")->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(host.currentCorrectionUuid(), CorrectionToolIds::kCrop, CProgramSession::kWaitMs);
    auto* crop = dynamic_cast<CCropCorrection*>(host.getCorrection(CorrectionToolIds::kCrop));
    auto* view = window.findChild<QGraphicsView*>(QStringLiteral("graphicsViewSingle"));
    QVERIFY(crop && crop->frame() && view);
    dragHandle(view, crop->frame()->handle(TopLeftPoint), QPoint(60, 40));
    const QRectF frame = crop->frame()->frame();
    const QSize whole = QImageReader(photo).size();
    QVERIFY2(frame.width() < whole.width() - 10 && frame.height() < whole.height() - 10,
             qPrintable(QStringLiteral("frame %1x%2").arg(frame.width()).arg(frame.height())));

    QTemporaryDir out;
    const QString target = out.filePath(QStringLiteral("closed.jpg"));
    m_session.dialogs->saveAnswers.push_back(target);
    QovTest::CModalAnswerer answerer;
    answerer.press(QStringLiteral("saveButton"), QStringLiteral("The picture has been modified"));
    windowAction(window, "actionExit")->trigger();
    QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
    QVERIFY(!window.isVisible());
    const QSize saved = QImageReader(target).size();
    QVERIFY2(std::abs(saved.width() - frame.width()) <= 1 && std::abs(saved.height() - frame.height()) <= 1,
             qPrintable(QStringLiteral("file %1x%2, frame %3x%4")
                            .arg(saved.width())
                            .arg(saved.height())
                            .arg(frame.width())
                            .arg(frame.height())));
}

#include "tst_cropHorizonRoad.moc"
