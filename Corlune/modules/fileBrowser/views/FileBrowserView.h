#pragma once

// The thumbnail grid of one folder, sorted by the user's order: renaming in
// place, dropped images and folders handed on, the folder's changes on disk
// shown as they happen (through its own file watcher), and the last folder
// shown remembered for the next start.

#include "ThumbnailGridView.h"

#include <loggerSupport/burstLog.h>

#include <QFileInfo>
#include <QPointer>
#include <QTimer>

class CFileBrowserModel;
class CFileBrowserProxyModel;
class CFileWatcher;
class QLabel;

class CFileBrowserView : public CThumbnailGridView
{
    Q_OBJECT
public:
    // Milliseconds a modified folder waits before it is read again (changes come in bursts).
    static constexpr int kReloadDelayMs = 200;

    explicit CFileBrowserView(QWidget* parent = nullptr);
    ~CFileBrowserView() override;

    CFileBrowserModel* folderModel() const { return m_model; }
    CFileBrowserProxyModel* proxy() const { return m_proxy; }
    QString currentDirectory() const;
    // The line at the foot of the grid that names the folder's images that
    // cannot be shown (names that are not valid text); hidden when none.
    QLabel* unshownImagesNotice() const { return m_unshownNotice; }

    // The folder shown last ("fsd.start_folder"). With validate, a folder
    // that cannot be read is replaced by the first readable of the user's
    // picture folders and the home folder.
    static QString lastDirectoryPath(bool validate);
    // Makes `folder` the last folder, which the browser shows when it comes
    // back without one of its own; false (nothing stored) for an empty name.
    static bool saveLastDirectoryPath(const QString& folder);

public slots:
    // Shows the folder and watches it; false (nothing changes) when the model refuses it.
    // A readable folder becomes the last folder.
    bool setDirectory(const QString& folder);
    void setSortOrder(int order);
    // Empties the thumbnail memory caches; the cells on screen keep their
    // pictures while they load again.
    void clearMemoryCache();

signals:
    void dirScanStarted();
    void dirScanFinished();
    void dirScanAborted();
    // The shown folder got a new name on disk (new path first).
    void directoryRenamed(const QString& newPath, const QString& oldPath);
    // The shown folder was removed, its volume still mounted.
    void currentDirWasRemoved();
    // The shown folder went away with its volume (a card taken out).
    void deviceOfCurrentDirWasRejected();
    // Images or folders were dropped on the grid (existing paths only).
    void imageSourceDropped(const QStringList& folders, const QStringList& images);
    // A folder was shown and may enter the recent folders.
    void addDirectoryToRecentList(const QString& folder);

protected:
    bool canRename() const override { return true; }
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void onFileAdded(const QFileInfo& fileInfo);
    // Hands the queued new files to the model for a few milliseconds, and
    // the rest at the next turn of the event loop.
    void addQueuedFiles();
    void onFileRemoved(const QFileInfo& fileInfo);
    void onFileRenamed(const QFileInfo& oldFileInfo, const QFileInfo& newFileInfo);
    void onDirRenamed(const QFileInfo& oldDir, const QFileInfo& newDir);
    void onDirRemoved(const QFileInfo& dir);
    void onDirModified(const QFileInfo& dir);
    bool isCurrentDirectory(const QFileInfo& dir) const;
    bool acceptsDrag(const QDropEvent* event) const;
    void updateUnshownImagesNotice();
    void placeUnshownImagesNotice();

    CFileBrowserModel* m_model = nullptr;
    CFileBrowserProxyModel* m_proxy = nullptr;
    QPointer<CFileWatcher> m_watcher;
    QLabel* m_unshownNotice = nullptr;
    QTimer m_resortTimer;
    // New files the watcher told of, not yet looked at: a burst (hundreds of
    // sidecars copied in) is looked at in slices, so the grid keeps painting.
    QList<QFileInfo> m_addedFiles;
    QTimer m_addTimer;
    QTimer m_reloadTimer;
    // A file written over and over changes the folder hundreds of times a minute.
    QOV_ztnv7::CBurstLog m_dirModifiedLog{'D', QStringLiteral("CFileBrowserView::onDirModified: onDirModified")};
    QString m_volumeRoot;    // mount point of the shown folder
    QString m_watchedFolder; // the shown folder's canonical path
};
