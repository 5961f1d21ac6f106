#pragma once

// What the application (the shell, the top layer) asks of its main window.
// Declared here, below both, so the main window can implement it without
// knowing the shell.

#include <QString>
#include <QStringList>

// What the application asks of its main window. The main window class
// implements it next to its QWidget base; the application finds it with
// dynamic_cast on its guarded window pointer.
class IShellMainWindow
{
public:
    virtual ~IShellMainWindow() = default;
    // Opens an image in the editor; false when it cannot be opened.
    virtual bool openFile(const QString& path, bool addToRecentFiles) = 0;
    // Opens an image after asking about unsaved changes.
    virtual void onOpen(const QString& path) = 0;
    // Closes the image after asking about unsaved changes, then shows the
    // folder in the file browser.
    virtual void onClose(const QString& folder) = 0;
    virtual void switchToFilesBrowser(bool show, const QString& folder) = 0;
    // Whether the file-browser page is the one shown.
    virtual bool isFileBrowserShown() const = 0;
    virtual void startBatchProcessing(const QStringList& paths) = 0;
    // Restores the width of the settings panel once the window is shown.
    virtual void initSettingsPaneWidth() = 0;
    // Takes the preview background colour from the settings again.
    virtual void loadPreviewBackgroundColor() = 0;
    virtual void showOnboardingIfNeeded() = 0;
    // Enables the "export all presets" action.
    virtual void setExportAllPresetsEnabled(bool enabled) = 0;
};
