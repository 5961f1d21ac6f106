/*
 * Implements buttons that reset changed controls, and a label that signals a temporary reset while
 * it is held down. A change runs through updatePaintedState(), which sets the button's own state
 * and reports it to the group's button; a click runs through activated to the target's
 * resetToDefault(). Showing a group button links the buttons of its group to it, and that link
 * carries the reports. ResetLabel stays outside this chain and emits one signal on press and
 * another on release.
 */
#include "ResetButton.h"

#include "GroupBox.h"
#include "exclusiveHighlight.h"

#include <controlBase/uiControlInterface.h>
#include <loggerSupport/qovLog.h>

#include <QComboBox>
#include <QMouseEvent>
#include <QPainter>
#include <QTextOption>

namespace {

constexpr int kResetButtonMaximumWidth = 79;

const QColor kLabelColor(0x88, 0x88, 0x88);
const QColor kLabelPressedColor(0x99, 0x99, 0x99);
const QColor kLabelHighlightedColor(0xff, 0xff, 0xff);
const QColor kLabelDisabledColor(0x4c, 0x4c, 0x4c);

unsigned& resetNameCounter()
{
    static unsigned counter = 0;
    return counter;
}

} // namespace

const QIcon& AbstractResetButton::resetIcon()
{
    static const QIcon icon(QStringLiteral(":/icons/arrows/refresh-anticlockwise.svg"));
    return icon;
}

AbstractResetButton::AbstractResetButton(QWidget* parent)
    : QToolButton(parent)
{
    setMaximumWidth(kResetButtonMaximumWidth);
    // Being static, the check runs for the first button only.
    static const bool iconLoaded = !resetIcon().pixmap(QSize(16, 16)).isNull();
    ASSERT_BARE(iconLoaded);
    setIcon(resetIcon());
    // Resets hang on activated rather than clicked, so activateOtherResetButtons() can trigger
    // them without a mouse click.
    connect(this, &QToolButton::clicked, this, &AbstractResetButton::activated);
}

void AbstractResetButton::setPainted(bool painted)
{
    if (painted == m_painted)
        return;
    // Stored before the signal goes out, so slots that query the button see the new state.
    m_painted = painted;
    emit isPaintedChanged(painted);
    update();
}

void AbstractResetButton::setNeverPainted()
{
    // Nothing here clears this flag again.
    if (m_neverPainted)
        return;
    m_neverPainted = true;
    update();
}

void AbstractResetButton::updatePaintedState()
{
    setPainted(isResetNeeded());
    updateGroupResetButton(m_painted);
}

void AbstractResetButton::notifyGroupResetButton()
{
    // Unlike updatePaintedState(), this leaves the button's own painted state alone.
    if (m_groupResetButton)
        updateGroupResetButton(isResetNeeded());
}

void AbstractResetButton::updateGroupResetButton(bool painted)
{
    if (!m_groupResetButton)
        return;
    // A group shows its arrow while the pointer is over it. A control that
    // the program sets (a preset, a new photo) reports while the pointer is
    // elsewhere: that report must not leave an arrow nobody hovers.
    const QWidget* group = m_groupResetButton->parentWidget();
    if (group && !group->underMouse()) {
        m_groupResetButton->setPainted(false);
        return;
    }
    // A false report does not hide the arrow by itself: the group button's own isResetNeeded() can
    // still keep it.
    m_groupResetButton->setPainted(painted || m_groupResetButton->isResetNeeded());
}

void AbstractResetButton::setGroupResetButton(AbstractResetButton* groupButton)
{
    m_groupResetButton = groupButton;
}

void AbstractResetButton::ensureObjectName()
{
    // A name that is already set wins. A button whose resetName() is empty, such as a ResetButton
    // without a target, is numbered from a counter shared by all buttons: reset_0, reset_1 and so
    // on.
    if (!objectName().isEmpty())
        return;
    QString name = resetName();
    if (name.isEmpty())
        name = QStringLiteral("reset_%1").arg(resetNameCounter()++);
    setObjectName(name);
}

void AbstractResetButton::activateOtherResetButtons(AbstractResetButton* except, QObject* root)
{
    if (!root)
        return;
    // The search covers all levels below root but not root itself. The list is a snapshot, so
    // slots of activated must not delete a button still waiting in it.
    const QList<AbstractResetButton*> buttons = root->findChildren<AbstractResetButton*>();
    for (AbstractResetButton* button : buttons) {
        if (button != except)
            emit button->activated();
    }
}

void AbstractResetButton::mouseReleaseEvent(QMouseEvent* event)
{
    // Skipping the base handler means no clicked signal, so clicking an undrawn button resets
    // nothing; accepting the event keeps it from the parent.
    if (isDrawn()) {
        QToolButton::mouseReleaseEvent(event);
        return;
    }
    event->accept();
}

void AbstractResetButton::paintEvent(QPaintEvent* event)
{
    // An undrawn button paints nothing but remains a visible widget, so it keeps its place in the
    // layout.
    if (isDrawn())
        QToolButton::paintEvent(event);
}

GroupResetButton::GroupResetButton(QWidget* parent)
    : AbstractResetButton(parent)
{
}

QString GroupResetButton::resetName() const
{
    const GroupBox* group = GroupBox::parentGroupBox(const_cast<GroupResetButton*>(this));
    return group ? group->objectName() + QStringLiteral("_reset") : QString();
}

// Runs on every show until at least one other button has been linked, so a group that is still
// empty at first gets another try. Once linked, it returns at once, and buttons added later are
// not picked up here.
void GroupResetButton::subscribeChildResets()
{
    if (m_subscribed)
        return;
    GroupBox* group = GroupBox::parentGroupBox(this);
    ASSERT_X_RETURN(group, "bug");
    QList<AbstractResetButton*> buttons = GroupBox::findChildrenNoNestedGroups<AbstractResetButton>(group);
    // A sub-group is represented by its own reset button, which may be null.
    for (GroupBox* subGroup : GroupBox::findChildrenNoNestedGroups<GroupBox>(group))
        buttons.append(subGroup->resetButton());
    for (AbstractResetButton* button : buttons) {
        if (!button)
            continue;
        button->ensureObjectName();
        // The group's button can be in the list itself; it gets a name, but linking it would make
        // it report to itself.
        if (button != this) {
            button->setGroupResetButton(this);
            m_subscribed = true;
        }
    }
}

void GroupResetButton::showEvent(QShowEvent* event)
{
    subscribeChildResets();
    AbstractResetButton::showEvent(event);
}

// The button starts without a parent, so the creator has to place it in a layout or otherwise own
// it.
ResetButton::ResetButton(IResetable* target)
    : AbstractResetButton(nullptr)
    , m_target(target)
{
    connect(this, &AbstractResetButton::activated, this, [this] {
        if (m_target)
            m_target->resetToDefault();
    });
}

bool ResetButton::isResetNeeded() const
{
    return m_target && m_target->isChanged();
}

QString ResetButton::resetName() const
{
    return m_target ? m_target->resetableName() + QStringLiteral("_reset") : QString();
}

ComboBoxResetButton::ComboBoxResetButton(IResetable* target, QComboBox* comboBox)
    : ResetButton(target)
{
    // An explicit hide outlasts showing the parent, so the button stays hidden until it is shown
    // by a direct call. Index changes update only the painted state.
    setVisible(false);
    if (comboBox)
        connect(comboBox, &QComboBox::currentIndexChanged, this, &AbstractResetButton::updatePaintedState);
}

ResetLabel::ResetLabel(QWidget* parent)
    : QLabel(parent)
{
    updateColor();
    setMinimumHeight(14);
}

void ResetLabel::highlightExclusive()
{
    setExclusiveHighlight(this, [this] { updateColor(); });
    updateColor();
}

void ResetLabel::setPressed(bool pressed)
{
    m_pressed = pressed;
    updateColor();
}

void ResetLabel::updateColor()
{
    QColor color = kLabelColor;
    // Pressed outranks highlighted. The disabled colour is chosen in paintEvent() instead, so
    // m_color keeps the enabled one.
    if (m_pressed)
        color = kLabelPressedColor;
    else if (isExclusivelyHighlighted(this))
        color = kLabelHighlightedColor;
    if (color != m_color) {
        m_color = color;
        update();
    }
}

void ResetLabel::press()
{
    // Set first, so the colour updates triggered by the highlight already see the pressed state.
    m_pressed = true;
    updateColor();
    highlightExclusive();
    // With the mouse grabbed, the release arrives here even when the pointer has left the label,
    // so the temporary reset gets its reapplyCorrection.
    grabMouse();
    emit temporaryResetCorrection();
}

void ResetLabel::release()
{
    // The grab ends before the signal is emitted, so slots run with the mouse free.
    releaseMouse();
    m_pressed = false;
    updateColor();
    emit reapplyCorrection();
}

void ResetLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QLabel::mousePressEvent(event);
        return;
    }
    event->accept();
    press();
}

void ResetLabel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QLabel::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    release();
}

void ResetLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(isEnabled() ? m_color : kLabelDisabledColor);
    // Drawing the text directly bypasses QLabel's own alignment and rich text; the default option
    // starts at the top left and wraps at words.
    painter.drawText(QRectF(rect()), text(), QTextOption());
}
