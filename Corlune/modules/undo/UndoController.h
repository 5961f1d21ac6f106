#pragma once

#include <utilsDll/tasks/singleton.h>

#include <QObject>
#include <QString>

#include <memory>

class CUndoCommand;
class IProcessEngine;
class ISerializableInterface;

// The program's one undo history (Singleton<CUndoController>::instance()).
//
// It knows the state holders whose serialized states every step records and
// the document engine that says whether a picture is loaded. Recording is
// allowed when it is not blocked or suspended, an engine is set and at least
// one holder is registered. After every reset (and every new registration)
// the next offered step only captures the baseline and is dropped.
// Main thread only.
class CUndoController : public QObject, public Singleton<CUndoController>
{
    Q_OBJECT
    friend class Singleton<CUndoController>;

public:
    ~CUndoController() override;

    // Registers a holder once; a new holder clears the history.
    void addSerializableInterface(ISerializableInterface* holder);
    // Forgets a holder that is going away; the history, which holds its
    // states, starts again.
    void removeSerializableInterface(ISerializableInterface* holder);
    void setProcessEngine(IProcessEngine* engine);

    // Paired around programmatic changes of holders, so that their change
    // signals record nothing.
    void suspendRecording();
    void resumeRecording();

    bool canUndo() const;
    bool canRedo() const;
    // Text of the step just below the stack index; empty at index 0.
    QString lastActionText() const;
    // Number of steps on the stack and the stack index.
    int count() const;
    int index() const;

    // Whether the applied steps' change ids differ from those committed by
    // the last save.
    Q_INVOKABLE bool isPictureChanged() const;
    // The picture's changes as they are now (the applied steps' change ids):
    // what a save started now holds, to be committed when it has landed.
    QList<int> pictureChangeState() const;
    // Whether the picture's changes differ from such a state.
    bool isPictureChangedFrom(const QList<int>& state) const;
    // The picture as it was at `state` is saved (a save that took a while:
    // later changes stay unsaved).
    void setPictureChangesAreCommited(const QList<int>& state);

signals:
    void canRedoChanged(bool canRedo);
    void canUndoChanged(bool canUndo);
    void viewsIteractiveAndCursorAreRequired();
    void lastActionChanged();

public slots:
    void undo();
    void redo();
    void setPictureChangesAreCommited();
    void resetUndoStack();
    void createUndoCommand(const QString& sActionText);
    void createUndoCommand();
    // Takes ownership of the step.
    void pushUndoCommand(CUndoCommand* command);

private slots:
    void onAppAboutToQuit();

private:
    CUndoController();
    void undoRedo(bool redo);

    class pimpl;
    std::unique_ptr<pimpl> m_d;
};

// Suspends undo recording for its lifetime, around programmatic changes that
// must record no step.
class CUndoSuspension
{
public:
    CUndoSuspension() { CUndoController::instance().suspendRecording(); }
    ~CUndoSuspension() { CUndoController::instance().resumeRecording(); }
    CUndoSuspension(const CUndoSuspension&) = delete;
    CUndoSuspension& operator=(const CUndoSuspension&) = delete;
};
