#include "LiveStrokeItem.h"

#include <QPainter>

CLiveStrokeItem::CLiveStrokeItem(const QPointF& start, double widthScene, const QColor& color)
    : m_path(start)
    , m_pen(color, widthScene, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin)
{
    // A single click is a dab: a zero-length segment draws as a round cap.
    m_path.lineTo(start);
    // The drag goes on under it.
    setAcceptedMouseButtons(Qt::NoButton);
}

void CLiveStrokeItem::addPoint(const QPointF& scenePos)
{
    prepareGeometryChange();
    m_path.lineTo(scenePos);
}

QRectF CLiveStrokeItem::boundingRect() const
{
    const double margin = m_pen.widthF() / 2 + 1;
    return m_path.boundingRect().adjusted(-margin, -margin, margin, margin);
}

QPainterPath CLiveStrokeItem::shape() const
{
    QPainterPath outline;
    outline.addRect(boundingRect());
    return outline;
}

void CLiveStrokeItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->setRenderHint(QPainter::Antialiasing);
    // One path, so crossings do not darken where the stroke overlaps itself.
    painter->setPen(m_pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(m_path);
}
