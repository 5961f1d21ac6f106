#pragma once

// The renderer's worker pool: the codec layer's workers (one thread per core this process may run
// on), shared by every render and conversion in the process.
// A job is a count of independent tasks (tiles, row bands). Tasks are handed out one at a time
// through an atomic counter; the calling thread works on its own job too, so a render never waits
// for a pool busy with other renders. Cancellation is tested before each task.

#include <cstdint>
#include <functional>

namespace Qov {

class CTilePool final
{
public:
    // Runs work(task) for task in [0, taskCount) on the pool and the calling thread; work runs on
    // worker threads and must only write state of its own task (or per-thread scratch).
    // cancelled() is polled before each task (may be empty). Returns false when cancelled() was
    // true or any work returned false; the remaining tasks are then skipped. An exception thrown
    // by work on any thread fails the job too and is rethrown on the caller's thread.
    static bool run(int taskCount, const std::function<bool(int task)>& work,
                    const std::function<bool()>& cancelled = {});
    // Number of threads a job runs on (the cores this process may run on, the caller included).
    static int threadCount();
};

} // namespace Qov
