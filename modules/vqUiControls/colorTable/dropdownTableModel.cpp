/*
 * Resolves table cells to two icon items owned by each model and to three item lists shared by the
 * whole process, and edits those lists. Reading, editing and flags go through item(), while the
 * navigation methods compute cells from list positions. The custom list holds filled and empty
 * slots: adding fills an empty one and deleting appends one, so its length stays, whereas
 * insertCustomColorItemAt() makes it longer. Signals come only from the model that was called, and
 * the static list methods emit none, so other views of the shared lists must be repainted by the
 * callers.
 */
#include "dropdownTableModel.h"

#include <colorTable/abstractColorDataProvider.h>

#include <loggerSupport/qovLog.h>

#include <QCoreApplication>
#include <QPixmap>

#include <algorithm>

namespace {

// The context must match the one in the translation files; with another one the lookup finds
// nothing and the source text is shown.
QString translated(const char* text)
{
    return QCoreApplication::translate("CColorComboBox", text);
}

} // namespace

// The pointer to the cell size is kept, not the size, so the QSize must outlive the model. An icon
// alone makes a ColorItem enabled, which suits the no-toning item but not the add-colour item, so
// the latter is switched off by hand.
CDropdownTableModel::CDropdownTableModel(const QSize* cellSize, QObject* parent)
    : QAbstractTableModel(parent)
    , m_cellSize(cellSize)
    , m_noToningItem(ColorData(), QString(), translated("No toning"),
                     QIcon(QStringLiteral(":/icons/settingsPanel/none.svg")))
    , m_addColorItem(ColorData(), QString(), QString(), QIcon(QStringLiteral(":/icons/settingsPanel/add-color.svg")))
{
    // Enabled by the combo box once a provider gives a colour to add.
    m_addColorItem.isEnabled = false;
}

CDropdownTableModel::~CDropdownTableModel() = default;

ColorItemList& CDropdownTableModel::defaultColorItems()
{
    // Created on the first call, so the list does not depend on the order in which static objects
    // are initialised.
    static ColorItemList items;
    return items;
}

ColorItemList& CDropdownTableModel::labelRowItems()
{
    static ColorItemList items;
    return items;
}

ColorItemList& CDropdownTableModel::customColorItems()
{
    static ColorItemList items;
    return items;
}

int CDropdownTableModel::rowCount(const QModelIndex& parent) const
{
    // Cells of a table have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : m_rowCount;
}

int CDropdownTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_columnCount;
}

int CDropdownTableModel::customPosition(const QModelIndex& index) const
{
    // Counts cells from the start of the first custom row: with 7 columns, row 3, column 2 is 2 +
    // (3 - 2) * 7 = 9.
    return index.column() + (index.row() - kFirstCustomRow) * m_columnCount;
}

int CDropdownTableModel::customColorIndex(const QModelIndex& index) const
{
    // Position 0 belongs to the add-colour item, which is not in the list, so position 9 is list
    // index 8.
    return customPosition(index) - 1;
}

const ColorItem* CDropdownTableModel::item(const QModelIndex& index) const
{
    // An invalid index has a null model and is turned away here as well.
    if (index.model() != this || index.row() < 0 || index.column() < 0)
        return nullptr;
    const int row = index.row();
    const int column = index.column();
    auto fromList = [](const ColorItemList& list, int at) -> const ColorItem* {
        // A cell past the end of its list has no item, which is normal while a list is shorter
        // than its rows.
        return at >= 0 && at < list.size() ? list.at(at).get() : nullptr;
    };
    // Column 0 is taken by the no-toning item, so column 3 shows built-in colour 2 of the list.
    if (row == 0)
        return column == 0 ? &m_noToningItem : fromList(defaultColorItems(), column - 1);
    if (row == 1)
        return fromList(labelRowItems(), column);
    if (row <= 4) {
        if (row == kFirstCustomRow && column == 0)
            return &m_addColorItem;
        return fromList(customColorItems(), customColorIndex(index));
    }
    return nullptr;
}

ColorItem* CDropdownTableModel::mutableItem(const QModelIndex& index)
{
    // The cast is sound because this method is non-const and the items are not const objects. An
    // edit to a list item changes what all models show.
    return const_cast<ColorItem*>(item(index));
}

ColorData CDropdownTableModel::itemColorData(const QModelIndex& index) const
{
    const ColorItem* shown = item(index);
    return shown ? shown->color : ColorData();
}

QVariant CDropdownTableModel::data(const QModelIndex& index, int role) const
{
    const ColorItem* shown = item(index);
    if (!shown)
        return {};
    const bool hasIcon = !shown->icon.isNull();
    switch (role) {
    case Qt::DecorationRole: {
        if (hasIcon)
            return shown->icon;
        QPixmap swatch(m_cellSize ? *m_cellSize : QSize());
        // A valid provider colour takes precedence over the item's own. Without a usable cell size
        // the pixmap is null, and filling it does nothing.
        const ColorData fromProvider = providerColorData();
        swatch.fill(fromProvider.isValid() ? fromProvider.toQColor() : shown->color.toQColor());
        return swatch;
    }
    case Qt::ToolTipRole:
        // Empty slots do store a numbered tip, but it is shown only once they hold a colour.
        return hasIcon || shown->color.isValid() ? shown->toolTip : QString();
    case Qt::BackgroundRole:
        return shown->color.toQColor();
    case NameRole:
        return shown->name;
    case HasNameRole:
        return !shown->name.isEmpty();
    case EnabledRole:
        return shown->isEnabled;
    case ColorDataRole:
        return QVariant::fromValue(shown->color);
    case HasIconRole:
        return hasIcon;
    case IconRole:
        return shown->icon;
    // An icon wins over a colour, so at most one of IsColorRole and HasIconRole is true.
    case IsColorRole:
        return shown->color.isValid() && !hasIcon;
    case PlaceholderRole:
        return shown->isPlaceholder;
    case TextRole:
        return shown->isText;
    default:
        return {};
    }
}

bool CDropdownTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    ColorItem* shown = mutableItem(index);
    if (!shown)
        return QAbstractTableModel::setData(index, value, role);
    switch (role) {
    case Qt::ToolTipRole: {
        const QString text = value.toString();
        // An unchanged tip leaves the switch for the base class, whose setData() returns false;
        // false thus also means that nothing had to change.
        if (text == shown->toolTip)
            break;
        shown->toolTip = text;
        emit dataChanged(index, index, {Qt::ToolTipRole});
        return true;
    }
    case NameRole: {
        const QString text = value.toString();
        if (text.isEmpty())
            break;
        shown->name = text;
        emit dataChanged(index, index, {NameRole});
        return true;
    }
    case ColorDataRole:
        // A value that holds no ColorData converts to a default, invalid one, which empties and
        // disables the slot.
        shown->color = value.value<ColorData>();
        shown->isEnabled = shown->color.isValid();
        emit dataChanged(index, index, {Qt::BackgroundRole});
        return true;
    default:
        break;
    }
    return QAbstractTableModel::setData(index, value, role);
}

Qt::ItemFlags CDropdownTableModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags result = QAbstractTableModel::flags(index);
    const ColorItem* shown = item(index);
    // Labels, placeholders and empty slots have neither colour nor icon and cannot be selected.
    // The enabled flag plays no part here, so a disabled add-colour item stays selectable.
    if (!shown || (!shown->color.isValid() && shown->icon.isNull()))
        result &= ~Qt::ItemIsSelectable;
    return result;
}

QModelIndex CDropdownTableModel::indexAtPosition(int position) const
{
    return index(position / m_columnCount, position % m_columnCount);
}

QModelIndex CDropdownTableModel::indexAtCustomPosition(int position) const
{
    // Inverse of customPosition(): with 7 columns, position 9 gives row 9 / 7 + 2 = 3, column 2. A
    // position past the last row gives an invalid index.
    return index(position / m_columnCount + kFirstCustomRow, position % m_columnCount);
}

QModelIndex CDropdownTableModel::firstColorItem() const
{
    return index(0, 0);
}

QModelIndex CDropdownTableModel::lastColorItem() const
{
    const ColorItemList& custom = customColorItems();
    // Searches backwards, custom colours before built-in ones, since empty slots may follow the
    // last filled one. List index i is shown at position i + 1, or at column i + 1 in row 0; with
    // no colour at all the no-toning cell remains.
    for (int i = int(custom.size()) - 1; i >= 0; --i) {
        if (custom.at(i)->color.isValid())
            return indexAtCustomPosition(i + 1);
    }
    const ColorItemList& builtIn = defaultColorItems();
    for (int i = int(builtIn.size()) - 1; i >= 0; --i) {
        if (builtIn.at(i)->color.isValid())
            return index(0, i + 1);
    }
    return index(0, 0);
}

QModelIndex CDropdownTableModel::nextColorItem(const QModelIndex& current) const
{
    ASSERT_X_RETURN_VALUE(current.isValid(), "Invalid selected index", QModelIndex());
    const int row = current.row();
    if (row == 0) {
        // Built-in colour i sits in column i + 1, so the last one is in the column equal to the
        // count.
        if (current.column() < defaultColorCount())
            return index(0, current.column() + 1);
        // The add-colour item is skipped on the way from the built-in colours.
        if (!customColorItems().isEmpty())
            return indexAtCustomPosition(1);
    } else if (row >= kFirstCustomRow && row <= 4) {
        const int position = customPosition(current);
        // The position of a slot is also the list index of the one after it. With 5 slots,
        // position 4 leads to 5, and position 5 has no successor. Empty slots are not skipped.
        if (position < customColorItems().size())
            return indexAtCustomPosition(position + 1);
    }
    LOG_E("Wrong row: " << row);
    return {};
}

QModelIndex CDropdownTableModel::prevColorItem(const QModelIndex& current) const
{
    ASSERT_X_RETURN_VALUE(current.isValid(), "Wrong currentIndex", QModelIndex());
    const int row = current.row();
    if (row == 0) {
        if (defaultColorCount() != 0 && current.column() != 0)
            return index(0, current.column() - 1);
    } else if (row >= kFirstCustomRow && row <= 4) {
        const int listIndex = customColorIndex(current);
        // The list index of a slot equals the position before it: position 5 has list index 4 and
        // leads to position 4.
        if (listIndex > 0 && listIndex < customColorItems().size())
            return indexAtCustomPosition(listIndex);
        // From the first custom colour or the add-colour item back to the built-in colours.
        return index(0, defaultColorCount());
    }
    LOG_E("Wrong row: " << row);
    return {};
}

void CDropdownTableModel::setColumnCount(int columns)
{
    // The count is a divisor in the position methods and must be above zero. Changing it moves
    // custom colours to other cells: position 7 is row 3, column 0 with 7 columns, but row 2,
    // column 7 with 8. The label row is not refilled.
    if (columns == m_columnCount)
        return;
    emit layoutAboutToBeChanged();
    m_columnCount = columns;
    emit layoutChanged();
}

void CDropdownTableModel::setColorDataProvider(std::shared_ptr<AbstractColorDataProvider> provider)
{
    // The model connects to no signal of the provider but asks it for the colour when a decoration
    // is requested, so a repaint on change is up to others.
    m_colorDataProvider = std::move(provider);
}

ColorData CDropdownTableModel::providerColorData() const
{
    return m_colorDataProvider ? m_colorDataProvider->colorData() : ColorData();
}

void CDropdownTableModel::setAddColorItemEnabled(bool enabled)
{
    m_addColorItem.isEnabled = enabled;
    const QModelIndex addColorIndex = index(kFirstCustomRow, 0);
    // The add-colour item belongs to this model alone, so other models keep their own state.
    emit dataChanged(addColorIndex, addColorIndex, {Qt::DecorationRole});
}

void CDropdownTableModel::setFreeSpaceAvailable(bool available)
{
    const QString toolTip = available ? QString() : translated("No more available space");
    // Stored before the enabling call, so that its dataChanged() finds both the tip and the state
    // in place.
    m_addColorItem.toolTip = toolTip;
    setAddColorItemEnabled(available);
}

int CDropdownTableModel::addCustomColor(const ColorData& color)
{
    const ColorItemList& custom = customColorItems();
    // Takes the first gap: with list indexes 0 and 1 filled, the colour goes to list index 2 and
    // position 3 is returned.
    const auto empty = std::find_if(custom.cbegin(), custom.cend(),
                                    [](const ColorItemPtr& slot) { return !slot->color.isValid(); });
    if (empty == custom.cend())
        return -1;
    const int listIndex = int(empty - custom.cbegin());
    const int position = listIndex + 1;
    const QModelIndex cell = indexAtCustomPosition(position);
    if (cell.isValid()) {
        setData(cell, QVariant::fromValue(color), ColorDataRole);
        setData(cell, ColorItem::customToolTip(position, color), Qt::ToolTipRole);
    } else {
        // A slot past the shown cells (the list grew by an undone delete).
        ColorItem& slot = **empty;
        // There is no cell to signal for, so the same three fields are written directly.
        slot.color = color;
        slot.isEnabled = color.isValid();
        slot.toolTip = ColorItem::customToolTip(position, color);
    }
    // If the first empty slot was the last one, the slots before it are all filled and a valid
    // colour has used up the space.
    if (listIndex == custom.size() - 1)
        setFreeSpaceAvailable(false);
    return position;
}

bool CDropdownTableModel::isCustomColorIndex(const QModelIndex& index) const
{
    // IsColorRole is false for the add-colour item and for empty slots, so a true result also
    // means a list index of at least 0.
    return index.isValid() && index.row() >= kFirstCustomRow && data(index, IsColorRole).toBool();
}

bool CDropdownTableModel::deleteCustomColor(const QModelIndex& index)
{
    ASSERT_X_RETURN_VALUE(index.isValid() && isCustomColorIndex(index), "Wrong index", false);
    ColorItemList& custom = customColorItems();
    const int listIndex = customColorIndex(index);
    ASSERT_X_RETURN_VALUE(listIndex < custom.size(), "Wrong lineIndex", false);
    custom.removeAt(listIndex);
    // Keeps the list length. The size is read after the removal: of 18 slots 17 are left, so the
    // new one gets number 18. The add-colour item is not enabled here; that takes a call of
    // setFreeSpaceAvailable().
    custom.append(std::make_shared<ColorItem>(ColorItem::custom(ColorData(), int(custom.size()) + 1)));
    renumberCustomColorItems(listIndex);
    return true;
}

bool CDropdownTableModel::deleteCustomColorAt(int position)
{
    return deleteCustomColor(indexAtCustomPosition(position));
}

void CDropdownTableModel::appendLabelRow(const QString& text)
{
    // The list is shared, so one call serves all models; a second call would append its items
    // behind the first row, where these columns do not reach. Set the column count first, as it
    // decides the number of placeholders.
    ColorItemList& row = labelRowItems();
    row.append(std::make_shared<ColorItem>(ColorItem::label(text)));
    for (int column = 1; column < m_columnCount; ++column)
        row.append(std::make_shared<ColorItem>(ColorItem::labelPlaceholder()));
}

void CDropdownTableModel::appendDefaultColorItem(const QColor& color, const QString& toolTip, const QString& name)
{
    // Row 0 has room for columns - 1 built-in colours, 6 with 7 columns; later ones get no cell.
    defaultColorItems().append(std::make_shared<ColorItem>(ColorItem::builtIn(color, toolTip, name)));
}

void CDropdownTableModel::appendCustomColorItem(const ColorData& color, int number)
{
    customColorItems().append(std::make_shared<ColorItem>(ColorItem::custom(color, number)));
}

void CDropdownTableModel::insertCustomColorItemAt(const ColorData& color, int listIndex)
{
    ColorItemList& custom = customColorItems();
    // An index outside the list inserts at the nearer end instead of failing.
    listIndex = std::clamp(listIndex, 0, int(custom.size()));
    custom.insert(listIndex, std::make_shared<ColorItem>(ColorItem::custom(color, listIndex + 1)));
    renumberCustomColorItems(listIndex);
}

void CDropdownTableModel::renumberCustomColorItems(int fromListIndex)
{
    ColorItemList& custom = customColorItems();
    // Tips contain the slot number, so each slot that moved needs a new one. The slots are changed
    // in place and no signal is sent.
    for (int i = std::max(0, fromListIndex); i < custom.size(); ++i) {
        ColorItem& slot = *custom[i];
        slot.toolTip = ColorItem::customToolTip(i + 1, slot.color);
    }
}

int CDropdownTableModel::customColorCount()
{
    const ColorItemList& custom = customColorItems();
    // Counts filled slots only, so the result can be below the list size.
    return int(
        std::count_if(custom.cbegin(), custom.cend(), [](const ColorItemPtr& slot) { return slot->color.isValid(); }));
}

int CDropdownTableModel::defaultColorCount()
{
    return int(defaultColorItems().size());
}

bool CDropdownTableModel::sameToningColor(const ColorData& first, const ColorData& second)
{
    if (first.isValid() != second.isValid())
        return false;
    // Two invalid colours match, both meaning no toning. Lightness is left out, so (10, 20, 100)
    // and (10, 20, 140) match here although operator== tells them apart.
    return !first.isValid() || (first.hue == second.hue && first.saturation == second.saturation);
}
