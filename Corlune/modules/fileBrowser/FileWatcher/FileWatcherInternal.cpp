#include "FileWatcherInternal.h"

#include "FileWatcher.h"

#include <loggerSupport/qovLog.h>

#include <QHash>
#include <QList>
#include <QPointer>
#include <QTimer>

class CFileWatcherInternal::Impl
{
public:
    QHash<CFileWatcher*, QSet<QString>> m_watchers;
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
        QTimer::singleShot(kRemovalHoldMs, this, [this] {
            const QList<QFileInfo> removed = std::exchange(m_impl->m_pendingRemovedFiles, {});
            for (const QFileInfo& file : removed) {
                relay(m_impl->findWatchers(file.absolutePath()),
                      [&](CFileWatcher* w) { emit w->fileDirRemoved(file); });
            }
        });
    });
    connect(this, &CFileWatcherInternal::fileDirRenamed, this,
            [this](const QFileInfo& oldInfo, const QFileInfo& newInfo) {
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
                const QString oldPath = oldInfo.absoluteFilePath();
                const QString newPath = newInfo.absoluteFilePath();
                relay(m_impl->findWatchers(oldPath), [&](CFileWatcher* w) {
                    QSet<QString>& dirs = m_impl->m_watchers[w];
                    dirs.remove(oldPath);
                    dirs.insert(newPath);
                    emit w->watchingDirRenamed(oldInfo, newInfo);
                });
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
    clear(watcher);
    m_impl->m_watchers.remove(watcher);
}

bool CFileWatcherInternal::addDir(CFileWatcher* watcher, const QString& path)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return false;
    const QString canonical = QFileInfo(path).canonicalFilePath();
    ASSERT_X_RETURN_VALUE(m_impl->m_watchers.contains(watcher), "BUG!", false);
    const bool watchedBefore = m_impl->allDirs().contains(canonical);
    m_impl->m_watchers[watcher].insert(canonical);
    if (watchedBefore)
        return false;
    watchDir(canonical);
    return true;
}

void CFileWatcherInternal::clear(CFileWatcher* watcher)
{
    ASSERT_X_RETURN(m_impl->m_watchers.contains(watcher), "BUG!");
    QSet<QString> released = std::exchange(m_impl->m_watchers[watcher], {});
    released.subtract(m_impl->allDirs());
    unwatchDirs(released);
}

QSet<QString> CFileWatcherInternal::allDirs() const
{
    return m_impl->allDirs();
}
