/*
 * Paints the frame's edges and inner lines by mapping each line through the painter's transform,
 * then drawing it with that transform removed. setHighlighted() swaps the stored pen of an edge,
 * while focus is read from the frame at paint time and wins over that pen.
 */
#include "CropFrameLines.h"

#include <QGraphicsItemGroup>
#include <QPainter>

const QColor COuterLine::kAccent(163, 63, 18);

namespace {

// Draws the item's line in device pixels with each pen in turn.
void drawInDevicePixels(QPainter* painter, const QLineF& line, std::initializer_list<QPen> pens)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    // Taken before the reset: read afterwards it would be the identity, and the line would land at
    // its raw item coordinates.
    const QTransform transform = painter->transform();
    painter->resetTransform();
    const QLineF mapped = transform.map(line);
    for (const QPen& pen : pens) {
        painter->setPen(pen);
        painter->drawLine(mapped);
    }
    painter->restore();
}

QPen solidPen(const QColor& color)
{
    return QPen(QBrush(color, Qt::SolidPattern), 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

} // namespace

CLine::CLine()
{
    setZValue(502);
    setAcceptedMouseButtons(Qt::NoButton);
}

void CLine::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    // Pens paint in list order, so the black one must come first or it would cover the dashes.
    drawInDevicePixels(painter, line(), {m_backgroundPen, pen()});
}

COuterLine::COuterLine(QGraphicsItemGroup* group, QGraphicsItem* frame)
    : m_frame(frame)
{
    setZValue(502);
    // The line lies above the frame, so it must let presses through to it.
    setAcceptedMouseButtons(Qt::NoButton);
    if (group)
        group->addToGroup(this);
    m_normalPen = QPen(QBrush(Qt::white, Qt::SolidPattern), 1.0, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin);
    m_normalPen.setDashPattern({5, 5});
    setPen(m_normalPen);
    setVisible(true);
}

void COuterLine::setHighlighted(bool highlighted)
{
    setPen(highlighted ? solidPen(kAccent) : m_normalPen);
}

void COuterLine::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const bool focused = m_frame && m_frame->hasFocus();
    drawInDevicePixels(painter, line(), {focused ? solidPen(kAccent) : pen()});
}
