#include "RecentFilesView.h"

#include "../RecentFilesModel.h"
#include "../deletion/imageDeletion.h"

#include <QPointer>

CRecentFilesView::CRecentFilesView(QWidget* parent)
    : CThumbnailGridView(new CRecentFilesModel(nullptr), nullptr, parent)
{
    m_model = static_cast<CRecentFilesModel*>(browserModel());
    m_model->setParent(this);
    setModel(m_model);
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
