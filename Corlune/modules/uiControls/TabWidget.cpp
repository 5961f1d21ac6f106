/*
 * Paints a tab bar by hand and installs it in a tab widget. Measuring and painting share one font
 * and one set of margins: tabSizeHint reserves the room that paintRect later takes away, and
 * paintEvent draws ground and name inside paintRect.
 */
#include "TabWidget.h"

#include <QFontMetrics>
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

namespace {

// Room between a tab's name and the edges of its ground, on each side.
constexpr int kNameMargin = 8;
// What a tab's ground gives up of its rectangle: the first tab's indent and
// the inset of a tab that is not the current one.
constexpr int kFirstIndent = 20;
constexpr int kOtherInset = 5;

} // namespace

QSize TabBar::tabSizeHint(int index) const
{
    const int fixedWidth = index == 0 ? 130 : 110;
    const int nameWidth = QFontMetrics(m_font).horizontalAdvance(tabText(index));
    // The inset is counted for the current tab too, so selecting a tab does not change its width.
    // A first tab with a name 100 wide needs 100 + 26 + 20 = 146 and outgrows 130.
    const int needed = nameWidth + 2 * (kNameMargin + kOtherInset) + (index == 0 ? kFirstIndent : 0);
    return QSize(qMax(fixedWidth, needed), 55);
}

QRect TabBar::paintRect(int index) const
{
    QRect r = tabRect(index);
    r.setTop(r.top() + 10);
    if (index == 0)
        r.setLeft(r.left() + kFirstIndent);
    // An ordinary 110 x 55 tab is 110 x 45 after the top cut and 100 x 34 after this inset.
    if (index != currentIndex())
        r.adjust(kOtherInset, kOtherInset, -kOtherInset, -6);
    return r;
}

void TabBar::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::transparent);
    for (int i = 0; i < count(); ++i) {
        const QRect r = paintRect(i);
        const bool current = i == currentIndex();
        // The previous round left the text colour in the pen, which would outline this ground.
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
    // QTabWidget wants its bar replaced before the first page is added, hence in the constructor.
    setTabBar(bar);
}
