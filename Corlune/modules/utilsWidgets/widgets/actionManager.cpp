/*
 * Routes registered commands to handler methods called by name, and holds them back while a lock
 * is taken. Plain actions arrive in onAction through a signal mapper; checkable sources arrive in
 * onBoolAction through a proxy and a helper. At lock depth 0 the handler is called at once,
 * otherwise just the latest command is remembered, and callLastAction runs it when the replay
 * timer fires with the depth back at 0. Each blockActions needs a matching unBlockActions or
 * unBlockActionsDroppingPending, unless clearLock resets the depth.
 */
#include "actionManager.h"

#include "actionManagerProxy.h"
#include "settingsPushButton.h"

#include <loggerSupport/qovLog.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSignalMapper>

template <>
QOV_ztnv7::CActionManager& Singleton<QOV_ztnv7::CActionManager>::instance()
{
    static QOV_ztnv7::CActionManager manager;
    return manager;
}

namespace QOV_ztnv7 {

namespace {

constexpr std::chrono::milliseconds kDefaultReplayDelay(1000);

// An action that already sits in a menu works from anywhere in the program.
void applyShortcutRule(QAction* action)
{
    if (!action)
        return;
    // Looks at the menus the action is in at this moment, so an action has to be put into its menu
    // before it is registered.
    const QList<QObject*> owners = action->associatedObjects();
    for (QObject* owner : owners) {
        if (qobject_cast<QMenu*>(owner)) {
            action->setShortcutContext(Qt::ApplicationShortcut);
            return;
        }
    }
}

// The name is resolved at run time: a misspelt or non-invokable member compiles, and the call then
// fails with no result checked here. A receiver that has been destroyed arrives as null and is
// skipped. In the receiver's own thread the call is direct, so it returns after the handler has
// finished.
void callMember(QObject* receiver, const QByteArray& member)
{
    if (receiver && !member.isEmpty())
        QMetaObject::invokeMethod(receiver, member.constData(), Qt::AutoConnection);
}

void callMember(QObject* receiver, const QByteArray& member, bool value)
{
    if (receiver && !member.isEmpty())
        QMetaObject::invokeMethod(receiver, member.constData(), Qt::AutoConnection, Q_ARG(bool, value));
}

} // namespace

CActionManager::CActionManager(QObject* parent)
    : QObject(parent)
    , m_replayDelay(kDefaultReplayDelay)
{
    m_signalMapper = new QSignalMapper(this);
    connect(m_signalMapper, &QSignalMapper::mappedObject, this, &CActionManager::onAction);
    connect(&m_replayTimer, &QTimer::timeout, this, &CActionManager::maybeCallLastAction);
}

CActionManager::~CActionManager() = default;

void CActionManager::addAction(QAction* action, QObject* receiver, const char* member)
{
    ASSERT(action);
    ASSERT(receiver);
    ASSERT(member);
    ASSERT(!m_actions.contains(action));
    if (action && !m_actions.contains(action)) {
        // map() without arguments identifies the action as the signal's sender; the mapping set
        // below then passes that same action on to onAction.
        connect(action, &QAction::triggered, m_signalMapper, qOverload<>(&QSignalMapper::map));
        connect(action, &QObject::destroyed, this, [this, action] { forgetAction(action); });
    }
    applyShortcutRule(action);
    if (action)
        m_signalMapper->setMapping(action, action);
    m_actions.insert(action, ActionTarget{receiver, QByteArray(member), false});
}

void CActionManager::addBooleanAction(QAction* action, QObject* receiver, const char* member)
{
    ASSERT(action);
    ASSERT(receiver);
    ASSERT(member);
    ASSERT(!m_boolActions.contains(action));
    m_boolActions.append(action);
    if (action)
        connect(action, &QObject::destroyed, this, [this, action] { forgetAction(action); });
    applyShortcutRule(action);
    addBoolActionAbstractProxy(new CBoolActionProxy(action), receiver, member);
}

void CActionManager::addSettingsPushButtonAction(CSettingsPushButton* button, QObject* receiver, const char* member)
{
    ASSERT(button);
    ASSERT(receiver);
    ASSERT(member);
    ASSERT(!m_settingsButtons.contains(button));
    m_settingsButtons.append(button);
    if (button) {
        connect(button, &QObject::destroyed, this, [this, button] { m_settingsButtons.removeAll(button); });
    }
    addBoolActionAbstractProxy(new CSettingsPushButtonActionProxy(button), receiver, member);
}

void CActionManager::addBoolActionAbstractProxy(CBoolActionAbstractProxy* proxy, QObject* receiver, const char* member)
{
    ASSERT(proxy);
    ASSERT(receiver);
    ASSERT(member);
    ASSERT(!m_boolProxies.contains(proxy));
    auto* helper = new CConnectionHelper(proxy, this);
    connect(helper, &CConnectionHelper::actionTriggered, this, &CActionManager::onBoolAction);
    if (proxy) {
        connect(proxy, &QObject::destroyed, this, [this, proxy] { forgetProxy(proxy); });
        // The helper only forwards this proxy's activations; it goes with it.
        connect(proxy, &QObject::destroyed, helper, &QObject::deleteLater);
    }
    m_boolProxies.insert(proxy, BoolEntry{proxy, ActionTarget{receiver, QByteArray(member), false}});
}

void CActionManager::blockActions()
{
    // Locks nest. The checked states are recorded at each level so that a toggle made during the
    // lock can be undone, and a replay still waiting is put off until an unlock starts the timer
    // again.
    ++m_lockCount;
    saveBoolActionState();
    m_replayTimer.stop();
}

void CActionManager::unBlockActions()
{
    m_lockCount = qMax(0, m_lockCount - 1);
    // The timer starts even when other levels remain, and the depth is tested when it fires. Going
    // from 2 to 1 therefore replays nothing; the later step from 1 to 0 starts a new delay that
    // does.
    m_replayTimer.start(m_replayDelay);
}

void CActionManager::unBlockActionsDroppingPending()
{
    m_lockCount = qMax(0, m_lockCount - 1);
    m_lastAction = nullptr;
    m_lastBoolProxy = nullptr;
}

void CActionManager::clearLock()
{
    m_lockCount = 0;
    m_lastAction = nullptr;
    m_lastBoolProxy = nullptr;
}

void CActionManager::clear()
{
    clearLock();
    m_actions.clear();
    m_boolProxies.clear();
    m_boolActions.clear();
    m_settingsButtons.clear();
}

int CActionManager::lockCount() const
{
    return m_lockCount;
}

void CActionManager::setReplayDelay(std::chrono::milliseconds delay)
{
    // Applies from the next unlock; a timer already running keeps its old delay.
    m_replayDelay = delay;
}

std::chrono::milliseconds CActionManager::replayDelay() const
{
    return m_replayDelay;
}

void CActionManager::onAction(QObject* object)
{
    ASSERT(object);
    auto* action = qobject_cast<QAction*>(object);
    ASSERT(action);
    ASSERT(m_actions.contains(action));
    if (m_lockCount > 0) {
        // Recording a plain command clears the checkable one and the reverse, so at most one
        // command waits and a later one replaces an earlier one.
        m_lastAction = action;
        m_lastBoolProxy = nullptr;
        return;
    }
    blockActionForSomeTime();
    hideActivePopupMenu();
    const auto target = m_actions.constFind(action);
    if (target != m_actions.constEnd())
        callMember(target->receiver, target->member);
}

void CActionManager::onBoolAction(CBoolActionAbstractProxy* proxy, bool toggled)
{
    ASSERT(proxy);
    const auto entry = m_boolProxies.constFind(proxy);
    ASSERT(entry != m_boolProxies.constEnd());
    if (!proxy || entry == m_boolProxies.constEnd())
        return;
    if (m_lockCount > 0) {
        m_lastBoolProxy = proxy;
        m_lastBoolValue = toggled;
        m_lastAction = nullptr;
        // Example: a box saved as unchecked is clicked during the lock. The value true is
        // remembered and the box goes back to unchecked; the replay later checks it and calls the
        // handler with true.
        proxy->setChecked(entry->target.savedChecked);
        return;
    }
    // Copied, because the handler may change the table while it runs and the entry could go away.
    const ActionTarget target = entry->target;
    blockActionForSomeTime();
    hideActivePopupMenu();
    callMember(target.receiver, target.member, toggled);
}

void CActionManager::maybeCallLastAction()
{
    if (m_lockCount == 0)
        callLastAction();
}

void CActionManager::callLastAction()
{
    if (m_lastAction) {
        ASSERT(m_actions.contains(m_lastAction));
        blockActionForSomeTime();
        QAction* action = m_lastAction;
        // Forgotten before the handler runs, so that a command remembered during the call is not
        // wiped afterwards.
        m_lastAction = nullptr;
        m_lastBoolProxy = nullptr;
        hideActivePopupMenu();
        const auto target = m_actions.constFind(action);
        if (target != m_actions.constEnd())
            callMember(target->receiver, target->member);
    }
    if (m_lastBoolProxy) {
        ASSERT(m_boolProxies.contains(m_lastBoolProxy));
        blockActionForSomeTime();
        CBoolActionAbstractProxy* proxy = m_lastBoolProxy;
        m_lastAction = nullptr;
        m_lastBoolProxy = nullptr;
        const auto entry = m_boolProxies.constFind(proxy);
        if (entry == m_boolProxies.constEnd() || !entry->proxy)
            return;
        const ActionTarget target = entry->target;
        // The source was put back when the command was held, so its state has to be set again
        // before the handler, which may read it.
        proxy->setChecked(m_lastBoolValue);
        hideActivePopupMenu();
        callMember(target.receiver, target.member, m_lastBoolValue);
    }
}

void CActionManager::blockActionForSomeTime()
{
    // The depth ends where it began. What remains is a fresh record of the checked states and a
    // restarted replay timer, so a command still waiting is put off by a full delay.
    blockActions();
    unBlockActions();
}

void CActionManager::saveBoolActionState()
{
    for (auto it = m_boolProxies.begin(); it != m_boolProxies.end(); ++it) {
        ASSERT_X_CONTINUE(it->proxy, "Action was deleted!!!");
        it->target.savedChecked = it->proxy->isChecked();
    }
}

void CActionManager::hideActivePopupMenu()
{
    // Only menus are closed; another kind of popup, such as a combo box list, stays open.
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
        menu->hide();
}

// Called while `action` is being destroyed: only its address is used.
void CActionManager::forgetAction(QAction* action)
{
    m_actions.remove(action);
    m_boolActions.removeAll(action);
    // The remembered command is a raw pointer, so it must be cleared here or the replay would use
    // a destroyed action.
    if (m_lastAction == action)
        m_lastAction = nullptr;
}

// Called while `proxy` is being destroyed: only its address is used.
void CActionManager::forgetProxy(CBoolActionAbstractProxy* proxy)
{
    m_boolProxies.remove(proxy);
    if (m_lastBoolProxy == proxy)
        m_lastBoolProxy = nullptr;
}

} // namespace QOV_ztnv7
