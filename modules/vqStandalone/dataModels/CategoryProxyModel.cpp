/*
 * Decides a header's visibility from the source row after it, and works out its count at each read
 * from the distance to the next visible header.
 */
#include "CategoryProxyModel.h"

#include "categoryRoles.h"

#include <loggerSupport/qovLog.h>

CategoryProxyModel::CategoryProxyModel(QObject* parent)
    : QSortFilterProxyModel(parent)
{
}

CategoryProxyModel::~CategoryProxyModel() = default;

int CategoryProxyModel::getCategorySize(const QModelIndex& header) const
{
    const QVariant nextValue = header.data(CategoryRoles::kNextHeader);
    ASSERT_X_RETURN_VALUE(nextValue.isValid(), "Given index is not a category header", 0);

    // Skip the headers this proxy hides.
    QModelIndex next = nextValue.toModelIndex();
    QModelIndex visibleNext;
    while (next.isValid()) {
        visibleNext = mapFromSource(next);
        if (visibleNext.isValid())
            break;
        // next is a source index, so this answer is one too, as mapFromSource() needs.
        next = next.data(CategoryRoles::kNextHeader).toModelIndex();
    }
    const int end = visibleNext.isValid() ? visibleNext.row() : rowCount();
    // Headers at rows 0 and 5 give 5 - 0 - 1 = 4 entries for the first.
    return end - header.row() - 1;
}

QVariant CategoryProxyModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !index.model())
        return {};
    if (role == Qt::DisplayRole && index.data(CategoryRoles::kHeaderMarker).isValid()) {
        // arg() fills the lowest-numbered marker, so %2 works alone. It applies to the literal
        // before the +, so percent signs in the name stay untouched.
        return index.data(CategoryRoles::kHeaderName).toString() + QStringLiteral(" (%2)").arg(getCategorySize(index));
    }
    return QSortFilterProxyModel::data(index, role);
}

bool CategoryProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const QAbstractItemModel* source = sourceModel();
    const QModelIndex row = source->index(sourceRow, 0, sourceParent);
    if (!row.data(CategoryRoles::kHeaderMarker).isValid())
        return true;
    if (sourceRow + 1 == source->rowCount())
        return false;
    return !source->index(sourceRow + 1, 0, sourceParent).data(CategoryRoles::kHeaderMarker).isValid();
}
