#pragma once

// The file watcher's back end on Linux: one inotify watch per watched folder
// (only its direct entries are reported) plus one on its parent, which
// tells when the folder itself is renamed, removed or made again, and one on
// each folder further up, which tells when a folder above it is renamed or
// moved: the watched folders below follow to their new paths, or are gone
// when it moved where no watch sees it.
//
// Events are read as they come (a socket notifier on the main thread) into a
// queue and reported once they are kAgeMs old, in arrival order, so a file
// being copied reports its addition and modification after it settled. The
// two halves of a move within the watched folders pair up by their cookie
// into one rename; a half alone is an addition or a removal. When the kernel
// queue overflows, every watched folder is reported modified: its owner
// reloads it. A folder the inotify watch limit refuses is logged and simply
// not watched; the browser works on without live updates there.

#include "FileWatcherInternal.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <cstdint>
#include <deque>
#include <optional>

class QSocketNotifier;

class CInotifyFileWatcher final : public CFileWatcherInternal
{
    Q_OBJECT
public:
    explicit CInotifyFileWatcher(QObject* parent = nullptr);
    ~CInotifyFileWatcher() override;

    static constexpr int kAgeMs = 500;

protected:
    bool watchDir(const QString& path) override;
    void unwatchDirs(const QSet<QString>& paths) override;

private:
    struct SWatch
    {
        QString path;
        bool watched = false;                 // a subscriber wants this folder's entries
        QSet<QString> watchedChildren;        // names of watched folders directly in it
        QHash<QString, int> ancestorChildren; // names of folders in it with watched folders further down, and how many
    };
    struct SRecord
    {
        int wd = -1;
        std::uint32_t mask = 0;
        std::uint32_t cookie = 0;
        QString name;
        qint64 arrivedNs = 0; // on m_clock, in nanoseconds: whole milliseconds would round an age up
    };

    int addWatch(const QString& path);
    void releaseIfUnused(int wd);
    // Counts the watched folder on the watches of the folders above its
    // parent, or counts it off; answers the watches counted off, which the
    // caller releases when nothing else needs them.
    QList<int> registerWithAncestors(const QString& path, bool add);
    void forgetWatch(int wd);
    void readEvents();
    void processDueRecords();
    void scheduleNextRun();
    void processRecord(const SRecord& record);
    void processWatchedFolderEntry(const SRecord& record, const QString& folderPath);
    void processFileEntry(const SRecord& record, const QString& folderPath);
    void processAncestorEntry(const SRecord& record, const QString& folderPath);
    QStringList watchedAtOrBelow(const QString& path) const;
    std::optional<SRecord> takeMoveDestination(std::uint32_t cookie);
    QString destinationPath(const SRecord& destination) const;
    void followRenamedFolder(const QString& oldPath, const QString& newPath);

    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
    QTimer m_timer;
    QElapsedTimer m_clock;
    QHash<int, SWatch> m_watches;
    QHash<QString, int> m_wdByPath;
    std::deque<SRecord> m_queue;
    QSet<QString> m_withAncestors; // watched folders counted on their ancestors' watches
};
