/*
 * Turns mouse, keyboard and menu input on the snapshot list into signals and undo steps. A
 * selection change ends in selectionChanged(), which announces the snapshot and then records a
 * step unless m_pushUndoOnSelection is off. Deletion goes through deleteSnapshotFromModel(), which
 * first moves the selection if asked and then freezes it through m_selectionEnabled while the row
 * goes. An id selected before its row exists waits in m_pendingSelectionId until
 * onSnapshotCreated() reports it. The saved interface state holds only the selected id and is
 * restored through the same selectSnapshot() path, so restoring records no step.
 */
#include "SnapshotView.h"

#include "SnapshotDelegate.h"
#include "SnapshotModel.h"

#include <keys/interfaceConstants.h>
#include <keys/undoActionNames.h>
#include <loggerSupport/qovLog.h>
#include <undo/CustomUndoCommands.h>
#include <undo/UndoController.h>

#include <QContextMenuEvent>
#include <QDataStream>
#include <QHash>
#include <QIODevice>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QVariantMap>

namespace {

const char* const kOneSelectionBug = "Bug!!! Snapshot view should be contains always one selection index.";
// Pinned like the program's other interface state bytes, which outlive a run.
constexpr QDataStream::Version kStateStreamVersion = QDataStream::Qt_6_0;

// Passes requests on only while the view allows selection changes, so the
// changes Qt makes on its own while a row disappears are ignored.
class SnapshotViewSelectionModel : public QItemSelectionModel
{
public:
    // The pointer refers to the view's own flag, so switching that flag takes effect at once
    // without telling this object.
    SnapshotViewSelectionModel(QAbstractItemModel* model, QObject* parent, const bool* enabled)
        : QItemSelectionModel(model, parent)
        , m_enabled(enabled)
    {
    }

    // Selects without moving the current index.
    void setCurrentIndex(const QModelIndex& index, SelectionFlags command) override
    {
        if (*m_enabled)
            QItemSelectionModel::select(index, command);
    }
    void select(const QItemSelection& selection, SelectionFlags command) override
    {
        if (*m_enabled)
            QItemSelectionModel::select(selection, command);
    }
    void select(const QModelIndex& index, SelectionFlags command) override
    {
        if (*m_enabled)
            QItemSelectionModel::select(index, command);
    }
    void clear() override
    {
        if (*m_enabled)
            QItemSelectionModel::clear();
    }
    void reset() override
    {
        if (*m_enabled)
            QItemSelectionModel::reset();
    }
    void clearCurrentIndex() override
    {
        if (*m_enabled)
            QItemSelectionModel::clearCurrentIndex();
    }

private:
    const bool* m_enabled;
};

} // namespace

SnapshotView::SnapshotView(QWidget* parent)
    : QListView(parent)
{
    // Makes Qt repaint the viewport when the pointer enters or leaves it, so hover drawing stays
    // current.
    viewport()->setAttribute(Qt::WA_Hover);
    m_delegate = new SnapshotDelegate(this);
    // The view does not take ownership here; the delegate is freed as a child of the view.
    setItemDelegate(m_delegate);
}

SnapshotView::~SnapshotView() = default;

void SnapshotView::setSnapshotCreator(ISnapshotCreator* creator)
{
    m_creator = creator;
}

SnapshotModel* SnapshotView::snapshotModel() const
{
    return qobject_cast<SnapshotModel*>(model());
}

void SnapshotView::setModel(QAbstractItemModel* newModel)
{
    QAbstractItemView::setModel(newModel);
    QItemSelectionModel* old = selectionModel();
    // Has to come after the base setModel(), which installs a selection model of its own and would
    // replace ours.
    setSelectionModel(new SnapshotViewSelectionModel(newModel, this, &m_selectionEnabled));
    // The view made its own selection model in setModel; only ours is used.
    if (old && old->parent() == this)
        old->deleteLater();
}

void SnapshotView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QListView::selectionChanged(selected, deselected);
    // A change that only deselects announces nothing and records no step.
    if (selected.isEmpty())
        return;
    // This counts ranges, not items. The single range is then represented by its top-left index.
    if (selected.size() > 1) {
        LOG_E("View can't contains more than one selected item!!!");
        return;
    }
    // Remembered now because the slots run by the signal below may move the focus; it is given
    // back at the end.
    const bool focused = hasFocus();
    const QModelIndex index = selected.first().topLeft();
    if (!index.isValid() || !model())
        return;
    repaint();
    if (SnapshotModel* snapshots = snapshotModel())
        emit snapshotSelected(snapshots->snapshotId(index), index.data(Qt::DisplayRole).toString());
    // The receivers have applied the snapshot by now, so the step records it.
    if (m_pushUndoOnSelection)
        Singleton<CUndoController>::instance().createUndoCommand(QString::fromLatin1(UndoActionNames::kApplySnapshot));
    scrollTo(index, EnsureVisible);
    if (focused)
        setFocus();
}

// Works because the selection model calls selectionChanged() synchronously, while the flag is
// still off. The rollback restores the earlier value, so nested calls keep the flag off until the
// outermost one returns. Selecting the row that is already selected changes nothing, so no signal
// follows either.
void SnapshotView::selectWithoutUndo(const QModelIndex& index)
{
    const QScopedValueRollback<bool> noUndo(m_pushUndoOnSelection, false);
    selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
}

void SnapshotView::selectSnapshot(const QUuid& id)
{
    if (id.isNull())
        return;
    SnapshotModel* snapshots = snapshotModel();
    ASSERT_X_RETURN(snapshots, "SnapshotView::selectSnapshot: no snapshot model");
    const QModelIndex index = snapshots->indexById(id);
    if (!index.isValid()) {
        // Only one id can wait: a later unknown id replaces it, and a successful selection of any
        // snapshot drops it.
        m_pendingSelectionId = id;
        return;
    }
    selectWithoutUndo(index);
    m_pendingSelectionId = QUuid();
}

void SnapshotView::onSnapshotCreated(const QUuid& snapshotId, const QPixmap& /*snapshot*/)
{
    // The row must already be in the model when this runs. If it is not, selectSnapshot() keeps
    // the id waiting.
    if (!m_pendingSelectionId.isNull() && m_pendingSelectionId == snapshotId)
        selectSnapshot(m_pendingSelectionId);
}

// Order matters: the new selection is made while changes are still allowed, then the selection is
// frozen for the removal. With row 2 selected and removed, row 1 becomes selected first; when
// another row is removed, the selection stays. deleteSnapshot is emitted last, when the model no
// longer holds the row.
void SnapshotView::deleteSnapshotFromModel(const QUuid& snapshotId, bool bSelectPrevious)
{
    SnapshotModel* snapshots = snapshotModel();
    ASSERT_X_RETURN(snapshots, "No snapshot model");
    if (bSelectPrevious) {
        const QModelIndexList selected = selectionModel()->selectedIndexes();
        ASSERT_X_RETURN(selected.size() == 1, kOneSelectionBug);
        const QModelIndex removed = snapshots->indexById(snapshotId);
        if (removed.isValid() && selected.first() == removed && removed.row() > 0)
            selectWithoutUndo(snapshots->index(removed.row() - 1, 0));
    }
    {
        // Limited to this block, so the slots of deleteSnapshot can change the selection again.
        const QScopedValueRollback<bool> frozen(m_selectionEnabled, false);
        snapshots->deleteBySnapshotId(snapshotId);
    }
    emit deleteSnapshot(snapshotId);
}

void SnapshotView::removeSnapshot(const QUuid& snapshotId)
{
    // Leaves the selection alone, since an undo step brings its own interface state and must not
    // trigger an extra selection.
    deleteSnapshotFromModel(snapshotId, false);
}

void SnapshotView::onDeleteSnapshot(const QUuid& snapshotId)
{
    ASSERT_X(!snapshotId.isNull(), "Null snapshot id");
    // Read before the removal; afterwards the id is no longer found and the name would come back
    // empty.
    const QString name = snapshotName(snapshotId);
    // Named so the history list tells the user which snapshot went.
    auto* command = new CDeleteSnapshotCommand(QStringLiteral("Delete snapshot %1").arg(name), snapshotId, name, this,
                                               m_creator);
    deleteSnapshotFromModel(snapshotId, true);
    // Pushed last, when the row is gone and the receivers of deleteSnapshot have run, so the step
    // follows the finished change.
    Singleton<CUndoController>::instance().pushUndoCommand(command);
}

void SnapshotView::onRecallSnapshot(const QUuid& snapshotId)
{
    // Emitted before either kind of undo step is made, so directly connected receivers have
    // applied the recall by then.
    emit recallSnapshot(snapshotId);
    const QString text = tr("Recall snapshot");
    if (snapshotId == SnapshotModel::autoCorrectedId()) {
        Singleton<CUndoController>::instance().createUndoCommand(text);
        return;
    }
    // The fixed seed 0 gives the same number for the same snapshot on every call. The cast keeps
    // the low 32 bits, so the result may be negative: a hash ending in FFFFFFFF becomes -1.
    const int changeId = int(quint32(qHash(snapshotId, 0)));
    Singleton<CUndoController>::instance().pushUndoCommand(new CCEModificationCustomUndoCommand(text, changeId));
}

void SnapshotView::onUpdateSnapshot(const QUuid& snapshotId)
{
    const QModelIndexList selected = selectionModel() ? selectionModel()->selectedIndexes() : QModelIndexList();
    const SnapshotModel* snapshots = snapshotModel();
    // True only if the updated snapshot is the one selected; the menu can also update a row that
    // is not selected.
    const bool isCurrent = snapshots && selected.size() == 1 && snapshots->snapshotId(selected.first()) == snapshotId;
    emit updateSnapshot(snapshotId, isCurrent);
}

QString SnapshotView::snapshotName(const QUuid& id) const
{
    const SnapshotModel* snapshots = snapshotModel();
    ASSERT_X_RETURN_VALUE(snapshots, "No snapshot model", QString());
    // An unknown id gives an invalid index, whose data is empty, so the result is an empty text.
    return snapshots->indexById(id).data(Qt::DisplayRole).toString();
}

QUuid SnapshotView::selectedSnapshotId() const
{
    const QModelIndexList selected = selectionModel() ? selectionModel()->selectedIndexes() : QModelIndexList();
    ASSERT_X_RETURN_VALUE(selected.size() == 1, "Bug!!!", QUuid());
    return selected.first().data(SnapshotModel::IdRole).toUuid();
}

// The position is in viewport coordinates, as are indexAt() and visualRect(). Empty space between
// items is never on a name.
bool SnapshotView::isOnName(const QPoint& position) const
{
    const QModelIndex index = indexAt(position);
    return index.isValid() && m_delegate->textRect(visualRect(index)).contains(position);
}

void SnapshotView::mousePressEvent(QMouseEvent* event)
{
    // Only a left press on the picture selects; the name is for renaming.
    if (event->button() == Qt::LeftButton && !isOnName(event->position().toPoint()))
        QAbstractItemView::mousePressEvent(event);
}

void SnapshotView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint position = event->position().toPoint();
    // The base class is not called, so a double click on the picture does nothing. On a fixed row
    // no editor opens, because the model does not flag it as editable.
    if (isOnName(position))
        edit(indexAt(position));
}

void SnapshotView::wheelEvent(QWheelEvent* event)
{
    QListView::wheelEvent(event);
    QScrollBar* bar = horizontalScrollBar();
    if (bar && bar->isVisible())
        bar->setValue(bar->value() - event->angleDelta().y());
}

void SnapshotView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Delete) {
        QAbstractItemView::keyPressEvent(event);
        return;
    }
    const QModelIndexList selected = selectionModel() ? selectionModel()->selectedIndexes() : QModelIndexList();
    ASSERT_X_RETURN(selected.size() == 1, kOneSelectionBug);
    SnapshotModel* snapshots = snapshotModel();
    ASSERT_X_RETURN(snapshots, "No snapshot model");
    const auto menus = selected.first().data(SnapshotModel::ContextMenuRole).value<SnapshotModel::ContextMenus>();
    // On a fixed row the key is swallowed without effect.
    if (menus.testFlag(SnapshotModel::AllowDelete))
        onDeleteSnapshot(snapshots->snapshotId(selected.first()));
}

void SnapshotView::paintEvent(QPaintEvent* event)
{
    QListView::paintEvent(event);
    // A dark outline around the list.
    QPainter painter(viewport());
    const QPen& pen = SnapshotDelegate::outlinePen();
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Qt draws a rectangle's right and bottom edges just outside its size. With a pen 1 wide and a
    // viewport of 200, the width becomes 199 and the outline ends on the last visible pixel.
    painter.drawRect(viewport()->rect().adjusted(0, 0, -pen.width(), -pen.width()));
}

void SnapshotView::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    // For a scroll area this event reports the viewport's size, not that of the whole widget.
    emit sizeChanged(event->size());
}

void SnapshotView::contextMenuEvent(QContextMenuEvent* event)
{
    // A menu requested from the keyboard is ignored, as its position need not lie on the item
    // meant.
    if (event->reason() != QContextMenuEvent::Mouse || !selectionModel())
        return;
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid())
        return;
    ASSERT_X_RETURN(selectionModel()->selectedIndexes().size() == 1, kOneSelectionBug);
    SnapshotModel* snapshots = snapshotModel();
    ASSERT_X_RETURN(snapshots, "No snapshot model");
    // The menu acts on the item under the pointer, selected or not.
    showContextMenu(event->globalPos(), index, snapshots->snapshotId(index));
}

// Commands that are not permitted stay visible but disabled: permissions 1 enables only Recall, 15
// enables all four. The view is the menu's parent, but the caller should delete the menu after
// use, or menus pile up until the view goes.
QMenu* SnapshotView::createContextMenu(int permissions)
{
    const SnapshotModel::ContextMenus flags(permissions);
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("snapshotViewContextMenu"));
    auto add = [menu](const QString& text, MenuCommand command, bool enabled) {
        QAction* action = menu->addAction(text);
        action->setData(int(command));
        action->setEnabled(enabled);
    };
    add(tr("Recall"), MenuCommand::Recall, flags.testFlag(SnapshotModel::AllowRecall));
    add(tr("Update"), MenuCommand::Update, flags.testFlag(SnapshotModel::AllowUpdate));
    menu->addSeparator();
    add(tr("Rename"), MenuCommand::Rename, flags.testFlag(SnapshotModel::AllowRename));
    add(tr("Delete"), MenuCommand::Delete, flags.testFlag(SnapshotModel::AllowDelete));
    return menu;
}

void SnapshotView::showContextMenu(const QPoint& globalPos, const QModelIndex& index, const QUuid& snapshotId)
{
    const auto flags = index.data(SnapshotModel::ContextMenuRole).value<SnapshotModel::ContextMenus>();
    QMenu* menu = createContextMenu(int(flags));
    emit contextMenuWillBeShown();
    // Blocks in its own event loop until the menu closes and returns null if nothing was chosen.
    // The two signals bracket exactly this time.
    QAction* chosen = menu->exec(globalPos);
    emit contextMenuWasShown();
    const QPersistentModelIndex target(index);
    // The commands start at 1, so 0 stands for a dismissed menu and matches no case.
    switch (chosen ? MenuCommand(chosen->data().toInt()) : MenuCommand(0)) {
    case MenuCommand::Delete:
        onDeleteSnapshot(snapshotId);
        break;
    case MenuCommand::Rename:
        if (target.isValid()) {
            scrollTo(target, EnsureVisible);
            edit(target);
        }
        break;
    case MenuCommand::Update:
        onUpdateSnapshot(snapshotId);
        break;
    case MenuCommand::Recall:
        onRecallSnapshot(snapshotId);
        break;
    }
    menu->deleteLater();
}

QByteArray SnapshotView::serializeExclusive() const
{
    if (!selectionModel())
        return QByteArray();
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    if (selected.size() > 1) {
        LOG_E("View can contain only one selected item!!!");
        return QByteArray();
    }
    // With nothing selected an empty text is stored, which deserializeExclusive() reads as a
    // request for the first row.
    const QString value = selected.isEmpty() ? QString() : selected.first().data(SnapshotModel::IdRole).toString();
    QVariantMap state;
    state.insert(QString::fromLatin1(SerializedStateNames::kSelectedSnapshot), value);
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // Must equal the version set in deserializeExclusive(), or saved bytes may be read
    // differently.
    stream.setVersion(kStateStreamVersion);
    stream << state;
    return bytes;
}

void SnapshotView::deserializeExclusive(const QByteArray& bytes)
{
    if (!selectionModel() || !model())
        return;
    QVariantMap state;
    QDataStream stream(bytes);
    stream.setVersion(kStateStreamVersion);
    stream >> state;
    const QString key = QString::fromLatin1(SerializedStateNames::kSelectedSnapshot);
    // Damaged bytes or a missing key leave the current selection untouched.
    if (stream.status() != QDataStream::Ok || !state.contains(key))
        return;
    const QString value = state.value(key).toString();
    if (!value.isEmpty()) {
        // The saved snapshot may not be in the list yet; selectSnapshot() then keeps its id until
        // the thumbnail arrives. Text that is not an id becomes a null id and is ignored.
        selectSnapshot(QUuid::fromString(value));
        return;
    }
    const QUuid first = model()->index(0, 0).data(SnapshotModel::IdRole).toUuid();
    if (!first.isNull())
        selectSnapshot(first);
}
