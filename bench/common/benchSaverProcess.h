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
#include <cerrno>
#include <csignal>
#include <sys/resource.h>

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

// The saver's process id from its pid file; empty when unknown.
inline QString saverPid()
{
    QFile pidFile(IPC::saverPidFilePath());
    return pidFile.open(QIODevice::ReadOnly) ? QString::fromLatin1(pidFile.readAll().trimmed()) : QString();
}

// CPU time (user and system) of this program's children that have ended and been waited for,
// with theirs, in milliseconds.
inline double endedChildrenCpuMs()
{
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    const auto ms = [](const timeval& time) { return double(time.tv_sec) * 1000.0 + double(time.tv_usec) / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Runs the event loop until the process `pid` has ended and been waited for (so its CPU time is
// in endedChildrenCpuMs()); false after `timeoutMs`.
inline bool waitUntilGone(const QString& pid, int timeoutMs = 60000)
{
    bool ok = false;
    const int number = pid.toInt(&ok);
    if (!ok || number <= 0)
        return false;
    QElapsedTimer clock;
    clock.start();
    while (!(::kill(number, 0) != 0 && errno == ESRCH)) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// A field of a process's status file in MiB ("VmHWM", "VmRSS"); -1 when unknown.
inline double statusMiB(const QString& pid, const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (pid.isEmpty() || !status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

// The saver's peak resident memory in MiB, from its pid file; -1 when unknown.
inline double saverPeakMiB()
{
    return statusMiB(saverPid(), "VmHWM");
}

// The largest resident memory of the saver and its helper processes together,
// sampled every 50 ms while it runs (a helper's peak between two samples is
// missed, so this is a lower bound of the true peak).
class CSaverTreeMemoryWatch
{
public:
    CSaverTreeMemoryWatch()
    {
        m_sampler.setInterval(50);
        QObject::connect(&m_sampler, &QTimer::timeout, [this] { sample(); });
    }
    void start() { m_sampler.start(); }
    void stop() { m_sampler.stop(); }
    double peakMiB() const { return m_peakMiB; }

private:
    void sample()
    {
        const QString pid = saverPid();
        double total = statusMiB(pid, "VmRSS");
        if (total < 0)
            return;
        QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(pid));
        if (children.open(QIODevice::ReadOnly))
            for (const QByteArray& child : children.readAll().simplified().split(' '))
                total += std::max(0.0, statusMiB(QString::fromLatin1(child), "VmRSS"));
        m_peakMiB = std::max(m_peakMiB, total);
    }

    QTimer m_sampler;
    double m_peakMiB = 0;
};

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
