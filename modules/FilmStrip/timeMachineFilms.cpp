/*
 * Passes only rows that carry no header marker and whose tags include TimeMachine; the marker test
 * comes first, so headers skip the tag lookup.
 */
#include "timeMachineFilms.h"

#include "filmRoles.h"

#include <vqPresets/filmTags.h>

CTimeMachineFilms::CTimeMachineFilms(QObject* parent)
    : QSortFilterProxyModel(parent)
{
}

bool CTimeMachineFilms::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const QModelIndex row = sourceModel()->index(sourceRow, 0, sourceParent);
    return !row.data(FilmRoles::kHeaderMarker).isValid()
           && FilmTags::contains(row.data(FilmRoles::kTags).toStringList(), FilmTags::TimeMachine);
}
