/*
 * Draws a label's text turned by 270 degrees and swaps width and height in both size hints, so
 * that layouts reserve a tall, narrow area.
 */
#include "verticalLabel.h"

#include <QPainter>

CVerticalLabel::CVerticalLabel(QWidget* parent)
    : QLabel(parent, Qt::WindowFlags())
{
}

CVerticalLabel::CVerticalLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent, Qt::WindowFlags())
{
}

CVerticalLabel::~CVerticalLabel() = default;

void CVerticalLabel::setLeftMargin(int margin)
{
    m_leftMargin = margin;
}

void CVerticalLabel::setTopMargin(int margin)
{
    m_topMargin = margin;
}

QSize CVerticalLabel::sizeHint() const
{
    return QLabel::sizeHint().transposed();
}

QSize CVerticalLabel::minimumSizeHint() const
{
    return QLabel::minimumSizeHint().transposed();
}

void CVerticalLabel::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.rotate(270.0);
    // After the rotation x runs upwards and y to the right: with height 200 and left margin 10, x
    // = -190 lands 10 pixels above the bottom edge.
    painter.drawText(QPointF(m_leftMargin - height(), font().pixelSize() + m_topMargin), text());
}
