// A slider drag on a 24-megapixel photo through the real scheduler and the
// real engine: a burst of after-image preview requests (each with a new
// straightening angle) goes through the jobs pool, the global queue and the
// processing thread, rendered with the open image's provider, which keeps one
// target for all after previews. Prints how many renders ran, how many were
// superseded (dropped while queued, or cancelled while running), the process's
// resident memory and the heap in use after each run, and the time from the
// last request to its own result, next to the median time of a few previews
// each on its own on the same kept target (the pool's first preview, which
// makes the target, is timed apart: it is no re-render).
//
// The 24-megapixel picture is a real photo of the test data scaled up to
// 6000 x 4000 (smooth scaling) and written as JPEG once per run.
//
// Usage: bench_previewBurstEngine [requests=100] [spacingMs=5] [scale=2] [runs=3]

#include "burstSupport.h"

#include <qovBuildTree.h>

#include "benchMedian.h"

#include <correctionEngine/CEEngine.h>
#include <correctionEngine/CELoader.h>
#include <correctionEngine/qovimageproxy.h>
#include <keys/processingIds.h>
#include <processEngine/BaseProcessEngineTask.h>
#include <processEngine/ProcessEngineJobsPool.h>
#include <processEngine/job/IQovAgentProvider.h>

#include <Qov/PixelData.h>
#include <Qov/Progress.h>

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <malloc.h>
#include <unistd.h>

namespace {


class CPreviewTask : public CBaseQovImageTask
{
    Q_OBJECT
public:
    CPreviewTask(const QovImageProxyPtr& image, int request, int scale, CBurstCounters* counters)
        : CBaseQovImageTask(ProcessingTaskIds::taskIdWithFlag(ProcessingTaskIds::kLoRes, false), QRectF(),
                            image.toWeakRef())
        , m_request(request)
        , m_counters(counters)
    {
        setScale(scale);
    }

    int type() const override { return LoResAfterTaskType; }
    RenderSideKind renderSide() const override { return RenderSideKind::After; }
    Qov::Dictionary getDictionaryParameters() override
    {
        Qov::Dictionary parameters;
        parameters.SetValueForKey("KeystoningHorizon", Qov::Value(-10.0 + 0.2 * m_request));
        addIccProfileParameters(parameters);
        return parameters;
    }
    int processingOptions() const override { return 0; }
    void rawInfo(bool& isRaw, bool& isPocketa, bool& isKind2) const override { isRaw = isPocketa = isKind2 = false; }
    int imageOrientation() const override { return 1; }
    Qov::Target* createTarget(const Qov::Dictionary& parameters, IQovAgentProvider* provider) override
    {
        if (m_counters)
            ++m_counters->started;
        return provider->addTarget(2, parameters, this);
    }
    void sendResult(const PixelDataPtr&, uint32_t, uint32_t) override { emit finished(m_request); }
    void onProcessingFailed(bool cancelled) override
    {
        if (cancelled && m_counters)
            ++m_counters->cancelledWhileRunning;
    }
    void onEndedWithoutResult(ETaskEnd) override
    {
        if (m_counters)
            ++m_counters->droppedUnrun;
    }
    void connectResultSignals(QObject* receiver) override
    {
        CBaseQovImageTask::connectResultSignals(receiver);
        if (auto* sink = qobject_cast<CResultSink*>(receiver))
            connect(this, &CPreviewTask::finished, sink, &CResultSink::onFinished);
    }

signals:
    void finished(int request);

private:
    int m_request;
    CBurstCounters* m_counters;
};

// Lone previews per run: their median is the run's render time on its own.
constexpr int kAloneRuns = 5;

// The process's resident memory now, in megabytes (0 when the system does not tell).
double residentMegabytes()
{
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Bytes the allocator has handed out and not yet taken back, in megabytes: what grows with a leak,
// while resident memory also grows with the allocator's free lists.
double heapInUseMegabytes()
{
    const struct mallinfo2 heap = mallinfo2();
    return double(heap.uordblks + heap.hblkhd) / (1024.0 * 1024.0);
}

int argOr(int argc, char** argv, int index, int fallback)
{
    return argc > index ? std::max(0, std::atoi(argv[index])) : fallback;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int requests = std::max(1, argOr(argc, argv, 1, 100));
    const int spacingMs = argOr(argc, argv, 2, 5);
    const int scale = argOr(argc, argv, 3, 2);
    const int runs = std::max(1, argOr(argc, argv, 4, 3));

    QTemporaryDir dir;
    QFile toggles(dir.filePath(QStringLiteral("HN7.lua")));
    if (!toggles.open(QIODevice::WriteOnly) || toggles.write("settings = {}\n") <= 0)
        return 1;
    toggles.close();
    CeUtils::EngineResourcePaths paths;
    paths.featureToggles = toggles.fileName();
    if (!CeUtils::initializeQovEngine(paths)) {
        std::printf("the engine did not start\n");
        return 1;
    }
    const QString source = QovBuildTree::qPath(QOV_BENCH_DATA_DIR) + QStringLiteral("/photos/canon_powershot_a85_orient8.jpg");
    const QImage photo(source);
    const QString big = dir.filePath(QStringLiteral("24mp.jpg"));
    if (photo.isNull()
        || !photo.scaled(6000, 4000, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).save(big, "JPEG", 92)) {
        std::printf("cannot make the 24-megapixel picture from %s\n", qPrintable(source));
        return 1;
    }
    Qov::Image* loaded = CeUtils::loadQovImage(big, CeUtils::LoadFull, {});
    if (!loaded) {
        std::printf("cannot load %s\n", qPrintable(big));
        return 1;
    }
    const QovImageProxyPtr image(new CQovImageProxy(loaded, big));

    std::printf("burst of %d after-image previews at scale %d, %d ms apart, on a 6000 x 4000 photo\n", requests, scale,
                spacingMs);
    std::printf("first-ms: the pool's first preview (makes its target); alone-ms: median of %d previews, each on "
                "its own, on the kept target; last-ms: from the burst's last request to its own result\n",
                kAloneRuns);
    std::printf("run  first-ms  alone-ms  started  completed  cancelled-running  dropped-queued  last-done  "
                "after-burst   last-ms  last-ms minus alone-ms  resident-MB  heap-MB\n");
    std::vector<double> alones;
    std::vector<double> latencies;
    std::vector<double> differences;
    int unanswered = 0;
    for (int run = 0; run < runs; ++run) {
        CBurstCounters counters;
        CResultSink sink;
        CProcessEngineJobsPool pool(image, &sink, nullptr, Qov::Dictionary());
        auto lonePreview = [&](int request) { return new CPreviewTask(image, request, scale, nullptr); };
        // The lone previews use angles the burst does not: nothing of theirs stands in for its work.
        const double firstMs = runAlone(pool, sink, requests, 60000, lonePreview);
        std::vector<double> aloneRuns;
        for (int k = 1; k <= kAloneRuns; ++k) {
            const double ms = runAlone(pool, sink, requests + k, 60000 + 20000 * k, lonePreview);
            if (ms >= 0)
                aloneRuns.push_back(ms);
        }
        const double aloneMs = aloneRuns.empty() ? -1.0 : QovBench::median(aloneRuns);
        const double latencyMs = runBurst(pool, sink, requests, spacingMs, 300000,
                                          [&](int i) { return new CPreviewTask(image, i, scale, &counters); });
        const bool answered = latencyMs >= 0 && aloneMs >= 0;
        if (answered) {
            alones.push_back(aloneMs);
            latencies.push_back(latencyMs);
            differences.push_back(latencyMs - aloneMs);
        } else {
            ++unanswered;
        }
        std::printf("%3d  %8s  %8s  %7d  %9d  %17d  %14d  %9s  %11d  %8s  %22s  %11.1f  %7.1f\n", run,
                    resultMsText(firstMs).c_str(), resultMsText(aloneMs).c_str(), counters.started.load(),
                    sink.completed, counters.cancelledWhileRunning.load(), counters.droppedUnrun.load(),
                    latencyMs >= 0 ? "yes" : "no", sink.completedAfterBurst, resultMsText(latencyMs).c_str(),
                    answered ? twoDecimals(latencyMs - aloneMs).c_str() : "-", residentMegabytes(),
                    heapInUseMegabytes());
    }
    if (latencies.empty()) {
        std::printf("no run got the result of its last request\n");
    } else {
        std::printf("medians of %zu runs: last request to its result %.2f ms, a preview alone %.2f ms, "
                    "per-run difference %.2f ms (the scheduler's share)\n",
                    latencies.size(), QovBench::median(latencies), QovBench::median(alones),
                    QovBench::median(differences));
    }
    if (unanswered > 0)
        std::printf("%d runs left out: a result never came\n", unanswered);
    CeUtils::releaseQovEngine();
    return 0;
}

#include "bench_previewBurstEngine.moc"
