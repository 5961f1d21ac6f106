#include "poolThreads.h"

#include <QSemaphore>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <memory>

namespace QOV_ztnv7 {

namespace {

// Qt tells of a thread it could not make only by this warning, written on the
// thread that asked for it, before start() returns.
constexpr char kCreationError[] = "QThread::start: Thread creation error";
// A thread that was made runs within milliseconds; this bound only matters
// when a failure's warning was filtered away.
constexpr int kStartDeadlineMs = 10000;

std::atomic<int> g_creationErrors{0};
QtMessageHandler g_previousHandler = nullptr;

void countCreationErrors(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String(kCreationError)))
        g_creationErrors.fetch_add(1);
    if (g_previousHandler)
        g_previousHandler(type, context, message);
    else
        qt_message_output(type, context, message);
}

} // namespace

int startPoolThreads(QThreadPool& pool, int threads)
{
    threads = std::max(1, threads);
    pool.setMaxThreadCount(threads);
    pool.setExpiryTimeout(-1);
    // Every task holds its thread until all have started, so each gets one of its own.
    auto started = std::make_shared<QSemaphore>();
    auto release = std::make_shared<QSemaphore>();
    g_creationErrors.store(0);
    g_previousHandler = qInstallMessageHandler(countCreationErrors);
    for (int i = 0; i < threads; ++i) {
        pool.start([started, release] {
            started->release();
            release->acquire();
        });
    }
    qInstallMessageHandler(g_previousHandler);
    const int made = threads - std::min(threads, g_creationErrors.load());
    const bool allStarted = started->tryAcquire(made, kStartDeadlineMs);
    const int running = allStarted ? made : started->available();
    release->release(threads);
    return running;
}

} // namespace QOV_ztnv7
