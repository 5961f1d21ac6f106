/*
 * Holds the texts behind CLanguageTable and answers the model queries from them. setRows is the
 * one writer here: it swaps in all rows under a model reset, and text does the bounds check that
 * data relies on.
 */
#include "languageTable.h"

namespace QOV_ztnv7 {

bool CLanguageTable::setRows(const QList<QStringList>& rows)
{
    // All rows are checked before the reset begins, so a refusal changes nothing and text can
    // index four columns without a check of each row.
    for (const QStringList& row : rows) {
        if (row.size() != kColumnCount)
            return false;
    }
    beginResetModel();
    m_rows = rows;
    m_filled = true;
    endResetModel();
    return true;
}

QString CLanguageTable::text(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= kColumnCount)
        return QString();
    return m_rows.at(row).at(column);
}

int CLanguageTable::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int CLanguageTable::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_filled ? 0 : kColumnCount;
}

QVariant CLanguageTable::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    return text(index.row(), index.column());
}

Qt::ItemFlags CLanguageTable::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

} // namespace QOV_ztnv7

#include "moc_languageTable.cpp"
