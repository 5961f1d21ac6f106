/*
 * Keeps a button and its default action in step in both directions. A change of the action runs
 * through updateContent() into the button, and a click of the button runs through nextCheckState()
 * into the action's trigger(). Because trigger() comes back as defaultActionTriggered(), two
 * guards stop the loop: m_triggeringAction marks a click that began at this button, and
 * m_defaultAction is null for a moment while the button clicks on behalf of an action triggered
 * elsewhere. Moves and resizes refresh the hover state once the button has been shown.
 */
#include "vq5ToolButton.h"

#include <utilsWidgets/uiHelpers/uiHelpers.h>
#include <utilsWidgets/widgets/retinaToolButton.h>

#include <QAction>
#include <QEvent>

namespace {

constexpr int kToolIconSize = 44;

// Restores a value when the scope ends, also by an exception.
template <typename T>
class TRestoreOnExit
{
public:
    // The old value is copied before the body overwrites the target, and the destructor puts back
    // that copy rather than a fixed value, so nested scopes unwind correctly.
    TRestoreOnExit(T& target, T temporary)
        : m_target(target)
        , m_saved(target)
    {
        m_target = temporary;
    }
    ~TRestoreOnExit() { m_target = m_saved; }
    TRestoreOnExit(const TRestoreOnExit&) = delete;
    TRestoreOnExit& operator=(const TRestoreOnExit&) = delete;

private:
    T& m_target;
    T m_saved;
};

} // namespace

CVQ5ToolButton::CVQ5ToolButton(QWidget* parent)
    : CVQ5LinkButton(parent)
{
    setUp();
}

CVQ5ToolButton::CVQ5ToolButton(const QString& normal, const QString& hover, const QString& pressed, QWidget* parent)
    : CVQ5LinkButton(parent)
{
    setUp();
    // The pressed image goes into the "selected" slot; the disabled slot stays empty.
    setIconFiles(normal, hover, QString(), pressed);
}

CVQ5ToolButton::~CVQ5ToolButton() = default;

void CVQ5ToolButton::setUp()
{
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed, QSizePolicy::ToolButton));
    setIconSize(QSize(kToolIconSize, kToolIconSize));
    setSpacing(4);
    registerRetinaToolButton(this);
}

QAction* CVQ5ToolButton::defaultAction() const
{
    return m_defaultAction;
}

void CVQ5ToolButton::setContentMode(int mode)
{
    if (mode == m_contentMode)
        return;
    // Going to a mode that copies less does not clear an icon or text copied earlier, as
    // updateContent() then just leaves them alone.
    m_contentMode = mode;
    updateContent();
}

bool CVQ5ToolButton::acceptsMenuAction(QAction* action) const
{
    // setDefaultAction() puts the default action into actions(), so without this test the button's
    // own action would also be offered in its popup menu.
    return action && action != m_defaultAction;
}

void CVQ5ToolButton::setIgnoreInputEvents(bool)
{
    // A tool button always takes input.
}

void CVQ5ToolButton::markAsPressed()
{
    setForcedLook(LookPressed);
}

void CVQ5ToolButton::markAsUnpressed()
{
    setForcedLook(LookAutomatic);
}

void CVQ5ToolButton::setDefaultAction(QAction* action)
{
    if (action == m_defaultAction)
        return;
    if (m_defaultAction) {
        // The old action is let go before the new one is stored; if it stayed connected, its
        // changes and triggers would still drive this button.
        m_defaultAction->removeEventFilter(this);
        disconnect(m_defaultAction, nullptr, this, nullptr);
        removeAction(m_defaultAction);
    }
    m_defaultAction = action;
    if (action) {
        if (!actions().contains(action))
            addAction(action);
        connect(action, &QAction::changed, this, &CVQ5ToolButton::updateContent);
        connect(action, &QAction::triggered, this, &CVQ5ToolButton::defaultActionTriggered);
        updateContent();
    }
    if (isVisible() && m_defaultAction)
        m_defaultAction->installEventFilter(this);
}

void CVQ5ToolButton::updateContent()
{
    if (m_defaultAction) {
        setEnabled(m_defaultAction->isEnabled());
        setCheckable(m_defaultAction->isCheckable());
        setChecked(m_defaultAction->isChecked());
        setToolTip(m_defaultAction->toolTip());
        setWhatsThis(m_defaultAction->whatsThis());
        setStatusTip(m_defaultAction->statusTip());
        if (m_contentMode == ContentIcon || m_contentMode == ContentIconAndText)
            setIcon(m_defaultAction->icon());
        if (m_contentMode == ContentIconAndText)
            setText(m_defaultAction->text());
    }
    updateGeometry();
    if (isVisible())
        update();
}

void CVQ5ToolButton::triggerFromButton()
{
    // trigger() reaches defaultActionTriggered() before it returns, and the flag makes that call
    // leave early. The caller has checked that there is an action.
    TRestoreOnExit<bool> triggering(m_triggeringAction, true);
    m_defaultAction->trigger();
}

// Every click of a button (checkable or not) passes here.
void CVQ5ToolButton::nextCheckState()
{
    if (m_defaultAction)
        triggerFromButton(); // the action's changed() then sets the check state
    else
        CVQ5LinkButton::nextCheckState();
}

void CVQ5ToolButton::defaultActionTriggered()
{
    // Started by this button's own click, which emits the one clicked().
    if (m_triggeringAction)
        return;
    // Triggered elsewhere (a menu, a shortcut): the button performs one click
    // with the action detached, so the action is not triggered a second time.
    {
        // With no action, nextCheckState() takes the base path, which flips a checkable button by
        // itself. Example: a menu checks the action, changed() checks the button, click() then
        // unchecks it, and the updateContent() below, run after the action is back, checks it
        // again.
        TRestoreOnExit<QPointer<QAction>> detached(m_defaultAction, nullptr);
        click();
    }
    updateContent();
}

bool CVQ5ToolButton::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_defaultAction && event->type() == QEvent::ActionChanged)
        updateContent();
    return QObject::eventFilter(watched, event);
}

void CVQ5ToolButton::enterEvent(QEnterEvent* event)
{
    if (m_defaultAction)
        m_defaultAction->hover();
    QWidget::enterEvent(event);
}

void CVQ5ToolButton::showEvent(QShowEvent* event)
{
    if (m_firstShowPending) {
        // From here on setDefaultAction() installs the filter itself when the button is visible;
        // an action set before the first show gets it here.
        m_firstShowPending = false;
        if (m_defaultAction)
            m_defaultAction->installEventFilter(this);
    }
    QWidget::showEvent(event);
}

void CVQ5ToolButton::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    if (!m_firstShowPending)
        QOV_ztnv7::flickHoverEvent(this);
}

void CVQ5ToolButton::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!m_firstShowPending)
        QOV_ztnv7::flickHoverEvent(this);
}
