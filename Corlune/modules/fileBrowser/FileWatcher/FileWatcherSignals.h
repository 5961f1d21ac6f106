#pragma once

// The eight changes a file watcher tells. The back end emits them once per
// change; each subscriber (CFileWatcher) emits them again for its folders.

#include <QFileInfo>
#include <QObject>

class CFileWatcherSignals : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    // A file or folder appeared in, changed in, left or was renamed in a watched folder.
    void fileDirAdded(const QFileInfo& fileInfo);
    void fileDirModified(const QFileInfo& fileInfo);
    void fileDirRemoved(const QFileInfo& fileInfo);
    void fileDirRenamed(const QFileInfo& oldFileInfo, const QFileInfo& newFileInfo);
    // A watched folder itself was made again, removed (or a folder above it),
    // is to be read again (changes were lost), or got a new name.
    void watchingDirCreated(const QFileInfo& fileInfo);
    void watchingDirRemoved(const QFileInfo& fileInfo);
    void watchingDirModified(const QFileInfo& fileInfo);
    void watchingDirRenamed(const QFileInfo& oldFileInfo, const QFileInfo& newFileInfo);
};
