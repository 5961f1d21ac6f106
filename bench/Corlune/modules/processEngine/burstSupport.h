#pragma once

// Counters, the result sink and the timed request runs shared by the preview-burst benchmarks.

#include <correctionEngine/qovimageproxy.h>
#include <processEngine/ProcessEngineJobsPool.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>

#include <atomic>
#include <cstdio>
#include <string>

struct CBurstCounters
{
    std::atomic<int> started{0};
    std::atomic<int> cancelledWhileRunning{0};
    std::atomic<int> droppedUnrun{0};
};

// Takes results on the main thread, where the request times live; its clock starts when it is
// made. The time kept is that of the awaited request's result only: a result of an earlier request
// arriving later says nothing about how long the awaited one took.
class CResultSink : public QObject
{
    Q_OBJECT
public:
    int completed = 0;
    int lastCompletedRequest = -1;
    int completedAfterBurst = 0;
    bool burstDone = false;

    CResultSink() { m_clock.start(); }
    qint64 nowNs() const { return m_clock.nsecsElapsed(); }
    qint64 elapsedMs() const { return m_clock.elapsed(); }

    // Forgets the results so far and waits for `request`.
    void expect(int request)
    {
        completed = 0;
        lastCompletedRequest = -1;
        completedAfterBurst = 0;
        burstDone = false;
        m_awaitedRequest = request;
        m_awaitedResultNs = -1;
    }
    // When the awaited request's result arrived, in the clock's ns; -1 while it has not.
    qint64 awaitedResultNs() const { return m_awaitedResultNs; }

public slots:
    void onFinished(int request)
    {
        ++completed;
        lastCompletedRequest = request;
        if (request == m_awaitedRequest && m_awaitedResultNs < 0)
            m_awaitedResultNs = nowNs();
        if (burstDone)
            ++completedAfterBurst;
    }
    void onProcessingStarted(const QovImageProxyWeakPtr&) {}
    void onProcessingFinished(const QovImageProxyWeakPtr&) {}

private:
    QElapsedTimer m_clock;
    int m_awaitedRequest = -1;
    qint64 m_awaitedResultNs = -1;
};

// Milliseconds from a request to its result; -1 when the result never came.
inline double requestToResultMs(qint64 requestNs, qint64 resultNs)
{
    return resultNs < 0 ? -1.0 : double(resultNs - requestNs) / 1e6;
}

inline std::string twoDecimals(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// A time from a request to its result for a table; "-" when the result never came.
inline std::string resultMsText(double ms)
{
    return ms < 0 ? std::string("-") : twoDecimals(ms);
}

// Waits (at most until the sink's clock reads timeoutMs) until the image job is idle and the
// awaited result is in.
inline void waitForAwaitedResult(CProcessEngineJobsPool& pool, CResultSink& sink, qint64 timeoutMs)
{
    while (pool.isImageJobBusy() || sink.awaitedResultNs() < 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (sink.elapsedMs() > timeoutMs)
            break;
    }
    QCoreApplication::processEvents();
}

// One request on its own through the pool: milliseconds from the request to its result, -1 when
// none came before the sink's clock read timeoutMs.
template <typename MakeTask>
double runAlone(CProcessEngineJobsPool& pool, CResultSink& sink, int request, qint64 timeoutMs, MakeTask makeTask)
{
    sink.expect(request);
    const qint64 requestNs = sink.nowNs();
    pool.addTask(makeTask(request));
    waitForAwaitedResult(pool, sink, timeoutMs);
    return requestToResultMs(requestNs, sink.awaitedResultNs());
}

// Sends `requests` tasks from makeTask(i) through the pool `spacingMs` apart, as a slider drag
// does, then waits (at most until the sink's clock reads timeoutMs) until the image job is idle
// and the last request's result is in. Milliseconds from the last request to its own result; -1
// when it never came.
template <typename MakeTask>
double runBurst(CProcessEngineJobsPool& pool, CResultSink& sink, int requests, int spacingMs, qint64 timeoutMs,
                MakeTask makeTask)
{
    sink.expect(requests - 1);
    qint64 lastRequestNs = 0;
    for (int i = 0; i < requests; ++i) {
        lastRequestNs = sink.nowNs();
        pool.addTask(makeTask(i));
        QElapsedTimer gap;
        gap.start();
        while (gap.elapsed() < spacingMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    sink.burstDone = true;
    sink.completedAfterBurst = 0;
    waitForAwaitedResult(pool, sink, timeoutMs);
    return requestToResultMs(lastRequestNs, sink.awaitedResultNs());
}
