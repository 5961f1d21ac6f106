/*
 * Breaks the items into rows and derives the height from the width. Measuring and placing share
 * one walk in arrangeItems: heightForWidth runs it without moving anything, setGeometry runs it to
 * position the items, so both agree on where rows break. The layout owns its items until takeAt
 * hands them out.
 */
#include "flowLayout.h"

#include <QWidget>

CFlowLayout::CFlowLayout(int itemSpacing, int rowSpacing)
    : m_itemSpacing(itemSpacing)
    , m_rowSpacing(rowSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

CFlowLayout::~CFlowLayout()
{
    // takeAt returns null once the list is empty, which ends the loop. Deleting a widget's layout
    // item does not delete the widget.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void CFlowLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

QLayoutItem* CFlowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem* CFlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

int CFlowLayout::count() const
{
    return int(m_items.size());
}

Qt::Orientations CFlowLayout::expandingDirections() const
{
    return {};
}

bool CFlowLayout::hasHeightForWidth() const
{
    return true;
}

int CFlowLayout::heightForWidth(int width) const
{
    return arrangeItems(QRect(0, 0, width, 0), true);
}

void CFlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrangeItems(rect, false);
}

QSize CFlowLayout::sizeHint() const
{
    return minimumSize();
}

QSize CFlowLayout::minimumSize() const
{
    // The widest and the tallest item count, not a whole row: items of 80x20 and 50x30 give 80x30
    // plus the margins.
    QSize size(-1, -1);
    for (const QLayoutItem* item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

int CFlowLayout::itemSpacing() const
{
    return m_itemSpacing >= 0 ? m_itemSpacing : parentSpacing(QStyle::PM_LayoutHorizontalSpacing);
}

int CFlowLayout::rowSpacing() const
{
    return m_rowSpacing >= 0 ? m_rowSpacing : parentSpacing(QStyle::PM_LayoutVerticalSpacing);
}

int CFlowLayout::parentSpacing(QStyle::PixelMetric metric) const
{
    QObject* owner = parent();
    if (!owner)
        return -1;
    if (owner->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(owner);
        return widget->style()->pixelMetric(metric, nullptr, widget);
    }
    // A parent that is no widget is the layout this one is nested in.
    return static_cast<QLayout*>(owner)->spacing();
}

int CFlowLayout::arrangeItems(const QRect& rect, bool measureOnly) const
{
    const QMargins margins = contentsMargins();
    const QRect area = rect.marginsRemoved(margins);
    int x = area.left();
    int y = area.top();
    int rowHeight = 0;
    for (QLayoutItem* item : m_items) {
        int gapX = itemSpacing();
        int gapY = rowSpacing();
        // A spacing still at -1 was given neither by the constructor nor by the parent; the
        // style's gap between two push buttons is used instead.
        if (gapX == -1 || gapY == -1) {
            const QWidget* asked = item->widget() ? item->widget() : parentWidget();
            auto styleGap = [asked](Qt::Orientation orientation) {
                return asked ? asked->style()->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton,
                                                             orientation)
                             : 0;
            };
            if (gapX == -1)
                gapX = styleGap(Qt::Horizontal);
            if (gapY == -1)
                gapY = styleGap(Qt::Vertical);
        }
        const QSize hint = item->sizeHint();
        // A hidden widget's hint is empty: it takes no room.
        if (hint.width() < 1 || hint.height() < 1)
            continue;
        int next = x + hint.width() + gapX;
        // In an area 100 wide (right() is 99) with items 40 wide and gaps of 10, the items start
        // at 0 and 50; the third would end at 140 and moves to a new row. The rowHeight test keeps
        // an item wider than the area from leaving an empty row above it.
        if (next - gapX > area.right() && rowHeight > 0) {
            x = area.left();
            y = y + rowHeight + gapY;
            next = x + hint.width() + gapX;
            rowHeight = 0;
        }
        if (!measureOnly)
            item->setGeometry(QRect(QPoint(x, y), hint));
        x = next;
        rowHeight = std::max(rowHeight, hint.height());
    }
    // y already contains the top margin and the rect's own offset, so the offset is taken off and
    // only the bottom margin is added.
    return y + rowHeight - rect.top() + margins.bottom();
}
