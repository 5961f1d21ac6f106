/*
 * Shows one curve point as a round handle and turns Qt's own dragging into callbacks. Every
 * proposed position passes through itemChange, where the callback may alter it, and is reported
 * again once applied. A press stores its scene position, which serves both as the pressed flag
 * and, on release, to tell a drag from a plain click.
 */
#include "ToneCurvesAnchorItem.h"

#include <QCursor>
#include <QGraphicsSceneMouseEvent>
#include <QHash>
#include <QPainter>

namespace {

QColor channelColor(ToneCurvesChannel channel)
{
    switch (channel) {
    case RGB:
        return QColor("#d8d8d8");
    case Red:
        return QColor(224, 62, 58);
    case Green:
        return QColor(78, 220, 68);
    case Blue:
        return QColor(64, 73, 224);
    }
    return {};
}

// A ring in the channel's colour; pressed, it is filled.
QPixmap drawAnchor(ToneCurvesChannel channel, bool pressed)
{
    const QColor color = channelColor(channel);
    if (!color.isValid())
        return {};
    QPixmap pixmap(17, 17);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(20, 20, 20, 200), 1.0));
    painter.setBrush(pressed ? color : QColor(40, 40, 40));
    painter.drawEllipse(QRectF(2, 2, 13, 13));
    painter.setPen(QPen(color, 2.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRectF(3.5, 3.5, 10, 10));
    return pixmap;
}

} // namespace

QPixmap CToneCurvesAnchorItem::anchorPixmap(ToneCurvesChannel channel, bool pressed)
{
    // Drawn once per program and shared by every anchor.
    static QHash<int, QPixmap> pixmaps;
    // The lowest bit is the pressed flag, so channel value c takes keys 2c and 2c + 1 and no two
    // pictures share a key.
    const int key = channel * 2 + (pressed ? 1 : 0);
    auto it = pixmaps.find(key);
    if (it == pixmaps.end())
        it = pixmaps.insert(key, drawAnchor(channel, pressed));
    return *it;
}

CToneCurvesAnchorItem::CToneCurvesAnchorItem(ToneCurvesChannel channel, QGraphicsItem* parent)
    : QGraphicsPixmapItem(parent)
    , m_normal(anchorPixmap(channel, false))
    , m_pressed(anchorPixmap(channel, true))
{
    setAcceptedMouseButtons(Qt::LeftButton);
    setCursor(Qt::PointingHandCursor);
    setShapeMode(BoundingRectShape);
    setFlag(ItemIgnoresTransformations, true);
    setFlag(ItemIsMovable, true);
    // Without this flag Qt does not report position changes to itemChange, and the layer could
    // neither confine nor follow a drag.
    setFlag(ItemSendsGeometryChanges, true);
    setFlag(ItemIsSelectable, false);
    setFlag(ItemIsFocusable, false);
    showPixmap(m_normal);
}

void CToneCurvesAnchorItem::showPixmap(const QPixmap& pixmap)
{
    setPixmap(pixmap);
    // Puts pos() at the middle of the ring: a 17-pixel picture is shifted by -8.5 both ways.
    setOffset(-pixmap.width() / 2.0, -pixmap.height() / 2.0);
}

QVariant CToneCurvesAnchorItem::itemChange(GraphicsItemChange change, const QVariant& value)
{
    if (m_callback && change == ItemPositionChange) {
        QPointF proposed = value.toPointF();
        m_callback->anchorIsMoving(this, proposed);
        // Qt moves the item to the returned point, so this is what makes the callback's correction
        // take effect.
        return proposed;
    }
    if (m_callback && change == ItemPositionHasChanged)
        m_callback->anchorHasMoved(this, isPressed());
    return QGraphicsPixmapItem::itemChange(change, value);
}

void CToneCurvesAnchorItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && event->buttons() == Qt::LeftButton) {
        m_pressPos = event->scenePos();
        showPixmap(m_pressed);
    }
    QGraphicsPixmapItem::mousePressEvent(event);
}

void CToneCurvesAnchorItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // Worked out before m_pressPos is cleared, since isPressed() reads it.
        const bool moved = isPressed() && event->scenePos() != m_pressPos;
        m_pressPos = kNoPress;
        showPixmap(m_normal);
        if (m_callback && moved)
            m_callback->anchorMovementFinished(this);
    }
    QGraphicsPixmapItem::mouseReleaseEvent(event);
}
