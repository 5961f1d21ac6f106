#include "ThumbnailGridView.h"

#include "../FileBrowserDelegate.h"
#include "../FileBrowserModelBase.h"
#include "../FileBrowserThumbnailList.h"
#include "../FileBrowserTypes.h"
#include "../deletion/imageDeletion.h"
#include "gridGeometry.h"
#include "showInFileManager.h"

#include <loggerSupport/qovLog.h>
#include <utilsDll/qovConstants.h>
#include <utilsWidgets/uiHelpers/uiHelpers.h>
#include <utilsWidgets/widgets/messageBox.h>

#include <QAbstractProxyModel>
#include <QAction>
#include <QContextMenuEvent>
#include <QDrag>
#include <QGuiApplication>
#include <QHoverEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMetaMethod>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QShortcut>
#include <QUrl>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

const char* const kChoiceProperty = "SelectionResult";

// Whether the context menu's item can be opened: it is still listed and its
// picture did not fail to load.
bool canOpen(const QModelIndex& index)
{
    return index.isValid() && (index.flags() & Qt::ItemIsSelectable)
           && index.data(FileBrowser::ThumbnailStateRole).toInt() != FileBrowser::Failed;
}

} // namespace

CThumbnailGridView::CThumbnailGridView(CFileBrowserModelBase* model, QAbstractItemModel* shown, QWidget* parent)
    : QListView(parent)
    , m_model(model)
{
    viewport()->setAttribute(Qt::WA_Hover);
    // The grid fills its own background (paintEvent): the widgets beneath are
    // not painted again for every scroll step, and a scroll moves the pixels
    // already drawn, painting only the strip that comes into view.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setFrameShape(QFrame::NoFrame);
    setMovement(QListView::Static);
    setFlow(QListView::LeftToRight);
    setResizeMode(QListView::Fixed);
    setLayoutMode(QListView::SinglePass);
    setViewMode(QListView::ListMode);
    setUniformItemSizes(true);
    setWrapping(true);
    setTextElideMode(Qt::ElideRight);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);

    m_delegate = new FileBrowserDelegate(this);
    setItemDelegate(m_delegate);
    setModel(shown);

    // A scroll lets the loads of what went out of sight go, a moment after it starts.
    m_dropLoadsTimer.setSingleShot(true);
    m_dropLoadsTimer.setInterval(100);
    connect(&m_dropLoadsTimer, &QTimer::timeout, this, &CThumbnailGridView::dropLoadsOutOfSight);

    connect(m_model, &CFileBrowserModelBase::hiResQueriesIsAllowed, viewport(), qOverload<>(&QWidget::update));
    connect(m_model, &CFileBrowserModelBase::exifImageLoaded, this, [this](int row) {
        if (const int shown = shownRow(row); shown >= 0)
            emit exifImageLoaded(shown);
    });
    connect(m_model, &CFileBrowserModelBase::hiResImageLoaded, this, [this](int row) {
        if (const int shown = shownRow(row); shown >= 0)
            emit hiResImageLoaded(shown);
    });

    // After the editor has closed: the box must not open inside its commit.
    connect(
        m_model, &CFileBrowserModelBase::renameRefused, this,
        [this](const QString& text) {
            QOV_ztnv7::CMessageBox::warning(this, QOV_ztnv7::kProductNameQ, text, QMessageBox::Ok,
                                            QMessageBox::NoButton);
        },
        Qt::QueuedConnection);

    auto* deleteKey = new QShortcut(QKeySequence::Delete, this);
    deleteKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(deleteKey, &QShortcut::activated, this, &CThumbnailGridView::deleteSelection);
    followParent(parentWidget());
}

int CThumbnailGridView::shownRow(int modelRow) const
{
    const QModelIndex source = m_model->index(modelRow, 0);
    const auto* proxy = qobject_cast<const QAbstractProxyModel*>(model());
    const QModelIndex shown = proxy ? proxy->mapFromSource(source) : source;
    return shown.isValid() ? shown.row() : -1;
}

void CThumbnailGridView::followParent(QWidget* parent)
{
    if (parent)
        parent->installEventFilter(this);
}

bool CThumbnailGridView::event(QEvent* event)
{
    // The filter goes with the parent it was installed on.
    if (event->type() == QEvent::ParentAboutToChange && parentWidget())
        parentWidget()->removeEventFilter(this);
    const bool handled = QListView::event(event);
    if (event->type() == QEvent::ParentChange)
        followParent(parentWidget());
    return handled;
}

bool CThumbnailGridView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && parentEvent(event))
        return true;
    return QListView::eventFilter(watched, event);
}

bool CThumbnailGridView::parentEvent(QEvent* event)
{
    if (!isVisible() || !parentWidget()->isVisible())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            return false;
        // A click beside the grid lets go of what was selected.
        selectionModel()->clear();
        return true;
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        QModelIndexList selected = selectedIndexes();
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !selected.isEmpty()) {
            std::sort(selected.begin(), selected.end());
            openFile(selected.first());
        } else {
            keyPressEvent(key);
        }
        return true;
    }
    case QEvent::KeyRelease:
        keyReleaseEvent(static_cast<QKeyEvent*>(event));
        return true;
    case QEvent::FocusIn:
        setFocus(static_cast<QFocusEvent*>(event)->reason());
        return true;
    default:
        return false;
    }
}

void CThumbnailGridView::updateGeometries()
{
    QListView::updateGeometries();
    updateWheelStep();
}

void CThumbnailGridView::updateWheelStep()
{
    if (verticalScrollMode() != QAbstractItemView::ScrollPerPixel)
        return;
    const int smallest = FileBrowserGrid::minVignetteSize(availableViewportWidth());
    const int step = std::max(1, int(std::lround(13.0 * gridSize().height() / smallest)));
    if (verticalScrollBar()->singleStep() != step)
        verticalScrollBar()->setSingleStep(step);
}

void CThumbnailGridView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    QScrollBar* bar = verticalScrollBar();
    if (!index.isValid() || bar->maximum() == bar->minimum() || m_delegate->editingIndex().isValid())
        return;
    QListView::scrollTo(index, hint);
    const int rows = model()->rowCount(rootIndex());
    const QSize cell = gridSize();
    if (rows < 2 || cell.width() <= 0)
        return;
    // The first and the last row of cells show at the very top and bottom,
    // without a strip of the margin beside them.
    const int columns = std::max(1, viewport()->width() / cell.width());
    const int lastRowStart = columns * (rows % columns == 0 ? rows / columns - 1 : rows / columns);
    if (index.row() < columns)
        bar->setValue(bar->minimum());
    else if (index.row() >= lastRowStart)
        bar->setValue(bar->maximum());
}

bool CThumbnailGridView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    if (!QListView::edit(index, trigger, event))
        return false;
    // The name line may lie below the viewport's edge: the editor shows whole.
    if (QLineEdit* editor = m_delegate->editor())
        QOV_ztnv7::ensureWidgetVisible(this, editor, 0, 0);
    return true;
}

QStringList CThumbnailGridView::selectedFiles() const
{
    QStringList files;
    for (const QModelIndex& index : selectedIndexes()) {
        const QString path = index.data(FileBrowser::FilePathRole).toString();
        ASSERT_X_CONTINUE(!path.isEmpty(), "A selected item has no path");
        files << path;
    }
    return files;
}

int CThumbnailGridView::availableViewportWidth() const
{
    const int width = maximumViewportSize().width();
    const int available = width >= 2 ? width - 1 : 0;
    // The scroll bar's room is kept whether it shows or not, so the grid does not jump when it appears.
    return qMax(0, available - style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar()));
}

int CThumbnailGridView::fittedVignetteSize(int size) const
{
    return FileBrowserGrid::fittedVignetteSize(availableViewportWidth(), size);
}

int CThumbnailGridView::columnsCount(int size) const
{
    return FileBrowserGrid::columnsCount(availableViewportWidth(), size);
}

int CThumbnailGridView::setVignetteSize(int size)
{
    m_wantedColumns = 0;
    return applyVignetteSize(size);
}

int CThumbnailGridView::applyVignetteSize(int size)
{
    updateGeometries();
    const int fitted = fittedVignetteSize(size);
    if (fitted == m_requestedSize)
        return fitted;
    const QPersistentModelIndex centre = indexAt(viewport()->rect().center());
    m_requestedSize = fitted;
    adjustGrid(false, false);
    if (centre.isValid())
        scrollTo(centre, QAbstractItemView::PositionAtCenter);
    return fitted;
}

void CThumbnailGridView::setColumnsCount(int columns)
{
    if (columns < 2 || columns > 10)
        return;
    // Before the cells change: a scroll bar that comes or goes with them resizes the view.
    m_wantedColumns = columns;
    applyVignetteSize(availableViewportWidth() / columns);
}

void CThumbnailGridView::enableProcessing(bool enable)
{
    m_model->enableProcessing(enable);
    if (enable)
        viewport()->update();
}

void CThumbnailGridView::adjustGrid(bool keepColumnsCount, bool emitSignals)
{
    const int width = availableViewportWidth();
    int side = 0;
    if (!keepColumnsCount || m_columnsCount <= 0)
        side = FileBrowserGrid::fittedVignetteSize(width,
                                                   qMax(FileBrowserGrid::minVignetteSize(width), m_requestedSize));
    else if (m_columnsCount < 2 || m_columnsCount > 10)
        side = FileBrowserGrid::minVignetteSize(width);
    else
        side = qMax(1, width / m_columnsCount);
    const QSize oldGrid = gridSize();
    if (oldGrid != QSize(side, side)) {
        setUpdatesEnabled(false);
        m_delegate->setCellSize(QSize(side, side));
        setGridSize(QSize(side, side));
        setUpdatesEnabled(true);
    }
    m_model->setShownSize(m_delegate->thumbnailRect(QRect(0, 0, side, side)).size());
    if (!keepColumnsCount)
        m_columnsCount = FileBrowserGrid::columnsCount(width, side);
    updateWheelStep();
    if (emitSignals && oldGrid != gridSize())
        emit vigntetteSizeChanged(side, oldGrid.isValid() ? oldGrid.width() : -1);
}

void CThumbnailGridView::paintViewportBackground(const QPaintEvent* event)
{
    QPainter painter(viewport());
    const QBrush background = viewport()->palette().brush(viewport()->backgroundRole());
    for (const QRect& rect : event->region())
        painter.fillRect(rect, background);
}

void CThumbnailGridView::paintEvent(QPaintEvent* event)
{
    // A whole repaint (a scroll that moved the pixels paints only a strip)
    // pins what shows and reads ahead.
    const bool whole = event->rect() == viewport()->rect();
    if (whole)
        pinShownPictures();
    paintViewportBackground(event);
    QListView::paintEvent(event);
    if (whole)
        querySiblingPages();
}

CThumbnailGridView::SShownRows CThumbnailGridView::shownRows() const
{
    const int rows = model() ? model()->rowCount() : 0;
    const QModelIndex first = indexAt(QPoint(1, 1));
    const QSize cell = gridSize();
    if (rows == 0 || !first.isValid() || cell.width() <= 0 || cell.height() <= 0)
        return {};
    // Whole screens of cells, a row of cells cut at the bottom counted in.
    const int columns = qMax(1, viewport()->width() / cell.width());
    const int visibleRows = (viewport()->height() + cell.height() - 1) / cell.height();
    return {first.row(), columns * qMax(1, visibleRows), rows};
}

void CThumbnailGridView::pinShownPictures()
{
    const SShownRows shown = shownRows();
    if (shown.page == 0 || !m_model->hasSession())
        return;
    m_model->beginPersistentPixmaps();
    // This page and the next.
    for (int row = shown.first; row < qMin(shown.rows, shown.first + 2 * shown.page); ++row)
        model()->setData(model()->index(row, 0), QVariant(), FileBrowser::PersistPixmapRole);
    m_model->commitPersistentPixmaps();
}

void CThumbnailGridView::querySiblingPages()
{
    if (verticalScrollBar()->maximum() == verticalScrollBar()->minimum())
        return;
    const SShownRows shown = shownRows();
    if (shown.page == 0)
        return;
    // Reading a decoration queues its load: the page before (nearest
    // first) when scrolled down, and the page after.
    if (verticalOffset() > 0)
        for (int row = shown.first - 1; row >= qMax(0, shown.first - shown.page); --row)
            model()->index(row, 0).data(Qt::DecorationRole);
    for (int row = shown.first + shown.page; row < qMin(shown.rows, shown.first + 2 * shown.page); ++row)
        model()->index(row, 0).data(Qt::DecorationRole);
}

void CThumbnailGridView::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    // Columns the user chose stay as many at any width.
    if (m_wantedColumns > 0)
        m_requestedSize = fittedVignetteSize(availableViewportWidth() / m_wantedColumns);
    adjustGrid(false, true);
}

void CThumbnailGridView::wheelEvent(QWheelEvent* event)
{
    if ((event->modifiers() & Qt::ControlModifier) && event->angleDelta().y() != 0) {
        emit zoomFileBrowserView(event->angleDelta().y());
        event->accept();
        return;
    }
    if (verticalScrollBar()->maximum() > verticalScrollBar()->minimum())
        QListView::wheelEvent(event);
}

void CThumbnailGridView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid())
        return;
    // The name line renames; the rest of the cell opens.
    if (canRename() && m_delegate->textRect(visualRect(index)).contains(event->position().toPoint())) {
        edit(index);
        return;
    }
    openFile(index);
}

void CThumbnailGridView::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && state() != EditingState) {
        QModelIndexList selected = selectedIndexes();
        if (!selected.isEmpty()) {
            std::sort(selected.begin(), selected.end());
            openFile(selected.first());
            return;
        }
    }
    QListView::keyPressEvent(event);
}

QModelIndex CThumbnailGridView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex moved = QListView::moveCursor(action, modifiers);
    const QModelIndex current = currentIndex();
    if ((action != MoveLeft && action != MoveRight) || moved != current || !current.isValid())
        return moved;
    // At the edge of a row of cells, Left and Right go on to the previous or next row.
    const int step = action == MoveLeft ? -1 : 1;
    for (int row = current.row() + step; row >= 0 && row < model()->rowCount(); row += step) {
        const QModelIndex candidate = model()->index(row, 0);
        if (candidate.flags() & Qt::ItemIsSelectable)
            return candidate;
    }
    return current;
}

void CThumbnailGridView::scrollContentsBy(int dx, int dy)
{
    // Not restarted while the scroll goes on: rows scrolled past let their
    // loads go every tenth of a second, so the queue stays a few screens long.
    if (dy != 0 && !m_dropLoadsTimer.isActive())
        m_dropLoadsTimer.start();
    QListView::scrollContentsBy(dx, dy);
}

bool CThumbnailGridView::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
        m_pointer = static_cast<QHoverEvent*>(event)->position().toPoint();
        break;
    case QEvent::MouseMove:
        m_pointer = static_cast<QMouseEvent*>(event)->position().toPoint();
        break;
    case QEvent::HoverLeave:
    case QEvent::Leave:
        m_pointer.reset();
        break;
    default:
        break;
    }
    return QListView::viewportEvent(event);
}

void CThumbnailGridView::verticalScrollbarValueChanged(int value)
{
    // What the base class does, but for the pointer's place: asking it of an
    // X server is a round trip, at every scroll step.
    if (verticalScrollBar()->maximum() == value && model() && model()->canFetchMore(rootIndex()))
        model()->fetchMore(rootIndex());
    if (!m_pointer || !viewport()->rect().contains(*m_pointer))
        return;
    // A hover over the same place: the hovered cell is the one now beneath it.
    const QPointF at(*m_pointer);
    QHoverEvent hover(QEvent::HoverMove, at, viewport()->mapToGlobal(at), at, QGuiApplication::keyboardModifiers());
    QCoreApplication::sendEvent(viewport(), &hover);
}

void CThumbnailGridView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                     const QList<int>& roles)
{
    // Every cell is of the grid's size, whatever its row holds: a change of
    // data never moves a cell. QListView would lay all the rows out again
    // for a new decoration, at every thumbnail that lands; it is passed by.
    if (!topLeft.isValid() || !bottomRight.isValid() || topLeft == bottomRight || !isVisible()
        || state() == EditingState) {
        QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
        return;
    }
    // Rows are laid out in order: the rows on screen are one run.
    const QModelIndex firstShown = indexAt(QPoint(1, 1));
    const QModelIndex lastShown = indexAt(viewport()->rect().bottomRight() - QPoint(1, 1));
    const int first = qMax(topLeft.row(), firstShown.isValid() ? firstShown.row() : 0);
    const int last = qMin(bottomRight.row(), lastShown.isValid() ? lastShown.row() : model()->rowCount() - 1);
    if (first > last)
        return;
    const QRect area =
        visualRect(model()->index(first, 0, rootIndex())).united(visualRect(model()->index(last, 0, rootIndex())));
    // The cells between the two run across the whole width.
    viewport()->update(QRect(0, area.top(), viewport()->width(), area.height()));
}

void CThumbnailGridView::dropLoadsOutOfSight()
{
    CFileBrowserThumbnailList* list = m_model->list();
    const SShownRows shown = shownRows();
    if (!list || shown.page == 0)
        return;
    // The screen before and the screen after stay, so a short scroll back finds them loading.
    QSet<QString> keep;
    for (int row = qMax(0, shown.first - shown.page); row < qMin(shown.rows, shown.first + 2 * shown.page); ++row)
        keep.insert(model()->index(row, 0).data(FileBrowser::FilePathRole).toString());
    list->dropPendingLoadsExcept(keep);
}

void CThumbnailGridView::openFile(const QModelIndex& index)
{
    const QString path = index.data(FileBrowser::FilePathRole).toString();
    if (path.isEmpty() || !(index.flags() & Qt::ItemIsSelectable))
        return;
    const QSize size = index.data(FileBrowser::ImageSizeRole).toSize();
    const bool sized = size.width() >= 0 && size.height() >= 0;
    emit fileSelected(path, sized ? index.data(Qt::DecorationRole).value<QPixmap>() : QPixmap(), size);
}

QModelIndex CThumbnailGridView::indexOfFile(const QFileInfo& file) const
{
    const QString path = file.absoluteFilePath();
    for (int row = 0; model() && row < model()->rowCount(); ++row) {
        const QModelIndex index = model()->index(row, 0);
        if (QFileInfo(index.data(FileBrowser::FilePathRole).toString()).absoluteFilePath() == path)
            return index;
    }
    return QModelIndex();
}

void CThumbnailGridView::setOutOfDated(const QFileInfo& file)
{
    const QModelIndex index = indexOfFile(file);
    if (!index.isValid())
        return;
    m_awaitingChange.append(file);
    model()->setData(index, QVariant(), FileBrowser::RefreshPixmapRole);
}

void CThumbnailGridView::onFileModified(const QFileInfo& file)
{
    m_model->refreshImageContent(file);
    const auto awaited = std::find_if(m_awaitingChange.begin(), m_awaitingChange.end(), [&file](const QFileInfo& one) {
        return one.absoluteFilePath() == file.absoluteFilePath();
    });
    if (awaited == m_awaitingChange.end())
        return;
    m_awaitingChange.erase(awaited);
    scrollTo(file);
}

void CThumbnailGridView::scrollTo(const QFileInfo& file)
{
    const QModelIndex index = indexOfFile(file);
    if (index.isValid())
        scrollTo(index, QAbstractItemView::EnsureVisible);
}

void CThumbnailGridView::scrollToSelectionLater()
{
    QTimer::singleShot(0, this, [this] {
        const QModelIndex current = currentIndex();
        if (current.isValid() && selectionModel()->isSelected(current)) {
            scrollTo(current, QAbstractItemView::EnsureVisible);
            return;
        }
        const QModelIndexList selected = selectedIndexes();
        if (!selected.isEmpty())
            scrollTo(selected.first(), QAbstractItemView::EnsureVisible);
    });
}

void CThumbnailGridView::prepareDeletion(FileBrowser::SDeletionTarget&)
{
}

void CThumbnailGridView::deleteSelection()
{
    FileBrowser::SDeletionTarget target;
    target.view = this;
    target.model = m_model;
    prepareDeletion(target);
    FileBrowser::deleteImages(target, selectedIndexes());
}

QList<QAction*> CThumbnailGridView::contextMenuActions(QObject* parent) const
{
    QList<QAction*> actions;
    const QModelIndexList selected = selectedIndexes();
    if (selected.isEmpty())
        return actions;
    const auto add = [&](const QString& text, EMenuChoice choice) {
        auto* action = new QAction(text, parent);
        action->setProperty(kChoiceProperty, int(choice));
        actions << action;
        return action;
    };
    const QModelIndex first = selected.first();
    add(tr("Open"), MenuOpen)->setEnabled(canOpen(first));
    if (canRename())
        add(tr("Rename"), MenuRename);
    add(tr("Delete"), MenuDelete)->setShortcut(QKeySequence::Delete);
    add(tr("Show in File Manager"), MenuShowInFileManager);
    if (m_batchAvailable && selected.size() >= 2
        && isSignalConnected(QMetaMethod::fromSignal(&CThumbnailGridView::startBatchProcessing)))
        add(tr("Process in batch"), MenuProcessInBatch);
    return actions;
}

void CThumbnailGridView::contextMenuEvent(QContextMenuEvent* event)
{
    if (selectedIndexes().isEmpty()) {
        QAbstractScrollArea::contextMenuEvent(event);
        return;
    }
    showContextMenu(event->globalPos());
}

void CThumbnailGridView::showContextMenu(const QPoint& globalPos)
{
    const QModelIndexList selected = selectedIndexes();
    if (selected.isEmpty())
        return;
    const QPersistentModelIndex item = selected.first();
    QMenu menu(viewport());
    menu.setObjectName(QStringLiteral("thumbnailGridMenu"));
    const QList<QAction*> actions = contextMenuActions(&menu);
    menu.addActions(actions);
    menu.setFixedWidth(menu.sizeHint().width() + 20);
    // The item may fail to load, or go from the folder, while the menu is open: Open follows it.
    const auto open = std::find_if(actions.cbegin(), actions.cend(), [](const QAction* action) {
        return action->property(kChoiceProperty).toInt() == MenuOpen;
    });
    if (open != actions.cend() && model()) {
        QAction* const action = *open;
        const auto follow = [action, item] { action->setEnabled(canOpen(item)); };
        connect(model(), &QAbstractItemModel::dataChanged, &menu, follow);
        connect(model(), &QAbstractItemModel::rowsRemoved, &menu, follow);
        connect(model(), &QAbstractItemModel::layoutChanged, &menu, follow);
        connect(model(), &QAbstractItemModel::modelReset, &menu, follow);
    }
    const QAction* chosen = menu.exec(globalPos);
    switch (chosen ? chosen->property(kChoiceProperty).toInt() : MenuNone) {
    case MenuOpen:
        openFile(item);
        break;
    case MenuShowInFileManager:
        FileBrowser::showInFileManager({item.data(FileBrowser::FilePathRole).toString()});
        break;
    case MenuRename:
        edit(item);
        break;
    case MenuDelete:
        deleteSelection();
        break;
    case MenuProcessInBatch:
        emit startBatchProcessing(selectedFiles());
        break;
    default:
        break;
    }
}

QMimeData* CThumbnailGridView::dragMimeData() const
{
    const QStringList files = selectedFiles();
    if (files.isEmpty())
        return nullptr;
    QList<QUrl> urls;
    for (const QString& file : files)
        urls << QUrl::fromLocalFile(file);
    auto* mime = new QMimeData;
    mime->setUrls(urls);
    return mime;
}

void CThumbnailGridView::startDrag(Qt::DropActions)
{
    QMimeData* mime = dragMimeData();
    if (!mime)
        return;
    // Files leave as copies; a move out of the browser would happen behind its watcher's back only.
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    const QPixmap picture = currentIndex().data(Qt::DecorationRole).value<QPixmap>();
    if (!picture.isNull())
        drag->setPixmap(picture.scaled(96, 96, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}
