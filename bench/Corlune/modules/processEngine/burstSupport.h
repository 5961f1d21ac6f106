#pragma once

// Counters and the result sink shared by the preview-burst benchmarks.

#include <correctionEngine/qovimageproxy.h>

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

