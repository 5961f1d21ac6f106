#pragma once

// The small items of the crop frame: its drag handles and the shade outside it.

#include <QGraphicsRectItem>
#include <QObject>

enum PointType
{
    TopLeftPoint = 1,
    TopRightPoint = 2,
    BottomLeftPoint = 3,
    BottomRightPoint = 4,
    TopMiddlePoint = 5,
    BottomMiddlePoint = 6,
    LeftMiddlePoint = 7,
    RightMiddlePoint = 8,
    NonePoint = 9,
};

class CCropRect;

// A handle of the frame: an 8 x 8 pixel square that keeps its screen size at
// every zoom. A corner handle catches the mouse in a 16 x 16 pixel square; an
// edge handle along its whole edge between the corner squares, 16 pixels
// thick. Drags are reported as the offset from the handle to the mouse; the
// frame moves the handle.
class CCropPoint : public QObject, public QGraphicsRectItem
{
    Q_OBJECT

public:
    static constexpr double kSize = 8;
    static constexpr double kCatchSize = 16;

    CCropPoint(PointType type, CCropRect* frame);
    PointType pointType() const { return m_type; }
    // White with alpha 150 while the pointer is over the frame.
    void setHighlighted(bool highlighted);
    // The frame's size or zoom changed, and with it the edge handles' shape.
    void frameGeometryChanged() { prepareGeometryChange(); }

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

signals:
    void itemPosWillChanged(PointType type, QPointF offset, QPointF mousePos);
    void mousePress();
    void mouseRelease();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    QRectF catchRect() const;

    PointType m_type;
    CCropRect* m_frame;
    bool m_pressed = false;
};

// Darkens the scene outside the crop frame.
class CCropOverlayRect : public QObject, public QGraphicsItem
{
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)

public:
    CCropOverlayRect();

    QRectF boundingRect() const override { return m_sceneRect; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    int backgroundOpacity() const { return m_opacity; }
    QRectF cropRect() const { return m_cropRect; }

public slots:
    void setBackgroundOpacity(int opacity);
    void onCropRectChanged(const QRectF& rect);
    // An empty scene keeps the last valid rectangle.
    void onSceneRectChanged(const QRectF& rect);

private:
    QRectF m_sceneRect;
    QRectF m_cropRect;
    int m_opacity = 99;
};
