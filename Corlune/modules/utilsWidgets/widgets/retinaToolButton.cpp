/*
 * Draws a tool button whose picture follows a few state flags. Mouse, enter and leave events set
 * the flags, and updateIcon() turns them into one of three icons, which painting then uses. The
 * default action can also change the picture: its changes arrive through both the event filter and
 * actionEvent(), and both choose the icon again. The inactive flag is separate and affects
 * painting only.
 */
#include "retinaToolButton.h"

#include "customQovAppStyle.h"

#include <utilsWidgets/uiHelpers/uiHelpers.h>

#include <QAction>
#include <QActionEvent>
#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace {

// Stores the same file for all eight mode and state pairs, so Qt doesn't generate a greyed picture
// for a disabled button and the look depends on which icon is set.
QIcon iconForAllModes(const QString& file)
{
    QIcon icon;
    for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected}) {
        for (QIcon::State state : {QIcon::On, QIcon::Off})
            icon.addFile(file, QSize(), mode, state);
    }
    return icon;
}

} // namespace

QString nextRetinaToolButtonName()
{
    static int s_buttonCounter = 0;
    // Incremented before use, so the first name ends in 1. The counter has no locking, which
    // limits callers to one thread.
    return QStringLiteral("CRetinaToolButton") + QString::number(++s_buttonCounter);
}

void registerRetinaToolButton(QWidget* button)
{
    button->setObjectName(nextRetinaToolButtonName());
    if (qApp) {
        // Under another application style the cast gives null and the button is only named.
        if (auto* style = qobject_cast<QOV_ztnv7::CustomQovAppStyle*>(QApplication::style()))
            style->disableButtonShift(button, true);
    }
}

CRetinaToolButton::CRetinaToolButton(QWidget* parent)
    : QToolButton(parent)
{
    setIconSize(defaultIconSize());
    setUp();
}

CRetinaToolButton::CRetinaToolButton(const QString& normalFile, const QString& hoverFile, const QString& pressedFile,
                                     QWidget* parent)
    : QToolButton(parent)
{
    setIconSize(defaultIconSize());
    setUp();
    changeIcons(normalFile, hoverFile, pressedFile);
}

CRetinaToolButton::~CRetinaToolButton() = default;

void CRetinaToolButton::setUp()
{
    registerRetinaToolButton(this);
}

void CRetinaToolButton::changeIcons(const QString& normalFile, const QString& hoverFile, const QString& pressedFile)
{
    m_normalIcon = iconForAllModes(normalFile);
    m_hoverIcon = iconForAllModes(hoverFile);
    m_pressedIcon = iconForAllModes(pressedFile);
    updateIcon();
}

QSize CRetinaToolButton::defaultIconSize()
{
    return QSize(44, 44);
}

void CRetinaToolButton::markAsPressed()
{
    // Kept apart from m_pressed so that releasing the mouse doesn't end a look the program asked
    // for.
    m_held = true;
    updateIcon();
}

void CRetinaToolButton::markAsUnpressed()
{
    m_held = false;
    updateIcon();
}

void CRetinaToolButton::forcePress(bool press)
{
    m_held = press;
    updateIcon();
}

void CRetinaToolButton::setPressState(bool pressed)
{
    // This is the flag the mouse handlers write, so the next left press or release can overwrite
    // the value set here.
    if (pressed == m_pressed)
        return;
    m_pressed = pressed;
    updateIcon();
}

void CRetinaToolButton::forceDisable(bool disable)
{
    // updateIcon() doesn't read this flag; its setIcon() call is what requests the repaint in
    // which paintEvent() does.
    m_inactive = disable;
    updateIcon();
}

void CRetinaToolButton::updateIcon()
{
    // The order is the priority: a disabled action wins over everything, then held or pressed,
    // then hovered. A held button under the pointer therefore shows the pressed icon.
    const QAction* action = defaultAction();
    if (action && !action->isEnabled())
        setIcon(m_normalIcon);
    else if (m_held || m_pressed)
        setIcon(m_pressedIcon);
    else if (m_hovered)
        setIcon(m_hoverIcon);
    else
        setIcon(m_normalIcon);
}

bool CRetinaToolButton::eventFilter(QObject* watched, QEvent* event)
{
    // The event is only observed; it still goes on to the action.
    if (watched == defaultAction() && event->type() == QEvent::ActionChanged)
        updateIcon();
    return QToolButton::eventFilter(watched, event);
}

void CRetinaToolButton::mousePressEvent(QMouseEvent* event)
{
    // In a press event buttons() already includes the button that went down.
    if (event->buttons() & Qt::LeftButton)
        m_pressed = true;
    QToolButton::mousePressEvent(event);
    updateIcon();
}

void CRetinaToolButton::mouseReleaseEvent(QMouseEvent* event)
{
    // In a release event buttons() no longer includes the released button, so letting go of the
    // right button while the left is down keeps the pressed look.
    if (!(event->buttons() & Qt::LeftButton))
        m_pressed = false;
    // clicked() can be emitted inside this call. Choosing the icon afterwards takes in any flag
    // its handler changed.
    QToolButton::mouseReleaseEvent(event);
    updateIcon();
}

void CRetinaToolButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    QToolButton::enterEvent(event);
    updateIcon();
}

void CRetinaToolButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    QToolButton::leaveEvent(event);
    updateIcon();
}

// A button that moved under or away from a still pointer gets no enter or
// leave event of its own: the hover flick sends them.
void CRetinaToolButton::moveEvent(QMoveEvent* event)
{
    QToolButton::moveEvent(event);
    if (!m_firstShow)
        QOV_ztnv7::flickHoverEvent(this);
}

void CRetinaToolButton::resizeEvent(QResizeEvent* event)
{
    QToolButton::resizeEvent(event);
    if (!m_firstShow)
        QOV_ztnv7::flickHoverEvent(this);
}

void CRetinaToolButton::showEvent(QShowEvent* event)
{
    // Replaces an icon the default action may have copied onto the button, before the first paint.
    updateIcon();
    QToolButton::showEvent(event);
    if (m_firstShow) {
        // Done once, so the filter goes on the action that is the default at the first show.
        // Clearing the flag also lets later moves and resizes flick the hover state.
        m_firstShow = false;
        if (QAction* action = defaultAction())
            action->installEventFilter(this);
    }
}

// QToolButton copies the default action's own icon onto the button whenever
// the action changes; put the chosen look back afterwards.
void CRetinaToolButton::actionEvent(QActionEvent* event)
{
    QToolButton::actionEvent(event);
    if (event->type() == QEvent::ActionChanged && event->action() == defaultAction())
        updateIcon();
}

void CRetinaToolButton::paintEvent(QPaintEvent* event)
{
    const QAction* action = defaultAction();
    if ((!action || action->isEnabled()) && !m_inactive) {
        if (toolButtonStyle() == Qt::ToolButtonTextBesideIcon)
            paintTextBesideIcon();
        else
            QToolButton::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // Replacing the whole state drops hover, pressed, checked and focus, while keeping it enabled
    // stops the style from greying the contents. The resting icon is used even if the button is
    // held.
    option.state = QStyle::State_Enabled;
    option.icon = m_normalIcon;
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
}

void CRetinaToolButton::paintTextBesideIcon()
{
    QStylePainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    QStyleOptionToolButton option;
    initStyleOption(&option);

    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        // Copies just the common base part, such as rectangle, state and palette, into the focus
        // option.
        focus.QStyleOption::operator=(option);
        focus.rect.adjust(3, 3, -3, -3);
        if (option.features & QStyleOptionToolButton::MenuButtonPopup)
            focus.rect.adjust(0, 0, -style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, this), 0);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }

    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    const QRect button = style()
                             ->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButton, this)
                             .adjusted(frame, frame, -frame, -frame);
    const int iconWidth = option.iconSize.width();
    QRect iconRect(0, 0, iconWidth, button.height());
    // For a content area from 0 to 200 and a 44 wide icon, text spans 44 to 190. Right to left,
    // the text gets 200 - 49 = 151 pixels and the icon starts at 156, leaving it 44.
    QRect textRect = button.adjusted(iconWidth, 0, -10, 0);
    if (option.direction == Qt::RightToLeft) {
        textRect = button.adjusted(0, 0, -(iconWidth + 5), 0);
        iconRect = button.adjusted(textRect.width() + 5, 0, 0, 0);
    }

    const bool enabled = option.state & QStyle::State_Enabled;
    style()->drawItemText(&painter, textRect, Qt::AlignRight | Qt::AlignVCenter, option.palette, enabled, option.text,
                          QPalette::ButtonText);

    QIcon::Mode mode = QIcon::Normal;
    if (!enabled)
        mode = QIcon::Disabled;
    else if ((option.state & QStyle::State_MouseOver) && (option.state & QStyle::State_AutoRaise))
        mode = QIcon::Active;
    const QIcon::State state = (option.state & QStyle::State_On) ? QIcon::On : QIcon::Off;
    // Icons built by changeIcons() hold the same file for every mode and state, so this still
    // draws the picture updateIcon() chose.
    const QPixmap pixmap = icon().pixmap(option.iconSize, devicePixelRatio(), mode, state);
    style()->drawItemPixmap(&painter, iconRect, Qt::AlignLeft | Qt::AlignVCenter, pixmap);
}
