// A slider drag on a 24-megapixel photo through the real scheduler and the
// real engine: a burst of after-image preview requests (each with a new
// straightening angle) goes through the jobs pool, the global queue and the
// processing thread, rendered with the open image's provider, which keeps one
// target for all after previews. Prints how many renders ran, how many were
// superseded (dropped while queued, or cancelled while running), and the time
// from the last request to its result, next to the time of one preview render
// on its own.
//
// The 24-megapixel picture is a real photo of the test data scaled up to
// 6000 x 4000 (smooth scaling) and written as JPEG once per run.
//
// Usage: bench_previewBurstEngine [requests=100] [spacingMs=5] [scale=2] [runs=3]

#include "burstSupport.h"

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
    const QString source = QStringLiteral(QOV_BENCH_DATA_DIR "/photos/canon_powershot_a85_orient8.jpg");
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

    std::printf("burst of %d after-image previews at scale %d, %d ms apart, on a 6000 x 4000 photo\n", requests,
                scale, spacingMs);
    std::printf("run  alone-ms  started  completed  cancelled-running  dropped-queued  last-done  after-burst  "
                "last-request-to-result-ms  (minus alone)\n");
    std::vector<double> latencies;
    for (int run = 0; run < runs; ++run) {
        CBurstCounters counters;
        CResultSink sink;
        QElapsedTimer clock;
        clock.start();
        sink.clock = &clock;
        CProcessEngineJobsPool pool(image, &sink, nullptr, Qov::Dictionary());
        // One preview on its own, on the kept target: the engine's re-render time.
        double aloneMs = 0;
        {
            const qint64 start = clock.nsecsElapsed();
            pool.addTask(new CPreviewTask(image, 0, scale, nullptr));
            while (sink.completed < 1 && clock.elapsed() < 60000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            aloneMs = (sink.lastResultNs - start) / 1e6;
            sink.completed = 0;
            sink.lastCompletedRequest = -1;
        }
        const qint64 lastRequestNs = runBurst(pool, sink, requests, spacingMs, 120000, [&](int i) {
            return new CPreviewTask(image, i, scale, &counters);
        });
        const double latencyMs = (sink.lastResultNs - lastRequestNs) / 1e6;
        latencies.push_back(latencyMs - aloneMs);
        std::printf("%3d  %8.2f  %7d  %9d  %17d  %14d  %9s  %11d  %25.2f  %13.2f\n", run, aloneMs,
                    counters.started.load(), sink.completed, counters.cancelledWhileRunning.load(),
                    counters.droppedUnrun.load(), sink.lastCompletedRequest == requests - 1 ? "yes" : "no",
                    sink.completedAfterBurst, latencyMs, latencyMs - aloneMs);
    }
    std::sort(latencies.begin(), latencies.end());
    std::printf("median last-request-to-result minus a lone render: %.2f ms\n", latencies[latencies.size() / 2]);
    CeUtils::releaseQovEngine();
    return 0;
}

#include "bench_previewBurstEngine.moc"
