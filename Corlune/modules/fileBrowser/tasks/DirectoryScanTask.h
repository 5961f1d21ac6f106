#pragma once

// Lists the images of one folder (not its subfolders) on a pool thread and
// hands each file the engine can load to the folder's thumbnail list. A
// stop request ends the scan after the current file. Without a started
// engine nothing can be classified: the scan then ends as cancelled.

#include <QDir>
#include <QMutex>
#include <QWaitCondition>
#include <QObject>
#include <QRunnable>
#include <QStringList>

#include <atomic>

class IFileBrowserThumbnailList;

class CDirectoryScanTask : public QObject, public QRunnable
{
    Q_OBJECT
public:
    CDirectoryScanTask(const QDir& dir, bool initialScan, IFileBrowserThumbnailList* consumer);

    void run() override;
    // Any thread.
    void stop() { m_stop = true; }
    bool isStopRequested() const { return m_stop; }
    // Returns once run() has ended. Stop the task first, and take it off
    // its pool when it has not started (it would never end then).
    void waitFinished();

    // The format code of a file the browser can show, or -1 (links,
    // special files, unreadable or unsupported files).
    static int classifyFile(const QFileInfo& fileInfo);

    // The images of the folder whose names are no valid text in the file
    // names' encoding (UTF-8): Qt can neither list nor open them, so they
    // cannot be rows. Their names as shown, with replacement characters.
    // Read once the task has finished.
    const QStringList& unaddressableImages() const { return m_unaddressable; }

signals:
    void dirScanStarted(const QDir& dir, bool initialScan);
    void dirScanFinished(const QDir& dir, bool cancelled, bool hasContent, bool initialScan);

private:
    int scan();
    void findUnaddressableImages();
    void markFinished();

    const QDir m_dir;
    const bool m_initialScan;
    IFileBrowserThumbnailList* m_consumer;
    std::atomic<bool> m_stop = false;
    QMutex m_doneMutex;
    QWaitCondition m_doneCondition;
    bool m_done = false;
    QStringList m_unaddressable;
};
