#pragma once

// The film strip's outermost proxy: hides category headers without entries
// below them and shows the others as "name (count)".

#include <QSortFilterProxyModel>

class CategoryProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit CategoryProxyModel(QObject* parent);
    ~CategoryProxyModel() override;

    QVariant data(const QModelIndex& index, int role) const override;

    // The number of visible rows between the header `header` of this proxy
    // and the next visible header (or the end); 0 for a row that is no header.
    int getCategorySize(const QModelIndex& header) const;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
};
