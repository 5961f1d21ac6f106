/*
 * Keeps one undo stack and decides which offered steps reach it. A reset unblocks recording and
 * asks for a baseline; the next accepted push only supplies that baseline, and later ones take
 * their before state from the step below the index or, at index 0, from the baseline. Whether the
 * picture counts as changed is found by comparing the applied steps' change ids with a committed
 * list, so undoing back to the saved point makes it unchanged again. Suspensions are counted, so
 * every suspendRecording needs its resumeRecording.
 */
#include "UndoController.h"

#include "UndoCommand.h"

#include <interfaces/serializableInterface.h>
#include <loggerSupport/qovLog.h>
#include <processEngine/IProcessEngine.h>

#include <QCoreApplication>
#include <QUndoGroup>
#include <QUndoStack>

#include <algorithm>

class CUndoController::pimpl
{
public:
    bool isRecordingAllowed() const
    {
        return !recordingBlocked && suspensionCount == 0 && engine && !holders.isEmpty();
    }

    QList<int> appliedChangeIds() const
    {
        QList<int> ids;
        // Steps from the index upwards are undone and do not count. With change ids 7, 0, 9 the
        // result is 7, 9 at index 3 and just 7 at index 2.
        for (int i = 0; i < stack.index(); ++i) {
            const auto* command = dynamic_cast<const CUndoCommand*>(stack.command(i));
            if (command && command->changeId() != 0)
                ids.append(command->changeId());
        }
        return ids;
    }

    void initializeCommand(CUndoCommand* command)
    {
        ASSERT_X_RETURN(command, "No command");
        // The holders have already changed by now, so the before state comes from the step below
        // instead of a fresh reading. A change made in between without a step falls into this one:
        // if the last step ended at B and the holders went unrecorded to C and then to D, this
        // step leads from B to D.
        if (stack.index() > 0) {
            const auto* previous = dynamic_cast<const CUndoCommand*>(stack.command(stack.index() - 1));
            if (previous)
                command->captureState(engine, holders, previous->afterState());
        } else {
            command->captureState(engine, holders, baselineState);
        }
    }

    // One line a step: the whole history at every step would fill the log
    // (and push the session out of the part a crash report copies) within
    // minutes of quick editing.
    void logStep(const char* what, int step) const
    {
        LOG_D(what << " \"" << stack.text(step) << "\", position " << stack.index() << " of " << stack.count());
    }

    QUndoStack stack;
    QUndoGroup group;
    // The holders' state at stack index 0. It also serves a step pushed after everything has been
    // undone.
    CUndoCommand::StateMap baselineState;
    int suspensionCount = 0;
    // Starts true, so nothing is recorded until the first resetUndoStack, which registering the
    // first holder triggers.
    bool recordingBlocked = true;
    bool baselinePending = false;
    IProcessEngine* engine = nullptr;
    QList<ISerializableInterface*> holders;
    QList<int> committedChangeIds;
};

CUndoController::CUndoController()
    : m_d(std::make_unique<pimpl>())
{
    m_d->group.addStack(&m_d->stack);
    m_d->group.setActiveStack(&m_d->stack);
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &CUndoController::onAppAboutToQuit);
    connect(&m_d->stack, &QUndoStack::canRedoChanged, this, &CUndoController::canRedoChanged);
    connect(&m_d->stack, &QUndoStack::canUndoChanged, this, &CUndoController::canUndoChanged);
    connect(&m_d->stack, &QUndoStack::indexChanged, this, &CUndoController::lastActionChanged);
}

CUndoController::~CUndoController()
{
    m_d->group.removeStack(&m_d->stack);
}

void CUndoController::addSerializableInterface(ISerializableInterface* holder)
{
    ASSERT_X_RETURN(holder, "Null state holder");
    if (m_d->holders.contains(holder))
        return;
    // The steps so far have no entry for the new holder, so they are dropped and the next baseline
    // takes it in.
    resetUndoStack();
    m_d->holders.append(holder);
}

void CUndoController::removeSerializableInterface(ISerializableInterface* holder)
{
    // Steps keep plain pointers to their holders, so they must be gone before an undo could call
    // the removed one.
    if (m_d->holders.removeAll(holder) > 0)
        resetUndoStack();
}

void CUndoController::setProcessEngine(IProcessEngine* engine)
{
    m_d->engine = engine;
}

void CUndoController::suspendRecording()
{
    ++m_d->suspensionCount;
}

void CUndoController::resumeRecording()
{
    --m_d->suspensionCount;
}

bool CUndoController::canUndo() const
{
    return m_d->group.canUndo();
}

bool CUndoController::canRedo() const
{
    return m_d->group.canRedo();
}

QString CUndoController::lastActionText() const
{
    const int index = m_d->stack.index();
    return index > 0 ? m_d->stack.text(index - 1) : QString();
}

int CUndoController::count() const
{
    return m_d->stack.count();
}

int CUndoController::index() const
{
    return m_d->stack.index();
}

void CUndoController::undo()
{
    undoRedo(false);
}

void CUndoController::redo()
{
    undoRedo(true);
}

void CUndoController::undoRedo(bool redo)
{
    if (redo ? !m_d->group.canRedo() : !m_d->group.canUndo())
        return;
    // Sent before the stack moves, so directly connected slots still see the old state.
    emit viewsIteractiveAndCursorAreRequired();
    if (redo) {
        m_d->group.redo();
        // A redo moves the index past the step, which is then at index - 1; after an undo the step
        // is at the index itself.
        m_d->logStep("Redone", m_d->stack.index() - 1);
    } else {
        m_d->group.undo();
        m_d->logStep("Undone", m_d->stack.index());
    }
}

void CUndoController::setPictureChangesAreCommited()
{
    if (m_d->engine && m_d->engine->isPictureLoaded())
        m_d->committedChangeIds = m_d->appliedChangeIds();
}

bool CUndoController::isPictureChanged() const
{
    return isPictureChangedFrom(m_d->committedChangeIds);
}

QList<int> CUndoController::pictureChangeState() const
{
    return m_d->appliedChangeIds();
}

bool CUndoController::isPictureChangedFrom(const QList<int>& state) const
{
    if (!m_d->engine || !m_d->engine->isPictureLoaded())
        return false;
    // std::equal, not QList's operator==: Qt 6.4's passes a null pointer to
    // memcmp for two empty lists, which is undefined.
    const QList<int> applied = m_d->appliedChangeIds();
    // Order and length count as well: committed 7, 9 against applied 7 after one undo is a change,
    // and redoing the step ends it.
    return !std::equal(applied.cbegin(), applied.cend(), state.cbegin(), state.cend());
}

void CUndoController::setPictureChangesAreCommited(const QList<int>& state)
{
    if (m_d->engine && m_d->engine->isPictureLoaded())
        m_d->committedChangeIds = state;
}

void CUndoController::resetUndoStack()
{
    // An empty list matches the emptied stack, so slots run by the clear below already find the
    // picture unchanged.
    m_d->committedChangeIds.clear();
    m_d->suspensionCount = 0;
    m_d->baselinePending = true;
    m_d->recordingBlocked = false;
    m_d->stack.clear();
    LOG_D("History cleared");
}

void CUndoController::createUndoCommand(const QString& sActionText)
{
    if (m_d->recordingBlocked || m_d->suspensionCount != 0)
        return;
    if (!m_d->engine || m_d->holders.isEmpty())
        return;
    // pushUndoCommand does not ask about the picture, so without this test a plain step could be
    // recorded, or used as the baseline, with none loaded.
    if (!m_d->engine->isPictureLoaded())
        return;
    pushUndoCommand(new CUndoCommand(sActionText));
}

void CUndoController::createUndoCommand()
{
    createUndoCommand(QStringLiteral("Unnamed Command"));
}

void CUndoController::pushUndoCommand(CUndoCommand* command)
{
    ASSERT_X_RETURN(command, "bug");
    if (!m_d->isRecordingAllowed()) {
        delete command;
        return;
    }
    if (m_d->baselinePending) {
        // The step serves only to read the holders: its after state becomes the baseline, and the
        // action that offered it cannot be undone.
        command->captureState(m_d->engine, m_d->holders, {});
        m_d->baselineState = command->afterState();
        delete command;
        m_d->baselinePending = false;
        return;
    }
    ASSERT_X(m_d->group.activeStack(), "No active undo stack");
    m_d->initializeCommand(command);
    // push calls redo at once, which CUndoCommand answers by applying nothing the first time. It
    // may also merge the step and delete it, so the command must not be used after this; the log
    // line reads from the stack.
    m_d->stack.push(command);
    m_d->logStep("Step", m_d->stack.index() - 1);
}

void CUndoController::onAppAboutToQuit()
{
    m_d->recordingBlocked = true;
}
