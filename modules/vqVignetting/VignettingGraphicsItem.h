#pragma once

#include <QGraphicsPixmapItem>
#include <QObject>

// The pin of a vignetting centre: dragged within the scene rectangle, it
// keeps its screen size and reports where it was dropped as a fraction of
// the scene.
class VignettingGraphicsItem : public QObject, public QGraphicsPixmapItem
{
    Q_OBJECT

public:
    explicit VignettingGraphicsItem(QGraphicsItem* parent = nullptr);

    // Places the pin at fractions of the scene; an empty scene keeps it.
    void setNormalizedPos(QPointF normalised);
    QPointF normalizedPos() const { return m_normalizedPos; }

signals:
    void propChanged(QPointF prop);
    void dbClicked();

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;

private:
    QPointF m_normalizedPos;
    QPointF m_lastScenePos;
    bool m_wasOutside = false;
};
