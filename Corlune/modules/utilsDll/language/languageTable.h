#pragma once

// The languages on offer as a read-only item model for the preferences'
// combo box: one row a language, four text columns (CLanguageManager::Column).
// A table of its own because the foundation links Qt Core only, which has no
// ready item model. Main thread only.

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

namespace QOV_ztnv7 {

class CLanguageTable final : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int kColumnCount = 4;

    using QAbstractTableModel::QAbstractTableModel;

    // Replaces the rows; each holds kColumnCount texts. False, leaving the
    // table as it was, when a row has another count.
    bool setRows(const QList<QStringList>& rows);
    // Whether setRows has filled the table (with no row, too).
    bool isFilled() const { return m_filled; }
    // The cell's text; empty outside the table.
    QString text(int row, int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // kColumnCount once filled, 0 before.
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QList<QStringList> m_rows;
    bool m_filled = false;
};

} // namespace QOV_ztnv7
