// Figures of the online services with a loopback service that answers slowly
// or never:
// - the longest gap between ticks of a 1 ms timer on the GUI thread while
//   usage events and automatic update checks are under way;
// - how long the quit waits with requests pending;
// - the GUI-thread time the services take at start-up (crash watcher,
//   statistics handler, hardware collector's start, update manager).
// Runs offscreen with a private HOME; prints the figures.

#include <onlineServices/checkForUpdateManager.h>
#include <onlineServices/hardwareCollector.h>
#include <onlineServices/statisticHandler.h>
#include <storageLocation/storageLocation.h>
#include <utilsDll/crashReport/crashWatcher.h>
#include <utilsDll/launchFlags.h>
#include <utilsDll/settings/settings.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>

namespace {

// Accepts connections and answers each request after `delayMs` with an
// empty SOAP fault, or never when `delayMs` is negative.
class CLoopbackService : public QObject
{
public:
    explicit CLoopbackService(int delayMs)
        : m_delayMs(delayMs)
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                if (m_delayMs < 0)
                    continue;
                QTimer::singleShot(m_delayMs, socket, [socket] {
                    const QByteArray body = "<?xml version=\"1.0\"?><soap:Envelope xmlns:soap=\"http://schemas."
                                            "xmlsoap.org/soap/envelope/\"><soap:Body/></soap:Envelope>";
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nConnection: close\r\n"
                                  "Content-Length: "
                                  + QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    socket->disconnectFromHost();
                });
            }
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort())); }

private:
    QTcpServer m_server;
    int m_delayMs;
};

// Longest gap between ticks of a 1 ms timer while `work` runs and for
// `windowMs` after it.
qint64 longestGap(const std::function<void()>& work, int windowMs)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longest = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    ticker.start(1);
    QTimer::singleShot(0, [&] { work(); });
    QEventLoop loop;
    QTimer::singleShot(windowMs, &loop, &QEventLoop::quit);
    loop.exec();
    return longest;
}

void printGaps(const char* label, int delayMs, QWidget& window, IApplication* application)
{
    CLoopbackService service(delayMs);
    QOV_ztnv7::CStatisticHandler statistics(application);
    statistics.setServiceUrl(service.url());
    QOV_ztnv7::CCheckForUpdateManager updates(&window);
    updates.setServiceUrl(service.url());
    // The longest single call of ours, apart from the machine's scheduling.
    double longestSendMs = 0;
    double longestCheckMs = 0;
    const auto timed = [](double& longest, const std::function<void()>& call) {
        QElapsedTimer clock;
        clock.start();
        call();
        longest = std::max(longest, clock.nsecsElapsed() / 1e6);
    };
    // Not part of the figure: the automatic check must find no earlier check.
    QOV_ztnv7::CSettings().remove(QStringLiteral("CheckForUpdate/lastCheckDate"));
    const qint64 gap = longestGap(
        [&] {
            // As the program sends them: one event per user action, 20 ms apart.
            for (int i = 0; i < 20; ++i) {
                QTimer::singleShot(20 * i, &statistics, [&] {
                    timed(longestSendMs,
                          [&statistics] { statistics.sendFeatureUsedStatistics(QStringLiteral("Frame was used")); });
                });
            }
            QTimer::singleShot(500, &updates,
                               [&] { timed(longestCheckMs, [&updates] { updates.onCheckForUpdate(); }); });
        },
        3000);
    QElapsedTimer quit;
    quit.start();
    statistics.onAppAboutToQuit();
    std::printf("%-32s longest GUI gap %4lld ms (longest event send %.1f ms, update check call %.1f ms); "
                "quit waited %4lld ms\n",
                label, static_cast<long long>(gap), longestSendMs, longestCheckMs,
                static_cast<long long>(quit.elapsed()));
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + QStringLiteral("/data")));
    QApplication app(argc, argv);
    QOV_ztnv7::CStorageLocation::initializeFromPreferencesFile(home.path() + QStringLiteral("/preferences.ini"));
    QOV_ztnv7::allowStatisticSending(true);
    QWidget window;

    // Start-up work on the GUI thread, as the program does it before its
    // window shows: each service's share, then all four.
    constexpr int kRuns = 20;
    std::vector<double> watcherMs, statisticsMs, collectorMs, updatesMs, totalMs;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer clock;
        clock.start();
        {
            QOV_ztnv7::CCrashWatcher watcher(QStringLiteral("bench"));
            watcher.startModule(QStringLiteral("benchCrashFlag"));
            watcherMs.push_back(clock.nsecsElapsed() / 1e6);
            QOV_ztnv7::CStatisticHandler statistics(nullptr);
            statisticsMs.push_back(clock.nsecsElapsed() / 1e6 - watcherMs.back());
            QOV_ztnv7::CHardwareCollector collector;
            collector.collect();
            collectorMs.push_back(clock.nsecsElapsed() / 1e6 - watcherMs.back() - statisticsMs.back());
            QOV_ztnv7::CCheckForUpdateManager updates(&window);
            totalMs.push_back(clock.nsecsElapsed() / 1e6);
            updatesMs.push_back(totalMs.back() - watcherMs.back() - statisticsMs.back() - collectorMs.back());
            QOV_ztnv7::CCrashWatcher::enableCrashWatcher(false);
        }
    }
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    std::printf("start on the GUI thread (median of %d): crash watcher %.2f ms, statistics handler %.2f ms, "
                "hardware collector %.2f ms, update manager %.2f ms; all %.2f ms\n",
                kRuns, median(watcherMs), median(statisticsMs), median(collectorMs), median(updatesMs),
                median(totalMs));

    // The machine's own noise: the same timer with nothing under way.
    std::printf("%-32s longest GUI gap %4lld ms\n",
                "nothing under way:", static_cast<long long>(longestGap([] {}, 3000)));
    printGaps("service answers after 1.5 s:", 1500, window, nullptr);
    printGaps("service never answers:", -1, window, nullptr);
    return 0;
}
