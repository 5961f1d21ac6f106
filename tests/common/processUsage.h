#pragma once

// What this process has used so far, for tests that bound the memory and the
// disk a piece of work may take.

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

} // namespace QovTest
