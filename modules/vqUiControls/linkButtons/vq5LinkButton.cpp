/*
 * Implements a flat push button that lays out its own icon and text and can open a balloon menu.
 * In menu mode the checked state stands for the open menu: a click toggles it, togglePopupMenu()
 * then builds a fresh menu from the button's actions or only removes the old one, and hiding the
 * menu unchecks the button again. event() keeps the hover flag, which paintEvent() reads through
 * iconMode() and initButtonOption(). sizeHint() and iconAndTextRects() add up the same icon,
 * spacing, text and margins, so they have to be changed together.
 */
#include "vq5LinkButton.h"

#include <balloonMenu/balloonMenu.h>
#include <balloonMenu/balloonMenuAligner.h>
#include <linkButtons/buttonStateIcons.h>

#include <loggerSupport/qovLog.h>
#include <utilsWidgets/widgets/customQovAppStyle.h>

#include <QApplication>
#include <QCursor>
#include <QMoveEvent>
#include <QPointer>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTimer>

namespace {

// Bits combined in pimpl::flags.
enum Flag
{
    IgnoreInputEvents = 1 << 0,
    Hovered = 1 << 1,
    AllowBalloonMenuMode = 1 << 2,
};

// The event types that event() refuses while input is ignored. Others, such as paint, move and
// resize, fall to the default and are still handled.
bool isInputEvent(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TabletMove:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
    case QEvent::TabletEnterProximity:
    case QEvent::TabletLeaveProximity:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        return true;
    default:
        return false;
    }
}

QRect globalRect(const QWidget* widget)
{
    const QRect local = widget->rect();
    // Both corners are mapped as inclusive points, so the size is kept: a 100 by 30 widget maps
    // its corners (0, 0) and (99, 29) and gives a 100 by 30 rectangle again.
    return QRect(widget->mapToGlobal(local.topLeft()), widget->mapToGlobal(local.bottomRight()));
}

// Switches the updates of a window off for a scope.
class CWindowUpdatesOff
{
public:
    CWindowUpdatesOff(QWidget* window, bool active)
        : m_window(active ? window : nullptr)
    {
        if (m_window)
            m_window->setUpdatesEnabled(false);
    }
    ~CWindowUpdatesOff()
    {
        if (m_window)
            m_window->setUpdatesEnabled(true);
    }
    CWindowUpdatesOff(const CWindowUpdatesOff&) = delete;
    CWindowUpdatesOff& operator=(const CWindowUpdatesOff&) = delete;

private:
    // Null when the guard is inactive, and also once the window has been destroyed within the
    // scope; the destructor then does nothing.
    QPointer<QWidget> m_window;
};

} // namespace

struct CVQ5LinkButton::pimpl
{
    int forcedLook = LookAutomatic;
    int spacing = 12;
    int flags = 0;
    int separatorSpacing = 0;
    QMargins margins;
    // The menu deletes itself after hiding, so this pointer can turn null between any two events
    // and is tested before use.
    QPointer<CBalloonMenu> menu;
    bool menuCheckedDefault = true;
    bool menuCheckedHighlight = false;
    QPointer<QWidget> inputMethodTarget;
    QMetaObject::Connection menuModeConnection;
    // Own copy of the size, because QAbstractButton::iconSize() replaces an invalid size with the
    // style's default and would hide that none was set.
    QSize iconSize{-1, -1};
};

void alignMenuToButton(QWidget* button, CBalloonMenu* menu)
{
    if (!button || !menu)
        return;
    CBalloonMenuAligner().align(globalRect(button), 1, menu);
}

CVQ5LinkButton::CVQ5LinkButton(QWidget* parent)
    : QAbstractButton(parent)
    , m_d(std::make_unique<pimpl>())
{
    setProperty(QOV_ztnv7::CustomQovAppStyle::disableButtonShiftPropertyName(), true);
    // Makes Qt send the HoverEnter and HoverLeave events that event() evaluates.
    setAttribute(Qt::WA_Hover);
    // Invalid on purpose: no icon is laid out or painted until a caller sets a size.
    setIconSize(QSize(-1, -1));
}

CVQ5LinkButton::~CVQ5LinkButton() = default;

void CVQ5LinkButton::setIconSize(const QSize& size)
{
    m_d->iconSize = size;
    QAbstractButton::setIconSize(size);
}

QSize CVQ5LinkButton::iconSize() const
{
    return m_d->iconSize;
}

void CVQ5LinkButton::setIconFiles(const QString& normalOff, const QString& activeOff, const QString& disabledOff,
                                  const QString& selectedOff, const QString& normalOn, const QString& activeOn,
                                  const QString& disabledOn, const QString& selectedOn)
{
    setButtonStateIcons(this, normalOff, activeOff, disabledOff, selectedOff, normalOn, activeOn, disabledOn,
                        selectedOn);
}

int CVQ5LinkButton::spacing() const
{
    return m_d->spacing;
}

bool CVQ5LinkButton::ignoreInputEvents() const
{
    return m_d->flags & IgnoreInputEvents;
}

bool CVQ5LinkButton::allowBalloonMenuMode() const
{
    return m_d->flags & AllowBalloonMenuMode;
}

bool CVQ5LinkButton::isHovered() const
{
    return m_d->flags & Hovered;
}

QMargins CVQ5LinkButton::contentMargins() const
{
    return m_d->margins;
}

CBalloonMenu* CVQ5LinkButton::menu() const
{
    return m_d->menu;
}

// Overrides the automatic choice in iconMode(), even for a disabled button. Only the icon follows
// it; the text is drawn from the widget's real state.
void CVQ5LinkButton::setForcedLook(int look)
{
    if (look == m_d->forcedLook)
        return;
    m_d->forcedLook = look;
    update();
}

int CVQ5LinkButton::forcedLook() const
{
    return m_d->forcedLook;
}

void CVQ5LinkButton::setHorizontalMargins(int left, int right)
{
    const QMargins margins(left, 0, right, 0);
    if (margins == m_d->margins)
        return;
    m_d->margins = margins;
    update();
    updateGeometry();
}

void CVQ5LinkButton::setInputMethodTarget(QWidget* target)
{
    m_d->inputMethodTarget = target;
}

// Read when togglePopupMenu() builds a menu, so a menu that is already open keeps its setting.
void CVQ5LinkButton::clearMenuCheckedDefault()
{
    m_d->menuCheckedDefault = false;
}

void CVQ5LinkButton::setMenuCheckedHighlight()
{
    if (m_d->menuCheckedHighlight)
        return;
    m_d->menuCheckedHighlight = true;
    update();
}

// Filter that togglePopupMenu() applies to each of the button's actions before adding it to the
// menu.
bool CVQ5LinkButton::acceptsMenuAction(QAction* action) const
{
    return action != nullptr;
}

double CVQ5LinkButton::opacity() const
{
    return 1.0;
}

void CVQ5LinkButton::setIgnoreInputEvents(bool ignore)
{
    if (ignore == ignoreInputEvents())
        return;
    if (ignore) {
        m_d->flags |= IgnoreInputEvents;
        // Leave events are refused from now on, so a hover flag left set would stick. After input
        // is allowed again, the flag returns with the next enter event. Calls such as click() and
        // setChecked() still work meanwhile.
        m_d->flags &= ~Hovered;
        update();
    } else {
        m_d->flags &= ~IgnoreInputEvents;
    }
}

void CVQ5LinkButton::setSpacing(int spacing)
{
    if (spacing == m_d->spacing)
        return;
    m_d->spacing = spacing;
    update();
    updateGeometry();
}

void CVQ5LinkButton::markChecked()
{
    if (!isChecked())
        setChecked(true);
}

void CVQ5LinkButton::markUnchecked()
{
    if (isChecked())
        setChecked(false);
}

void CVQ5LinkButton::setAllowBalloonMenuMode(bool allow)
{
    if (allow == allowBalloonMenuMode())
        return;
    disconnect(m_d->menuModeConnection);
    if (allow) {
        m_d->flags |= AllowBalloonMenuMode;
        // The lambda drops the argument of clicked(bool); connected directly, the checked state
        // would arrive as disableWindowUpdates.
        m_d->menuModeConnection = connect(this, &QAbstractButton::clicked, this, [this] { togglePopupMenu(); });
    } else {
        m_d->flags &= ~AllowBalloonMenuMode;
        if (m_d->menu) {
            m_d->menu->hide();
            m_d->menu = nullptr;
        }
    }
}

void CVQ5LinkButton::setBaloonMenuSeparatorSpacing(int spacing)
{
    if (spacing == m_d->separatorSpacing)
        return;
    m_d->separatorSpacing = spacing;
    if (!m_d->menu)
        return;
    // Repainting of the window stays off until the method returns, after the menu has been aligned
    // anew.
    CWindowUpdatesOff updatesOff(window(), true);
    alignMenuToButton(this, m_d->menu);
}

void CVQ5LinkButton::showMenu()
{
    // A checked button counts as having its menu open. Otherwise click() checks it and emits
    // clicked(), which leads to togglePopupMenu(); this needs a checkable and enabled button.
    if (allowBalloonMenuMode() && !isChecked())
        click();
}

void CVQ5LinkButton::hideMenu()
{
    if (!m_d->menu)
        return;
    m_d->menu->hide();
    markUnchecked();
}

bool CVQ5LinkButton::isMenuVisible()
{
    return m_d->menu && m_d->menu->isVisible();
}

void CVQ5LinkButton::togglePopupMenu(bool disableWindowUpdates)
{
    // Each opening starts with a new menu. Deleting the old one also clears the QPointer, and
    // deleting null does nothing.
    delete m_d->menu;
    // clicked() comes after the checked state has flipped, so unchecked here means this click was
    // the one to close the menu.
    if (!isChecked())
        return;
    CWindowUpdatesOff updatesOff(window(), disableWindowUpdates);
    CBalloonMenu* menu = createBalloonMenu(this);
    m_d->menu = menu;
    for (QAction* action : actions()) {
        if (acceptsMenuAction(action))
            menu->addAction(action);
    }
    // Tested before any signal is connected, so dropping an empty menu notifies nobody. The
    // deletion also resets m_d->menu.
    if (menu->actions().isEmpty()) {
        delete menu;
        return;
    }
    menu->setSelectCheckedAsDefault(m_d->menuCheckedDefault);
    menu->setHighlightChecked(m_d->menuCheckedHighlight);
    // A press on the button that closes the menu only closes it.
    menu->setNoReplayFor(this);
    if (!objectName().isEmpty())
        menu->setObjectName(objectName() + QStringLiteral("_menu"));
    connect(menu, &QMenu::aboutToShow, this, &CVQ5LinkButton::menuAboutToShow);
    connect(menu, &QMenu::aboutToHide, this, &CVQ5LinkButton::menuAboutToHide);
    connect(menu, &QMenu::hovered, this, &CVQ5LinkButton::menuHovered);
    connect(menu, &QMenu::triggered, this, &CVQ5LinkButton::menuTriggered);
    // Unchecking keeps the button in step when the menu closes by itself; otherwise the next click
    // would uncheck the button instead of opening a menu.
    connect(menu, &CBalloonMenu::menuWasHide, this, &CVQ5LinkButton::markUnchecked);
    // Deferred, because the menu is still emitting this signal and must outlive the call.
    connect(menu, &CBalloonMenu::menuWasHide, menu, &QObject::deleteLater);
    emit menuWasCreated(menu);
    // Receivers of menuWasCreated() may have deleted the menu, which the QPointer shows, so the
    // local pointer is not used from here on.
    if (m_d->menu)
        m_d->menu->popupAligned(globalRect(this));
}

void CVQ5LinkButton::adjustMenuGeometry(QPoint oldPosition, QPoint newPosition)
{
    // Runs after the move, when the button may already be back. With moves from x 10 to 50 and
    // back to 10, the first call finds the button at its old position and skips; the second one
    // aligns the menu.
    if (!m_d->menu || oldPosition == newPosition || geometry().topLeft() == oldPosition)
        return;
    alignMenuToButton(this, m_d->menu);
}

bool CVQ5LinkButton::event(QEvent* event)
{
    const QEvent::Type type = event->type();
    if (ignoreInputEvents() && isInputEvent(type)) {
        // Refused: Qt passes mouse, key and wheel events on to the parent.
        event->ignore();
        return false;
    }
    // The flag is set before the base class handles the event, so code called from there already
    // sees the new hover state.
    if (type == QEvent::Enter || type == QEvent::HoverEnter) {
        m_d->flags |= Hovered;
        update();
    } else if (type == QEvent::Leave || type == QEvent::HoverLeave) {
        m_d->flags &= ~Hovered;
        update();
    }
    const bool result = QAbstractButton::event(event);
    if (type == QEvent::Move && m_d->menu) {
        const auto* move = static_cast<QMoveEvent*>(event);
        const QPoint oldPosition = move->oldPos();
        const QPoint newPosition = move->pos();
        // The positions are copied because the event does not outlive this call. The zero timer
        // waits for the event loop, and with this as context it is dropped if the button is
        // destroyed first.
        QTimer::singleShot(0, this, [this, oldPosition, newPosition] { adjustMenuGeometry(oldPosition, newPosition); });
    }
    return result;
}

void CVQ5LinkButton::inputMethodEvent(QInputMethodEvent* event)
{
    if (m_d->inputMethodTarget)
        QCoreApplication::sendEvent(m_d->inputMethodTarget, event);
    else
        QWidget::inputMethodEvent(event);
}

QVariant CVQ5LinkButton::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // Queries go to the same widget as the events above, so the input method gets its text and
    // cursor position from the widget that receives the input.
    if (m_d->inputMethodTarget)
        return m_d->inputMethodTarget->inputMethodQuery(query);
    return QWidget::inputMethodQuery(query);
}

bool CVQ5LinkButton::hasUsableIcon() const
{
    // An icon without a valid size counts as no icon, both for the size hint and for painting.
    return !icon().isNull() && iconSize().width() > 0 && iconSize().height() > 0;
}

void CVQ5LinkButton::initButtonOption(QStyleOptionButton* option) const
{
    option->initFrom(this);
    option->features = QStyleOptionButton::Flat;
    if (isChecked())
        option->state |= QStyle::State_On;
    // Keeps the style from drawing a focus frame.
    option->state &= ~QStyle::State_HasFocus;
    if (isHovered())
        option->state |= QStyle::State_MouseOver;
    option->text = text();
}

QSize CVQ5LinkButton::textSize(const QStyleOptionButton& option) const
{
    // One frame width on each side: with a metric of 2, both width and height grow by 4.
    const int frame = 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    const QSize size = fontMetrics().size(Qt::TextSingleLine | Qt::TextHideMnemonic, text());
    return size + QSize(frame, frame);
}

QSize CVQ5LinkButton::sizeHint() const
{
    // Style and font must be settled before the text is measured.
    ensurePolished();
    QSize hint = hasUsableIcon() ? iconSize() : QSize(0, 0);
    if (!text().isEmpty()) {
        QStyleOptionButton option;
        initButtonOption(&option);
        const QSize text = textSize(option);
        hint.rwidth() += text.width();
        hint.setHeight(std::max(hint.height(), text.height()));
        if (hasUsableIcon())
            hint.rwidth() += m_d->spacing;
    }
    const QMargins& margins = m_d->margins;
    // For example, a 20 by 20 icon, text of 60 by 16 with its frame, spacing 12 and side margins
    // of 8 give 20 + 60 + 12 + 16 = 108 by 20.
    return hint + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize CVQ5LinkButton::minimumSizeHint() const
{
    return sizeHint();
}

namespace {

// Asks the option, not the widget, so the answer changes once a caller has cleared option.icon.
bool optionHasUsableIcon(const QStyleOptionButton& option)
{
    return !option.icon.isNull() && option.iconSize.width() >= 1 && option.iconSize.height() >= 1;
}

} // namespace

// Icon and text as one block centred in the margins; the text first under a
// right-to-left direction. Each is centred vertically.
std::pair<QRect, QRect> CVQ5LinkButton::iconAndTextRects(const QStyleOptionButton& option) const
{
    const QRect r = option.rect.marginsRemoved(m_d->margins);
    const QSize text = textSize(option);
    const QSize icon = option.iconSize;
    const int gap = text.width() > 0 ? m_d->spacing : 0;
    // With 200 pixels inside the margins, icon 20, spacing 12 and text 60, the offset is (200 - 20
    // - 12 - 60) / 2 = 54. Left to right, the icon starts at 54 and the text at 54 + 20 + 12 = 86;
    // right to left, the text starts at 54 and the icon at 54 + 60 + 12 = 126.
    const int offset = (r.width() - icon.width() - gap - text.width()) / 2;
    const bool textFirst = layoutDirection() == Qt::RightToLeft;
    const int iconLeft = textFirst ? r.left() + offset + text.width() + m_d->spacing : r.left() + offset;
    const int textLeft = textFirst ? r.left() + offset : r.left() + offset + icon.width() + m_d->spacing;
    return {QRect(QPoint(iconLeft, r.top() + (r.height() - icon.height()) / 2), icon),
            QRect(QPoint(textLeft, r.top() + (r.height() - text.height()) / 2), text)};
}

QRect CVQ5LinkButton::textRect(const QStyleOptionButton& option) const
{
    ASSERT_BARE(!text().isEmpty());
    // Without an icon the text gets the whole rectangle, and the margins are not taken off.
    return optionHasUsableIcon(option) ? iconAndTextRects(option).second : option.rect;
}

QRect CVQ5LinkButton::iconRect(const QStyleOptionButton& option) const
{
    return optionHasUsableIcon(option) ? iconAndTextRects(option).first : QRect();
}

QIcon::Mode CVQ5LinkButton::iconMode() const
{
    switch (m_d->forcedLook) {
    case LookAutomatic: {
        if (!isEnabled())
            return QIcon::Disabled;
        const bool leftDown = qApp && QGuiApplication::mouseButtons().testFlag(Qt::LeftButton);
        // The pressed look needs the left button held and either a press on this button or the
        // pointer over it, so it also shows when the mouse was pressed elsewhere and dragged here.
        if (leftDown && (isDown() || rect().contains(mapFromGlobal(QCursor::pos()))))
            return QIcon::Selected;
        return isHovered() ? QIcon::Active : QIcon::Normal;
    }
    case LookHover:
        return QIcon::Active;
    case LookDisabled:
        return QIcon::Disabled;
    case LookPressed:
        return QIcon::Selected;
    default:
        return QIcon::Normal;
    }
}

void CVQ5LinkButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initButtonOption(&option);
    option.icon = icon();
    option.iconSize = iconSize();
    // The order for right-to-left text comes from the widget's direction in iconAndTextRects(),
    // not from the painter.
    painter.setLayoutDirection(Qt::LeftToRight);
    painter.setOpacity(contentOpacity());

    const QIcon::State state = isChecked() ? QIcon::On : QIcon::Off;
    if (!hasUsableIcon()) {
        // An icon may be set without a size; clearing it keeps the style from painting it.
        option.icon = QIcon();
        painter.drawControl(QStyle::CE_PushButton, option);
    } else if (!text().isEmpty()) {
        option.icon.paint(&painter, iconRect(option), Qt::AlignCenter, iconMode(), state);
        QStyleOptionButton textOption = option;
        // Computed from option, whose icon is still set. The copy then loses its icon, since the
        // style would otherwise draw it a second time beside the text.
        textOption.rect = textRect(option);
        textOption.icon = QIcon();
        painter.drawControl(QStyle::CE_PushButton, textOption);
    } else {
        option.icon.paint(&painter, option.rect, Qt::AlignCenter, iconMode(), state);
    }
}
