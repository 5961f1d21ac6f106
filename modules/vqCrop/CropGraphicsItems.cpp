#include "CropGraphicsItems.h"

#include <QBrush>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPen>

CCropPoint::CCropPoint(PointType type)
    : QGraphicsRectItem(-kSize / 2, -kSize / 2, kSize, kSize)
    , m_type(type)
{
    setFlag(ItemIgnoresTransformations);
    setZValue(502);
    setPen(QPen(Qt::black, 1));
    setBrush(Qt::white);
    setAcceptedMouseButtons(Qt::LeftButton);
}

void CCropPoint::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    event->accept();
    emit mousePress();
}

void CCropPoint::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    emit itemPosWillChanged(m_type, event->scenePos() - scenePos(), event->scenePos());
}

void CCropPoint::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    event->accept();
    emit mouseRelease();
}

CCropOverlayRect::CCropOverlayRect()
{
    setZValue(500);
    setAcceptedMouseButtons(Qt::NoButton);
}

void CCropOverlayRect::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    // Four bands around the frame, so the frame itself is never painted over.
    const QRectF all = m_sceneRect;
    const QRectF crop = m_cropRect.intersected(all);
    const QColor shade(0, 0, 0, m_opacity);
    painter->fillRect(QRectF(all.left(), all.top(), all.width(), crop.top() - all.top()), shade);
    painter->fillRect(QRectF(all.left(), crop.bottom(), all.width(), all.bottom() - crop.bottom()), shade);
    painter->fillRect(QRectF(all.left(), crop.top(), crop.left() - all.left(), crop.height()), shade);
    painter->fillRect(QRectF(crop.right(), crop.top(), all.right() - crop.right(), crop.height()), shade);
}

void CCropOverlayRect::setBackgroundOpacity(int opacity)
{
    m_opacity = std::clamp(opacity, 0, 255);
    update();
}

void CCropOverlayRect::onCropRectChanged(const QRectF& rect)
{
    m_cropRect = rect;
    update();
}

void CCropOverlayRect::onSceneRectChanged(const QRectF& rect)
{
    if (!(rect.width() > 0 && rect.height() > 0))
        return;
    prepareGeometryChange();
    m_sceneRect = rect;
}
