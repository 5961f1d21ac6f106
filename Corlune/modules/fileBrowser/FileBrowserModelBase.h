#pragma once

// What the folder model and the recent-images model share: rows over a
// thumbnail list, the roles the proxy, the delegate and the views read, raw
// and JPEG pairing, renaming with companions, and the file events (added,
// removed, changed, renamed). The disk thumbnail cache is the process's
// shared one, from the settings. GUI thread only.

#include "FileBrowserTypes.h"

#include <QAbstractListModel>
#include <QFileInfo>
#include <QHash>
#include <QPixmap>

#include <memory>
#include <optional>

class CFileBrowserThumbnailList;

namespace DiskCache {
class CImageDiskCache;
}

class CFileBrowserModelBase : public QAbstractListModel
{
    Q_OBJECT
public:
    using DiskCachePtr = std::shared_ptr<DiskCache::CImageDiskCache>;

    // How long landed thumbnails wait to be told together: a frame.
    static constexpr int kAnnounceDelayMs = 16;

    ~CFileBrowserModelBase() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // EditRole renames the file (and its JPEG companions); RefreshPixmapRole
    // loads the thumbnail again.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // " - JPG", " - RAW+JPG", ...; empty for an unknown format.
    static QString formatLabel(int code);
    // The process's disk cache as the settings place it.
    static DiskCachePtr diskCacheFromSettings();

    const DiskCachePtr& diskCache() const;
    // Null while nothing is shown.
    CFileBrowserThumbnailList* list() const;
    // Whether rows are shown (a folder, or a list of files).
    bool hasSession() const;
    void enableProcessing(bool enable);
    // The box the grid draws a picture in; thumbnails are fitted to it
    // before they are shown.
    void setShownSize(const QSize& size);
    // The grid keeps the pictures of the cells on screen (and of the next
    // page): between these two calls it names them with setData on
    // PersistPixmapRole. A pinned row whose picture left the memory caches
    // shows its last picture while it loads again.
    void beginPersistentPixmaps();
    void commitPersistentPixmaps();
    // Empties the thumbnail memory caches; pinned pictures still show.
    void clearImagesCache();
    // Files that appeared while still being written, looked at again until
    // they can be read or stop changing.
    int awaitedFileCount() const;

public slots:
    // A file appeared; false when it is not shown (yet). A file that is
    // still being written is looked at again a little later; one of another
    // kind is not.
    bool addFileInfo(const QFileInfo& fileInfo);
    bool removeFileInfo(const QFileInfo& fileInfo);
    void refreshImageContent(const QFileInfo& fileInfo);
    void updateFileInfo(const QFileInfo& oldFileInfo, const QFileInfo& fileInfo);

signals:
    void scanStarted();
    void scanFinished(bool cancelled);
    // Once per row, after the rows' dataChanged.
    void decorationRoleChanged(const QModelIndex& index);
    // The row's embedded preview, or its full decode, was loaded.
    void exifImageLoaded(int row);
    void hiResImageLoaded(int row);
    // A rename was refused; the text says why, for the user.
    void renameRefused(const QString& text);
    // Rows asked for during the grace time get their full decodes now; a
    // grid repaints, so that what it shows asks again.
    void hiResQueriesIsAllowed();

protected:
    // loaderThreads below 1: one per core.
    explicit CFileBrowserModelBase(QObject* parent, int loaderThreads);

    // Replaces what is shown (inside a model reset): a list of the folder
    // (empty: files of any folders), or nothing. The list replaced goes once
    // the loads it still hears from are in; with `now`, at once.
    void resetList(const std::optional<QString>& folder, bool now = false);
    // Ends what runs besides the loaders (a folder's scan) before the rows go
    // at the application's end.
    virtual void stopBeforeQuit() {}
    // Shows the pending lines.
    void updateData();
    // Whether a file of that folder may be a row.
    virtual bool acceptsFolderOf(const QFileInfo& fileInfo) const = 0;
    // Whether companions that are not rows (yet) are looked for on disk.
    virtual bool looksForCompanionsOnDisk() const = 0;
    // While a scan runs, new rows wait for its next batch.
    virtual bool isScanRunning() const = 0;
    // Adds the file now when it can be read, and says so.
    bool addReadableFile(const QFileInfo& fileInfo);
    int loaderThreads() const;

private:
    // At the application's end the rows go at once, their loaders stopped and
    // the disk cache's index saved, before the objects they report to do.
    void onAppQuit();

    struct CompanionGroup;
    const CompanionGroup& groupOf(const QString& filePath) const;
    int rowFormat(int row) const;
    bool isHiddenCompanion(int row) const;
    QDateTime shootDate(int row) const;
    QPixmap decoration(int row) const;
    bool rename(int row, const QString& newBaseName);
    void refreshRow(int row);
    void invalidateGroups();
    void announcePartnersOf(int first, int count);
    // Adds the awaited files that can be read now; gives up those that no
    // longer change.
    void lookAtAwaitedFiles();
    // The thumbnails landed within kAnnounceDelayMs, told as one change per
    // run of adjacent rows rather than one per picture: the grid repaints
    // them once a frame, not at every picture.
    void announceDeliveries();

    class pimpl;
    std::unique_ptr<pimpl> m_d;
};
