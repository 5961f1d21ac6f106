#pragma once

#include "StyledGraphicsView.h"

#include <QImage>
#include <QList>
#include <QPointF>

#include <optional>

namespace DrawingArea::detail {
// The stamp centres of a move from `from` to `to`, `spacing` apart (in the
// Manhattan sense): none when the move is not longer than the spacing, the
// end point alone up to twice the spacing, else the points along the way
// ending on `to`.
QList<QPoint> buildPath(QPoint from, QPoint to, double spacing);
// The stamp spacing of a stamp `stampWidth` wide: a twentieth, 1 to 100.
double stampSpacing(int stampWidth);
} // namespace DrawingArea::detail

// The single preview view, with a mask overlay the user paints into or
// erases from with a brush stamp, so a stroke shows at once while the engine
// renders the real mask. Every stamp of a stroke combines with the mask as it
// was when the stroke began, so stamps of one stroke do not build up.
class DrawingAreaGraphicsView : public CStyledGraphicsView
{
    Q_OBJECT
public:
    // 0 paints (adds to the mask), any other value erases.
    using BrushType = int;

    explicit DrawingAreaGraphicsView(QWidget* parent = nullptr);
    ~DrawingAreaGraphicsView() override;

    // The mask of the visible part of the picture; null hides the overlay.
    void setDrawingImage(const QImage& image);
    // Only the stamp's alpha is used.
    void setStamp(const QImage& stamp, BrushType type);
    void setColor(const QColor& color);
    void setOpacity(double opacity);
    void setDrawingEnabled(bool on);
    // Paints one stamp centred there (viewport coordinates); the stamp's
    // rectangle, or a null rectangle when nothing could be painted.
    QRect paintSingleStamp(const QPoint& centre);

    const QImage& drawingImage() const { return m_image; }
    QRect drawingRect() const { return m_rect; }
    bool isStroking() const { return m_lastPos.has_value(); }

signals:
    void pathCompleted(QList<QPointF> path);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QList<QPointF> m_path;
    QImage m_original;
    QImage m_image;
    QImage m_stamp;
    QRect m_rect;
    std::optional<QPoint> m_lastPos;
    double m_opacity = 1.0;
    bool m_bDrawingEnabled = false;
    BrushType m_brushType = 0;
    QRgb m_color = 0xFFFF0000;
};
