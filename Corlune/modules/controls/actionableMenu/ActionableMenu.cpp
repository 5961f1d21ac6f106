/*
 * Builds menu entries that open a submenu and also run a command. Adding an entry creates the
 * submenu, copies the controller action's shortcuts to it and records the pair in a map keyed by
 * the controller. A mouse press walks back from the submenu to its controller and triggers it,
 * while the event filter does the same for shortcuts. The pair is forgotten when the controller is
 * destroyed or removed from this menu.
 */
#include "ActionableMenu.h"

#include <loggerSupport/qovLog.h>

#include <QActionEvent>
#include <QMap>
#include <QMouseEvent>
#include <QPointer>

class CActionableMenu::pimpl
{
public:
    // The menu owns neither side of a pair: a deleted submenu turns into null here, but its entry
    // stays until the controller goes.
    QMap<QAction*, QPointer<QMenu>> m_controllerMenus;
};

CActionableMenu::CActionableMenu(QWidget* parent)
    : QMenu(parent)
    , d(std::make_unique<pimpl>())
{
}

CActionableMenu::~CActionableMenu() = default;

QMenu* CActionableMenu::addActionableMenu(QAction* action)
{
    return addActionableMenu(QString(), action);
}

QMenu* CActionableMenu::addActionableMenu(const QString& title, QAction* action)
{
    if (!action || action->isSeparator())
        return nullptr;
    // The key alone decides, so a controller whose submenu was deleted is still refused.
    if (d->m_controllerMenus.contains(action)) {
        ASSERT_X(false, "Action is already linked with submenu");
        return nullptr;
    }
    QMenu* submenu = addMenu(action->icon(), title.isEmpty() ? action->text() : title);
    if (!submenu)
        return nullptr;
    copyShortcuts(action, submenu->menuAction(), this);
    d->m_controllerMenus.insert(action, submenu);
    connect(action, &QObject::destroyed, this, &CActionableMenu::removeControllerActionData);
    return submenu;
}

QMenu* CActionableMenu::linkedMenu(QAction* action) const
{
    return d->m_controllerMenus.value(action).data();
}

void CActionableMenu::removeControllerActionData(QObject* pAction)
{
    if (!pAction)
        return;
    pAction->removeEventFilter(this);
    // Called from QObject's destructor: the action part is gone already, so
    // the key is compared as a QObject, never cast down to a QAction.
    d->m_controllerMenus.removeIf(
        [pAction](const auto& entry) { return static_cast<QObject*>(entry.key()) == pAction; });
}

bool CActionableMenu::hasShortcut(QAction* action)
{
    if (!action)
        return false;
    if (!action->shortcut().isEmpty())
        return true;
    const QList<QKeySequence> shortcuts = action->shortcuts();
    return std::any_of(shortcuts.begin(), shortcuts.end(), [](const QKeySequence& s) { return !s.isEmpty(); });
}

void CActionableMenu::copyShortcuts(QAction* from, QAction* to, QObject* filter)
{
    if (!from || !to)
        return;
    // The list is copied once; later changes to the source's shortcuts need another call.
    to->setShortcuts(from->shortcuts());
    if (!filter)
        return;
    if (hasShortcut(from)) {
        from->installEventFilter(filter);
        to->installEventFilter(filter);
    } else {
        from->removeEventFilter(filter);
        to->removeEventFilter(filter);
    }
}

void CActionableMenu::mousePressEvent(QMouseEvent* event)
{
    QMenu::mousePressEvent(event);
    if (d->m_controllerMenus.isEmpty())
        return;
    QAction* pressed = actionAt(event->position().toPoint());
    if (!pressed || !pressed->isEnabled())
        return;
    QMenu* submenu = pressed->menu<QMenu*>();
    if (!submenu || submenu == this)
        return;
    // The map is keyed by controller, so finding one from its submenu takes a walk over the
    // values.
    for (auto it = d->m_controllerMenus.cbegin(); it != d->m_controllerMenus.cend(); ++it) {
        if (it.value().data() != submenu)
            continue;
        if (QAction* controller = it.key()) {
            // Queued, so the menu hides only after this handler has returned. The return after the
            // trigger matters as well: a slot may destroy the controller and change the map under
            // the iterator.
            QMetaObject::invokeMethod(this, &QWidget::hide, Qt::QueuedConnection);
            controller->trigger();
        }
        return;
    }
}

bool CActionableMenu::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Shortcut) {
        if (auto* action = qobject_cast<QAction*>(watched)) {
            // The controller has no menu and is triggered; the submenu's own action only swallows
            // the event. Consuming it keeps QAction from handling the shortcut that both actions
            // share, which it would treat as ambiguous.
            if (!action->menu<QMenu*>())
                action->trigger();
            return true;
        }
    }
    return QMenu::eventFilter(watched, event);
}

void CActionableMenu::actionEvent(QActionEvent* event)
{
    if (event->type() == QEvent::ActionRemoved)
        removeControllerActionData(event->action());
    QMenu::actionEvent(event);
}
