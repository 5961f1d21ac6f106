/*
 * Lets the mouse drag a pin that is held within the scene rectangle. setNormalizedPos() turns
 * fractions into a position; releasing the mouse turns the position back into fractions and emits
 * them. In between, the move handler works from the last mouse position, which the press records
 * first.
 */
#include "VignettingGraphicsItem.h"

#include <loggerSupport/qovLog.h>

#include <QCursor>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QIcon>

#include <cmath>

namespace {
constexpr int kPinSize = 41;
}

VignettingGraphicsItem::VignettingGraphicsItem(QGraphicsItem* parent)
    : QGraphicsPixmapItem(parent)
{
    const QPixmap pin = QIcon(QStringLiteral(":/icons/vignetting/center-vigneting-pin.svg")).pixmap(kPinSize, kPinSize);
    ASSERT(!pin.isNull());
    setPixmap(pin);
    const double ratio = pin.devicePixelRatio() > 0 ? pin.devicePixelRatio() : 1.0;
    // Puts the item's origin at the middle of the image, so pos() is the marked point. A width of
    // 41 at ratio 1 gives 20.5, rounded to an offset of -21.
    setOffset(-std::round(pin.width() / ratio / 2), -std::round(pin.height() / ratio / 2));
    // Without the movable flag the base press handler would ignore the press, and no drag would
    // follow.
    setFlags(ItemIsMovable | ItemIgnoresTransformations);
    setAcceptedMouseButtons(Qt::LeftButton);
    setCursor(QCursor(QIcon(QStringLiteral(":/icons/vignetting/cursor-move-all.svg")).pixmap(24, 24)));
}

void VignettingGraphicsItem::setNormalizedPos(QPointF normalised)
{
    if (!scene())
        return;
    const QRectF bounds = scene()->sceneRect();
    if (!(bounds.width() > 0 && bounds.height() > 0))
        return;
    // An x of 0.25 in a scene 800 wide gives 200. Left and top are not added, so the rectangle is
    // taken to start at (0, 0).
    setPos(normalised.x() * bounds.width(), normalised.y() * bounds.height());
    m_normalizedPos = normalised;
}

void VignettingGraphicsItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsPixmapItem::mousePressEvent(event);
    m_lastScenePos = event->scenePos();
}

void VignettingGraphicsItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (!scene())
        return;
    const QRectF bounds = scene()->sceneRect();
    const QPointF mouse = event->scenePos();
    QPointF next = pos();
    if (bounds.contains(mouse)
        || (mouse.x() >= bounds.left() && mouse.x() <= bounds.right() && mouse.y() >= bounds.top()
            && mouse.y() <= bounds.bottom())) {
        if (m_wasOutside) {
            // Measuring from the pin itself makes the sum below come out at the mouse: the pin,
            // stuck to the border until now, jumps back under it.
            m_lastScenePos = pos();
            m_wasOutside = false;
        }
        // The pin follows the mouse's movement, not the point that was grabbed.
        next += mouse - m_lastScenePos;
        next.setX(std::clamp(next.x(), bounds.left(), bounds.right()));
        next.setY(std::clamp(next.y(), bounds.top(), bounds.bottom()));
        m_lastScenePos = mouse;
    } else {
        // Outside, the pin sticks to the border nearest the mouse.
        m_wasOutside = true;
        next.setX(std::clamp(mouse.x(), bounds.left(), bounds.right()));
        next.setY(std::clamp(mouse.y(), bounds.top(), bounds.bottom()));
    }
    setPos(next);
}

void VignettingGraphicsItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsPixmapItem::mouseReleaseEvent(event);
    if (!scene())
        return;
    m_wasOutside = false;
    const QRectF bounds = scene()->sceneRect();
    if (!(bounds.width() > 0 && bounds.height() > 0))
        return;
    m_normalizedPos = QPointF(pos().x() / bounds.width(), pos().y() / bounds.height());
    emit propChanged(m_normalizedPos);
}

void VignettingGraphicsItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    // The base handler calls mousePressEvent(), which records the mouse position anew.
    QGraphicsPixmapItem::mouseDoubleClickEvent(event);
    emit dbClicked();
}
