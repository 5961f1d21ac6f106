/*
 * Fills the list directly from given paths within one model reset, in place of a folder scan: rows
 * are added as pending and then committed together.
 */
#include "RecentFilesModel.h"

#include "FileBrowserThumbnailList.h"
#include "tasks/DirectoryScanTask.h"

CRecentFilesModel::CRecentFilesModel(QObject* parent, int loaderThreads)
    : CFileBrowserModelBase(parent, loaderThreads)
{
}

void CRecentFilesModel::setFiles(const QStringList& files)
{
    QStringList kept;
    for (const QString& file : files)
        if (!file.isEmpty() && QFileInfo::exists(file))
            kept.append(file);
    beginResetModel();
    // An empty string and no value are different requests here: the latter is made when no file
    // was kept.
    resetList(kept.isEmpty() ? std::nullopt : std::optional<QString>(QString()));
    for (const QString& file : kept) {
        const QFileInfo fileInfo(QFileInfo(file).absoluteFilePath());
        const int format = CDirectoryScanTask::classifyFile(fileInfo);
        // A file that exists still gets no row when its format is -1.
        if (format != -1)
            list()->addLine(fileInfo, format, true);
    }
    if (list())
        list()->commitPendingLines(nullptr);
    endResetModel();
}

bool CRecentFilesModel::acceptsFolderOf(const QFileInfo&) const
{
    return true;
}

bool CRecentFilesModel::looksForCompanionsOnDisk() const
{
    // There is no scan: a companion need not be a row.
    return true;
}

bool CRecentFilesModel::isScanRunning() const
{
    return false;
}
