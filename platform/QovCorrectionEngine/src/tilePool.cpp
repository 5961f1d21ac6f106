#include "tilePool.h"

#include <QovCodecs/workerPool.h>

namespace Qov {

// The codec layer's workers, the process's one set of threads: every render runs its tiles there.
int CTilePool::threadCount()
{
    return Codecs::workerThreadCount();
}

bool CTilePool::run(int taskCount, const std::function<bool(int)>& work, const std::function<bool()>& cancelled)
{
    return Codecs::runOnWorkers(taskCount, work, cancelled);
}

} // namespace Qov
