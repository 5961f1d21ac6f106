#include "ThumbnailLoaderPool.h"

#include <loggerSupport/qovLog.h>

#include <processEngine/job/threadNiceness.h>

#include <Qov/Progress.h>

#include <QMutex>
#include <QSet>
#include <QRunnable>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <deque>
#include <set>
#include <utility>

class CThumbnailLoaderPool::pimpl
{
public:
    explicit pimpl(CThumbnailLoaderPool* owner)
        : owner(owner)
    {
    }

    // Takes the next waiting task, or null (the worker then ends).
    CThumbnailLoaderTask* takeNext()
    {
        QMutexLocker locker(&mutex);
        // The first waiting task, but a decode that holds a whole image only
        // while fewer than the most allowed run.
        auto next = paused ? waiting.end() : std::find_if(waiting.begin(), waiting.end(), [this](auto* task) {
            return !task->holdsWholeImage() || fullRunning < kMaxParallelFullDecodes;
        });
        if (next == waiting.end()) {
            --workers;
            return nullptr;
        }
        CThumbnailLoaderTask* task = *next;
        waiting.erase(next);
        waitingKeys.remove(keyOf(*task));
        running.insert(task);
        fullRunning += task->holdsWholeImage();
        return task;
    }

    void finished(CThumbnailLoaderTask* task)
    {
        // Reported while the task still counts as running: once the pool is
        // idle, every result is on its way. One cancelled while it ran is
        // dropped as a waiting one is, so that its row asks for it again.
        if (!task->isCancelled() && task->result().outcome != CThumbnailResult::Outcome::Cancelled)
            emit owner->resultReady(task->result());
        else
            emit owner->taskDropped(task->filePath(), task->isFull());
        {
            QMutexLocker locker(&mutex);
            running.erase(task);
            fullRunning -= task->holdsWholeImage();
            startWorkers();
        }
        destroyTask(task);
    }

    void work()
    {
        // Once per thread of the pool: the grid's thread gets the cores
        // first while thumbnails load.
        static thread_local bool lowered = false;
        if (!std::exchange(lowered, true))
            ProcessEngine::lowerThisThreadsPriority();
        while (CThumbnailLoaderTask* task = takeNext()) {
            Qov::Progress progress(&task->cancelable());
            task->markRunStarted();
            try {
                task->run(task->agentProvider(), progress);
            } catch (const std::exception& error) {
                LOG_E("Loading " << task->filePath() << " failed: " << error.what());
            }
            finished(task);
        }
    }

    // Under the mutex: starts workers for the waiting tasks.
    void startWorkers()
    {
        while (!paused && workers < threads.maxThreadCount() && workers < int(waiting.size())) {
            ++workers;
            threads.start([this] { work(); });
        }
    }

    using TaskKey = std::pair<QString, bool>;
    static TaskKey keyOf(const CThumbnailLoaderTask& task) { return {task.filePath(), task.isFull()}; }

    CThumbnailLoaderPool* owner;
    QThreadPool threads;
    mutable QMutex mutex;
    std::deque<CThumbnailLoaderTask*> waiting;
    // The waiting tasks' keys: a new task is checked against them at once,
    // not against a queue that may hold thousands.
    QSet<TaskKey> waitingKeys;
    std::set<CThumbnailLoaderTask*> running;
    int workers = 0;
    int fullRunning = 0;
    bool paused = false;
};

CThumbnailLoaderPool::CThumbnailLoaderPool(int threadCount, QObject* parent)
    : QObject(parent)
    , m_d(std::make_unique<pimpl>(this))
{
    qRegisterMetaType<CThumbnailResult>("CThumbnailResult");
    m_d->threads.setMaxThreadCount(threadCount > 0 ? threadCount : QThread::idealThreadCount());
    m_d->threads.setThreadPriority(QThread::LowPriority);
}

CThumbnailLoaderPool::~CThumbnailLoaderPool()
{
    cancelTasks([](const CThumbnailLoaderTask&) { return true; });
    m_d->threads.waitForDone();
}

void CThumbnailLoaderPool::addTask(CThumbnailLoaderTask* task)
{
    if (!task)
        return;
    QMutexLocker locker(&m_d->mutex);
    const pimpl::TaskKey key = pimpl::keyOf(*task);
    // By path: file information of files that are gone compares equal.
    if (m_d->waitingKeys.contains(key)) {
        auto same = std::find_if(m_d->waiting.begin(), m_d->waiting.end(),
                                 [&key](const CThumbnailLoaderTask* waiting) { return pimpl::keyOf(*waiting) == key; });
        if (same != m_d->waiting.end()) {
            destroyTask(*same);
            m_d->waiting.erase(same);
        }
    }
    m_d->waiting.push_back(task);
    m_d->waitingKeys.insert(key);
    m_d->startWorkers();
}

void CThumbnailLoaderPool::cancelTasks(const Predicate& predicate)
{
    std::vector<CThumbnailLoaderTask*> dropped;
    {
        QMutexLocker locker(&m_d->mutex);
        for (auto it = m_d->waiting.begin(); it != m_d->waiting.end();) {
            if (predicate(**it)) {
                m_d->waitingKeys.remove(pimpl::keyOf(**it));
                dropped.push_back(*it);
                it = m_d->waiting.erase(it);
            } else {
                ++it;
            }
        }
        for (CThumbnailLoaderTask* task : m_d->running)
            if (predicate(*task))
                task->setCancelFlag(true);
    }
    for (CThumbnailLoaderTask* task : dropped) {
        emit taskDropped(task->filePath(), task->isFull());
        destroyTask(task);
    }
}

void CThumbnailLoaderPool::setPaused(bool paused)
{
    QMutexLocker locker(&m_d->mutex);
    m_d->paused = paused;
    m_d->startWorkers();
}

bool CThumbnailLoaderPool::isBusy() const
{
    QMutexLocker locker(&m_d->mutex);
    return !m_d->waiting.empty() || !m_d->running.empty();
}

int CThumbnailLoaderPool::threadCount() const
{
    return m_d->threads.maxThreadCount();
}
