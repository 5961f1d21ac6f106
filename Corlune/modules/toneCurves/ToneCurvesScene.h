#pragma once

// The curve editor's scene: 256 x 256 levels holding one layer per channel,
// one of them active. Mouse presses place, remove or restore the active
// channel's anchors; listeners connect to the scene's signals only.

#include "ToneCurvesTypes.h"

#include <QGraphicsScene>

#include <memory>

class CToneCurvesAreaLayer;

class ToneCurvesScene final : public QGraphicsScene
{
    Q_OBJECT

public:
    explicit ToneCurvesScene(QObject* parent = nullptr);
    ~ToneCurvesScene() override;

    int activeChannel() const;
    // Null for a value outside the channels.
    CToneCurvesAreaLayer* layer(int channel) const;
    // Activates without signals; false when the channel is already active
    // or unknown.
    bool setActiveChannel(ToneCurvesChannel channel);
    // Every layer to the identity and RGB active; true when anything changed.
    bool resetAll();
    bool resetChannel(ToneCurvesChannel channel);

signals:
    void channelActivated(ToneCurvesChannel channel);
    void userMoveAnchor(ToneCurvesChannel channel, int nPoint);
    void userHasMovedAnchor(ToneCurvesChannel channel, int nPoint);
    void beginAddNewPoint(ToneCurvesChannel channel);
    void endAddNewPoint(ToneCurvesChannel channel);
    void discardDraftAnchor(ToneCurvesChannel channel);
    void pointWasRemoved(ToneCurvesChannel channel);
    void displayAnchorInfo(ToneCurvesChannel channel, int nPoint, QPointF ptScenePos);
    void hideAnchorInfo(ToneCurvesChannel channel);

public slots:
    // Emits channelActivated when the active channel changed.
    bool activateChannel(ToneCurvesChannel channel);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void drawBackground(QPainter* painter, const QRectF& rect) override;

private:
    class pimpl;
    std::unique_ptr<pimpl> m_d;
};
