#include <qovTestSupport.h>

#include <Qov/Exception.h>
#include <Qov/Progress.h>
#include <Qov/ThreadGraph.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <random>

using Qov::Progress;
using Qov::ThreadGraph;

namespace {

class CFlag final : public Testable
{
public:
    bool Test() const override { return m_set.load(); }
    std::atomic<bool> m_set{false};
};

} // namespace

class CThreadGraphTest : public QObject
{
    Q_OBJECT
private slots:
    // Every node runs once, and only after all of its dependencies finished.
    void runsNodesAfterTheirDependencies()
    {
        constexpr int kNodes = 300;
        ThreadGraph graph;
        std::vector<std::vector<int>> dependencies(kNodes);
        std::vector<std::atomic<int>> finishedAt(kNodes);
        std::vector<std::atomic<int>> runs(kNodes);
        std::atomic<int> clock{0};
        std::mt19937 random(42);
        for (int i = 0; i < kNodes; ++i) {
            for (int k = 0; i > 0 && k < 3; ++k)
                dependencies[size_t(i)].push_back(int(random() % unsigned(i)));
            const ThreadGraph::NodeId id = graph.AddNode(
                [&, i](Progress*) {
                    ++runs[size_t(i)];
                    finishedAt[size_t(i)] = ++clock;
                    return true;
                },
                dependencies[size_t(i)]);
            QCOMPARE(id, i);
        }
        QVERIFY(graph.Run(nullptr));
        for (int i = 0; i < kNodes; ++i) {
            QCOMPARE(runs[size_t(i)].load(), 1);
            for (int dependency : dependencies[size_t(i)])
                QVERIFY(finishedAt[size_t(dependency)] < finishedAt[size_t(i)]);
        }
    }

    // Independent nodes run at the same time on different threads (each
    // waits until the others have started).
    void independentNodesRunTogether()
    {
        const int parallel = std::min(ThreadGraph::ThreadCount(), 4);
        if (parallel < 2)
            QSKIP("one core only");
        std::mutex mutex;
        std::condition_variable allStarted;
        int started = 0;
        ThreadGraph graph;
        const ThreadGraph::NodeId root = graph.AddNode([](Progress*) { return true; });
        for (int i = 0; i < parallel; ++i) {
            graph.AddNode(
                [&](Progress*) {
                    std::unique_lock<std::mutex> lock(mutex);
                    ++started;
                    allStarted.notify_all();
                    // Generous bound: only guards against a hang when the
                    // nodes were run one after the other.
                    return allStarted.wait_for(lock, std::chrono::seconds(20), [&] { return started == parallel; });
                },
                {root});
        }
        QVERIFY(graph.Run(nullptr));
    }

    // A failing node stops the run: its dependents never start.
    void failingNodeStopsTheRun()
    {
        ThreadGraph graph;
        std::atomic<bool> dependentRan{false};
        const ThreadGraph::NodeId failing = graph.AddNode([](Progress*) { return false; });
        graph.AddNode(
            [&](Progress*) {
                dependentRan = true;
                return true;
            },
            {failing});
        QVERIFY(!graph.Run(nullptr));
        QVERIFY(!dependentRan);
    }

    // Cancelling through the progress stops before the next node; a run
    // that starts cancelled runs nothing.
    void cancellationStopsTheRun()
    {
        CFlag flag;
        Progress progress(&flag);
        std::atomic<int> ran{0};
        ThreadGraph graph;
        ThreadGraph::NodeId previous = graph.AddNode([&](Progress* p) {
            ++ran;
            flag.m_set = true;
            return !p->TestCancel();
        });
        for (int i = 0; i < 10; ++i) {
            previous = graph.AddNode(
                [&](Progress*) {
                    ++ran;
                    return true;
                },
                {previous});
        }
        QVERIFY(!graph.Run(&progress));
        QCOMPARE(ran.load(), 1);
        ran = 0;
        QVERIFY(!graph.Run(&progress));
        QCOMPARE(ran.load(), 0);
    }

    // An exception thrown by a node reaches the caller of Run after the
    // other running nodes have finished.
    void exceptionReachesTheCaller()
    {
        ThreadGraph graph;
        std::atomic<bool> dependentRan{false};
        const ThreadGraph::NodeId throwing =
            graph.AddNode([](Progress*) -> bool { throw Qov::Exception("Render", "tile failed"); });
        for (int i = 0; i < 8; ++i)
            graph.AddNode([](Progress*) { return true; });
        graph.AddNode(
            [&](Progress*) {
                dependentRan = true;
                return true;
            },
            {throwing});
        try {
            graph.Run(nullptr);
            QFAIL("no exception");
        } catch (const Qov::Exception& exception) {
            QCOMPARE(exception.Name(), std::string("Render"));
        }
        QVERIFY(!dependentRan);
    }

    // Nodes may run graphs of their own, more of them than there are
    // threads, without dead-locking.
    void nestedRunsFinish()
    {
        const int count = ThreadGraph::ThreadCount() * 2;
        std::atomic<int> innerRuns{0};
        ThreadGraph outer;
        for (int i = 0; i < count; ++i) {
            outer.AddNode([&, count](Progress* progress) {
                ThreadGraph inner;
                for (int k = 0; k < count; ++k) {
                    inner.AddNode([&](Progress*) {
                        ++innerRuns;
                        return true;
                    });
                }
                return inner.Run(progress);
            });
        }
        QVERIFY(outer.Run(nullptr));
        QCOMPARE(innerRuns.load(), count * count);
    }

    // Unknown or later dependencies and empty work are refused.
    void addNodeRefusesBadInput()
    {
        ThreadGraph graph;
        QCOMPARE(graph.AddNode(ThreadGraph::Work()), -1);
        QCOMPARE(graph.AddNode([](Progress*) { return true; }, {0}), -1);
        QCOMPARE(graph.AddNode([](Progress*) { return true; }), 0);
        QCOMPARE(graph.AddNode([](Progress*) { return true; }, {-1}), -1);
        QCOMPARE(graph.NodeCount(), 1);
        QVERIFY(ThreadGraph().Run(nullptr));
    }
};

QOV_TEST_GUILESS_MAIN(CThreadGraphTest)
#include "tst_threadGraph.moc"
