/*
 * Shows the images of one folder in a thumbnail grid and keeps the grid in step with the disk.
 * setDirectory points the model, the watcher and the remembered folder at a new place; from then
 * on watcher signals reach the on… handlers, which change the model and let the proxy sort. Bursts
 * of changes pass through three single-shot timers that the handlers share: one adds queued files
 * in slices, one sorts, one reloads. Changes of a folder itself count only when its path equals
 * m_watchedFolder. Drops and the loss of the folder are not acted on here but passed on as
 * signals.
 */
#include "FileBrowserView.h"

#include "../FileBrowserModel.h"
#include "../FileBrowserProxyModel.h"
#include "../FileWatcher/FileWatcher.h"
#include "../systemFolders.h"
#include "droppedImageSources.h"

#include <keys/settingsKeys.h>
#include <loggerSupport/qovLog.h>
#include <storageLocation/storageLocation.h>
#include <utilsDll/settings/settings.h>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QPainter>
#include <QStandardPaths>
#include <QStorageInfo>

namespace {

bool isReadableFolder(const QString& folder)
{
    const QFileInfo info(folder);
    // An empty path is refused by itself, and so is a folder that isSystemFolder names, even if it
    // could be read.
    return !folder.isEmpty() && info.isDir() && info.isReadable() && !FileBrowser::isSystemFolder(folder);
}

} // namespace

// The base class receives a new model and a new proxy; both are fetched back here and cast to the
// types they were just made with, so the casts hold only as long as the initialiser creates these
// two classes.
CFileBrowserView::CFileBrowserView(QWidget* parent)
    : CThumbnailGridView(new CFileBrowserModel(nullptr), new CFileBrowserProxyModel(nullptr), parent)
{
    // The model and the proxy were made before the view existed to own them.
    m_model = static_cast<CFileBrowserModel*>(browserModel());
    m_proxy = static_cast<CFileBrowserProxyModel*>(model());
    // The model is the proxy's child, so the proxy still exists when its
    // source model tells it that it is going.
    m_proxy->setParent(this);
    m_model->setParent(m_proxy);
    m_proxy->setSourceModel(m_model);
    // A Qt sort proxy keeps the source order until it is given a column; with column 0 set once,
    // each later invalidate() sorts again by it.
    m_proxy->sort(0, Qt::AscendingOrder);
    // A new order moves the rows: the selected image stays in sight.
    connect(m_proxy, &CFileBrowserProxyModel::sortOrderChanged, this, &CFileBrowserView::scrollToSelectionLater);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    // A drop is reported through imageSourceDropped and not inserted at a row, so a marker between
    // rows would mean nothing.
    setDropIndicatorShown(false);

    connect(m_model, &CFileBrowserModel::scanStarted, this, &CFileBrowserView::dirScanStarted);
    connect(m_model, &CFileBrowserModel::scanFinished, this, [this](bool cancelled) {
        // The scan's rows came in batches, each put at the end: they take
        // their places in the user's order once, now.
        m_proxy->invalidate();
        // Sent after the sort, so that whoever handles either signal finds the rows in their final
        // order. A cancelled scan is sorted too, as the rows it did deliver stay in the order they
        // came.
        if (cancelled)
            emit dirScanAborted();
        else
            emit dirScanFinished();
        updateGeometries();
        viewport()->update();
    });

    // Several files added or removed at once are sorted once.
    m_resortTimer.setSingleShot(true);
    // An interval of 0 fires when control returns to the event loop: the changes handled before
    // that share one sort.
    m_resortTimer.setInterval(0);
    connect(&m_resortTimer, &QTimer::timeout, m_proxy, &CFileBrowserProxyModel::invalidate);
    m_addTimer.setSingleShot(true);
    m_addTimer.setInterval(0);
    connect(&m_addTimer, &QTimer::timeout, this, &CFileBrowserView::addQueuedFiles);
    m_reloadTimer.setSingleShot(true);
    // Each start() of a running timer begins the wait anew, so the reload comes kReloadDelayMs
    // after the last change of a series, not after the first.
    m_reloadTimer.setInterval(kReloadDelayMs);
    connect(&m_reloadTimer, &QTimer::timeout, m_model, &CFileBrowserModel::tryToReloadDirectory);

    m_unshownNotice = new QLabel(this);
    m_unshownNotice->setObjectName(QStringLiteral("unshownImagesNotice"));
    // File names go into this text: as plain text, a name such as "<b>.jpg" is shown as it is
    // written and not read as markup.
    m_unshownNotice->setTextFormat(Qt::PlainText);
    m_unshownNotice->setWordWrap(true);
    m_unshownNotice->setContentsMargins(10, 6, 10, 6);
    m_unshownNotice->setStyleSheet(QStringLiteral("QLabel { background-color: #3b3b3b; color: #e0e0e0; }"));
    m_unshownNotice->hide();
    connect(m_model, &CFileBrowserModel::unshownImagesChanged, this, &CFileBrowserView::updateUnshownImagesNotice);

    m_watcher = CFileWatcher::create(this);
    connect(m_watcher, &CFileWatcher::fileDirAdded, this, &CFileBrowserView::onFileAdded);
    connect(m_watcher, &CFileWatcher::fileDirRemoved, this, &CFileBrowserView::onFileRemoved);
    connect(m_watcher, &CFileWatcher::fileDirRenamed, this, &CFileBrowserView::onFileRenamed);
    connect(m_watcher, &CFileWatcher::fileDirModified, this, &CFileBrowserView::onFileModified);
    connect(m_watcher, &CFileWatcher::watchingDirRenamed, this, &CFileBrowserView::onDirRenamed);
    connect(m_watcher, &CFileWatcher::watchingDirRemoved, this, &CFileBrowserView::onDirRemoved);
    connect(m_watcher, &CFileWatcher::watchingDirModified, this, &CFileBrowserView::onDirModified);
}

CFileBrowserView::~CFileBrowserView() = default;

QString CFileBrowserView::currentDirectory() const
{
    return m_model->currentDirectory();
}

// With validate off the stored path is returned as it is, even if empty or gone. With it on, an
// unusable path gives way to the first readable folder of the samples, the pictures and the home
// folder, and that choice is stored for the next call.
QString CFileBrowserView::lastDirectoryPath(bool validate)
{
    QOV_ztnv7::CSettings settings;
    const QString stored = settings.value(FileBrowserSettingsKeys::kStartFolder).toString();
    if (!validate || isReadableFolder(stored))
        return stored;
    QStringList candidates{QOV_ztnv7::CStorageLocation::getSamplePicturesLocation()};
    candidates << QStandardPaths::standardLocations(QStandardPaths::PicturesLocation) << QDir::homePath();
    for (const QString& candidate : candidates) {
        if (isReadableFolder(candidate)) {
            settings.setValue(FileBrowserSettingsKeys::kStartFolder, candidate);
            return candidate;
        }
    }
    LOG_E("No readable picture folder");
    // The home folder, the last candidate, is returned though it failed the test, and the setting
    // stays as it was.
    return candidates.last();
}

bool CFileBrowserView::saveLastDirectoryPath(const QString& folder)
{
    ASSERT_X_RETURN_VALUE(!folder.isEmpty(), "No folder to keep as the last one", false);
    QOV_ztnv7::CSettings().setValue(FileBrowserSettingsKeys::kStartFolder, folder);
    return true;
}

// If the model refuses the folder, false is returned and the timers, the queue, the watcher and
// the stored paths keep serving the old one.
bool CFileBrowserView::setDirectory(const QString& folder)
{
    if (!m_model->setDirectory(folder))
        return false;
    // Work still pending belongs to the folder just left: a queued file would otherwise be added
    // to the new folder's rows when its timer fires.
    m_resortTimer.stop();
    m_reloadTimer.stop();
    m_addTimer.stop();
    m_addedFiles.clear();
    clearAwaitedChanges();
    m_watcher->clear();
    // Noted while the folder is there: onDirRemoved needs the volume's root when the folder can no
    // longer be asked for it.
    m_volumeRoot = QStorageInfo(folder).rootPath();
    // Empty if the folder does not exist; isCurrentDirectory then matches nothing.
    m_watchedFolder = QFileInfo(folder).canonicalFilePath();
    // A folder the model took but which fails this test is still shown, only not watched,
    // remembered or put on the recent list.
    if (isReadableFolder(folder)) {
        m_watcher->addDir(folder);
        saveLastDirectoryPath(folder);
        emit addDirectoryToRecentList(folder);
    }
    scrollToTop();
    return true;
}

void CFileBrowserView::setSortOrder(int order)
{
    m_proxy->setSortOrder(order);
}

void CFileBrowserView::clearMemoryCache()
{
    m_model->clearImagesCache();
    viewport()->update();
}

void CFileBrowserView::paintEvent(QPaintEvent* event)
{
    if (m_model->isScanFinished() && m_proxy->rowCount() == 0) {
        // An empty folder says so, in one line that shrinks to fit a narrow view.
        paintViewportBackground(event);
        QPainter painter(viewport());
        QFont font("OpenSansLight");
        font.setPointSize(27);
        painter.setFont(font);
        painter.setPen(QColor(80, 80, 80));
        const QString text = tr("No image file found in current directory");
        const QRect area = viewport()->rect();
        const int textWidth = painter.fontMetrics().horizontalAdvance(text);
        // A text 600 wide in a view 300 wide gives a scale of 0.5; the rectangle is divided by it,
        // so it is 600 wide in the painter's units and covers the view exactly once scaled. The
        // test for a width above 0 keeps the division from using a scale of 0.
        if (textWidth > area.width() && area.width() > 0) {
            const double scale = double(area.width()) / textWidth;
            painter.scale(scale, scale);
            painter.drawText(QRectF(0, 0, area.width() / scale, area.height() / scale), Qt::AlignCenter, text);
        } else {
            painter.drawText(area, Qt::AlignCenter, text);
        }
        return;
    }
    CThumbnailGridView::paintEvent(event);
}

// Lists at most three names: of five, the first three are followed by an ellipsis, while the count
// in the text still says 5.
void CFileBrowserView::updateUnshownImagesNotice()
{
    const QStringList& names = m_model->unshownImageNames();
    if (names.isEmpty()) {
        m_unshownNotice->hide();
        return;
    }
    constexpr int kNamesShown = 3;
    QString listed = QStringList(names.mid(0, kNamesShown)).join(QStringLiteral(", "));
    if (names.size() > kNamesShown)
        listed += QStringLiteral(", …");
    // The names are filled in last, so that a "%1" within a file name is not taken for a marker by
    // a later arg().
    m_unshownNotice->setText(
        names.size() == 1
            ? tr("The image \"%1\" cannot be shown: its file name is not valid UTF-8 text. Rename it to show it.")
                  .arg(listed)
            : tr("%1 images cannot be shown: their file names are not valid UTF-8 text (%2). Rename them to show "
                 "them.")
                  .arg(names.size())
                  .arg(listed));
    // Placed after the text is set, since the height depends on how the text wraps.
    placeUnshownImagesNotice();
    m_unshownNotice->show();
    m_unshownNotice->raise();
}

void CFileBrowserView::placeUnshownImagesNotice()
{
    const QRect area = viewport()->geometry();
    const int height = m_unshownNotice->heightForWidth(area.width());
    // QRect's bottom() is the last row inside, hence the + 1: with a viewport from 0 to 399 and a
    // notice 40 high, the top is 360 and the last row 399. The label is a child of the view, so
    // the viewport's geometry() fits as it is in the view's coordinates.
    m_unshownNotice->setGeometry(area.left(), area.bottom() + 1 - height, area.width(), height);
}

void CFileBrowserView::resizeEvent(QResizeEvent* event)
{
    CThumbnailGridView::resizeEvent(event);
    // A new width can wrap the notice into more or fewer lines, so its height is worked out again
    // along with its place.
    placeUnshownImagesNotice();
}

bool CFileBrowserView::acceptsDrag(const QDropEvent* event) const
{
    // The grid's own files dragged about in it are no drop.
    return event->source() != this && !FileBrowser::droppedSources(event->mimeData()).isEmpty();
}

void CFileBrowserView::dragEnterEvent(QDragEnterEvent* event)
{
    if (!acceptsDrag(event)) {
        event->ignore();
        return;
    }
    // Copy is set whatever the source proposes: a source told that its files were moved might
    // delete them.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void CFileBrowserView::dragMoveEvent(QDragMoveEvent* event)
{
    if (!acceptsDrag(event)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void CFileBrowserView::dropEvent(QDropEvent* event)
{
    if (!acceptsDrag(event)) {
        event->ignore();
        return;
    }
    const FileBrowser::SDroppedSources dropped = FileBrowser::droppedSources(event->mimeData());
    event->setDropAction(Qt::CopyAction);
    event->accept();
    emit imageSourceDropped(dropped.folders, dropped.images);
}

void CFileBrowserView::onFileAdded(const QFileInfo& fileInfo)
{
    m_addedFiles.append(fileInfo);
    // One pending shot serves the whole queue; files that arrive meanwhile only join it.
    if (!m_addTimer.isActive())
        m_addTimer.start();
}

// Adds files for about 4 ms, then lets the event loop run before it goes on. If 30 of 100 files
// fit in, those 30 leave the front of the queue and the timer is started again for the other 70.
// At least one file is taken per call, so the queue shrinks even if the time is already up. In the
// loop addFileInfo stands before "|| added": the other way round, the first success would keep the
// later files from being added at all.
void CFileBrowserView::addQueuedFiles()
{
    constexpr qint64 kSliceMs = 4;
    QElapsedTimer slice;
    slice.start();
    qsizetype done = 0;
    bool added = false;
    while (done < m_addedFiles.size() && (done == 0 || slice.elapsed() < kSliceMs))
        added = m_model->addFileInfo(m_addedFiles.at(done++)) || added;
    m_addedFiles.remove(0, done);
    // Several files added at once are sorted once.
    if (added)
        m_resortTimer.start();
    if (!m_addedFiles.isEmpty())
        m_addTimer.start();
}

void CFileBrowserView::onFileRemoved(const QFileInfo& fileInfo)
{
    if (m_model->removeFileInfo(fileInfo))
        m_resortTimer.start();
}

void CFileBrowserView::onFileRenamed(const QFileInfo& oldFileInfo, const QFileInfo& newFileInfo)
{
    m_model->updateFileInfo(oldFileInfo, newFileInfo);
    // Sorted at once and not through the timer, because the scroll below needs the row's final
    // place.
    m_proxy->invalidate();
    if (currentIndex().isValid())
        scrollTo(currentIndex(), QAbstractItemView::EnsureVisible);
}

bool CFileBrowserView::isCurrentDirectory(const QFileInfo& dir) const
{
    // The watcher names folders by their canonical path.
    return !m_watchedFolder.isEmpty() && dir.absoluteFilePath() == m_watchedFolder;
}

void CFileBrowserView::onDirRenamed(const QFileInfo& oldDir, const QFileInfo& newDir)
{
    LOG_D("onDirRenamed from " << oldDir.absoluteFilePath() << " to " << newDir.absoluteFilePath());
    if (!isCurrentDirectory(oldDir))
        return;
    // Later events name the folder by its new path; without this they would no longer match.
    m_watchedFolder = newDir.absoluteFilePath();
    // Read before the model is renamed, as both the settings check and the signal need the old
    // path.
    const QString oldFolder = m_model->currentDirectory();
    m_model->renameCurrentDirectory(newDir.absoluteFilePath());
    // The next start opens the folder under its new name.
    QOV_ztnv7::CSettings settings;
    // Both sides are cleaned, so "/photos/" and "/photos" count as the same folder. A start folder
    // that was set to something else is left alone.
    if (QDir::cleanPath(settings.value(FileBrowserSettingsKeys::kStartFolder).toString()) == QDir::cleanPath(oldFolder))
        settings.setValue(FileBrowserSettingsKeys::kStartFolder, newDir.absoluteFilePath());
    viewport()->repaint();
    // The old path as the grid was given it: as the recent folders know it.
    emit directoryRenamed(newDir.absoluteFilePath(), oldFolder);
}

void CFileBrowserView::onDirRemoved(const QFileInfo& dir)
{
    LOG_D("onDirRemoved " << dir.absoluteFilePath());
    if (!isCurrentDirectory(dir))
        return;
    // The volume the folder was on still mounted: the folder alone went. Else it went with its volume.
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        // For a folder /media/card/DCIM on a volume mounted at /media/card, finding /media/card in
        // the list means that only the folder went; otherwise the loop runs out and the device is
        // reported as gone.
        if (volume.rootPath() == m_volumeRoot) {
            emit currentDirWasRemoved();
            return;
        }
    }
    emit deviceOfCurrentDirWasRejected();
}

void CFileBrowserView::onDirModified(const QFileInfo& dir)
{
    // Logged for whichever folder the watcher names; only the current one leads to a reload.
    m_dirModifiedLog.add(dir.absoluteFilePath());
    if (isCurrentDirectory(dir))
        m_reloadTimer.start();
}
