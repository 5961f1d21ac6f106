#pragma once

// Counters and the result sink shared by the preview-burst benchmarks.

#include <correctionEngine/qovimageproxy.h>
#include <processEngine/ProcessEngineJobsPool.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>

#include <atomic>

struct CBurstCounters
{
    std::atomic<int> started{0};
    std::atomic<int> cancelledWhileRunning{0};
    std::atomic<int> droppedUnrun{0};
};

// Takes results on the main thread, where the request times live.
class CResultSink : public QObject
{
    Q_OBJECT
public:
    int completed = 0;
    int lastCompletedRequest = -1;
    int completedAfterBurst = 0;
    bool burstDone = false;
    qint64 lastResultNs = 0;
    QElapsedTimer* clock = nullptr;

public slots:
    void onFinished(int request)
    {
        ++completed;
        lastCompletedRequest = request;
        lastResultNs = clock->nsecsElapsed();
        if (burstDone)
            ++completedAfterBurst;
    }
    void onProcessingStarted(const QovImageProxyWeakPtr&) {}
    void onProcessingFinished(const QovImageProxyWeakPtr&) {}
};


// Sends `requests` tasks from makeTask(i) through the pool `spacingMs` apart, as a slider drag
// does, then waits (at most timeoutMs since the sink's clock started) until the image job is idle
// and the last request's result is in. The time of the last request, in the sink clock's ns.
template <typename MakeTask>
qint64 runBurst(CProcessEngineJobsPool& pool, CResultSink& sink, int requests, int spacingMs, qint64 timeoutMs,
                MakeTask makeTask)
{
    qint64 lastRequestNs = 0;
    for (int i = 0; i < requests; ++i) {
        lastRequestNs = sink.clock->nsecsElapsed();
        pool.addTask(makeTask(i));
        QElapsedTimer gap;
        gap.start();
        while (gap.elapsed() < spacingMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    sink.burstDone = true;
    sink.completedAfterBurst = 0;
    while (pool.isImageJobBusy() || sink.lastCompletedRequest != requests - 1) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (sink.clock->elapsed() > timeoutMs)
            break;
    }
    QCoreApplication::processEvents();
    return lastRequestNs;
}
