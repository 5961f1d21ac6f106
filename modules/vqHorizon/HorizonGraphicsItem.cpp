/*
 * Draws the two handles and the line through them, and turns mouse input on a handle into signals.
 * A drag does not move the handle by itself: the move event only emits the scene position, and the
 * receiver is expected to call setPosClamped and then updateLine, which reads both handles'
 * positions again. Each handle keeps its place twice, as item coordinates and as fractions of the
 * scene rectangle, so that it can be placed anew when that rectangle changes.
 */
#include "HorizonGraphicsItem.h"

#include <loggerSupport/qovLog.h>
#include <utilsWidgets/widgets/guiUtils.h>

#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>

namespace {
constexpr double kCrossHalf = 8;

// Made from a pixmap so that the icon's size is the picture's own.
QIcon handleIcon(const char* path)
{
    return QIcon(QPixmap(QString::fromLatin1(path)));
}

// The picture's own size, centred on the handle's position.
QRect centredRect(const QIcon& icon)
{
    const QSize size = QOV_ztnv7::sizeOfIcon(icon);
    return {-(size.width() / 2), -(size.height() / 2), size.width(), size.height()};
}
} // namespace

HorizonLinePoint::HorizonLinePoint(QGraphicsItem* parent)
    : QGraphicsRectItem(parent)
    , m_icon(handleIcon(":/icons/horizon/line-point.svg"))
    , m_hoverIcon(handleIcon(":/icons/horizon/line-point-hover.svg"))
    , m_pressedIcon(handleIcon(":/icons/horizon/line-point-pressed.svg"))
    , m_pen(QBrush(Qt::white), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin)
{
    ASSERT_X(!m_icon.isNull(), "The horizon handle has no picture");
    // The rectangle is what the pointer catches: the picture's square.
    setRect(centredRect(m_icon));
    setAcceptHoverEvents(true);
    // ItemIsMovable lets the base press handler accept the press, which makes the handle the mouse
    // grabber; the move handler never calls the base, so Qt does not shift the item itself.
    // ItemIgnoresTransformations makes one unit in paint one screen pixel at any zoom.
    setFlags(ItemIsMovable | ItemIsFocusable | ItemIgnoresTransformations);
    // One above the trunk line's 1001, so the handles are drawn over the line.
    setZValue(1002);
}

void HorizonLinePoint::setPosClamped(QPointF position)
{
    // The limits come from the scene, so without one neither the position nor the fractions
    // change.
    if (!scene())
        return;
    const QRectF bounds = scene()->sceneRect();
    // std::clamp needs an upper bound not below the lower one, hence the inner max. On an 800 x
    // 600 scene (900, -20) becomes (800, 0), and the fractions become (1, 0).
    position.setX(std::clamp(position.x(), 0.0, std::max(0.0, bounds.width())));
    position.setY(std::clamp(position.y(), 0.0, std::max(0.0, bounds.height())));
    setPos(position);
    // An empty scene gives no fractions: the last valid ones stay.
    if (bounds.width() > 0 && bounds.height() > 0)
        m_normalizedPos = QPointF(position.x() / bounds.width(), position.y() / bounds.height());
}

void HorizonLinePoint::setPressed(bool pressed)
{
    if (m_pressed == pressed)
        return;
    m_pressed = pressed;
    update();
}

void HorizonLinePoint::setHovered(bool hovered)
{
    if (m_hovered == hovered)
        return;
    m_hovered = hovered;
    update();
}

void HorizonLinePoint::ungrabIfGrabber()
{
    // Qt prints a warning when an item that is not the grabber ungrabs the mouse, so this is
    // checked first.
    if (scene() && scene()->mouseGrabberItem() == this)
        ungrabMouse();
}

void HorizonLinePoint::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const QIcon& icon = m_pressed ? m_pressedIcon : (m_hovered ? m_hoverIcon : m_icon);
    ASSERT_X(!icon.isNull(), "The horizon handle has no picture for its state");
    icon.paint(painter, centredRect(icon), Qt::AlignCenter, QIcon::Normal, QIcon::Off);
    // A white cross with a small blue centre.
    painter->setPen(m_pen);
    painter->drawLine(QLineF(-kCrossHalf, 0, kCrossHalf, 0));
    painter->drawLine(QLineF(0, -kCrossHalf, 0, kCrossHalf));
    painter->setPen(QPen(Qt::blue, 0));
    painter->drawLine(QLineF(-1, 0, 1, 0));
    painter->drawLine(QLineF(0, -1, 0, 1));
}

void HorizonLinePoint::hoverEnterEvent(QGraphicsSceneHoverEvent* event)
{
    QGraphicsRectItem::hoverEnterEvent(event);
    setHovered(true);
}

void HorizonLinePoint::hoverLeaveEvent(QGraphicsSceneHoverEvent* event)
{
    QGraphicsRectItem::hoverLeaveEvent(event);
    setHovered(false);
    ungrabIfGrabber();
}

void HorizonLinePoint::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        event->ignore();
        return;
    }
    QGraphicsRectItem::mousePressEvent(event);
    setPressed(true);
}

void HorizonLinePoint::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    // The pressed flag may also come from HorizonLine, which sets it when it hands a newly drawn
    // line to the right handle.
    if (!m_pressed || !(event->buttons() & Qt::LeftButton)) {
        event->ignore();
        return;
    }
    emit itemPosWillChanged(event->scenePos());
    event->accept();
}

void HorizonLinePoint::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    QGraphicsRectItem::mouseReleaseEvent(event);
    setPressed(false);
    // A grab taken with grabMouse does not end with the button's release, unlike the one a press
    // gives, so it is given up here.
    ungrabIfGrabber();
    // Must come before previewed: HorizonLine clears its drawing flag on previewed and still needs
    // it here to tell a new line from a moved handle.
    emit pointMovedManually();
    emit previewed(event->modifiers() & Qt::ControlModifier);
}

HorizonTrunkLine::HorizonTrunkLine(HorizonLinePoint* first, HorizonLinePoint* second, QGraphicsItem* parent)
    : QGraphicsLineItem(parent)
    , m_first(first)
    , m_second(second)
{
    setZValue(1001);
    // Presses on the line pass through to what lies below it.
    setAcceptedMouseButtons(Qt::NoButton);
    updateLine();
}

void HorizonTrunkLine::updateLine()
{
    // boundingRect depends on m_sceneBounds and the line, so the scene must be told before either
    // changes.
    prepareGeometryChange();
    if (scene())
        m_sceneBounds = scene()->sceneRect();
    setLine(QLineF(m_first->pos(), m_second->pos()));
    // The handles' crosses turn with the line.
    const double rotation = std::trunc(-line().angle());
    m_first->setRotation(rotation);
    m_second->setRotation(rotation);
}

// Intersects the line with the four borders and keeps the first two different points. On an 800 x
// 600 scene, handles at (200, 300) and (600, 300) give (0, 300) and (800, 300), as the top and
// bottom borders are parallel to the line.
QLineF HorizonTrunkLine::getLineMaxPoints() const
{
    const QRectF bounds = scene() ? scene()->sceneRect() : QRectF();
    const QLineF through = line();
    const double w = bounds.width();
    const double h = bounds.height();
    QList<QPointF> found;
    for (const QLineF& edge : {QLineF(0, 0, 0, h), QLineF(0, 0, w, 0), QLineF(w, 0, w, h), QLineF(0, h, w, h)}) {
        QPointF at;
        // Unbounded intersections are accepted too, since the borders usually lie beyond the
        // handles; the range check below then drops points outside the picture.
        if (through.intersects(edge, &at) == QLineF::NoIntersection)
            continue;
        const bool onEdge = edge.dx() == 0 ? (at.y() >= 0 && at.y() <= h) : (at.x() >= 0 && at.x() <= w);
        if (!onEdge)
            continue;
        // A line through a corner meets two borders at the same point; counting it twice would
        // give a line of no length.
        const bool known = std::any_of(found.cbegin(), found.cend(), [at](QPointF p) {
            return std::abs(p.x() - at.x()) < 1e-9 && std::abs(p.y() - at.y()) < 1e-9;
        });
        if (!known && found.size() < 2)
            found << at;
    }
    // Handles on the same spot or a missing scene give too few points, and the line between the
    // handles is used instead.
    if (found.size() < 2)
        return through;
    return {found[0], found[1]};
}

QRectF HorizonTrunkLine::boundingRect() const
{
    // The dashed line runs across the whole picture.
    return scene() ? m_sceneBounds : QGraphicsLineItem::boundingRect();
}

void HorizonTrunkLine::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPen dashed(Qt::blue, 2, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin);
    dashed.setDashPattern({3.5, 3.5});
    // Cosmetic pens stay 2 pixels wide at any zoom.
    dashed.setCosmetic(true);
    painter->setPen(dashed);
    painter->drawLine(getLineMaxPoints());
    QPen solid(Qt::blue, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    solid.setCosmetic(true);
    painter->setPen(solid);
    painter->drawLine(line());
    painter->restore();
}
