#pragma once

// What the program's undo steps drive besides the state holders. Each
// interface holds exactly the calls the steps make; the objects of the
// higher layers that implement them (preset controller, film strip, snapshot
// list and panel, settings panel, colour combo box) are QObjects, so a step
// notices when its target has been destroyed (see TUndoTarget).

#include <QColor>
#include <QString>
#include <QUuid>

// The preset library, which tells its listeners about preset files that an
// undo step wrote, rewrote or removed.
class IPresetFileAnnouncer
{
public:
    virtual ~IPresetFileAnnouncer() = default;
    // The file at `filePath` holds the preset `presetId` (again).
    virtual void announcePresetAppended(const QString& presetId, const QString& filePath) = 0;
    virtual void announcePresetUpdated(const QString& presetId) = 0;
    virtual void announcePresetDeleted(const QString& presetId, const QString& filePath) = 0;
    virtual void announcePresetFavorite(const QString& presetId, bool favorite) = 0;
};

// The film strip's list of items. A preset is found by its id: two presets
// may share a name, and a name changes with every rename.
class IFilmItemRenamer
{
public:
    virtual ~IFilmItemRenamer() = default;
    virtual void renameFilmItem(const QString& presetId, const QString& newName) = 0;
};

// The list of snapshots.
class ISnapshotListTarget
{
public:
    virtual ~ISnapshotListTarget() = default;
    virtual void renameSnapshot(const QUuid& snapshotId, const QString& name) = 0;
    // The snapshot now shows the preset `presetId`.
    virtual void setSnapshotPreset(const QUuid& snapshotId, const QString& presetId) = 0;
};

// The snapshot view: takes a snapshot out of its list without moving the
// selection to the previous one.
class ISnapshotRemover
{
public:
    virtual ~ISnapshotRemover() = default;
    virtual void removeSnapshot(const QUuid& snapshotId) = 0;
};

// Takes a snapshot of the current settings again, under its old name and id.
class ISnapshotCreator
{
public:
    virtual ~ISnapshotCreator() = default;
    virtual void takeSnapshot(const QString& name, const QUuid& snapshotId) = 0;
};

// The settings panel: every control back to its default.
class ISettingsReset
{
public:
    virtual ~ISettingsReset() = default;
    virtual void resetAll() = 0;
};

// A custom colour as the colour lists keep it: hue -180 to 180, saturation
// -100 to 100, lightness 0 to 200. Kept as these numbers, not as a QColor,
// which would turn hue 180 into -180 and lose the hue of a grey.
struct SCustomColor
{
    int hue = 0;
    int saturation = 0;
    int lightness = 100;
    bool operator==(const SCustomColor& other) const = default;
};

// The custom colours of a colour combo box: insert before list index k,
// remove the colour at position p (its list index + 1).
class ICustomColorList
{
public:
    virtual ~ICustomColorList() = default;
    virtual void insertCustomColorItem(const SCustomColor& color, int listIndex) = 0;
    virtual void removeCustomColorItem(int position) = 0;
};
