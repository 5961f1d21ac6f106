#pragma once

// Orders a browser model's rows by one criterion in either direction and
// hides the JPEG half of a raw and JPEG pair unless JPEGs are shown as files
// of their own ("separateJPEG"). The order is a bit set kept in the
// settings: criterion 1 shoot date, 2 modification date, 4 name, 8 file
// type (the lowest set bit counts), and 16 for ascending (else descending).
// Ties fall back to the name, ascending.
//
// A change of the data the rows are ordered or filtered by sorts and filters
// them again once for a whole burst of changes (kResortDelayMs after the
// first), not on each: thumbnails and shoot dates arrive by the thousand.
// Rows added or removed take their places at once.

#include <QSortFilterProxyModel>
#include <QTimer>

class CFileBrowserProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    enum SortOrderBits
    {
        ByShootDate = 1,
        ByModificationDate = 2,
        ByName = 4,
        ByFileType = 8,
        Ascending = 16,
        Descending = 32,
    };

    static constexpr int kResortDelayMs = 100;

    explicit CFileBrowserProxyModel(QObject* parent = nullptr);

    void setSourceModel(QAbstractItemModel* sourceModel) override;

    int sortOrder() const { return m_sortOrder; }
    // Stores the order in the settings and sorts again; nothing when equal.
    void setSortOrder(int order);

    // The type criterion's rank of a format code: JPEG, raw (and unknown),
    // raw with JPEG, TIFF.
    static int typeRank(int format);

signals:
    void sortOrderChanged();

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    void onSourceDataChanged(const QList<int>& roles);

    int m_sortOrder;
    QTimer m_resortTimer;
};
