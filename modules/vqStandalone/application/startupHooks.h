#pragma once

// Seams of the start-up sequence: the services that the application object
// starts or asks for while it starts, each behind a small interface so the
// sequence keeps its order while the services are built one by one, and so a
// test can put a fake in their place.

#include <interfaces/IShellMainWindow.h>

#include <QHash>
#include <QString>
#include <QStringList>
#include <Qt>

class CApplication;
class IProcessEngine;
class IUsageStatistics;
class QWidget;

// The correction engine, started once per process and released by main after
// the event loop.
class ICorrectionEngine
{
public:
    virtual ~ICorrectionEngine() = default;
    // Text logged as "CE version: ..." at the start.
    virtual QString frameworkVersion() const = 0;
    // True when the engine is ready for loading and rendering.
    virtual bool start() = 0;
    virtual void release() = 0;
};

// The engine of a build that has none: it never starts, so the start-up
// reports "Initializing CE" and ends with the failure code.
class CUnavailableCorrectionEngine final : public ICorrectionEngine
{
public:
    QString frameworkVersion() const override;
    bool start() override;
    void release() override {}
};

// The other services of the start-up. Every default does what a build without
// that service needs: nothing, or a refusal that the start-up turns into its
// failure code. Later modules override one hook each.
class CStartupHooks
{
public:
    virtual ~CStartupHooks() = default;

    // Starts the crash watcher's session for the crash-flag key and returns
    // the state it found for the previous session (empty: no watcher).
    virtual QString startCrashWatcherModule(const QString& crashFlagKey);
    // Switches the crash watcher on or off (preferences).
    virtual void enableCrashWatcher(bool enabled);
    // Asks the crash watcher to rebuild the crash sender's arguments.
    virtual void rebuildCrashSenderArguments() {}
    // The print-manager link of the stand-alone launch.
    virtual void createPrintLink(CApplication& /*app*/) {}
    // The usage-statistics handler, a Qt child of the application.
    virtual void createStatisticsHandler(CApplication& /*app*/) {}
    // The handler made there, while it exists.
    virtual IUsageStatistics* usageStatistics() const { return nullptr; }
    // The hardware collector, started on the global thread pool.
    virtual void startHardwareCollector(CApplication& /*app*/) {}
    // Shows the about box modally and returns its result.
    virtual int showAboutDialog(Qt::WindowFlags flags);
    // The process engine, created once by the first launch module that opens
    // an image; null when the build has none. Owned by the application.
    virtual IProcessEngine* createProcessEngine() { return nullptr; }
    // Hands a new process engine to the print link and the preset controller.
    virtual void processEngineCreated(CApplication& /*app*/, IProcessEngine* /*engine*/) {}
    // Starts the calibration-module manager once the process engine exists.
    virtual void initializeCafManager(CApplication& app);
    // The main window (a QWidget implementing IShellMainWindow), or null.
    // Owned by the application.
    virtual QWidget* createMainWindow(CApplication& app, IProcessEngine* engine, bool showFileBrowser,
                                      bool saveWithoutDialog, const QString& saveImagePath);
    // The Lightroom and Photoshop launch modules; they return an init code.
    virtual int startLightroom(CApplication& app, const QHash<QString, QString>& options,
                               const QStringList& positional);
    virtual int startPhotoshop(CApplication& app, bool uiRequested);
    // Imports preset files given at launch.
    virtual void importPresets(const QStringList& /*paths*/) {}
    // Whether the preset has a localized title and a description.
    virtual bool hasPresetInfo(const QString& /*presetId*/) const { return false; }
    // Called by the application's destructor while the Qt application still
    // exists: singletons that hold a process, a socket or a thread let go of
    // them here rather than at static destruction, after Qt has gone.
    virtual void releaseSingletons() {}
};
