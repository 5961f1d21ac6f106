#include "RecentFilesView.h"

#include "../FileBrowserProxyModel.h"
#include "../RecentFilesModel.h"
#include "../deletion/imageDeletion.h"

#include <QPainter>
#include <QPointer>

CRecentFilesView::CRecentFilesView(QWidget* parent)
    : CThumbnailGridView(new CRecentFilesModel(nullptr), new CFileBrowserProxyModel(nullptr), parent)
{
    // The model and the proxy were made before the view existed to own them.
    m_model = static_cast<CRecentFilesModel*>(browserModel());
    m_proxy = static_cast<CFileBrowserProxyModel*>(model());
    m_proxy->setParent(this);
    m_model->setParent(m_proxy);
    m_proxy->setSourceModel(m_model);
    // Sorted like the folder's grid, by the user's order.
    m_proxy->sort(0, Qt::AscendingOrder);
    // A new order moves the rows: the selected image stays in sight.
    connect(m_proxy, &CFileBrowserProxyModel::sortOrderChanged, this, &CRecentFilesView::scrollToSelectionLater);
}

void CRecentFilesView::setSortOrder(int order)
{
    m_proxy->setSortOrder(order);
}

void CRecentFilesView::setRecentFiles(const QStringList& files)
{
    m_model->setFiles(files);
}

void CRecentFilesView::prepareDeletion(FileBrowser::SDeletionTarget& target)
{
    target.textContext = "CRecentFilesView";
    QPointer<CRecentFilesView> view(this);
    target.fileRemoved = [view](const QString& path) {
        if (view)
            emit view->recentFileRemoved(path);
    };
}

void CRecentFilesView::paintEvent(QPaintEvent* event)
{
    if (m_proxy->rowCount() > 0) {
        CThumbnailGridView::paintEvent(event);
        return;
    }
    // No scan to wait for: an empty history says so at once, clipped (not
    // shrunk) in a narrow view.
    paintViewportBackground(event);
    QPainter painter(viewport());
    QFont font(QStringLiteral("OpenSansLight"));
    font.setPointSize(27);
    painter.setFont(font);
    painter.setPen(QColor(80, 80, 80));
    painter.drawText(viewport()->rect(), Qt::AlignCenter, tr("You have no image history yet"));
}

void CRecentFilesView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    CThumbnailGridView::selectionChanged(selected, deselected);
    emit selectionUpdated();
}
