/*
 * Answers a folder listing's questions straight from the file browser's grid and keeps no copy of
 * the rows. The view is held through a QPointer, so once it is gone the listing has no folder and
 * no rows. showFolder() sends the grid to another folder, and the view's scan signals are passed
 * on as the end of the listing.
 */
#include "BrowserFolderListing.h"

#include <fileBrowser/FileBrowserModel.h>
#include <fileBrowser/FileBrowserTypes.h>
#include <fileBrowser/views/FileBrowserView.h>

#include <QDir>

CBrowserFolderListing::CBrowserFolderListing(CFileBrowserView* view, QObject* parent)
    : IFolderListing(parent)
    , m_view(view)
{
    connect(view, &CFileBrowserView::dirScanFinished, this, &IFolderListing::listingFinished);
    connect(view, &CFileBrowserView::dirScanAborted, this, &IFolderListing::listingAborted);
}

QString CBrowserFolderListing::currentFolder() const
{
    return m_view ? m_view->currentDirectory() : QString();
}

QString CBrowserFolderListing::lastFolder() const
{
    return CFileBrowserView::lastDirectoryPath(false);
}

void CBrowserFolderListing::showFolder(const QString& folder, bool /*rememberAsLast*/)
{
    // The grid already shows it (or cannot show anything): its rows are the
    // listing. A grid that shows no folder yet shows none (an empty path is
    // no folder, not the program's working folder).
    const QString shown = m_view ? m_view->currentDirectory() : QString();
    const bool alreadyShown = !shown.isEmpty() && QDir(folder) == QDir(shown);
    // This emission happens inside the call, so a listener has to be connected before it calls
    // showFolder().
    if (!m_view || alreadyShown || !m_view->setDirectory(folder))
        emit listingFinished();
}

int CBrowserFolderListing::count() const
{
    return m_view ? m_view->model()->rowCount() : 0;
}

QVariant CBrowserFolderListing::rowData(int row, int role) const
{
    // The row accessors rely on this check: an invalid variant turns into an empty string or a
    // null pixmap.
    if (!m_view || row < 0 || row >= count())
        return QVariant();
    return m_view->model()->index(row, 0).data(role);
}

QString CBrowserFolderListing::filePath(int row) const
{
    return rowData(row, FileBrowser::FilePathRole).toString();
}

QString CBrowserFolderListing::displayName(int row) const
{
    return rowData(row, FileBrowser::FileNameRole).toString();
}

QPixmap CBrowserFolderListing::thumbnail(int row) const
{
    return rowData(row, Qt::DecorationRole).value<QPixmap>();
}

QSize CBrowserFolderListing::originalSize(int row) const
{
    const QVariant size = rowData(row, FileBrowser::ImageSizeRole);
    // A row out of range also ends up as (-1, -1), since rowData() gives an invalid variant for
    // it.
    return size.isValid() ? size.toSize() : QSize(-1, -1);
}

void CBrowserFolderListing::refreshThumbnails()
{
    if (m_view)
        m_view->folderModel()->refreshAllPixmaps();
}
