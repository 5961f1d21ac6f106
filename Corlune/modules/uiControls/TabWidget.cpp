#include "TabWidget.h"

#include <QPaintEvent>
#include <QPainter>

TabBar::TabBar(QWidget* parent)
    : QTabBar(parent)
    , m_font(QStringLiteral("OpenSansLight"), 16)
    , m_currentTabColor(QStringLiteral("#232323"))
    , m_tabColor(QStringLiteral("#1f1f1f"))
    , m_currentTabBorderColor(QStringLiteral("#3b3b3b"))
    , m_currentTextColor(QStringLiteral("#FFFFFF"))
    , m_textColor(QStringLiteral("#999999"))
{
}

QSize TabBar::tabSizeHint(int index) const
{
    return QSize(index == 0 ? 130 : 110, 55);
}

void TabBar::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::transparent);
    for (int i = 0; i < count(); ++i) {
        QRect r = tabRect(i);
        r.setTop(r.top() + 10);
        if (i == 0)
            r.setLeft(r.left() + 20);
        const bool current = i == currentIndex();
        if (!current)
            r.adjust(5, 5, -5, -6);
        painter.setPen(Qt::transparent);
        painter.setBrush(current ? m_currentTabColor : m_tabColor);
        painter.drawRect(r);
        if (current) {
            painter.setPen(m_currentTabBorderColor);
            painter.drawLine(r.topLeft(), r.topRight());
            painter.drawLine(r.topLeft(), r.bottomLeft());
            painter.drawLine(r.topRight(), r.bottomRight());
        }
        painter.setFont(m_font);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(current ? m_currentTextColor : m_textColor);
        painter.drawText(r, Qt::AlignCenter, tabText(i));
    }
    event->accept();
}

TabWidget::TabWidget(QWidget* parent)
    : QTabWidget(parent)
{
    auto* bar = new TabBar(this);
    bar->setDrawBase(false);
    setTabBar(bar);
}
