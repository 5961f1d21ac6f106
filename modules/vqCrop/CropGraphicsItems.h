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

// A handle of the frame; it keeps its screen size at every zoom and reports
// drags as the offset from itself to the mouse.
class CCropPoint : public QObject, public QGraphicsRectItem
{
    Q_OBJECT

public:
    static constexpr double kSize = 10;

    explicit CCropPoint(PointType type);
    PointType pointType() const { return m_type; }

signals:
    void itemPosWillChanged(PointType type, QPointF offset, QPointF mousePos);
    void mousePress();
    void mouseRelease();

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    PointType m_type;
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
