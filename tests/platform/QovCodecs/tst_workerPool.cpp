// The process's worker threads: as many as the cores the process may run on (a pinned process,
// or one told to use fewer, does not oversubscribe), every task of a job run once, a job started
// from inside a task finishing, a cancel or a failing task stopping the rest, and releases given
// to the background thread.

#include <qovTestSupport.h>

#include <QovCodecs/workerPool.h>

#include <QTest>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <sched.h>
#include <set>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Qov::Codecs;

namespace {

// workerThreadCount() in a child process pinned to `cores` cores (all when 0) with
// QOV_WORKER_THREADS set to `variable` (unset when null); -1 when the child could not report.
int countInChild(int cores, const char* variable)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        if (cores > 0) {
            cpu_set_t set;
            CPU_ZERO(&set);
            for (int core = 0; core < cores; ++core)
                CPU_SET(core, &set);
            if (::sched_setaffinity(0, sizeof set, &set) != 0)
                ::_exit(2);
        }
        if (variable)
            ::setenv("QOV_WORKER_THREADS", variable, 1);
        else
            ::unsetenv("QOV_WORKER_THREADS");
        const int count = workerThreadCount();
        const bool written = ::write(pipeEnds[1], &count, sizeof count) == sizeof count;
        ::_exit(written ? 0 : 3);
    }
    ::close(pipeEnds[1]);
    int count = -1;
    if (child < 0 || ::read(pipeEnds[0], &count, sizeof count) != sizeof count)
        count = -1;
    ::close(pipeEnds[0]);
    int status = 0;
    if (child > 0)
        ::waitpid(child, &status, 0);
    return count;
}

int coresOfThisProcess()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    return ::sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
}

} // namespace

class TestWorkerPool : public QObject
{
    Q_OBJECT

private slots:
    // First: the count is read once a process, so each case runs in a fresh child.
    void threadCountFollowsTheCoresAndTheVariable_data()
    {
        QTest::addColumn<int>("cores");
        QTest::addColumn<QByteArray>("variable");
        QTest::addColumn<bool>("variableSet");
        QTest::addColumn<int>("expected");
        const int all = coresOfThisProcess();
        QTest::newRow("every core") << 0 << QByteArray() << false << all;
        QTest::newRow("pinned to one core") << 1 << QByteArray() << false << 1;
        if (all >= 2) {
            QTest::newRow("pinned to two cores") << 2 << QByteArray() << false << 2;
            QTest::newRow("told one of two") << 2 << QByteArray("1") << true << 1;
            QTest::newRow("told more than the cores") << 2 << QByteArray("64") << true << 2;
        }
        QTest::newRow("told zero: every core") << 0 << QByteArray("0") << true << all;
        QTest::newRow("told a word: every core") << 0 << QByteArray("many") << true << all;
        QTest::newRow("told a number and a word: every core") << 0 << QByteArray("2x") << true << all;
    }

    void threadCountFollowsTheCoresAndTheVariable()
    {
        QFETCH(int, cores);
        QFETCH(QByteArray, variable);
        QFETCH(bool, variableSet);
        QFETCH(int, expected);
        QCOMPARE(countInChild(cores, variableSet ? variable.constData() : nullptr), expected);
    }

    void everyTaskRunsOnceOnSeveralThreads()
    {
        constexpr int kTasks = 1000;
        std::vector<std::atomic<int>> runs(kTasks);
        std::mutex mutex;
        std::set<std::thread::id> threads;
        const std::function<bool(int)> work = [&](int task) {
            runs[size_t(task)].fetch_add(1);
            std::lock_guard<std::mutex> lock(mutex);
            threads.insert(std::this_thread::get_id());
            return true;
        };
        QVERIFY(runOnWorkers(kTasks, work));
        for (int task = 0; task < kTasks; ++task)
            QCOMPARE(runs[size_t(task)].load(), 1);
        QVERIFY(int(threads.size()) <= workerThreadCount());
        QVERIFY(runOnWorkers(0, work));
    }

    // A task that runs a job of its own (a decode inside a render's task) finishes, even when
    // every worker is taken by the outer job.
    void aJobInsideATaskFinishes()
    {
        const int outer = workerThreadCount() * 3;
        std::atomic<int> innerRuns{0};
        const std::function<bool(int)> inner = [&](int) {
            innerRuns.fetch_add(1);
            return true;
        };
        const std::function<bool(int)> work = [&](int) { return runOnWorkers(16, inner); };
        QVERIFY(runOnWorkers(outer, work));
        QCOMPARE(innerRuns.load(), outer * 16);
    }

    void jobsFromSeveralThreadsAtOnceAllFinish()
    {
        std::atomic<int> total{0};
        std::vector<std::thread> callers;
        for (int caller = 0; caller < 6; ++caller)
            callers.emplace_back([&] {
                const std::function<bool(int)> work = [&](int) {
                    total.fetch_add(1);
                    return true;
                };
                for (int job = 0; job < 50; ++job)
                    runOnWorkers(20, work);
            });
        for (std::thread& caller : callers)
            caller.join();
        QCOMPARE(total.load(), 6 * 50 * 20);
    }

    void aCancelOrAFailingTaskStopsTheRest_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("cancelled after ten tasks") << true;
        QTest::newRow("the tenth task fails") << false;
    }

    void aCancelOrAFailingTaskStopsTheRest()
    {
        QFETCH(bool, cancel);
        constexpr int kTasks = 100000;
        std::atomic<int> started{0};
        const std::function<bool(int)> work = [&](int) { return started.fetch_add(1) + 1 != 10 || cancel; };
        const std::function<bool()> cancelled = [&] { return cancel && started.load() >= 10; };
        QVERIFY(!runOnWorkers(kTasks, work, cancelled));
        // Tasks already taken by other threads finish; the rest are skipped.
        QVERIFY2(started.load() < kTasks / 2, qPrintable(QString::number(started.load())));
        QVERIFY(!runOnWorkers(5, work, [] { return true; }));
    }

    // A task that throws on a worker (memory running out in a tile) fails the job: the exception
    // reaches the caller once no task runs any more, and the workers go on serving jobs.
    void aThrowingTaskReachesTheCaller()
    {
        if (workerThreadCount() < 2)
            QSKIP("no worker beside the caller");
        const std::thread::id caller = std::this_thread::get_id();
        std::atomic<bool> workerTook{false};
        std::atomic<int> running{0};
        const std::function<bool(int)> work = [&](int) {
            struct CRunning
            {
                std::atomic<int>& count;
                ~CRunning() { count.fetch_sub(1); }
            } counted{running};
            running.fetch_add(1);
            if (std::this_thread::get_id() != caller) {
                workerTook = true;
                throw std::bad_alloc();
            }
            // The caller's tasks wait for a worker's, so one of them surely throws elsewhere.
            for (int wait = 0; !workerTook && wait < 10000; ++wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return true;
        };
        bool thrown = false;
        try {
            runOnWorkers(1000, work);
        } catch (const std::bad_alloc&) {
            thrown = true;
            QCOMPARE(running.load(), 0);
        }
        QVERIFY(workerTook.load());
        QVERIFY(thrown);
        std::atomic<int> runs{0};
        QVERIFY(runOnWorkers(1000, [&](int) { return runs.fetch_add(1) >= 0; }));
        QCOMPARE(runs.load(), 1000);
    }

    // What a decode leaves behind is given back on another thread, in the order given, and what a
    // release holds goes there too.
    void releasesRunElsewhereInOrder()
    {
        struct CHeld
        {
            CHeld(std::mutex* m, std::vector<std::thread::id>* on)
                : mutex(m)
                , destroyedOn(on)
            {
            }
            CHeld(const CHeld&) = delete;
            std::mutex* mutex;
            std::vector<std::thread::id>* destroyedOn;
            ~CHeld()
            {
                std::lock_guard<std::mutex> lock(*mutex);
                destroyedOn->push_back(std::this_thread::get_id());
            }
        };
        std::mutex mutex;
        std::vector<int> order;
        std::vector<std::thread::id> ranOn;
        std::vector<std::thread::id> destroyedOn;
        for (int i = 0; i < 20; ++i) {
            // The release holds the only reference.
            releaseInBackground([&, i, held = std::make_shared<CHeld>(&mutex, &destroyedOn)] {
                std::lock_guard<std::mutex> lock(mutex);
                order.push_back(i);
                ranOn.push_back(std::this_thread::get_id());
            });
        }
        QTRY_VERIFY([&] {
            std::lock_guard<std::mutex> lock(mutex);
            return destroyedOn.size() == 20;
        }());
        std::lock_guard<std::mutex> lock(mutex);
        QCOMPARE(order.size(), size_t(20));
        for (int i = 0; i < 20; ++i)
            QCOMPARE(order[size_t(i)], i);
        for (size_t i = 0; i < 20; ++i) {
            QVERIFY(ranOn[i] != std::this_thread::get_id());
            QCOMPARE(destroyedOn[i], ranOn[i]);
        }
    }
};

QTEST_GUILESS_MAIN(TestWorkerPool)
#include "tst_workerPool.moc"
