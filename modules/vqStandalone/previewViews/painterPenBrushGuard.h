#pragma once

#include <QBrush>
#include <QPainter>
#include <QPen>

// Restores a painter's pen and brush when it goes out of scope, so one painting
// step never leaks its pen or brush into the next.
class CPainterPenBrushGuard
{
public:
    explicit CPainterPenBrushGuard(QPainter* painter)
        : m_painter(painter)
        , m_pen(painter ? painter->pen() : QPen())
        , m_brush(painter ? painter->brush() : QBrush())
    {
    }
    ~CPainterPenBrushGuard()
    {
        if (m_painter) {
            m_painter->setPen(m_pen);
            m_painter->setBrush(m_brush);
        }
    }
    CPainterPenBrushGuard(const CPainterPenBrushGuard&) = delete;
    CPainterPenBrushGuard& operator=(const CPainterPenBrushGuard&) = delete;

private:
    QPainter* m_painter;
    QPen m_pen;
    QBrush m_brush;
};
