#include "tilePool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <sched.h>

namespace Qov {

namespace {

struct CJob
{
    int taskCount = 0;
    const std::function<bool(int)>* work = nullptr;
    const std::function<bool()>* cancelled = nullptr;
    std::atomic<int> next{0};
    std::atomic<int> done{0};
    std::atomic<bool> failed{false};
    std::mutex mutex;
    std::condition_variable finished;

    // Works on tasks until none is left; returns when this thread has nothing more to take.
    void help()
    {
        for (;;) {
            const int task = next.fetch_add(1, std::memory_order_relaxed);
            if (task >= taskCount)
                return;
            bool ok = !failed.load(std::memory_order_relaxed);
            if (ok && cancelled && *cancelled && (*cancelled)())
                ok = false;
            if (ok && !(*work)(task))
                ok = false;
            if (!ok)
                failed.store(true, std::memory_order_relaxed);
            if (done.fetch_add(1, std::memory_order_acq_rel) + 1 == taskCount) {
                std::lock_guard<std::mutex> lock(mutex);
                finished.notify_all();
            }
        }
    }
};

// Cores this process may run on (its affinity mask), so a pinned process does not oversubscribe.
int usableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 0)
        return CPU_COUNT(&set);
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

class CPool
{
public:
    CPool()
    {
        const int count = usableCores();
        for (int i = 0; i < count; ++i)
            m_threads.emplace_back([this] { loop(); });
    }
    ~CPool()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        for (auto& thread : m_threads)
            thread.join();
    }
    int size() const { return int(m_threads.size()); }

    void post(const std::shared_ptr<CJob>& job)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_jobs.push_back(job);
        }
        m_wake.notify_all();
    }
    void retire(const std::shared_ptr<CJob>& job)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_jobs.erase(std::remove(m_jobs.begin(), m_jobs.end(), job), m_jobs.end());
    }

private:
    void loop()
    {
        for (;;) {
            std::shared_ptr<CJob> job;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
                if (m_stopping)
                    return;
                job = m_jobs.front();
                if (job->next.load(std::memory_order_relaxed) >= job->taskCount) {
                    // Fully handed out: let the owner retire it, look again.
                    m_jobs.pop_front();
                    continue;
                }
            }
            job->help();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::shared_ptr<CJob>> m_jobs;
    std::vector<std::thread> m_threads;
    bool m_stopping = false;
};

CPool& pool()
{
    static CPool instance;
    return instance;
}

} // namespace

int CTilePool::threadCount()
{
    return pool().size();
}

bool CTilePool::run(int taskCount, const std::function<bool(int)>& work, const std::function<bool()>& cancelled)
{
    if (taskCount <= 0)
        return !(cancelled && cancelled());
    auto job = std::make_shared<CJob>();
    job->taskCount = taskCount;
    job->work = &work;
    job->cancelled = &cancelled;
    if (taskCount > 1)
        pool().post(job);
    job->help();
    {
        std::unique_lock<std::mutex> lock(job->mutex);
        job->finished.wait(lock, [&] { return job->done.load(std::memory_order_acquire) == taskCount; });
    }
    pool().retire(job);
    return !job->failed.load();
}

} // namespace Qov
