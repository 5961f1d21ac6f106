#pragma once

// The program's undo steps. Every step records the holders' states through
// CUndoCommand; these classes add a picture-change id, the merging of
// slider drags, and side actions on things that are not state holders:
// preset files and the preset library's announcements, the film strip and
// snapshot lists, custom colours and the settings panel.
//
// The objects that the side actions reach (preset controller, film strip
// model, snapshot model and view, main window's snapshot widget, colour
// combo box, settings panel) are called through their meta-object by the
// names of their slots, so a step holds nothing but a QObject pointer.

#include <keys/CEDualString.h>
#include <undo/UndoCommand.h>

#include <Qov/Value.h>

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QUuid>
#include <QWidget>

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

// The preset library object that announces preset changes (signal
// customPresetDeleted(QString,QString), slots emitPresetAppendSignal(QString,
// QString), emitPresetUpdateSignal(QString), customPresetMarkFavorite(QString,
// bool)). Weakly held; without one the announcements are skipped.
void setPresetController(QObject* controller);
QObject* presetController();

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
    CDeletePresetCommand(bool isFavorite, const QString& text, const QString& presetId,
                         const QString& presetFilePath, const QString& presetName);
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

// Renames a film-strip item (slot onRenameItem(QString,QString)).
class CRenamePresetCommand : public CUndoCommand
{
public:
    CRenamePresetCommand(const QString& text, const QString& oldName, const QString& newName, QObject* filmModel);
    void undo() override;
    void redo() override;
    int id() const override { return CustomUndo::kPresetStepId; }
    bool mergeWith(const QUndoCommand*) override { return false; }

private:
    QPointer<QObject> m_filmModel;
    QString m_oldName;
    QString m_newName;
};

// Renames a snapshot (slot onRenameSnapshot(QUuid,QString)).
class CRenameSnapshotCommand : public CUndoCommand
{
public:
    CRenameSnapshotCommand(const QString& text, const QUuid& snapshotId, const QString& oldName,
                           const QString& newName, QObject* snapshotModel);
    void undo() override;
    void redo() override;
    int id() const override { return CustomUndo::kSnapshotStepId; }
    bool mergeWith(const QUndoCommand*) override { return false; }

private:
    QUuid m_snapshotId;
    QPointer<QObject> m_snapshotModel;
    QString m_oldName;
    QString m_newName;
};

// Base of the steps that create or remove a snapshot. Removing calls the
// view's deleteSnapshotFromModel(QUuid,bool); recreating calls
// onTakeSnapshot(QString,QUuid) of the main window's child object named
// "snapshotWidget".
class CSnapshotCreatorCommand : public CUndoCommand
{
public:
    CSnapshotCreatorCommand(const QString& text, const QUuid& snapshotId, const QString& snapshotName,
                            QObject* snapshotView);
    bool mergeWith(const QUndoCommand*) override { return false; }

protected:
    void removeSnapshot();
    void recreateSnapshot();

private:
    QUuid m_snapshotId;
    QString m_snapshotName;
    QPointer<QObject> m_snapshotView;
    QPointer<QWidget> m_mainWindow;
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

// Gives a snapshot another preset (model slot update(QUuid,QString)) and asks
// the engine (slot reprocessSnapshot(QUuid,bool)) to render it again.
class CUpdateSnapshotCommand : public QObject, public CUndoCommand
{
    Q_OBJECT
public:
    CUpdateSnapshotCommand(const QString& text, const QUuid& snapshotId, bool isCurrent,
                           const QString& previousPresetId, const QString& newPresetId, QObject* snapshotModel,
                           IProcessEngine* engine);
    void undo() override;
    void redo() override;
    int id() const override { return CustomUndo::kSnapshotStepId; }
    bool mergeWith(const QUndoCommand*) override { return false; }

signals:
    void reprocessInitialImage(const QUuid& snapshotId, bool isCurrent);

private:
    void updateSnapshot(const QString& presetId);

    QUuid m_snapshotId;
    QPointer<QObject> m_snapshotModel;
    QString m_previousPresetId;
    QString m_newPresetId;
    bool m_isCurrent = false;
};

// The settings of the previous image applied to a newly opened one. Undo
// resets the settings panel (slot resetAll()) instead of applying a state;
// redo reloads every holder.
class CNewImageTransitionCommand : public CCEModificationCustomUndoCommand
{
public:
    CNewImageTransitionCommand(const QString& text, QObject* settingsWidget);
    void undo() override;
    bool isFullReload() const override { return true; }

private:
    QPointer<QObject> m_settingsWidget;
};

// Custom colours of a colour combo box (slots insertCustomColorItem(QColor,
// int) and removeCustomColorItem(int)). Inserting at k is undone by removing
// at k + 1.
class CCustomColorCommand : public CUndoCommand
{
public:
    CCustomColorCommand(const QString& text, const QColor& color, int position, QObject* colorComboBox);
    int id() const override { return CustomUndo::kCustomColorStepId; }
    bool mergeWith(const QUndoCommand*) override { return false; }

protected:
    void insertColor(int position);
    void removeColor(int position);
    QColor color() const { return m_color; }
    int position() const { return m_position; }

private:
    QPointer<QObject> m_comboBox;
    QColor m_color;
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
