#pragma once

// The brush stroke being dragged, drawn over the picture under the cursor
// until the button is released: the path the brush has covered so far, as
// wide as the brush, in the overlay's colour (a light grey for the eraser).
// The engine renders the stroke into the mask only once it ends; this shows
// the user where it goes meanwhile. Scene units are full-size picture pixels.

#include <QGraphicsObject>
#include <QPainterPath>
#include <QPen>

// A QGraphicsObject so that its owner can hold it by a guarded pointer
// (the scene deletes its items with the picture); it adds no signals.
class CLiveStrokeItem : public QGraphicsObject
{
public:
    // `widthScene`: the brush's diameter in scene units; `color` with its alpha.
    CLiveStrokeItem(const QPointF& start, double widthScene, const QColor& color);

    void addPoint(const QPointF& scenePos);
    const QPainterPath& path() const { return m_path; }
    const QPen& pen() const { return m_pen; }

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QPainterPath m_path;
    QPen m_pen;
};
