#pragma once

// The editor window on the real engine, as the window benchmarks use it: a
// private HOME, the engine started from `engineBin`, the window at
// 1920 x 1080 with a 24-megapixel JPEG (the shared input `photo`, or a test
// photo scaled up) open and its first preview shown; then `work` runs.
// Problems are said on stdout and end the run without figures. Needs the
// program's window library (ztnv7_mainWindow).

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
#include <QTemporaryDir>
#include <QTextStream>

#include <functional>

namespace QovBench {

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
