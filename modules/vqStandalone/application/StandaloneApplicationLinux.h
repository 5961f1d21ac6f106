#pragma once

#include "StandaloneApplicationPlatformAbstract.h"

// The platform object on Linux: windows are shown plainly; there are no
// host-window or system-menu hooks, so the other operations do nothing.
class StandaloneApplicationLinux final : public StandaloneApplicationPlatformAbstract
{
public:
    void showPlatformMainWindow(QWidget* mainWindow) override;
    bool isEmbeddedInHostWindow() const override { return false; }
    void onApplicationAboutToBeDestroyed() override {}
    void onApplicationConstructed(int& /*argc*/, char** /*argv*/) override {}
    void onMainWindowClosed() override {}
};
