#include "HorizonGraphicsItem.h"

#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>

namespace {
constexpr double kHandleSize = 17;
constexpr double kCrossHalf = 8;
} // namespace

HorizonLinePoint::HorizonLinePoint(QGraphicsItem* parent)
    : QGraphicsRectItem(-kHandleSize / 2, -kHandleSize / 2, kHandleSize, kHandleSize, parent)
{
    setAcceptHoverEvents(true);
    setFlags(ItemIsMovable | ItemIsFocusable | ItemIgnoresTransformations);
    setZValue(1002);
}

void HorizonLinePoint::setPosClamped(QPointF position)
{
    if (!scene())
        return;
    const QRectF bounds = scene()->sceneRect();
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

void HorizonLinePoint::ungrabIfGrabber()
{
    if (scene() && scene()->mouseGrabberItem() == this)
        ungrabMouse();
}

void HorizonLinePoint::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(QColor(0, 0, 0, 160), 1));
    painter->setBrush(m_pressed ? QColor(80, 140, 255, 200) : QColor(255, 255, 255, 90));
    painter->drawEllipse(rect().adjusted(1, 1, -1, -1));
    painter->setPen(QPen(Qt::white, 0));
    painter->drawLine(QLineF(-kCrossHalf, 0, kCrossHalf, 0));
    painter->drawLine(QLineF(0, -kCrossHalf, 0, kCrossHalf));
    painter->setPen(QPen(Qt::blue, 0));
    painter->drawLine(QLineF(-1, 0, 1, 0));
    painter->drawLine(QLineF(0, -1, 0, 1));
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
    ungrabIfGrabber();
    emit pointMovedManually();
    emit previewed(event->modifiers() & Qt::ControlModifier);
}

HorizonTrunkLine::HorizonTrunkLine(HorizonLinePoint* first, HorizonLinePoint* second, QGraphicsItem* parent)
    : QGraphicsLineItem(parent)
    , m_first(first)
    , m_second(second)
{
    setZValue(1001);
    setAcceptedMouseButtons(Qt::NoButton);
    updateLine();
}

void HorizonTrunkLine::updateLine()
{
    prepareGeometryChange();
    if (scene())
        m_sceneBounds = scene()->sceneRect();
    setLine(QLineF(m_first->pos(), m_second->pos()));
    // The handles' crosses turn with the line.
    const double rotation = std::trunc(-line().angle());
    m_first->setRotation(rotation);
    m_second->setRotation(rotation);
}

QLineF HorizonTrunkLine::getLineMaxPoints() const
{
    const QRectF bounds = scene() ? scene()->sceneRect() : QRectF();
    const QLineF through = line();
    const double w = bounds.width();
    const double h = bounds.height();
    QList<QPointF> found;
    for (const QLineF& edge : {QLineF(0, 0, 0, h), QLineF(0, 0, w, 0), QLineF(w, 0, w, h), QLineF(0, h, w, h)}) {
        QPointF at;
        if (through.intersects(edge, &at) == QLineF::NoIntersection)
            continue;
        const bool onEdge = edge.dx() == 0 ? (at.y() >= 0 && at.y() <= h) : (at.x() >= 0 && at.x() <= w);
        if (!onEdge)
            continue;
        const bool known = std::any_of(found.cbegin(), found.cend(), [at](QPointF p) {
            return std::abs(p.x() - at.x()) < 1e-9 && std::abs(p.y() - at.y()) < 1e-9;
        });
        if (!known && found.size() < 2)
            found << at;
    }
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
    dashed.setCosmetic(true);
    painter->setPen(dashed);
    painter->drawLine(getLineMaxPoints());
    QPen solid(Qt::blue, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    solid.setCosmetic(true);
    painter->setPen(solid);
    painter->drawLine(line());
    painter->restore();
}
