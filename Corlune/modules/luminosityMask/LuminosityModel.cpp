/*
 * Keeps the masks in one list and turns edits into model signals. Edits of a single value go
 * through setData, which stores it, sends the value's own signal where there is one, and then
 * dataChanged; new masks go through append, and a restored state replaces the list in one model
 * reset. The order of ids is the rule the rest leans on: new masks go to the end with an id above
 * the last, and fromMap sorts by id. Insertions, removals and resets each announce the state of
 * the limit.
 */
#include "LuminosityModel.h"

#include <loggerSupport/qovLog.h>

#include <QSize>

#include <algorithm>

namespace {

// Stores `value` in `field`; false when it was there already.
template <typename T>
bool store(T& field, const T& value)
{
    // Exact comparison, also for floats. It keeps a repeated value from sending signals and so
    // from being handled as a new change.
    if (field == value)
        return false;
    field = value;
    return true;
}

} // namespace

LuminosityModel::LuminosityModel(QObject* parent)
    : QAbstractListModel(parent)
{
    // After a reset too: an undo that restores 100 masks keeps Add disabled.
    auto announceLimit = [this] { emit maskLimitReached(isLimitReached()); };
    // Sent on each such change, not just when the limit is crossed: going from 99 masks to 100
    // sends true, from 100 to 99 sends false.
    connect(this, &QAbstractItemModel::rowsInserted, this, announceLimit);
    connect(this, &QAbstractItemModel::rowsRemoved, this, announceLimit);
    connect(this, &QAbstractItemModel::modelReset, this, announceLimit);
}

int LuminosityModel::rowCount(const QModelIndex&) const
{
    return int(m_items.size());
}

QVariant LuminosityModel::data(const QModelIndex& index, int role) const
{
    // A stale index can outlive its row, so the row is checked too. The overload taking a row ends
    // here as well: a row out of range becomes an invalid index and reads as an empty variant.
    if (!index.isValid() || !validRow(index.row()))
        return {};
    const LuminosityMaskItem& item = m_items[index.row()];
    switch (role) {
    case Qt::SizeHintRole:
        return QSize(361, 24);
    case MaskIdRole:
        return item.id;
    case MaskActiveRole:
        return item.active;
    case MaskInvertedRole:
        return item.inverted;
    case MaskOpacityRole:
        return item.opacity;
    case MaskRangeRole:
        return item.range.toVariant();
    case MaskContrastRole:
        return item.contrast;
    case MaskMicroContrastRole:
        return item.microContrast;
    case MaskExposureRole:
        return item.exposure;
    case MaskHighlightsRole:
        return item.highlights;
    case MaskMidtonesRole:
        return item.midtones;
    case MaskShadowsRole:
        return item.shadows;
    case MaskBlacksRole:
        return item.blacks;
    case MaskTemperatureRole:
        return item.temperature;
    case MaskTintRole:
        return item.tint;
    case MaskStrokesRole:
        return QVariant::fromValue(item.strokes);
    default:
        return {};
    }
}

bool LuminosityModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // The bounds rely on the order of the enum: MaskIdRole lies just below them, which makes the
    // id read-only. A new editable role belongs between the two, with a case of its own below.
    if (!index.isValid() || !validRow(index.row()) || role < MaskActiveRole || role > MaskStrokesRole)
        return false;
    const int row = index.row();
    LuminosityMaskItem& item = m_items[row];
    bool changed = false;
    switch (role) {
    case MaskActiveRole:
        if ((changed = store(item.active, value.toBool())))
            emit maskActivated(row, item.active);
        break;
    case MaskInvertedRole:
        if ((changed = store(item.inverted, value.toBool())))
            emit maskInverted(row, item.inverted);
        break;
    case MaskOpacityRole:
        if ((changed = store(item.opacity, value.toFloat())))
            emit opacityChanged(row, item.opacity);
        break;
    case MaskRangeRole:
        // A variant of the wrong shape arrives as four zeros and is stored as such.
        changed = store(item.range, TrapezoidPoints::fromVariant(value));
        break;
    case MaskContrastRole:
        if ((changed = store(item.contrast, value.toInt())))
            emit contrastChanged(row, item.contrast);
        break;
    case MaskMicroContrastRole:
        if ((changed = store(item.microContrast, value.toInt())))
            emit microContrastChanged(row, item.microContrast);
        break;
    case MaskExposureRole:
        changed = store(item.exposure, value.toFloat());
        break;
    case MaskHighlightsRole:
        changed = store(item.highlights, value.toFloat());
        break;
    case MaskMidtonesRole:
        changed = store(item.midtones, value.toFloat());
        break;
    case MaskShadowsRole:
        changed = store(item.shadows, value.toFloat());
        break;
    case MaskBlacksRole:
        changed = store(item.blacks, value.toFloat());
        break;
    case MaskTemperatureRole:
        changed = store(item.temperature, value.toFloat());
        break;
    case MaskTintRole:
        changed = store(item.tint, value.toFloat());
        break;
    case MaskStrokesRole:
        // Always replaced, never compared.
        item.strokes = value.canConvert<QList<BrushStroke>>() ? value.value<QList<BrushStroke>>()
                                                              : QList<BrushStroke>();
        changed = true;
        break;
    }
    // An unchanged value still returns true: the result says that the row and role were accepted,
    // not that something changed.
    if (changed)
        emit dataChanged(index, index);
    return true;
}

int LuminosityModel::nextId() const
{
    // With ids 1, 2, 3, deleting 2 makes the next id 4, but deleting 3 gives out 3 again: an id is
    // unique in the list, not over time.
    return m_items.isEmpty() ? 1 : m_items.last().id + 1;
}

QModelIndex LuminosityModel::append(LuminosityMaskItem item)
{
    const int row = int(m_items.size());
    // The row number is the size before the append. endInsertRows sends rowsInserted, so the list
    // must hold the new mask by then for the limit to be judged right.
    beginInsertRows(QModelIndex(), row, row);
    m_items.append(std::move(item));
    endInsertRows();
    return index(row, 0);
}

QModelIndex LuminosityModel::createNewItem()
{
    ASSERT_X_RETURN_VALUE(!isLimitReached(), "Luminosity masks limit reached", QModelIndex());
    LuminosityMaskItem item;
    item.id = nextId();
    return append(std::move(item));
}

QModelIndex LuminosityModel::duplicateItem(int row)
{
    ASSERT_X_RETURN_VALUE(!isLimitReached(), "Luminosity masks limit reached", QModelIndex());
    ASSERT_X_RETURN_VALUE(validRow(row), "no such mask", QModelIndex());
    LuminosityMaskItem copy = m_items[row];
    copy.active = true;
    copy.id = nextId();
    return append(std::move(copy));
}

std::optional<int> LuminosityModel::rowForId(int id) const
{
    for (int row = 0; row < m_items.size(); ++row) {
        if (m_items[row].id == id)
            return row;
    }
    return std::nullopt;
}

void LuminosityModel::removeItem(const QModelIndex& index)
{
    if (!index.isValid() || !validRow(index.row()))
        return;
    beginRemoveRows(QModelIndex(), index.row(), index.row());
    m_items.removeAt(index.row());
    endRemoveRows();
}

void LuminosityModel::invertItem(const QModelIndex& index)
{
    if (!index.isValid() || !validRow(index.row()))
        return;
    setData(index, !m_items[index.row()].inverted, MaskInvertedRole);
}

void LuminosityModel::resetItem(const QModelIndex& index)
{
    if (!index.isValid() || !validRow(index.row()))
        return;
    // Goes past setData: listeners get dataChanged alone, without opacityChanged, contrastChanged
    // and the like.
    m_items[index.row()].reset();
    emit dataChanged(index, index);
}

void LuminosityModel::addStroke(int row, BrushStroke stroke)
{
    if (!validRow(row))
        return;
    // The flip is stored with the stroke, so inverting the mask later leaves the stroke's type as
    // it is here.
    if (m_items[row].inverted)
        stroke.type = stroke.type == Add ? Erase : Add;
    m_items[row].strokes.append(std::move(stroke));
    emit dataChanged(index(row, 0), index(row, 0));
}

void LuminosityModel::clear()
{
    beginResetModel();
    m_items.clear();
    endResetModel();
    // Comes after modelReset, so the limit has already been announced.
    emit modelCleaned();
}

QVariantMap LuminosityModel::toMap() const
{
    QVariantMap map;
    for (const LuminosityMaskItem& item : m_items)
        map.insert(QString::number(item.id), item.toMap());
    return map;
}

void LuminosityModel::fromMap(const QVariantMap& map)
{
    QList<std::pair<int, QString>> ids;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        bool ok = false;
        const int id = it.key().toInt(&ok, 10);
        if (ok)
            ids.append({id, it.key()});
    }
    // The map orders its keys as text, so "10" comes before "2"; sorting the numbers gives 2, 10
    // and keeps nextId right.
    std::sort(ids.begin(), ids.end());
    beginResetModel();
    m_items.clear();
    for (const auto& [id, key] : std::as_const(ids)) {
        LuminosityMaskItem item;
        item.id = id;
        item.fromMap(map.value(key).toMap());
        m_items.append(std::move(item));
    }
    endResetModel();
}
