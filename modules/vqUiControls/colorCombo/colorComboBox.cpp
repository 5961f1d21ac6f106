/*
 * Shows the toning colours as a table inside a combo box and turns clicks, keys and the wheel into
 * a current cell. Input goes through chooseCell(), which selects a cell, stores the provider's
 * colour or hands over to selectProvidedColor(); listeners then hear of it by signal. The colour
 * lists are static in the model, so combo boxes share them: initToningColorComboBox() fills them
 * once, and the destructor saves the custom ones. Table events reach eventFilter() only between
 * showPopup() and hidePopup().
 */
#include "colorComboBox.h"

#include <colorTable/abstractColorDataProvider.h>
#include <colorTable/dropdownTableDelegate.h>
#include <colorTable/dropdownTableModel.h>
#include <customColors/customColorsFile.h>
#include <undo/CustomUndoCommands.h>
#include <undo/UndoController.h>

#include <QAction>
#include <QCursor>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QPainter>
#include <QTableView>
#include <QWheelEvent>

namespace {

using Model = CDropdownTableModel;

// The built-in toning colours, in the order of row 0.
struct SBuiltInColor
{
    // The untranslated key: getItemIndexByName() searches for it and currentColorUserData()
    // returns it, so changing one breaks callers that hold the old name.
    const char* name;
    // Marked for translation here and translated by tr() in initToningColorComboBox(), so the
    // context in the macro must stay the class name.
    const char* toolTip;
    QColor color;
};

const SBuiltInColor kBuiltInColors[] = {
    {"Iron", QT_TRANSLATE_NOOP("CColorComboBox", "Ferric Sulfate"), QColor(119, 141, 121)},
    {"Gold", QT_TRANSLATE_NOOP("CColorComboBox", "Gold"), QColor(112, 122, 141)},
    {"Selenium", QT_TRANSLATE_NOOP("CColorComboBox", "Selenium"), QColor(136, 128, 141)},
    {"SepiaTerra", QT_TRANSLATE_NOOP("CColorComboBox", "Sepia Terra"), QColor(146, 124, 97)},
    {"SepiaGold", QT_TRANSLATE_NOOP("CColorComboBox", "Sepia Gold"), QColor(147, 118, 86)},
    {"Sepia", QT_TRANSLATE_NOOP("CColorComboBox", "Sepia"), QColor(152, 103, 43)},
};

// Tells whether the shared lists hold the file's colours. It prevents a second filling and keeps
// writeCustomToningColorsToFile() from saving lists that were never loaded.
bool s_toningColorsFilled = false;

// Holds the store apart from colorsStore() so that resetToningColors() can empty it; the next
// colorsStore() call then builds a new one and asks for the file path again.
std::unique_ptr<CustomColorsFile::CStore>& colorsStoreSlot()
{
    static std::unique_ptr<CustomColorsFile::CStore> store;
    return store;
}

CustomColorsFile::CStore& colorsStore()
{
    std::unique_ptr<CustomColorsFile::CStore>& store = colorsStoreSlot();
    if (!store)
        store = std::make_unique<CustomColorsFile::CStore>(CustomColorsFile::filePath());
    return *store;
}

// The numbers of a colour as an undo step keeps them.
SCustomColor undoRecord(const ColorData& color)
{
    return {color.hue, color.saturation, color.lightness};
}

} // namespace

// Builds the table view, its model and the context menu. The order matters: the model is set on
// the combo box before setView(), which passes it on to the table, and the popup container's
// filters can be removed only after setView() has connected it with the table.
CColorComboBox::CColorComboBox(QWidget* parent)
    : CElidedComboBox(parent)
{
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    auto* table = new QTableView(this);
    m_model = new Model(&m_cellSize, table);
    setModel(m_model);
    for (QHeaderView* header : {table->horizontalHeader(), table->verticalHeader()}) {
        header->setSectionResizeMode(QHeaderView::Fixed);
        header->hide();
    }
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setGridStyle(Qt::NoPen);
    table->setAutoScroll(false);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setShowGrid(false);
    table->viewport()->setStyleSheet(QStringLiteral("background-color: #aaaaaa;"));
    table->setContextMenuPolicy(Qt::CustomContextMenu);

    m_contextMenu = new QMenu(table);
    QAction* deleteAction = m_contextMenu->addAction(tr("Delete"));
    connect(deleteAction, &QAction::triggered, this, &CColorComboBox::onItemDeleteTriggered);
    connect(table, &QWidget::customContextMenuRequested, this, &CColorComboBox::onCustomContextMenuRequest);

    setView(table);
    ASSERT_BARE(table->model() == m_model);
    // The label in row 1 is drawn as a single cell across the columns.
    table->setSpan(1, 0, 1, m_model->columnCount());
    table->setItemDelegate(new CDropdownTableDelegate(this));
    // A mouse click may store a colour and closes the popup, except on the add-colour cell, where
    // chooseCell() returns before closing.
    connect(table, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { chooseCell(index, true, true); });

    if (m_popupContainer) {
        ASSERT_BARE(m_popupContainer->layout());
        m_popupContainer->setStyleSheet(QString::fromLatin1(m_popupContainer->metaObject()->className())
                                        + QStringLiteral("{ background-color: #aaaaaa;border: 1px solid #2d2d2d; }"));
        // The table handles its own clicks and keys.
        table->removeEventFilter(m_popupContainer);
        table->viewport()->removeEventFilter(m_popupContainer);
    } else {
        // Reached only when there is no container, so this assertion fails on purpose to report
        // it.
        ASSERT_BARE(m_popupContainer);
    }
    table->viewport()->setAttribute(Qt::WA_Hover);
    setIconSize(QSize(16, 16));
}

// Each combo box saves the shared list as it goes, not just the last one; nothing is written while
// the lists are unfilled.
CColorComboBox::~CColorComboBox()
{
    writeCustomToningColorsToFile();
}

QTableView* CColorComboBox::tableView() const
{
    return qobject_cast<QTableView*>(view());
}

void CColorComboBox::setColorDataProvider(std::shared_ptr<AbstractColorDataProvider> provider)
{
    // Connected before the move below, which leaves `provider` empty.
    if (provider)
        connect(provider.get(), &AbstractColorDataProvider::colorDataChanged, this,
                &CColorComboBox::onColorDataInProviderChanged);
    m_model->setColorDataProvider(std::move(provider));
}

// Refits the cells to the table after the number of rows or columns may have changed, but only
// while no custom cell size is set; a size from setCellsCustomSize() is left alone.
void CColorComboBox::adjustSize()
{
    if (m_cellSize.width() <= 0 || m_cellSize.height() <= 0)
        adjustDropdownTableSize(QSize(-1, -1));
}

void CColorComboBox::addDefaultColor(const QColor& c, const QString& toolTip, const QString& name)
{
    Model::appendDefaultColorItem(c, toolTip, name);
    adjustSize();
}

void CColorComboBox::addCustomColorItem(const ColorData& color, int index)
{
    Model::appendCustomColorItem(color, index);
    adjustSize();
}

void CColorComboBox::addRowWithText(const QString& text)
{
    m_model->appendLabelRow(text);
    adjustSize();
}

void CColorComboBox::setDropdownTableColumnCount(int nCount)
{
    m_model->setColumnCount(nCount);
    adjustSize();
}

void CColorComboBox::setCellsCustomSize(const QSize& cs)
{
    if (cs == m_cellSize)
        return;
    // The icon leaves 4 pixels free on each side of the cell and never shrinks below 4: a side of
    // 24 gives 16, a side of 12 gives 4, and so does a side of 10.
    auto iconSide = [](int side) { return side < 12 ? 4 : side - 8; };
    // A size that is not positive returns to automatic sizing: the icon size goes back to the
    // style's default, and applyCellSize() ignores the value, so the sections keep their present
    // size until the next fitting.
    if (cs.width() <= 0 || cs.height() <= 0)
        setIconSize(QSize(-1, -1));
    else
        setIconSize(QSize(iconSide(cs.width()), iconSide(cs.height())));
    m_cellSize = cs;
    applyCellSize(cs);
}

// Gives the rows and columns one size. Equal minimum and maximum section sizes pin the headers to
// it. Sizes of zero or less are ignored, which callers rely on when a division comes out as zero.
void CColorComboBox::applyCellSize(const QSize& size)
{
    QTableView* table = tableView();
    if (!table || size.width() <= 0 || size.height() <= 0)
        return;
    table->verticalHeader()->setMinimumSectionSize(size.height());
    table->verticalHeader()->setMaximumSectionSize(size.height());
    table->horizontalHeader()->setMinimumSectionSize(size.width());
    table->horizontalHeader()->setMaximumSectionSize(size.width());
    for (int column = 0; column < m_model->columnCount(); ++column)
        table->setColumnWidth(column, size.width());
    for (int row = 0; row < m_model->rowCount(); ++row)
        table->setRowHeight(row, size.height());
}

// Divides the requested size evenly among the cells, rounding down: 200x100 with 7 columns and 5
// rows gives cells of 28x20. A negative width or height means the table's present size. The result
// is not stored in m_cellSize, so sizing stays automatic.
void CColorComboBox::adjustDropdownTableSize(const QSize& requested)
{
    QTableView* table = tableView();
    if (!table)
        return;
    const QSize size = requested.width() < 0 || requested.height() < 0 ? table->size() : requested;
    // At least 1, so that an empty model does not cause a division by zero.
    const int columns = qMax(1, m_model->columnCount());
    const int rows = qMax(1, m_model->rowCount());
    applyCellSize(QSize(size.width() / columns, size.height() / rows));
}

// Measures the table by uniting the rectangles of its cells, plus one pixel each way: 7 columns
// and 5 rows of 24x24 cells give 169x121. Without a table or model the result is (-1, -1).
QSize CColorComboBox::tableContentSize() const
{
    const QTableView* table = tableView();
    if (!table || !table->model())
        return QSize(-1, -1);
    QRect area;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        for (int column = 0; column < m_model->columnCount(); ++column)
            area = area.united(table->visualRect(m_model->index(row, column)));
    }
    return QSize(area.width() + 1, area.height() + 1);
}

// Fixes the table to its content so that no cell is cut off while the scroll bars are off, then
// opens the popup. hidePopup() takes back the size limits and the event filter.
void CColorComboBox::showPopup()
{
    QTableView* table = tableView();
    const QSize size = tableContentSize();
    if (table)
        table->setFixedSize(size);
    if (m_popupContainer && m_popupContainer->layout()) {
        m_popupContainer->layout()->setContentsMargins(2, 2, 2, 2);
        m_popupContainer->setMaximumWidth(size.width());
    }
    // Installing the same filter again does not double it, so repeated calls without a hidePopup()
    // between them are harmless.
    if (table)
        table->installEventFilter(this);
    CElidedComboBox::showPopup();
}

void CColorComboBox::hidePopup()
{
    if (m_popupContainer)
        m_popupContainer->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // QWIDGETSIZE_MAX is Qt's value for no constraint, so this lifts the fixed size instead of
    // making the table huge.
    if (QTableView* table = tableView()) {
        table->setFixedSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        table->removeEventFilter(this);
    }
    CElidedComboBox::hidePopup();
}

bool CColorComboBox::isEnabledCell(const QModelIndex& index) const
{
    return index.isValid() && index.data(Model::EnabledRole).toBool();
}

// Makes an enabled cell current without a signal of this class, a tooltip update or a change to
// the add-colour cell; chooseCell() adds those.
void CColorComboBox::setSelectedIndex(const QModelIndex& index)
{
    ASSERT_X_RETURN(isEnabledCell(index), "Wrong index");
    // The column goes first because QComboBox::setCurrentIndex() combines the row with the model
    // column in force; the other way round, the new row would briefly be paired with the old
    // column.
    setModelColumn(index.column());
    setCurrentIndex(index.row());
}

// The entry for code and for keys: the popup is left as it is, and with `addColor` false the
// add-colour cell selects the provider's colour instead of storing it.
void CColorComboBox::onCellClicked(const QModelIndex& ndx, bool addColor)
{
    chooseCell(ndx, addColor, false);
}

// Stores the provider's colour in the custom list and records an undo step with the position it
// got. An invalid colour or a negative position ends the call with no undo step and no signal. The
// current cell does not change.
void CColorComboBox::addProviderColor()
{
    const ColorData color = m_model->providerColorData();
    if (!color.isValid())
        return;
    const int position = m_model->addCustomColor(color);
    if (position < 0)
        return;
    update();
    CUndoController::instance().pushUndoCommand(
        new CAddCustomColorCommand(QStringLiteral("Add custom color"), undoRecord(color), position, this));
    emit colorAdded();
}

void CColorComboBox::selectProvidedColor()
{
    // The add-colour cell may be disabled (a full list): it still stands for
    // the provider's colour.
    setModelColumn(0);
    // Set directly and not through setSelectedIndex(), which demands an enabled cell.
    setCurrentIndex(Model::kFirstCustomRow);
    m_model->setFreeSpaceAvailable(Model::customColorCount() < CustomColorsFile::kCapacity);
    updateToolTip();
    update();
    emit selectedItemChanged();
}

// Decides what choosing a cell means. The add-colour cell either selects the provider's colour
// (`addColor` false) or stores it and leaves selection and popup alone. Other cells must be
// enabled; they become current, and selectedItemChanged() follows once the popup has been closed,
// if that was asked for.
void CColorComboBox::chooseCell(const QModelIndex& ndx, bool addColor, bool closePopup)
{
    const bool isAddColorItem = ndx.isValid() && ndx.row() == Model::kFirstCustomRow && ndx.column() == 0;
    // Must come before the enabled check, since this cell can be chosen by code even while it is
    // disabled.
    if (isAddColorItem && !addColor) {
        // Chosen by code (a preset, a restored state): the provider's colour.
        selectProvidedColor();
        if (closePopup)
            hidePopup();
        return;
    }
    if (!isEnabledCell(ndx))
        return;
    const bool hasFreeSpace = Model::customColorCount() < CustomColorsFile::kCapacity;
    if (ndx.row() >= Model::kFirstCustomRow) {
        if (isAddColorItem) {
            // Stores the slider's colour; the popup stays open.
            addProviderColor();
            return;
        }
        setSelectedIndex(ndx);
        m_model->setFreeSpaceAvailable(hasFreeSpace);
    } else if (ndx.row() == 0) {
        const bool isColor = m_model->itemColorData(ndx).isValid();
        setSelectedIndex(ndx);
        m_model->setFreeSpaceAvailable(hasFreeSpace);
        // With no toning selected there is no tone to store, so the add-colour cell is switched
        // off. This comes after setFreeSpaceAvailable() so that it is the last setting made.
        if (!isColor)
            m_model->setAddColorItemEnabled(false);
    }
    updateToolTip();
    if (closePopup)
        hidePopup();
    emit selectedItemChanged();
}

// True means that the cell exists, not that it became current: chooseCell() passes over a disabled
// cell.
bool CColorComboBox::selectCell(int row, int column)
{
    const QModelIndex index = m_model->index(row, column);
    if (!index.isValid())
        return false;
    onCellClicked(index, false);
    return true;
}

bool CColorComboBox::setCurrentItem(int nNdx)
{
    // Cells are numbered row by row from 0: with 7 columns, 15 is row 2, column 1. Cells that are
    // not colours are refused.
    const int columns = m_model->columnCount();
    const QModelIndex index = m_model->index(nNdx / columns, nNdx % columns);
    if (!index.isValid() || !index.data(Model::IsColorRole).toBool())
        return false;
    onCellClicked(index, false);
    return true;
}

bool CColorComboBox::setCurrentItem(const QString& predefinedVal)
{
    const QModelIndex index = getItemIndexByName(predefinedVal);
    if (!index.isValid())
        return false;
    onCellClicked(index, false);
    return true;
}

bool CColorComboBox::selectFirstCustomItem()
{
    // Column 0 of this row is the add-colour cell, so the custom colours start in column 1.
    return selectCell(Model::kFirstCustomRow, 1);
}

QModelIndex CColorComboBox::getItemIndexByName(const QString& name) const
{
    // "Custom" is what currentColorUserData() answers for a colour outside the built-in names. It
    // belongs to no particular cell, so it cannot be looked up; selectProvidedColor() selects such
    // a colour.
    if (name == QLatin1String("Custom")) {
        LOG_E("Cannot find item for custom name");
        return {};
    }
    for (int row = 0; row < m_model->rowCount(); ++row) {
        for (int column = 0; column < m_model->columnCount(); ++column) {
            const QModelIndex index = m_model->index(row, column);
            if (index.data(Model::NameRole).toString() == name)
                return index;
        }
    }
    return {};
}

QModelIndex CColorComboBox::currentModelIndex() const
{
    return m_model->index(currentIndex(), modelColumn());
}

// For the add-colour cell the colour comes from the provider and so changes with it; other cells
// give their stored colour, or a default-constructed ColorData if they hold none.
ColorData CColorComboBox::currentColorData() const
{
    if (isAddColorItemSelected())
        return m_model->providerColorData();
    return currentModelIndex().data(Model::ColorDataRole).value<ColorData>();
}

QString CColorComboBox::currentColorUserData() const
{
    if (isNoToningSelected())
        return QString();
    if (isAddColorItemSelected())
        return QStringLiteral("Custom");
    const ColorData provided = m_model->providerColorData();
    // Once the provider's colour moves away from the selected cell, the cell's name no longer
    // describes it: with "Sepia" current and the provider changed, the answer is "Custom". An
    // invalid provider colour does not count as a difference.
    if (provided.isValid() && !Model::sameToningColor(provided, currentColorData()))
        return QStringLiteral("Custom");
    return currentModelIndex().data(Model::NameRole).toString();
}

bool CColorComboBox::isNoToningSelected() const
{
    return currentIndex() == 0 && modelColumn() == 0;
}

bool CColorComboBox::isAddColorItemSelected() const
{
    return currentIndex() == Model::kFirstCustomRow && modelColumn() == 0;
}

bool CColorComboBox::isColorItemSelected() const
{
    // The plain opposite of isNoToningSelected(), so it is also true for the add-colour cell and
    // when no row is current.
    return !isNoToningSelected();
}

bool CColorComboBox::isCustomColorSelected() const
{
    return m_model->isCustomColorIndex(currentModelIndex());
}

// Steps to the neighbour that the model names and reports whether there was one to go to. The end
// of the colours, a disabled target or no current row leaves the selection alone and gives false.
bool CColorComboBox::moveCellSelection(bool forward)
{
    if ((Model::defaultColorCount() == 0 && Model::customColorCount() == 0) || currentIndex() < 0)
        return false;
    const QModelIndex current = currentModelIndex();
    const QModelIndex target = forward ? m_model->nextColorItem(current) : m_model->prevColorItem(current);
    if (!isEnabledCell(target))
        return false;
    onCellClicked(target, false);
    return true;
}

bool CColorComboBox::moveCellSelectionToFirstOrLast(bool first)
{
    if ((Model::defaultColorCount() == 0 && Model::customColorCount() == 0) || currentIndex() < 0)
        return false;
    const QModelIndex target = first ? m_model->firstColorItem() : m_model->lastColorItem();
    // Already being there counts as no move, so selectedItemChanged() is not sent again.
    if (!target.isValid() || target == currentModelIndex())
        return false;
    onCellClicked(target, false);
    return true;
}

// Custom colours and the add-colour cell get no tooltip, and a cell that is not a colour keeps its
// own. A built-in colour shows its tooltip only while the provider's colour still equals it;
// otherwise the tooltip would name a colour that is no longer in use.
void CColorComboBox::updateToolTip()
{
    const QModelIndex current = currentModelIndex();
    if (m_model->isCustomColorIndex(current) || isAddColorItemSelected()) {
        setToolTip(QString());
    } else if (!current.data(Model::IsColorRole).toBool()) {
        setToolTip(current.data(Qt::ToolTipRole).toString());
    } else {
        const bool same = Model::sameToningColor(m_model->providerColorData(), currentColorData());
        setToolTip(same ? current.data(Qt::ToolTipRole).toString() : QString());
    }
}

void CColorComboBox::onColorDataInProviderChanged()
{
    updateToolTip();
    // The closed box paints the provider's colour when the add-colour cell is current, so it has
    // to be redrawn.
    update();
}

void CColorComboBox::onCustomContextMenuRequest(const QPoint& pos)
{
    QTableView* table = tableView();
    const QModelIndex index = table->indexAt(pos);
    if (!index.isValid() || !m_model->isCustomColorIndex(index))
        return;
    // Stored before exec(), which blocks until the menu closes: Delete triggers
    // onItemDeleteTriggered() during that call, and the slot reads the cell from here.
    m_menuIndex = index;
    m_contextMenu->exec(table->viewport()->mapToGlobal(pos));
}

void CColorComboBox::onItemDeleteTriggered()
{
    const QModelIndex index = m_menuIndex;
    // Read before the deletion, because the undo step needs the colour to bring it back.
    const ColorData color = index.data(Model::ColorDataRole).value<ColorData>();
    if (!index.isValid() || !m_model->deleteCustomColor(index))
        return;
    m_model->setFreeSpaceAvailable(true);
    // The deletion frees a place, but adding stays disabled while no toning is selected, as in
    // chooseCell().
    m_model->setAddColorItemEnabled(isColorItemSelected());
    if (QTableView* table = tableView())
        table->viewport()->update();
    // Turns the cell into a position in the custom list, counted from 0; the 1 taken off is the
    // add-colour cell. With 7 columns, row 3, column 2 gives 2 + 7 - 1 = 8, and the first custom
    // cell, row 2, column 1, gives 0.
    const int listIndex = index.column() + (index.row() - Model::kFirstCustomRow) * m_model->columnCount() - 1;
    CUndoController::instance().pushUndoCommand(
        new CDeleteCustomColorCommand(QStringLiteral("Delete custom color"), undoRecord(color), listIndex, this));
    emit colorRemoved();
}

void CColorComboBox::insertCustomColorItem(const SCustomColor& color, int listIndex)
{
    Model::insertCustomColorItemAt(ColorData(true, color.hue, color.saturation, color.lightness), listIndex);
    adjustSize();
    // The popup may be open while the undo step runs, so the table is redrawn as well as the
    // closed box.
    if (QTableView* table = tableView())
        table->viewport()->update();
    update();
}

void CColorComboBox::removeCustomColorItem(int position)
{
    m_model->deleteCustomColorAt(position);
    adjustSize();
    if (QTableView* table = tableView())
        table->viewport()->update();
    update();
}

// Handles the table's events while the popup is open; events of other objects go straight to the
// base class.
bool CColorComboBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != view())
        return CElidedComboBox::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // The context menu comes through customContextMenuRequested.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
            return true;
        break;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            QTableView* table = tableView();
            // Enter takes the cell under the mouse pointer, not the current cell. When that cell
            // is disabled or the pointer is outside the table, the base class gets the key.
            const QModelIndex index = table->indexAt(table->viewport()->mapFromGlobal(QCursor::pos()));
            if (isEnabledCell(index)) {
                event->accept();
                onCellClicked(index, false);
                hidePopup();
                return true;
            }
        }
        break;
    }
    case QEvent::Resize:
        // While the cell size is automatic, the cells follow the table's new size.
        if (m_cellSize.width() < 0 || m_cellSize.height() < 0)
            adjustDropdownTableSize(static_cast<QResizeEvent*>(event)->size());
        break;
    default:
        break;
    }
    return CElidedComboBox::eventFilter(watched, event);
}

void CColorComboBox::wheelEvent(QWheelEvent* event)
{
    // With the popup open the selection must not move behind it; ignoring the event lets the
    // parent widget have it.
    if (!m_popupContainer || m_popupContainer->isVisible()) {
        event->ignore();
        return;
    }
    // Turning the wheel down gives a negative delta and moves forward.
    moveCellSelection(event->angleDelta().y() < 0);
    event->accept();
}

// Arrow and page keys step from cell to cell, since the base class knows only rows and would skip
// the columns. Alt+Down opens the popup, and Ctrl with Up or Down is left to the base class.
// Handled keys are accepted even when the selection could not move.
void CColorComboBox::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const bool upDown = key == Qt::Key_Up || key == Qt::Key_Down;
    if (key == Qt::Key_Down && (modifiers & Qt::AltModifier)) {
        showPopup();
        return;
    }
    if (upDown && (modifiers & Qt::ControlModifier)) {
        CElidedComboBox::keyPressEvent(event);
        return;
    }
    switch (key) {
    case Qt::Key_Home:
    case Qt::Key_End:
        event->accept();
        moveCellSelectionToFirstOrLast(key == Qt::Key_Home);
        return;
    case Qt::Key_Up:
    case Qt::Key_PageUp:
    case Qt::Key_Down:
    case Qt::Key_PageDown:
        event->accept();
        moveCellSelection(key == Qt::Key_Down || key == Qt::Key_PageDown);
        return;
    default:
        CElidedComboBox::keyPressEvent(event);
    }
}

void CColorComboBox::initStyleOption(QStyleOptionComboBox* option) const
{
    // The base call fills the option first; only the icon is then replaced, and only for the
    // add-colour cell.
    CElidedComboBox::initStyleOption(option);
    if (!isAddColorItemSelected())
        return;
    // The provider's colour, as a custom colour's swatch shows it.
    const ColorData color = m_model->providerColorData();
    // Without a valid cell size the icon size is used. An invalid provider colour leaves the
    // swatch transparent.
    QPixmap swatch(m_cellSize.isValid() ? m_cellSize : iconSize());
    swatch.fill(color.isValid() ? color.toQColor() : QColor(Qt::transparent));
    option->currentIcon = QIcon(swatch);
}

void CColorComboBox::paintEvent(QPaintEvent* event)
{
    // The closed combo box always looks enabled.
    const bool disabled = testAttribute(Qt::WA_Disabled);
    // The attribute is changed directly because setEnabled() would send change events and ask for
    // another repaint from within this one. It is restored below so that the widget's real state
    // survives.
    setAttribute(Qt::WA_Disabled, false);
    CElidedComboBox::paintEvent(event);
    setAttribute(Qt::WA_Disabled, disabled);
}

// Fills the shared lists through the first combo box that comes here; later ones find them ready
// and only get their own selection set. selectedItemChanged() is not emitted.
void CColorComboBox::initToningColorComboBox(CColorComboBox* combo)
{
    if (!combo)
        return;
    if (!s_toningColorsFilled) {
        for (const SBuiltInColor& builtIn : kBuiltInColors)
            combo->addDefaultColor(builtIn.color, tr(builtIn.toolTip), QString::fromLatin1(builtIn.name));
        combo->addRowWithText(tr("Custom colors"));
        loadCustomColors();
        combo->tableModel()->setFreeSpaceAvailable(Model::customColorCount() < CustomColorsFile::kCapacity);
        s_toningColorsFilled = true;
    }
    combo->setCurrentIndex(0);
    combo->setModelColumn(0);
    // No toning is current now, so there is no tone to add.
    combo->tableModel()->setAddColorItemEnabled(false);
}

void CColorComboBox::loadCustomColors()
{
    const QList<ColorData> colors = colorsStore().load();
    Model::customColorItems().clear();
    // The list is filled up to kCapacity with empty entries, numbered from 1: three colours in the
    // file fill entries 1 to 3 and leave the rest empty. Colours beyond kCapacity are dropped.
    for (int i = 0; i < CustomColorsFile::kCapacity; ++i)
        Model::appendCustomColorItem(i < colors.size() ? colors.at(i) : ColorData(), i + 1);
}

QList<ColorData> CColorComboBox::customColors()
{
    QList<ColorData> colors;
    for (const ColorItemPtr& item : Model::customColorItems()) {
        // Empty places are skipped, so gaps between custom colours are closed up when the list is
        // saved and loaded again.
        if (item->color.isValid())
            colors.append(item->color);
    }
    return colors;
}

void CColorComboBox::writeCustomToningColorsToFile()
{
    // Without this check a combo box destroyed before the first filling would overwrite the saved
    // colours with an empty list.
    if (s_toningColorsFilled)
        colorsStore().save(customColors());
}

// The lists and the flag must be reset together: with the flag still set, the next
// initToningColorComboBox() would leave the lists empty, and a destructor would save that empty
// list.
void CColorComboBox::resetToningColors()
{
    Model::defaultColorItems().clear();
    Model::labelRowItems().clear();
    Model::customColorItems().clear();
    colorsStoreSlot().reset();
    s_toningColorsFilled = false;
}
