#pragma once

// What the main window's parts ask of the window about its side panels
// (film strip, settings panel, preset information) without knowing it.

#include <QHash>
#include <QString>

class IProcessEngine;

using StringsMap = QHash<QString, QString>;

class IMainWindowSidebar
{
public:
    virtual ~IMainWindowSidebar() = default;
    // Id of the preset selected in the film strip; empty when none.
    virtual QString selectedPresetId() const = 0;
    // The settings panel's current parameters, as the picture shows them.
    virtual StringsMap currentSettings() const = 0;
    // What the panel's switched-off palettes hold and the picture does not
    // show; empty when no palette holds anything back.
    virtual StringsMap heldBackSettings() const { return {}; }
    // The document engine of the opened image; may be null.
    virtual IProcessEngine* processEngine() const = 0;
    virtual bool isPresetInfoVisible() const = 0;
};
