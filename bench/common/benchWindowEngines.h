#pragma once

// What the benchmarks of the editor window share: the window on the real
// correction and document engines, started and stopped as the program does
// it; running the event loop until a condition holds; and the largest gap
// of a 1 ms timer while some work runs (a stall of the GUI thread).
// Only for benchmarks that link the main window's library.

#include <correctionEngine/CEEngine.h>
#include <keys/settingsKeys.h>
#include <mainWindow/MainWindow.h>
#include <processEngine/ProcessEngine.h>
#include <storageLocation/storageLocation.h>
#include <undo/UndoController.h>
#include <utilsDll/settings/settings.h>
#include <vqPresets/presetController.h>
#include <vqPresets/presetUtils.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>

namespace QovBench {

// Runs the event loop until `done` or `giveUpMs`; false on give-up.
inline bool runUntil(const std::function<bool()>& done, int giveUpMs = 120000)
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

// The largest gap between the ticks of a 1 ms timer while `work` runs.
inline double largestGapMs(const std::function<void()>& work)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    qint64 largest = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        largest = std::max(largest, now - last);
        last = now;
    });
    ticker.start();
    work();
    ticker.stop();
    return double(largest) / 1e6;
}

// The engines and the window, from the data of a build's bin/ (engineBin)
// with the program's data under `home`; released in the program's order.
class CBenchEditorWindow
{
public:
    CBenchEditorWindow(const QString& home, const QString& engineBin)
    {
        QOV_ztnv7::CStorageLocation::setDataDirectory(QDir(home).filePath(QStringLiteral("data")));
        m_engineStarted = CeUtils::initializeQovEngine(CeUtils::engineResourcePathsIn(engineBin));
        if (!m_engineStarted)
            return;
        CPresetUtils::installPresetLibraryLookup();
        QOV_ztnv7::CSettings().setValue(QLatin1String(MainWindowSettingsKeys::kMainWindowIsMaximized), false);
        m_engine = std::make_unique<CProcessEngine>();
        m_engine->resetBeforeOpen();
        CPresetController::instance().setProcessEngine(m_engine.get());
        CUndoController::instance().setProcessEngine(m_engine.get());
        m_window = std::make_unique<CMainWindow>(m_engine.get(), CMainWindowOptions());
        CPresetController::instance().setMainWindow(m_window.get());
    }
    ~CBenchEditorWindow()
    {
        if (m_engine)
            m_engine->waitUntilProcessingIsActive();
        CPresetController::instance().setMainWindow(nullptr);
        m_window.reset();
        CPresetController::instance().setProcessEngine(nullptr);
        CUndoController::instance().setProcessEngine(nullptr);
        m_engine.reset();
        if (m_engineStarted)
            CeUtils::releaseQovEngine();
    }

    // False when the correction engine did not start (nothing else exists then).
    bool isStarted() const { return m_window != nullptr; }
    CProcessEngine& engine() { return *m_engine; }
    CMainWindow& window() { return *m_window; }

private:
    bool m_engineStarted = false;
    std::unique_ptr<CProcessEngine> m_engine;
    std::unique_ptr<CMainWindow> m_window;
};

} // namespace QovBench
