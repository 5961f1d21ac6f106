/*
 * Watches folders through Linux inotify and reports changes with the signals of its base class.
 * readEvents queues the kernel's records with their arrival time, and a single-shot timer passes
 * them to processRecord once they are kAgeMs old, so that the two halves of a move can be paired
 * by their cookie. One watch may serve a watched folder, the parent of one and a folder further up
 * at the same time, and is released when no use is left. m_watches, by descriptor, and m_wdByPath,
 * by path, describe the same watches and have to change together.
 */
#include "InotifyFileWatcher.h"

#include "watchedPaths.h"

#include <loggerSupport/qovLog.h>

#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

using namespace FileWatcherPaths;

namespace {
constexpr qint64 kNsPerMs = 1000 * 1000;

// IN_MODIFY is left out on purpose: a copy would report every block written.
// IN_CLOSE_WRITE tells once that a writer is done.
constexpr std::uint32_t kWatchMask = IN_CREATE | IN_DELETE | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO
                                     | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_EXCL_UNLINK;

// Empty for the root, which ends the walks up the tree; QFileInfo would answer "/" for "/" again
// and again.
QString parentOf(const QString& path)
{
    return path == QLatin1String("/") ? QString() : QFileInfo(path).path();
}

} // namespace

CInotifyFileWatcher::CInotifyFileWatcher(QObject* parent)
    : CFileWatcherInternal(parent)
{
    m_clock.start();
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &CInotifyFileWatcher::processDueRecords);
    // Non-blocking, because readEvents reads until nothing is left and would otherwise hang in its
    // last read.
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0) {
        LOG_W("inotify is not available (" << std::strerror(errno) << "): folders show no live changes");
        return;
    }
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &CInotifyFileWatcher::readEvents);
}

CInotifyFileWatcher::~CInotifyFileWatcher()
{
    // The notifier goes before the descriptor is closed, so that it never listens on a closed or
    // reused number.
    delete m_notifier;
    if (m_fd >= 0)
        ::close(m_fd);
}

bool CInotifyFileWatcher::watchDir(const QString& path)
{
    if (m_fd < 0 || path.isEmpty() || isNeverWatched(path))
        return false;
    const int wd = addWatch(path);
    if (wd < 0)
        return false;
    // Set after addWatch, which may return a watch that so far served only as a parent or a folder
    // further up.
    m_watches[wd].watched = true;
    // The parent's watch tells the folder's own rename, removal and return.
    const QString parent = parentOf(path);
    if (!parent.isEmpty() && !isNeverWatched(parent)) {
        // The folder stays watched if this fails. Its own move is then handled by the IN_MOVE_SELF
        // branch of processRecord.
        const int parentWd = addWatch(parent);
        if (parentWd >= 0)
            m_watches[parentWd].watchedChildren.insert(QFileInfo(path).fileName());
    }
    registerWithAncestors(path, true);
    return true;
}

// Counts a watched folder on or off in the folders above its parent, each time under the name of
// the child that leads down to it. For /a/b/c/d, watchDir has noted d in /a/b/c; this walk counts
// c in /a/b, b in /a and a in the root. Counting off returns the descriptors concerned and
// releases none, so the caller decides when to let them go.
QList<int> CInotifyFileWatcher::registerWithAncestors(const QString& path, bool add)
{
    QList<int> countedOff;
    // m_withAncestors holds the paths already counted, so a repeated call in the same direction
    // leaves the counts alone.
    if (add == m_withAncestors.contains(path))
        return countedOff;
    if (add)
        m_withAncestors.insert(path);
    else
        m_withAncestors.remove(path);
    QString child = parentOf(path);
    if (child.isEmpty())
        return countedOff; // the root has nothing above it
    for (QString above = parentOf(child); !above.isEmpty(); child = above, above = parentOf(above)) {
        if (isNeverWatched(above))
            break;
        const QString name = QFileInfo(child).fileName();
        if (add) {
            const int wd = addWatch(above);
            if (wd < 0)
                break;
            ++m_watches[wd].ancestorChildren[name];
            continue;
        }
        // A missing watch does not end the walk when counting off, as folders further up may still
        // hold a count.
        const int wd = m_wdByPath.value(above, -1);
        if (wd < 0)
            continue;
        QHash<QString, int>& counts = m_watches[wd].ancestorChildren;
        // A name that was never counted here starts at 0, falls to -1 and is taken out again, so
        // no stray entry keeps the watch in use.
        if (--counts[name] <= 0)
            counts.remove(name);
        countedOff << wd;
    }
    return countedOff;
}

int CInotifyFileWatcher::addWatch(const QString& path)
{
    if (const auto known = m_wdByPath.constFind(path); known != m_wdByPath.cend())
        return known.value();
    const int wd = ::inotify_add_watch(m_fd, QFile::encodeName(path).constData(), kWatchMask);
    if (wd < 0) {
        if (errno == ENOSPC)
            LOG_W("The inotify watch limit is reached (fs.inotify.max_user_watches): " << path
                                                                                       << " shows no live changes");
        else
            LOG_W("Cannot watch " << path << ": " << std::strerror(errno));
        return -1;
    }
    // For a directory it already watches under another path, the kernel returns the same
    // descriptor. The path recorded first then stays.
    SWatch& watch = m_watches[wd];
    if (watch.path.isEmpty()) {
        watch.path = path;
        m_wdByPath.insert(path, wd);
    }
    return wd;
}

void CInotifyFileWatcher::unwatchDirs(const QSet<QString>& paths)
{
    for (const QString& path : paths) {
        // The folders above are released here, while the watch of the folder itself is judged at
        // the end of the round: it may still serve another watched folder below.
        for (const int ancestorWd : registerWithAncestors(path, false))
            releaseIfUnused(ancestorWd);
        const int wd = m_wdByPath.value(path, -1);
        if (wd >= 0)
            m_watches[wd].watched = false;
        // Also for a folder already gone from disk, whose watch went with it.
        const int parentWd = m_wdByPath.value(parentOf(path), -1);
        if (parentWd >= 0) {
            m_watches[parentWd].watchedChildren.remove(QFileInfo(path).fileName());
            releaseIfUnused(parentWd);
        }
        if (wd >= 0)
            releaseIfUnused(wd);
    }
}

void CInotifyFileWatcher::releaseIfUnused(int wd)
{
    const auto it = m_watches.constFind(wd);
    // Any one of the three uses keeps the watch. A descriptor already forgotten is passed over, so
    // callers may name the same one twice.
    if (it == m_watches.cend() || it->watched || !it->watchedChildren.isEmpty() || !it->ancestorChildren.isEmpty())
        return;
    ::inotify_rm_watch(m_fd, wd);
    // Forgotten at once, without waiting for the kernel's IN_IGNORED. Records still queued for
    // this descriptor then find no watch in processRecord and are dropped.
    forgetWatch(wd);
}

void CInotifyFileWatcher::forgetWatch(int wd)
{
    const auto it = m_watches.find(wd);
    if (it == m_watches.end())
        return;
    // followRenamedFolder may have given this path to another descriptor meanwhile; that newer
    // entry has to stay.
    if (m_wdByPath.value(it->path, -1) == wd)
        m_wdByPath.remove(it->path);
    m_watches.erase(it);
}

void CInotifyFileWatcher::readEvents()
{
    // Aligned because the bytes are read in place as inotify_event structures.
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        // One time for the whole read. Times in the queue therefore never decrease, and checking
        // the front record is enough to know whether anything is due.
        const qint64 now = m_clock.nsecsElapsed();
        size_t offset = 0;
        while (offset + sizeof(inotify_event) <= static_cast<size_t>(got)) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            const size_t next = offset + sizeof(inotify_event) + event->len;
            if (next > static_cast<size_t>(got))
                break;
            // Moved on before the name is checked, since a rejected record continues the loop and
            // would otherwise be read again forever.
            offset = next;
            // len counts the zero bytes the kernel pads a name with, so the real length is
            // measured. A record about the watched folder itself has len 0 and gets an empty name.
            const size_t nameLength = event->len ? ::strnlen(event->name, event->len) : 0;
            ASSERT_X_CONTINUE(nameLength <= NAME_MAX, "A change record carries an over-long name");
            m_queue.push_back({event->wd, event->mask, event->cookie,
                               QFile::decodeName(QByteArray(event->name, static_cast<qsizetype>(nameLength))), now});
        }
    }
    scheduleNextRun();
}

void CInotifyFileWatcher::scheduleNextRun()
{
    if (m_queue.empty()) {
        m_timer.stop();
        return;
    }
    // Rounded up: a record is never handed on before it is kAgeMs old.
    const qint64 leftNs = kAgeMs * kNsPerMs - (m_clock.nsecsElapsed() - m_queue.front().arrivedNs);
    // With 0.2 ms left, (200000 + 999999) / 1000000 gives 1 ms, where plain division would give 0
    // and wake too early. An overdue record gives 0. The delay follows the oldest record, so new
    // arrivals do not put it off.
    m_timer.start(static_cast<int>(qMax<qint64>(0, (leftNs + kNsPerMs - 1) / kNsPerMs)));
}

void CInotifyFileWatcher::processDueRecords()
{
    while (!m_queue.empty() && m_clock.nsecsElapsed() - m_queue.front().arrivedNs >= kAgeMs * kNsPerMs) {
        // Copied and taken off first, because handling one half of a move may erase the other half
        // from this same queue.
        const SRecord record = m_queue.front();
        m_queue.pop_front();
        processRecord(record);
    }
    scheduleNextRun();
}

void CInotifyFileWatcher::processRecord(const SRecord& record)
{
    // Checked before the lookup below, since an overflow record belongs to no watch and carries
    // the descriptor -1.
    if (record.mask & IN_Q_OVERFLOW) {
        // Changes were lost: every watched folder is to be read again.
        QStringList watched;
        for (const SWatch& watch : std::as_const(m_watches)) {
            if (watch.watched)
                watched << watch.path;
        }
        // The paths were gathered first because a slot may add or drop folders, which changes
        // m_watches.
        for (const QString& path : watched)
            emit watchingDirModified(QFileInfo(path));
        return;
    }
    const auto it = m_watches.constFind(record.wd);
    if (it == m_watches.cend())
        return; // a watch dropped since the change was read
    // A copy, as the slots and forgetWatch called below may remove the entry while its path is
    // still needed.
    const SWatch watch = it.value();
    // The kernel has already ended this watch, so only the tables are left to update.
    if (record.mask & IN_IGNORED) {
        forgetWatch(record.wd);
        return;
    }
    // The entry stays until the IN_IGNORED that follows. The parent keeps the folder's name among
    // its watched children, which is how a folder made again under that name is recognised.
    if (record.mask & (IN_DELETE_SELF | IN_UNMOUNT)) {
        if (watch.watched)
            emit watchingDirRemoved(QFileInfo(watch.path));
        return;
    }
    if (record.mask & IN_MOVE_SELF) {
        // With its parent watched, the move is told (with the new name) by the parent.
        if (watch.watched && !m_wdByPath.contains(parentOf(watch.path))) {
            // The tables are not touched here: removing the watch makes the kernel send
            // IN_IGNORED, and that record forgets it.
            emit watchingDirRemoved(QFileInfo(watch.path));
            ::inotify_rm_watch(m_fd, record.wd);
        }
        return;
    }
    if (record.name.isEmpty())
        return;
    // Tested first, so that in a folder watched itself a watched subfolder's entry counts as a
    // change of that subfolder and not as a file entry. For folders further up only a move away
    // matters; their other records reach the file branch if the folder is watched too.
    if (watch.watchedChildren.contains(record.name))
        processWatchedFolderEntry(record, watch.path);
    else if (watch.ancestorChildren.contains(record.name) && (record.mask & IN_MOVED_FROM))
        processAncestorEntry(record, watch.path);
    else if (watch.watched)
        processFileEntry(record, watch.path);
    // Entries of a folder watched only for its watched child are nobody's concern; the
    // arriving half of a move out of it is an addition in the watched folder it reaches.
}

void CInotifyFileWatcher::processWatchedFolderEntry(const SRecord& record, const QString& folderPath)
{
    const QString path = childPath(folderPath, record.name);
    const bool live = m_wdByPath.contains(path);
    if (record.mask & IN_MOVED_FROM) {
        const std::optional<SRecord> destination = takeMoveDestination(record.cookie);
        if (destination && m_watches.contains(destination->wd)) {
            const QString newPath = destinationPath(*destination);
            // The watches take their new paths before the signal, so a slot that adds or removes
            // folders meets tables that match the disk.
            followRenamedFolder(path, newPath);
            emit watchingDirRenamed(QFileInfo(path), QFileInfo(newPath));
        } else {
            // Moved where no watch sees it: for its subscribers it is gone.
            const int wd = m_wdByPath.value(path, -1);
            if (wd >= 0) {
                ::inotify_rm_watch(m_fd, wd);
                // The parent still lists the name, so moving the folder back later arrives as
                // IN_MOVED_TO and leads to the branch below.
                forgetWatch(wd);
            }
            emit watchingDirRemoved(QFileInfo(path));
        }
        return;
    }
    // A path that already has a watch is not announced again, for instance when a subscriber added
    // the folder anew before this record came due.
    if ((record.mask & (IN_CREATE | IN_MOVED_TO)) && (record.mask & IN_ISDIR) && !live) {
        // The folder is back: watch it again for the subscribers that still want it.
        const int wd = addWatch(path);
        if (wd >= 0)
            m_watches[wd].watched = true;
        emit watchingDirCreated(QFileInfo(path));
    }
    // Its removal is told by the folder's own watch (IN_DELETE_SELF).
}

void CInotifyFileWatcher::processFileEntry(const SRecord& record, const QString& folderPath)
{
    const QFileInfo file(childPath(folderPath, record.name));
    if (record.mask & IN_CREATE) {
        emit fileDirAdded(file);
    } else if (record.mask & IN_DELETE) {
        emit fileDirRemoved(file);
    } else if (record.mask & IN_CLOSE_WRITE) {
        emit fileDirModified(file);
    } else if (record.mask & IN_MOVED_TO) {
        emit fileDirAdded(file); // its other half was in no watched folder
    } else if (record.mask & IN_MOVED_FROM) {
        // Taking the other half out of the queue keeps it from being reported a second time as a
        // plain addition.
        const std::optional<SRecord> destination = takeMoveDestination(record.cookie);
        if (!destination || !m_watches.contains(destination->wd)) {
            emit fileDirRemoved(file);
            return;
        }
        const QFileInfo target(destinationPath(*destination));
        // /p/a.jpg moved to /p/b.jpg is one rename; moved to /q/a.jpg it is a removal in /p and an
        // addition in /q.
        if (m_watches.value(destination->wd).path == folderPath) {
            emit fileDirRenamed(file, target);
        } else {
            // Between two folders: each folder's subscribers hear their own half.
            emit fileDirRemoved(file);
            // The destination may be known only as the parent of a watched folder or as one
            // further up; then nobody listens for its files.
            if (m_watches.value(destination->wd).watched)
                emit fileDirAdded(target);
        }
    }
}

// Handles a move of a folder that lies above watched ones without being a watched child here. With
// /a/b/c/d watched, renaming /a/b to /a/x is seen by the watch on /a, and the watched folder
// becomes /a/x/c/d.
void CInotifyFileWatcher::processAncestorEntry(const SRecord& record, const QString& folderPath)
{
    const QString path = childPath(folderPath, record.name);
    const std::optional<SRecord> destination = takeMoveDestination(record.cookie);
    if (destination && m_watches.contains(destination->wd)) {
        // The subscribers follow every watched folder below to its new path.
        const QString newPath = destinationPath(*destination);
        followRenamedFolder(path, newPath);
        emit watchingDirRenamed(QFileInfo(path), QFileInfo(newPath));
        return;
    }
    // Moved where no watch sees it: the watched folders below are gone for their subscribers.
    for (const QString& watched : watchedAtOrBelow(path)) {
        // Looked up anew in each round, because a slot called for an earlier folder may have
        // released this watch.
        const int wd = m_wdByPath.value(watched, -1);
        if (wd >= 0) {
            ::inotify_rm_watch(m_fd, wd);
            forgetWatch(wd);
        }
        emit watchingDirRemoved(QFileInfo(watched));
    }
}

QStringList CInotifyFileWatcher::watchedAtOrBelow(const QString& path) const
{
    QStringList found;
    for (const SWatch& watch : m_watches) {
        if (watch.watched && isSameOrBelow(watch.path, path))
            found << watch.path;
    }
    // The hash has no useful order; sorted, a folder comes before those below it.
    found.sort();
    return found;
}

std::optional<CInotifyFileWatcher::SRecord> CInotifyFileWatcher::takeMoveDestination(std::uint32_t cookie)
{
    // Both halves of a move share a nonzero cookie; 0 marks a record that belongs to no move.
    if (cookie == 0)
        return std::nullopt;
    // The kernel queues the leaving half before the arriving one, so the latter is still waiting
    // here when the former is handled, provided it was read in time.
    for (auto it = m_queue.begin(); it != m_queue.end(); ++it) {
        if ((it->mask & IN_MOVED_TO) && it->cookie == cookie) {
            SRecord destination = *it;
            m_queue.erase(it);
            return destination;
        }
    }
    return std::nullopt;
}

// The destination's watch must still be known, which the callers check first; without it there is
// no folder path to build on.
QString CInotifyFileWatcher::destinationPath(const SRecord& destination) const
{
    return childPath(m_watches.value(destination.wd).path, destination.name);
}

void CInotifyFileWatcher::followRenamedFolder(const QString& oldPath, const QString& newPath)
{
    // Counted off before and on after the paths change, released only then,
    // so the folders above both places keep their watches (and their queued changes).
    const QStringList watchedBefore = watchedAtOrBelow(oldPath);
    QList<int> countedOff;
    for (const QString& watched : watchedBefore)
        countedOff << registerWithAncestors(watched, false);
    // The folder's watch and those of the folders below it keep their
    // descriptors; only the paths they stand for change.
    QList<int> moved;
    // Descriptors are gathered first, since the next loop edits the very table walked here.
    for (auto it = m_wdByPath.cbegin(); it != m_wdByPath.cend(); ++it) {
        if (isSameOrBelow(it.key(), oldPath))
            moved << it.value();
    }
    for (const int wd : std::as_const(moved)) {
        const auto watch = m_watches.find(wd);
        if (watch == m_watches.end())
            continue;
        m_wdByPath.remove(watch->path);
        // With /a/b moved to /x/y, the watch of /a/b/c keeps its tail /c and now stands for
        // /x/y/c.
        watch->path = newPath + watch->path.mid(oldPath.size());
        m_wdByPath.insert(watch->path, wd);
    }
    const int oldParentWd = m_wdByPath.value(parentOf(oldPath), -1);
    const int newParentWd = m_wdByPath.value(parentOf(newPath), -1);
    // False when the moved folder only lies above watched ones, as in a call from
    // processAncestorEntry; then no name passes from the old parent to the new one.
    const bool wasWatchedChild = oldParentWd >= 0
                                 && m_watches[oldParentWd].watchedChildren.remove(QFileInfo(oldPath).fileName());
    if (wasWatchedChild && newParentWd >= 0)
        m_watches[newParentWd].watchedChildren.insert(QFileInfo(newPath).fileName());
    for (const QString& watched : watchedBefore)
        registerWithAncestors(newPath + watched.mid(oldPath.size()), true);
    if (oldParentWd >= 0)
        countedOff << oldParentWd;
    // With /a/b/c watched and /a/b renamed to /a/x, the root's count for a went from 1 to 0 and
    // back to 1, so its watch survives. Released right after the counting off, it would have been
    // lost.
    for (const int wd : std::as_const(countedOff))
        releaseIfUnused(wd);
}
