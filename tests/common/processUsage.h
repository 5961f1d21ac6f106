#pragma once

// What this process has used so far, for tests that bound the memory and the
// disk a piece of work may take; and the processes that run, for tests that
// check that no process a piece of work started is left behind.

#include <QList>
#include <QString>
#include <QtGlobal>

namespace QovTest {

// The most resident memory the process has held since it started, in bytes.
quint64 peakResidentBytes();

// The most resident memory another process of this user has held since it
// started or since resetPeakResident, in bytes; 0 when it cannot be read.
quint64 peakResidentBytesOf(qint64 pid);
// Starts that process's peak afresh at what it holds now; false when the
// system does not let us.
bool resetPeakResident(qint64 pid);

// Bytes the process has handed to write calls since it started (files,
// sockets and pipes alike); 0 when the system does not tell.
quint64 bytesWrittenSoFar();

struct SRunningProcess
{
    qint64 pid = 0;
    qint64 parent = 0;
    qint64 group = 0;
    QString program; // the file name of its executable; empty when not readable
};
// The processes that run now, as /proc tells them; zombies (ended, not yet
// reaped) are left out.
QList<SRunningProcess> runningProcesses();

} // namespace QovTest
