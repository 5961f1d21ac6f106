/*
 * Supplies the application with the concrete parts of the product: correction engine, document
 * engine, main window, statistics, print link and the host launch modules. The hooks share three
 * members, the statistics handler, the print sender and the main window, which one hook sets and
 * others read. Order therefore matters: a handler or sender created after the hook that connects
 * it stays unconnected. Most connections are guarded, so a missing part leaves out its own signals
 * and the rest still works.
 */
#include "productStartupHooks.h"

#include "Application.h"
#include "lightroomLaunch.h"
#include "mainWindowParts.h"
#include "photoshopLaunch.h"
#include "productStatisticHandler.h"

#include <caf/CAFModulesManager.h>
#include <correctionEngine/CEEngine.h>
#include <dataModels/presetInfo/presetInfoManager.h>
#include <dataModels/previewCatalogues.h>
#include <loggerSupport/qovLog.h>
#include <mainWindow/MainWindow.h>
#include <printing/printsender/printManagerProgram.h>
#include <printing/printsender/printSender.h>
#include <processEngine/ProcessEngine.h>
#include <undo/UndoController.h>
#include <storageLocation/storageLocation.h>
#include <utilsDll/crashReport/crashWatcher.h>
#include <vqPresets/presetController.h>

#include <onlineServices/hardwareCollector.h>

#include <QCoreApplication>
#include <QFileInfo>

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

// Only a reference is kept, so the watcher has to outlive the hooks; main() creates it before the
// application that owns them.
CProductStartupHooks::CProductStartupHooks(QOV_ztnv7::CCrashWatcher& crashWatcher)
    : m_crashWatcher(crashWatcher)
{
}

CProductStartupHooks::~CProductStartupHooks() = default;

QString CProductStartupHooks::startCrashWatcherModule(const QString& crashFlagKey)
{
    return m_crashWatcher.startModule(crashFlagKey);
}

void CProductStartupHooks::enableCrashWatcher(bool enabled)
{
    // The preferences' crash-report box: the watcher keeps watching so that a
    // crash is still marked, but writes a dump and starts the sender only
    // with the consent.
    QOV_ztnv7::CCrashWatcher::setReportConsent(enabled);
}

// The handler is a child of the application and is remembered for the later hooks, which connect
// to it only if it already exists.
void CProductStartupHooks::createStatisticsHandler(CApplication& app)
{
    auto* statistics = new CProductStatisticHandler(&app, &app);
    m_statistics = statistics;
    // The session's end goes first, then the quit's bounded wait for requests.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, statistics, [statistics, &app] {
        // The session length is passed in whole seconds: a start at 10:00:00 and a quit at
        // 10:01:30 give 90.
        statistics->sendSessionEndStatistic(app.startTime().secsTo(QDateTime::currentDateTime()));
        statistics->onAppAboutToQuit();
    });
}

IUsageStatistics* CProductStartupHooks::usageStatistics() const
{
    return m_statistics.data();
}

// The base class goes first because the manager's instance is touched only once it reports itself
// initialized. The unique connection keeps a second call from reporting each downloaded module
// twice; Qt can detect the duplicate because the slot is a member function and not a lambda.
void CProductStartupHooks::initializeCafManager(CApplication& app)
{
    CStartupHooks::initializeCafManager(app);
    if (m_statistics && CAFModulesManager::isInitialized())
        QObject::connect(&CAFModulesManager::instance(), &CAFModulesManager::moduleDownloaded, m_statistics.data(),
                         &QOV_ztnv7::CStatisticHandler::sendNewModuleInstalledStatistics, Qt::UniqueConnection);
}

void CProductStartupHooks::startHardwareCollector(CApplication& app)
{
    auto* collector = new QOV_ztnv7::CHardwareCollector(&app);
    // Connected before collect() starts, so the result is not missed however soon it arrives.
    // Without statistics the collector still runs, but its result is not passed on from here.
    if (m_statistics) {
        QObject::connect(collector, &QOV_ztnv7::CHardwareCollector::finished, m_statistics.data(),
                         &QOV_ztnv7::CStatisticHandler::receiveHardwareData);
    }
    collector->collect();
}

IProcessEngine* CProductStartupHooks::createProcessEngine()
{
    auto* engine = new CProcessEngine();
    engine->resetBeforeOpen();
    return engine;
}

// Presets and undo take the engine through its interface, whereas printing needs the concrete
// CProcessEngine. The print signals are joined only when the sender exists already, so
// createPrintLink() has to run before this hook.
void CProductStartupHooks::processEngineCreated(CApplication& /*app*/, IProcessEngine* engine)
{
    CPresetController::instance().setProcessEngine(engine);
    CUndoController::instance().setProcessEngine(engine);
    auto* processEngine = dynamic_cast<CProcessEngine*>(engine);
    if (!m_printSender || !processEngine)
        return;
    // Printing makes a round trip: the sender asks for a render at a given size, unit and
    // resolution, and the engine answers with printImageCreated, which goes back to the sender.
    QObject::connect(m_printSender, &CPrintSender::renderRequested, processEngine,
                     [processEngine](double width, double height, const QString& unit, int dpi) {
                         processEngine->processResultImageForPrinting(width, height, unit, dpi);
                     });
    QObject::connect(processEngine, &CProcessEngine::printImageCreated, m_printSender, &CPrintSender::onImageUpdated);
    // The lambda drops the signal's second argument, which the sender does not take; the sender as
    // context ends the connection when it is destroyed.
    QObject::connect(processEngine, &CProcessEngine::afterImageSizeChanged, m_printSender,
                     [sender = m_printSender](const QSize& size, bool) { sender->onResultImageSizeChanged(size); });
}

// The image name is given as a callback and not as a string, because the window and its photo may
// come later than the sender. It is worked out at each call: an opened "/photos/a.jpg" gives
// "a.jpg", and no window gives an empty name. The callback uses this object, so the hooks must
// still exist when it is called.
void CProductStartupHooks::createPrintLink(CApplication& app)
{
    CPrintSender::Options options;
    options.program = printManagerProgramPath();
    options.preferencesFile = QOV_ztnv7::CStorageLocation::getCurrentPreferencesFilePath();
    // No printer check: where no printer is installed, the print manager
    // prints into a PDF file, so there is always somewhere to print to.
    options.imageName = [this] { return m_mainWindow ? QFileInfo(m_mainWindow->openedPath()).fileName() : QString(); };
    m_printSender = new CPrintSender(std::move(options), &app);
}

QWidget* CProductStartupHooks::createMainWindow(CApplication& app, IProcessEngine* engine, bool showFileBrowser,
                                                bool saveWithoutDialog, const QString& saveImagePath)
{
    auto* processEngine = dynamic_cast<CProcessEngine*>(engine);
    ASSERT_X_RETURN_VALUE(processEngine, "The main window needs the document engine", nullptr);
    // The settings panel's choosers show previews: they are read while the window is made.
    CTintoraModels::readPreviewsInBackground();
    CMainWindowParts::SOptions options;
    options.window.showFileBrowser = showFileBrowser;
    options.window.saveWithoutDialog = saveWithoutDialog;
    options.window.saveImagePath = saveImagePath;
    // The launch mode also decides about background saving: saveInBackground keeps its default of
    // true here, and compose() creates the saver for a stand-alone launch alone.
    options.launchMode = app.launchMode();
    options.crashMenu = app.crashTestEntriesEnabled();
    CMainWindowParts::SServices services;
    services.printSender = m_printSender.data();
    services.statistics = m_statistics.data();
    CMainWindow* window = CMainWindowParts::compose(processEngine, std::move(options), services);
    // Remembered for the print link's image name callback, which reads the opened path from it.
    m_mainWindow = window;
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

bool CProductStartupHooks::hasPresetInfo(const QString& presetId) const
{
    return Singleton<CPresetInfoManager>::instance().hasPresetInfo(presetId);
}

// Takes back the engine pointers that processEngineCreated() handed out. Despite the name, the two
// controllers are not destroyed here; they live on without an engine.
void CProductStartupHooks::releaseSingletons()
{
    // The document engine is gone by now: nothing may reach it any more.
    CPresetController::instance().setProcessEngine(nullptr);
    CUndoController::instance().setProcessEngine(nullptr);
}
