#pragma once

// The editor window on the real engine, as the window benchmarks use it: a
// private HOME, the engine started from `engineBin`, the window at
// 1920 x 1080 with a 24-megapixel JPEG (the shared input `photo`, or a test
// photo scaled up) open and its first preview shown; then `work` runs.
// Problems are said on stdout and end the run without figures. Needs the
// program's window library (ztnv7_mainWindow).

#include "benchMedian.h"
#include "benchPhoto.h"
#include "benchWindowEngines.h"

#include <correctionEngine/CEEngine.h>
#include <keys/settingsKeys.h>
#include <mainWindow/MainWindow.h>
#include <processEngine/ProcessEngine.h>
#include <storageLocation/storageLocation.h>
#include <undo/UndoController.h>
#include <utilsDll/settings/settings.h>
#include <vqPresets/presetController.h>
#include <vqPresets/presetUtils.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <functional>
#include <vector>

namespace QovBench {

constexpr int kGiveUpMs = 120000;

// Runs the event loop for `ms`.
inline void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Notes when the watched widget receives a paint event.
class CPaintWatch : public QObject
{
public:
    explicit CPaintWatch(QWidget* target)
        : m_target(target)
    {
        target->installEventFilter(this);
    }
    ~CPaintWatch() override
    {
        if (m_target)
            m_target->removeEventFilter(this);
    }
    bool painted = false;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_target && event->type() == QEvent::Paint)
            painted = true;
        return false;
    }

private:
    QPointer<QWidget> m_target;
};

// Milliseconds from `command` to the end of the event-loop pass in which
// `target` painted; -1 when it did not paint within the give-up time.
inline double msUntilPainted(QWidget* target, const std::function<void()>& command, int giveUpMs = kGiveUpMs)
{
    CPaintWatch watch(target);
    QElapsedTimer clock;
    clock.start();
    command();
    if (!runUntil([&watch] { return watch.painted; }, giveUpMs))
        return -1;
    return double(clock.nsecsElapsed()) / 1e6;
}

inline void printFigures(QTextStream& out, const QString& label, const std::vector<double>& values)
{
    if (values.empty()) {
        out << label << ": no figures\n";
        return;
    }
    out << label << ": median " << median(values) << " ms, max " << *std::max_element(values.begin(), values.end())
        << " ms (" << values.size() << " times)\n";
    out.flush();
}

inline int runInEditorWindow(int& argc, char** argv, const QString& photo, const QString& fallback,
                             const QString& engineBin,
                             const std::function<void(QTextStream&, CMainWindow&, CProcessEngine&)>& work)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    const QString opened = photo24Megapixels(photo, fallback, home, out);
    if (opened.isEmpty())
        return 0;
    QOV_ztnv7::CStorageLocation::setDataDirectory(QDir(home.path()).filePath(QStringLiteral("data")));
    if (!CeUtils::initializeQovEngine(CeUtils::engineResourcePathsIn(engineBin))) {
        out << "The correction engine did not start\n";
        return 0;
    }
    CPresetUtils::installPresetLibraryLookup();
    QOV_ztnv7::CSettings().setValue(QLatin1String(MainWindowSettingsKeys::kMainWindowIsMaximized), false);
    {
        CProcessEngine engine;
        engine.resetBeforeOpen();
        CPresetController::instance().setProcessEngine(&engine);
        CUndoController::instance().setProcessEngine(&engine);
        CMainWindow window(&engine, CMainWindowOptions());
        CPresetController::instance().setMainWindow(&window);
        window.resize(1920, 1080);
        window.show();
        bool shown = false;
        QObject::connect(&window, &CMainWindow::firstPreviewShown, [&shown] { shown = true; });
        if (!window.openFile(opened, false) || !runUntil([&shown] { return shown; }))
            out << "The photo did not open\n";
        else
            work(out, window, engine);
        engine.waitUntilProcessingIsActive();
        CPresetController::instance().setMainWindow(nullptr);
    }
    CPresetController::instance().setProcessEngine(nullptr);
    CUndoController::instance().setProcessEngine(nullptr);
    CeUtils::releaseQovEngine();
    return 0;
}

} // namespace QovBench
