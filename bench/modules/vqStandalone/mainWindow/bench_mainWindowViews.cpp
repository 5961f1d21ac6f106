// bench_mainWindowViews [photo]: the editor window on the real engine, at
// 1920 x 1080, with a 24-megapixel JPEG open (the shared input, or a test
// photo scaled to 6000 x 4000). Prints the medians and largest figures of:
//   - holding and releasing compare: the time until the view has painted
//     the other picture, and whether the engine rendered anything for it;
//   - the view switch single -> side by side -> split -> single: the time
//     from the command to the new arrangement's first paint;
//   - a wheel zoom step over the single view: the time to its repaint;
//   - the largest gap of a 1 ms timer (a stall of the GUI thread) while the
//     window goes to full screen and back, folds and unfolds its panel, and
//     is resized.
// Run under xvfb-run (offscreen works too); it never judges the figures.

#include "benchEditorWindow.h"
#include "benchMedian.h"

#include <qovBuildTree.h>

#include <mainWindow/MainWindow.h>
#include <previewViews/SplittedPicture.h>
#include <processEngine/ProcessEngine.h>

#include <QAction>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGraphicsView>
#include <QTextStream>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

constexpr int kRepeats = 20;

using QovBench::largestGapMs;
using QovBench::msUntilPainted;
using QovBench::runFor;
using QovBench::runUntil;

QWidget* viewport(CMainWindow& window, const char* name)
{
    auto* view = window.findChild<QGraphicsView*>(QLatin1String(name));
    return view ? view->viewport() : nullptr;
}

// The widget that paints a view mode's picture.
QWidget* pageSurface(CMainWindow& window, int mode)
{
    switch (mode) {
    case CMainWindow::PageDoubled:
        return viewport(window, "graphicsViewDoubledAfter");
    case CMainWindow::PageSplit:
        return window.findChild<CSplittedPicture*>(QStringLiteral("splittedPicture"))->splitter();
    default:
        return viewport(window, "graphicsViewSingle");
    }
}

void benchCompare(QTextStream& out, CMainWindow& window, CProcessEngine& engine)
{
    QWidget* single = viewport(window, "graphicsViewSingle");
    std::vector<double> hold;
    std::vector<double> release;
    int renders = 0;
    const QMetaObject::Connection counting = QObject::connect(&engine, &CProcessEngine::loResImagesRendered,
                                                              [&renders] { ++renders; });
    for (int i = 0; i < kRepeats; ++i) {
        hold.push_back(msUntilPainted(single, [&] { window.pressCompareButton(true); }));
        runFor(50);
        release.push_back(msUntilPainted(single, [&] { window.pressCompareButton(false); }));
        runFor(50);
    }
    QObject::disconnect(counting);
    QovBench::printFigures(out, QStringLiteral("Compare held: before picture painted after"), hold);
    QovBench::printFigures(out, QStringLiteral("Compare released: after picture painted after"), release);
    out << "Engine renders during " << kRepeats << " compares: " << renders << "\n";
}

void benchViewSwitch(QTextStream& out, CMainWindow& window)
{
    QAction* change = window.findChild<QAction*>(QStringLiteral("actionChangeView"));
    std::vector<double> toSide;
    std::vector<double> toSplit;
    std::vector<double> toSingle;
    for (int i = 0; i < kRepeats; ++i) {
        for (std::vector<double>* figures : {&toSide, &toSplit, &toSingle}) {
            const int next = CMainWindow::nextViewMode(window.currentView());
            figures->push_back(msUntilPainted(pageSurface(window, next), [change] { change->trigger(); }));
            runFor(100);
        }
    }
    QovBench::printFigures(out, QStringLiteral("Single -> side by side: painted after"), toSide);
    QovBench::printFigures(out, QStringLiteral("Side by side -> split: painted after"), toSplit);
    QovBench::printFigures(out, QStringLiteral("Split -> single: painted after"), toSingle);
}

void benchWheelZoom(QTextStream& out, CMainWindow& window)
{
    QWidget* single = viewport(window, "graphicsViewSingle");
    const QPointF middle = QRectF(single->rect()).center();
    std::vector<double> steps;
    for (int direction : {120, -120}) {
        for (int i = 0; i < kRepeats / 2; ++i) {
            steps.push_back(msUntilPainted(single, [&] {
                QWheelEvent wheel(middle, single->mapToGlobal(middle), QPoint(), QPoint(0, direction), Qt::NoButton,
                                  Qt::NoModifier, Qt::NoScrollPhase, false);
                QCoreApplication::sendEvent(single, &wheel);
            }));
            runFor(50);
        }
    }
    QovBench::printFigures(out, QStringLiteral("Wheel zoom step: repainted after"), steps);
    window.onFitManual();
    runFor(300);
}

void benchStalls(QTextStream& out, CMainWindow& window)
{
    QAction* panels = window.findChild<QAction*>(QStringLiteral("actionShowHideAllPanels"));
    std::vector<double> fullScreen;
    std::vector<double> fold;
    std::vector<double> resize;
    for (int i = 0; i < 5; ++i) {
        fullScreen.push_back(largestGapMs([&] {
            window.setFullScreenMode(true);
            runFor(700);
            window.setFullScreenMode(false);
            runFor(700);
        }));
        fold.push_back(largestGapMs([&] {
            panels->trigger();
            runFor(700);
            panels->trigger();
            runFor(700);
        }));
        resize.push_back(largestGapMs([&] {
            for (const QSize size : {QSize(1500, 900), QSize(1200, 800), QSize(1700, 1000), QSize(1920, 1080)}) {
                window.resize(size);
                runFor(150);
            }
        }));
    }
    QovBench::printFigures(out, QStringLiteral("GUI thread's largest stall, full screen and back"), fullScreen);
    QovBench::printFigures(out, QStringLiteral("GUI thread's largest stall, panel folded and unfolded"), fold);
    QovBench::printFigures(out, QStringLiteral("GUI thread's largest stall, window resized"), resize);
}

} // namespace

int main(int argc, char** argv)
{
    const QString photo = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QovBuildTree::qPath(QOV_BENCH_PHOTO);
    return QovBench::runInEditorWindow(argc, argv, photo, QovBuildTree::qPath(QOV_FALLBACK_PHOTO),
                                       QovBuildTree::qPath(QOV_ENGINE_BIN),
                                       [](QTextStream& out, CMainWindow& window, CProcessEngine& engine) {
                                           // The sharp region and the strip's thumbnails first.
                                           runFor(3000);
                                           engine.waitUntilProcessingIsActive();
                                           benchCompare(out, window, engine);
                                           benchViewSwitch(out, window);
                                           benchWheelZoom(out, window);
                                           benchStalls(out, window);
                                       });
}
