// Figures, in milliseconds, from the editor window (run under xvfb-run, or
// offscreen) with a 24-megapixel JPEG open:
//   - a brush stroke added to a mask (Brightness +50) that holds 19 -> the
//     first preview rendered with the 20th stroke;
//   - a master-curve anchor dragged at 60 Hz: each position -> the first
//     preview rendered with it (positions overtaken before a render are
//     counted, not timed);
//   - a mask's Brightness slider moved at 60 Hz, the same way; for both
//     drags, the sharp pictures of the region shown that arrived during
//     the drag and the time from the last step to the sharp picture;
//   - with the brush tool open, a stroke added to that mask (20 strokes) ->
//     the mask overlay's picture that holds it, and -> the preview with it.
// A preview counts as showing a value when the engine's after-side
// parameters hold it as the preview appears: the engine takes new values as
// they come, so a render begun just before may be counted for the newest
// one, and the figures lean low.

#include "curvesMasksWindow.h"

#include <qovBuildTree.h>

#include "benchEditorWindow.h"
#include "benchMedian.h"

#include <luminosityMask/LuminosityWidget.h>
#include <mainWindow/MainWindow.h>
#include <processEngine/ProcessEngine.h>
#include <settingWidget/SettingsWidget.h>
#include <toneCurves/ToneCurvesCorrection.h>
#include <uiControls/Slider.h>
#include <undo/UndoController.h>
#include <keys/processingIds.h>
#include <vqCorrection/CorrectionHost.h>

#include <ui_SettingsWidget.h>

#include <QElapsedTimer>
#include <QTextStream>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

namespace CurvesMasksWindowBench {

namespace {

constexpr int kFrameMs = 16; // 60 Hz
constexpr int kSteps = 40;
constexpr int kStrokeRepeats = 10;

using QovBench::runUntil;

// Runs the event loop until no preview has come for `quietMs`.
void settle(CMainWindow& window, int quietMs = 1000)
{
    bool shown = true;
    const QMetaObject::Connection watch = QObject::connect(&window, &CMainWindow::afterPictureShown,
                                                           [&shown] { shown = true; });
    while (shown) {
        shown = false;
        QElapsedTimer quiet;
        quiet.start();
        while (!shown && quiet.elapsed() < quietMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    QObject::disconnect(watch);
}

void print(QTextStream& out, const QString& label, const std::vector<double>& values)
{
    if (values.empty()) {
        out << label << ": no figures\n";
        out.flush();
        return;
    }
    out << label << ": median " << QovBench::median(values) << " ms, max "
        << *std::max_element(values.begin(), values.end()) << " ms (" << values.size() << " times)\n";
    out.flush();
}

// The previews shown, each with what `probe` reads from the parameters it
// was rendered with.
class CPreviewLog
{
public:
    CPreviewLog(CMainWindow& window, CProcessEngine& engine, std::function<double(const Qov::Dictionary&)> probe)
        : m_probe(std::move(probe))
    {
        m_clock.start();
        m_connection = QObject::connect(&window, &CMainWindow::afterPictureShown, [this, &engine] {
            shown.push_back({m_clock.nsecsElapsed() / 1e6, m_probe(engine.getAfterParameters())});
        });
    }
    ~CPreviewLog() { QObject::disconnect(m_connection); }
    double now() const { return m_clock.nsecsElapsed() / 1e6; }
    // For each value set at a time in `set`: the time to the first preview
    // rendered with it; `missed` counts the values never shown.
    std::vector<double> delays(const std::map<double, double>& set, int& missed) const
    {
        std::vector<double> result;
        missed = 0;
        for (const auto& [value, at] : set) {
            const auto found = std::find_if(shown.begin(), shown.end(), [&](const auto& preview) {
                return preview.first >= at && preview.second == value;
            });
            if (found == shown.end())
                ++missed;
            else
                result.push_back(found->first - at);
        }
        return result;
    }

    std::vector<std::pair<double, double>> shown;

private:
    QElapsedTimer m_clock;
    std::function<double(const Qov::Dictionary&)> m_probe;
    QMetaObject::Connection m_connection;
};

// The first mask's entry of the local parameters (invalid when none).
Qov::Dictionary firstMask(const Qov::Dictionary& parameters)
{
    const Qov::ValueArray masks = parameters.GetValueForKey("LocalParameters").AsValueArray();
    return masks.IsEmpty() ? Qov::Dictionary() : masks[0].AsDictionary();
}

double strokeCount(const Qov::Dictionary& parameters)
{
    const Qov::Dictionary geometry = firstMask(parameters).GetValueForKey("Geometry").AsDictionary();
    const Qov::Dictionary blend = geometry.GetValueForKey("Element").AsDictionary();
    // The luminosity range is the first element, the strokes follow.
    return std::max(0, blend.GetValueForKey("Elements").AsValueArray().Count() - 1);
}

BrushStroke stroke(int index)
{
    BrushStroke result;
    result.size = 120;
    result.type = Add;
    const double y = 0.1 + 0.8 * (index % 20) / 20.0;
    for (int p = 0; p < 100; ++p)
        result.points.append(QPointF(0.1 + 0.8 * p / 100.0, y));
    return result;
}

void benchStroke(QTextStream& out, CMainWindow& window, CProcessEngine& engine)
{
    CSettingsWidget& panel = *window.settingsWidget();
    LuminosityWidget& masks = *panel.luminosityWidget();
    masks.addButton()->click();
    // A mask that acts (the slider switches masks on): its strokes show.
    panel.ui()->localExposure->slider()->setValue(50);
    for (int i = 0; i < 19; ++i)
        masks.addBrushStroke(stroke(i));
    settle(window);
    CPreviewLog log(window, engine, strokeCount);
    std::vector<double> delays;
    for (int i = 0; i < kStrokeRepeats; ++i) {
        const std::size_t from = log.shown.size();
        const double at = log.now();
        masks.addBrushStroke(stroke(19));
        runUntil([&] { return log.shown.size() > from && log.shown.back().second == 20; });
        if (log.shown.size() > from && log.shown.back().second == 20)
            delays.push_back(log.shown.back().first - at);
        settle(window, 500);
        CUndoController::instance().undo();
        settle(window, 500);
    }
    print(out, QStringLiteral("Stroke added to a mask of 19 -> preview with it"), delays);
}

// With the brush tool open (it asks the engine for the selected mask's
// picture after every change), a stroke added -> the overlay's mask picture.
void benchOverlay(QTextStream& out, CMainWindow& window, CProcessEngine& engine)
{
    LuminosityWidget& masks = *window.settingsWidget()->luminosityWidget();
    masks.brushButton()->click();
    if (CorrectionHost::instance().currentCorrectionUuid() != CorrectionToolIds::kMaskBrush) {
        out << "Overlay: the brush tool did not open\n";
        return;
    }
    settle(window);
    QElapsedTimer clock;
    clock.start();
    double arrived = -1;
    const QMetaObject::Connection watch = QObject::connect(&engine, &ProcessEngineSignals::loResMaskChanged,
                                                           [&clock, &arrived](const QImage& mask, const QSize&) {
                                                               if (!mask.isNull())
                                                                   arrived = clock.nsecsElapsed() / 1e6;
                                                           });
    // The preview too: the overlay's render must not hold it up.
    CPreviewLog log(window, engine, strokeCount);
    std::vector<double> delays;
    std::vector<double> previews;
    for (int i = 0; i < kStrokeRepeats; ++i) {
        arrived = -1;
        const std::size_t from = log.shown.size();
        const double at = clock.nsecsElapsed() / 1e6;
        const double previewAt = log.now();
        masks.addBrushStroke(stroke(19));
        runUntil([&] { return arrived >= at && log.shown.size() > from && log.shown.back().second == 20; });
        if (arrived >= at)
            delays.push_back(arrived - at);
        if (log.shown.size() > from && log.shown.back().second == 20)
            previews.push_back(log.shown.back().first - previewAt);
        settle(window, 500);
        CUndoController::instance().undo();
        settle(window, 500);
    }
    QObject::disconnect(watch);
    print(out, QStringLiteral("Stroke added to a mask of 19 -> overlay with it"), delays);
    print(out, QStringLiteral("  the same strokes -> preview with them (brush tool open)"), previews);
    masks.brushButton()->click();
    settle(window);
}

// Sets `kSteps` values at 60 Hz through `set` and prints how soon each one
// was shown.
void benchDrag(QTextStream& out, const QString& label, CMainWindow& window, CProcessEngine& engine,
               const std::function<double(const Qov::Dictionary&)>& probe, const std::function<double(int)>& set)
{
    settle(window);
    CPreviewLog log(window, engine, probe);
    // The sharp pictures of the region shown (the whole picture at fit zoom).
    std::vector<double> sharp;
    const QMetaObject::Connection watch = QObject::connect(
        &engine, &CProcessEngine::hiResAfterImageProcessed, [&sharp, &log] { sharp.push_back(log.now()); });
    std::map<double, double> setAt;
    double next = log.now();
    double last = next;
    for (int step = 1; step <= kSteps; ++step) {
        next += kFrameMs;
        while (log.now() < next)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        last = log.now();
        setAt.emplace(set(step), last);
    }
    settle(window);
    QObject::disconnect(watch);
    int missed = 0;
    print(out, label, log.delays(setAt, missed));
    out << "  positions never shown: " << missed << " of " << setAt.size() << "\n";
    const auto after = std::find_if(sharp.begin(), sharp.end(), [last](double at) { return at >= last; });
    out << "  sharp pictures during the drag: " << (after - sharp.begin()) << "; the last step -> sharp picture: ";
    if (after == sharp.end())
        out << "none\n";
    else
        out << (*after - last) << " ms\n";
    out.flush();
}

} // namespace

int run(int argc, char** argv)
{
    std::printf("\nEditor window, curves and masks\n");
    std::fflush(stdout);
    // QOV_BENCH_JPEG24 names the 24-megapixel input when it lies elsewhere.
    const QByteArray given = qgetenv("QOV_BENCH_JPEG24");
    const QString photo = given.isEmpty() ? QovBuildTree::qPath(QOV_BENCH_PHOTO) : QString::fromLocal8Bit(given);
    std::printf("Photo: %s\n", qPrintable(photo));
    return QovBench::runInEditorWindow(
        argc, argv, photo, QovBuildTree::qPath(QOV_FALLBACK_PHOTO), QovBuildTree::qPath(QOV_ENGINE_BIN),
        [](QTextStream& out, CMainWindow& window, CProcessEngine& engine) {
            window.switchToSettingsTab();
            settle(window, 2000);
            CSettingsWidget& panel = *window.settingsWidget();
            CToneCurvesCorrection& curves = *panel.toneCurves();
            curves.addNewAnchor(RGB, QPointF(128, 128));
            benchDrag(
                out, QStringLiteral("Curve anchor at 60 Hz -> preview with its position"), window, engine,
                [](const Qov::Dictionary& p) {
                    const Qov::ValueArray points = p.GetValueForKey("ToneCurveMasterPoints").AsValueArray();
                    return points.Count() > 3 ? std::round(points[3].AsDouble() * 255) : -1.0;
                },
                [&curves](int step) {
                    const double y = 128 - step;
                    curves.setAnchorPos(RGB, 1, 128, y);
                    return y;
                });
            curves.resetAnchorsNoParams();
            benchStroke(out, window, engine);
            benchDrag(
                out, QStringLiteral("Mask Brightness at 60 Hz -> preview with its value"), window, engine,
                [](const Qov::Dictionary& p) {
                    const Qov::Dictionary corrections = firstMask(p).GetValueForKey("Corrections").AsDictionary();
                    // The slider's -100..100 is sent as -4..4 stops.
                    return std::round(corrections.GetValueForKey("ExposureBias").AsDouble() * 25);
                },
                [&panel](int step) {
                    panel.ui()->localExposure->slider()->setValue(step);
                    return double(step);
                });
            benchOverlay(out, window, engine);
        });
}

} // namespace CurvesMasksWindowBench
