/*
 * Draws a row of the decades list as two centred lines of text, taking the name and the film count
 * from the model's roles. The pens, fonts and brushes are made once per delegate and shared by all
 * paint calls. Selection takes precedence over hovering wherever the two differ.
 */
#include "decadeItemDelegate.h"

#include "timeMachineModel.h"

#include <QPainter>

struct DecadeItemDelegate::STools
{
    QPen namePen{QColor(151, 151, 151)};
    QPen brightPen{QColor(255, 255, 255)};
    QPen countPen{QColor(151, 151, 151, 127)};
    QPen countHoveredPen{QColor(255, 255, 255, 127)};
    QPen markerPen{QColor(212, 76, 0), 2};
    QFont nameFont{QStringLiteral("RobotoRegular"), 10};
    QFont countFont{QStringLiteral("RobotoRegular"), 8};
    QBrush hoveredBrush{QColor(0, 0, 0, 77)};
    QBrush selectedBrush{QColor(212, 76, 0, 25)};
};

DecadeItemDelegate::DecadeItemDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
    , m_tools(std::make_unique<STools>())
{
}

// Defined here because unique_ptr needs the complete STools to delete it, and the header only
// declares that type.
DecadeItemDelegate::~DecadeItemDelegate() = default;

// Only 1 takes the singular, so 0 gives "0 films". Whole phrases are translated, not a number with
// a word appended.
QString DecadeItemDelegate::filmCountText(int count)
{
    return (count == 1 ? tr("%1 film") : tr("%1 films")).arg(count);
}

void DecadeItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!index.isValid())
        return;
    const STools& tools = *m_tools;
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const bool hovered = option.state.testFlag(QStyle::State_MouseOver);
    // The gap stays unpainted, so neighbouring grounds do not touch. A 52 px row leaves 45 px, and
    // the halves below are 22 px each.
    const QRect row = option.rect.adjusted(0, kRowGap, 0, 0);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (selected || hovered)
        painter->fillRect(row, selected ? tools.selectedBrush : tools.hoveredBrush);

    const int half = row.height() / 2;
    const QRect upper(row.left(), row.top(), row.width(), half);
    const QRect lower(row.left(), row.top() + half, row.width(), half);

    painter->setFont(tools.nameFont);
    painter->setPen(selected || hovered ? tools.brightPen : tools.namePen);
    const QString name = index.data(TimeMachineRoles::kDecadeName).toString();
    // The name sits at the bottom of the upper half and the count at the top of the lower one, so
    // they meet in the middle. Text that is too wide ends in an ellipsis.
    painter->drawText(upper, Qt::AlignHCenter | Qt::AlignBottom,
                      QFontMetrics(tools.nameFont).elidedText(name, Qt::ElideRight, row.width()));

    painter->setFont(tools.countFont);
    painter->setPen(selected ? tools.brightPen : hovered ? tools.countHoveredPen : tools.countPen);
    const QString count = filmCountText(index.data(TimeMachineRoles::kDecadeFilmCount).toInt());
    painter->drawText(lower, Qt::AlignHCenter | Qt::AlignTop,
                      QFontMetrics(tools.countFont).elidedText(count, Qt::ElideRight, row.width()));

    if (selected) {
        painter->setPen(tools.markerPen);
        // A pen is centred on its line. Moving in by half its width of 2 keeps the whole bar
        // inside the row.
        const qreal x = row.left() + tools.markerPen.widthF() / 2;
        painter->drawLine(QPointF(x, row.top()), QPointF(x, row.bottom()));
    }
    // Gives the painter back without this row's pen, font and antialiasing, since the view uses it
    // for the next row too.
    painter->restore();
}

QSize DecadeItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return index.isValid() ? QSize(90, 52) : QStyledItemDelegate::sizeHint(option, index);
}
