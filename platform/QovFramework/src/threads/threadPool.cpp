#include "threadPool.h"

#include <QovCodecs/workerPool.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace Qov::Internal {

struct CThreadPool::Private
{
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
};

CThreadPool& CThreadPool::instance()
{
    // Deliberately never destroyed: worker threads may still wait on it
    // while static objects are torn down at exit.
    static CThreadPool* pool = new CThreadPool();
    return *pool;
}

CThreadPool::CThreadPool()
    : m_d(new Private())
    , m_threadCount(0)
{
    // A system out of threads gives fewer: the count is of those that run, and a graph's caller
    // works on its nodes itself.
    try {
        for (int wanted = Codecs::workerThreadCount(); m_threadCount < wanted; ++m_threadCount)
            std::thread([this] { workerLoop(); }).detach();
    } catch (const std::system_error&) {
    }
}

void CThreadPool::submit(std::function<void()> job)
{
    {
        std::lock_guard<std::mutex> lock(m_d->mutex);
        m_d->jobs.push_back(std::move(job));
    }
    m_d->wake.notify_one();
}

void CThreadPool::workerLoop()
{
    while (true) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> lock(m_d->mutex);
            m_d->wake.wait(lock, [this] { return !m_d->jobs.empty(); });
            job = std::move(m_d->jobs.front());
            m_d->jobs.pop_front();
        }
        job();
    }
}

} // namespace Qov::Internal
