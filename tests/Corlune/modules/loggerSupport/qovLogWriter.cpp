// Starts the file logger as the programs do and writes what it is told:
//   --level <text>        store "loggerLevel" first
//   --disable             store "loggerEnabled" = "0" first
//   --collect <L:text>    a line logged before the logger starts
//   --name <name>         the log file's name without ".txt" (default ztnv7)
//   --start <how>         claim: initLogger (the default); append:
//                         initLoggerAddingToFile; own, join: the file waits
//                         for the instance check, then startLogFile(true),
//                         startLogFile(false)
//   --race <threads>      with own or join: that many threads log 500 lines
//                         each ("race <thread> <n>"), from before the file
//                         starts until after
//   --line <L:text>       a line logged after it started
//   --lines <tag> <count> <ms>  that many lines "<tag> <n>" (n from 0), one
//                         every <ms> milliseconds
//   --fill <bytes>        that many bytes of debug lines after start
//   --twice               start the logger a second time
//   --qt-warning <text>   a Qt warning after start
//   --claim <name>        claim the log file <name>.txt (claimLogFile)
//   --hold-until <path>   at the end, wait until <path> exists

#include <loggerSupport/logFileStart.h>
#include <loggerSupport/qovLog.h>
#include <storageLocation/storageLocation.h>
#include <utilsDll/launchFlags.h>
#include <utilsDll/settings/settings.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

void logLetterLine(const QString& lineSpec, bool beforeStart)
{
    const char letter = lineSpec.isEmpty() ? 'I' : lineSpec.at(0).toLatin1();
    const std::string text = lineSpec.mid(2).toStdString();
    if (beforeStart)
        QOV_ztnv7::collectLogInfo(letter, text);
    else
        QOV_LOG(letter, text);
}

// Threads that log while the file starts: each its lines in order, the first
// ones before startLogFile, the last ones after.
class CRacingThreads
{
public:
    static constexpr int kLinesEach = 500;

    explicit CRacingThreads(int count)
    {
        for (int t = 0; t < count; ++t) {
            m_threads.emplace_back([this, t] {
                for (int n = 0; n < kLinesEach; ++n) {
                    if (n == kLinesEach / 2) {
                        ++m_halfway;
                        while (!m_started.load())
                            std::this_thread::yield();
                    }
                    if (n % 2)
                        LOG_I("race " << t << " " << n);
                    else
                        qInfo("race %d %d", t, n); // through the Qt message handler
                }
            });
        }
    }
    // Lets the threads log their second halves once all wrote their first.
    void fileStarted()
    {
        while (m_halfway.load() < int(m_threads.size()))
            std::this_thread::yield();
        m_started = true;
        for (std::thread& thread : m_threads)
            thread.join();
    }

private:
    std::vector<std::thread> m_threads;
    std::atomic<int> m_halfway{0};
    std::atomic<bool> m_started{false};
};

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();

    QString name = QStringLiteral("ztnv7");
    QString start = QStringLiteral("claim");
    int racingThreads = 0;
    const auto valueAfter = [&](int& i) { return i + 1 < args.size() ? args.at(++i) : QString(); };
    for (int i = 1; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--level"))
            QOV_ztnv7::CSettings().setValue(QStringLiteral("loggerLevel"), valueAfter(i));
        else if (args.at(i) == QLatin1String("--disable"))
            QOV_ztnv7::setLoggerEnabled(false);
        else if (args.at(i) == QLatin1String("--collect"))
            logLetterLine(valueAfter(i), true);
        else if (args.at(i) == QLatin1String("--name"))
            name = valueAfter(i);
        else if (args.at(i) == QLatin1String("--start"))
            start = valueAfter(i);
        else if (args.at(i) == QLatin1String("--race"))
            racingThreads = valueAfter(i).toInt();
    }

    QOV_ztnv7::CStorageLocation::initializeFromPreferencesFile(
        QOV_ztnv7::CStorageLocation::getDefaultPreferencesFilePath());
    if (start == QLatin1String("append")) {
        QOV_ztnv7::initLoggerAddingToFile(name);
    } else if (start == QLatin1String("own") || start == QLatin1String("join")) {
        QOV_ztnv7::initFileLoggerAfterInstanceCheck(name);
        CRacingThreads racing(racingThreads);
        // The lines of the first halves wait in the early buffer, or race its replay.
        QThread::msleep(20);
        QOV_ztnv7::startLogFile(start == QLatin1String("own"));
        racing.fileStarted();
    } else {
        QOV_ztnv7::initLogger(name, QOV_ztnv7::LoggerType::File);
    }

    for (int i = 1; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--line")) {
            logLetterLine(valueAfter(i), false);
        } else if (args.at(i) == QLatin1String("--lines")) {
            const QString tag = valueAfter(i);
            const int count = valueAfter(i).toInt();
            const int everyMs = valueAfter(i).toInt();
            for (int n = 0; n < count; ++n) {
                LOG_I(tag << " " << n);
                QThread::msleep(everyMs);
            }
        } else if (args.at(i) == QLatin1String("--fill")) {
            const long long bytes = valueAfter(i).toLongLong();
            const std::string filler(200, 'x');
            for (long long written = 0; written < bytes; written += 260)
                LOG_D(filler);
        } else if (args.at(i) == QLatin1String("--twice")) {
            QOV_ztnv7::initLogger(name, QOV_ztnv7::LoggerType::File);
        } else if (args.at(i) == QLatin1String("--qt-warning")) {
            qWarning().noquote() << valueAfter(i);
        } else if (args.at(i) == QLatin1String("--claim")) {
            QOV_ztnv7::claimLogFile(valueAfter(i));
        } else if (args.at(i) == QLatin1String("--hold-until")) {
            const QString path = valueAfter(i);
            while (!QFileInfo::exists(path))
                QThread::msleep(10);
        }
    }
    return 0;
}
