#pragma once

// The selected mask over the picture: the engine's grey mask images tinted
// with one colour whose strength follows the mask (the mask is the alpha).
// Two layers: the low-resolution one covers the whole picture; a
// high-resolution one of a region, while it is valid, replaces it. The
// colouring is done once per mask image or colour; painting only scales the
// ready pixmaps. The owner sets the group's place, opacity and visibility.

#include <QColor>
#include <QGraphicsItemGroup>
#include <QImage>
#include <QObject>
#include <QPointF>
#include <QSize>

class QGraphicsPixmapItem;

class CMaskOverlayItem : public QObject, public QGraphicsItemGroup
{
    Q_OBJECT

public:
    CMaskOverlayItem();

    // `size`: the scene size the mask covers (the whole picture).
    void setLoResMask(const QImage& mask, const QSize& size);
    // `size` and `position`: the scene rectangle the region covers.
    void setHiResMask(const QImage& mask, const QSize& size, const QPointF& position);
    // Recolours both layers; the high-resolution layer's result.
    bool setColor(const QColor& color);
    QColor color() const { return m_color; }
    // Back to the low-resolution layer: the region no longer matches the view.
    void resetHiResMask();
    const QImage& hiResOverlayImage() const { return m_hiResOverlay; }

    bool recalculateLoResOverlay();
    bool recalculateHiResOverlay();

    QGraphicsPixmapItem* loResLayer() const { return m_loResLayer; }
    QGraphicsPixmapItem* hiResLayer() const { return m_hiResLayer; }

private:
    QGraphicsPixmapItem* m_loResLayer;
    QGraphicsPixmapItem* m_hiResLayer;
    QSize m_loResSize{-1, -1};
    QImage m_loResMask;
    QSize m_hiResSize{-1, -1};
    QPointF m_hiResPosition;
    QImage m_hiResMask;
    QImage m_hiResOverlay;
    QColor m_color{255, 0, 0};
};
