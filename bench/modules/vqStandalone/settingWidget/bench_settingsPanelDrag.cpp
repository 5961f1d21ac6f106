// The settings panel driving the real document engine: the user drags
// "Brightness", an HSL saturation, the grain intensity and a toning hue at
// 60 Hz over a 24-megapixel photo that carries a colour film preset with
// grain. Prints, in milliseconds:
//   - construction of the panel (median of a few);
//   - preset applied -> its preview;
//   - each drag step: mouse move -> the first preview rendered with that
//     step's value (steps whose value was overtaken before a render have none,
//     and are counted);
//   - mouse release -> the preview of the final value;
//   - a colour <-> black-and-white switch -> its preview;
//   - a wheel step over the unfolded panel with its pinned headers, laid out
//     and painted.
// The 24-megapixel picture is a real photo of the test data scaled up to
// 6000 x 4000 and written as JPEG once per run.
//
// Usage: bench_settingsPanelDrag [steps=40] [preset=KodakPortra400]

#include "benchMedian.h"

#include <qovBuildTree.h>

#include <settingWidget/SettingsWidget.h>
#include <ui_SettingsWidget.h>

#include <correctionEngine/CEEngine.h>
#include <processEngine/ProcessEngine.h>
#include <storageLocation/storageLocation.h>
#include <undo/UndoController.h>
#include <vqPresets/presetUtils.h>

#include <uiControls/GroupBox.h>

#include <QApplication>
#include <QScrollBar>
#include <QWheelEvent>
#include <QElapsedTimer>
#include <QImage>
#include <QMap>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

constexpr int kFrameMs = 16; // 60 Hz

// Runs the event loop until `deadline` (ms on `clock`).
void spinUntil(const QElapsedTimer& clock, qint64 deadline)
{
    while (clock.elapsed() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
}

void printSeries(const char* what, const std::vector<double>& values)
{
    if (values.empty()) {
        std::printf("%-34s none\n", what);
        return;
    }
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    std::printf("%-34s median %7.1f  min %7.1f  max %7.1f  (n=%zu)\n", what, QovBench::median(values), *low, *high,
                values.size());
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int steps = argc > 1 ? std::max(4, std::atoi(argv[1])) : 40;
    const QString presetId = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("KodakPortra400");

    QTemporaryDir dir;
    QOV_ztnv7::CStorageLocation::setDataDirectory(dir.path());
    const QString bin = QovBuildTree::qPath(QOV_ENGINE_BIN);
    if (!CeUtils::initializeQovEngine(CeUtils::engineResourcePathsIn(bin))) {
        std::printf("the engine did not start\n");
        return 1;
    }
    CPresetUtils::installPresetLibraryLookup();
    const QString source = QovBuildTree::qPath(QOV_BENCH_DATA_DIR) + QStringLiteral("/photos/canon_powershot_a85_orient8.jpg");
    const QString big = dir.filePath(QStringLiteral("24mp.jpg"));
    if (!QImage(source).scaled(6000, 4000, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).save(big, "JPEG", 92)) {
        std::printf("cannot make the 24-megapixel picture\n");
        return 1;
    }

    {
        CProcessEngine engine;
        engine.resetBeforeOpen();
        std::vector<double> construction;
        for (int i = 0; i < 5; ++i) {
            QElapsedTimer timer;
            timer.start();
            CSettingsWidget probe(nullptr, &engine);
            construction.push_back(timer.nsecsElapsed() / 1e6);
        }
        CSettingsWidget panel(nullptr, &engine);
        panel.resize(403, 1000);
        panel.show();
        CUndoController::instance().setProcessEngine(&engine);
        CUndoController::instance().addSerializableInterface(&panel);
        CUndoController::instance().addSerializableInterface(&engine);

        QElapsedTimer clock;
        clock.start();
        // Each preview with the value of the dragged key it was rendered with.
        std::string watchedKey = "ExposureBias";
        QList<std::pair<qint64, double>> previews;
        QObject::connect(&engine, &CProcessEngine::loResImagesRendered, &engine, [&] {
            previews.append({clock.elapsed(), engine.getAfterParameters().GetValueForKey(watchedKey).AsDouble()});
        });
        QSignalSpy rendered(&engine, &CProcessEngine::loResImagesRendered);
        QString error;
        if (!engine.openFile(big, false, Qov::Dictionary(), &error) || !rendered.wait(120000)) {
            std::printf("cannot open the picture: %s\n", qPrintable(error));
            return 1;
        }
        while (rendered.wait(1000)) {
        }

        const qint64 presetStart = clock.elapsed();
        const int before = previews.size();
        if (!panel.setPreset(presetId)) {
            std::printf("no preset %s\n", qPrintable(presetId));
            return 1;
        }
        if (!rendered.wait(120000)) {
            std::printf("no preview after the preset\n");
            return 1;
        }
        const double presetMs = previews.at(before).first - presetStart;
        while (rendered.wait(1000)) {
        }

        std::printf("settings panel, 6000 x 4000 photo, preset %s, %d drag steps at 60 Hz\n", qPrintable(presetId),
                    steps);
        printSeries("construction (ms)", construction);
        std::printf("%-34s %7.1f\n", "preset -> preview (ms)", presetMs);
        // One drag of `control` (its value rendered under `key`): how soon
        // each value it passes shows, and the final one after the release.
        const auto measureDrag = [&](const char* name, CSlider* control) {
            const std::string key = control->getCEParameter().stdString();
            watchedKey = key;
            Slider* slider = control->innerSlider();
            panel.ui()->colorEffectsScrollArea->ensureWidgetVisible(control);
            QCoreApplication::processEvents();
            const QPoint start = slider->handleRect().center();
            QMap<double, qint64> firstMoveForValue;
            QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, start);
            const int dragFrom = previews.size();
            qint64 next = clock.elapsed();
            for (int i = 1; i <= steps; ++i) {
                next += kFrameMs;
                spinUntil(clock, next);
                const qint64 moved = clock.elapsed();
                QTest::mouseMove(slider, start + QPoint(2 * i, 0));
                const double value = control->getCEValue().AsDouble();
                if (!firstMoveForValue.contains(value))
                    firstMoveForValue.insert(value, moved);
            }
            spinUntil(clock, next + kFrameMs);
            const qint64 released = clock.elapsed();
            QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, start + QPoint(2 * steps, 0));
            const double finalValue = control->getCEValue().AsDouble();
            QElapsedTimer wait;
            wait.start();
            while (wait.elapsed() < 120000
                   && (previews.size() == dragFrom || !qFuzzyCompare(previews.last().second + 1, finalValue + 1)))
                rendered.wait(200);
            std::vector<double> stepMs;
            QSet<double> shown;
            for (int i = dragFrom; i < previews.size(); ++i) {
                const double value = previews.at(i).second;
                if (shown.contains(value) || !firstMoveForValue.contains(value))
                    continue;
                shown.insert(value);
                stepMs.push_back(previews.at(i).first - firstMoveForValue.value(value));
            }
            double releaseMs = -1;
            for (int i = previews.size() - 1; i >= dragFrom && qFuzzyCompare(previews.at(i).second + 1, finalValue + 1);
                 --i)
                releaseMs = std::max<double>(0.0, previews.at(i).first - released);
            std::printf("%s: %d values\n", name, static_cast<int>(firstMoveForValue.size()));
            printSeries("  move -> preview of its value (ms)", stepMs);
            std::printf("%-34s %d of %d\n", "  values never rendered",
                        static_cast<int>(firstMoveForValue.size() - stepMs.size()),
                        static_cast<int>(firstMoveForValue.size()));
            if (releaseMs >= 0)
                std::printf("%-34s %7.1f\n", "  release -> final preview (ms)", releaseMs);
            else
                std::printf("%-34s none\n", "  release -> final preview (ms)");
        };
        Ui_SettingsWidget& ui = *panel.ui();
        for (GroupBox* palette : panel.findChildren<GroupBox*>())
            palette->setChecked(true);
        measureDrag("Brightness", ui.brightnessSlider);
        measureDrag("HSL red saturation", ui.HSL_saturationSliderRed);
        ui.filmGrainType->setValue(QStringLiteral("CurrentColorRendering"), true);
        measureDrag("grain intensity", ui.filmGrainIntensitySlider);
        ui.toningHiType->setValue(QStringLiteral("Sepia"), true);
        measureDrag("toning highlight hue", ui.toningHiHueSlider);
        while (rendered.wait(1000)) {
        }

        // The colour <-> black-and-white switch, to its preview.
        for (const bool color : {false, true}) {
            const int from = previews.size();
            const qint64 switched = clock.elapsed();
            panel.switchToColorTabAndApplyControls(color);
            if (!rendered.wait(120000))
                break;
            std::printf("%-34s %7.1f\n", color ? "B&W -> colour -> preview (ms)" : "colour -> B&W -> preview (ms)",
                        static_cast<double>(previews.at(from).first - switched));
            while (rendered.wait(1000)) {
            }
        }

        // A wheel step over the unfolded panel with pinned headers, laid
        // out and painted.
        // Its parts: the scroll with the headers' moves, the posted layout
        // work, the paint.
        std::vector<double> wheelMs;
        std::vector<double> scrollMs;
        std::vector<double> layoutMs;
        std::vector<double> paintMs;
        QWidget* viewport = ui.colorEffectsScrollArea->viewport();
        const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
        for (int i = 0; i < 30; ++i) {
            QElapsedTimer step;
            step.start();
            QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(viewport, &wheel);
            const qint64 scrolled = step.nsecsElapsed();
            QCoreApplication::processEvents();
            const qint64 laidOut = step.nsecsElapsed();
            panel.repaint();
            const qint64 painted = step.nsecsElapsed();
            wheelMs.push_back(painted / 1e6);
            scrollMs.push_back(scrolled / 1e6);
            layoutMs.push_back((laidOut - scrolled) / 1e6);
            paintMs.push_back((painted - laidOut) / 1e6);
        }
        printSeries("wheel step, laid out + painted (ms)", wheelMs);
        printSeries("  scroll and headers (ms)", scrollMs);
        printSeries("  posted layout work (ms)", layoutMs);
        printSeries("  paint (ms)", paintMs);
        engine.waitUntilProcessingIsActive();
    }
    CeUtils::releaseQovEngine();
    return 0;
}
