#pragma once

// The product's start-up services: our correction engine, started with the
// engine data installed beside the program, and the hooks that create the
// document engine and the editor window and hand them to the preset library
// and the undo history, the crash watcher's module, usage statistics with
// the hardware facts, the update check, the print link and the two hosts'
// launch modules.

#include "startupHooks.h"

#include <QPointer>


class CMainWindow;
class CPrintSender;

namespace QOV_ztnv7 {
class CCrashWatcher;
class CStatisticHandler;
}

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
    // The watcher is main's and outlives the application.
    explicit CProductStartupHooks(QOV_ztnv7::CCrashWatcher& crashWatcher);

    ~CProductStartupHooks() override;

    QString startCrashWatcherModule(const QString& crashFlagKey) override;
    void enableCrashWatcher(bool enabled) override;
    void createStatisticsHandler(CApplication& app) override;
    IUsageStatistics* usageStatistics() const override;
    void initializeCafManager(CApplication& app) override;
    void startHardwareCollector(CApplication& app) override;
    IProcessEngine* createProcessEngine() override;
    void processEngineCreated(CApplication& app, IProcessEngine* engine) override;
    QWidget* createMainWindow(CApplication& app, IProcessEngine* engine, bool showFileBrowser, bool saveWithoutDialog,
                              const QString& saveImagePath) override;
    void createPrintLink(CApplication& app) override;
    int startPhotoshop(CApplication& app, bool uiRequested) override;
    int startLightroom(CApplication& app, const QHash<QString, QString>& options,
                       const QStringList& positional) override;
    void importPresets(const QStringList& paths) override;
    // From the preset information store.
    bool hasPresetInfo(const QString& presetId) const override;
    void releaseSingletons() override;

private:
    QOV_ztnv7::CCrashWatcher& m_crashWatcher;
    QPointer<QOV_ztnv7::CStatisticHandler> m_statistics;
    // Print: the print sender starts the print manager program and streams it
    // the document engine's print renders; the window is joined to it by
    // CMainWindowParts.
    QPointer<CPrintSender> m_printSender;
    QPointer<CMainWindow> m_mainWindow;
};
