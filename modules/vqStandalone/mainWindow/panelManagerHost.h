#pragma once

// What the settings panel manager needs from the main window, so that it
// does not depend on the window class.
class IPanelManagerHost
{
public:
    // Re-fits the tool bars and side widgets to a panel width (0: closed).
    virtual void onSettingsPaneWidthChanged(int width) = 0;
    // Keeps the width the user chose, restored after start and screen changes.
    virtual void rememberSettingsPaneWidth(int width) = 0;
    // An on-canvas correction tool is current (the peek strip stays off).
    virtual bool isCorrectionToolActive() const = 0;
    // The background saver is writing (the peek strip stays off).
    virtual bool isBackgroundSaving() const = 0;

protected:
    ~IPanelManagerHost() = default;
};
