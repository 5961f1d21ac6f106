#include "productStartupHooks.h"

#include "Application.h"
#include "lightroomLaunch.h"
#include "photoshopLaunch.h"

#include <backgroundSaver/backgroundSaver.h>
#include <vqStandalone/batchProcessing/standaloneBatchProcessing.h>
#include <correctionEngine/CEEngine.h>
#include <loggerSupport/qovLog.h>
#include <mainWindow/FileBrowserPage.h>
#include <mainWindow/MainWindow.h>
#include <processEngine/ProcessEngine.h>
#include <undo/UndoController.h>
#include <vqPresets/presetController.h>

#include <QCoreApplication>

QString CQovCorrectionEngine::frameworkVersion() const
{
    // The engine is built with the program, so it shares its version.
    return QStringLiteral("QovCorrectionEngine ") + QCoreApplication::applicationVersion();
}

bool CQovCorrectionEngine::start()
{
    // The installed resources beside the program (a build's bin/ holds them).
    return CeUtils::initializeQovEngine();
}

void CQovCorrectionEngine::release()
{
    CeUtils::releaseQovEngine();
}

IProcessEngine* CProductStartupHooks::createProcessEngine()
{
    auto* engine = new CProcessEngine();
    engine->resetBeforeOpen();
    return engine;
}

void CProductStartupHooks::processEngineCreated(CApplication& /*app*/, IProcessEngine* engine)
{
    CPresetController::instance().setProcessEngine(engine);
    CUndoController::instance().setProcessEngine(engine);
}

QWidget* CProductStartupHooks::createMainWindow(CApplication& app, IProcessEngine* engine, bool showFileBrowser,
                                                bool saveWithoutDialog, const QString& saveImagePath)
{
    auto* processEngine = dynamic_cast<CProcessEngine*>(engine);
    ASSERT_X_RETURN_VALUE(processEngine, "The main window needs the document engine", nullptr);
    CMainWindowOptions options;
    options.showFileBrowser = showFileBrowser;
    options.saveWithoutDialog = saveWithoutDialog;
    options.saveImagePath = saveImagePath;
    auto* window = new CMainWindow(processEngine, options);
    window->setFileBrowserPage(std::make_unique<CFileBrowserPage>());
    // Only the stand-alone program saves in the background; the hosts wait
    // for their picture.
    if (app.launchMode() == LaunchMode::Standalone) {
        auto* saver = new CBackgroundSaver(QString(), window);
        window->setBackgroundSaver(saver);
        window->setBatchProcessing(std::make_unique<CStandaloneBatchProcessing>(saver));
    }
    CPresetController& presets = CPresetController::instance();
    presets.setMainWindow(window);
    presets.setParentWidget(window);
    return window;
}

int CProductStartupHooks::startPhotoshop(CApplication& app, bool uiRequested)
{
    return PhotoshopLaunch::start(app, uiRequested);
}

int CProductStartupHooks::startLightroom(CApplication& app, const QHash<QString, QString>& options,
                                         const QStringList& positional)
{
    return LightroomLaunch::start(app, options, positional);
}

void CProductStartupHooks::importPresets(const QStringList& paths)
{
    CPresetController::instance().doImportPresets(paths);
}

void CProductStartupHooks::releaseSingletons()
{
    // The document engine is gone by now: nothing may reach it any more.
    CPresetController::instance().setProcessEngine(nullptr);
    CUndoController::instance().setProcessEngine(nullptr);
}
