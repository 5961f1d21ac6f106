#pragma once

// Background workers make way for the main thread on a busy machine: the
// calling thread's niceness is raised (on Linux niceness belongs to the
// thread; elsewhere nothing changes).

namespace ProcessEngine {

// Niceness the workers add, so that the main thread and the preview's
// processing thread get a busy machine's cores first.
constexpr int kWorkerNiceness = 5;

void lowerThisThreadsPriority(int niceness = kWorkerNiceness);

} // namespace ProcessEngine
