#include "tilePool.h"

#include <QovCodecs/workerPool.h>

namespace Qov {

// The decoders' workers: one set of threads per process for decode and render alike.
int CTilePool::threadCount()
{
    return Codecs::workerThreadCount();
}

bool CTilePool::run(int taskCount, const std::function<bool(int)>& work, const std::function<bool()>& cancelled)
{
    return Codecs::runOnWorkers(taskCount, work, cancelled);
}

} // namespace Qov
