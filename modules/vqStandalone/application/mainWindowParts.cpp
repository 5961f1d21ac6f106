/*
 * Builds the editor window and wires it to the rest of the program through setters and Qt
 * connections. The full compose() creates the window first, hangs the background saver under it
 * where one is wanted, hands the window to the preset controller and then runs the joins one after
 * another. Two of those joins find the saver again by searching the window's children, so they
 * depend on that order. A null service drops just the connections that need it, and nothing is
 * kept here between calls.
 */
#include "mainWindowParts.h"

#include <backgroundSaver/backgroundSaver.h>
#include <keys/commandLineOptions.h>
#include <loggerSupport/qovLog.h>
#include <mainWindow/FileBrowserPage.h>
#include <mainWindow/MainMenuButton.h>
#include <mainWindow/crashMenu.h>
#include <mainWindow/mainWindowDialogs.h>
#include <onlineServices/checkForUpdateManager.h>
#include <onlineServices/performanceLogger.h>
#include <onlineServices/statisticHandler.h>
#include <printing/printsender/printSender.h>
#include <processEngine/ProcessEngine.h>
#include <settingWidget/SettingsWidget.h>
#include <utilsWidgets/widgets/messageBox.h>
#include <vqPresets/presetController.h>
#include <vqStandalone/batchProcessing/standaloneBatchProcessing.h>

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QTimer>

namespace {

// The automatic update check waits this long after the window first shows.
constexpr int kAutomaticUpdateCheckDelayMs = 2000;

// Searches the window's descendants by object name. The result is null when no action carries that
// name, so callers test it: an action renamed in the form loses its connection without any build
// error.
QAction* formAction(const CMainWindow* window, const char* name)
{
    return window->findChild<QAction*>(QLatin1String(name));
}

} // namespace

CMainWindow* CMainWindowParts::compose(CProcessEngine* engine, SOptions options, const SServices& services)
{
    ASSERT_X_RETURN_VALUE(engine, "The main window needs the document engine", nullptr);
    auto* window = new CMainWindow(engine, options.window);
    if (options.dialogs)
        window->setFileDialogs(std::move(options.dialogs));
    window->setFileBrowserPage(options.fileBrowserPage ? std::move(options.fileBrowserPage)
                                                       : std::make_unique<CFileBrowserPage>());
    // Both conditions matter: saveInBackground is true by default, so it is the launch mode that
    // keeps a host launch from getting a saver when the caller leaves the option alone. The saver
    // must exist before the joins below, which look it up with findChild.
    if (options.saveInBackground && options.launchMode == LaunchMode::Standalone) {
        auto* saver = new CBackgroundSaver(options.saverProgram, window);
        window->setBackgroundSaver(saver);
        // Batch processing works through the same saver object as the window's own saves.
        window->setBatchProcessing(std::make_unique<CStandaloneBatchProcessing>(saver));
    }
    CPresetController& presets = CPresetController::instance();
    presets.setMainWindow(window);
    presets.setParentWidget(window);
    joinOnlineServices(window, services);
    joinPrintLink(window, services.printSender, services.statistics);
    joinPerformanceLogger(window, engine);
    joinCrashMenu(window, services.printSender, options.crashMenu);
    return window;
}

// With both services null, the statistics and print connections are left out, while the update
// check, the performance logger and, if switched on, the crash menu are still joined.
CMainWindow* CMainWindowParts::compose(CProcessEngine* engine, SOptions options)
{
    return compose(engine, std::move(options), SServices());
}

void CMainWindowParts::joinOnlineServices(CMainWindow* window, const SServices& services)
{
    auto* updates = new QOV_ztnv7::CCheckForUpdateManager(window);
    // Each name is tried on its own, so a form with just one of the two actions still gets its
    // manual check.
    for (const char* name : {"actionCheckForUpdate", "actionCheck_for_updates"})
        if (QAction* action = formAction(window, name))
            QObject::connect(action, &QAction::triggered, updates,
                             &QOV_ztnv7::CCheckForUpdateManager::onForceCheckForUpdate);
    // The manager is the context of both the connection and the timer, so a window closed within
    // the delay takes the pending check with it instead of leaving a call to a deleted object.
    QObject::connect(window, &CMainWindow::firstTimeShowed, updates, [updates] {
        QTimer::singleShot(kAutomaticUpdateCheckDelayMs, updates, &QOV_ztnv7::CCheckForUpdateManager::onCheckForUpdate);
    });
    QOV_ztnv7::CStatisticHandler* statistics = services.statistics;
    if (!statistics)
        return;
    QObject::connect(window, &CMainWindow::firstTimeShowed, statistics,
                     &QOV_ztnv7::CStatisticHandler::sendSessionStartedStatistics);
    // No saver was made for a host launch or with background saving off; the lookup then gives
    // null and there is nothing to report.
    if (CBackgroundSaver* saver = window->findChild<CBackgroundSaver*>())
        QObject::connect(saver, &CBackgroundSaver::abnormalTermination, statistics,
                         &QOV_ztnv7::CStatisticHandler::sendAbnormalTerminationStatistics);
    if (CSettingsWidget* panel = window->settingsWidget())
        panel->setUsageStatistics(statistics);
}

void CMainWindowParts::joinPrintLink(CMainWindow* window, CPrintSender* printSender,
                                     QOV_ztnv7::CStatisticHandler* statistics)
{
    if (!printSender)
        return;
    if (QAction* print = formAction(window, "actionPrint"))
        QObject::connect(print, &QAction::triggered, printSender, &CPrintSender::printCurrentImage);
    QObject::connect(window, &CMainWindow::imageDeleted, printSender, &CPrintSender::onImageDeleted);
    // The window is the context object, so the connection ends with the window even if the sender
    // lives longer. Raising changes the stacking order and activating asks for the keyboard focus,
    // hence both calls.
    QObject::connect(printSender, &CPrintSender::activateMainWindowRequested, window, [window] {
        window->raise();
        window->activateWindow();
    });
    QObject::connect(printSender, &CPrintSender::crashWithoutPrintManager, window, [window] {
        QOV_ztnv7::CMessageBox::warning(
            window, QCoreApplication::translate("CMainWindow", "Warning"),
            QCoreApplication::translate("CMainWindow", "Cannot crash Print Manager because it is not started!"));
    });
    // The signal carries just the reason, so the lambda adds the print manager's instance name
    // that the statistics call takes first.
    if (statistics)
        QObject::connect(printSender, &CPrintSender::printManagerEndedAbnormally, statistics,
                         [statistics](const QString& reason) {
                             statistics->sendAbnormalTerminationStatistics(
                                 QLatin1String(CrashFlagKeys::kPrintManagerInstanceName), reason);
                         });
}

void CMainWindowParts::joinPerformanceLogger(CMainWindow* window, CProcessEngine* engine)
{
    // The window names the picture on open and closes the last measure when
    // it turns to the browser; the engine times every render.
    QOV_ztnv7::CPerformanceLogger* logger = QOV_ztnv7::CPerformanceLogger::instance();
    QObject::connect(engine, &CProcessEngine::processingStarted, logger,
                     &QOV_ztnv7::CPerformanceLogger::onProcessingStarted);
    QObject::connect(engine, &CProcessEngine::processingFinished, logger,
                     &QOV_ztnv7::CPerformanceLogger::onProcessingFinished);
    window->setPerformanceLogger(logger);
}

void CMainWindowParts::joinCrashMenu(CMainWindow* window, CPrintSender* printSender, bool switchedOn)
{
    if (!switchedOn || !CCrashMenu::isBuiltIn())
        return;
    // A window without a main menu and a menu without a Help submenu both end as null here, and no
    // crash menu is created.
    QMenu* help = window->mainMenu() ? window->mainMenu()->helpMenu() : nullptr;
    ASSERT_X_RETURN(help, "The main menu has no Help submenu");
    auto* crashMenu = new CCrashMenu(window, help, true);
    // The saver's and the print manager's crash requests are connected independently; either stays
    // without a receiver when its object is absent.
    if (CBackgroundSaver* saver = window->findChild<CBackgroundSaver*>())
        QObject::connect(crashMenu, &CCrashMenu::imageSaverCrashRequested, saver, &CBackgroundSaver::crashDaemon);
    if (printSender)
        QObject::connect(crashMenu, &CCrashMenu::printManagerCrashRequested, printSender,
                         &CPrintSender::crashPrintManager);
}
