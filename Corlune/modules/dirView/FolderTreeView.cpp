#include "FolderTreeView.h"

#include "models/FolderTreeModel.h"

#include <loggerSupport/qovLog.h>

#include <QAction>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QMetaMethod>
#include <QUrl>

CFolderTreeView::CFolderTreeView(QWidget* parent)
    : QTreeView(parent)
    , m_model(new CFolderTreeModel(this))
{
    setUp();
}

CFolderTreeView::CFolderTreeView(CFolderTreeModel* model, QWidget* parent)
    : QTreeView(parent)
    , m_model(model)
{
    setUp();
}

void CFolderTreeView::setUp()
{
    ASSERT_X_RETURN(m_model, "A folder tree needs a model");
    // A chevron marks a folder with subfolders, brighter under the pointer;
    // the style's boxes and dotted lines would clutter the dark panel.
    setStyleSheet(QStringLiteral(
        "CFolderTreeView::branch { image: none; border-image: none; }\n"
        "CFolderTreeView::branch:has-children:closed { image: url(:/icons/dirView/branch-closed.svg); }\n"
        "CFolderTreeView::branch:has-children:closed:hover { image: url(:/icons/dirView/branch-closed-hover.svg); }\n"
        "CFolderTreeView::branch:has-children:open { image: url(:/icons/dirView/branch-open.svg); }\n"
        "CFolderTreeView::branch:has-children:open:hover { image: url(:/icons/dirView/branch-open-hover.svg); }"));
    // Before the selection model connects its own: a current folder whose
    // row goes (removed on disk) moves the current row, which is no request
    // to browse. Cleared after the selection model has moved it.
    connect(m_model, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this] { m_removingRows = true; });
    setModel(m_model);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, [this] { m_removingRows = false; });
    header()->hide();
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformRowHeights(true);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    // Opening a folder lists the subfolders of its children, for their expanders.
    connect(this, &QTreeView::expanded, m_model, &CFolderTreeModel::expandIndex);
    // Folders listed later above the shown one push it down: it is brought back into view.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &CFolderTreeView::revealShownFolderLater);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &CFolderTreeView::revealShownFolderLater);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, &CFolderTreeView::revealShownFolderLater);

    m_expand = new QAction(tr("Expand"), this);
    m_collapse = new QAction(tr("Collapse"), this);
    m_browse = new QAction(tr("Browse folder"), this);
    connect(m_expand, &QAction::triggered, this, [this] {
        if (currentIndex().isValid())
            expand(currentIndex());
    });
    connect(m_collapse, &QAction::triggered, this, [this] {
        if (currentIndex().isValid())
            collapse(currentIndex());
    });
    connect(m_browse, &QAction::triggered, this, [this] {
        const QString folder = currentFolder();
        if (folder.isEmpty())
            return;
        // The page shows it its own way when it listens; alone, the desktop opens it.
        if (isSignalConnected(QMetaMethod::fromSignal(&CFolderTreeView::showInFileManagerRequested)))
            emit showInFileManagerRequested(folder);
        else
            QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    });
    addActions({m_expand, m_collapse, m_browse});
}

QString CFolderTreeView::currentFolder() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.data(CFolderTreeModel::FolderPathRole).toString() : QString();
}

bool CFolderTreeView::expandToFolder(const QString& folderPath)
{
    if (folderPath.isEmpty() || !QFileInfo(folderPath).isDir()) {
        LOG_W("Cannot show a folder that does not exist: " << folderPath);
        return false;
    }
    const QModelIndex index = m_model->createTree(folderPath);
    ASSERT_X_RETURN_VALUE(index.isValid(), "Cannot expand the tree to " + QDir::cleanPath(folderPath), false);
    for (QModelIndex above = index.parent(); above.isValid(); above = above.parent())
        expand(above);
    m_shownFolder = index;
    revealShownFolder();
    // Selected and made current without a request to browse: the page shows it already.
    m_selectingQuietly = true;
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_selectingQuietly = false;
    return true;
}

void CFolderTreeView::revealShownFolderLater()
{
    if (!m_shownFolder.isValid() || m_revealQueued)
        return;
    m_revealQueued = true;
    QMetaObject::invokeMethod(this, &CFolderTreeView::revealShownFolder, Qt::QueuedConnection);
}

void CFolderTreeView::revealShownFolder()
{
    m_revealQueued = false;
    if (m_shownFolder.isValid())
        scrollTo(m_shownFolder, QAbstractItemView::EnsureVisible);
}

void CFolderTreeView::forgetShownFolder()
{
    m_shownFolder = QPersistentModelIndex();
}

void CFolderTreeView::showEvent(QShowEvent* event)
{
    QTreeView::showEvent(event);
    // Selected while hidden (at start): the view had no height to scroll in.
    revealShownFolderLater();
}

void CFolderTreeView::resizeEvent(QResizeEvent* event)
{
    QTreeView::resizeEvent(event);
    revealShownFolderLater();
}

void CFolderTreeView::mousePressEvent(QMouseEvent* event)
{
    // The user looks around: the tree stays where the user takes it.
    forgetShownFolder();
    QTreeView::mousePressEvent(event);
}

void CFolderTreeView::wheelEvent(QWheelEvent* event)
{
    forgetShownFolder();
    QTreeView::wheelEvent(event);
}

void CFolderTreeView::keyPressEvent(QKeyEvent* event)
{
    forgetShownFolder();
    QTreeView::keyPressEvent(event);
}

QList<QAction*> CFolderTreeView::contextMenuActions() const
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return {};
    return {isExpanded(current) ? m_collapse : m_expand, m_browse};
}

void CFolderTreeView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTreeView::currentChanged(current, previous);
    if (m_selectingQuietly || m_removingRows || !current.isValid())
        return;
    const QString folder = current.data(CFolderTreeModel::FolderPathRole).toString();
    if (!folder.isEmpty())
        emit browseRequested(folder);
}

void CFolderTreeView::contextMenuEvent(QContextMenuEvent* event)
{
    const QList<QAction*> actions = contextMenuActions();
    if (actions.isEmpty())
        return;
    QMenu menu(this);
    menu.addActions(actions);
    menu.exec(event->globalPos());
}
