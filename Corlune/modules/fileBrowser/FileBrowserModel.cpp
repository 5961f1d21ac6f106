/*
 * Keeps the rows of one folder in step with a scan that runs on the global thread pool. Choosing a
 * folder resets the list and starts a task that is given the list; while it runs, a timer moves
 * the lines found into the model, and the end of the scan moves in the rest. A repeated scan then
 * also drops the rows of files that are gone and reloads changed ones. There is one scan at a
 * time, and since it holds a plain pointer to the list, it must be stopped before the list is
 * replaced or destroyed.
 */
#include "FileBrowserModel.h"

#include "FileBrowserThumbnailList.h"
#include "systemFolders.h"
#include "tasks/DirectoryScanTask.h"

#include <loggerSupport/qovLog.h>

#include <QElapsedTimer>
#include <QThreadPool>
#include <QTimer>

class CFileBrowserModel::pimpl
{
public:
    QString currentDirectory;
    // Owned here and not by the pool; set from startScan until the scan is stopped or its end is
    // handled.
    std::unique_ptr<CDirectoryScanTask> scan;
    // True also while no folder was scanned yet, so an idle model counts as finished.
    bool scanFinished = true;
    QTimer flushTimer;
    QElapsedTimer scanClock;
    QStringList unshownImageNames;
};

CFileBrowserModel::CFileBrowserModel(QObject* parent, int loaderThreads)
    : CFileBrowserModelBase(parent, loaderThreads)
    , m_d(std::make_unique<pimpl>())
{
    // The scan's signals carry a QDir, and a connection queued between threads can only deliver
    // registered types.
    qRegisterMetaType<QDir>("QDir");
    m_d->flushTimer.setInterval(kFlushIntervalMs);
    connect(&m_d->flushTimer, &QTimer::timeout, this, &CFileBrowserModel::updateData);
}

CFileBrowserModel::~CFileBrowserModel()
{
    // The base class destroys the list after this destructor, and a running scan would still write
    // to it.
    stopScan();
}

const QString& CFileBrowserModel::currentDirectory() const
{
    return m_d->currentDirectory;
}

bool CFileBrowserModel::isScanFinished() const
{
    return m_d->scanFinished;
}

const QStringList& CFileBrowserModel::unshownImageNames() const
{
    return m_d->unshownImageNames;
}

void CFileBrowserModel::setUnshownImageNames(const QStringList& names)
{
    if (names == m_d->unshownImageNames)
        return;
    m_d->unshownImageNames = names;
    if (!names.isEmpty())
        LOG_W("Images whose names are not valid UTF-8 cannot be shown: " << names.join(", "));
    emit unshownImagesChanged();
}

bool CFileBrowserModel::acceptsFolderOf(const QFileInfo& fileInfo) const
{
    // Direct children only: a file in a subfolder has another parent folder and is refused.
    return list() && fileInfo.absoluteDir() == list()->folder();
}

bool CFileBrowserModel::looksForCompanionsOnDisk() const
{
    // The scan lists every file: a pair is complete once both rows are in,
    // and rows whose partner arrives later are announced again then. A look
    // on disk per row would make a large folder quadratic.
    return false;
}

bool CFileBrowserModel::isScanRunning() const
{
    return !m_d->scanFinished;
}

bool CFileBrowserModel::setDirectory(const QString& folder)
{
    // Compared cleaned, so "/photos/" and "/photos" are the same folder and cause no new scan.
    if (QDir::cleanPath(folder) == QDir::cleanPath(m_d->currentDirectory)
        && folder.isEmpty() == m_d->currentDirectory.isEmpty())
        return false;
    // Must come before resetList, which gives up the list the running scan works on.
    stopScan();
    m_d->flushTimer.stop();
    beginResetModel();
    m_d->currentDirectory = folder;
    setUnshownImageNames({});
    const bool readable = !folder.isEmpty() && QFileInfo(folder).isDir() && QFileInfo(folder).isReadable()
                          && !FileBrowser::isSystemFolder(folder);
    if (readable) {
        LOG_D("FileBrowser: try to scan of '" << folder << "' directory...");
        emit prepareToScan();
        resetList(QDir(folder).absolutePath());
        m_d->scanClock.start();
        startScan(true);
        endResetModel();
    } else {
        // Both signals are sent for a folder that cannot be shown too, so that listeners waiting
        // for an end get one. The list is null from here on.
        emit scanStarted();
        resetList(std::nullopt);
        if (!folder.isEmpty())
            LOG_D("FileBrowser: unable to read of '" << folder << "' directory");
        endResetModel();
        emit scanFinished(false);
    }
    return true;
}

// Needs a list: both callers that scan again check for one first, and setDirectory has just made
// it.
void CFileBrowserModel::startScan(bool initialScan)
{
    stopScan();
    m_d->scanFinished = false;
    m_d->scan = std::make_unique<CDirectoryScanTask>(list()->folder(), initialScan, list());
    // The unique_ptr owns the task; the pool would otherwise delete it after its run, and it would
    // be freed twice.
    m_d->scan->setAutoDelete(false);
    connect(m_d->scan.get(), &CDirectoryScanTask::dirScanStarted, this, &CFileBrowserModel::onDirScanStarted);
    connect(m_d->scan.get(), &CDirectoryScanTask::dirScanFinished, this, &CFileBrowserModel::onDirScanFinished);
    QThreadPool::globalInstance()->start(m_d->scan.get(), 0);
}

void CFileBrowserModel::stopScan()
{
    if (!m_d->scan)
        return;
    // Cut off first, so that what the task emits while it stops does not run the finish handling.
    disconnect(m_d->scan.get(), nullptr, this, nullptr);
    m_d->scan->stop();
    // A task taken back from the queue never ran, so there is no end to wait for. One already
    // running must end before the reset below deletes it.
    if (!QThreadPool::globalInstance()->tryTake(m_d->scan.get()))
        m_d->scan->waitFinished();
    m_d->scan.reset();
    m_d->scanFinished = true;
}

void CFileBrowserModel::onDirScanStarted(const QDir& dir, bool)
{
    // Drops word from a scan of a folder that is no longer shown.
    if (!list() || dir != list()->folder())
        return;
    updateData();
    emit scanStarted();
    m_d->flushTimer.start();
}

void CFileBrowserModel::onDirScanFinished(const QDir& dir, bool cancelled, bool hasContent, bool initialScan)
{
    if (!list() || dir != list()->folder())
        return;
    m_d->flushTimer.stop();
    if (m_d->scan) {
        // The signal can arrive while the task is still leaving its run, and it must not be
        // deleted before that.
        m_d->scan->waitFinished();
        if (!cancelled)
            setUnshownImageNames(m_d->scan->unaddressableImages());
        // The task goes and the flag is set before scanFinished is emitted, so a slot may ask for
        // the state or start another scan.
        m_d->scan.reset();
    }
    m_d->scanFinished = true;
    if (hasContent)
        updateData();
    emit scanFinished(cancelled);
    if (initialScan) {
        LOG_D("FileBrowser: scan of '" << dir.absolutePath()
                                       << "' directory was finished. Count of directory entries = " << rowCount()
                                       << ". Execution time " << m_d->scanClock.elapsed() << " msecs.");
        return;
    }
    // The row number stays after a removal, because the next row moves up into it: with A, B and C
    // and B gone, row 1 is looked at twice, the second time as C.
    for (int row = 0; row < rowCount();) {
        const QFileInfo file(list()->line(row)->filePath());
        if (!file.exists()) {
            removeFileInfo(file);
            continue;
        }
        refreshImageContent(file);
        ++row;
    }
}

void CFileBrowserModel::stopBeforeQuit()
{
    m_d->flushTimer.stop();
    stopScan();
}

void CFileBrowserModel::refreshAllPixmaps()
{
    CFileBrowserThumbnailList* rows = list();
    // Without rows, index(rowCount() - 1) below would be an invalid index.
    if (!rows || rowCount() == 0)
        return;
    for (int row = 0; row < rowCount(); ++row)
        rows->refreshPixmap(row);
    emit dataChanged(index(0), index(rowCount() - 1));
}

void CFileBrowserModel::tryToReloadDirectory()
{
    if (!list() || !QFileInfo(m_d->currentDirectory).isReadable())
        return;
    // A scan under way starts again rather than stopping: stopped, it would
    // leave the folder listed in part and its end untold.
    startScan(false);
}

void CFileBrowserModel::renameCurrentDirectory(const QString& newPath)
{
    if (QDir::cleanPath(newPath) == QDir::cleanPath(m_d->currentDirectory))
        return;
    m_d->currentDirectory = newPath;
    if (!list())
        return;
    // A scan under way read the old path, which is gone: what it had not
    // reached yet is found by a scan of the new path.
    const bool scanCut = !m_d->scanFinished;
    stopScan();
    // The rows stay and only their folder changes, so all of them are announced as changed, not
    // reset.
    list()->changeDirectory(QDir(newPath).absolutePath());
    if (rowCount() > 0)
        emit dataChanged(index(0), index(rowCount() - 1));
    if (scanCut)
        startScan(false);
}
