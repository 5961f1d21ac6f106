/*
 * Keeps one channel's anchors sorted by x and paints the curve through them. A move, dragged or
 * set by code, first has its target clamped by anchorIsMoving; anchorHasMoved then re-sorts the
 * list, drops the cached points and curve and emits the change, and the next paint computes the
 * curve again. Code that adds, removes or moves an anchor has to go through anchorsChanged(), or
 * stale points are returned and drawn. One anchor may be the draft, which is taken out again
 * unless keepDraftAnchor() makes it permanent.
 */
#include "ToneCurvesAreaLayer.h"

#include "ToneCurvesSplineInterpolator.h"

#include <loggerSupport/qovLog.h>

#include <QGraphicsScene>
#include <QPainter>
#include <QPen>
#include <QSignalBlocker>

#include <algorithm>
#include <array>

namespace {

const QRectF kArea(0, 0, 255, 255);

QPen curvePen(ToneCurvesChannel channel)
{
    QColor color;
    switch (channel) {
    case RGB:
        color = QColor("#999999");
        break;
    case Red:
        color = QColor(224, 62, 58);
        break;
    case Green:
        color = QColor(78, 220, 68);
        break;
    case Blue:
        color = QColor(64, 73, 224);
        break;
    }
    if (!color.isValid())
        return QPen();
    QPen pen(color, 2.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    // A cosmetic pen keeps its width of 2 pixels however the view is scaled.
    pen.setCosmetic(true);
    return pen;
}

double halfWidth(const CToneCurvesAnchorItem* item)
{
    // 8.5 for the 17-pixel picture; two anchors are kept apart by this much in x.
    return item->boundingRect().width() / 2.0;
}

} // namespace

class CToneCurvesAreaLayer::pimpl
{
public:
    ToneCurvesChannel channel = RGB;
    // Read anew whenever anchors are created, so they start visible only on the channel then
    // active; null makes them start hidden.
    const int* activeChannel = nullptr;
    IToneCurvesSplineInterpolator* interpolator = nullptr;
    QPen pen;
    QList<CToneCurvesAnchorItem*> anchors;
    CToneCurvesAnchorItem* draft = nullptr;
    // A cache filled by the const positions(); empty means it has to be rebuilt.
    mutable ToneCurvesPoints positions;
    std::array<QPointF, 256> curve{};
    int curveSize = 0;
    bool curveValid = false;
};

CToneCurvesAreaLayer::CToneCurvesAreaLayer(ToneCurvesChannel channel, const int* activeChannel,
                                           IToneCurvesSplineInterpolator* interpolator)
    : QGraphicsRectItem(kArea)
    , m_d(std::make_unique<pimpl>())
{
    m_d->channel = channel;
    m_d->activeChannel = activeChannel;
    m_d->interpolator = interpolator;
    m_d->pen = curvePen(channel);
    setPen(Qt::NoPen);
    setBrush(Qt::NoBrush);
    // The layer takes no presses itself; only its anchors do.
    setAcceptedMouseButtons(Qt::NoButton);
}

CToneCurvesAreaLayer::~CToneCurvesAreaLayer() = default;

ToneCurvesChannel CToneCurvesAreaLayer::channel() const
{
    return m_d->channel;
}

int CToneCurvesAreaLayer::anchorsCount() const
{
    return int(m_d->anchors.size());
}

int CToneCurvesAreaLayer::indexOf(const CToneCurvesAnchorItem* item) const
{
    return int(m_d->anchors.indexOf(item));
}

CToneCurvesAnchorItem* CToneCurvesAreaLayer::draftAnchor() const
{
    return m_d->draft;
}

void CToneCurvesAreaLayer::keepDraftAnchor()
{
    m_d->draft = nullptr;
}

void CToneCurvesAreaLayer::anchorsChanged()
{
    m_d->positions.clear();
    m_d->curveValid = false;
    update();
}

const ToneCurvesPoints& CToneCurvesAreaLayer::positions() const
{
    // The caller gets a reference to the cache, which the next anchorsChanged() empties; copy the
    // points to keep them across a change.
    if (m_d->positions.isEmpty()) {
        for (const CToneCurvesAnchorItem* item : m_d->anchors)
            m_d->positions.append(item->pos());
    }
    return m_d->positions;
}

bool CToneCurvesAreaLayer::isDefault() const
{
    // Compares the points, not the shape: an extra anchor lying exactly on the straight line
    // already makes the channel count as changed.
    return positions() == identityToneCurvePoints();
}

void CToneCurvesAreaLayer::insertAnchor(CToneCurvesAnchorItem* item)
{
    const double x = item->pos().x();
    // Finds the first anchor whose x is not smaller. With anchors at 0, 100 and 255, an item at
    // 180 goes to index 2, and one at exactly 100 goes to index 1, before its equal.
    const auto at = std::lower_bound(m_d->anchors.begin(), m_d->anchors.end(), x,
                                     [](const CToneCurvesAnchorItem* a, double v) { return a->pos().x() < v; });
    m_d->anchors.insert(at, item);
}

void CToneCurvesAreaLayer::setAnchors(const ToneCurvesPoints& points)
{
    {
        // Dropping the draft would emit discardDraftAnchor. The inner block ends the silence as
        // soon as the draft is gone.
        const QSignalBlocker blocker(this);
        releaseDraftAnchor(true);
    }
    for (CToneCurvesAnchorItem* item : std::as_const(m_d->anchors)) {
        if (item->scene())
            item->scene()->removeItem(item);
        delete item;
    }
    m_d->anchors.clear();
    // Clearing the caches before the new anchors exist is enough, because nothing below reads
    // positions() while the list is being filled.
    anchorsChanged();
    ToneCurvesPoints copy;
    for (const QPointF& p : points)
        insertToneCurvePoint(copy, p);
    if (copy.size() < 2) {
        insertToneCurvePoint(copy, QPointF(0, 0));
        insertToneCurvePoint(copy, QPointF(255, 255));
    }
    const bool visible = m_d->activeChannel && *m_d->activeChannel == m_d->channel;
    for (const QPointF& p : copy) {
        if (m_d->anchors.size() >= kMaxToneCurveAnchors)
            break;
        auto* item = new CToneCurvesAnchorItem(m_d->channel, this);
        // Set before the callback, so the given position is taken as it is, without clamping to
        // neighbours and without a move signal.
        item->setPos(mapFromScene(p));
        item->setVisible(visible);
        item->setCallback(this);
        m_d->anchors.append(item);
    }
}

CToneCurvesAnchorItem* CToneCurvesAreaLayer::addAnchor(const QPointF& scenePos, bool asDraft)
{
    // A draft still counts towards the limit, and a full layer is left untouched, its draft
    // included.
    if (m_d->anchors.size() >= kMaxToneCurveAnchors)
        return nullptr;
    // Keeps at most one draft per layer; this emits discardDraftAnchor if there was one.
    releaseDraftAnchor(true);
    auto* item = new CToneCurvesAnchorItem(m_d->channel, this);
    item->setPos(mapFromScene(scenePos));
    item->setCallback(this);
    insertAnchor(item);
    anchorsChanged();
    item->setVisible(m_d->activeChannel && *m_d->activeChannel == m_d->channel);
    if (asDraft)
        m_d->draft = item;
    return item;
}

bool CToneCurvesAreaLayer::removeAnchorAt(int index)
{
    // The first and last anchors stay, so the curve keeps both ends; with two anchors neither
    // index 0 nor 1 can be removed.
    if (index <= 0 || index >= m_d->anchors.size() - 1)
        return false;
    CToneCurvesAnchorItem* item = m_d->anchors.takeAt(index);
    // Cleared before the delete below, or the draft pointer would be left dangling.
    if (item == m_d->draft)
        m_d->draft = nullptr;
    if (item->scene())
        item->scene()->removeItem(item);
    delete item;
    anchorsChanged();
    return true;
}

bool CToneCurvesAreaLayer::moveAnchor(int index, const QPointF& scenePos)
{
    if (index < 0 || index >= m_d->anchors.size())
        return false;
    CToneCurvesAnchorItem* item = m_d->anchors[index];
    const QPointF before = item->pos();
    const QPointF target = mapFromScene(scenePos);
    if (target == before)
        return false;
    // Runs anchorIsMoving and anchorHasMoved before it returns, so the list may be re-sorted and
    // userMoveAnchor emitted by the next line.
    item->setPos(target);
    // Compares the position really reached: a target clamped back to the old place counts as no
    // move.
    return item->pos() != before;
}

void CToneCurvesAreaLayer::releaseDraftAnchor(bool bRemoveFromLayer)
{
    CToneCurvesAnchorItem* draft = m_d->draft;
    if (!draft)
        return;
    const int index = indexOf(draft);
    // A draft that has become an end anchor is not removed, only forgotten; discardDraftAnchor is
    // emitted in both cases.
    if (bRemoveFromLayer && index > 0 && index < m_d->anchors.size() - 1)
        removeAnchorAt(index);
    m_d->draft = nullptr;
    emit discardDraftAnchor(m_d->channel);
}

void CToneCurvesAreaLayer::showAnchors(bool bShow)
{
    for (CToneCurvesAnchorItem* item : std::as_const(m_d->anchors))
        item->setVisible(bShow);
}

bool CToneCurvesAreaLayer::resetAnchors()
{
    if (isDefault())
        return false;
    // Done here so that discardDraftAnchor is emitted; setAnchors() would drop the draft silently.
    releaseDraftAnchor(true);
    setAnchors({});
    return true;
}

void CToneCurvesAreaLayer::restoreDefaultPosOf1stMPoint()
{
    restoreEndAnchor(true);
}

void CToneCurvesAreaLayer::restoreDefaultPosOfLastMPoint()
{
    restoreEndAnchor(false);
}

void CToneCurvesAreaLayer::restoreEndAnchor(bool first)
{
    releaseDraftAnchor(true);
    if (m_d->anchors.isEmpty())
        return;
    const int index = first ? 0 : int(m_d->anchors.size()) - 1;
    if (moveAnchor(index, first ? QPointF(0, 0) : QPointF(255, 255))) {
        releaseDraftAnchor(true);
        // There is no mouse release in this path, so the end of the move is announced here;
        // nothing is emitted when the anchor was already in place.
        emit userHasMovedAnchor(m_d->channel, index);
    }
}

QRectF CToneCurvesAreaLayer::activeArea(const CToneCurvesAnchorItem* item) const
{
    // Starts from the full square and narrows only x. With neighbours at 100 and 200 the item may
    // move from 108.5 to 191.5, while y keeps 0 to 255. An end anchor is limited by its one
    // neighbour and the edge of the square.
    QRectF area = kArea;
    const int index = indexOf(item);
    const int count = anchorsCount();
    if (count < 2 || index < 0)
        return area;
    if (index > 0) {
        const CToneCurvesAnchorItem* prev = m_d->anchors[index - 1];
        area.setLeft(prev->pos().x() + halfWidth(prev));
    }
    if (index < count - 1) {
        const CToneCurvesAnchorItem* next = m_d->anchors[index + 1];
        area.setRight(next->pos().x() - halfWidth(next));
    }
    return area;
}

void CToneCurvesAreaLayer::anchorIsMoving(CToneCurvesAnchorItem* item, QPointF& newPos)
{
    if (item->parentItem() != this || newPos == item->pos())
        return;
    const QRectF area = activeArea(item);
    const bool inside = newPos.x() >= area.left() && newPos.x() <= area.right() && newPos.y() >= area.top()
                        && newPos.y() <= area.bottom();
    if (inside)
        return;
    // Neighbours closer than 17 give an area of negative width: at 100 and 110 its left is 108.5
    // and its right 101.5. The max() then makes both bounds 108.5, since std::clamp needs a lower
    // bound no greater than the upper.
    newPos.setX(std::clamp(newPos.x(), area.left(), std::max(area.left(), area.left() + area.width())));
    newPos.setY(std::clamp(newPos.y(), area.top(), area.top() + area.height()));
}

void CToneCurvesAreaLayer::anchorHasMoved(CToneCurvesAnchorItem* item, bool byUser)
{
    if (item->parentItem() != this)
        return;
    const int before = indexOf(item);
    if (before < 0)
        return; // still being created
    // Taken out and put back by its new x, so the order holds even if the item passed a neighbour;
    // its index is therefore looked up again below.
    m_d->anchors.removeAt(before);
    insertAnchor(item);
    anchorsChanged();
    const int index = indexOf(item);
    emit userMoveAnchor(m_d->channel, index);
    if (byUser)
        emit displayAnchorInfo(m_d->channel, index, item->scenePos());
}

void CToneCurvesAreaLayer::anchorMovementFinished(CToneCurvesAnchorItem* item)
{
    if (item->parentItem() != this)
        return;
    anchorsChanged();
    emit userHasMovedAnchor(m_d->channel, indexOf(item));
}

bool CToneCurvesAreaLayer::canInsertNewPoint(const QPointF& layerPos) const
{
    const int count = anchorsCount();
    if (count == 0)
        return true;
    for (int i = 1; i < count; ++i) {
        const CToneCurvesAnchorItem* prev = m_d->anchors[i - 1];
        const CToneCurvesAnchorItem* cur = m_d->anchors[i];
        ASSERT_X_CONTINUE(prev && cur, "anchor missing");
        // A point fits where it keeps half a handle from both neighbours. Between anchors at 0 and
        // 255 that is 8.5 to 246.5; a gap under 17 has no room, and x beyond the end anchors is
        // refused.
        if (layerPos.x() >= prev->pos().x() + halfWidth(prev) && layerPos.x() <= cur->pos().x() - halfWidth(cur))
            return true;
    }
    return false;
}

CToneCurvesAnchorItem* CToneCurvesAreaLayer::anchorAt(const QPointF& scenePos) const
{
    if (!scene())
        return nullptr;
    // Other channels' anchors lie in the same scene, hence the parent check. Qt lists only visible
    // items, so a layer with hidden anchors finds none. The identity transform measures a handle
    // as 17 scene units, whatever the view's scale.
    for (QGraphicsItem* item : scene()->items(scenePos, Qt::IntersectsItemShape, Qt::DescendingOrder, QTransform())) {
        if (item->type() == CToneCurvesAnchorItem::Type && item->parentItem() == this)
            return static_cast<CToneCurvesAnchorItem*>(item);
    }
    return nullptr;
}

void CToneCurvesAreaLayer::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    QGraphicsRectItem::paint(painter, option, widget);
    if (!m_d->curveValid) {
        const ToneCurvesPoints& points = positions();
        m_d->curveSize = 0;
        if (points.size() >= 2 && m_d->interpolator) {
            // The interpolator is shared with other layers, so it is loaded right before use and
            // its 256 values are copied; nothing may rely on what it holds afterwards.
            m_d->interpolator->setAnchors(points);
            for (int i = 0; i < 256; ++i)
                m_d->curve[std::size_t(i)] = QPointF(i, std::clamp(m_d->interpolator->valueAt(i), 0.0, 255.0));
            m_d->curveSize = 256;
        }
        // Set even when no curve could be made, so an empty result is not worked out again at
        // every paint.
        m_d->curveValid = true;
    }
    if (m_d->curveSize == 0)
        return;
    painter->save();
    const double half = m_d->pen.widthF() / 2.0;
    // Leaves room for the line's thickness at the edges: with a width of 2 the clip runs from -2.5
    // to 256.5 in y and from -1 to 256 in x.
    painter->setClipRect(boundingRect().adjusted(-1, -half - 1.5, 1, 1.5));
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(m_d->pen);
    painter->drawPolyline(m_d->curve.data(), m_d->curveSize);
    painter->restore();
}
