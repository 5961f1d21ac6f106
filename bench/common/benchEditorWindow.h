#pragma once

// The editor window on the real engine for the window benchmarks: a private
// home, the engine with the build's data, the window at 1920 x 1080 with a
// 24-megapixel JPEG open (benchPhoto.h); and the waits they share. For
// benchmarks that link the main window's library.

#include "benchMedian.h"
#include "benchPhoto.h"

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
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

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

// Runs the event loop until `done` or the give-up time; false on give-up.
inline bool runUntil(const std::function<bool()>& done, int giveUpMs = kGiveUpMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > giveUpMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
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

using EditorWindowBench = std::function<void(QTextStream& out, CMainWindow& window, CProcessEngine& engine)>;

// main() of a window benchmark: opens the photo given on the command line
// (else the shared input or the scaled fallback) and runs `bench` once the
// first preview has shown and the engine has settled.
inline int runInEditorWindow(int argc, char** argv, const QString& sharedPhoto, const QString& fallbackPhoto,
                             const QString& engineBin, const EditorWindowBench& bench)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    const QString photo = photo24Megapixels(argc > 1 ? QString::fromLocal8Bit(argv[1]) : sharedPhoto, fallbackPhoto,
                                            home, out);
    if (photo.isEmpty())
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
        if (!window.openFile(photo, false) || !runUntil([&shown] { return shown; })) {
            out << "The photo did not open\n";
        } else {
            // The sharp region and the strip's thumbnails first.
            runFor(3000);
            engine.waitUntilProcessingIsActive();
            bench(out, window, engine);
        }
        engine.waitUntilProcessingIsActive();
        CPresetController::instance().setMainWindow(nullptr);
    }
    CPresetController::instance().setProcessEngine(nullptr);
    CUndoController::instance().setProcessEngine(nullptr);
    CeUtils::releaseQovEngine();
    return 0;
}

} // namespace QovBench
