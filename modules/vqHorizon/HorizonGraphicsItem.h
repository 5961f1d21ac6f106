#pragma once

// The horizon line's items: its two handles and the line through them,
// drawn dashed across the whole picture.

#include <QGraphicsLineItem>
#include <QGraphicsRectItem>
#include <QIcon>
#include <QObject>
#include <QPen>

// A handle of the horizon line; it keeps its screen size and reports where
// the mouse drags it, the line moves it. Its picture shows whether the
// pointer is over it and whether it is pressed.
class HorizonLinePoint : public QObject, public QGraphicsRectItem
{
    Q_OBJECT

public:
    explicit HorizonLinePoint(QGraphicsItem* parent);

    QPointF normalizedPos() const { return m_normalizedPos; }
    void setNormalizedPos(QPointF normalised) { m_normalizedPos = normalised; }
    // Moves within the scene rectangle and keeps the fractions of it.
    void setPosClamped(QPointF position);
    void setPressed(bool pressed);
    void setHovered(bool hovered);
    bool isPressed() const { return m_pressed; }
    bool isHovered() const { return m_hovered; }
    void ungrabIfGrabber();
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

signals:
    void itemPosWillChanged(QPointF newPoint);
    void pointMovedManually();
    void previewed(bool bCtrlKeyPressed);

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    QPointF m_normalizedPos;
    QIcon m_icon;
    QIcon m_hoverIcon;
    QIcon m_pressedIcon;
    QPen m_pen;
    bool m_pressed = false;
    bool m_hovered = false;
};

class HorizonTrunkLine : public QGraphicsLineItem
{
public:
    HorizonTrunkLine(HorizonLinePoint* first, HorizonLinePoint* second, QGraphicsItem* parent);
    void updateLine();
    // Where the unbounded line through the handles meets the scene's border.
    QLineF getLineMaxPoints() const;
    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    HorizonLinePoint* m_first;
    HorizonLinePoint* m_second;
    // The scene's rectangle when the line last changed: a scene without a
    // rectangle of its own asks its items for theirs, so the line must not
    // ask the scene back.
    QRectF m_sceneBounds;
};
