#pragma once

// The films the time machine walks through, until the decades list exists:
// every film-model row tagged "TimeMachine" (ids in role 257), for the film
// proxy's decade filter.

#include <QSortFilterProxyModel>

class CTimeMachineFilms : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit CTimeMachineFilms(QObject* parent = nullptr);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
};
