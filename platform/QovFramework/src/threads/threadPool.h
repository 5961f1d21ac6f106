#pragma once

#include <functional>

namespace Qov::Internal {

// The framework's process-wide pool: one thread per core, created on first
// use and kept until the process ends (never joined, so exiting from any
// thread is safe); fewer when the system gives no more, none at worst.
// Jobs run in submission order.
class CThreadPool
{
public:
    static CThreadPool& instance();

    void submit(std::function<void()> job);
    int threadCount() const { return m_threadCount; }

private:
    CThreadPool();
    void workerLoop();

    struct Private;
    Private* m_d;
    int m_threadCount;
};

} // namespace Qov::Internal
