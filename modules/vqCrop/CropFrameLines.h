#pragma once

// The lines of the crop frame. Both draw in device pixels, so they keep one
// pixel and their dash lengths at every zoom.

#include <QGraphicsLineItem>
#include <QPen>

class QGraphicsItemGroup;

// A rule-of-thirds line: the frame's dashed pen over a solid black line, so
// the dashes show on light and dark pictures alike.
class CLine : public QGraphicsLineItem
{
public:
    CLine();
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QPen m_backgroundPen{Qt::black};
};

// An edge of the frame: white 5-on, 5-off dashes at rest; a solid line of the
// accent colour while the pointer is over the frame or the frame has focus.
class COuterLine : public QGraphicsLineItem
{
public:
    static const QColor kAccent;

    COuterLine(QGraphicsItemGroup* group, QGraphicsItem* frame);
    void setHighlighted(bool highlighted);
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QGraphicsItem* m_frame;
    QPen m_normalPen;
};
