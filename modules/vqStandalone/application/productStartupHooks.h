#pragma once

// The product's start-up services: our correction engine, started with the
// engine data installed beside the program, and the hooks that create the
// document engine and the editor window and hand them to the preset library
// and the undo history. Services that do not exist yet keep the base class's
// defaults (crash watcher, statistics, hardware collector, host launch
// modules).

#include "startupHooks.h"

#include <QPointer>

class CMainWindow;
class CPrintSender;

// The correction engine of this build.
class CQovCorrectionEngine final : public ICorrectionEngine
{
public:
    QString frameworkVersion() const override;
    bool start() override;
    void release() override;
};

class CProductStartupHooks : public CStartupHooks
{
public:
    IProcessEngine* createProcessEngine() override;
    void processEngineCreated(CApplication& app, IProcessEngine* engine) override;
    QWidget* createMainWindow(CApplication& app, IProcessEngine* engine, bool showFileBrowser, bool saveWithoutDialog,
                              const QString& saveImagePath) override;
    void createPrintLink(CApplication& app) override;
    void importPresets(const QStringList& paths) override;
    void releaseSingletons() override;

private:
    // Print: the print sender starts the print manager program and streams it
    // the document engine's print renders.
    void connectPrintLink(CMainWindow* window);

    QPointer<CPrintSender> m_printSender;
    QPointer<CMainWindow> m_mainWindow;
};
