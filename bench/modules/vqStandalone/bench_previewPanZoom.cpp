// Redraw time of the single preview view (1920 x 1080) at 100 % while it
// pans (200 scroll steps) and zooms (20 wheel steps) over a 24-megapixel
// photo rendered by the document engine, and the time from the last step
// until the sharp region is painted; then the histogram view's rebuild time
// per update with the engine's histogram of that photo. Run under xvfb-run:
//   xvfb-run -a bench_previewPanZoom [photo]
// The photo defaults to the 6000 x 4000 JPEG of the shared benchmark inputs.

#include "previewHarness.h"
#include "engineStart.h"
#include "toolPaths.h"

#include <qovBuildTree.h>

#include <benchMedian.h>
#include <graphicView/StyledGraphicsView.h>
#include <previewViews/HistogramView.h>
#include <previewViews/NavigatorWidget.h>
#include <processEngine/ProcessEngine.h>
#include <storageLocation/storageLocation.h>
#include <vqZoomController/ZoomController.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <algorithm>
#include <vector>

namespace {
// Nearest-rank percentile: the position p * (n - 1) is rounded to the closest index, with no
// interpolation between neighbours. For the 200 scroll figures and p = 0.95, 0.95 * 199 + 0.5 =
// 189.55 gives index 189, the 190th smallest; for the 20 zoom figures it gives index 18, the
// second largest. The vector is taken by value, so sorting leaves the caller's figures in the
// order they were measured. It must not be empty, since size() - 1 would wrap round.
double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    const std::size_t index = std::min(values.size() - 1, std::size_t(p * (values.size() - 1) + 0.5));
    return values[index];
}

// Needs at least one figure, because the maximum is read straight through the iterator.
void print(QTextStream& out, const char* what, const std::vector<double>& ms)
{
    out << what << ": " << ms.size() << " redraws, median " << QovBench::median(ms) << " ms, 95th percentile "
        << percentile(ms, 0.95) << " ms, max " << *std::max_element(ms.begin(), ms.end()) << " ms\n";
}

// repaint() paints before it returns, whereas update() would only queue a paint event, so the
// timer spans the whole redraw.
double timedRepaint(QWidget* viewport)
{
    QElapsedTimer timer;
    timer.start();
    viewport->repaint();
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTextStream out(stdout);
    const QString photo = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QovBuildTree::qPath(QOV_BENCH_PHOTO);
    QString tried;
    const QString dataDir = QovTools::engineDataFolder(&tried);
    if (dataDir.isEmpty() || !QFileInfo::exists(photo)) {
        out << "No engine data (" << tried << ") or no photo " << photo << "\n";
        return 0;
    }
    // Declared outside the block below, so the folder outlives the engine and the window and is
    // deleted when main returns.
    QTemporaryDir userData;
    QOV_ztnv7::CStorageLocation::setDataDirectory(userData.path());
    if (!QovTools::startEngine(dataDir)) {
        out << "The correction engine did not start\n";
        return 0;
    }
    {
        // The window holds a reference to the engine, so it is declared second and destroyed
        // first. The block ends both before releaseQovEngine() runs.
        CProcessEngine engine;
        engine.resetBeforeOpen();
        CPreviewHarness window(engine);
        // The single view alone, 1920 x 1080: no side panel.
        window.navigator()->parentWidget()->hide();
        window.resize(1920, 1080);
        window.setPage(CPreviewHarness::PageSingle);
        window.setRequestedZoom(100);
        window.show();
        QSignalSpy rendered(&engine, &CProcessEngine::loResImagesRendered);
        QSignalSpy sharp(&engine, &CProcessEngine::hiResAfterImageProcessed);
        // wait() runs an event loop and is reached only when openFile() accepted the photo; a
        // render that takes over two minutes counts as a failed open.
        if (!engine.openFile(photo, false, {}, nullptr) || !rendered.wait(120000)) {
            out << "Could not open " << photo << "\n";
        } else {
            // The result is not checked: after a timeout the measurements still run.
            sharp.wait(120000);
            QTest::qWait(200);
            out << "Photo " << photo << " " << engine.getOriginalImageSize().width() << " x "
                << engine.getOriginalImageSize().height() << ", view " << window.singleView()->viewport()->width()
                << " x " << window.singleView()->viewport()->height() << ", zoom "
                << CZoomController::instance().currentZoom() << " %\n";
            QWidget* viewport = window.singleView()->viewport();
            QScrollBar* h = window.singleView()->horizontalScrollBar();
            QScrollBar* v = window.singleView()->verticalScrollBar();

            std::vector<double> scroll;
            for (int step = 0; step < 200; ++step) {
                // Back and forth over the picture, 40 pixels a step, as a drag would.
                const int direction = (step / 50) % 2 == 0 ? 1 : -1;
                // Steps 0 to 49 go forward, 50 to 99 back, and so on, so one leg covers up to 2000
                // pixels across and 1000 down. The scroll bars clamp at their ends.
                h->setValue(h->value() + 40 * direction);
                v->setValue(v->value() + 20 * direction);
                // Moving the scroll bars stays outside this figure, while the zoom figures below
                // include the controller's own work.
                scroll.push_back(timedRepaint(viewport));
                // Queued work runs here, between two timed steps, so it is not charged to a
                // redraw.
                QCoreApplication::processEvents();
            }
            print(out, "Scroll", scroll);

            std::vector<double> zoom;
            for (int step = 0; step < 20; ++step) {
                QElapsedTimer timer;
                timer.start();
                // 120 is one wheel notch in Qt's units; alternating the sign keeps the zoom near
                // its start instead of running to a limit.
                CZoomController::instance().onScrollEvent(step % 2 == 0 ? 120 : -120);
                viewport->repaint();
                zoom.push_back(timer.nsecsElapsed() / 1e6);
                QCoreApplication::processEvents();
            }
            print(out, "Zoom", zoom);

            // From the last step until the sharp region of the final position is painted.
            QElapsedTimer untilSharp;
            untilSharp.start();
            // Only a sharp image that arrives during the wait counts, not those from earlier
            // steps.
            sharp.clear();
            if (sharp.wait(60000)) {
                QCoreApplication::processEvents();
                viewport->repaint();
                out << "Sharp region painted " << untilSharp.elapsed() << " ms after the last step (of which "
                    << CPreviewHarness::kHiResDelayMs << " ms wait for the last change)\n";
            } else {
                out << "No sharp region arrived\n";
            }

            const CHistogramDataPtr data = engine.getHistogramData(false);
            if (data) {
                // The view is never shown, so the figures cover setHistogramData() and no
                // painting.
                HistogramView view;
                view.resize(230, 140);
                std::vector<double> rebuild;
                std::vector<double> unchanged;
                for (int i = 0; i < 2000; ++i) {
                    QElapsedTimer timer;
                    timer.start();
                    view.setHistogramData(data, true);
                    rebuild.push_back(timer.nsecsElapsed() / 1e3);
                    timer.restart();
                    view.setHistogramData(data, false);
                    unchanged.push_back(timer.nsecsElapsed() / 1e3);
                }
                out << "Histogram update, all four curves rebuilt: median " << QovBench::median(rebuild)
                    << " us; same data again (checksums only): median " << QovBench::median(unchanged) << " us\n";
            }
        }
        // Reached after a failed open too, while the window and engine still exist.
        engine.cancelImageProcessing();
        engine.waitUntilProcessingIsActive();
    }
    CeUtils::releaseQovEngine();
    return 0;
}
