#pragma once

// CMainWindowParts: the one place where the editor window is built from its
// parts and joined to them. The start-up hooks, the window's road tests and
// the demos that show the whole window all build it here, so what runs in
// the program is what they try.
//
// The parts, and where each is joined:
// - The window itself (CMainWindow) creates the parts of its form and joins
//   them to each other in its constructor, all in one file,
//   mainWindow/MainWindowComposition.cpp: one init function per part, in the
//   order the constructor runs them (the preview views and scenes, the
//   settings panel and the film strip, the form's commands, the welcome
//   pages, the recent menus, the previous/next navigator, the tool bars with
//   the main menu and the panel manager, the snapshot strip, the preset
//   information panel, the preview's context menu, the on-canvas tools, the
//   file browser's commands, the document engine's signals and the
//   calibration downloads). Its head comment names the few joins made per
//   event elsewhere.
// - Everything the window is joined to from outside is joined here, in
//   compose(): the file dialogs, the file browser page, the background saver
//   and batch processing (stand-alone only), the preset controller, the
//   update check, the usage statistics, the print link, the performance
//   logger and the developer crash menu.

#include <interfaces/IApplication.h>
#include <mainWindow/MainWindow.h>
#include <mainWindow/fileBrowserSeams.h>
#include <mainWindow/mainWindowDialogs.h>

#include <memory>

class CPrintSender;
class CProcessEngine;

namespace QOV_ztnv7 {
class CStatisticHandler;
}

class CMainWindowParts
{
public:
    struct SOptions
    {
        CMainWindowOptions window;
        LaunchMode launchMode = LaunchMode::Standalone;
        // Saves go to the background saver program. Only the stand-alone
        // program saves in the background; the hosts wait for their picture.
        bool saveInBackground = true;
        // The background saver program; empty: "ztnv7_saver" beside this program.
        QString saverProgram;
        // The diagnostic crash entries of the Help menu (developer builds only).
        bool crashMenu = false;
        // The window's file dialogs; Qt's when null.
        std::unique_ptr<IMainWindowDialogs> dialogs;
        // The browsing page; the real file browser when null.
        std::unique_ptr<IFileBrowserPage> fileBrowserPage;
    };

    // The application's services the window is joined to; any may be missing.
    struct SServices
    {
        CPrintSender* printSender = nullptr;
        QOV_ztnv7::CStatisticHandler* statistics = nullptr;
    };

    // The window, joined to every part; the caller owns it. Null without an engine.
    static CMainWindow* compose(CProcessEngine* engine, SOptions options, const SServices& services);
    // The same without the application's services (tests and demos).
    static CMainWindow* compose(CProcessEngine* engine, SOptions options);

private:
    static void joinOnlineServices(CMainWindow* window, const SServices& services);
    static void joinPrintLink(CMainWindow* window, CPrintSender* printSender, QOV_ztnv7::CStatisticHandler* statistics);
    static void joinPerformanceLogger(CMainWindow* window, CProcessEngine* engine);
    static void joinCrashMenu(CMainWindow* window, CPrintSender* printSender, bool switchedOn);
};
