#include "tilePool.h"

#include <QovCodecs/workerPool.h>

namespace Qov {

// The codec layer's workers as linked into this library: one set of threads for every render.
int CTilePool::threadCount()
{
    return Codecs::workerThreadCount();
}

bool CTilePool::run(int taskCount, const std::function<bool(int)>& work, const std::function<bool()>& cancelled)
{
    return Codecs::runOnWorkers(taskCount, work, cancelled);
}

} // namespace Qov
