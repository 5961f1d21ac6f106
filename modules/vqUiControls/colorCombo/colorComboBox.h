#pragma once

#include <colorTable/colorData.h>
#include <undo/undoTargets.h>
#include <utilsWidgets/widgets/ElidedComboBox.h>

#include <QPointer>

#include <memory>

class AbstractColorDataProvider;
#include <colorTable/dropdownTableModel.h>
#include <QMenu>
class QTableView;

// The toning colour selector: closed, a swatch of the current colour; open,
// a table of the no-toning item and the built-in colours (row 0), the
// "Custom colors" label (row 1), the add-colour item and up to twenty custom
// colours (rows 2-4). The current cell is (currentIndex(), modelColumn()).
// The add-colour item as the current cell stands for the provider's colour
// itself (a preset's own custom tone): "Custom", shown with that colour,
// without a stored custom colour.
// Adding and deleting custom colours are undo steps, which come back through
// ICustomColorList.
class CColorComboBox : public CElidedComboBox, public ICustomColorList
{
    Q_OBJECT
public:
    explicit CColorComboBox(QWidget* parent = nullptr);
    ~CColorComboBox() override;

    CDropdownTableModel* tableModel() const { return m_model.data(); }
    QTableView* tableView() const;
    void setColorDataProvider(std::shared_ptr<AbstractColorDataProvider> provider);

    bool selectCell(int row, int column);
    void setSelectedIndex(const QModelIndex& index);
    QModelIndex getItemIndexByName(const QString& name) const;
    QModelIndex currentModelIndex() const;
    ColorData currentColorData() const;
    // "" for no toning, the built-in name while the provider's colour is that
    // colour, else "Custom".
    QString currentColorUserData() const;
    bool isNoToningSelected() const;
    // The provider's colour is the current colour (the add-colour cell is current).
    bool isAddColorItemSelected() const;
    // Makes the provider's colour the current colour; emits selectedItemChanged().
    void selectProvidedColor();
    bool isColorItemSelected() const;
    bool isCustomColorSelected() const;
    bool moveCellSelection(bool forward);
    bool moveCellSelectionToFirstOrLast(bool first);
    void updateToolTip();
    QSize cellSize() const { return m_cellSize; }
    QMenu* contextMenu() const { return m_contextMenu.data(); }

    // The undo steps' edits: no signal, the add-colour item unchanged.
    void insertCustomColorItem(const SCustomColor& color, int listIndex) override;
    void removeCustomColorItem(int position) override;

    void showPopup() override;
    void hidePopup() override;

    // Fills the shared lists once per process (built-in colours, label row,
    // custom colours from the file) and makes the no-toning item current.
    static void initToningColorComboBox(CColorComboBox* combo);
    // The filled custom colours in list order.
    static QList<ColorData> customColors();
    static void loadCustomColors();
    static void writeCustomToningColorsToFile();
    // Forgets the shared lists and the file's state (tests).
    static void resetToningColors();

signals:
    void selectedItemChanged();
    void colorAdded();
    void colorRemoved();

public slots:
    void addDefaultColor(const QColor& c, const QString& toolTip = QString(), const QString& name = QString());
    void addCustomColorItem(const ColorData& color, int index);
    void addRowWithText(const QString& text);
    bool setCurrentItem(int nNdx);
    bool setCurrentItem(const QString& predefinedVal);
    bool selectFirstCustomItem();
    void setDropdownTableColumnCount(int nCount);
    void setCellsCustomSize(const QSize& cs = QSize(-1, -1));
    void onCellClicked(const QModelIndex& ndx, bool addColor = true);
    void onCustomContextMenuRequest(const QPoint& pos);
    void onItemDeleteTriggered();
    void onColorDataInProviderChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void initStyleOption(QStyleOptionComboBox* option) const override;

private:
    void chooseCell(const QModelIndex& ndx, bool addColor, bool closePopup);
    void addProviderColor();
    void adjustSize();
    void applyCellSize(const QSize& size);
    void adjustDropdownTableSize(const QSize& size);
    QSize tableContentSize() const;
    bool isEnabledCell(const QModelIndex& index) const;

    QSize m_cellSize{-1, -1};
    QPointer<CDropdownTableModel> m_model;
    QPointer<QMenu> m_contextMenu;
    QPersistentModelIndex m_menuIndex;
};
