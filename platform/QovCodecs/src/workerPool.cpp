#include <QovCodecs/workerPool.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <sched.h>

namespace Qov::Codecs {

namespace {

constexpr char kWorkerThreadsVariable[] = "QOV_WORKER_THREADS";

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
    std::exception_ptr thrown; // the first exception a task threw, under mutex

    // Works on tasks until none is left; returns when this thread has nothing more to take.
    void help()
    {
        for (;;) {
            const int task = next.fetch_add(1, std::memory_order_relaxed);
            if (task >= taskCount)
                return;
            bool ok = !failed.load(std::memory_order_relaxed);
            // A task that throws (out of memory) fails the job; the exception goes to the caller,
            // so it never leaves a worker's loop.
            try {
                if (ok && cancelled && *cancelled && (*cancelled)())
                    ok = false;
                if (ok && !(*work)(task))
                    ok = false;
            } catch (...) {
                ok = false;
                std::lock_guard<std::mutex> lock(mutex);
                if (!thrown)
                    thrown = std::current_exception();
            }
            if (!ok)
                failed.store(true, std::memory_order_relaxed);
            if (done.fetch_add(1, std::memory_order_acq_rel) + 1 == taskCount) {
                std::lock_guard<std::mutex> lock(mutex);
                finished.notify_all();
            }
        }
    }
};

int affinityCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 0)
        return CPU_COUNT(&set);
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

int chosenThreadCount()
{
    const int cores = affinityCores();
    const char* chosen = std::getenv(kWorkerThreadsVariable);
    if (!chosen || !*chosen)
        return cores;
    char* end = nullptr;
    const long value = std::strtol(chosen, &end, 10);
    return end && *end == '\0' && value > 0 ? int(std::min<long>(value, cores)) : cores;
}

// The workers: the caller of a job is one of its threads, so a pool of n - 1 fills n cores.
class CPool
{
public:
    explicit CPool(int threads)
    {
        // A system out of threads gives fewer workers: every job still runs on its caller's thread.
        try {
            m_threads.reserve(size_t(std::max(threads, 0)));
            for (int i = 0; i < threads; ++i)
                m_threads.emplace_back([this] { loop(); });
        } catch (const std::exception&) {
        }
    }
    // Never destroyed (see pool()): a worker may still wait here while statics are torn down.
    CPool(const CPool&) = delete;
    CPool& operator=(const CPool&) = delete;

    bool empty() const { return m_threads.empty(); }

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
                m_wake.wait(lock, [this] { return !m_jobs.empty(); });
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
};

CPool& pool()
{
    static CPool* instance = new CPool(workerThreadCount() - 1);
    return *instance;
}

// The thread of releaseInBackground(), started on first use and never stopped.
class CReleaser
{
public:
    CReleaser()
    {
        try {
            std::thread([this] { loop(); }).detach();
            m_running = true;
        } catch (const std::system_error&) {
        }
    }
    void post(std::function<void()> release)
    {
        if (!m_running) { // the system had no thread to give: released here and now
            release();
            return;
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_waiting.push_back(std::move(release));
        }
        m_wake.notify_one();
    }

private:
    void loop()
    {
        for (;;) {
            std::function<void()> release;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [this] { return !m_waiting.empty(); });
                release = std::move(m_waiting.front());
                m_waiting.pop_front();
            }
            try {
                release();
                release = nullptr; // what it holds goes here too
            } catch (...) { // a failed release must not end the process
            }
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_waiting;
    bool m_running = false;
};

} // namespace

void releaseInBackground(std::function<void()> release)
{
    if (!release)
        return;
    // Never destroyed: a release may still run while statics are torn down.
    static CReleaser* releaser = new CReleaser();
    releaser->post(std::move(release));
}

int workerThreadCount()
{
    static const int count = chosenThreadCount();
    return count;
}

bool runOnWorkers(int taskCount, const std::function<bool(int)>& work, const std::function<bool()>& cancelled)
{
    if (taskCount <= 0)
        return !(cancelled && cancelled());
    if (taskCount == 1) // nothing to share: no job, no wake-up of the workers
        return !(cancelled && cancelled()) && work(0);
    auto job = std::make_shared<CJob>();
    job->taskCount = taskCount;
    job->work = &work;
    job->cancelled = &cancelled;
    const bool shared = !pool().empty();
    if (shared)
        pool().post(job);
    job->help();
    {
        std::unique_lock<std::mutex> lock(job->mutex);
        job->finished.wait(lock, [&] { return job->done.load(std::memory_order_acquire) == taskCount; });
    }
    if (shared)
        pool().retire(job);
    if (job->thrown)
        std::rethrow_exception(job->thrown);
    return !job->failed.load();
}

} // namespace Qov::Codecs
