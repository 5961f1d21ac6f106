/*
 * Implements undo commands whose effect reaches beyond the saved state: preset files on disk,
 * preset and snapshot names, snapshots and custom colours. Such a command keeps what it needs to
 * repeat and reverse its side effect, and its undo() and redo() combine that with
 * applyBeforeState() or applyAfterState(). Calls into models run through withoutRecording(), while
 * preset file changes are announced to a library held in one process-wide target. Targets are
 * fetched again at each use and checked for null, since a step can be undone long after it was
 * made.
 */
#include "CustomUndoCommands.h"

#include <loggerSupport/qovLog.h>
#include <processEngine/IProcessEngine.h>
#include <undo/UndoController.h>

#include <QFile>
#include <QHash>
#include <QSaveFile>

namespace {

TGuardedTarget<IPresetFileAnnouncer>& presetFileAnnouncerTarget()
{
    static TGuardedTarget<IPresetFileAnnouncer> announcer;
    return announcer;
}

// The announcer, or null (logged): the preset library then misses `what`.
IPresetFileAnnouncer* announcerFor(const char* what, const QString& presetId)
{
    IPresetFileAnnouncer* announcer = CustomUndo::presetFileAnnouncer();
    if (!announcer)
        LOG_W("No preset library to announce " << what << " of preset " << presetId);
    return announcer;
}

QString readWholeFile(const QString& path)
{
    QFile file(path);
    // Text mode turns CRLF into LF here, and writePresetFileAtomically opens in text mode as well,
    // so the line ends make the round trip. A file that can't be opened gives the same empty
    // string as an empty file.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        LOG_W("Cannot read preset file: " << path);
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

// Runs a side action with the controller's recording suspended.
template <typename Action>
void withoutRecording(Action action)
{
    // A side action that recorded a step of its own would change the undo history in the middle of
    // an undo or redo. A return inside the action leaves only the lambda, so recording resumes on
    // the missing-target paths too.
    CUndoController& controller = Singleton<CUndoController>::instance();
    controller.suspendRecording();
    action();
    controller.resumeRecording();
}

void announcePresetDeleted(const QString& presetId, const QString& path)
{
    if (IPresetFileAnnouncer* announcer = announcerFor("the removal", presetId))
        announcer->announcePresetDeleted(presetId, path);
}

void announcePresetAppended(const QString& presetId, const QString& path)
{
    if (IPresetFileAnnouncer* announcer = announcerFor("the addition", presetId))
        announcer->announcePresetAppended(presetId, path);
}

void announcePresetUpdated(const QString& presetId)
{
    if (IPresetFileAnnouncer* announcer = announcerFor("the update", presetId))
        announcer->announcePresetUpdated(presetId);
}

void announcePresetFavorite(const QString& presetId)
{
    // The mark is only ever set from here; undoing the deletion of a favourite is its one use.
    if (IPresetFileAnnouncer* announcer = announcerFor("the favourite mark", presetId))
        announcer->announcePresetFavorite(presetId, true);
}

} // namespace

namespace CustomUndo {

void setPresetFileAnnouncer(IPresetFileAnnouncer* announcer)
{
    presetFileAnnouncerTarget() = TGuardedTarget<IPresetFileAnnouncer>(announcer);
}

IPresetFileAnnouncer* presetFileAnnouncer()
{
    return presetFileAnnouncerTarget().get();
}

int parameterChangeId(const CCEDualString& key, const Qov::Value& value)
{
    // The seed is fixed at 0 so that the same key and value hash to the same id on every call.
    // Different texts can still share an id, and the cast can make it negative.
    const QString text = key.qString() + QString::fromStdString(value.StringRepr());
    return static_cast<int>(qHash(text, 0));
}

// QSaveFile writes to a temporary file that replaces the target in commit(), so after a false
// result the earlier file still has its old contents.
bool writePresetFileAtomically(const QString& path, const QString& contents)
{
    // Unbuffered, so a failed write is seen here and not lost in the flush
    // that commit() makes while closing.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Unbuffered)) {
        LOG_E("Cannot write preset file " << path << ": " << file.errorString());
        return false;
    }
    const QByteArray bytes = contents.toUtf8();
    // The count to compare with is that of the UTF-8 bytes, not of the string: an accented letter
    // can be one QChar and two bytes.
    if (file.write(bytes) != bytes.size()) {
        LOG_E("Cannot write preset file " << path << ": " << file.errorString());
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        LOG_E("Cannot write preset file " << path << ": " << file.errorString());
        return false;
    }
    return true;
}

} // namespace CustomUndo

CCEModificationCustomUndoCommand::CCEModificationCustomUndoCommand(const QString& text, int changeId)
    : CUndoCommand(text)
    , m_changeId(changeId)
{
}

CCECustomUndoCommand::CCECustomUndoCommand(const QString& text, const CCEDualString& key, const Qov::Value& value)
    : CCEModificationCustomUndoCommand(text, CustomUndo::parameterChangeId(key, value))
    , m_key(key)
{
}

CCECustomUndoCommand::CCECustomUndoCommand(const QString& text, const CCEDualString& key, int changeId)
    : CCEModificationCustomUndoCommand(text, changeId)
    , m_key(key)
{
}

CTimedCustomUndoCommand::CTimedCustomUndoCommand(const QString& text, const CCEDualString& key, const Qov::Value& value)
    : CCECustomUndoCommand(text, key, value)
    , m_time(QDateTime::currentDateTime())
{
}

// QUndoStack calls this on the older command with the one just pushed, and true makes it drop the
// newer one. Only timed commands for the same key are merged.
bool CTimedCustomUndoCommand::mergeWith(const QUndoCommand* other)
{
    const auto* newer = dynamic_cast<const CTimedCustomUndoCommand*>(other);
    if (!newer || !(key() == newer->key()))
        return false;
    // A merge leaves m_time alone, so the window runs from the start of the step and not from its
    // latest change. With an interval T, changes at 0, 0.6 T and 1.2 T give two steps: the second
    // joins the first, the third is too late.
    if (m_time.msecsTo(newer->m_time) < CustomUndo::kSliderMergeIntervalMs) {
        // Only the after state is taken over. The before state stays that of the first change, so
        // one undo takes back the whole slide.
        setAfterStateFrom(*newer);
        // The merged step now shows the last value, so it names that change:
        // otherwise setting the first value again by hand would look like
        // no change from the saved picture.
        setChangeId(newer->changeId());
        return true;
    }
    m_time = newer->m_time;
    return false;
}

// The preset file must exist when the command is made: its contents are read here, and redo()
// writes them back after undo() has removed the file.
CAddPresetCommand::CAddPresetCommand(const QString& text, const QString& presetId, const QString& presetFilePath,
                                     const QString& presetName)
    : CCEModificationCustomUndoCommand(text, static_cast<int>(qHash(presetId, 0)))
    , m_presetId(presetId)
    , m_presetName(presetName)
    , m_presetFilePath(presetFilePath)
    , m_fileContents(readWholeFile(presetFilePath))
{
}

void CAddPresetCommand::undo()
{
    applyBeforeState();
    QFile::remove(m_presetFilePath);
    announcePresetDeleted(m_presetId, m_presetFilePath);
}

void CAddPresetCommand::redo()
{
    // QUndoStack calls redo() on push as well, when the preset file is already there, so that call
    // is to be skipped. A suspended command returns before takeFirstRedo() is asked.
    if (isSuspended() || takeFirstRedo())
        return;
    applyAfterState();
    CustomUndo::writePresetFileAtomically(m_presetFilePath, m_fileContents);
    ASSERT_X(!m_presetName.isEmpty(), "Empty preset name");
    // Comes after the write, so a library that reads the path on this call finds the file in
    // place.
    announcePresetAppended(m_presetId, m_presetFilePath);
}

// Make this command before the file is removed, because undo() can restore only what is read here.
CDeletePresetCommand::CDeletePresetCommand(bool isFavorite, const QString& text, const QString& presetId,
                                           const QString& presetFilePath, const QString& presetName)
    : CUndoCommand(text)
    , m_isFavorite(isFavorite)
    , m_presetId(presetId)
    , m_presetName(presetName)
    , m_presetFilePath(presetFilePath)
    , m_fileContents(readWholeFile(presetFilePath))
{
}

void CDeletePresetCommand::undo()
{
    CustomUndo::writePresetFileAtomically(m_presetFilePath, m_fileContents);
    ASSERT_X(!m_presetName.isEmpty(), "Empty preset name");
    announcePresetAppended(m_presetId, m_presetFilePath);
    // The preset is announced as a new one, which carries no favourite mark, so the mark follows
    // separately and after the preset is known.
    if (m_isFavorite)
        announcePresetFavorite(m_presetId);
    applyBeforeState();
}

void CDeletePresetCommand::redo()
{
    if (isSuspended() || takeFirstRedo())
        return;
    QFile::remove(m_presetFilePath);
    announcePresetDeleted(m_presetId, m_presetFilePath);
    applyAfterState();
}

// The old contents come from the caller and the new ones from disk, so the command has to be made
// after the updated file was written.
CUpdatePresetCommand::CUpdatePresetCommand(const QString& text, const QString& presetId, const QString& presetFilePath,
                                           const QString& previousFileContents)
    : CUndoCommand(text)
    , m_presetId(presetId)
    , m_presetFilePath(presetFilePath)
    , m_previousContents(previousFileContents)
    , m_currentContents(readWholeFile(presetFilePath))
{
}

// The file is replaced under the same path and id, so the library hears of an update and not of a
// removal and an addition.
void CUpdatePresetCommand::undo()
{
    applyBeforeState();
    CustomUndo::writePresetFileAtomically(m_presetFilePath, m_previousContents);
    announcePresetUpdated(m_presetId);
}

void CUpdatePresetCommand::redo()
{
    if (isSuspended() || takeFirstRedo())
        return;
    applyAfterState();
    CustomUndo::writePresetFileAtomically(m_presetFilePath, m_currentContents);
    announcePresetUpdated(m_presetId);
}

CRenamePresetCommand::CRenamePresetCommand(const QString& text, const QString& presetId, const QString& oldName,
                                           const QString& newName, IFilmItemRenamer* filmModel)
    : CUndoCommand(text)
    , m_filmModel(filmModel)
    , m_presetId(presetId)
    , m_oldName(oldName)
    , m_newName(newName)
{
}

void CRenamePresetCommand::undo()
{
    withoutRecording([this] {
        // With no model left only the rename is skipped: the return ends the lambda, and
        // applyBeforeState() below still runs.
        IFilmItemRenamer* filmModel = m_filmModel.get();
        ASSERT_X_RETURN(filmModel, "No film model");
        filmModel->renameFilmItem(m_presetId, m_oldName);
    });
    applyBeforeState();
}

void CRenamePresetCommand::redo()
{
    if (isSuspended() || takeFirstRedo())
        return;
    withoutRecording([this] {
        IFilmItemRenamer* filmModel = m_filmModel.get();
        ASSERT_X_RETURN(filmModel, "No film model");
        filmModel->renameFilmItem(m_presetId, m_newName);
    });
    applyAfterState();
}

CRenameSnapshotCommand::CRenameSnapshotCommand(const QString& text, const QUuid& snapshotId, const QString& oldName,
                                               const QString& newName, ISnapshotListTarget* snapshotModel)
    : CUndoCommand(text)
    , m_snapshotId(snapshotId)
    , m_snapshotModel(snapshotModel)
    , m_oldName(oldName)
    , m_newName(newName)
{
}

void CRenameSnapshotCommand::undo()
{
    withoutRecording([this] {
        ISnapshotListTarget* snapshotModel = m_snapshotModel.get();
        ASSERT_X_RETURN(snapshotModel, "No snapshot model");
        snapshotModel->renameSnapshot(m_snapshotId, m_oldName);
    });
    applyBeforeState();
}

void CRenameSnapshotCommand::redo()
{
    if (isSuspended() || takeFirstRedo())
        return;
    // Mirrors undo(): there the rename comes first and the state second, here the state comes
    // first.
    applyAfterState();
    withoutRecording([this] {
        ISnapshotListTarget* snapshotModel = m_snapshotModel.get();
        ASSERT_X_RETURN(snapshotModel, "No snapshot model");
        snapshotModel->renameSnapshot(m_snapshotId, m_newName);
    });
}

CSnapshotCreatorCommand::CSnapshotCreatorCommand(const QString& text, const QUuid& snapshotId,
                                                 const QString& snapshotName, ISnapshotRemover* snapshotView,
                                                 ISnapshotCreator* snapshotCreator)
    : CUndoCommand(text)
    , m_snapshotId(snapshotId)
    , m_snapshotName(snapshotName)
    , m_snapshotView(snapshotView)
    , m_snapshotCreator(snapshotCreator)
{
    ASSERT_X(snapshotView, "No snapshot view");
    ASSERT_X(snapshotCreator, "No snapshot creator");
    ASSERT_X(!snapshotId.isNull(), "Null snapshot id");
}

// The add and delete commands share this pair crosswise: adding removes on undo and recreates on
// redo, deleting does the reverse.
void CSnapshotCreatorCommand::removeSnapshot()
{
    withoutRecording([this] {
        ISnapshotRemover* snapshotView = m_snapshotView.get();
        ASSERT_X_RETURN(snapshotView, "No snapshot view");
        snapshotView->removeSnapshot(m_snapshotId);
    });
}

void CSnapshotCreatorCommand::recreateSnapshot()
{
    withoutRecording([this] {
        ISnapshotCreator* snapshotCreator = m_snapshotCreator.get();
        ASSERT_X_RETURN(snapshotCreator, "No snapshot creator");
        // The old id is used again, so other steps that hold it still refer to this snapshot. No
        // state is passed along, and both callers apply theirs before they come here; keep that
        // order.
        snapshotCreator->takeSnapshot(m_snapshotName, m_snapshotId);
    });
}

void CAddSnapshotCommand::undo()
{
    applyBeforeState();
    removeSnapshot();
}

void CAddSnapshotCommand::redo()
{
    if (isSuspended() || takeFirstRedo())
        return;
    applyAfterState();
    recreateSnapshot();
}

void CDeleteSnapshotCommand::undo()
{
    applyBeforeState();
    recreateSnapshot();
}

void CDeleteSnapshotCommand::redo()
{
    if (isSuspended() || takeFirstRedo())
        return;
    applyAfterState();
    removeSnapshot();
}

CUpdateSnapshotCommand::CUpdateSnapshotCommand(const QString& text, const QUuid& snapshotId, bool isCurrent,
                                               const QString& previousPresetId, const QString& newPresetId,
                                               ISnapshotListTarget* snapshotModel, IProcessEngine* engine)
    : CUndoCommand(text)
    , m_snapshotId(snapshotId)
    , m_snapshotModel(snapshotModel)
    , m_engine(engine)
    , m_previousPresetId(previousPresetId)
    , m_newPresetId(newPresetId)
    , m_isCurrent(isCurrent)
{
    ASSERT_X(m_engine.get(), "No engine object to render the snapshot");
}

void CUpdateSnapshotCommand::updateSnapshot(const QString& presetId)
{
    withoutRecording([this, &presetId] {
        // The engine renders the snapshot again even when the list is gone.
        if (ISnapshotListTarget* snapshotModel = m_snapshotModel.get())
            snapshotModel->setSnapshotPreset(m_snapshotId, presetId);
        else
            LOG_W("No snapshot model to show preset " << presetId << " for snapshot " << m_snapshotId.toString());
        // The engine is given the snapshot's id but no preset, so the list gets the preset id
        // first. Recording is still suspended during this call.
        reprocessSnapshot();
    });
}

void CUpdateSnapshotCommand::reprocessSnapshot()
{
    IProcessEngine* engine = m_engine.get();
    ASSERT_X_RETURN(engine, "No engine to render snapshot " << m_snapshotId.toString());
    // m_isCurrent is the value from construction; it does not follow later changes of the current
    // snapshot.
    engine->reprocessSnapshot(m_snapshotId, m_isCurrent);
}

void CUpdateSnapshotCommand::undo()
{
    applyBeforeState();
    updateSnapshot(m_previousPresetId);
}

void CUpdateSnapshotCommand::redo()
{
    if (isSuspended() || takeFirstRedo())
        return;
    applyAfterState();
    updateSnapshot(m_newPresetId);
}

// All image transitions share the change id 1, where CAddPresetCommand hashes its preset id.
CNewImageTransitionCommand::CNewImageTransitionCommand(const QString& text, ISettingsReset* settingsPanel)
    : CCEModificationCustomUndoCommand(text, 1)
    , m_settingsPanel(settingsPanel)
{
}

// Resets the panel instead of applying a saved before state. Recording is suspended, so the reset
// does not become a step of its own. Without a panel the whole undo ends at the check.
void CNewImageTransitionCommand::undo()
{
    ISettingsReset* settingsPanel = m_settingsPanel.get();
    ASSERT_X_RETURN(settingsPanel, "No settings panel to reset");
    withoutRecording([settingsPanel] { settingsPanel->resetAll(); });
}

CCustomColorCommand::CCustomColorCommand(const QString& text, const SCustomColor& color, int position,
                                         ICustomColorList* colorComboBox)
    : CUndoCommand(text)
    , m_comboBox(colorComboBox)
    , m_color(color)
    , m_position(position)
{
}

// The position given here is one below the position that removeColor() needs for the same colour;
// both commands that use the pair keep to this.
void CCustomColorCommand::insertColor(int position)
{
    withoutRecording([this, position] {
        ICustomColorList* comboBox = m_comboBox.get();
        ASSERT_X_RETURN(comboBox, "No colour combo box");
        comboBox->insertCustomColorItem(m_color, position);
    });
}

void CCustomColorCommand::removeColor(int position)
{
    withoutRecording([this, position] {
        ICustomColorList* comboBox = m_comboBox.get();
        ASSERT_X_RETURN(comboBox, "No colour combo box");
        comboBox->removeCustomColorItem(position);
    });
}

void CAddCustomColorCommand::undo()
{
    // For an added colour position() is the value to remove by. With position 3, undo() removes at
    // 3 and redo() inserts with 2.
    removeColor(position());
    applyBeforeState();
}

void CAddCustomColorCommand::redo()
{
    if (isSuspended() || takeFirstRedo())
        return;
    // The colour goes into the list before the state is applied, so a state that uses it finds it
    // there.
    insertColor(position() - 1);
    applyAfterState();
}

void CDeleteCustomColorCommand::undo()
{
    // For a deleted colour position() is the value to insert by, unlike in the add command. With
    // position 2, undo() inserts with 2 and redo() removes at 3.
    insertColor(position());
    applyBeforeState();
}

void CDeleteCustomColorCommand::redo()
{
    if (isSuspended() || takeFirstRedo())
        return;
    removeColor(position() + 1);
    applyAfterState();
}
