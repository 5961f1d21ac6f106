#pragma once

// The files a browser model shows and their thumbnails. Lines are records
// (CFileBrowserThumbnailData) in row order; files found by a scan wait as
// pending lines until the model takes them in. Thumbnails are kept in two
// pixmap caches (embedded previews and full decodes), keyed by the file's
// full path, and loaded on every core by a loader pool: first the preview,
// then, once the row has been asked for again after a grace time, the full
// decode. Pictures are kept fitted to the grid's cells, so that painting
// only draws them. A file that cannot be opened is tried a few times, then shows as
// failed. Shoot dates are read on the global thread pool, in parallel.
//
// The scan thread calls addLine; everything else runs on the GUI thread.

#include "IFileBrowserThumbnailList.h"
#include "ThumbnailData.h"

#include <QDir>
#include <QObject>
#include <QPixmap>
#include <QSet>

#include <memory>

namespace DiskCache {
class CImageDiskCache;
}

class CFileBrowserThumbnailList : public QObject, public IFileBrowserThumbnailList
{
    Q_OBJECT
public:
    using DiskCachePtr = std::shared_ptr<DiskCache::CImageDiskCache>;

    static constexpr int kFullDecodeGraceMs = 500;
    static constexpr int kReachAttempts = 3;
    static constexpr int kReachRetryMs = 300;

    // folder: the listed folder, empty for files of any folders. cache may
    // be null. loaderThreads below 1: one per core.
    CFileBrowserThumbnailList(const QString& folder, DiskCachePtr cache, int loaderThreads = 0,
                              QObject* parent = nullptr);
    ~CFileBrowserThumbnailList() override;

    const QDir& folder() const;
    const DiskCachePtr& diskCache() const;

    // ---- lines ----
    bool addLine(const QFileInfo& fileInfo, int format, bool checkExisting) override;
    // Takes the pending lines in, in their order, at the end of the lines;
    // rowsAboutToBeAdded(count) comes first so a model can announce them.
    int commitPendingLines(const std::function<void(int first, int count)>& aboutToAdd);
    int pendingCount() const;
    bool removePendingLine(const QString& filePath);
    int lineCount() const;
    CFileBrowserThumbnailData* line(int row) const;
    // By absolute path, exact; -1 when not a line.
    int lineIndex(const QString& filePath) const;
    void removeLine(int row);
    // The line follows its file to a new name; thumbnails and the disk
    // cache entry go along.
    void renameLine(int row, const QFileInfo& fileInfo, int format);
    // The listed folder itself got a new path; lines and pending lines follow.
    void changeDirectory(const QString& newFolder);

    // ---- thumbnails ----
    // The row's current picture; starts the loading its state calls for.
    QPixmap queryPixmap(int row);
    // The row's current picture; starts nothing.
    QPixmap pixmap(int row) const;
    int thumbnailState(int row) const;
    // The file changed: the old picture shows until the new one is loaded.
    void refreshPixmap(int row);
    // Drops the row's queued loads.
    void clearPendingRequests(const QString& filePath);
    // Drops the queued loads of every file but those (absolute paths): the
    // rows scrolled out of sight do not hold up the ones shown.
    void dropPendingLoadsExcept(const QSet<QString>& keep);
    void enableProcessing(bool enable);
    // Whether loads wait or run; when not, every result has been posted.
    bool isLoading() const;
    void clearImagesCache();
    // The grid's picture box: thumbnails are fitted to it once, on the
    // loader threads, and fitted again (off the GUI thread) when a row
    // whose picture was fitted to another size is asked for.
    void setShownSize(const QSize& size);
    QSize shownSize() const;

    // ---- shoot dates ----
    // Starts reading the dates not read yet, unless a reading is under way;
    // shootDatesRead follows.
    void readShootDates();

signals:
    void pixmapLoaded(const QString& filePath);
    // A load brought the file's embedded preview, or its full decode (also
    // from the disk cache); pixmapLoaded follows.
    void exifImageLoaded(const QString& filePath);
    void hiResImageLoaded(const QString& filePath);
    // The grace time ran out: rows asked for meanwhile get their full decode.
    void hiResQueriesIsAllowed();
    void shootDatesRead();

private:
    class pimpl;
    std::unique_ptr<pimpl> m_d;
};
