#pragma once

// Paints one mask row: layer icon, "Luminosity Mask #NN", the hide button
// (under the mouse, or always for a switched-off mask) and the opacity.

#include <QIcon>
#include <QStyledItemDelegate>

class LuminosityItemDelegate final : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit LuminosityItemDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // "Luminosity Mask #07" for id 7 (translated).
    static QString maskName(int id);

private:
    QIcon m_layerIcon;
    QIcon m_hideIcon;
};
