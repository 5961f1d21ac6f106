#pragma once

// One subscriber of the file watcher: an object that wants to hear about
// changes in its own list of folders. Every CFileWatcher shares one back end
// (CFileWatcherInternal), which watches each folder once however many
// subscribers want it.
//
//   m_watcher = CFileWatcher::create(this);
//   connect(m_watcher, &CFileWatcher::fileDirAdded, this, &CView::onFileAdded);
//   m_watcher->clear();
//   m_watcher->addDir(folder);

#include "FileWatcherInternal.h"
#include "FileWatcherSignals.h"

#include <QFileInfo>
#include <QPointer>
#include <QString>

class CFileWatcher final : public CFileWatcherSignals
{
    Q_OBJECT
public:
    // A new subscriber of the program's one back end (inotify on Linux),
    // which is made on the first call and lives as long as the application.
    static CFileWatcher* create(QObject* parent);

    // A subscriber of the given back end (tests pass one of their own).
    CFileWatcher(CFileWatcherInternal* backEnd, QObject* parent);
    ~CFileWatcher() override;

    // Watches one more folder; false for an empty or missing path. The
    // result also is false when the folder was already watched for another
    // subscriber, which still hears about it then.
    bool addDir(const QString& path);
    // Stops watching one folder of this subscriber (it may be gone from disk).
    void removeDir(const QString& path);
    // Stops watching every folder of this subscriber.
    void clear();

private:
    QPointer<CFileWatcherInternal> m_backEnd;
};
