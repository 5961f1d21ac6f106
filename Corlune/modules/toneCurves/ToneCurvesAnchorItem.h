#pragma once

// A draggable anchor of one tone-curve channel. Its layer (the callback)
// confines and follows its moves.

#include "ToneCurvesTypes.h"

#include <QGraphicsPixmapItem>
#include <QPixmap>

class CToneCurvesAnchorItem;

class IToneCurvesAnchorMovingCallback
{
public:
    // May change the proposed position.
    virtual void anchorIsMoving(CToneCurvesAnchorItem* item, QPointF& newPos) = 0;
    // byUser: a left press on the item is in progress.
    virtual void anchorHasMoved(CToneCurvesAnchorItem* item, bool byUser) = 0;
    // The user released the item away from where it was pressed.
    virtual void anchorMovementFinished(CToneCurvesAnchorItem* item) = 0;

protected:
    ~IToneCurvesAnchorMovingCallback() = default;
};

class CToneCurvesAnchorItem final : public QGraphicsPixmapItem
{
public:
    enum
    {
        Type = UserType + 254
    };

    CToneCurvesAnchorItem(ToneCurvesChannel channel, QGraphicsItem* parent);

    int type() const override { return Type; }
    void setCallback(IToneCurvesAnchorMovingCallback* callback) { m_callback = callback; }
    bool isPressed() const { return m_pressPos != kNoPress; }

    // The anchor picture of a channel, normal or pressed (17 x 17 pixels);
    // null for an unknown channel.
    static QPixmap anchorPixmap(ToneCurvesChannel channel, bool pressed);
    // No press recorded.
    static constexpr QPointF kNoPress{-510, -510};

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    void showPixmap(const QPixmap& pixmap);

    QPixmap m_normal;
    QPixmap m_pressed;
    IToneCurvesAnchorMovingCallback* m_callback = nullptr;
    QPointF m_pressPos = kNoPress;
};
