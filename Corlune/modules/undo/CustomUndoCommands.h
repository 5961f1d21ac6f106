#pragma once

// The program's undo steps. Every step records the holders' states through
// CUndoCommand; these classes add a picture-change id, the merging of
// slider drags, and side actions on things that are not state holders:
// preset files and the preset library's announcements, the film strip and
// snapshot lists, custom colours and the settings panel.
//
// The objects that the side actions reach (preset controller, film strip
// model, snapshot model, view and panel, colour combo box, settings panel)
// belong to higher layers; the steps know them by the small interfaces of
// undoTargets.h and keep them guarded, so a step whose target is gone logs
// and carries on.

#include <keys/CEDualString.h>
#include <undo/UndoCommand.h>
#include <undo/guardedTarget.h>
#include <undo/undoTargets.h>

#include <Qov/Value.h>

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QUuid>

class IProcessEngine;

namespace CustomUndo {

// Step ids: steps merge only with steps of the same id.
constexpr int kParameterStepId = 1;
constexpr int kSliderStepId = 2;
constexpr int kSnapshotStepId = 3;
constexpr int kPresetStepId = 4;
constexpr int kCustomColorStepId = 6;
// Slider steps of one key merge while each comes this soon after the
// merged step's time.
constexpr qint64 kSliderMergeIntervalMs = 500;

// The preset library, which announces the preset files that the steps
// change. Weakly held (it must be a QObject); without one the announcements
// are logged and skipped.
void setPresetFileAnnouncer(IPresetFileAnnouncer* announcer);
IPresetFileAnnouncer* presetFileAnnouncer();

// The change id of setting `key` to `value`: qHash of the key's text
// followed by the value's StringRepr text.
int parameterChangeId(const CCEDualString& key, const Qov::Value& value);

// Writes the text in place of the file's content through a temporary file,
// so a failed write leaves the old file whole. False (logged) on failure.
bool writePresetFileAtomically(const QString& path, const QString& contents);

} // namespace CustomUndo

// A step that changes the picture; the id names the change.
class CCEModificationCustomUndoCommand : public CUndoCommand
{
public:
    CCEModificationCustomUndoCommand(const QString& text, int changeId);
    int changeId() const override { return m_changeId; }

protected:
    void setChangeId(int changeId) { m_changeId = changeId; }

private:
    int m_changeId = 0;
};

// A change of one engine parameter.
class CCECustomUndoCommand : public CCEModificationCustomUndoCommand
{
public:
    CCECustomUndoCommand(const QString& text, const CCEDualString& key, const Qov::Value& value);
    CCECustomUndoCommand(const QString& text, const CCEDualString& key, int changeId);
    const CCEDualString& key() const { return m_key; }

private:
    CCEDualString m_key;
};

// A parameter change that absorbs later changes of the same key made less
// than 500 ms after its own time; the merged step then shows the last
// value's state and change id.
class CTimedCustomUndoCommand : public CCECustomUndoCommand
{
public:
    CTimedCustomUndoCommand(const QString& text, const CCEDualString& key, const Qov::Value& value);
    bool mergeWith(const QUndoCommand* other) override;

    QDateTime creationTime() const { return m_time; }
    // Replaces the time taken at construction (replayed steps, tests).
    void setCreationTime(const QDateTime& time) { m_time = time; }

private:
    QDateTime m_time;
};

// A slider drag: merges only with slider steps.
class CSliderCustomUndoCommand : public CTimedCustomUndoCommand
{
public:
    using CTimedCustomUndoCommand::CTimedCustomUndoCommand;
    int id() const override { return CustomUndo::kSliderStepId; }
};

class CAddPresetCommand : public CCEModificationCustomUndoCommand
{
public:
    CAddPresetCommand(const QString& text, const QString& presetId, const QString& presetFilePath,
                      const QString& presetName);
    void undo() override;
    void redo() override;
    int id() const override { return CustomUndo::kPresetStepId; }
    bool mergeWith(const QUndoCommand*) override { return false; }

private:
    QString m_presetId;
    QString m_presetName;
    QString m_presetFilePath;
    QString m_fileContents;
};

class CDeletePresetCommand : public CUndoCommand
{
public:
    CDeletePresetCommand(bool isFavorite, const QString& text, const QString& presetId, const QString& presetFilePath,
                         const QString& presetName);
    void undo() override;
    void redo() override;
    int id() const override { return CustomUndo::kPresetStepId; }
    bool mergeWith(const QUndoCommand*) override { return false; }

private:
    bool m_isFavorite = false;
    QString m_presetId;
    QString m_presetName;
    QString m_presetFilePath;
    QString m_fileContents;
};

class CUpdatePresetCommand : public CUndoCommand
{
public:
    CUpdatePresetCommand(const QString& text, const QString& presetId, const QString& presetFilePath,
                         const QString& previousFileContents);
    void undo() override;
    void redo() override;
    int id() const override { return CustomUndo::kPresetStepId; }
    bool mergeWith(const QUndoCommand*) override { return false; }

private:
    QString m_presetId;
    QString m_presetFilePath;
    QString m_previousContents;
    QString m_currentContents;
};

// Renames a film-strip item.
class CRenamePresetCommand : public CUndoCommand
{
public:
    CRenamePresetCommand(const QString& text, const QString& presetId, const QString& oldName, const QString& newName,
                         IFilmItemRenamer* filmModel);
    void undo() override;
    void redo() override;
    int id() const override { return CustomUndo::kPresetStepId; }
    bool mergeWith(const QUndoCommand*) override { return false; }

private:
    TGuardedTarget<IFilmItemRenamer> m_filmModel;
    QString m_presetId;
    QString m_oldName;
    QString m_newName;
};

// Renames a snapshot.
class CRenameSnapshotCommand : public CUndoCommand
{
public:
    CRenameSnapshotCommand(const QString& text, const QUuid& snapshotId, const QString& oldName, const QString& newName,
                           ISnapshotListTarget* snapshotModel);
    void undo() override;
    void redo() override;
    int id() const override { return CustomUndo::kSnapshotStepId; }
    bool mergeWith(const QUndoCommand*) override { return false; }

private:
    QUuid m_snapshotId;
    TGuardedTarget<ISnapshotListTarget> m_snapshotModel;
    QString m_oldName;
    QString m_newName;
};

// Base of the steps that create or remove a snapshot: the view removes it,
// the creator takes it again under its old name and id.
class CSnapshotCreatorCommand : public CUndoCommand
{
public:
    CSnapshotCreatorCommand(const QString& text, const QUuid& snapshotId, const QString& snapshotName,
                            ISnapshotRemover* snapshotView, ISnapshotCreator* snapshotCreator);
    bool mergeWith(const QUndoCommand*) override { return false; }

protected:
    void removeSnapshot();
    void recreateSnapshot();

private:
    QUuid m_snapshotId;
    QString m_snapshotName;
    TGuardedTarget<ISnapshotRemover> m_snapshotView;
    TGuardedTarget<ISnapshotCreator> m_snapshotCreator;
};

class CAddSnapshotCommand : public CSnapshotCreatorCommand
{
public:
    using CSnapshotCreatorCommand::CSnapshotCreatorCommand;
    void undo() override;
    void redo() override;
    int id() const override { return CustomUndo::kSnapshotStepId; }
};

class CDeleteSnapshotCommand : public CSnapshotCreatorCommand
{
public:
    using CSnapshotCreatorCommand::CSnapshotCreatorCommand;
    void undo() override;
    void redo() override;
    int id() const override { return CustomUndo::kSnapshotStepId; }
};

// Gives a snapshot another preset and asks the engine to render it again.
class CUpdateSnapshotCommand : public QObject, public CUndoCommand
{
    Q_OBJECT
public:
    CUpdateSnapshotCommand(const QString& text, const QUuid& snapshotId, bool isCurrent,
                           const QString& previousPresetId, const QString& newPresetId,
                           ISnapshotListTarget* snapshotModel, IProcessEngine* engine);
    void undo() override;
    void redo() override;
    int id() const override { return CustomUndo::kSnapshotStepId; }
    bool mergeWith(const QUndoCommand*) override { return false; }

private:
    void updateSnapshot(const QString& presetId);
    void reprocessSnapshot();

    QUuid m_snapshotId;
    TGuardedTarget<ISnapshotListTarget> m_snapshotModel;
    TGuardedTarget<IProcessEngine> m_engine;
    QString m_previousPresetId;
    QString m_newPresetId;
    bool m_isCurrent = false;
};

// The settings of the previous image applied to a newly opened one. Undo
// resets the settings panel instead of applying a state; redo reloads every
// holder.
class CNewImageTransitionCommand : public CCEModificationCustomUndoCommand
{
public:
    CNewImageTransitionCommand(const QString& text, ISettingsReset* settingsPanel);
    void undo() override;
    bool isFullReload() const override { return true; }

private:
    TGuardedTarget<ISettingsReset> m_settingsPanel;
};

// Custom colours of a colour combo box. Inserting at k is undone by removing
// at k + 1.
class CCustomColorCommand : public CUndoCommand
{
public:
    CCustomColorCommand(const QString& text, const SCustomColor& color, int position, ICustomColorList* colorComboBox);
    int id() const override { return CustomUndo::kCustomColorStepId; }
    bool mergeWith(const QUndoCommand*) override { return false; }

protected:
    void insertColor(int position);
    void removeColor(int position);
    SCustomColor color() const { return m_color; }
    int position() const { return m_position; }

private:
    TGuardedTarget<ICustomColorList> m_comboBox;
    SCustomColor m_color;
    int m_position = 0;
};

class CAddCustomColorCommand : public CCustomColorCommand
{
public:
    using CCustomColorCommand::CCustomColorCommand;
    void undo() override;
    void redo() override;
};

class CDeleteCustomColorCommand : public CCustomColorCommand
{
public:
    using CCustomColorCommand::CCustomColorCommand;
    void undo() override;
    void redo() override;
};
