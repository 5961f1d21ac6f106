#pragma once

// One channel's anchors and curve in the editor's 256 x 256 area. It keeps
// the anchors ordered by x, confines every drag between the neighbours,
// draws the curve from the shared interpolator and reports changes.

#include "ToneCurvesAnchorItem.h"
#include "ToneCurvesTypes.h"

#include <QGraphicsRectItem>
#include <QObject>

#include <memory>

class IToneCurvesSplineInterpolator;

class CToneCurvesAreaLayer final : public QObject, public QGraphicsRectItem, public IToneCurvesAnchorMovingCallback
{
    Q_OBJECT

public:
    enum
    {
        Type = UserType + 255
    };

    // `activeChannel` is the scene's; the interpolator is shared by the four layers.
    CToneCurvesAreaLayer(ToneCurvesChannel channel, const int* activeChannel,
                         IToneCurvesSplineInterpolator* interpolator);
    ~CToneCurvesAreaLayer() override;

    int type() const override { return Type; }
    ToneCurvesChannel channel() const;

    // Replaces the anchors (no signals); fewer than two points are completed
    // with (0, 0) and (255, 255); at most 256 are kept.
    void setAnchors(const ToneCurvesPoints& points);
    // A new anchor at a scene position (as the draft of a press when asDraft);
    // null when the layer is full.
    CToneCurvesAnchorItem* addAnchor(const QPointF& scenePos, bool asDraft);
    // False for an index outside the anchors or an end anchor.
    bool removeAnchorAt(int index);
    // False when the index is outside or the anchor did not move.
    bool moveAnchor(int index, const QPointF& scenePos);

    int anchorsCount() const;
    int indexOf(const CToneCurvesAnchorItem* item) const;
    CToneCurvesAnchorItem* anchorAt(const QPointF& scenePos) const;
    CToneCurvesAnchorItem* draftAnchor() const;
    // Forgets the draft anchor without removing it and without signals: a
    // new point becomes permanent.
    void keepDraftAnchor();
    const ToneCurvesPoints& positions() const;
    bool isDefault() const;
    bool canInsertNewPoint(const QPointF& layerPos) const;
    // The rectangle a drag of `item` is confined to.
    QRectF activeArea(const CToneCurvesAnchorItem* item) const;

    void anchorIsMoving(CToneCurvesAnchorItem* item, QPointF& newPos) override;
    void anchorHasMoved(CToneCurvesAnchorItem* item, bool byUser) override;
    void anchorMovementFinished(CToneCurvesAnchorItem* item) override;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

signals:
    void userMoveAnchor(ToneCurvesChannel channel, int nPoint);
    void userHasMovedAnchor(ToneCurvesChannel channel, int nPoint);
    void discardDraftAnchor(ToneCurvesChannel channel);
    void displayAnchorInfo(ToneCurvesChannel channel, int nPoint, QPointF ptScenePos);

public slots:
    void showAnchors(bool bShow);
    // Back to the identity; false when already there.
    bool resetAnchors();
    void restoreDefaultPosOf1stMPoint();
    void restoreDefaultPosOfLastMPoint();
    void releaseDraftAnchor(bool bRemoveFromLayer = true);

private:
    void restoreEndAnchor(bool first);
    void insertAnchor(CToneCurvesAnchorItem* item);
    void anchorsChanged();

    class pimpl;
    std::unique_ptr<pimpl> m_d;
};
