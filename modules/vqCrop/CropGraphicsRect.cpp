/*
 * Holds the crop frame on the scene and turns mouse, handle and key input into new positions and
 * sizes. User moves and resizes build a candidate rectangle, which place() checks against the
 * owner's polygon before it sets the item's rect and position. updatedRectChildItems() must
 * follow: it puts handles, edges and grid where the frame now is, and resizeFromCorner() reads its
 * fixed corner from those handles. rectMovedOnScene() reports each such layout. When the scene
 * changes size, the frame is laid out again, either from the owner's crop or from where it stands.
 */
#include "CropGraphicsRect.h"

#include "CropFrameLines.h"
#include "CropFrameOwner.h"

#include <loggerSupport/qovLog.h>
#include <utilsWidgets/geometry/auxGeometry.h>

#include <cmath>

#include <QCursor>
#include <QIcon>
#include <QGraphicsItemGroup>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QPainter>
#include <QPen>
#include <QScopedValueRollback>

namespace {

// Both polygon helpers get this value, so the test for a corner outside and the search for the
// nearest edge work with the same slack.
constexpr double kPolygonTolerance = 1;

QPointF pointOfRect(const QRectF& r, PointType type)
{
    switch (type) {
    case TopLeftPoint:
        return r.topLeft();
    case TopRightPoint:
        return r.topRight();
    case BottomLeftPoint:
        return r.bottomLeft();
    case BottomRightPoint:
        return r.bottomRight();
    case TopMiddlePoint:
        return {r.center().x(), r.top()};
    case BottomMiddlePoint:
        return {r.center().x(), r.bottom()};
    case LeftMiddlePoint:
        return {r.left(), r.center().y()};
    case RightMiddlePoint:
        return {r.right(), r.center().y()};
    case NonePoint:
        break;
    }
    // Only a type that names no place on the frame, such as NonePoint, gets here.
    ASSERT_BARE(false);
    return {};
}

QString cursorResource(PointType type)
{
    switch (type) {
    case TopLeftPoint:
    case BottomRightPoint:
        return QStringLiteral(":/icons/crop/cursor-transform-size-flipped.svg");
    case TopRightPoint:
    case BottomLeftPoint:
        return QStringLiteral(":/icons/crop/cursor-transform-size.svg");
    case TopMiddlePoint:
    case BottomMiddlePoint:
        return QStringLiteral(":/icons/crop/cursor-transform-height.svg");
    case LeftMiddlePoint:
    case RightMiddlePoint:
        return QStringLiteral(":/icons/crop/cursor-transform-width.svg");
    case NonePoint:
        break;
    }
    ASSERT_BARE(false);
    return {};
}

QCursor cursorFrom(const QString& resource)
{
    // A negative hot spot makes Qt use the pixmap's centre, (12, 12) for a 24 x 24 pixmap.
    return QCursor(QIcon(resource).pixmap(24, 24), -1, -1);
}

bool samePoint(QPointF a, QPointF b)
{
    // qFuzzyCompare() is relative and fails against zero: 0 and 1e-14 would count as different.
    // Adding 1 to both sides compares 1 with 1 + 1e-14, which passes; a frame at the scene's
    // origin needs this.
    return qFuzzyCompare(a.x() + 1, b.x() + 1) && qFuzzyCompare(a.y() + 1, b.y() + 1);
}

bool sameFrame(const QRectF& a, const QRectF& b)
{
    return samePoint(a.topLeft(), b.topLeft()) && samePoint(a.bottomRight(), b.bottomRight());
}

} // namespace

CCropRect::CCropRect(ICropFrameOwner* owner, QGraphicsItemGroup* group)
    : m_owner(owner)
{
    // Relies on the enum's order: the corners are 1 to 4 and the edge middles 5 to 8, which also
    // lets other methods test for an edge handle with type >= TopMiddlePoint.
    for (int type = TopLeftPoint; type <= RightMiddlePoint; ++type) {
        auto* handle = new CCropPoint(PointType(type), this);
        m_handles.insert(PointType(type), handle);
        if (group)
            group->addToGroup(handle);
        handle->setCursor(cursorFrom(cursorResource(PointType(type))));
        connect(handle, &CCropPoint::itemPosWillChanged, this, &CCropRect::onItemPosWillBeChanged);
        connect(handle, &CCropPoint::mousePress, this, &CCropRect::onItemMousePress);
        connect(handle, &CCropPoint::mouseRelease, this, &CCropRect::onItemMouseRelease);
    }
    QPen gridPen(QBrush(Qt::white, Qt::SolidPattern), 1, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin);
    gridPen.setDashPattern({2, 2});
    // The offset skips the first 2-unit dash, so a line starts with the gap.
    gridPen.setDashOffset(2);
    for (int i = 0; i < 4; ++i)
        m_edges << new COuterLine(group, this);
    for (int i = 0; i < 4; ++i) {
        m_grid << new CLine;
        m_grid.last()->setPen(gridPen);
        if (group)
            group->addToGroup(m_grid.last());
    }
    // One below the handles and lines at 502, so a press where a handle overlaps the frame goes to
    // the handle first.
    setZValue(501);
    setAcceptHoverEvents(true);
    setPen(Qt::NoPen);
    setBrush(QBrush(Qt::transparent, Qt::SolidPattern));
    if (group) {
        group->addToGroup(this);
        // The connection is made only here, so the group must already be in its scene for the
        // frame to follow the scene's size from this point on.
        if (QGraphicsScene* scene = group->scene())
            connect(scene, &QGraphicsScene::sceneRectChanged, this, &CCropRect::updatedRectWhenSceneSizeIsChanged);
    }
    setFlags(ItemIsMovable | ItemIsSelectable | ItemIsFocusable);
    setMoveCursor();
    updatedRectChildItems();
    setShowGrid(true);
}

void CCropRect::setMoveCursor()
{
    setCursor(cursorFrom(QStringLiteral(":/icons/crop/cursor-move.svg")));
}

bool CCropRect::isGridShown() const
{
    return m_grid.first()->isVisible();
}

void CCropRect::setShowGrid(bool show)
{
    for (CLine* line : std::as_const(m_grid))
        line->setVisible(show);
}

double CCropRect::viewScale() const
{
    // Read from the view, not from the last paint: a frame that has not been
    // painted at the current zoom yet (just created, or a zoom still queued)
    // must not hand its edge handles a catch band sized for another zoom,
    // which would cover the corner handles.
    const QGraphicsScene* owner = scene();
    if (!owner || owner->views().isEmpty())
        return m_viewScale;
    const QTransform device = sceneTransform() * owner->views().constFirst()->viewportTransform();
    // The length of the mapped unit x vector, which rotation leaves alone: at zoom 2 turned by 90
    // degrees m11 is 0 and m12 is 2 or -2, and the result is still 2.
    return std::hypot(device.m11(), device.m12());
}

QRectF CCropRect::sceneBounds() const
{
    return scene() ? scene()->sceneRect() : QRectF();
}

// Lays out everything that hangs on the frame and then reports it. The handles and lines are
// separate items that do not follow the frame by themselves, so each change of rect or position
// has to end here.
void CCropRect::updatedRectChildItems()
{
    const QRectF r = frame();
    for (auto it = m_handles.constBegin(); it != m_handles.constEnd(); ++it) {
        it.value()->frameGeometryChanged();
        it.value()->setPos(pointOfRect(r, it.key()));
    }
    const double w = r.width();
    const double h = r.height();
    // The grid splits the frame in thirds: with its top at 10 and a height of 90, the two
    // horizontal lines lie at 40 and 70.
    m_grid[0]->setLine(QLineF(r.topLeft() + QPointF(0, h / 3), r.topRight() + QPointF(0, h / 3)));
    m_grid[1]->setLine(QLineF(r.topLeft() + QPointF(0, 2 * h / 3), r.topRight() + QPointF(0, 2 * h / 3)));
    m_grid[2]->setLine(QLineF(r.bottomLeft() + QPointF(w / 3, 0), r.topLeft() + QPointF(w / 3, 0)));
    m_grid[3]->setLine(QLineF(r.bottomLeft() + QPointF(2 * w / 3, 0), r.topLeft() + QPointF(2 * w / 3, 0)));
    m_edges[0]->setLine(QLineF(r.topLeft(), r.topRight()));
    m_edges[1]->setLine(QLineF(r.bottomLeft(), r.bottomRight()));
    m_edges[2]->setLine(QLineF(r.topLeft(), r.bottomLeft()));
    m_edges[3]->setLine(QLineF(r.topRight(), r.bottomRight()));
    emit rectMovedOnScene(r);
}

// Changes the candidate in place and returns true if it had to. With no polygon, with the polygon
// suspended by m_ignoringPolygon, or with a candidate of no area, there is nothing to check and
// the candidate stays as it is.
bool CCropRect::keepInsidePolygon(QRectF& candidate) const
{
    const QPolygonF polygon = m_owner && !m_ignoringPolygon ? m_owner->getAllowedPolygon() : QPolygonF();
    if (polygon.isEmpty() || candidate.width() <= 0 || candidate.height() <= 0)
        return false;
    QList<PointType> outside;
    for (PointType type : {TopLeftPoint, TopRightPoint, BottomLeftPoint, BottomRightPoint}) {
        if (!QOV_ztnv7::auxContainsPointIncludingBorders(polygon, pointOfRect(candidate, type), kPolygonTolerance))
            outside << type;
    }
    if (outside.isEmpty())
        return false;
    // An unchanged size marks a move rather than a resize. With just one corner outside, the move
    // can slide along the polygon's edge instead of stopping.
    const QRectF old = frame();
    if (outside.size() == 1
        && samePoint(QPointF(candidate.width(), candidate.height()), QPointF(old.width(), old.height()))) {
        // The whole frame shifts with the corner: if the top-left corner is at (10, 5) and the
        // foot at (10, 8), the frame goes down by 3 and keeps its size.
        const QPointF foot = QOV_ztnv7::auxGetPerpendicularToNearestLine(polygon, pointOfRect(candidate, outside[0]),
                                                                         kPolygonTolerance);
        switch (outside[0]) {
        case TopLeftPoint:
            candidate.moveTopLeft(foot);
            break;
        case TopRightPoint:
            candidate.moveTopRight(foot);
            break;
        case BottomLeftPoint:
            candidate.moveBottomLeft(foot);
            break;
        default:
            candidate.moveBottomRight(foot);
            break;
        }
        return true;
    }
    if (sameFrame(candidate, old))
        return false;
    // A resize that leaves the polygon, or a move with several corners outside, is dropped whole
    // in favour of the frame as it stands.
    candidate = old;
    return true;
}

// The rect always starts at (0, 0) in item coordinates, so pos() is the frame's top-left corner
// and the rect carries only the size. The handles are not touched here; the caller follows up with
// updatedRectChildItems().
void CCropRect::place(QRectF candidate)
{
    keepInsidePolygon(candidate);
    setRect(0, 0, candidate.width(), candidate.height());
    setPos(candidate.topLeft());
}

void CCropRect::moveToPos(QPointF position)
{
    // No move, no signal: without this return, listeners of rectMovedOnScene() would be told of a
    // frame that stayed in place.
    if (samePoint(pos(), position))
        return;
    // The asserts spell out what a caller owes: the whole frame within a scene that starts at (0,
    // 0). In a scene 100 wide, a frame 40 wide may have x from 0 to 60.
    const QRectF bounds = sceneBounds();
    ASSERT(position.x() >= 0);
    ASSERT(position.y() >= 0);
    ASSERT(bounds.width() >= rect().width() + position.x());
    ASSERT(bounds.height() >= rect().height() + position.y());
    place(QRectF(position, rect().size()));
    updatedRectChildItems();
}

void CCropRect::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsRectItem::mousePressEvent(event);
    if (event->buttons() != Qt::LeftButton)
        return;
    m_pressScenePos = event->scenePos();
    m_pressItemPos = pos();
    m_mousePressed = true;
    update();
}

void CCropRect::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (!m_mousePressed) {
        QGraphicsRectItem::mouseMoveEvent(event);
        return;
    }
    // Measured from the press, not from the last move, so a pointer that overshoots the scene's
    // edge and comes back finds the frame at the same spot under it.
    QPointF target = m_pressItemPos + (event->scenePos() - m_pressScenePos);
    const QRectF bounds = sceneBounds();
    const QRectF area(bounds.x(), bounds.y(), bounds.width() - rect().width(), bounds.height() - rect().height());
    // The area is the range of the top-left corner, not of the frame. std::clamp() needs its lower
    // bound not above the upper one, so std::max() covers a frame larger than the scene: scene 100
    // and frame 120 give a right end of -20, and x is held at 0.
    target.setX(std::clamp(target.x(), area.left(), std::max(area.left(), area.right())));
    target.setY(std::clamp(target.y(), area.top(), std::max(area.top(), area.bottom())));
    moveToPos(target);
    event->accept();
    if (!samePoint(pos(), target)) {
        // The polygon put the frame elsewhere: the drag goes on from there.
        m_pressScenePos = event->scenePos();
        m_pressItemPos = pos();
    }
}

void CCropRect::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsRectItem::mouseReleaseEvent(event);
    // buttons() holds what is still down after this release, so the drag lasts until no button is
    // left.
    if (!m_mousePressed || event->buttons() != Qt::NoButton)
        return;
    m_mousePressed = false;
    update();
    if (event->scenePos() != m_pressScenePos)
        emit rectMovedManually();
}

void CCropRect::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsRectItem::mouseDoubleClickEvent(event);
    if (event->buttons() & Qt::LeftButton)
        emit userDoubleClick();
}

void CCropRect::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        m_keyStep.setX(-1);
        event->accept();
        break;
    case Qt::Key_Right:
        m_keyStep.setX(1);
        event->accept();
        break;
    case Qt::Key_Up:
        m_keyStep.setY(-1);
        event->accept();
        break;
    case Qt::Key_Down:
        m_keyStep.setY(1);
        event->accept();
        break;
    default:
        break;
    }
    // The step has an x and a y part, so Left held together with Up moves the frame by (-1, -1)
    // scene units. While no arrow is held the step is zero and moveToPos() returns at once.
    moveToPos(pos() + m_keyStep);
}

void CCropRect::keyReleaseEvent(QKeyEvent* event)
{
    // Auto-repeat can send a release between two presses; taking it as real would clear the axis
    // while the key is still held and break diagonal moves.
    if (event->isAutoRepeat())
        return;
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)
        m_keyStep.setX(0);
    else if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)
        m_keyStep.setY(0);
}

void CCropRect::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const double scale = painter->transform().m11();
    if (!qFuzzyCompare(scale, m_viewScale)) {
        // Kept for viewScale(), which falls back to it while the item has no scene or no view.
        m_viewScale = scale;
        // The edge handles' catch areas follow the zoom; their geometry may
        // not change while the scene paints.
        QMetaObject::invokeMethod(
            this,
            [this] {
                for (CCropPoint* handle : std::as_const(m_handles))
                    handle->frameGeometryChanged();
            },
            Qt::QueuedConnection);
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    const QTransform transform = painter->transform();
    painter->resetTransform();
    // Without focus this is the item's own pen, set to Qt::NoPen in the constructor, so nothing is
    // drawn. The transform is reset first so that the focus outline stays one pixel wide at any
    // zoom.
    painter->setPen(hasFocus() ? QPen(QColor(QStringLiteral("#eabf78")), 1) : pen());
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(transform.mapRect(rect()));
    painter->restore();
}

void CCropRect::setHighlighted(bool highlighted)
{
    for (COuterLine* line : std::as_const(m_edges))
        line->setHighlighted(highlighted);
    for (CCropPoint* handle : std::as_const(m_handles))
        handle->setHighlighted(highlighted);
}

void CCropRect::hoverEnterEvent(QGraphicsSceneHoverEvent* event)
{
    QGraphicsRectItem::hoverEnterEvent(event);
    setHighlighted(true);
    emit showToolTip(frame());
}

void CCropRect::hoverLeaveEvent(QGraphicsSceneHoverEvent* event)
{
    QGraphicsRectItem::hoverLeaveEvent(event);
    setHighlighted(false);
    emit showToolTip(frame());
}

void CCropRect::onItemMousePress()
{
    // The frame at the start of a handle drag, compared with the one at release.
    m_savedPos = pos();
    m_savedRect = rect();
    setFocus();
}

void CCropRect::onItemMouseRelease()
{
    // Sent once for a whole drag, and not at all for a mere click on a handle or a drag that ends
    // where it began.
    if (!sameFrame(rect().translated(pos()), m_savedRect.translated(m_savedPos)))
        emit rectMovedManually();
}

// Works out the point the dragged handle asks for and hands it to the resize method for a corner
// or an edge. With a free frame the point is a scene position; with a fixed ratio an edge handle
// passes on the bare offset instead, as the calculator's middle-point methods are given it.
void CCropRect::onItemPosWillBeChanged(PointType type, QPointF offset, QPointF mousePos)
{
    const double ratio = m_owner ? m_owner->getSceneAspectRatio() : -1;
    const QRectF bounds = sceneBounds();
    QPointF point;
    const bool fixed = ratio > 0;
    if (fixed) {
        point = fixedRatioCornerPoint(type, mousePos, ratio);
        if (type >= TopMiddlePoint)
            point = offset;
    } else {
        // An edge handle moves on one axis only: the right one at (60, 40) with the mouse at (75,
        // 90) has the offset (15, 50) and asks for (75, 40). A corner takes both parts and so ends
        // at the mouse.
        point = handle(type)->pos();
        if (type == TopMiddlePoint || type == BottomMiddlePoint)
            point.ry() += offset.y();
        else if (type == LeftMiddlePoint || type == RightMiddlePoint)
            point.rx() += offset.x();
        else
            point += offset;
        point.setX(std::clamp(point.x(), 0.0, std::max(0.0, bounds.width())));
        point.setY(std::clamp(point.y(), 0.0, std::max(0.0, bounds.height())));
    }
    if (type >= TopMiddlePoint)
        resizeFromMiddle(type, point, fixed ? ratio : -1);
    else
        resizeFromCorner(type, point);
    // Has to come after the resize, which still needs the opposite handle at its old place.
    updatedRectChildItems();
}

// Asks the calculator for the corner position that suits the ratio. If it reports a rotation,
// rectWasRotated() goes out before the caller resizes the frame. An edge handle gets (0, 0) here,
// which the caller replaces by the offset.
QPointF CCropRect::fixedRatioCornerPoint(PointType type, QPointF mousePos, double ratio)
{
    const QRectF current = frame();
    const QRectF bounds = sceneBounds();
    bool rotated = false;
    QPointF point;
    switch (type) {
    case TopLeftPoint:
        point = m_calculator.pointForTopLeftPoint(current, bounds, ratio, mousePos, rotated);
        break;
    case TopRightPoint:
        point = m_calculator.pointForTopRightPoint(current, bounds, ratio, mousePos, rotated);
        break;
    case BottomRightPoint:
        point = m_calculator.pointForBottomRightPoint(current, bounds, ratio, mousePos, rotated);
        break;
    case BottomLeftPoint:
        point = m_calculator.pointForBottomLeftPoint(current, bounds, ratio, mousePos, rotated);
        break;
    default:
        return {};
    }
    if (rotated)
        emit rectWasRotated();
    return point;
}

// The opposite handle is the anchor and does not move. Dragging the top-left corner to (30, 20)
// with the anchor at (100, 80) gives a frame of 70 x 60 at (30, 20). Past the anchor the
// difference turns negative and kMinimumSize takes over, so the frame never flips over.
void CCropRect::resizeFromCorner(PointType type, QPointF p)
{
    QRectF candidate;
    switch (type) {
    case TopLeftPoint: {
        const QPointF a = handle(BottomRightPoint)->pos();
        const double w = std::max(kMinimumSize, a.x() - p.x());
        const double h = std::max(kMinimumSize, a.y() - p.y());
        candidate = QRectF(a.x() - w, a.y() - h, w, h);
        break;
    }
    case TopRightPoint: {
        const QPointF a = handle(BottomLeftPoint)->pos();
        const double w = std::max(kMinimumSize, p.x() - a.x());
        const double h = std::max(kMinimumSize, a.y() - p.y());
        candidate = QRectF(a.x(), a.y() - h, w, h);
        break;
    }
    case BottomLeftPoint: {
        const QPointF a = handle(TopRightPoint)->pos();
        const double w = std::max(kMinimumSize, a.x() - p.x());
        const double h = std::max(kMinimumSize, p.y() - a.y());
        candidate = QRectF(a.x() - w, a.y(), w, h);
        break;
    }
    default: {
        const QPointF a = handle(TopLeftPoint)->pos();
        candidate = QRectF(pos(), QSizeF(std::max(kMinimumSize, p.x() - a.x()), std::max(kMinimumSize, p.y() - a.y())));
        break;
    }
    }
    place(candidate);
}

// The meaning of p depends on the ratio: an offset for the calculator when it is positive, a scene
// position when the frame is free.
void CCropRect::resizeFromMiddle(PointType type, QPointF p, double ratio)
{
    const QRectF current = frame();
    if (ratio > 0) {
        const QRectF bounds = sceneBounds();
        switch (type) {
        case TopMiddlePoint:
            place(m_calculator.rectForTopMiddlePoint(current, bounds, ratio, p));
            return;
        case BottomMiddlePoint:
            place(m_calculator.rectForBottomMidlePoint(current, bounds, ratio, p));
            return;
        case LeftMiddlePoint:
            place(m_calculator.rectForLeftMiddlePoint(current, bounds, ratio, p));
            return;
        default:
            place(m_calculator.rectForRightMiddlePoint(current, bounds, ratio, p));
            return;
        }
    }
    // In a free frame only the dragged edge moves. It stops kMinimumSize short of the opposite
    // one, so width and height cannot reach zero or turn negative.
    QRectF candidate = current;
    switch (type) {
    case TopMiddlePoint:
        candidate.setTop(std::min(p.y(), current.bottom() - kMinimumSize));
        break;
    case BottomMiddlePoint:
        candidate.setBottom(std::max(p.y(), current.top() + kMinimumSize));
        break;
    case LeftMiddlePoint:
        candidate.setLeft(std::min(p.x(), current.right() - kMinimumSize));
        break;
    default:
        candidate.setRight(std::max(p.x(), current.left() + kMinimumSize));
        break;
    }
    place(candidate);
}

namespace {

// The frame's width over height differs from the ratio (a fixed one: -1 is free).
bool differsFromRatio(const QRectF& frame, double ratio, bool fuzzy)
{
    // A free frame has no ratio to miss, and one without height has none to compare.
    if (ratio < 0 || !(frame.height() > 0))
        return false;
    const double own = frame.width() / frame.height();
    // The fuzzy test is far stricter: a 150 x 100 frame against a ratio of 1.500001 differs for
    // it, but passes the absolute limit of 1e-5.
    return fuzzy ? !qFuzzyCompare(ratio, own) : std::abs(ratio - own) > 1e-5;
}

} // namespace

void CCropRect::updatedRectFromCorrection()
{
    const QRectF bounds = sceneBounds();
    if (!(bounds.width() > 0 && bounds.height() > 0))
        return;
    QRectF crop = m_owner ? m_owner->currentCrop() : QRectF();
    // A null crop stands for the default one and becomes the whole scene.
    if (!(crop.width() > 0 && crop.height() > 0))
        crop = QRectF(0, 0, 1, 1);
    // The polygon of the geometry before does not hold the new place back.
    m_ignoringPolygon = true;
    // Fractions become scene units: the crop (0.25, 0, 0.5, 1) on a 200 x 100 scene gives a 100 x
    // 100 frame at (50, 0). This bypasses place(), so the polygon has no say.
    setRect(0, 0, crop.width() * bounds.width(), crop.height() * bounds.height());
    setPos(crop.x() * bounds.width(), crop.y() * bounds.height());
    if (differsFromRatio(frame(), m_owner ? m_owner->getSceneAspectRatio() : -1, false))
        adjustRectToRatio(bounds);
    // Cleared only after adjustRectToRatio(), whose place() call would otherwise hold the frame to
    // the polygon.
    m_ignoringPolygon = false;
    updatedRectChildItems();
}

void CCropRect::updatedRectWhenSceneSizeIsChanged()
{
    const QRectF bounds = sceneBounds();
    // Without a picture the scene has no size: the frame waits where it is.
    // A scene that grows to hold its items grows again while the frame is
    // laid out: the frame does not chase it.
    if (!(bounds.width() > 0 && bounds.height() > 0) || m_followingScene)
        return;
    // Restores the flag on every way out, including the early return below.
    const QScopedValueRollback following(m_followingScene, true);
    if (!m_owner || !m_owner->keepsFrameOnSceneChange()) {
        updatedRectFromCorrection();
        return;
    }
    // Size comes before position: once the frame is no larger than the scene, the shift below
    // cannot push it past the left or top edge.
    if (rect().width() > bounds.width())
        place(QRectF(pos(), QSizeF(bounds.width(), rect().height())));
    if (rect().height() > bounds.height())
        place(QRectF(pos(), QSizeF(rect().width(), bounds.height())));
    QPointF p = pos();
    // In a scene 100 wide, a frame 40 wide at x 80 would end at 120, so it moves back to 60.
    if (p.x() + rect().width() > bounds.width())
        p.setX(bounds.width() - rect().width());
    if (p.y() + rect().height() > bounds.height())
        p.setY(bounds.height() - rect().height());
    place(QRectF(p, rect().size()));
    // m_owner is set from here on, because the branch above returns without one.
    if (differsFromRatio(frame(), m_owner->getSceneAspectRatio(), true))
        adjustRectToRatio(bounds);
    updatedRectChildItems();
}

void CCropRect::adjustRectToRatio(const QRectF& bounds)
{
    const double ratio = m_owner ? m_owner->getSceneAspectRatio() : -1;
    // Empty bounds stand for the scene's own rectangle. If that has no area either, the frame is
    // left alone.
    const QRectF area = bounds.isEmpty() ? sceneBounds() : bounds;
    if (!(area.width() > 0 && area.height() > 0))
        return;
    place(m_calculator.adjustedRect(frame(), area, ratio));
    updatedRectChildItems();
}
