/*
 * Draws a QMenu as a balloon with an arrow and adds indents, outlines and its own handling of
 * presses and releases. Settings that change the layout go through restyle(), which turns them
 * into style sheet paddings that keep QMenu's rows clear of the arrow and the round corners.
 * balloonPath() builds the outline around the arrow rectangle; paintEvent() fills it, lets QMenu
 * draw its rows and then adds separators, indented rows, outlines and the border. Indents are kept
 * per action and dropped when the action leaves the menu. An installed align filter lasts until
 * the menu hides or another filter replaces it.
 */
#include "balloonMenu.h"

#include <balloonMenu/balloonMenuAligner.h>

#include <loggerSupport/qovLog.h>

#include <QActionEvent>
#include <QApplication>
#include <QMap>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionMenuItem>
#include <QWidgetAction>

#include <algorithm>
#include <cmath>

struct CBalloonMenu::pimpl
{
    QPen pen{QBrush(QColor(QStringLiteral("#030303"))), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin};
    QBrush brush{QColor(QStringLiteral("#aaaaaa")), Qt::SolidPattern};
    // The width runs along the edge the arrow sits on and the height is its depth, so for left and
    // right arrows the two swap axes in arrowRect().
    QSize arrowSize{17, 9};
    // -1 centres the arrow on its edge. A value from 0 up is the distance of the arrow's centre
    // from the left end of a horizontal edge or the top end of a vertical one.
    int arrowPos = -1;
    bool hideMenuIfActionTriggered = true;
    // The largest value in indents, 0 when there is none; recomputeMaxIndent() keeps the two in
    // step.
    int maxIndent = 0;
    QMargins paddings{5, 5, 5, 5};
    int additionalLeftPaddingForItem = 0;
    bool selectCheckedAsDefault = true;
    // The keys are plain pointers that painting and the hit test use unchecked, so event() has to
    // drop an entry as soon as its action is removed from the menu.
    QMap<QAction*, int> indents;
    bool highlightChecked = false;
    Qt::ArrowType arrowType = Qt::UpArrow;
    int borderRadius = 0;
    QPointer<CBalloonMenuAlignFilter> alignFilter;

    double arrowCornerCenter(const QSize& size) const;
    QRectF arrowRect(const QSize& size) const;
};

// A set position is clamped to the length of the edge, so the centre stays on the menu even if it
// was meant for a larger one: 250 on a menu 200 wide gives 200. Half of the arrow can then still
// reach past the end, which the aligner's reAlignArrowPos() tests for.
double CBalloonMenu::pimpl::arrowCornerCenter(const QSize& size) const
{
    const bool horizontalEdge = arrowType == Qt::UpArrow || arrowType == Qt::DownArrow;
    if (arrowPos == -1) {
        if (horizontalEdge)
            return size.width() / 2.0;
        if (arrowType == Qt::LeftArrow || arrowType == Qt::RightArrow)
            return size.height() / 2.0;
        ASSERT_BARE(false);
        return 0;
    }
    return std::max(0, std::min(arrowPos, horizontalEdge ? size.width() : size.height()));
}

// For a menu of 200 by 100 with a centred arrow of 17 by 9, an up arrow gets x 91.5, y 0, width 17
// and height 9; a right arrow gets x 191, y 41.5, width 9 and height 17.
QRectF CBalloonMenu::pimpl::arrowRect(const QSize& size) const
{
    const double c = arrowCornerCenter(size);
    const double w = arrowSize.width();
    const double d = arrowSize.height();
    switch (arrowType) {
    case Qt::UpArrow:
        return {c - w / 2, 0, w, d};
    case Qt::DownArrow:
        return {c - w / 2, size.height() - d, w, d};
    case Qt::LeftArrow:
        return {0, c - w / 2, d, w};
    case Qt::RightArrow:
        return {size.width() - d, c - w / 2, d, w};
    default:
        ASSERT_BARE(false);
        return {};
    }
}

namespace {

// The pen of the action outlines, made once for the whole program with the
// width of the first device it is drawn on.
const QPen& outlinePen(double width)
{
    static const QPen pen(QBrush(QColor(QStringLiteral("#a33f12"))), width, Qt::SolidLine, Qt::SquareCap,
                          Qt::BevelJoin);
    return pen;
}

} // namespace

CBalloonMenu::CBalloonMenu(QWidget* parent)
    : QMenu(parent)
    , m_d(std::make_unique<pimpl>())
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // With this attribute Qt does not clear the background before painting, so paintEvent() has to
    // cover the whole rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    restyle();
}

CBalloonMenu::~CBalloonMenu() = default;

const QSize& CBalloonMenu::arrowSize() const
{
    return m_d->arrowSize;
}

const QMargins& CBalloonMenu::paddings() const
{
    return m_d->paddings;
}

bool CBalloonMenu::hideMenuIfActionTriggered() const
{
    return m_d->hideMenuIfActionTriggered;
}

Qt::ArrowType CBalloonMenu::arrowType() const
{
    return m_d->arrowType;
}

int CBalloonMenu::borderRadius() const
{
    return m_d->borderRadius;
}

int CBalloonMenu::arrowPos() const
{
    return m_d->arrowPos;
}

int CBalloonMenu::additionalLeftPaddingForItem() const
{
    return m_d->additionalLeftPaddingForItem;
}

int CBalloonMenu::maxIndent() const
{
    return m_d->maxIndent;
}

bool CBalloonMenu::selectCheckedAsDefault() const
{
    return m_d->selectCheckedAsDefault;
}

bool CBalloonMenu::highlightChecked() const
{
    return m_d->highlightChecked;
}

QRect CBalloonMenu::arrowRect() const
{
    return m_d->arrowRect(size()).toRect();
}

QRectF CBalloonMenu::arrowRectFor(const QSize& size) const
{
    return m_d->arrowRect(size);
}

// Has to run after a change to any value it reads, because the style sheet holds them as plain
// numbers. Top and bottom padding are at least half the radius, and the arrow's depth is added on
// its own side for up and left arrows. The defaults give a top of 5 + 9 = 14 and 5 elsewhere; a
// radius of 20 raises the top to 10 + 9 = 19 and the bottom to 10.
void CBalloonMenu::restyle()
{
    const int r = qRound(m_d->borderRadius * 0.5);
    int top = std::max(m_d->paddings.top(), r);
    const int bottom = std::max(m_d->paddings.bottom(), r);
    const int right = m_d->paddings.right();
    int left = m_d->paddings.left();
    if (m_d->arrowType == Qt::UpArrow)
        top += m_d->arrowSize.height();
    else if (m_d->arrowType == Qt::LeftArrow)
        left += m_d->arrowSize.height();
    setStyleSheet(QStringLiteral("QMenu { padding: %1px %2px %3px %4px; border: none; }"
                                 "QMenu::item{ padding: %5px %6px %7px %8px;}")
                      .arg(top)
                      .arg(right)
                      .arg(bottom)
                      .arg(left)
                      .arg(2)
                      .arg(10)
                      .arg(3)
                      .arg(m_d->additionalLeftPaddingForItem + 5));
}

void CBalloonMenu::setArrowSize(QSize size)
{
    // An empty size is refused because balloonPath() returns no outline at all for an empty arrow.
    if (size.width() <= 0 || size.height() <= 0 || size == m_d->arrowSize)
        return;
    m_d->arrowSize = size;
    restyle();
    updateGeometry();
}

void CBalloonMenu::setArrowPos(int position)
{
    // Every negative value means centred, so all are folded into -1 before the comparison. The
    // position affects neither paddings nor size, which is why a repaint is enough here.
    position = position < 0 ? -1 : position;
    if (position == m_d->arrowPos)
        return;
    m_d->arrowPos = position;
    update();
}

void CBalloonMenu::setArrowPos()
{
    setArrowPos(-1);
}

void CBalloonMenu::setHideMenuIfActionTriggered(bool hide)
{
    m_d->hideMenuIfActionTriggered = hide;
}

void CBalloonMenu::setArrowType(Qt::ArrowType type)
{
    // Qt::NoArrow is ignored, as the arrow geometry has no case for it and would assert.
    if (type == m_d->arrowType || type == Qt::NoArrow)
        return;
    m_d->arrowType = type;
    restyle();
    updateGeometry();
}

void CBalloonMenu::setPaddings(QMargins paddings)
{
    if (paddings == m_d->paddings)
        return;
    m_d->paddings = paddings;
    restyle();
    updateGeometry();
}

void CBalloonMenu::setAdditionalLeftPaddingForItem(int padding)
{
    m_d->additionalLeftPaddingForItem = padding;
    restyle();
    updateGeometry();
}

void CBalloonMenu::setBorderRadius(int radius)
{
    radius = std::max(0, radius);
    if (radius == m_d->borderRadius)
        return;
    m_d->borderRadius = radius;
    restyle();
    update();
}

void CBalloonMenu::setBorderRadius()
{
    setBorderRadius(0);
}

void CBalloonMenu::setBorderPen(const QPen& pen)
{
    m_d->pen = pen;
    update();
}

void CBalloonMenu::setSelectCheckedAsDefault(bool on)
{
    m_d->selectCheckedAsDefault = on;
}

void CBalloonMenu::setHighlightChecked(bool on)
{
    m_d->highlightChecked = on;
    update();
}

void CBalloonMenu::setActionIndent(QAction* action)
{
    if (!action || !actions().contains(action))
        return;
    const auto found = m_d->indents.constFind(action);
    if (found != m_d->indents.constEnd() && found.value() == kActionIndent)
        return;
    m_d->indents.insert(action, kActionIndent);
    recomputeMaxIndent();
}

// Runs after an indent was added or dropped and searches the whole map again, since the entry that
// left may have been the largest. With no entries the result falls back to 0.
void CBalloonMenu::recomputeMaxIndent()
{
    int largest = 0;
    for (int indent : std::as_const(m_d->indents))
        largest = std::max(largest, indent);
    if (largest == m_d->maxIndent)
        return;
    m_d->maxIndent = largest;
    updateGeometry();
}

void CBalloonMenu::installAlignFilter(const QRect& corner)
{
    // At most one filter may be installed; with two, each would place the menu on the same Show
    // event.
    removeAlignFilter();
    m_d->alignFilter = new CBalloonMenuAlignFilter(corner, this);
    installEventFilter(m_d->alignFilter);
}

void CBalloonMenu::removeAlignFilter()
{
    if (!m_d->alignFilter)
        return;
    removeEventFilter(m_d->alignFilter);
    delete m_d->alignFilter;
    m_d->alignFilter = nullptr;
}

void CBalloonMenu::popupAligned(const QRect& corner)
{
    // The filter has to be in place before popup(), because it acts on the Show event that popup()
    // causes. The position passed to popup() is provisional and stays only if the alignment fails.
    installAlignFilter(corner);
    popup(corner.topLeft());
}

void CBalloonMenu::alignTo(const QRect& corner)
{
    CBalloonMenuAligner().align(corner, 1, this);
}

bool CBalloonMenu::isOutlinedAction(QAction* action) const
{
    if (!action || action->isSeparator() || qobject_cast<QWidgetAction*>(action))
        return false;
    // The default action counts as well, and this is how the checked action picked in showEvent()
    // is marked until the pointer or a key clears the default.
    return action == defaultAction() || action == activeAction() || (m_d->highlightChecked && action->isChecked());
}

// For down and right arrows restyle() leaves the paddings as they are, so the room for the arrow
// is added here. For up and left arrows the depth is already part of the top or left padding.
QSize CBalloonMenu::sizeHint() const
{
    QSize hint = QMenu::sizeHint();
    const int depth = m_d->arrowSize.height();
    switch (m_d->arrowType) {
    case Qt::UpArrow:
        hint.rheight() -= depth;
        break;
    case Qt::DownArrow:
        hint.rheight() += depth;
        break;
    case Qt::LeftArrow:
        hint.rwidth() -= depth;
        break;
    case Qt::RightArrow:
        hint.rwidth() += depth;
        break;
    default:
        break;
    }
    return hint;
}

QPainterPath CBalloonMenu::balloonPath(const QSize& size) const
{
    const QRectF arrow = m_d->arrowRect(size);
    const QRectF menu(QPointF(0, 0), QSizeF(size));
    QPainterPath path;
    // An empty menu or arrow gives an empty path, and filling or stroking that draws nothing.
    if (menu.width() <= 0 || menu.height() <= 0 || arrow.width() <= 0 || arrow.height() <= 0)
        return path;
    const double p = m_d->pen.widthF();
    const double aw = arrow.width();
    const double ah = arrow.height();
    const double x = arrow.x();
    const double y = arrow.y();
    const QPointF centre = arrow.center();
    // The pen width comes off only the edges on the window's right and bottom,
    // so the stroke stays inside the window.
    QRectF body = menu;
    QPolygonF triangle;
    switch (m_d->arrowType) {
    case Qt::UpArrow:
        body = QRectF(menu.left(), menu.top() + ah, menu.width() - p, menu.height() - ah - p);
        // The base of the triangle lies one unit inside the body and reaches one unit further on
        // both sides, so the two shapes overlap. A menu of 200 by 100 with a pen of 1 and a
        // centred 17 by 9 arrow has its body from (0, 9) to (199, 99) and the triangle (90.5, 10),
        // (100, 0), (109.5, 10).
        triangle << QPointF(x - 1, y + ah + 1) << QPointF(centre.x(), y) << QPointF(x + aw + 1, y + ah + 1);
        break;
    case Qt::DownArrow:
        body = QRectF(menu.left(), menu.top(), menu.width() - p, menu.height() - ah);
        triangle << QPointF(x - 1, y) << QPointF(centre.x(), y + ah) << QPointF(x + aw + 1, y);
        break;
    case Qt::LeftArrow:
        body = QRectF(menu.left() + aw, menu.top(), menu.width() - aw - p, menu.height() - p);
        triangle << QPointF(x + aw, y) << QPointF(x, centre.y()) << QPointF(x + aw, y + ah);
        break;
    case Qt::RightArrow:
        body = QRectF(menu.left(), menu.top(), menu.width() - aw, menu.height() - p);
        triangle << QPointF(x, y) << QPointF(x + aw, centre.y()) << QPointF(x, y + ah);
        break;
    default:
        break;
    }
    // Winding fill keeps the overlap of body and triangle inside the shape, where the odd-even
    // rule could cut a hole. simplified() then merges both into one outline, so the border is not
    // stroked across the base of the arrow.
    path.setFillRule(Qt::WindingFill);
    path.addRoundedRect(body, m_d->borderRadius, m_d->borderRadius, Qt::AbsoluteSize);
    if (!triangle.isEmpty()) {
        triangle << triangle.first();
        path.addPolygon(triangle);
    }
    return path.simplified();
}

void CBalloonMenu::paintEvent(QPaintEvent* event)
{
    if (!event)
        return;
    const QPainterPath path = balloonPath(size());
    {
        // This painter lives in its own block because it must end before QMenu::paintEvent() opens
        // another one on the same widget.
        QPainter background(this);
        background.setRenderHint(QPainter::Antialiasing);
        // Source mode replaces the old pixels; under normal blending, a transparent fill would
        // change nothing.
        background.setCompositionMode(QPainter::CompositionMode_Source);
        background.fillRect(rect(), Qt::transparent);
        background.setCompositionMode(QPainter::CompositionMode_SourceOver);
        background.fillPath(path, m_d->brush);
    }
    QMenu::paintEvent(event);

    QPainter painter(this);
    const QRect area = event->rect();
    // The order matters: indented rows repaint their background and would cover outlines drawn
    // earlier, and the border comes last so that no row hides it.
    paintSeparators(painter, area);
    paintIndentedActions(painter, area);
    paintOutlines(painter, area);
    painter.strokePath(path, m_d->pen);
}

void CBalloonMenu::paintSeparators(QPainter& painter, const QRect& area)
{
    // QRect's right edge is inclusive, so at a pixel ratio of 1 a menu 200 wide gives 199, its
    // last column. Together with the left edge at 0 this stretches the separator over the side
    // paddings.
    const int right = qRound(width() - devicePixelRatioF());
    for (QAction* action : actions()) {
        if (!action->isSeparator() || !action->isVisible())
            continue;
        const QRect geometry = actionGeometry(action);
        if (!area.contains(geometry))
            continue;
        QStyleOptionMenuItem option;
        initStyleOption(&option, action);
        option.rect = geometry;
        option.rect.setLeft(0);
        option.rect.setRight(right);
        style()->drawControl(QStyle::CE_MenuItem, &option, &painter, this);
    }
}

void CBalloonMenu::paintIndentedActions(QPainter& painter, const QRect& area)
{
    for (auto it = m_d->indents.cbegin(); it != m_d->indents.cend(); ++it) {
        if (it.value() <= 0)
            continue;
        const QRect geometry = actionGeometry(it.key());
        if (!area.contains(geometry))
            continue;
        QStyleOptionMenuItem option;
        initStyleOption(&option, it.key());
        option.rect = geometry;
        option.menuItemType = QStyleOptionMenuItem::Normal;
        // The row's background again, as the balloon and QMenu drew it, over
        // the unmoved drawing (a style may draw rows without a background,
        // which would leave that drawing showing), then the item moved right.
        painter.save();
        painter.setClipRect(geometry);
        painter.fillPath(balloonPath(size()), m_d->brush);
        QStyleOptionMenuItem panel;
        panel.initFrom(this);
        panel.state = QStyle::State_None;
        panel.checkType = QStyleOptionMenuItem::NotCheckable;
        panel.maxIconWidth = 0;
        panel.reservedShortcutWidth = 0;
        style()->drawPrimitive(QStyle::PE_PanelMenu, &panel, &painter, this);
        painter.restore();
        // Only the left edge moves, so the row gets narrower and its right end stays put: a row
        // from 5 to 194 with an indent of 12 is drawn from 17 to 194.
        option.rect.setLeft(std::min(option.rect.left() + it.value(), width()));
        style()->drawControl(QStyle::CE_MenuItem, &option, &painter, this);
    }
}

void CBalloonMenu::paintOutlines(QPainter& painter, const QRect& area)
{
    const QPaintDevice* device = painter.device();
    const double a = device ? 1.0 / device->devicePixelRatioF() : 1.0;
    const QPen& pen = outlinePen(a);
    for (QAction* action : actions()) {
        if (!isOutlinedAction(action))
            continue;
        const QRect geometry = actionGeometry(action);
        if (!area.intersects(geometry))
            continue;
        QRectF outline(geometry);
        // A rectangle's stroke also covers the pixels at its right and bottom coordinates, so one
        // device pixel is taken off there to keep the outline within the row. At a pixel ratio of
        // 2 that is 0.5.
        outline.adjust(0, 0, -a, -a);
        painter.save();
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(outline);
        painter.restore();
    }
}

void CBalloonMenu::showEvent(QShowEvent* event)
{
    if (m_d->selectCheckedAsDefault) {
        const QList<QAction*> all = actions();
        // The first checked action in menu order wins. When none is checked, the default action
        // set before is left alone.
        const auto checked = std::find_if(all.cbegin(), all.cend(), [](QAction* a) { return a->isChecked(); });
        if (checked != all.cend())
            setDefaultAction(*checked);
    }
    QWidget::showEvent(event);
    emit menuWasShow();
}

void CBalloonMenu::hideEvent(QHideEvent* event)
{
    // The filter serves one showing only; a later popup() without popupAligned() is therefore not
    // moved to an outdated corner.
    removeAlignFilter();
    QMenu::hideEvent(event);
    emit menuWasHide();
}

void CBalloonMenu::mouseMoveEvent(QMouseEvent* event)
{
    // A move over no action ends here, so QMenu does not see it and the default action keeps its
    // marker.
    QAction* under = actionAt(event->position().toPoint());
    if (!under)
        return;
    // Hovering takes the marker away from the checked default action.
    QAction* remembered = defaultAction();
    setDefaultAction(nullptr);
    QMenu::mouseMoveEvent(event);
    if (under != remembered)
        update();
}

void CBalloonMenu::keyPressEvent(QKeyEvent* event)
{
    // Like hovering, a key takes the marker off the default action, and does so before QMenu
    // handles the key and perhaps moves the active action. The repaint is needed only if there was
    // a marker to remove.
    QAction* remembered = defaultAction();
    setDefaultAction(nullptr);
    QMenu::keyPressEvent(event);
    if (remembered)
        update();
}

bool CBalloonMenu::isInIndentStrip(const QPoint& position) const
{
    for (auto it = m_d->indents.cbegin(); it != m_d->indents.cend(); ++it) {
        if (it.value() <= 0)
            continue;
        QRect strip = actionGeometry(it.key());
        // The strip starts at the left edge of the row and is as wide as the indent: a row that
        // begins at 5 with an indent of 12 has its strip from 5 to 16, so a click at 17 already
        // counts as one on the item.
        strip.setWidth(std::max(0, std::min(it.value(), width())));
        if (strip.contains(position))
            return true;
    }
    return false;
}

void CBalloonMenu::mousePressEvent(QMouseEvent* event)
{
    // Presses and releases on the strip are both swallowed, so a click there neither triggers the
    // action nor closes the menu.
    if (isInIndentStrip(event->position().toPoint()))
        return;
    if (rect().contains(event->position().toPoint())) {
        QMenu::mousePressEvent(event);
        return;
    }
    // A press outside closes the menu and also acts where it was made (a
    // tile of the strip is taken at the first click). Qt passes such a press
    // on only where the window system granted the menu its pointer grab, so
    // the menu passes it on itself, once.
    const QPointF global = event->globalPosition();
    const Qt::MouseButton button = event->button();
    const Qt::MouseButtons buttons = event->buttons();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    // Stops Qt from replaying the press, which would otherwise arrive a second time beside the one
    // posted below.
    setAttribute(Qt::WA_NoMouseReplay);
    // Closing the menu can run other code, and the pointer turns null if the opener is deleted
    // meanwhile.
    QPointer<QWidget> opener = parentWidget();
    QMenu::mousePressEvent(event);
    QWidget* under = QApplication::widgetAt(global.toPoint());
    if (!under && opener) {
        // Just closed, the menu can still stand for that place in the window
        // system's list: its opener's window is asked.
        QWidget* window = opener->window();
        const QPoint inWindow = window->mapFromGlobal(global.toPoint());
        under = window->rect().contains(inWindow) ? window->childAt(inWindow) : nullptr;
    }
    // The button that opened the menu would open it again.
    if (!under || under->window() == this || (opener && (under == opener || opener->isAncestorOf(under))))
        return;
    // Posted rather than sent, so the press is delivered from the event loop after this handler
    // has returned, and the event queue owns the event. Its local position is converted for the
    // receiving widget.
    QCoreApplication::postEvent(under, new QMouseEvent(QEvent::MouseButtonPress, under->mapFromGlobal(global), global,
                                                       button, buttons, modifiers));
}

void CBalloonMenu::mouseReleaseEvent(QMouseEvent* event)
{
    if (isInIndentStrip(event->position().toPoint()))
        return;
    // Updates stay off until the release is handled, so the short disabled state below is never
    // painted.
    setUpdatesEnabled(false);
    QAction* action = activeAction();
    if (action && action->isEnabled() && !m_d->hideMenuIfActionTriggered && isEnabled()) {
        // Disabled, QMenu neither triggers the action nor closes; the menu
        // triggers it itself and stays open.
        setEnabled(false);
        QMenu::mouseReleaseEvent(event);
        setEnabled(true);
        action->trigger();
    } else {
        QMenu::mouseReleaseEvent(event);
    }
    setUpdatesEnabled(true);
}

bool CBalloonMenu::event(QEvent* event)
{
    const bool result = QMenu::event(event);
    // Runs after QMenu has handled the removal. Without it the map would keep a pointer to an
    // action that may be deleted next.
    if (event->type() == QEvent::ActionRemoved) {
        QAction* removed = static_cast<QActionEvent*>(event)->action();
        if (m_d->indents.remove(removed) > 0)
            recomputeMaxIndent();
    }
    return result;
}

CBalloonMenu* createBalloonMenu(QWidget* owner)
{
    auto* menu = new CBalloonMenu(owner);
    menu->setArrowType(Qt::UpArrow);
    menu->setPaddings(QMargins(5, 7, 5, 7));
    if (owner) {
        const QList<QAction*> ownerActions = owner->actions();
        const bool withIcons = std::any_of(ownerActions.cbegin(), ownerActions.cend(),
                                           [](const QAction* action) { return !action->icon().isNull(); });
        // The icons of the owner's actions decide whether room is kept. With a small icon size of
        // 16, restyle() gives the items a left padding of 16 + 5 = 21.
        if (withIcons)
            menu->setAdditionalLeftPaddingForItem(owner->style() ? owner->style()->pixelMetric(QStyle::PM_SmallIconSize)
                                                                 : 0);
    }
    menu->setBorderPen(QPen(QBrush(QColor(QStringLiteral("#030303"))), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    menu->setBorderRadius(0);
    return menu;
}
