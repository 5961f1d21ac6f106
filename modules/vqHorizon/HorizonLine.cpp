/*
 * Lets the user lay a line by dragging a handle or by drawing a new one on empty canvas, and
 * reports its angle. A dragged handle signals its scene position, which is clamped here before the
 * trunk line is updated and the angle emitted. Placing the handles from their fractions, after a
 * scene change or a restored state, updates the trunk line but emits no angle. Drawing begins in
 * the event filter, passes to the right handle through a mouse grab, and ends in onPreview when
 * that handle is released.
 */
#include "HorizonLine.h"

#include "HorizonGraphicsItem.h"

#include <vqCorrection/CorrectionState.h>

#include <loggerSupport/qovLog.h>

#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>

#include <cmath>

namespace {
// These strings are the keys in saved states: changing their spelling would make existing states
// unreadable here.
const QString kLeft = QStringLiteral("m_leftNormolizedPos");
const QString kRight = QStringLiteral("m_rightNormolizedPos");
const QString kNotify = QStringLiteral("notifyAboutCorrection");
} // namespace

HorizonLine::HorizonLine(QGraphicsItem* parent)
    : QGraphicsObject(parent)
{
    m_leftPoint = new HorizonLinePoint(this);
    m_rightPoint = new HorizonLinePoint(this);
    for (HorizonLinePoint* point : {m_leftPoint, m_rightPoint}) {
        connect(point, &HorizonLinePoint::itemPosWillChanged, this, [this, point](QPointF newPos) {
            // The signal carries scene coordinates, while a child's position is in this item's
            // coordinates.
            point->setPosClamped(mapFromScene(newPos));
            notifyAngleChanged();
        });
        connect(point, &HorizonLinePoint::previewed, this, &HorizonLine::onPreview);
        connect(point, &HorizonLinePoint::pointMovedManually, this, &HorizonLine::onPointMovedManually);
    }
    // Built last, because its constructor reads the positions of both handles.
    m_trunkLine = new HorizonTrunkLine(m_leftPoint, m_rightPoint, this);
}

QRectF HorizonLine::boundingRect() const
{
    // A scene without a rectangle of its own asks while the trunk is built.
    return m_trunkLine ? m_trunkLine->boundingRect() : QRectF();
}

void HorizonLine::resetToDefault()
{
    for (HorizonLinePoint* point : {m_leftPoint, m_rightPoint}) {
        // Ends a drag still in progress, so that later mouse moves do not pull the handle away
        // from its default place.
        point->setPressed(false);
        point->setHovered(false);
        point->ungrabIfGrabber();
    }
    setNormalizedCoords(defaultHorizonLineCoords, true);
}

void HorizonLine::setNormalizedCoords(const HorizonLineCoords& coords, bool reposition)
{
    m_leftPoint->setNormalizedPos(coords.leftPoint);
    m_rightPoint->setNormalizedPos(coords.rightPoint);
    // Without reposition only the fractions change, and the handles move at the next
    // onSceneRectChanged.
    if (reposition && scene())
        onSceneRectChanged(scene()->sceneRect());
}

HorizonLineCoords HorizonLine::lineCoords() const
{
    return {m_leftPoint->pos(), m_rightPoint->pos()};
}

void HorizonLine::onSceneRectChanged(const QRectF& rect)
{
    // An empty rectangle would put both handles in the corner; they keep their places instead.
    if (!(rect.width() > 0 && rect.height() > 0))
        return;
    // Uses setPos rather than setPosClamped so that the fractions are read and not rewritten. The
    // default 0.25 and 0.5 on an 800 x 600 scene give (200, 300).
    for (HorizonLinePoint* point : {m_leftPoint, m_rightPoint})
        point->setPos(point->normalizedPos().x() * rect.width(), point->normalizedPos().y() * rect.height());
    m_trunkLine->updateLine();
}

void HorizonLine::notifyAngleChanged()
{
    m_trunkLine->updateLine();
    emit rotationAngleChanged(m_trunkLine->line().angle());
}

void HorizonLine::setNotifyAboutCorrection(bool notify)
{
    // The filter sits on the scene, so without one the call changes nothing, the flag included.
    if (!scene())
        return;
    if (notify)
        scene()->installEventFilter(this);
    else
        scene()->removeEventFilter(this);
    m_notifyAboutCorrection = notify;
}

QByteArray HorizonLine::saveState() const
{
    return CorrectionState::write({{kLeft, m_leftPoint->normalizedPos()},
                                   {kRight, m_rightPoint->normalizedPos()},
                                   {kNotify, m_notifyAboutCorrection}});
}

void HorizonLine::restoreState(const QByteArray& bytes)
{
    const QVariantMap state = CorrectionState::read(bytes);
    // A state without the line's keys says nothing about it: logged, and
    // the line stays where it is rather than jumping to the corner.
    for (const QString& key : {kLeft, kRight, kNotify})
        ASSERT_X(state.contains(key), "Missing " << key);
    if (state.contains(kLeft) && state.contains(kRight))
        setNormalizedCoords({state.value(kLeft).toPointF(), state.value(kRight).toPointF()}, true);
    if (state.contains(kNotify) && state.value(kNotify).toBool() != m_notifyAboutCorrection)
        setNotifyAboutCorrection(state.value(kNotify).toBool());
}

void HorizonLine::onPreview(bool bCtrlKeyPressed)
{
    // Finishing a new line always previews, while releasing a dragged handle does so only with
    // Ctrl held.
    if (m_drawing) {
        m_drawing = false;
        emit previewed();
    } else if (bCtrlKeyPressed) {
        emit previewed();
    }
}

void HorizonLine::onPointMovedManually()
{
    // The handle emits this before previewed, so m_drawing is still set when a new line is
    // finished, and that release is not reported as a moved handle.
    if (!m_drawing)
        emit pointMovedManually();
}

bool HorizonLine::pressedOnHandle(QPointF scenePos, const QWidget* widget) const
{
    // The handles keep their size on the screen: where they lie on the scene
    // depends on the zoom of the view that was pressed.
    QTransform deviceTransform;
    // The event's widget is the view's viewport, so the view is its parent. If no view is found,
    // the identity transform stays.
    if (const auto* view = qobject_cast<const QGraphicsView*>(widget ? widget->parentWidget() : nullptr))
        deviceTransform = view->viewportTransform();
    const QList<QGraphicsItem*> items =
        scene()->items(scenePos, Qt::IntersectsItemShape, Qt::DescendingOrder, deviceTransform);
    return items.contains(m_leftPoint) || items.contains(m_rightPoint);
}

bool HorizonLine::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched != scene()
        || (type != QEvent::GraphicsSceneMousePress && type != QEvent::GraphicsSceneMouseMove
            && type != QEvent::GraphicsSceneMouseRelease))
        return QGraphicsObject::eventFilter(watched, event);
    // Only the scene's mouse events get here: the cast is safe.
    auto* mouse = static_cast<QGraphicsSceneMouseEvent*>(event);
    switch (event->type()) {
    case QEvent::GraphicsSceneMousePress:
        // A press on a handle is left to the scene, which delivers it to the handle. Any other
        // left press is consumed here, so no scene item receives it.
        if (m_press == Press::Idle && (mouse->buttons() & Qt::LeftButton) && !pressedOnHandle(mouse->scenePos(), mouse->widget())) {
            m_press = Press::OnCanvas;
            event->accept();
            return true;
        }
        break;
    case QEvent::GraphicsSceneMouseMove: {
        if (!(mouse->buttons() & Qt::LeftButton) || m_press != Press::OnCanvas)
            break;
        const QPointF start = mouse->buttonDownScenePos(Qt::LeftButton);
        const QPointF delta = mouse->scenePos() - start;
        // Compares the sum of both offsets, in scene units: with a start distance of 10, a move by
        // (4, -3) gives 7 and is swallowed, while (6, -5) gives 11 and starts the line.
        if (std::lround(std::abs(delta.x()) + std::abs(delta.y())) <= QApplication::startDragDistance())
            return true;
        // Far enough: a new line from the press to the mouse, drawn by the right handle.
        m_press = Press::Drawing;
        // Kept apart from m_press, which the release resets here before the handle sees that
        // release; onPreview still has to know that a line was being drawn.
        m_drawing = true;
        m_leftPoint->setPosClamped(mapFromScene(start));
        m_rightPoint->setPosClamped(mapFromScene(mouse->scenePos()));
        notifyAngleChanged();
        // The handle ignores moves unless it is pressed, and it never got the real press, so its
        // state is set by hand.
        m_rightPoint->setPressed(true);
        m_rightPoint->setHovered(true);
        // From here on the scene sends mouse moves to the right handle, and its signal moves the
        // line's end.
        m_rightPoint->grabMouse();
        break;
    }
    case QEvent::GraphicsSceneMouseRelease:
        // The release is not consumed: it goes on to the scene, so that the grabbing handle can
        // finish the drag.
        m_press = Press::Idle;
        break;
    default:
        break;
    }
    return QGraphicsObject::eventFilter(watched, event);
}
