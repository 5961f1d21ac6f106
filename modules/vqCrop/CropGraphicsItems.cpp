#include "CropGraphicsItems.h"

#include "CropGraphicsRect.h"

#include <loggerSupport/qovLog.h>

#include <QBrush>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <cmath>

CCropPoint::CCropPoint(PointType type, CCropRect* frame)
    : QGraphicsRectItem(-kSize / 2, -kSize / 2, kSize, kSize)
    , m_type(type)
    , m_frame(frame)
{
    setFlags(ItemIsMovable | ItemIsFocusable | ItemIgnoresTransformations);
    setZValue(502);
    setPen(QPen(Qt::white, 1));
    setBrush(Qt::NoBrush);
    setAcceptedMouseButtons(Qt::LeftButton);
}

QRectF CCropPoint::catchRect() const
{
    // In device pixels: the frame's size at the zoom it was last drawn with.
    const double scale = m_frame ? m_frame->viewScale() : 1.0;
    const QSizeF frame = m_frame ? m_frame->rect().size() * scale : QSizeF();
    const double half = kCatchSize / 2;
    switch (m_type) {
    case TopMiddlePoint:
    case BottomMiddlePoint:
        return {half - frame.width() / 2, -half, frame.width() - kCatchSize, kCatchSize};
    case LeftMiddlePoint:
    case RightMiddlePoint:
        return {-half, half - frame.height() / 2, kCatchSize, frame.height() - kCatchSize};
    default:
        return {-half, -half, kCatchSize, kCatchSize};
    }
}

QPainterPath CCropPoint::shape() const
{
    QPainterPath path;
    path.addRect(catchRect().normalized());
    return path;
}

QRectF CCropPoint::boundingRect() const
{
    return shape().controlPointRect();
}

void CCropPoint::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(pen());
    painter->setBrush(brush());
    painter->drawRect(rect());
}

void CCropPoint::setHighlighted(bool highlighted)
{
    setBrush(QBrush(highlighted ? QColor(255, 255, 255, 150) : QColor(Qt::transparent), Qt::SolidPattern));
}

void CCropPoint::focusInEvent(QFocusEvent* event)
{
    QGraphicsRectItem::focusInEvent(event);
    // The frame draws the focus outline and takes the arrow keys.
    if (m_frame)
        m_frame->setFocus(Qt::OtherFocusReason);
}

void CCropPoint::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    ASSERT_BARE(m_type != NonePoint);
    QGraphicsRectItem::mousePressEvent(event);
    if (event->buttons() != Qt::LeftButton)
        return;
    m_pressed = true;
    update();
    emit mousePress();
}

void CCropPoint::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (!m_pressed) {
        QGraphicsRectItem::mouseMoveEvent(event);
        return;
    }
    // The frame computes the new frame and puts every handle in its place.
    emit itemPosWillChanged(m_type, event->scenePos() - pos(), event->scenePos());
    event->accept();
}

void CCropPoint::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsRectItem::mouseReleaseEvent(event);
    if (!m_pressed || event->buttons() != Qt::NoButton)
        return;
    m_pressed = false;
    update();
    emit mouseRelease();
}

CCropOverlayRect::CCropOverlayRect()
{
    setZValue(500);
    setAcceptedMouseButtons(Qt::NoButton);
}

void CCropOverlayRect::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    // No frame yet (or one of no area) shades nothing: bands around an empty
    // frame would darken the whole picture.
    if (m_cropRect.width() <= 0 || m_cropRect.height() <= 0)
        return;
    const QRectF all = m_sceneRect;
    // A frame that covers the scene within a unit leaves no band worth drawing.
    constexpr double kTolerance = 1e-7;
    if (std::abs(all.width() - m_cropRect.width()) - 1 <= kTolerance
        && std::abs(all.height() - m_cropRect.height()) - 1 <= kTolerance)
        return;
    // Four bands around the frame, so the frame itself is never painted over.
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
