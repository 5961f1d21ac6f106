/*
 * Spreads the building of dictionaries over pool jobs that share one run record. Each job draws
 * the next path index from an atomic counter and writes its result into the slot of that index,
 * which keeps the order of the paths. The last job to end posts onRunEnded to the builder's
 * thread, which clears the running flag and emits finished; only then can takeResults hand over
 * the list.
 */
#include "batchDictionaryBuilder.h"

#include <loggerSupport/qovLog.h>

#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

// Held by shared pointer from the builder and from each job, so it lives until the last of them
// lets go. The mutex guards jobsRunning; the results need no lock, since no two jobs get the same
// index.
struct CBatchDictionaryBuilder::SRun
{
    QStringList paths;
    BuildFunction build;
    std::vector<Qov::Dictionary> results;
    std::atomic<int> next{0};
    std::atomic<bool> canceled{false};
    std::mutex mutex;
    std::condition_variable jobsEnded;
    int jobsRunning = 0;
};

CBatchDictionaryBuilder::CBatchDictionaryBuilder(QObject* parent)
    : QObject(parent)
{
}

CBatchDictionaryBuilder::~CBatchDictionaryBuilder()
{
    cancel();
    waitForJobs();
}

bool CBatchDictionaryBuilder::start(const QStringList& paths, BuildFunction build, int jobs)
{
    ASSERT_X_RETURN_VALUE(build, "A batch dictionary builder needs a build function", false);
    if (m_running)
        return false;
    auto run = std::make_shared<SRun>();
    run->paths = paths;
    run->build = std::move(build);
    run->results.resize(static_cast<size_t>(paths.size()));
    // At least one job runs, even for no paths, so finished is still emitted. With 3 paths, 8
    // requested jobs become 3 and 0 become 1.
    const int jobCount = std::clamp(jobs, 1, std::max(1, int(paths.size())));
    run->jobsRunning = jobCount;
    m_run = run;
    m_running = true;
    for (int job = 0; job < jobCount; ++job) {
        QThreadPool::globalInstance()->start([this, run] {
            // Several jobs may call the build function at the same moment, so it must be fit for
            // concurrent use.
            for (int i = run->next++; i < run->paths.size() && !run->canceled; i = run->next++)
                run->results[static_cast<size_t>(i)] = run->build(run->paths.at(i));
            // The last job tells the builder while it still holds the lock:
            // the builder's destructor waits for that lock, so it is alive.
            const std::lock_guard lock(run->mutex);
            if (--run->jobsRunning > 0)
                return;
            QMetaObject::invokeMethod(this, &CBatchDictionaryBuilder::onRunEnded, Qt::QueuedConnection);
            run->jobsEnded.notify_all();
        });
    }
    return true;
}

void CBatchDictionaryBuilder::cancel()
{
    // Also counts after the last photo is built: finished then reports false, and takeResults
    // returns nothing.
    if (m_run)
        m_run->canceled = true;
}

QList<Qov::Dictionary> CBatchDictionaryBuilder::takeResults()
{
    QList<Qov::Dictionary> results;
    if (!m_run || m_running || m_run->canceled)
        return results;
    results.reserve(qsizetype(m_run->results.size()));
    for (Qov::Dictionary& dictionary : m_run->results)
        results.append(std::move(dictionary));
    // The dictionaries were moved out, so the run is dropped and a second call returns an empty
    // list.
    m_run.reset();
    return results;
}

void CBatchDictionaryBuilder::onRunEnded()
{
    if (!m_running)
        return;
    m_running = false;
    emit finished(m_run && !m_run->canceled);
}

void CBatchDictionaryBuilder::waitForJobs()
{
    if (!m_run)
        return;
    std::unique_lock lock(m_run->mutex);
    // Jobs still queued in the pool count as running, so this also waits for them to get a thread,
    // see the cancel and end.
    m_run->jobsEnded.wait(lock, [this] { return m_run->jobsRunning == 0; });
}
