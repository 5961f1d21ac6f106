#pragma once

// What the snapshot strip asks of the panels beside it, which live in higher
// layers: the film strip gives and takes the selected preset, the settings
// panel shows a recalled parameter set. The main window hands in its panels
// through these.

#include <Qov/Dictionary.h>

#include <QString>

class ISnapshotPresetSelection
{
public:
    virtual ~ISnapshotPresetSelection() = default;
    // The id of the preset selected in the film strip; empty for none.
    virtual QString selectedPresetId() const = 0;
    // Selects the preset without scrolling the strip to its top.
    virtual void selectPreset(const QString& presetId) = 0;
    virtual void clearPresetSelection() = 0;
};

class ISnapshotSettingsDisplay
{
public:
    virtual ~ISnapshotSettingsDisplay() = default;
    // Every control shows the parameters, without emitting changes.
    virtual void showParametersSilently(const Qov::Dictionary& parameters) = 0;
};
