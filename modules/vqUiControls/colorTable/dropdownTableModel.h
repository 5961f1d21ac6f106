#pragma once

#include <colorTable/colorItem.h>

#include <QAbstractTableModel>
#include <QSize>

#include <memory>

class AbstractColorDataProvider;

// The table behind the toning colour popup. Row 0: the "no toning" item and
// the built-in colours; row 1: the label row; rows 2-4: the "add colour" item
// at position 0 and the custom colours at positions 1.. (position p is cell
// (p / columns + 2, p % columns)). The three item lists are shared by every
// model of the program, so an edit through one combo box shows in all.
// GUI thread only.
class CDropdownTableModel : public QAbstractTableModel
{
public:
    enum Roles
    {
        NameRole = Qt::UserRole,
        HasNameRole,
        EnabledRole,
        ColorDataRole,
        HasIconRole,
        IconRole,
        IsColorRole,
        PlaceholderRole,
        TextRole,
    };

    static constexpr int kFirstCustomRow = 2;

    // `cellSize` is the owning combo box's cell size, read at each decoration
    // request; it may be null or invalid (no swatch then).
    explicit CDropdownTableModel(const QSize* cellSize, QObject* parent = nullptr);
    ~CDropdownTableModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The item shown at `index`, or null.
    const ColorItem* item(const QModelIndex& index) const;
    ColorData itemColorData(const QModelIndex& index) const;
    // (p / columns, p % columns): a linear position over the whole table.
    QModelIndex indexAtPosition(int position) const;
    // The index of custom position p (0 is the add-colour item).
    QModelIndex indexAtCustomPosition(int position) const;
    // Custom list index of a cell of rows 2-4 (-1 for the add-colour item).
    int customColorIndex(const QModelIndex& index) const;

    QModelIndex firstColorItem() const;
    QModelIndex lastColorItem() const;
    QModelIndex nextColorItem(const QModelIndex& current) const;
    QModelIndex prevColorItem(const QModelIndex& current) const;

    void setColumnCount(int columns);
    void setColorDataProvider(std::shared_ptr<AbstractColorDataProvider> provider);
    ColorData providerColorData() const;
    void setAddColorItemEnabled(bool enabled);
    void setFreeSpaceAvailable(bool available);

    // Fills the first empty custom slot; returns its position, or -1 when all are filled.
    int addCustomColor(const ColorData& color);
    // Removes the custom colour at `index`, moves the later ones forward and
    // appends an empty slot; emits no model signal (callers repaint).
    bool deleteCustomColor(const QModelIndex& index);
    bool deleteCustomColorAt(int position);
    bool isCustomColorIndex(const QModelIndex& index) const;

    // Appends the label item and columns - 1 placeholders to the shared label row.
    void appendLabelRow(const QString& text);

    // The shared lists.
    static ColorItemList& defaultColorItems();
    static ColorItemList& labelRowItems();
    static ColorItemList& customColorItems();
    static void appendDefaultColorItem(const QColor& color, const QString& toolTip, const QString& name);
    static void appendCustomColorItem(const ColorData& color, int number);
    // Inserts before list index k and renumbers the tool tips from k.
    static void insertCustomColorItemAt(const ColorData& color, int listIndex);
    static void renumberCustomColorItems(int fromListIndex);
    static int customColorCount();
    static int defaultColorCount();
    // Same validity and, when valid, the same hue and saturation.
    static bool sameToningColor(const ColorData& first, const ColorData& second);

private:
    ColorItem* mutableItem(const QModelIndex& index);
    int customPosition(const QModelIndex& index) const;

    const QSize* m_cellSize;
    int m_columnCount = 7;
    int m_rowCount = 5;
    ColorItem m_noToningItem;
    ColorItem m_addColorItem;
    std::shared_ptr<AbstractColorDataProvider> m_colorDataProvider;
};
