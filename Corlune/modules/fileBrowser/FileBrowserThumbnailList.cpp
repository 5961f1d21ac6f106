/*
 * Holds the lines of a file list and loads their thumbnails in two stages, a preview and then a
 * full decode. Asking drives it: queryPixmap looks at the row's state, queues a load or notes the
 * wish for a full decode, and returns the picture at hand. Results come back from the loader pool
 * to onResult, which fills one of two memory caches, moves the state on and emits signals.
 * Pictures and states are keyed by absolute path, so they survive shifting rows but have to move
 * along with a rename. New lines gather under a lock and become rows in commitPendingLines.
 */
#include "FileBrowserThumbnailList.h"

#include "diskCache/ImageDiskCache.h"
#include "memoryStorage/ThumbnailPixmapCache.h"
#include "memoryStorage/thumbnailFitting.h"
#include "tasks/ThumbnailLoaderPool.h"

#include <keys/settingsKeys.h>
#include <loggerSupport/qovLog.h>
#include <utilsDll/settings/settings.h>

#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QReadWriteLock>
#include <QSet>
#include <QThreadPool>
#include <QTimer>

#include <vector>

using namespace FileBrowser;

namespace {

// The minimum is both default and floor: a setting that is missing, not a number (read as 0) or
// too small gives the minimum.
qint64 cacheBytes(const char* key, qint64 minimum)
{
    return std::max(QOV_ztnv7::CSettings().value(key, minimum).toLongLong(), minimum);
}

// The maps and caches here are keyed by absolute path, so a path from a caller goes through this
// before it is looked up.
QString absolutePath(const QString& path)
{
    return QFileInfo(path).absoluteFilePath();
}

} // namespace

// The list's state and the steps of a load. What the lock does not guard belongs to the list's own
// thread: work on the global thread pool gets copies and posts its answer back through the
// application object.
class CFileBrowserThumbnailList::pimpl
{
public:
    pimpl(CFileBrowserThumbnailList* owner, const QString& folder, DiskCachePtr cache, int loaderThreads)
        : owner(owner)
        , folder(folder)
        , cache(std::move(cache))
        , pool(loaderThreads)
        , previews(cacheBytes(FileBrowserSettingsKeys::kExifImagesCacheSize,
                              FileBrowserSettingsKeys::kExifImagesCacheMinimumBytes))
        , fullDecodes(cacheBytes(FileBrowserSettingsKeys::kHiResImagesCacheSize,
                                 FileBrowserSettingsKeys::kHiResImagesCacheMinimumBytes))
    {
        graceTimer.setSingleShot(true);
        graceTimer.setInterval(kFullDecodeGraceMs);
        datesTimer.setSingleShot(true);
        datesTimer.setInterval(50);
    }

    // A key without an entry counts as Empty, so removing the entry is enough to start a file
    // afresh.
    int state(const QString& key) const { return states.value(key, Empty); }

    // Returns a copy, which shares the pixels but stays valid when the cache drops the entry.
    QPixmap picture(const QString& key) const
    {
        const CFileBrowserThumbnailPixmap* entry = shownEntry(key);
        return entry ? QPixmap(*entry) : QPixmap();
    }

    void queue(const QString& key, bool full)
    {
        // Set at once, so that the next queryPixmap finds a pending state and does not queue the
        // same load twice.
        states.insert(key, full ? FullPending : PreviewPending);
        pool.addTask(new CThumbnailLoaderTask(key, full, cache, shownSize));
    }

    // The entry whose pixmap the row shows now; null without a picture.
    const CFileBrowserThumbnailPixmap* shownEntry(const QString& key) const
    {
        // A full decode wins over the preview, whatever the state says; that is why an outdated
        // picture can go on showing.
        if (const CFileBrowserThumbnailPixmap* full = fullDecodes.pixmap(key); full && !full->isNull())
            return full;
        const CFileBrowserThumbnailPixmap* preview = previews.pixmap(key);
        return preview && !preview->isNull() ? preview : nullptr;
    }

    // Compares the pixmap's size with what its source would take up in the box: a 6000 x 4000
    // source in a 300 x 300 box has to be 300 x 200. Without a source or a box there is nothing to
    // fit to, which counts as fitting.
    bool fitsShownSize(const CFileBrowserThumbnailPixmap& entry) const
    {
        return entry.source().isNull() || shownSize.isEmpty()
               || entry.size() == entry.source().size().scaled(shownSize, Qt::KeepAspectRatio);
    }

    // Fits the row's picture to the cells again, off the GUI thread, once;
    // the old pixmap shows meanwhile.
    void refit(const QString& key)
    {
        const CFileBrowserThumbnailPixmap* entry = shownEntry(key);
        if (!entry || fitsShownSize(*entry) || refitting.contains(key))
            return;
        // Marks the work under way; each repaint comes through here and would start it again.
        refitting.insert(key);
        QPointer<CFileBrowserThumbnailList> guard(owner);
        // The worker gets its own copies of the picture and the box, so the cache and shownSize
        // may change while it runs.
        QThreadPool::globalInstance()->start([guard, key, source = entry->source(), box = shownSize] {
            const QImage fitted = fitThumbnail(source, box);
            // Posted to the application object because the list may be gone by then; the guard is
            // tested when the call arrives.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [guard, key, source, box, fitted] {
                    if (guard)
                        guard->m_d->onRefitted(key, source, box, fitted);
                },
                Qt::QueuedConnection);
        });
    }

    void onRefitted(const QString& key, const QImage& source, const QSize& box, const QImage& fitted)
    {
        // Cleared before the checks below, so that after a refused result the next queryPixmap can
        // start a fit to the current box.
        refitting.remove(key);
        const CFileBrowserThumbnailPixmap* entry = shownEntry(key);
        // The picture was replaced meanwhile, or the cells changed again.
        if (!entry || entry->source().cacheKey() != source.cacheKey() || box != shownSize)
            return;
        // shownEntry returns a pointer into one of the two caches; comparing it with the full
        // decode's entry tells which one has to take the new pixmap.
        CFileBrowserThumbnailPixmapCache& holder = entry == fullDecodes.pixmap(key) ? fullDecodes : previews;
        holder.insert(key, CFileBrowserThumbnailPixmap(QPixmap::fromImage(QImage(fitted)), source, entry->state()));
        emit owner->pixmapLoaded(key);
    }

    // The pixmap takes the fitted picture's pixels as they are: fitted on the
    // loader thread to the screen's format, they need no copy here.
    static CFileBrowserThumbnailPixmap shownPixmap(const CThumbnailResult& result, int state)
    {
        return CFileBrowserThumbnailPixmap(QPixmap::fromImage(QImage(result.shown)), result.image, state);
    }

    void queueWantedFullDecodes()
    {
        // The set is emptied first. Wishes whose row is gone or whose state is no longer Preview
        // (refreshed meanwhile, say) lapse here.
        const QSet<QString> wanted = std::exchange(wantsFull, {});
        for (const QString& key : wanted)
            if (rowOf(key) >= 0 && state(key) == Preview)
                queue(key, true);
    }

    // Rebuilds the path index when a removal, rename or move has made it stale, so several such
    // changes without a lookup between them cost one walk of the lines. Gives -1 for a path that
    // is not a row.
    int rowOf(const QString& key)
    {
        if (rowsDirty) {
            rows.clear();
            for (int i = 0; i < int(lines.size()); ++i)
                rows.insert(lines[i]->filePath(), i);
            rowsDirty = false;
        }
        return rows.value(key, -1);
    }

    // Drops what is kept under the path of a line about to go. datesRequested is left out, since
    // onShootDate clears it when the read ends. A load already running may still report; onResult
    // then finds no row for it.
    void forget(const QString& key)
    {
        pool.cancelTasks([&key](const CThumbnailLoaderTask& task) { return task.filePath() == key; });
        previews.take(key);
        fullDecodes.take(key);
        states.remove(key);
        reachAttempts.remove(key);
        wantsFull.remove(key);
        refitting.remove(key);
    }

    // Takes one load's outcome to the row. The row is looked up by path at this point, as rows may
    // have been removed or renamed while the load ran.
    void onResult(const CThumbnailResult& result)
    {
        const QString& key = result.filePath;
        const int row = rowOf(key);
        if (row < 0)
            return;
        CFileBrowserThumbnailData* record = lines[row].get();
        switch (result.outcome) {
        case CThumbnailResult::Outcome::Loaded:
            reachAttempts.remove(key);
            record->setErrorText(QString());
            if (result.full) {
                if (result.imageSize.isValid())
                    record->setImageSize(result.imageSize);
                fullDecodes.insert(key, shownPixmap(result, Full));
                states.insert(key, Full);
            } else {
                // A new preview replaces whatever showed before (an
                // outdated full decode included).
                fullDecodes.take(key);
                previews.insert(key, shownPixmap(result, Preview));
                states.insert(key, Preview);
            }
            break;
        case CThumbnailResult::Outcome::Unreachable:
            // The count includes the first try: if kReachAttempts were 3, the stored value would
            // go 0, 1, 2, with a retry after the first two misses and fail() at the third.
            if (reachAttempts.value(key) + 1 < kReachAttempts) {
                reachAttempts[key] += 1;
                // Back to the state before the load was queued, so a queryPixmap during the wait
                // may ask again by itself. The timer's check then finds another state and queues
                // nothing twice.
                states.insert(key, result.full ? Preview : Empty);
                // With the owner as context the call lapses if the list is destroyed during the
                // wait.
                QTimer::singleShot(kReachRetryMs, owner, [this, key, full = result.full] {
                    if (rowOf(key) >= 0 && state(key) == (full ? Preview : Empty))
                        queue(key, full);
                });
                return;
            }
            fail(key, record, result.errorText.isEmpty() ? QObject::tr("The file cannot be opened") : result.errorText);
            break;
        case CThumbnailResult::Outcome::Failed:
            fail(key, record, result.errorText);
            break;
        case CThumbnailResult::Outcome::Cancelled:
            return;
        }
        if (result.outcome == CThumbnailResult::Outcome::Loaded) {
            if (result.full)
                emit owner->hiResImageLoaded(key);
            else
                emit owner->exifImageLoaded(key);
        }
        // Sent for a final failure too, since the row has then lost its picture and gained an
        // error text.
        emit owner->pixmapLoaded(key);
    }

    // Gives up on the file until something resets its state. queryPixmap does nothing for Failed,
    // so repaints do not load a broken file over and over; refreshPixmap and clearImagesCache make
    // it loadable again. A failed full decode takes the preview with it.
    void fail(const QString& key, CFileBrowserThumbnailData* record, const QString& errorText)
    {
        record->setErrorText(errorText);
        states.insert(key, Failed);
        previews.take(key);
        fullDecodes.take(key);
        if (cache)
            cache->remove(DiskCache::CImageDiskCache::keyFor(QFileInfo(key)));
    }

    // Puts a dropped load's state back, as a pending state without a task would keep the row from
    // ever being queued again. The check leaves alone a state that has moved on since the load was
    // queued.
    void onTaskDropped(const QString& key, bool full)
    {
        if (state(key) == (full ? FullPending : PreviewPending))
            states.insert(key, full ? Preview : Empty);
    }

    // The key's loads were cancelled and it takes a new path: a load still
    // running reports under the old one, so the pending state goes back here.
    void settle(const QString& key)
    {
        if (state(key) == PreviewPending)
            states.insert(key, Empty);
        else if (state(key) == FullPending)
            states.insert(key, Preview);
    }

    void onShootDate(const QString& key, const std::optional<QDateTime>& date)
    {
        // Done before the row is looked up: the path of a file removed meanwhile would otherwise
        // stay in the set, and readShootDates returns at once while the set is not empty.
        datesRequested.remove(key);
        const int row = rowOf(key);
        if (row < 0)
            return;
        // Unreadable metadata counts as read (no date), so that sorting does
        // not read the file again and again.
        lines[row]->setShootDate(date.value_or(QDateTime()));
        // Not restarted by later dates, so a long run of them is told in batches every 50 ms or so
        // instead of at its end.
        if (!datesTimer.isActive())
            datesTimer.start();
    }

    CFileBrowserThumbnailList* owner;
    QDir folder;
    DiskCachePtr cache;
    CThumbnailLoaderPool pool;
    CFileBrowserThumbnailPixmapCache previews;
    CFileBrowserThumbnailPixmapCache fullDecodes;

    mutable QReadWriteLock lock; // the pending lines and the known paths
    std::vector<std::unique_ptr<CFileBrowserThumbnailData>> pending;
    // Paths of the rows and of the pending lines together; addLine checks for duplicates against
    // it.
    QSet<QString> known;
    // In row order. The records are held by pointer, so those handed out by line() stay valid when
    // the vector grows or other rows go.
    std::vector<std::unique_ptr<CFileBrowserThumbnailData>> lines;
    // Path to position in lines, right only while rowsDirty is false; read it through rowOf.
    QHash<QString, int> rows;
    bool rowsDirty = false;

    QHash<QString, int> states;
    // Misses so far per path, cleared by a successful load, a refresh or a rename.
    QHash<QString, int> reachAttempts;
    // Rows showing a preview whose full decode waits for graceTimer.
    QSet<QString> wantsFull;
    QTimer graceTimer;
    QSize shownSize;
    QSet<QString> refitting;
    QSet<QString> datesRequested;
    QTimer datesTimer;
};

CFileBrowserThumbnailList::CFileBrowserThumbnailList(const QString& folder, DiskCachePtr cache, int loaderThreads,
                                                     QObject* parent)
    : QObject(parent)
    , m_d(std::make_unique<pimpl>(this, folder, std::move(cache), loaderThreads))
{
    connect(&m_d->pool, &CThumbnailLoaderPool::resultReady, this,
            [this](const CThumbnailResult& result) { m_d->onResult(result); });
    connect(&m_d->pool, &CThumbnailLoaderPool::taskDropped, this,
            [this](const QString& key, bool full) { m_d->onTaskDropped(key, full); });
    // Queued before the signal, so that a repaint it sets off finds these rows pending instead of
    // wishing for them anew.
    connect(&m_d->graceTimer, &QTimer::timeout, this, [this] {
        m_d->queueWantedFullDecodes();
        emit hiResQueriesIsAllowed();
    });
    connect(&m_d->datesTimer, &QTimer::timeout, this, &CFileBrowserThumbnailList::shootDatesRead);
}

CFileBrowserThumbnailList::~CFileBrowserThumbnailList()
{
    // The pool reports the loads it drops while it is destroyed, after the
    // states those reports update are gone: it must not reach us any more.
    disconnect(&m_d->pool, nullptr, this, nullptr);
    if (m_d->cache)
        m_d->cache->save();
}

const QDir& CFileBrowserThumbnailList::folder() const
{
    return m_d->folder;
}

const CFileBrowserThumbnailList::DiskCachePtr& CFileBrowserThumbnailList::diskCache() const
{
    return m_d->cache;
}

// Puts a line among the pending ones; it has no row until commitPendingLines. With checkExisting,
// a path already known as a row or as pending is refused with false. Without it the caller answers
// for the path being new: of two lines with one path, the index would find just the later one.
bool CFileBrowserThumbnailList::addLine(const QFileInfo& fileInfo, int format, bool checkExisting)
{
    // A scan's entries are absolute already, with what they read cached.
    const QFileInfo absolute = fileInfo.isAbsolute() ? fileInfo : QFileInfo(fileInfo.absoluteFilePath());
    auto record = std::make_unique<CFileBrowserThumbnailData>(absolute, format);
    QWriteLocker locker(&m_d->lock);
    if (checkExisting && m_d->known.contains(absolute.filePath()))
        return false;
    m_d->known.insert(absolute.filePath());
    m_d->pending.push_back(std::move(record));
    return true;
}

// Turns the pending lines into rows at the end and returns how many. With 100 rows and 5 pending
// lines aboutToAdd gets (100, 5), before the rows exist, as a Qt model has to announce an
// insertion. It runs with the write lock held, so it must not call addLine, pendingCount or
// removePendingLine, which would wait for that lock forever.
int CFileBrowserThumbnailList::commitPendingLines(const std::function<void(int first, int count)>& aboutToAdd)
{
    QWriteLocker locker(&m_d->lock);
    const int count = int(m_d->pending.size());
    if (count == 0)
        return 0;
    const int first = int(m_d->lines.size());
    if (aboutToAdd)
        aboutToAdd(first, count);
    for (auto& record : m_d->pending) {
        // A sound index is extended in place; a stale one is left for rowOf to rebuild, new lines
        // included.
        if (!m_d->rowsDirty)
            m_d->rows.insert(record->filePath(), int(m_d->lines.size()));
        m_d->lines.push_back(std::move(record));
    }
    m_d->pending.clear();
    return count;
}

int CFileBrowserThumbnailList::pendingCount() const
{
    QReadLocker locker(&m_d->lock);
    return int(m_d->pending.size());
}

bool CFileBrowserThumbnailList::removePendingLine(const QString& filePath)
{
    const QString key = absolutePath(filePath);
    QWriteLocker locker(&m_d->lock);
    for (auto it = m_d->pending.begin(); it != m_d->pending.end(); ++it) {
        if ((*it)->filePath() == key) {
            m_d->pending.erase(it);
            // Otherwise addLine would refuse the file if it came back.
            m_d->known.remove(key);
            return true;
        }
    }
    return false;
}

int CFileBrowserThumbnailList::lineCount() const
{
    return int(m_d->lines.size());
}

// The list keeps ownership; the pointer is good until removeLine takes that row. Null for a row
// out of range.
CFileBrowserThumbnailData* CFileBrowserThumbnailList::line(int row) const
{
    return row >= 0 && row < lineCount() ? m_d->lines[size_t(row)].get() : nullptr;
}

int CFileBrowserThumbnailList::lineIndex(const QString& filePath) const
{
    return m_d->rowOf(absolutePath(filePath));
}

void CFileBrowserThumbnailList::removeLine(int row)
{
    CFileBrowserThumbnailData* record = line(row);
    ASSERT_X_RETURN(record, "no such line");
    // A copy, because the path is still needed while the record that holds it goes away.
    const QString key = record->filePath();
    m_d->forget(key);
    {
        QWriteLocker locker(&m_d->lock);
        m_d->known.remove(key);
    }
    m_d->lines.erase(m_d->lines.begin() + row);
    m_d->rowsDirty = true;
}

// Moves what is known of the file to its new path, so that it keeps its picture and need not load
// again. Loads under the old path are cancelled and the pending state settled first; otherwise the
// new path would inherit a pending state that no result ever clears.
void CFileBrowserThumbnailList::renameLine(int row, const QFileInfo& fileInfo, int format)
{
    CFileBrowserThumbnailData* record = line(row);
    ASSERT_X_RETURN(record, "no such line");
    // Copied before record->update changes the path; the lookups below still need the old one.
    const QString oldKey = record->filePath();
    const QFileInfo absolute(fileInfo.absoluteFilePath());
    const QString newKey = absolute.filePath();
    m_d->pool.cancelTasks([&oldKey](const CThumbnailLoaderTask& task) { return task.filePath() == oldKey; });
    m_d->settle(oldKey);
    m_d->previews.rename(oldKey, newKey);
    m_d->fullDecodes.rename(oldKey, newKey);
    if (m_d->states.contains(oldKey))
        m_d->states.insert(newKey, m_d->states.take(oldKey));
    m_d->reachAttempts.remove(oldKey);
    if (m_d->cache)
        m_d->cache->rename(DiskCache::CImageDiskCache::keyFor(QFileInfo(oldKey)),
                           DiskCache::CImageDiskCache::keyFor(absolute));
    record->update(absolute, CFileBrowserThumbnailData::UpdateTime);
    record->setFormat(format);
    {
        QWriteLocker locker(&m_d->lock);
        m_d->known.remove(oldKey);
        m_d->known.insert(newKey);
    }
    m_d->rowsDirty = true;
}

void CFileBrowserThumbnailList::changeDirectory(const QString& newFolder)
{
    const QDir moved(newFolder);
    // Every load named an old path.
    m_d->pool.cancelTasks([](const CThumbnailLoaderTask&) { return true; });
    // Per line the path is read before and after the move, since caches and states still hold it
    // under the old one.
    for (int row = 0; row < lineCount(); ++row) {
        CFileBrowserThumbnailData* record = line(row);
        const QString oldKey = record->filePath();
        m_d->settle(oldKey);
        record->moveToDirectory(moved);
        const QString newKey = record->filePath();
        m_d->previews.rename(oldKey, newKey);
        m_d->fullDecodes.rename(oldKey, newKey);
        if (m_d->states.contains(oldKey))
            m_d->states.insert(newKey, m_d->states.take(oldKey));
        if (m_d->cache)
            m_d->cache->rename(DiskCache::CImageDiskCache::keyFor(QFileInfo(oldKey)),
                               DiskCache::CImageDiskCache::keyFor(QFileInfo(newKey)));
    }
    m_d->folder = moved;
    QWriteLocker locker(&m_d->lock);
    // Lines a scan found but the model has not taken in yet move too: they
    // would be taken in under the old paths otherwise.
    for (const auto& record : m_d->pending)
        record->moveToDirectory(moved);
    // Each path has changed, so the set is built anew from rows and pending lines, under the lock
    // that addLine takes.
    m_d->known.clear();
    for (const auto* records : {&m_d->lines, &m_d->pending})
        for (const auto& record : *records)
            m_d->known.insert(record->filePath());
    m_d->rowsDirty = true;
}

// Answers at once with the picture in memory, perhaps none, and moves the loading one step on. For
// a new file the first call returns a null pixmap and queues the preview; a call after that has
// landed returns the preview and starts the grace time; one after the full decode returns that.
// Pending and failed rows fall to the default branch and just show what they have. Unlike
// pixmap(), it is not a mere look.
QPixmap CFileBrowserThumbnailList::queryPixmap(int row)
{
    const CFileBrowserThumbnailData* record = line(row);
    if (!record)
        return QPixmap();
    const QString& key = record->filePath();
    switch (m_d->state(key)) {
    case Empty:
    // Loads like Empty, but the old picture is still in the caches and is returned below
    // meanwhile.
    case Outdated:
        m_d->queue(key, false);
        break;
    case Full:
        if (const CFileBrowserThumbnailPixmap* full = m_d->fullDecodes.pixmap(key); full && !full->isNull())
            break;
        // The full decode was evicted: the preview shows until it is back.
        m_d->states.insert(key, Preview);
        [[fallthrough]];
    case Preview:
        // The grace time lets rows that are only scrolled past go without
        // a full decode.
        if (!m_d->wantsFull.contains(key)) {
            // Just a row not yet noted restarts the timer: scrolling to new rows puts the decodes
            // off, repainting the same rows does not.
            m_d->wantsFull.insert(key);
            m_d->graceTimer.start();
        }
        break;
    default:
        break;
    }
    m_d->refit(key);
    return m_d->picture(key);
}

QPixmap CFileBrowserThumbnailList::pixmap(int row) const
{
    const CFileBrowserThumbnailData* record = line(row);
    return record ? m_d->picture(record->filePath()) : QPixmap();
}

int CFileBrowserThumbnailList::thumbnailState(int row) const
{
    const CFileBrowserThumbnailData* record = line(row);
    return record ? m_d->state(record->filePath()) : 0;
}

// Starts no load itself; the next queryPixmap does. The disk entry goes, so that the stored
// thumbnail cannot be served in place of the changed file. Pictures in memory stay, and the state
// tells which case it is: Outdated with one to show, Empty without.
void CFileBrowserThumbnailList::refreshPixmap(int row)
{
    CFileBrowserThumbnailData* record = line(row);
    if (!record)
        return;
    const QString key = record->filePath();
    clearPendingRequests(key);
    m_d->reachAttempts.remove(key);
    record->setErrorText(QString());
    if (m_d->cache)
        m_d->cache->remove(DiskCache::CImageDiskCache::keyFor(QFileInfo(key)));
    m_d->states.insert(key, m_d->picture(key).isNull() ? Empty : Outdated);
}

// Takes back queued loads and the wish for a full decode. The states are not touched here;
// onTaskDropped sets them back for the loads the pool reports as dropped.
void CFileBrowserThumbnailList::clearPendingRequests(const QString& filePath)
{
    const QString key = absolutePath(filePath);
    m_d->pool.cancelTasks([&key](const CThumbnailLoaderTask& task) { return task.filePath() == key; });
    m_d->wantsFull.remove(key);
}

void CFileBrowserThumbnailList::dropPendingLoadsExcept(const QSet<QString>& keep)
{
    // The paths in keep have to be absolute, as they are compared with the tasks' paths as they
    // stand.
    m_d->pool.cancelTasks([&keep](const CThumbnailLoaderTask& task) { return !keep.contains(task.filePath()); });
    // Rows scrolled past ask for their full decode again when they are back.
    m_d->wantsFull.intersect(keep);
}

void CFileBrowserThumbnailList::setShownSize(const QSize& size)
{
    // Nothing is fitted here. Each picture is fitted when queryPixmap next asks for its row, and
    // so is one whose load was queued with the old size.
    m_d->shownSize = size;
}

QSize CFileBrowserThumbnailList::shownSize() const
{
    return m_d->shownSize;
}

void CFileBrowserThumbnailList::enableProcessing(bool enable)
{
    m_d->pool.setPaused(!enable);
}

bool CFileBrowserThumbnailList::isLoading() const
{
    return m_d->pool.isBusy();
}

void CFileBrowserThumbnailList::clearImagesCache()
{
    m_d->pool.cancelTasks([](const CThumbnailLoaderTask&) { return true; });
    m_d->previews.clear();
    m_d->fullDecodes.clear();
    // The states go with the pictures, so that each row starts from Empty and loads its preview
    // again; a Preview state left behind would skip that step.
    m_d->states.clear();
    m_d->wantsFull.clear();
}

void CFileBrowserThumbnailList::readShootDates()
{
    // A pass under way already covers the lines: sorting asks for every
    // comparison, and a walk of all lines each time would make it quadratic.
    // Lines that come meanwhile are read by the call after it.
    if (!m_d->datesRequested.isEmpty())
        return;
    QPointer<CFileBrowserThumbnailList> guard(this);
    // With three unread lines the set holds three paths, and calls do nothing until the third
    // answer has come in. When no line is unread nothing is started and shootDatesRead is not
    // emitted.
    for (const auto& record : m_d->lines) {
        const QString key = record->filePath();
        if (record->isShootDateRead() || m_d->datesRequested.contains(key))
            continue;
        m_d->datesRequested.insert(key);
        // The path is captured by value, since the line may be removed before the task runs.
        QThreadPool::globalInstance()->start([guard, key] {
            const std::optional<QDateTime> date = readShootDate(key);
            // The guard is looked at on the GUI thread only.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [guard, key, date] {
                    if (guard)
                        guard->m_d->onShootDate(key, date);
                },
                Qt::QueuedConnection);
        });
    }
}
