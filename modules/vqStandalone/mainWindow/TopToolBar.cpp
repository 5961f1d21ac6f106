#include "TopToolBar.h"

#include <QPainter>

CTopToolBar::CTopToolBar(QWidget* parent)
    : QToolBar(parent)
    , m_grip(QStringLiteral(":/icons/toolBar/ellipse-horizontal.svg"))
{
}

QRect CTopToolBar::gripRect(int barWidth)
{
    return QRect((barWidth - kGripWidth) / 2, kGripTop, kGripWidth, kGripHeight);
}

void CTopToolBar::paintEvent(QPaintEvent* event)
{
    QToolBar::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The part above the bar's top edge is clipped by the widget itself.
    m_grip.paint(&painter, gripRect(width()), Qt::AlignCenter, QIcon::Normal, QIcon::Off);
}
