#pragma once

// The threads of a QThreadPool, made all at once and kept. A pool makes its
// threads on demand and lets idle ones go after a while; when the system then
// has no thread to give (a limit on the user's processes reached), Qt hands
// the task to a thread that never runs: the task is lost, whoever waits for
// it (an image conversion on the GUI thread, a pool's destruction at exit)
// waits forever. A pool whose threads are all there never asks for one.

#include <utilsDll/utilsDllExport.h>

class QThreadPool;

namespace QOV_ztnv7 {

// Sets the pool to `threads` threads that never expire and starts them all
// now; returns how many run. Fewer than `threads` means the system gave no
// more: the pool then holds threads that never run, so it must be neither
// waited for nor destroyed, and the caller does the work another way (or
// the program ends, see ProcessStart). GUI or starting thread; the pool must
// have no task yet.
UTILSDLL_EXPORT int startPoolThreads(QThreadPool& pool, int threads);

} // namespace QOV_ztnv7
