/*
 * Reads memory, write and process figures from getrusage and the text files under /proc, parsing
 * them afresh on every call and keeping no state between calls. A figure that cannot be read comes
 * back as 0, and a process whose stat file does not open is left out of the list.
 */
#include "processUsage.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/resource.h>

namespace QovTest {

quint64 peakResidentBytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux counts in kilobytes.
    return quint64(usage.ru_maxrss) * 1024u;
}

quint64 peakResidentBytesOf(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // The value follows the label in kilobytes: "VmHWM:  5124 kB" loses its first 6
        // characters, is trimmed to "5124 kB", and its first word times 1024 gives 5246976 bytes.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toULongLong() * 1024u;
    }
    return 0;
}

bool resetPeakResident(qint64 pid)
{
    // "5" resets the peak resident size (proc(5), clear_refs).
    QFile refs(QStringLiteral("/proc/%1/clear_refs").arg(pid));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

quint64 bytesWrittenSoFar()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : io.readAll().split('\n')) {
        if (line.startsWith("wchar:"))
            return line.mid(6).trimmed().toULongLong();
    }
    return 0;
}

} // namespace QovTest

namespace QovTest {

QList<SRunningProcess> runningProcesses()
{
    QList<SRunningProcess> running;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        // Skips entries that are not process numbers, such as "self", and processes that ended
        // after the folder was listed.
        if (!ok || !stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid pgrp ...": the name may hold blanks and parentheses.
        const QByteArray line = stat.read(1024);
        // Only the last ')' surely ends the name: "7 (a) b) S 1 7" leaves "S 1 7", so fields 0, 1
        // and 2 are state, parent and group.
        const qsizetype nameEnd = line.lastIndexOf(')');
        const QList<QByteArray> fields = nameEnd < 0 ? QList<QByteArray>() : line.mid(nameEnd + 2).split(' ');
        if (fields.size() < 3 || fields.at(0) == "Z" || fields.at(0) == "X")
            continue;
        running.append({pid, fields.at(1).toLongLong(), fields.at(2).toLongLong(),
                        QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(entry))).fileName()});
    }
    return running;
}

} // namespace QovTest
