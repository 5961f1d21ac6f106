/*
 * Builds one layer per channel and turns mouse presses into anchor changes on the active layer.
 * The layers read the active channel and the interpolator through pointers into the private data,
 * so that data must outlive them. A left press on free ground adds a draft anchor, which the left
 * release keeps; a right press removes an inner anchor or puts an end anchor back. The layers'
 * signals are passed on as the scene's own.
 */
#include "ToneCurvesScene.h"

#include "ToneCurvesAreaLayer.h"
#include "ToneCurvesSplineInterpolator.h"

#include <QGraphicsSceneMouseEvent>
#include <QMap>
#include <QPainter>

class ToneCurvesScene::pimpl
{
public:
    // Matches no channel, so the constructor's setActiveChannel(RGB) is not rejected as a repeat
    // and really sets up the layers.
    int activeChannel = -1;
    QMap<int, CToneCurvesAreaLayer*> layers;
    // Shared by all layers, yet it holds one anchor set at a time: its curve belongs to whichever
    // set was given last.
    ToneCurvesQovSplineInterpolator interpolator;
};

ToneCurvesScene::ToneCurvesScene(QObject* parent)
    : QGraphicsScene(parent)
    , m_d(std::make_unique<pimpl>())
{
    for (ToneCurvesChannel channel : kToneCurvesChannels) {
        auto* layer = new CToneCurvesAreaLayer(channel, &m_d->activeChannel, &m_d->interpolator);
        layer->setAnchors({});
        layer->setZValue(10 - channel);
        addItem(layer);
        m_d->layers.insert(channel, layer);
        connect(layer, &CToneCurvesAreaLayer::userMoveAnchor, this, &ToneCurvesScene::userMoveAnchor);
        connect(layer, &CToneCurvesAreaLayer::userHasMovedAnchor, this, &ToneCurvesScene::userHasMovedAnchor);
        connect(layer, &CToneCurvesAreaLayer::discardDraftAnchor, this, &ToneCurvesScene::discardDraftAnchor);
        connect(layer, &CToneCurvesAreaLayer::displayAnchorInfo, this, &ToneCurvesScene::displayAnchorInfo);
    }
    setActiveChannel(RGB);
    setSceneRect(0, 0, 255, 255);
}

ToneCurvesScene::~ToneCurvesScene()
{
    // The layers go before the private data they point into.
    clear();
}

int ToneCurvesScene::activeChannel() const
{
    return m_d->activeChannel;
}

CToneCurvesAreaLayer* ToneCurvesScene::layer(int channel) const
{
    return m_d->layers.value(channel, nullptr);
}

bool ToneCurvesScene::setActiveChannel(ToneCurvesChannel channel)
{
    if (channel == m_d->activeChannel || !layer(channel))
        return false;
    m_d->activeChannel = channel;
    // Runs over every layer, so the previous one loses its mouse buttons, anchors and raised
    // position in the same pass. An active channel of value 2 sits at 10 - 2 + 1000 = 1008 and
    // drops back to 8 when another takes over.
    for (CToneCurvesAreaLayer* each : std::as_const(m_d->layers)) {
        const bool active = each->channel() == channel;
        each->setAcceptedMouseButtons(active ? Qt::LeftButton | Qt::RightButton : Qt::NoButton);
        each->showAnchors(active);
        each->setZValue(10 - each->channel() + (active ? 1000 : 0));
    }
    return true;
}

bool ToneCurvesScene::activateChannel(ToneCurvesChannel channel)
{
    if (!setActiveChannel(channel))
        return false;
    emit channelActivated(channel);
    return true;
}

bool ToneCurvesScene::resetAll()
{
    bool changed = false;
    // The reset stands left of the || so that it still runs for the remaining layers once one has
    // reported a change.
    for (CToneCurvesAreaLayer* each : std::as_const(m_d->layers))
        changed = each->resetAnchors() || changed;
    return activateChannel(RGB) || changed;
}

bool ToneCurvesScene::resetChannel(ToneCurvesChannel channel)
{
    CToneCurvesAreaLayer* target = layer(channel);
    return target && target->resetAnchors();
}

void ToneCurvesScene::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    CToneCurvesAreaLayer* active = layer(m_d->activeChannel);
    if (active) {
        const ToneCurvesChannel channel = active->channel();
        const QPointF pos = event->scenePos();
        CToneCurvesAnchorItem* anchor = active->anchorAt(pos);
        if (!anchor) {
            const QPointF layerPos = active->mapFromScene(pos);
            // buttons() must hold the left button alone, so a press made while another button is
            // down adds nothing.
            if (event->button() == Qt::LeftButton && event->buttons() == Qt::LeftButton
                && active->rect().contains(layerPos) && active->canInsertNewPoint(layerPos)) {
                if (CToneCurvesAnchorItem* draft = active->addAnchor(pos, true)) {
                    event->accept();
                    emit beginAddNewPoint(channel);
                    emit displayAnchorInfo(channel, active->indexOf(draft), draft->scenePos());
                }
            }
        } else if (event->button() == Qt::RightButton && event->buttons() == Qt::RightButton) {
            const int index = active->indexOf(anchor);
            // The curve's two ends are restored, not removed: of four anchors, 0 and 3 go back to
            // their defaults while 1 and 2 can be deleted.
            if (index == 0) {
                active->restoreDefaultPosOf1stMPoint();
            } else if (index == active->anchorsCount() - 1) {
                active->restoreDefaultPosOfLastMPoint();
            } else {
                active->releaseDraftAnchor(true);
                // The index is looked up again in case releasing the draft shifted it; the signal
                // goes out only if the removal succeeded.
                if (active->removeAnchorAt(active->indexOf(anchor)))
                    emit pointWasRemoved(channel);
            }
            return; // the anchor may be gone: no default handling
        } else {
            emit displayAnchorInfo(channel, active->indexOf(anchor), anchor->scenePos());
        }
    }
    QGraphicsScene::mousePressEvent(event);
}

void ToneCurvesScene::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    CToneCurvesAreaLayer* active = layer(m_d->activeChannel);
    if (event->button() == Qt::LeftButton && active && active->draftAnchor()) {
        // The draft is settled before the signal, so listeners to endAddNewPoint run after the
        // anchor has been kept.
        active->keepDraftAnchor();
        emit endAddNewPoint(active->channel());
    }
    QGraphicsScene::mouseReleaseEvent(event);
}

void ToneCurvesScene::drawBackground(QPainter* painter, const QRectF& rect)
{
    QGraphicsScene::drawBackground(painter, rect);
    static const QBrush kFill(QColor("#1b1b1b"));
    static const QPen kDiagonal(QBrush(QColor("#2F2F2F")), 2.0, Qt::DotLine);
    // Width 0 makes a cosmetic pen: one pixel wide at whatever scale the view uses.
    static const QPen kGrid(QBrush(QColor("#262626")), 0.0, Qt::SolidLine);
    const QPen pen = painter->pen();
    const QBrush brush = painter->brush();
    const QRectF frame = sceneRect().adjusted(-1, -1.5, 1, 1.5);
    painter->fillRect(frame, kFill);
    painter->setPen(kDiagonal);
    painter->drawLine(QPointF(0, 0), QPointF(255, 255));
    painter->setPen(kGrid);
    for (int v : {64, 128, 192}) {
        painter->drawLine(QPointF(v, 0), QPointF(v, 255));
        painter->drawLine(QPointF(0, v), QPointF(255, v));
    }
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(frame);
    painter->setPen(pen);
    painter->setBrush(brush);
}
