#pragma once

// For the benchmarks of the saver program: waiting for its per-file reports,
// the saver process's peak memory and the stalls of this program's loop.

#include <backgroundSaver/backgroundSaver.h>
#include <interprocessApi/saverProcessFiles.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <algorithm>

namespace QovBench {

// Runs the event loop until `count` files were reported; false after `timeoutMs`.
inline bool waitForFiles(CBackgroundSaver& saver, int count, int& failed, int timeoutMs = 600000)
{
    QEventLoop loop;
    int reported = 0;
    const QMetaObject::Connection connection = QObject::connect(
        saver.notifier(), &CExternalImageSaverNotifier::batchFileProcessed, &loop, [&](const QString&, bool success) {
            failed += success ? 0 : 1;
            if (++reported == count)
                loop.quit();
        });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(connection);
    return reported == count;
}

// The saver's peak resident memory in MiB, from its pid file; -1 when unknown.
inline double saverPeakMiB()
{
    QFile pidFile(IPC::saverPidFilePath());
    if (!pidFile.open(QIODevice::ReadOnly))
        return -1;
    QFile status(QStringLiteral("/proc/%1/status").arg(QString::fromLatin1(pidFile.readAll().trimmed())));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

// The longest gap between two turns of a 1 ms timer of this thread's event
// loop while it runs: the longest stall the user would see.
class CLoopGapWatch
{
public:
    CLoopGapWatch()
    {
        m_heartbeat.setInterval(1);
        QObject::connect(&m_heartbeat, &QTimer::timeout,
                         [this] { m_longestGapMs = std::max(m_longestGapMs, m_clock.restart()); });
    }
    void start()
    {
        m_clock.start();
        m_heartbeat.start();
    }
    void stop() { m_heartbeat.stop(); }
    qint64 longestGapMs() const { return m_longestGapMs; }

private:
    QElapsedTimer m_clock;
    QTimer m_heartbeat;
    qint64 m_longestGapMs = 0;
};

} // namespace QovBench
