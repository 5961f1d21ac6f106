/*
 * Each routed callback is wrapped in an object owned by its action, and that object's slot is
 * registered with the action manager, which decides when it runs. The lock counts the renders
 * under way and blocks or unblocks the same manager, so it holds back the commands routed here.
 */
#include "commandGate.h"

#include <loggerSupport/qovLog.h>
#include <utilsWidgets/widgets/actionManager.h>

#include <QAction>

CManagedCommand::CManagedCommand(QAction* action)
    : QObject(action)
{
}

void CManagedCommand::route(QAction* action, std::function<void()> run)
{
    ASSERT_X_RETURN(action && run, "Bug!!!");
    auto* command = new CManagedCommand(action);
    command->m_run = std::move(run);
    // Read before the manager gets the action and put back afterwards, because registering may
    // change it.
    const Qt::ShortcutContext context = action->shortcutContext();
    QOV_ztnv7::CActionManager::instance().addAction(action, command, "run");
    action->setShortcutContext(context);
}

void CManagedCommand::routeToggle(QAction* action, std::function<void(bool)> run)
{
    ASSERT_X_RETURN(action && action->isCheckable() && run, "Bug!!!");
    auto* command = new CManagedCommand(action);
    command->m_runToggled = std::move(run);
    const Qt::ShortcutContext context = action->shortcutContext();
    QOV_ztnv7::CActionManager::instance().addBooleanAction(action, command, "runToggled");
    action->setShortcutContext(context);
}

void CManagedCommand::run()
{
    if (m_run)
        m_run();
}

void CManagedCommand::runToggled(bool checked)
{
    if (m_runToggled)
        m_runToggled(checked);
}

CEngineWorkLock::~CEngineWorkLock()
{
    release();
}

void CEngineWorkLock::started()
{
    // Only the outer pair reaches the manager: two overlapping renders count 1, 2, 1, 0, which
    // blocks at the first step and unblocks at the last.
    if (m_running++ == 0)
        QOV_ztnv7::CActionManager::instance().blockActions();
}

void CEngineWorkLock::finished()
{
    // A "finished" without its "started" (counted before a release) changes nothing.
    if (m_running == 0)
        return;
    if (--m_running == 0)
        QOV_ztnv7::CActionManager::instance().unBlockActions();
}

void CEngineWorkLock::release()
{
    // With nothing held there is no block to undo, so the destructor does nothing after an earlier
    // release().
    if (m_running == 0)
        return;
    m_running = 0;
    // A command held back for the photo that went is not given to the next one.
    QOV_ztnv7::CActionManager::instance().unBlockActionsDroppingPending();
}
