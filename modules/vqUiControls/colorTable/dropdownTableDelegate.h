#pragma once

#include <QPen>
#include <QStyledItemDelegate>

// Paints the cells of the toning colour table: a solid swatch, an icon or
// the label text, a grey outline for an empty custom slot and a white frame
// under the pointer; shows each cell's tool tip.
class CDropdownTableDelegate : public QStyledItemDelegate
{
public:
    explicit CDropdownTableDelegate(QObject* parent = nullptr);
    ~CDropdownTableDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // Inset of the painted cell inside the view's cell rectangle.
    static constexpr int kCellInset = 4;

private:
    // Each returns true when it drew something that may get the hover frame.
    bool paintColorCell(QPainter* painter, const QRect& rect, const QModelIndex& index) const;
    bool paintIconCell(QPainter* painter, const QRect& rect, const QModelIndex& index) const;
    bool paintTextCell(QPainter* painter, const QRect& rect, const QModelIndex& index) const;

    QPen m_hoverPen;
};
