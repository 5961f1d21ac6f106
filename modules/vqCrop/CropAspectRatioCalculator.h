#pragma once

#include <QPointF>
#include <QRectF>

// The geometry of a crop frame whose aspect ratio is fixed: where a dragged
// corner or edge may go, how a frame is fitted to a new ratio, and when a
// corner drag turns the frame between landscape and portrait. Scene
// coordinates, y down; the bounds start at (0, 0); ratio is width / height.
class CropAspectRatioCalculator
{
public:
    CropAspectRatioCalculator(double minimumWidth, double minimumHeight);

    // Edge drags: offset is the vector from the dragged edge's handle to the mouse.
    QRectF rectForTopMiddlePoint(const QRectF& current, const QRectF& bounds, double ratio, QPointF offset) const;
    QRectF rectForBottomMidlePoint(const QRectF& current, const QRectF& bounds, double ratio, QPointF offset) const;
    QRectF rectForLeftMiddlePoint(const QRectF& current, const QRectF& bounds, double ratio, QPointF offset) const;
    QRectF rectForRightMiddlePoint(const QRectF& current, const QRectF& bounds, double ratio, QPointF offset) const;

    // Corner drags: the new place of the dragged corner for the mouse
    // position; rotated is set when the frame turns (its ratio inverts).
    QPointF pointForTopLeftPoint(const QRectF& current, const QRectF& bounds, double ratio, QPointF mouse,
                                 bool& rotated) const;
    QPointF pointForTopRightPoint(const QRectF& current, const QRectF& bounds, double ratio, QPointF mouse,
                                  bool& rotated) const;
    QPointF pointForBottomRightPoint(const QRectF& current, const QRectF& bounds, double ratio, QPointF mouse,
                                     bool& rotated) const;
    QPointF pointForBottomLeftPoint(const QRectF& current, const QRectF& bounds, double ratio, QPointF mouse,
                                    bool& rotated) const;

    // The frame fitted to ratio, never larger than current, inside the
    // bounds; ratio -1 (free) keeps it.
    QRectF adjustedRect(const QRectF& current, const QRectF& bounds, double ratio) const;

    double minimalWidth(double ratio) const;
    double minimalHeight(double ratio) const;
    bool isRectValid(const QRectF& rect, double ratio, const QRectF& bounds) const;

private:
    enum class Corner
    {
        TopLeft,
        TopRight,
        BottomRight,
        BottomLeft,
    };

    QPointF cornerPoint(Corner corner, const QRectF& current, const QRectF& bounds, double ratio, QPointF mouse,
                        bool& rotated) const;
    // The turned frame's corner when the drag turns the frame, else (0, 0).
    QPointF turnedPoint(Corner corner, const QRectF& bounds, double ratio, const QRectF& current, QPointF mouse,
                        bool& rotated) const;
    QRectF moveInsideBounds(QRectF rect, const QRectF& bounds) const;

    double m_minimumWidth;
    double m_minimumHeight;
};
