/*
 * Orders a browser model's rows and hides some of them, working from what the source answers for a
 * few roles. Changed source data passes through onSourceDataChanged, which merely starts a timer;
 * when that fires, invalidate runs filterAcceptsRow and lessThan over the rows again. A new sort
 * order goes around the timer and is stored in the settings before the rows move.
 */
#include "FileBrowserProxyModel.h"

#include "CompanionFiles.h"
#include "FileBrowserTypes.h"

#include <loggerSupport/qovLog.h>

#include <QDateTime>

#include <algorithm>

using namespace FileBrowser;

CFileBrowserProxyModel::CFileBrowserProxyModel(QObject* parent)
    : QSortFilterProxyModel(parent)
    , m_sortOrder(storedSortOrder())
{
    // The base class would otherwise sort and filter on each dataChanged, which the timer is there
    // to spare.
    setDynamicSortFilter(false);
    m_resortTimer.setSingleShot(true);
    m_resortTimer.setInterval(kResortDelayMs);
    connect(&m_resortTimer, &QTimer::timeout, this, &CFileBrowserProxyModel::invalidate);
}

void CFileBrowserProxyModel::setSourceModel(QAbstractItemModel* sourceModel)
{
    // Without this a model no longer shown would still start the timer through the lambda
    // connected below.
    if (QAbstractItemModel* old = this->sourceModel())
        disconnect(old, &QAbstractItemModel::dataChanged, this, nullptr);
    m_resortTimer.stop();
    QSortFilterProxyModel::setSourceModel(sourceModel);
    if (sourceModel)
        connect(
            sourceModel, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex&, const QModelIndex&, const QList<int>& roles) { onSourceDataChanged(roles); });
}

void CFileBrowserProxyModel::onSourceDataChanged(const QList<int>& roles)
{
    static const QList<int> kOrderRoles = {Qt::DisplayRole, Qt::EditRole,         FileFormatRole,
                                           ShootDateRole,   ModificationDateRole, HiddenCompanionRole};
    // By Qt's convention an empty list means that any role may have changed.
    const bool ordering =
        roles.isEmpty() || std::any_of(roles.begin(), roles.end(), [](int role) { return kOrderRoles.contains(role); });
    // A running timer is left alone: changes at 0, 40 and 90 ms give one sort at 100 ms, and a
    // steady stream cannot put it off for good.
    if (ordering && !m_resortTimer.isActive())
        m_resortTimer.start();
}

void CFileBrowserProxyModel::setSortOrder(int order)
{
    if (order == m_sortOrder)
        return;
    storeSortOrder(order);
    // lessThan reads the member, so it is set before invalidate.
    m_sortOrder = order;
    invalidate();
    emit sortOrderChanged();
}

int CFileBrowserProxyModel::typeRank(int format)
{
    switch (format) {
    case JpegFormat:
        return 0;
    case RawPlusJpegFormat:
        return 2;
    case TiffFormat:
        return 3;
    default:
        return 1;
    }
}

bool CFileBrowserProxyModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    // The direction is settled here; a descending order given to sort() would turn it round once
    // more.
    const bool ascending = m_sortOrder & Ascending;
    const auto byName = [&](bool up) {
        const int compared = QString::compare(left.data(Qt::DisplayRole).toString(),
                                              right.data(Qt::DisplayRole).toString(), Qt::CaseInsensitive);
        return up ? compared < 0 : compared > 0;
    };
    if (m_sortOrder & (ByShootDate | ByModificationDate)) {
        const int role = (m_sortOrder & ByShootDate) ? ShootDateRole : ModificationDateRole;
        const QDateTime a = left.data(role).toDateTime();
        const QDateTime b = right.data(role).toDateTime();
        if (a == b)
            return byName(true);
        return ascending ? a < b : b < a;
    }
    if (m_sortOrder & ByName)
        return byName(ascending);
    if (m_sortOrder & ByFileType) {
        const int a = left.data(FileFormatRole).toInt();
        const int b = right.data(FileFormatRole).toInt();
        if (a == b)
            return byName(true);
        return ascending ? typeRank(a) < typeRank(b) : typeRank(a) > typeRank(b);
    }
    ASSERT_X_RETURN_VALUE(false, "Bug!!!", false);
}

bool CFileBrowserProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const QModelIndex row = sourceModel()->index(sourceRow, 0, sourceParent);
    if (row.data(FileFormatRole).toInt() == JpegFormat && row.data(HiddenCompanionRole).toBool())
        return isJpegSeparated();
    return true;
}
