#pragma once

// The back end every CFileWatcher shares. A derived class watches folders
// with the operating system and reports each change once through the eight
// signals of CFileWatcherSignals; this class relays each report to the subscribers whose
// folder list holds the folder concerned, holds removals back for 100 ms (a
// delete followed by a re-creation reaches subscribers as an addition or
// modification only) and follows a watched folder to its new name.
//
// Folder paths are canonical (QFileInfo::canonicalFilePath: no trailing
// separator) and compared exactly. Everything runs on the main thread.

#include "FileWatcherSignals.h"

#include <QFileInfo>
#include <QSet>
#include <QString>

#include <memory>

class CFileWatcher;

class CFileWatcherInternal : public CFileWatcherSignals
{
    Q_OBJECT
public:
    explicit CFileWatcherInternal(QObject* parent = nullptr);
    ~CFileWatcherInternal() override;

    void subscribe(CFileWatcher* watcher);
    void unsubscribe(CFileWatcher* watcher);
    // Adds a folder to the watcher's list. True only when the folder was
    // handed to the back end now, that is when nobody watched it before; a
    // watcher that adds a folder already watched for another still hears it.
    bool addDir(CFileWatcher* watcher, const QString& path);
    // Takes a folder off the watcher's list (as it was added, or as it was
    // followed to a new name) and stops watching it when nobody else wants it.
    void removeDir(CFileWatcher* watcher, const QString& path);
    // Empties the watcher's list (it stays subscribed) and stops watching the
    // folders nobody else wants.
    void clear(CFileWatcher* watcher);
    // The folders at least one subscriber wants.
    QSet<QString> allDirs() const;

    // How long a removal is held back before it is relayed.
    static constexpr int kRemovalHoldMs = 100;


protected:
    // Starts watching a folder that no subscriber watched before.
    virtual bool watchDir(const QString& path) = 0;
    // Stops watching folders that no subscriber wants any more.
    virtual void unwatchDirs(const QSet<QString>& paths) = 0;

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};
