/*
 * Turns each of a subscriber's eight signals into one line of text, so that a test can compare a
 * whole history as a list of strings. The constructor connects the signals to small functions that
 * build the line, and add() stores it with the time. restart() empties the log and sets the clock
 * to zero, so a test can measure from the action it is about to take.
 */
#pragma once

// Everything one file-watcher subscriber heard, as lines such as
// "added /tmp/x/a.jpg" or "renamed /tmp/x/a.jpg -> /tmp/x/b.jpg", with the
// time each line arrived.

#include <fileBrowser/FileWatcher/FileWatcher.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QList>
#include <QStringList>

class CWatcherEventLog final : public QObject
{
public:
    explicit CWatcherEventLog(CFileWatcher* watcher)
    {
        m_clock.start();
        // Keeps only the pointer to the word, which stays valid because the callers below pass
        // string literals.
        const auto one = [this](const char* what) {
            return [this, what](const QFileInfo& info) { add(QString(what) + ' ' + info.absoluteFilePath()); };
        };
        const auto two = [this](const char* what) {
            return [this, what](const QFileInfo& from, const QFileInfo& to) {
                add(QString(what) + ' ' + from.absoluteFilePath() + " -> " + to.absoluteFilePath());
            };
        };
        connect(watcher, &CFileWatcher::fileDirAdded, this, one("added"));
        connect(watcher, &CFileWatcher::fileDirModified, this, one("modified"));
        connect(watcher, &CFileWatcher::fileDirRemoved, this, one("removed"));
        connect(watcher, &CFileWatcher::fileDirRenamed, this, two("renamed"));
        connect(watcher, &CFileWatcher::watchingDirCreated, this, one("folder created"));
        connect(watcher, &CFileWatcher::watchingDirRemoved, this, one("folder removed"));
        connect(watcher, &CFileWatcher::watchingDirModified, this, one("folder modified"));
        connect(watcher, &CFileWatcher::watchingDirRenamed, this, two("folder renamed"));
    }

    QStringList lines() const { return m_lines; }
    // Milliseconds since the log was made (or last restarted) when line `index` came.
    qint64 arrivalMs(int index) const { return m_arrivals.value(index, -1); }
    void restart()
    {
        m_lines.clear();
        m_arrivals.clear();
        m_clock.restart();
    }

private:
    void add(const QString& line)
    {
        // Both lists grow together, so one index fits both; arrivalMs() gives -1 for a line that
        // never came, which fails any check for a minimum time.
        m_lines << line;
        m_arrivals << m_clock.elapsed();
    }

    QElapsedTimer m_clock;
    QStringList m_lines;
    QList<qint64> m_arrivals;
};
