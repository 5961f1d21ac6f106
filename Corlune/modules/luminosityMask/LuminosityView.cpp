/*
 * Ties the user's selection to the mask model: the slots look up the selected index, pass the edit
 * to the model and, where a mask was added, select and show it. The view owns the model. A
 * selection is saved by mask id, since row numbers shift when masks are removed; restoring it
 * needs the model to be filled already. Presses on the hide button are caught before the list sees
 * them and switch the mask without selecting it.
 */
#include "LuminosityView.h"

#include "LuminosityItemDelegate.h"
#include "LuminosityModel.h"

#include <loggerSupport/qovLog.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTranslator>

namespace {

// The list's English texts, installed once.
void installTexts()
{
    static bool installed = false;
    // Without an application object the flag stays unset, so a later view tries again; once a load
    // was tried it is not repeated, even if it failed.
    if (installed || !QCoreApplication::instance())
        return;
    installed = true;
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QStringLiteral(":/translations/luminosityMask_en.qm")))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

} // namespace

LuminosityView::LuminosityView(QWidget* parent)
    : QListView(parent)
    , m_model(new LuminosityModel(this))
{
    installTexts();
    // Must come before the connection below: setModel gives the view a new selection model.
    setModel(m_model);
    setItemDelegate(new LuminosityItemDelegate(this));
    setFixedSize(363, 120);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setMouseTracking(true);
    setSpacing(2);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleSheet(QStringLiteral("background-color:#1b1b1b;"));
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected, const QItemSelection&) {
                // Holds what was newly selected, so clearing the selection sends nullopt.
                const QModelIndexList indexes = selected.indexes();
                emit selectionChanged(indexes.isEmpty() ? std::nullopt : std::optional<int>(indexes.first().row()));
            });
}

QModelIndex LuminosityView::getSelectedIndex() const
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    ASSERT_X_RETURN_VALUE(!selected.isEmpty(), "No selected item", QModelIndex());
    return selected.first();
}

std::optional<int> LuminosityView::selectedRow() const
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? std::nullopt : std::optional<int>(selected.first().row());
}

void LuminosityView::selectAndShow(const QModelIndex& index)
{
    // An invalid index, as returned at the mask limit, clears the selection and selects nothing.
    selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
    if (index.isValid())
        scrollTo(index, EnsureVisible);
}

void LuminosityView::createNewItem()
{
    selectAndShow(m_model->createNewItem());
}

void LuminosityView::duplicateItem()
{
    const QModelIndex selected = getSelectedIndex();
    if (!selected.isValid())
        return;
    selectAndShow(m_model->duplicateItem(selected.row()));
}

bool LuminosityView::deleteSelectedItem()
{
    const QModelIndex selected = getSelectedIndex();
    if (!selected.isValid())
        return false;
    m_model->removeItem(selected);
    // In single selection Qt selects a neighbour when the current row is removed. Clearing both
    // the selection and the current index leaves no mask selected after a delete.
    selectionModel()->clearSelection();
    selectionModel()->clearCurrentIndex();
    return true;
}

void LuminosityView::invertSelectedItem()
{
    const QModelIndex selected = getSelectedIndex();
    if (selected.isValid())
        m_model->invertItem(selected);
}

void LuminosityView::resetSelectedItem()
{
    const QModelIndex selected = getSelectedIndex();
    if (selected.isValid())
        m_model->resetItem(selected);
}

QVariantMap LuminosityView::serialize() const
{
    const std::optional<int> row = selectedRow();
    if (!row)
        return {};
    return {{QStringLiteral("selectedItemId"), m_model->data(*row, LuminosityModel::MaskIdRole).toInt()}};
}

void LuminosityView::selectRow(int row)
{
    const QModelIndex index = m_model->index(row, 0);
    // When this changes the selection, the connection made in the constructor already sends the
    // signal, so listeners get it twice.
    selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
    // Announced even when the row was selected already: the panel shows the
    // restored mask's values.
    emit selectionChanged(row);
}

void LuminosityView::deserialize(const QVariantMap& map, std::optional<int> preferredId)
{
    // A preferred mask that no longer exists is no error: the saved id is tried next.
    if (preferredId) {
        if (const std::optional<int> row = m_model->rowForId(*preferredId)) {
            selectRow(*row);
            return;
        }
    }
    const auto saved = map.constFind(QStringLiteral("selectedItemId"));
    if (saved == map.constEnd()) {
        selectionModel()->clearSelection();
        return;
    }
    // Here a missing mask is an error: it is logged and the selection stays as it was.
    const std::optional<int> row = m_model->rowForId(saved.value().toInt());
    ASSERT_X_RETURN(row, "Invalid selected item ID in undo stack");
    selectRow(*row);
}

QRect LuminosityView::hideButtonRect(const QModelIndex& index) const
{
    const QRect item = visualRect(index);
    int width = item.width();
    if (verticalScrollBar()->isVisible())
        width -= verticalScrollBar()->width();
    width -= contentsMargins().left() + contentsMargins().right() + spacing();
    return QRect(width - 73, item.top() + 2, 20, 20);
}

void LuminosityView::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && hideButtonRect(index).contains(event->position().toPoint())) {
        m_model->setData(index, !index.data(LuminosityModel::MaskActiveRole).toBool(), LuminosityModel::MaskActiveRole);
        // The base class is skipped, so the press does not change the selection.
        return;
    }
    QListView::mousePressEvent(event);
}

void LuminosityView::paintEvent(QPaintEvent* event)
{
    QListView::paintEvent(event);
    if (!m_model->isEmpty())
        return;
    QPainter painter(viewport());
    QRect area = viewport()->rect();
    // A smaller area is used whole, without the margin of 11.
    if (area.width() > 100 && area.height() > 50)
        area.adjust(11, 11, -11, -11);
    painter.setPen(QColor("#999999"));
    painter.setFont(font());
    // The source text is a key: it shows as it stands when no translation is installed.
    painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap,
                     QCoreApplication::translate("LuminosityView", "NoMasksText"));
}
