// bench_canvasTools [photo]: the on-canvas tools in the editor window on the
// real engine, at 1920 x 1080, with a 24-megapixel JPEG open (the shared
// input, or a test photo scaled to 6000 x 4000). Prints the medians and
// largest figures, in milliseconds, of:
//   - a crop-frame handle drag step: mouse move -> the view repainted, and
//     the engine renders during the drags (none expected);
//   - a straighten-line drag step, the same way;
//   - the straighten slider: one step from rest -> the preview at that
//     angle; a sweep at 60 Hz: the pictures shown during it and the last
//     step -> the picture at the final angle;
//   - a crop applied -> the new preview shown.
// Run under xvfb-run (offscreen works too); it never judges the figures.

#include "benchEditorWindow.h"

#include <qovBuildTree.h>

#include <keys/processingIds.h>
#include <vqCorrection/CorrectionHost.h>
#include <vqCrop/CropCorrection.h>
#include <vqCrop/CropGraphicsRect.h>
#include <vqHorizon/HorizonDefines.h>

#include <QAction>
#include <QGraphicsView>
#include <QSlider>
#include <QTest>

namespace {

using namespace QovBench;

constexpr int kDragSteps = 60;
constexpr int kSliderSteps = 40;
constexpr int kApplies = 8;
constexpr int kFrameMs = 16; // 60 Hz
// A drag step that changes nothing paints nothing: it is counted, not waited for.
constexpr int kNoPaintMs = 1000;

// Waits until no after picture has come for a while.
void settle(CMainWindow& window, CProcessEngine& engine)
{
    bool shown = true;
    const QMetaObject::Connection watching = QObject::connect(&window, &CMainWindow::afterPictureShown,
                                                              [&shown] { shown = true; });
    while (shown) {
        shown = false;
        runFor(1500);
    }
    QObject::disconnect(watching);
    engine.waitUntilProcessingIsActive();
    QCoreApplication::processEvents();
}

QAction* action(CMainWindow& window, const char* name)
{
    return window.findChild<QAction*>(QLatin1String(name));
}

// Drags from `start` by `step` view pixels per move, each move timed to the
// viewport's repaint; counts the previews the engine shows meanwhile.
std::vector<double> timedDrag(CMainWindow& window, QGraphicsView* view, QPoint start, QPoint step, int& previews,
                              int& unpainted)
{
    QWidget* viewport = view->viewport();
    std::vector<double> steps;
    const QMetaObject::Connection counting = QObject::connect(&window, &CMainWindow::afterPictureShown,
                                                              [&previews] { ++previews; });
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, start);
    QPoint at = start;
    for (int i = 0; i < kDragSteps; ++i) {
        // Back and forth, so the drag stays on the picture.
        at += (i / (kDragSteps / 4)) % 2 ? -step : step;
        const double ms = msUntilPainted(
            viewport, [&] { QTest::mouseMove(viewport, at); }, kNoPaintMs);
        if (ms < 0)
            ++unpainted;
        else
            steps.push_back(ms);
        runFor(kFrameMs);
    }
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, at);
    QObject::disconnect(counting);
    return steps;
}

void benchCropDrag(QTextStream& out, CMainWindow& window, CProcessEngine& engine, QGraphicsView* view)
{
    CorrectionHost& host = CorrectionHost::instance();
    action(window, "actionCrop")->trigger();
    settle(window, engine);
    auto* crop = dynamic_cast<CCropCorrection*>(host.getCorrection(CorrectionToolIds::kCrop));
    if (!crop || !crop->frame()) {
        out << "No crop frame\n";
        return;
    }
    const QPoint corner = view->mapFromScene(crop->frame()->handle(TopLeftPoint)->scenePos());
    int previews = 0;
    int unpainted = 0;
    printFigures(out, QStringLiteral("Crop frame corner drag step: repainted after"),
                 timedDrag(window, view, corner + QPoint(1, 1), QPoint(4, 3), previews, unpainted));
    out << "Previews shown during the crop drag: " << previews << ", steps without a repaint: " << unpainted << "\n";
    CorrectionHost::instance().onCanceled();
    settle(window, engine);
}

void benchHorizonDrag(QTextStream& out, CMainWindow& window, CProcessEngine& engine, QGraphicsView* view)
{
    action(window, "actionHorizon")->trigger();
    settle(window, engine);
    const QPoint start = view->viewport()->rect().center() - QPoint(300, 0);
    int previews = 0;
    int unpainted = 0;
    printFigures(out, QStringLiteral("Straighten line drag step: repainted after"),
                 timedDrag(window, view, start, QPoint(8, 1), previews, unpainted));
    out << "Previews shown during the line drag: " << previews << ", steps without a repaint: " << unpainted << "\n";
    CorrectionHost::instance().onCanceled();
    settle(window, engine);
}

// Milliseconds from `change` to the first after picture shown; -1 when none
// came within 15 seconds.
double msUntilShown(CMainWindow& window, const std::function<void()>& change)
{
    bool shown = false;
    const QMetaObject::Connection watching = QObject::connect(&window, &CMainWindow::afterPictureShown,
                                                              [&shown] { shown = true; });
    QElapsedTimer clock;
    clock.start();
    change();
    const bool came = runUntil([&shown] { return shown; }, 15000);
    QObject::disconnect(watching);
    return came ? clock.nsecsElapsed() / 1e6 : -1;
}

void benchHorizonSlider(QTextStream& out, CMainWindow& window, CProcessEngine& engine)
{
    CorrectionHost& host = CorrectionHost::instance();
    action(window, "actionHorizon")->trigger();
    settle(window, engine);
    IAbstractCorrection* horizon = host.getCorrection(CorrectionToolIds::kHorizon);
    auto* slider = horizon && horizon->toolPanel() ? horizon->toolPanel()->findChild<QSlider*>() : nullptr;
    if (!slider) {
        out << "No straighten slider\n";
        return;
    }
    const double perDegree = slider->maximum() / HorizonAngles::kLimit;
    // One step from rest: nothing else is being rendered, so the first
    // picture shown is the one at the new angle.
    std::vector<double> single;
    for (int i = 1; i <= 12; ++i) {
        const double ms = msUntilShown(window, [&] { slider->setValue(int(std::lround(i * 0.25 * perDegree))); });
        if (ms >= 0)
            single.push_back(ms);
        settle(window, engine);
    }
    printFigures(out, QStringLiteral("Straighten slider, one step: preview at that angle after"), single);

    // A sweep at 60 Hz: the pictures shown during it, and the last step to the
    // last picture shown (the one at the final angle).
    QElapsedTimer clock;
    clock.start();
    std::vector<double> shownAt;
    const QMetaObject::Connection watching = QObject::connect(&window, &CMainWindow::afterPictureShown,
                                                              [&] { shownAt.push_back(clock.nsecsElapsed() / 1e6); });
    double lastStep = 0;
    for (int i = 1; i <= kSliderSteps; ++i) {
        lastStep = clock.nsecsElapsed() / 1e6;
        slider->setValue(int(std::lround((3 - i * 0.1) * perDegree)));
        runFor(kFrameMs);
    }
    const std::size_t duringSweep = shownAt.size();
    settle(window, engine);
    QObject::disconnect(watching);
    out << "Straighten slider swept at 60 Hz (" << kSliderSteps << " steps): " << duringSweep
        << " pictures shown during the sweep";
    if (!shownAt.empty() && shownAt.back() > lastStep)
        out << ", final angle shown " << shownAt.back() - lastStep << " ms after the last step";
    out << "\n";
    out.flush();
    CorrectionHost::instance().onCanceled();
    settle(window, engine);
}

void benchCropApply(QTextStream& out, CMainWindow& window, CProcessEngine& engine)
{
    CorrectionHost& host = CorrectionHost::instance();
    auto* crop = dynamic_cast<CCropCorrection*>(host.getCorrection(CorrectionToolIds::kCrop));
    std::vector<double> applies;
    int withoutPreview = 0;
    for (int i = 0; i < kApplies && crop; ++i) {
        // Undoing an apply opens the tool again with the frame it had.
        if (host.currentCorrectionUuid() != CorrectionToolIds::kCrop)
            action(window, "actionCrop")->trigger();
        settle(window, engine);
        if (!crop->frame())
            break;
        // The frame as a handle drag leaves it: smaller each time, so each
        // apply gives the engine a new crop.
        CCropRect* frame = crop->frame();
        const QRectF whole = frame->frame();
        frame->setRect(0, 0, whole.width() * (0.9 - 0.02 * i), whole.height() * (0.9 - 0.02 * i));
        frame->updatedRectChildItems();
        // What Enter and the Apply button do (a window that is not active,
        // as under xvfb without a window manager, takes no Enter).
        const double ms = msUntilShown(window, [&host] { host.onApplyed(); });
        if (ms >= 0)
            applies.push_back(ms);
        else
            ++withoutPreview;
        settle(window, engine);
        CUndoController::instance().undo();
        settle(window, engine);
    }
    printFigures(out, QStringLiteral("Crop applied: new preview shown after"), applies);
    out << "Crop applies without a new preview within 15 s: " << withoutPreview << "\n";
}

} // namespace

int main(int argc, char** argv)
{
    const QString photo = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QovBuildTree::qPath(QOV_BENCH_PHOTO);
    return runInEditorWindow(argc, argv, photo, QovBuildTree::qPath(QOV_FALLBACK_PHOTO), QovBuildTree::qPath(QOV_ENGINE_BIN),
                             [](QTextStream& out, CMainWindow& window, CProcessEngine& engine) {
                                 // The sharp region and the strip's thumbnails first.
                                 runFor(3000);
                                 engine.waitUntilProcessingIsActive();
                                 auto* view = window.findChild<QGraphicsView*>(QStringLiteral("graphicsViewSingle"));
                                 if (!view) {
                                     out << "No picture view\n";
                                     return;
                                 }
                                 settle(window, engine);
                                 window.activateWindow();
                                 benchCropDrag(out, window, engine, view);
                                 benchHorizonDrag(out, window, engine, view);
                                 benchHorizonSlider(out, window, engine);
                                 benchCropApply(out, window, engine);
                             });
}
