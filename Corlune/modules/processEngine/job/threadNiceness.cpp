/*
 * Reads the calling thread's niceness and adds to it.
 */
#include "threadNiceness.h"

#include <cerrno>

#ifdef __linux__
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace ProcessEngine {

void lowerThisThreadsPriority(int niceness)
{
#ifdef __linux__
    const auto thread = static_cast<id_t>(gettid());
    // getpriority can return -1 as a real niceness, so only errno, cleared beforehand, reveals a
    // failure.
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, thread);
    if (errno == 0)
        setpriority(PRIO_PROCESS, thread, current + niceness);
#else
    (void)niceness;
#endif
}

} // namespace ProcessEngine
