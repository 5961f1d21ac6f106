#pragma once

// The worker threads for whole-picture loops: one per core this process may run on, started on
// first use and shared by every loop of the process (the framework's decodes, the correction
// engine's renders and conversions: one copy of this layer serves them all). A job is a count of
// independent tasks handed out one at a time through an atomic counter; the calling thread works
// on its own job too, so a job never waits for workers busy with other jobs (and a task may run a
// job of its own). Cancellation is tested before each task.

#include <functional>

namespace Qov::Codecs {

// Cores this process may run on: its affinity mask (so a pinned process does not oversubscribe),
// lowered by the environment variable QOV_WORKER_THREADS when it holds a smaller positive number
// (the saver sets it for files written side by side).
int workerThreadCount();

// Runs work(task) for task in [0, taskCount) on the workers and the calling thread; work must
// only write state of its own task. cancelled() is polled before each task (may be empty).
// Returns false when cancelled() was true or any work returned false; the remaining tasks are
// then skipped. An exception thrown by work or cancelled() on any thread fails the job the same
// way and is rethrown here, on the caller's thread, once no task runs any more.
bool runOnWorkers(int taskCount, const std::function<bool(int task)>& work,
                  const std::function<bool()>& cancelled = {});

// Runs `release` on a thread of its own, one call after another, and destroys it there: what a
// decode leaves behind (the raw library's pictures) is given back while the caller goes on, not
// after the kernel has unmapped every page of it.
void releaseInBackground(std::function<void()> release);

} // namespace Qov::Codecs
