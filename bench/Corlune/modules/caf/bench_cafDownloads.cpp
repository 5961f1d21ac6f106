// Prints, for calibration-module downloads from a server on 127.0.0.1 that
// answers slowly, never, or without end, the largest gap of a 1 ms timer on
// the GUI thread until the download line is gone (target 50 ms); and the
// GUI thread's time in the manager's start with the shipped list, with the
// time until that list is read on its worker thread.
//
// Usage: bench_cafDownloads   (QT_QPA_PLATFORM=offscreen unless set)

#include <cafTestSupport.h>
#include <stubHttpServer.h>

#include <caf/CAFModulesManager.h>
#include <caf/CafDownloader.h>
#include <storageLocation/storageLocation.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

// The largest interval between two ticks of a 1 ms timer.
class CGapWatch
{
public:
    // A busy event loop delays the tick, so a stall shows up as one long interval: a handler that
    // blocks for 80 ms gives a gap of at least 80.
    CGapWatch()
    {
        m_tick.setInterval(1);
        // restart() returns the time since the last tick and begins the next interval in one step,
        // so no time is lost between them.
        QObject::connect(&m_tick, &QTimer::timeout, [this] { m_largestMs = std::max(m_largestMs, m_clock.restart()); });
    }
    void start()
    {
        // The clock must run before the first tick, since restart() needs a started timer. The
        // first interval counts from here.
        m_clock.start();
        m_tick.start();
    }
    // Time since the last tick is not added to the result.
    void stop() { m_tick.stop(); }
    qint64 largestMs() const { return m_largestMs; }

private:
    QElapsedTimer m_clock;
    QTimer m_tick;
    qint64 m_largestMs = 0;
};

// Tests the condition between passes of the event loop and returns silently at the limit, so a
// caller can't tell a time-out from success. A condition that already holds runs no events at all.
void runUntil(const std::function<bool()>& done, int limitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace

int main(int argc, char** argv)
{
    // Qt reads the platform name while QApplication is constructed, so it has to be set before
    // that.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home;
    const QString preferences = home.filePath(QStringLiteral("Preferences.ini"));
    CStubHttpServer server;
    server.start();
    {
        // The inner scope matters: QSettings writes its file at the latest when destroyed, so the
        // values are on disk before the storage locations are read from it.
        QSettings values(preferences, QSettings::IniFormat);
        values.setValue(QStringLiteral("CAF/CafModulesPath"), home.filePath(QStringLiteral("Modules")) + '/');
        values.setValue(QStringLiteral("CAF/CafDbFilePath"), home.filePath(QStringLiteral("CAFList.db")));
        values.setValue(QStringLiteral("CheckForUpdate/CafModulesHostName"),
                        QStringLiteral("127.0.0.1:%1").arg(server.port()));
        values.setValue(QStringLiteral("CheckForUpdate/HostName"), QStringLiteral("127.0.0.1"));
        values.setValue(QStringLiteral("CheckForUpdate/Port"), QString::number(server.port()));
        values.setValue(QStringLiteral("CheckForUpdate/UseHTTPS"), QStringLiteral("0"));
    }
    QOV_ztnv7::CStorageLocation::initializeFromPreferencesFile(preferences);
    QDir().mkpath(QOV_ztnv7::CStorageLocation::getCafModulesPathCurrent());

    struct Case
    {
        const char* name;
        CStubHttpServer::Reply download;
    };
    const Case cases[] = {
        {"slow body (16 bytes every 50 ms, 4 KiB)", CStubHttpServer::Reply::streamed(4096, 50)},
        {"silent server", CStubHttpServer::Reply::silence()},
        {"endless body", CStubHttpServer::Reply::streamed(CStubHttpServer::Reply::kEndless)},
    };
    for (const Case& c : cases) {
        // HEAD requests get an immediate empty 200, so the slow, silent or endless reply meets the
        // other requests alone. The captured case lives in the array, which outlasts the loop.
        server.setResponder([&c](const CStubHttpServer::Request& request) {
            return request.method == "HEAD" ? CStubHttpServer::Reply::html(200, QByteArray()) : c.download;
        });
        CafTest::CTestNotificationBar bar;
        bar.show();
        CafDownloader downloader;
        downloader.setNotifyInterface(&bar);
        downloader.setModuleCheck([](const QString&, const QString&) { return false; });
        CGapWatch gaps;
        QElapsedTimer clock;
        clock.start();
        // Watching begins before download(), so time spent inside that call counts as a gap too.
        gaps.start();
        downloader.download(QStringLiteral("L1lf_001"), DownloadedModuleData::AutoDownload);
        // First waits for a widget in the bar, then for the bar to hide. Both waits may run out,
        // after 10 and 180 seconds, and the figures are printed either way, so a total of 180000
        // ms or more can mean that the line was still there.
        runUntil([&] { return bar.widget() != nullptr; }, 10000);
        runUntil([&] { return !bar.isVisible(); }, 180000);
        gaps.stop();
        std::printf("%s: line cleared after %lld ms; largest GUI-thread gap %lld ms (target 50)\n", c.name,
                    static_cast<long long>(clock.elapsed()), static_cast<long long>(gaps.largestMs()));
    }

    QElapsedTimer clock;
    clock.start();
    const bool started = CAFModulesManager::init(CAFModulesManager::ApplicationStartMode);
    // Read before the wait, and the clock is not restarted, so the later figure includes this one:
    // 3 ms and then 40 ms means 37 ms of waiting.
    const qint64 guiMs = clock.elapsed();
    CAFModulesManager::instance().waitForCafList();
    std::printf("manager start with the shipped list: %s; GUI thread %lld ms; list read after %lld ms\n",
                started ? "started" : "failed", static_cast<long long>(guiMs), static_cast<long long>(clock.elapsed()));
    // Stops the manager while the application object and the temporary folder still exist.
    CAFModulesManager::shutdown();
    return 0;
}
