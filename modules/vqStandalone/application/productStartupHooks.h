#pragma once

// The product's start-up services: our correction engine, started with the
// engine data installed beside the program, and the hooks that create the
// document engine and the editor window and hand them to the preset library
// and the undo history. Services that do not exist yet keep the base class's
// defaults (crash watcher, print link, statistics, hardware collector).

#include "startupHooks.h"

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
    int startPhotoshop(CApplication& app, bool uiRequested) override;
    int startLightroom(CApplication& app, const QHash<QString, QString>& options,
                       const QStringList& positional) override;
    void importPresets(const QStringList& paths) override;
    void releaseSingletons() override;
};
