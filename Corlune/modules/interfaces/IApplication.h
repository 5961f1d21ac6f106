#pragma once

// The main program's application object, as the rest of the program and the
// shared library see it. The application class derives from both the Qt
// application class and IApplication; code that only has the Qt instance
// finds it with dynamic_cast<IApplication*>(QCoreApplication::instance()),
// which gives null in programs whose application does not implement it.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

class IUsageStatistics;
class QWidget;

namespace QOV_ztnv7 {
class PhotoshopClientDataStructure;
}

// How the program was launched; the numbers are compared by other modules.
enum class LaunchMode
{
    Standalone = 1,
    Photoshop = 2,
    Lightroom = 3,
    UnknownModule = 4,
};

class IApplication
{
public:
    virtual LaunchMode launchMode() const = 0;
    // Names the host of this launch.
    virtual QString launchedInstanceName() const = 0;
    // The record exchanged with the photo-editing host; never null.
    virtual QOV_ztnv7::PhotoshopClientDataStructure* photoshopData() = 0;
    virtual QDateTime startTime() const = 0;
    // The main window while it exists, else null.
    virtual QWidget* mainWindow() const = 0;
    // The stand-alone launch was given files or folders on the command line.
    virtual bool launchedWithFiles() const = 0;
    // The main window's state list kept in the host exchange record.
    virtual QList<QByteArray> windowStateForPhotoshop() const = 0;
    // Keeps the main window's state list for the record's answer (photo
    // host only; elsewhere nothing is kept).
    virtual void storeWindowStateForPhotoshop(const QList<QByteArray>& /*state*/) {}
    // Renders the opened image for the photo host now, with the current
    // settings; the answer takes it when the run ends.
    virtual void renderImageForPS() {}
    // Whether the run hands a picture back: set by the window's save for the
    // host, cleared when the user lets the changes go.
    virtual void setImageModified(bool /*modified*/) {}
    virtual bool isImageModified() const { return false; }
    // The crash-flag state found for this launch mode at start-up.
    virtual QString previousSessionState() const = 0;
    // Switches the crash watcher on or off (the preferences' choice).
    virtual void enableCrashWatcher(bool enabled) = 0;
    // Where usage events go; null when the program has no statistics.
    virtual IUsageStatistics* usageStatistics() const { return nullptr; }

protected:
    // Not deleted through the interface: the Qt application owns the object.
    ~IApplication() = default;
};
