/*
 * Relays what a derived back end reports to the subscribers concerned. The constructor connects
 * the object's own signals to lambdas that look the folder up in a table of subscribers and their
 * folder sets: file changes are matched by parent folder, changes of a watched folder by the
 * folder itself. Removals wait in a pending list until a timer fires. The same table tells when a
 * folder gets its first subscriber or loses its last, which is when watchDir and unwatchDirs are
 * called.
 */
#include "FileWatcherInternal.h"

#include "FileWatcher.h"
#include "watchedPaths.h"

#include <loggerSupport/qovLog.h>

#include <QDir>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QTimer>

#include <algorithm>

class CFileWatcherInternal::Impl
{
public:
    // Canonical folder paths by subscriber. The entry exists from subscribe to unsubscribe, even
    // with an empty set, and addDir, removeDir and clear require it.
    QHash<CFileWatcher*, QSet<QString>> m_watchers;
    // Removals not yet relayed, in order of arrival and for all folders together.
    QList<QFileInfo> m_pendingRemovedFiles;

    QSet<QString> allDirs() const
    {
        QSet<QString> all;
        for (const QSet<QString>& dirs : m_watchers)
            all.unite(dirs);
        return all;
    }

    // A copy, so a slot that adds or clears folders does not disturb the relay loop.
    QList<QPointer<CFileWatcher>> findWatchers(const QString& path) const
    {
        QList<QPointer<CFileWatcher>> found;
        if (path.isEmpty())
            return found;
        for (auto it = m_watchers.cbegin(); it != m_watchers.cend(); ++it) {
            ASSERT_X_CONTINUE(it.key(), "A null subscriber is in the table");
            if (it.value().contains(path))
                found << it.key();
        }
        return found;
    }

    void dropPendingRemoval(const QFileInfo& fileInfo) { m_pendingRemovedFiles.removeAll(fileInfo); }

    // The folder and every watched folder below it now have new paths: each
    // subscriber's list follows, and each subscriber hears of every folder
    // of its own that moved, the renamed one first.
    void followRenamedFolder(const QString& oldPath, const QString& newPath)
    {
        struct SMove
        {
            QPointer<CFileWatcher> watcher;
            QString from;
            QString to;
        };
        QList<SMove> moves;
        for (auto it = m_watchers.begin(); it != m_watchers.end(); ++it) {
            // A copy to iterate over, because the live set loses and gains paths inside the loop.
            const QSet<QString> dirs = it.value();
            for (const QString& dir : dirs) {
                if (!FileWatcherPaths::isSameOrBelow(dir, oldPath))
                    continue;
                // Swaps the leading part and keeps the tail: with /a/b renamed to /x/c, /a/b/d
                // becomes /x/c/d, and /a/b itself has an empty tail.
                const QString moved = newPath + dir.mid(oldPath.size());
                it.value().remove(dir);
                it.value().insert(moved);
                moves.append({it.key(), dir, moved});
            }
        }
        // A folder's path is shorter than that of anything below it, so sorting by length puts the
        // renamed folder first. The signals go out after the table is complete, so slots find the
        // new paths there and may add or clear folders.
        std::sort(moves.begin(), moves.end(),
                  [](const SMove& a, const SMove& b) { return a.from.size() < b.from.size(); });
        for (const SMove& move : moves) {
            if (move.watcher)
                emit move.watcher->watchingDirRenamed(QFileInfo(move.from), QFileInfo(move.to));
        }
    }
};

namespace {

// Calls `emitOn` for every subscriber of `path` that still exists when its turn comes.
template <typename TEmit>
void relay(const QList<QPointer<CFileWatcher>>& watchers, TEmit emitOn)
{
    for (const QPointer<CFileWatcher>& watcher : watchers) {
        if (watcher)
            emitOn(watcher.data());
    }
}

} // namespace

CFileWatcherInternal::CFileWatcherInternal(QObject* parent)
    : CFileWatcherSignals(parent)
    , m_impl(std::make_unique<Impl>())
{
    connect(this, &CFileWatcherInternal::fileDirAdded, this, [this](const QFileInfo& info) {
        m_impl->dropPendingRemoval(info);
        relay(m_impl->findWatchers(info.absolutePath()), [&](CFileWatcher* w) { emit w->fileDirAdded(info); });
    });
    connect(this, &CFileWatcherInternal::fileDirModified, this, [this](const QFileInfo& info) {
        m_impl->dropPendingRemoval(info);
        relay(m_impl->findWatchers(info.absolutePath()), [&](CFileWatcher* w) { emit w->fileDirModified(info); });
    });
    connect(this, &CFileWatcherInternal::fileDirRemoved, this, [this](const QFileInfo& info) {
        m_impl->m_pendingRemovedFiles << info;
        // With this object as the context, the call is dropped if the back end is destroyed before
        // the time is up.
        QTimer::singleShot(kRemovalHoldMs, this, [this] {
            // Takes the whole list and leaves the member empty, so a removal reported while the
            // slots run starts a new list instead of changing the one being walked.
            const QList<QFileInfo> removed = std::exchange(m_impl->m_pendingRemovedFiles, {});
            for (const QFileInfo& file : removed) {
                relay(m_impl->findWatchers(file.absolutePath()),
                      [&](CFileWatcher* w) { emit w->fileDirRemoved(file); });
            }
        });
    });
    connect(this, &CFileWatcherInternal::fileDirRenamed, this,
            [this](const QFileInfo& oldInfo, const QFileInfo& newInfo) {
                // The back end reports a rename only within one folder, so the old name's folder
                // finds the subscribers for both names. A move between folders arrives as a
                // removal and an addition.
                m_impl->dropPendingRemoval(oldInfo);
                relay(m_impl->findWatchers(oldInfo.absolutePath()),
                      [&](CFileWatcher* w) { emit w->fileDirRenamed(oldInfo, newInfo); });
            });
    connect(this, &CFileWatcherInternal::watchingDirCreated, this, [this](const QFileInfo& info) {
        relay(m_impl->findWatchers(info.absoluteFilePath()),
              [&](CFileWatcher* w) { emit w->watchingDirCreated(info); });
    });
    connect(this, &CFileWatcherInternal::watchingDirModified, this, [this](const QFileInfo& info) {
        relay(m_impl->findWatchers(info.absoluteFilePath()),
              [&](CFileWatcher* w) { emit w->watchingDirModified(info); });
    });
    connect(this, &CFileWatcherInternal::watchingDirRemoved, this, [this](const QFileInfo& info) {
        relay(m_impl->findWatchers(info.absoluteFilePath()),
              [&](CFileWatcher* w) { emit w->watchingDirRemoved(info); });
    });
    connect(this, &CFileWatcherInternal::watchingDirRenamed, this,
            [this](const QFileInfo& oldInfo, const QFileInfo& newInfo) {
                // Not relayed as it stands: a subscriber of /a/b/d alone has to hear its own
                // folder's old and new path, although the back end reported only the rename of
                // /a/b.
                m_impl->followRenamedFolder(oldInfo.absoluteFilePath(), newInfo.absoluteFilePath());
            });
}

CFileWatcherInternal::~CFileWatcherInternal() = default;

void CFileWatcherInternal::subscribe(CFileWatcher* watcher)
{
    ASSERT_X_RETURN(watcher && !m_impl->m_watchers.contains(watcher), "BUG!");
    m_impl->m_watchers.insert(watcher, {});
}

void CFileWatcherInternal::unsubscribe(CFileWatcher* watcher)
{
    // Must come before the entry is removed, since clear looks it up to find the folders to
    // release.
    clear(watcher);
    m_impl->m_watchers.remove(watcher);
}

bool CFileWatcherInternal::addDir(CFileWatcher* watcher, const QString& path)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return false;
    // Two subscribers that reach one folder through different symbolic links get the same entry
    // here, and so share one watch.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    ASSERT_X_RETURN_VALUE(m_impl->m_watchers.contains(watcher), "BUG!", false);
    // Asked before the insertion, which would make the answer true in every case.
    const bool watchedBefore = m_impl->allDirs().contains(canonical);
    m_impl->m_watchers[watcher].insert(canonical);
    if (watchedBefore)
        return false;
    watchDir(canonical);
    return true;
}

void CFileWatcherInternal::removeDir(CFileWatcher* watcher, const QString& path)
{
    ASSERT_X_RETURN(m_impl->m_watchers.contains(watcher), "BUG!");
    // A folder still on disk is listed by its canonical path; a vanished one by the path it had.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    const QString listed = canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
    // The set's remove answers false for a folder that is not listed, so removing a folder twice
    // does nothing the second time.
    if (path.isEmpty() || !m_impl->m_watchers[watcher].remove(listed))
        return;
    if (!m_impl->allDirs().contains(listed))
        unwatchDirs({listed});
}

void CFileWatcherInternal::clear(CFileWatcher* watcher)
{
    ASSERT_X_RETURN(m_impl->m_watchers.contains(watcher), "BUG!");
    QSet<QString> released = std::exchange(m_impl->m_watchers[watcher], {});
    // This subscriber's list is already empty here, so only other subscribers' folders are
    // subtracted: clearing {A, B} while another subscriber holds B releases just A.
    released.subtract(m_impl->allDirs());
    unwatchDirs(released);
}

QSet<QString> CFileWatcherInternal::allDirs() const
{
    return m_impl->allDirs();
}
