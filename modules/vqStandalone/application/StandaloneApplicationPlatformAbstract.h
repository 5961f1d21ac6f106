#pragma once

class QWidget;

// How the operating system presents the program's main window. One platform
// object per application, created by StandaloneApplicationPlatform.
class StandaloneApplicationPlatformAbstract
{
public:
    virtual ~StandaloneApplicationPlatformAbstract() = default;

    // Shows the main window the platform's way; a null window is logged.
    virtual void showPlatformMainWindow(QWidget* mainWindow) = 0;
    // Whether the main window is embedded in a host's window.
    virtual bool isEmbeddedInHostWindow() const = 0;
    // Called before the application object is destroyed.
    virtual void onApplicationAboutToBeDestroyed() = 0;
    // Called once, at the end of the application object's construction.
    virtual void onApplicationConstructed(int& argc, char** argv) = 0;
    // Called when the main window has been closed.
    virtual void onMainWindowClosed() = 0;
};
