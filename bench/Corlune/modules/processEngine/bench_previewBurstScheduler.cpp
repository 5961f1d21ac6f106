// A slider drag through the real scheduler: a burst of after-image preview
// requests goes through the jobs pool, the global queue and the processing
// thread, each request superseding the previous one. The render is simulated
// (it works in 1 ms slices and polls its cancel test between them), so the
// figures show the scheduler's share: how many renders ran, how many were
// superseded (dropped while queued, or cancelled while running), and the
// time from the last request to its result.
//
// Usage: bench_previewBurstScheduler [requests=100] [spacingMs=5] [renderMs=30] [runs=5]

#include "burstSupport.h"

#include "benchMedian.h"

#include <keys/processingIds.h>
#include <processEngine/BaseTask.h>
#include <processEngine/ProcessEngineJobsPool.h>
#include <processEngine/job/IQovAgentProvider.h>
#include <processEngine/job/RenderSide.h>

#include <Qov/Progress.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

class CSimulatedPreviewTask : public CBaseTask
{
    Q_OBJECT
public:
    CSimulatedPreviewTask(int request, int renderMs, CBurstCounters* counters)
        : CBaseTask(ProcessingTaskIds::taskIdWithFlag(ProcessingTaskIds::kLoRes, false))
        , m_request(request)
        , m_renderMs(renderMs)
        , m_counters(counters)
    {
    }

    bool run(IQovAgentProvider*, Qov::Progress& progress) override
    {
        ++m_counters->started;
        QElapsedTimer work;
        work.start();
        while (work.elapsed() < m_renderMs) {
            if (progress.TestCancel()) {
                ++m_counters->cancelledWhileRunning;
                return false;
            }
            QThread::usleep(1000);
        }
        emit finished(m_request);
        return true;
    }
    int type() const override { return LoResAfterTaskType; }
    void connectResultSignals(QObject* receiver) override
    {
        if (auto* sink = qobject_cast<CResultSink*>(receiver))
            connect(this, &CSimulatedPreviewTask::finished, sink, &CResultSink::onFinished);
    }
    void onEndedWithoutResult(ETaskEnd) override { ++m_counters->droppedUnrun; }

signals:
    void finished(int request);

private:
    int m_request;
    int m_renderMs;
    CBurstCounters* m_counters;
};

int argOr(int argc, char** argv, int index, int fallback)
{
    return argc > index ? std::max(1, std::atoi(argv[index])) : fallback;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int requests = argOr(argc, argv, 1, 100);
    const int spacingMs = argOr(argc, argv, 2, 5);
    const int renderMs = argOr(argc, argv, 3, 30);
    const int runs = argOr(argc, argv, 4, 5);
    std::printf("burst of %d after-image previews, %d ms apart, simulated render %d ms\n", requests, spacingMs,
                renderMs);
    std::printf("run  started  completed  cancelled-running  dropped-queued  last-done  after-burst  "
                "last-request-to-result-ms  (minus render)\n");
    std::vector<double> latencies;
    int unanswered = 0;
    for (int run = 0; run < runs; ++run) {
        CBurstCounters counters;
        CResultSink sink;
        {
            CProcessEngineJobsPool pool(QSharedPointer<IQovAgentProvider>(), {}, 0, &sink, nullptr, {});
            const double latencyMs = runBurst(pool, sink, requests, spacingMs, 60000,
                                              [&](int i) { return new CSimulatedPreviewTask(i, renderMs, &counters); });
            if (latencyMs >= 0)
                latencies.push_back(latencyMs);
            else
                ++unanswered;
            std::printf("%3d  %7d  %9d  %17d  %14d  %9s  %11d  %25s  %13s\n", run, counters.started.load(),
                        sink.completed, counters.cancelledWhileRunning.load(), counters.droppedUnrun.load(),
                        latencyMs >= 0 ? "yes" : "no", sink.completedAfterBurst, resultMsText(latencyMs).c_str(),
                        latencyMs >= 0 ? twoDecimals(latencyMs - renderMs).c_str() : "-");
        }
    }
    if (latencies.empty()) {
        std::printf("no run got the result of its last request\n");
    } else {
        const double median = QovBench::median(latencies);
        std::printf("median of %zu runs, last request to its result: %.2f ms (render %d ms, scheduler share %.2f ms)\n",
                    latencies.size(), median, renderMs, median - renderMs);
    }
    if (unanswered > 0)
        std::printf("%d runs left out: the last request's result never came\n", unanswered);
    return 0;
}

#include "bench_previewBurstScheduler.moc"
