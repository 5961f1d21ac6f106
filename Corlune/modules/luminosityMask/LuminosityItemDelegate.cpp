/*
 * Draws a mask row in layers: the stock item first, then the fill, the icons, the name and the
 * opacity over it. What it shows comes from the model's id, active and opacity roles at the moment
 * of painting; between calls it keeps nothing but the two icons, loaded once in the constructor.
 * Where the icons' Disabled mode is used, it stands for a switched-off mask, not for a disabled
 * widget.
 */
#include "LuminosityItemDelegate.h"

#include "LuminosityModel.h"

#include <QCoreApplication>
#include <QPainter>

#include <algorithm>

LuminosityItemDelegate::LuminosityItemDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
    const QSize size(18, 18);
    m_layerIcon.addFile(QStringLiteral(":/icons/luminosity-mask-layer-icon-default.svg"), size, QIcon::Normal);
    m_layerIcon.addFile(QStringLiteral(":/icons/luminosity-mask-layer-icon-disabled.svg"), size, QIcon::Disabled);
    m_hideIcon.addFile(QStringLiteral(":/icons/mask-hide-default.svg"), size, QIcon::Normal);
    m_hideIcon.addFile(QStringLiteral(":/icons/mask-hide-hover.svg"), size, QIcon::Disabled);
}

QString LuminosityItemDelegate::maskName(int id)
{
    // Pads to two digits: 7 gives "07", 12 gives "12" and 100 gives "100".
    const QString number = id < 10 ? QStringLiteral("0%1").arg(id) : QString::number(id);
    return QCoreApplication::translate("LuminosityItemDelegate", "Luminosity Mask #%1").arg(number);
}

void LuminosityItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    painter->save();
    const bool active = index.data(LuminosityModel::MaskActiveRole).toBool();
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const QRect r = option.rect;
    // Opaque, so it covers the selection colour the base class has just drawn.
    if (selected)
        painter->fillRect(r, QColor("#572715"));
    QFont font = painter->font();
    font.setPixelSize(15);
    font.setFamily(QStringLiteral("Roboto-Regular"));
    painter->setFont(font);
    painter->setPen(QColor(selected ? "#ffffff" : (active ? "#999999" : "#404040")));
    m_layerIcon.paint(painter, QRect(r.left() + 9, r.top() + 4, 18, 18), Qt::AlignCenter,
                      !active && !selected ? QIcon::Disabled : QIcon::Normal, QIcon::Off);
    painter->drawText(QRect(r.left() + 37, r.top() + 1, 200, 19), Qt::AlignLeft | Qt::AlignVCenter,
                      maskName(index.data(LuminosityModel::MaskIdRole).toInt()));
    if (option.state.testFlag(QStyle::State_MouseOver) || !active) {
        m_hideIcon.paint(painter, QRect(r.right() - r.left() - 72, r.top() + 2, 20, 20), Qt::AlignCenter,
                         active ? QIcon::Normal : QIcon::Disabled, QIcon::Off);
    }
    // Cut off, not rounded: an opacity of 0.999 shows as 99%.
    const int percent = int(index.data(LuminosityModel::MaskOpacityRole).toFloat() * 100.f);
    const QString opacity = QStringLiteral("%1%").arg(percent);
    // The figure keeps its right edge; where the font is wider than the
    // box (a substitute for the design's font), the box grows to the left
    // rather than cutting off the first digit.
    QRect box(r.right() - r.left() - 46, r.top() - 1, 37, 20);
    // For a row 361 wide the box starts at 314 and ends at 350. A text 40 wide moves the left edge
    // to 350 + 1 - 40 = 311.
    box.setLeft(std::min(box.left(), box.right() + 1 - painter->fontMetrics().horizontalAdvance(opacity)));
    painter->drawText(box, Qt::AlignRight | Qt::AlignVCenter, opacity);
    painter->restore();
}
