/*
 * Paints the swatch in its current colour and joins a mouse press and the release after it into
 * one clicked() signal.
 */
#include "ColorPicker.h"

#include <QPainter>

CColorPicker::CColorPicker(QWidget* parent)
    : QWidget(parent)
{
}

void CColorPicker::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void CColorPicker::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.setBrush(QBrush(m_color, Qt::SolidPattern));
    painter.drawRect(rect());
}

void CColorPicker::mousePressEvent(QMouseEvent* /*event*/)
{
    m_pressed = true;
}

void CColorPicker::mouseReleaseEvent(QMouseEvent* /*event*/)
{
    // A release without a press before it is no click.
    if (!m_pressed)
        return;
    m_pressed = false;
    emit clicked();
}
