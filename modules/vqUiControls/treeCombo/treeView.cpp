/*
 * Keeps a tree view as high as its visible rows need, up to a cap, and gives the popup container
 * the same height. Setting a model, opening a category and closing one all lead to
 * adjustOptimalSize(), which measures the rows reachable through expanded items. A press on a
 * category toggles it, and the queued onExpanded() then closes the one remembered in
 * m_expandedIndex.
 */
#include "treeView.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionViewItem>

#include <cmath>

CTreeView::CTreeView(QWidget* parent)
    : QTreeView(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setFrameStyle(0);
    setLineWidth(0);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Queued: the previous category is collapsed once the expansion is delivered.
    connect(this, &QTreeView::expanded, this, &CTreeView::onExpanded, Qt::QueuedConnection);
    connect(this, &QTreeView::collapsed, this, &CTreeView::adjustOptimalSize);
    header()->hide();
}

void CTreeView::setModel(QAbstractItemModel* model)
{
    QTreeView::setModel(model);
    setIndentation(10);
    adjustOptimalSize();
}

int CTreeView::cappedPopupHeight(int h, int n)
{
    if (h > kMaxPopupHeight && n > 0) {
        // For 30 rows in 660 pixels a row is 22 high; 240 / 22 rounds to 11 rows, so the result is
        // 242 + 2 = 244, slightly above the cap.
        const int rowHeight = qRound(double(h) / n);
        if (rowHeight > 0)
            h = rowHeight * qRound(double(kMaxPopupHeight) / rowHeight);
    }
    return h + 2;
}

void CTreeView::collectVisible(const QModelIndex& parent, QRect& area, int& count) const
{
    const QAbstractItemModel* itemModel = model();
    const int rows = itemModel->rowCount(parent);
    const int columns = itemModel->columnCount(parent);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const QModelIndex index = itemModel->index(row, column, parent);
            if (!index.isValid())
                continue;
            ++count;
            area = area.united(visualRect(index));
            if (isExpanded(index))
                collectVisible(index, area, count);
        }
    }
}

void CTreeView::adjustOptimalSize()
{
    if (!model())
        return;
    // Lay the rows out first, so that the rectangles are current.
    executeDelayedItemsLayout();
    QRect area;
    int count = 0;
    collectVisible(rootIndex(), area, count);
    // QRect::bottom() is the last row of pixels inside, hence the + 1: from 0 to 43 makes 44.
    const int height = cappedPopupHeight(area.isNull() ? 0 : area.bottom() - area.top() + 1, count);
    setFixedHeight(height);
    if (m_popupContainer)
        m_popupContainer->setFixedHeight(height);
    update();
}

void CTreeView::onExpanded(const QModelIndex& index)
{
    // The persistent index turns invalid if its row is removed, and reopening the same category
    // must not collapse it.
    if (m_expandedIndex.isValid() && m_expandedIndex != index) {
        const QModelIndex root = rootIndex();
        // As the slot is queued, the root may have moved into a category by now. From the top, the
        // earlier category is part of the view while it collapses; the root is then put back.
        setRootIndex(QModelIndex());
        collapse(m_expandedIndex);
        setRootIndex(root);
    }
    adjustOptimalSize();
    m_expandedIndex = index;
}

void CTreeView::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && model()->hasChildren(index)) {
        // The base class does not get this press, so the category is neither selected nor toggled
        // twice.
        setExpanded(index, !isExpanded(index));
        event->accept();
        return;
    }
    QTreeView::mousePressEvent(event);
}

void CTreeView::paintEvent(QPaintEvent* event)
{
    if (style()) {
        // The whole popup background is one item panel of the style sheet.
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        option.state = QStyle::State_Enabled | QStyle::State_Active | QStyle::State_Sibling;
        option.viewItemPosition = QStyleOptionViewItem::OnlyOne;
        option.rect = viewport()->rect();
        // Ends with this block, before the base class opens its own painter on the viewport to
        // draw the rows over the panel.
        QPainter painter(viewport());
        style()->drawPrimitive(QStyle::PE_PanelItemViewItem, &option, &painter, this);
    }
    QTreeView::paintEvent(event);
}
