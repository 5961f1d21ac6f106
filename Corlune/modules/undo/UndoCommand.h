#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QUndoCommand>

class IProcessEngine;
class ISerializableInterface;

// One undo step. It records the whole serialized state of every registered
// state holder before and after the user's action, keyed by the holder's
// id; undo hands each holder its "before" bytes, redo its "after" bytes.
//
// The first redo (the one QUndoStack::push makes) applies nothing: the
// change is already in place when the step is pushed. Steps with the same
// id() merge when their after states are byte-for-byte equal.
class CUndoCommand : public QUndoCommand
{
public:
    using StateMap = QHash<QString, QByteArray>;

    explicit CUndoCommand(const QString& text);
    ~CUndoCommand() override;

    void undo() override;
    void redo() override;
    int id() const override { return 1; }
    bool mergeWith(const QUndoCommand* other) override;

    // Stores the engine, the holders and the before state, then records the
    // after state from the holders.
    virtual void captureState(IProcessEngine* engine, const QList<ISerializableInterface*>& holders,
                              const StateMap& beforeState);
    // Records the holders' current state as the after state.
    virtual void updateAfterState();
    // While suspended, undo and redo apply nothing.
    virtual void setSuspended(bool suspended);
    virtual const StateMap& afterState() const { return m_afterState; }
    virtual const StateMap& beforeState() const { return m_beforeState; }
    // Names the picture change the step makes; 0 for none.
    virtual int changeId() const { return 0; }
    virtual void setAfterStateFrom(const CUndoCommand& other);
    // Applying a state always reloads every holder.
    virtual bool isFullReload() const { return false; }

    bool isSuspended() const { return m_suspended; }

protected:
    // Hands the state to the holders (nothing for an empty state).
    void applyState(const StateMap& state);
    // Applies the before or after state with recording suspended, unless
    // the step is suspended.
    void applyBeforeState();
    void applyAfterState();
    // True once, for the first redo that is not suspended: the caller then
    // does nothing else.
    bool takeFirstRedo();

private:
    StateMap m_beforeState;
    StateMap m_afterState;
    IProcessEngine* m_engine = nullptr;
    QList<ISerializableInterface*> m_holders;
    bool m_suspended = false;
    bool m_skipFirstRedo = true;
};
