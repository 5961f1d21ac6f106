/*
 * Draws a table cell from the roles of CDropdownTableModel alone, without touching its items.
 * paint() tries swatch, icon and text in that order and stops at the first that reports a drawing;
 * the result also decides whether a hover frame may follow. A cell the model has no item for
 * yields empty variants, which read as false, so it is painted like an empty custom slot.
 */
#include "dropdownTableDelegate.h"

#include <colorTable/dropdownTableModel.h>

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace {

const QColor kEmptySlotColor(151, 151, 151);

} // namespace

CDropdownTableDelegate::CDropdownTableDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
    , m_hoverPen(QBrush(Qt::white), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin)
{
}

CDropdownTableDelegate::~CDropdownTableDelegate() = default;

void CDropdownTableDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    if (!painter)
        return;
    // The inset is taken from both sides, so a cell 24 pixels wide is painted 16 wide.
    const QRect rect = option.rect.adjusted(kCellInset, kCellInset, -kCellInset, -kCellInset);
    const bool drawn = paintColorCell(painter, rect, index) || paintIconCell(painter, rect, index)
                       || paintTextCell(painter, rect, index);
    // A disabled cell, such as the add-colour item while it is switched off, shows its icon but no
    // frame.
    if (drawn && index.data(CDropdownTableModel::EnabledRole).toBool()
        && option.state.testFlag(QStyle::State_MouseOver)) {
        painter->save();
        painter->setBrush(Qt::NoBrush);
        painter->setPen(m_hoverPen);
        painter->drawRect(rect);
        painter->restore();
    }
}

bool CDropdownTableDelegate::paintColorCell(QPainter* painter, const QRect& rect, const QModelIndex& index) const
{
    const bool placeholder = index.data(CDropdownTableModel::PlaceholderRole).toBool();
    if (!placeholder && index.data(CDropdownTableModel::IsColorRole).toBool()) {
        const QColor color = index.data(Qt::BackgroundRole).value<QColor>();
        // A valid record with a component out of range still gives an invalid QColor, and then no
        // swatch is drawn.
        if (!color.isValid())
            return false;
        painter->fillRect(rect, color);
        return true;
    }
    // Label cells have neither colour nor icon either; only the placeholder flag keeps the outline
    // off them.
    if (!placeholder && !index.data(CDropdownTableModel::HasIconRole).toBool()) {
        // An empty custom slot.
        painter->save();
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(kEmptySlotColor, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter->drawRect(rect);
        painter->restore();
    }
    // Returned after the outline too, so that an empty slot gets no hover frame.
    return false;
}

bool CDropdownTableDelegate::paintIconCell(QPainter* painter, const QRect& rect, const QModelIndex& index) const
{
    if (!index.data(CDropdownTableModel::HasIconRole).toBool())
        return false;
    const QIcon icon = index.data(CDropdownTableModel::IconRole).value<QIcon>();
    icon.paint(painter, rect, Qt::AlignCenter, QIcon::Normal, QIcon::Off);
    return true;
}

bool CDropdownTableDelegate::paintTextCell(QPainter* painter, const QRect& rect, const QModelIndex& index) const
{
    if (index.data(CDropdownTableModel::TextRole).toBool()) {
        const QVariant name = index.data(CDropdownTableModel::NameRole);
        // The bottom left corner is where the baseline starts, so descenders reach below the
        // rectangle.
        if (name.canConvert<QString>())
            painter->drawText(rect.bottomLeft(), name.toString());
    }
    // Label cells never get the hover frame.
    return false;
}

bool CDropdownTableDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                       const QModelIndex& index)
{
    if (event && event->type() == QEvent::ToolTip) {
        const QVariant toolTip = index.data(Qt::ToolTipRole);
        // There is no item at this index, so the event is reported as unhandled.
        if (!toolTip.canConvert<QString>())
            return false;
        // An empty text hides a tip that is showing.
        QToolTip::showText(event->globalPos(), toolTip.toString(), nullptr, QRect(), -1);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
