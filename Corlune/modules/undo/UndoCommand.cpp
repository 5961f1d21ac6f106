/*
 * Records the serialized states of the holders on both sides of a user action and hands one of the
 * two maps back on undo or redo. captureState has to run before the step is pushed, since it
 * supplies the engine, the holders and both maps. Applying goes through applyBeforeState or
 * applyAfterState, which honour suspension and pause recording, into applyState, which settles one
 * reload flag for the holders it calls.
 */
#include "UndoCommand.h"

#include "UndoController.h"

#include <interfaces/serializableInterface.h>
#include <loggerSupport/qovLog.h>
#include <processEngine/IProcessEngine.h>

namespace {

// Suspends the controller's recording for the lifetime of the object.
class CRecordingPause
{
public:
    CRecordingPause() { Singleton<CUndoController>::instance().suspendRecording(); }
    ~CRecordingPause() { Singleton<CUndoController>::instance().resumeRecording(); }
    CRecordingPause(const CRecordingPause&) = delete;
    CRecordingPause& operator=(const CRecordingPause&) = delete;
};

} // namespace

CUndoCommand::CUndoCommand(const QString& text)
    : QUndoCommand(text)
{
}

CUndoCommand::~CUndoCommand() = default;

void CUndoCommand::captureState(IProcessEngine* engine, const QList<ISerializableInterface*>& holders,
                                const StateMap& beforeState)
{
    m_engine = engine;
    m_holders = holders;
    m_beforeState = beforeState;
    updateAfterState();
}

void CUndoCommand::updateAfterState()
{
    StateMap state;
    state.reserve(m_holders.size());
    // Null holders are skipped. Two holders with the same id would share one entry, the later one
    // winning.
    for (ISerializableInterface* holder : std::as_const(m_holders)) {
        if (holder)
            state.insert(holder->id(), holder->serialize());
    }
    m_afterState = state;
}

void CUndoCommand::setSuspended(bool suspended)
{
    m_suspended = suspended;
}

void CUndoCommand::setAfterStateFrom(const CUndoCommand& other)
{
    m_afterState = other.afterState();
}

void CUndoCommand::applyState(const StateMap& state)
{
    if (state.isEmpty())
        return;

    bool reload = isFullReload();
    const QString engineId = m_engine ? m_engine->id() : QString();
    // Undo and redo put the same question to the engine, before state first. If only the state
    // being applied has the engine's entry, there is nothing to compare and the reload is forced.
    if (!reload && m_engine && m_beforeState.contains(engineId) && m_afterState.contains(engineId))
        reload = m_engine->isImageProcessingNeeded(m_beforeState.value(engineId), m_afterState.value(engineId));
    else if (m_engine && state.contains(engineId))
        reload = true;

    for (ISerializableInterface* holder : std::as_const(m_holders)) {
        if (!holder)
            continue;
        const auto entry = state.constFind(holder->id());
        if (entry != state.cend())
            holder->deserialize(entry.value(), reload, text());
    }
}

void CUndoCommand::applyBeforeState()
{
    if (m_suspended)
        return;
    const CRecordingPause pause;
    applyState(m_beforeState);
}

void CUndoCommand::applyAfterState()
{
    if (m_suspended)
        return;
    const CRecordingPause pause;
    applyState(m_afterState);
}

bool CUndoCommand::takeFirstRedo()
{
    if (!m_skipFirstRedo)
        return false;
    m_skipFirstRedo = false;
    return true;
}

void CUndoCommand::undo()
{
    applyBeforeState();
}

void CUndoCommand::redo()
{
    // Suspension is tested first, so a redo made while suspended does not use up the one skipped
    // redo.
    if (m_suspended || takeFirstRedo())
        return;
    applyAfterState();
}

bool CUndoCommand::mergeWith(const QUndoCommand* other)
{
    const auto* command = dynamic_cast<const CUndoCommand*>(other);
    ASSERT_X_RETURN_VALUE(command, "Merge with a step that is not a CUndoCommand", false);
    // QUndoStack asks the older step and drops the newer one on true. A step from A to B absorbs
    // one from B to B and keeps A as its before state.
    return m_afterState == command->afterState();
}
