// The list's slots for automated checks: they drive and read it by name
// through the meta-object system, with identifiers given as text.

#include "SnapshotView.h"

#include "SnapshotModel.h"

#include <QItemSelectionModel>

// Text that is no valid id parses to a null id, which leads to an invalid index just as an unknown
// snapshot does.
QModelIndex SnapshotView::rowOf(const QString& snapshotId) const
{
    const SnapshotModel* snapshots = snapshotModel();
    return snapshots ? snapshots->indexById(QUuid::fromString(snapshotId)) : QModelIndex();
}

QSize SnapshotView::rowSize(const QString& snapshotId, int role) const
{
    const QModelIndex row = rowOf(snapshotId);
    // An explicit 0 x 0, because a default QSize would report -1 for both sides.
    return row.isValid() ? row.data(role).toSize() : QSize(0, 0);
}

void SnapshotView::aatSelectSnapshot(const QString& snapshotId)
{
    // As the user's selection, so the step "Apply snapshot" is recorded.
    const QModelIndex row = rowOf(snapshotId);
    // An unknown id is dropped here, whereas selectSnapshot() would keep it waiting. Selecting the
    // row already selected changes nothing and records no step.
    if (row.isValid() && selectionModel())
        selectionModel()->select(row, QItemSelectionModel::ClearAndSelect);
}

void SnapshotView::aatRecallSnapshot(const QString& snapshotId)
{
    onRecallSnapshot(QUuid::fromString(snapshotId));
}

int SnapshotView::aatSnapshotCount() const
{
    const SnapshotModel* snapshots = snapshotModel();
    return snapshots ? snapshots->rowCount() : 0;
}

int SnapshotView::aatSnapshotBoxWidth(const QString& snapshotId) const
{
    // The whole item with frame and name strip: 194 for a lying picture, whose image width is 180.
    return rowSize(snapshotId, Qt::SizeHintRole).width();
}

int SnapshotView::aatSnapshotImageWidth(const QString& snapshotId) const
{
    return rowSize(snapshotId, SnapshotModel::ImageSizeRole).width();
}

int SnapshotView::aatSnapshotBoxHeight(const QString& snapshotId) const
{
    return rowSize(snapshotId, Qt::SizeHintRole).height();
}

int SnapshotView::aatSnapshotImageHeight(const QString& snapshotId) const
{
    return rowSize(snapshotId, SnapshotModel::ImageSizeRole).height();
}

QString SnapshotView::aatSnapshotIdByIndex(int index) const
{
    const SnapshotModel* snapshots = snapshotModel();
    if (!snapshots)
        return QString();
    // A negative or too large number gives an invalid index and so an empty text.
    const QModelIndex row = snapshots->index(index, 0);
    return row.isValid() ? row.data(SnapshotModel::IdRole).toUuid().toString() : QString();
}

void SnapshotView::aatDeleteSnapshot(const QString& snapshotId)
{
    // As the Delete key: the fixed snapshots stay.
    const QModelIndex row = rowOf(snapshotId);
    // For an unknown snapshot the data is empty and converts to no permissions at all.
    const auto menus = row.data(SnapshotModel::ContextMenuRole).value<SnapshotModel::ContextMenus>();
    if (row.isValid() && menus.testFlag(SnapshotModel::AllowDelete))
        onDeleteSnapshot(QUuid::fromString(snapshotId));
}

void SnapshotView::aatUpdateSnapshot(const QString& snapshotId)
{
    onUpdateSnapshot(QUuid::fromString(snapshotId));
}

bool SnapshotView::isSnapshotExists(const QString& snapshotId) const
{
    return rowOf(snapshotId).isValid();
}

QString SnapshotView::selectedSnapshot() const
{
    // Returns before selectedSnapshotId() can report a missing selection as an error. With a model
    // but no single selected row, the result is the text of a null id, not an empty text.
    if (!snapshotModel())
        return QString();
    return selectedSnapshotId().toString();
}
