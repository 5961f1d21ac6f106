/*
 * Stores the snapshot rows and answers the view's role queries from them, with one size and one
 * orientation shared by the whole list. init() puts the two fixed rows in place, and add() relies
 * on them because a new row borrows the first row's picture. Thumbnails come in a round trip:
 * add() and update() emit a request with the id, and onSnapshotCreated() stores the resulting
 * picture through setData(). Text edits also go through setData(), which records the undo step.
 * Rows are looked up by id, since a row number shifts when an earlier snapshot is deleted.
 */
#include "SnapshotModel.h"

#include <keys/processingIds.h>
#include <loggerSupport/qovLog.h>
#include <undo/CustomUndoCommands.h>
#include <undo/UndoController.h>

#include <QList>
#include <QSize>

namespace {

struct SnapshotItem
{
    QPixmap thumbnail;
    QString name;
    QUuid id;
    QString presetId;
};

// Picture and item sizes: an upright picture gets a 160 x 160 square, a lying
// or square one 180 x 130; the item adds the frame and the name strip.
constexpr int kUprightBase = 160;
// 130 * 25 / 18 is 180.56, which the conversion to int in updateSizes() cuts to the 180 of the
// lying format.
constexpr int kLyingBase = 130;
constexpr double kLyingRatio = 25.0 / 18.0;
constexpr int kItemExtraWidth = 14;
constexpr int kItemExtraHeight = 29;

} // namespace

struct SnapshotModel::pimpl
{
    QList<SnapshotItem> items;
    // Both sizes hold for the whole list. They are invalid only until the constructor's init()
    // call has computed them.
    QSize itemSizeHint{-1, -1};
    QSize imageSize{-1, -1};
    QPixmap defaultPixmap;
    ImageOrientation orientation;

    // Guards against an invalid index and against one kept from before the list became shorter.
    bool isRow(const QModelIndex& index) const { return index.isValid() && index.row() < items.size(); }
    // Linear search; -1 means unknown, and callers must test for it before using the result as a
    // row.
    int rowOf(const QUuid& id) const
    {
        for (int row = 0; row < items.size(); ++row) {
            if (items.at(row).id == id)
                return row;
        }
        return -1;
    }
};

const QUuid& SnapshotModel::noCorrectionId()
{
    return CorrectionToolIds::kNoCorrectionSnapshot;
}

const QUuid& SnapshotModel::autoCorrectedId()
{
    return CorrectionToolIds::kAutoCorrectionSnapshot;
}

SnapshotModel::SnapshotModel(QObject* parent, const QPixmap& defaultPixmap)
    : QAbstractListModel(parent)
    , m_d(std::make_unique<pimpl>())
{
    qRegisterMetaType<SnapshotModel::ContextMenus>("SnapshotModel::ContextMenus");
    m_d->defaultPixmap = defaultPixmap;
    // The null picture selects defaultPixmap, so that member has to be set first. From here on the
    // fixed rows exist, which add() and updateSizes() build on.
    init(QPixmap());
}

SnapshotModel::~SnapshotModel() = default;

int SnapshotModel::rowCount(const QModelIndex& /*parent*/) const
{
    return int(m_d->items.size());
}

QVariant SnapshotModel::data(const QModelIndex& index, int role) const
{
    if (!m_d->isRow(index))
        return {};
    const SnapshotItem& item = m_d->items.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return item.name;
    case Qt::DecorationRole:
        return item.thumbnail;
    case Qt::SizeHintRole:
        return m_d->itemSizeHint;
    // The view reads these flags for its menu and its Delete key, so the rule that fixed rows can
    // only be recalled is decided here.
    case ContextMenuRole: {
        const ContextMenus menus = index.row() < kFixedRows
                                       ? ContextMenus(AllowRecall)
                                       : ContextMenus(AllowRecall | AllowUpdate | AllowRename | AllowDelete);
        return QVariant::fromValue(menus);
    }
    case IdRole:
        return item.id;
    case ImageSizeRole:
        return m_d->imageSize;
    case OrientationRole:
        return m_d->orientation.value();
    default:
        return {};
    }
}

Qt::ItemFlags SnapshotModel::flags(const QModelIndex& index) const
{
    if (!m_d->isRow(index))
        return Qt::NoItemFlags;
    // Leaving out ItemIsEditable keeps the view from opening a name editor on a fixed row.
    if (index.row() < kFixedRows)
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    return QAbstractListModel::flags(index) | Qt::ItemIsEditable;
}

bool SnapshotModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!m_d->isRow(index) || role != Qt::EditRole)
        return false;
    SnapshotItem& item = m_d->items[index.row()];
    // Tested before the fixed-row check below, because fixed rows take new thumbnails but no new
    // names. The stored type is compared exactly, so a text never lands here.
    if (value.metaType() == QMetaType::fromType<QPixmap>()) {
        item.thumbnail = value.value<QPixmap>();
        emit dataChanged(index, index, {Qt::DecorationRole});
        return true;
    }
    if (index.row() < kFixedRows || !value.canConvert<QString>())
        return false;
    const QString newName = value.toString();
    if (newName.isEmpty())
        return false;
    // An unchanged name counts as success but sends no signal and leaves no empty step in the undo
    // history.
    if (newName == item.name)
        return true;

    // Copies, because the item's name is overwritten next and slots connected to dataChanged could
    // alter the list that the reference points into.
    const QString oldName = item.name;
    const QUuid id = item.id;
    item.name = newName;
    emit dataChanged(index, index, {Qt::DisplayRole});
    Singleton<CUndoController>::instance().pushUndoCommand(new CRenameSnapshotCommand(
        QStringLiteral("Rename snapshot %1 to %2").arg(oldName, newName), id, oldName, newName, this));
    emit snapshotRenamed(id, newName, oldName);
    return true;
}

void SnapshotModel::init(const QPixmap& pixmap)
{
    const QPixmap picture = pixmap.isNull() ? m_d->defaultPixmap : pixmap;
    // The reset and the insertion are announced separately, so views first see an empty list and
    // then two new rows. In the constructor the list is still empty and the reset is skipped.
    if (!m_d->items.isEmpty()) {
        beginResetModel();
        m_d->items.clear();
        endResetModel();
    }
    beginInsertRows(QModelIndex(), 0, kFixedRows - 1);
    m_d->items.append({picture, tr("No correction"), noCorrectionId(), QString()});
    m_d->items.append({picture, tr("Auto-corrected"), autoCorrectedId(), QString()});
    endInsertRows();
    // Must follow the insertion, as the sizes are measured on the first row's thumbnail.
    updateSizes(true);
}

void SnapshotModel::initOriented(const QPixmap& pixmap, ImageOrientation orientation)
{
    // Set before init(), whose updateSizes() call applies this orientation to the stored picture.
    m_d->orientation = orientation;
    if (orientation.value() == 1 || pixmap.isNull()) {
        init(pixmap);
        return;
    }
    // Storing the picture turned back lets a later rotation change only the orientation value and
    // leave the pixmaps alone.
    init(pixmap.transformed(orientation.inverted().toTransform(), Qt::FastTransformation));
}

QModelIndex SnapshotModel::add(const QString& name, const QString& presetId, const QUuid& id)
{
    ASSERT_X_RETURN_VALUE(!m_d->items.isEmpty(), "Model shouldn't be empty here! Call init() before!", QModelIndex());
    if (id.isNull())
        return QModelIndex();
    const int existing = m_d->rowOf(id);
    // A repeated id leaves the existing row's name and preset as they are and requests no new
    // thumbnail.
    if (existing >= 0)
        return index(existing, 0);
    const int row = rowCount();
    beginInsertRows(QModelIndex(), row, row);
    m_d->items.append({m_d->items.first().thumbnail, name, id, presetId});
    endInsertRows();
    // Emitted after endInsertRows(), so that a receiver answering at once through
    // onSnapshotCreated() finds the row.
    emit updateShapshotImage(id);
    return index(row, 0);
}

QString SnapshotModel::presetIdBySnapshotId(const QUuid& snapshotId) const
{
    const int row = m_d->rowOf(snapshotId);
    ASSERT_X_RETURN_VALUE(row >= 0, "foundIndex.isValid()", QString());
    return m_d->items.at(row).presetId;
}

QModelIndex SnapshotModel::indexById(const QUuid& id) const
{
    const int row = m_d->rowOf(id);
    return row >= 0 ? index(row, 0) : QModelIndex();
}

QModelIndex SnapshotModel::indexById(const QString& id) const
{
    // Malformed text parses to a null id, and add() never stores one.
    return indexById(QUuid::fromString(id));
}

QModelIndex SnapshotModel::indexByName(const QString& name, const QModelIndex* exclude) const
{
    for (int row = 0; row < m_d->items.size(); ++row) {
        // Lets a caller check a new name for duplicates without the renamed row matching itself.
        if (exclude && exclude->isValid() && exclude->row() == row)
            continue;
        if (m_d->items.at(row).name.compare(name, Qt::CaseInsensitive) == 0)
            return index(row, 0);
    }
    return QModelIndex();
}

QUuid SnapshotModel::snapshotId(const QModelIndex& index) const
{
    return m_d->isRow(index) ? m_d->items.at(index.row()).id : QUuid();
}

ImageOrientation SnapshotModel::orientation() const
{
    return m_d->orientation;
}

void SnapshotModel::renameSnapshot(const QUuid& snapshotId, const QString& name)
{
    setData(indexById(snapshotId), name, Qt::EditRole);
}

void SnapshotModel::setSnapshotPreset(const QUuid& snapshotId, const QString& presetId)
{
    update(snapshotId, presetId);
}

void SnapshotModel::setCurrentRotation(ImageOrientation orient)
{
    if (orient == m_d->orientation)
        return;
    emit layoutAboutToBeChanged();
    m_d->orientation = orient;
    // No notification here, because the layout signals around this call already cover the size
    // change.
    updateSizes(false);
    emit layoutChanged();
}

void SnapshotModel::onSnapshotCreated(const QUuid& snapshotId, const QPixmap& snapshot)
{
    // A null picture leaves the row's current thumbnail in place.
    if (snapshot.isNull())
        return;
    const QModelIndex found = indexById(snapshotId);
    ASSERT_X_RETURN(found.isValid(), "foundIndex.isValid()");
    setData(found, snapshot, Qt::EditRole);
}

void SnapshotModel::deleteBySnapshotId(const QUuid& snapshotId)
{
    const int row = m_d->rowOf(snapshotId);
    if (row <= 0)
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_d->items.removeAt(row);
    endRemoveRows();
}

void SnapshotModel::update(const QUuid& snapshotId, const QString& presetId)
{
    const int row = m_d->rowOf(snapshotId);
    ASSERT_X_RETURN(row >= 0, "foundIndex.isValid()");
    m_d->items[row].presetId = presetId;
    emit updateShapshotImage(snapshotId);
}

void SnapshotModel::onRenameSnapshot(const QUuid& snapshotId, const QString& /*oldName*/, const QString& newName)
{
    setData(indexById(snapshotId), newName, Qt::EditRole);
}

void SnapshotModel::updateSizes(bool notify)
{
    if (m_d->items.isEmpty())
        return;
    if (notify)
        emit layoutAboutToBeChanged();
    // The thumbnail is stored unrotated, so its rectangle is turned first: a 300 x 200 picture
    // under a quarter turn measures 200 x 300 and counts as upright.
    const QRect shown = m_d->orientation.toTransform().mapRect(m_d->items.first().thumbnail.rect());
    const bool upright = shown.width() < shown.height();
    const int base = upright ? kUprightBase : kLyingBase;
    const double ratio = upright ? 1.0 : kLyingRatio;
    const int width = int(base * ratio);
    m_d->imageSize = QSize(width, base);
    // Gives 174 x 189 for an upright picture and 194 x 159 for a lying one.
    m_d->itemSizeHint = QSize(width + kItemExtraWidth, base + kItemExtraHeight);
    if (notify)
        emit layoutChanged();
}
