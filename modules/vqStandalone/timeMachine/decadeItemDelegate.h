#pragma once

// Paints one decade of the decades list: its name above, its number of films
// below, a faint ground when hovered or selected and an orange bar at the
// left edge of the selected one. Every row is 90 x 52 with a 7 px gap above.

#include <QStyledItemDelegate>

#include <memory>

class DecadeItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit DecadeItemDelegate(QObject* parent = nullptr);
    ~DecadeItemDelegate() override;

    static constexpr int kRowGap = 7;
    static QString filmCountText(int count);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    struct STools;
    std::unique_ptr<STools> m_tools;
};
