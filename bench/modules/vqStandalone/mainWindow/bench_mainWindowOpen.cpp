// bench_mainWindowOpen [photo]: starts the program ten times with a photo
// and fresh settings, and prints the median time from the process start to
// the first preview on screen (the program logs it), and the peak resident
// memory. The 24-megapixel JPEG of the shared inputs is used when present;
// otherwise a test photo scaled to 6000 x 4000 stands in. A raw test photo
// follows. The JPEG runs twice: with the welcome pages switched off, and
// with fresh settings, which show them over the window at every start.
// Run under xvfb-run; it never judges the figures.

#include "benchMedian.h"
#include "benchPhoto.h"

#include <qovBuildTree.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

namespace {

constexpr int kRuns = 10;
constexpr int kGiveUpMs = 60000;
const QByteArray kShownLine = "First preview shown: ";

struct SRun
{
    double firstPreviewMs = -1;
    double peakResidentMiB = -1;
};

// VmHWM of a running process, in MiB; -1 when unreadable.
double peakResidentMiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

SRun runOnce(const QString& photo, bool welcomePages)
{
    SRun run;
    QTemporaryDir home;
    const QString preferences = home.filePath(QStringLiteral("preferences.ini"));
    QFile file(preferences);
    if (!file.open(QIODevice::WriteOnly))
        return run;
    file.write("[GlobalSettings]\nDataDirectory=" + home.filePath(QStringLiteral("data")).toUtf8() + "\n");
    file.close();
    if (!welcomePages) {
        // The program's own settings store: the pages never show.
        QFile settings(home.filePath(QStringLiteral(".config/Qov Labs/Qov Tintora 7.conf")));
        if (!QDir().mkpath(QFileInfo(settings).path()) || !settings.open(QIODevice::WriteOnly))
            return run;
        settings.write("[General]\nkOnboardingShowFrequencyKey=3\n");
    }
    const QString log = home.filePath(QStringLiteral("data/Logs/ztnv7.txt"));

    // Every start has folders of its own: the program keeps one instance per user through its runtime
    // folder, so a start that found another instance's files there would hand its photo over and end.
    const QString runtime = home.filePath(QStringLiteral("runtime"));
    if (!QDir().mkpath(runtime)
        || !QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return run;
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral(".cache")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    program.start(QovBuildTree::qPath(QOV_ZTNV7), {QStringLiteral("--preferences-file"), preferences, photo});
    if (!program.waitForStarted())
        return run;
    while (clock.elapsed() < kGiveUpMs && program.state() == QProcess::Running) {
        QFile text(log);
        if (text.open(QIODevice::ReadOnly) && text.readAll().contains(kShownLine)) {
            run.firstPreviewMs = double(clock.nsecsElapsed()) / 1e6;
            break;
        }
        QThread::msleep(5);
    }
    // Let the strip's thumbnails render before the memory is read.
    QThread::msleep(3000);
    run.peakResidentMiB = peakResidentMiB(program.processId());
    program.kill();
    program.waitForFinished();
    return run;
}

void report(QTextStream& out, const QString& label, const QString& photo, bool welcomePages = false)
{
    std::vector<double> times;
    std::vector<double> memory;
    for (int i = 0; i < kRuns; ++i) {
        const SRun run = runOnce(photo, welcomePages);
        if (run.firstPreviewMs < 0) {
            out << label << ": run " << i + 1 << " showed no preview\n";
            continue;
        }
        times.push_back(run.firstPreviewMs);
        memory.push_back(run.peakResidentMiB);
    }
    if (times.empty())
        return;
    out << label << " (" << QFileInfo(photo).fileName() << "): first preview after start, median "
        << QovBench::median(times) << " ms (min " << *std::min_element(times.begin(), times.end()) << ", max "
        << *std::max_element(times.begin(), times.end()) << ", " << times.size() << " runs); peak resident median "
        << QovBench::median(memory) << " MiB, max " << *std::max_element(memory.begin(), memory.end()) << " MiB\n";
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir scratch;
    const QString photo = QovBench::photo24Megapixels(argc > 1 ? QString::fromLocal8Bit(argv[1])
                                                               : QovBuildTree::qPath(QOV_BENCH_PHOTO),
                                                      QovBuildTree::qPath(QOV_FALLBACK_PHOTO), scratch, out);
    if (photo.isEmpty())
        return 0;
    report(out, QStringLiteral("JPEG 24 MP"), photo);
    report(out, QStringLiteral("JPEG 24 MP, welcome pages shown"), photo, true);
    report(out, QStringLiteral("raw"), QovBuildTree::qPath(QOV_RAW_PHOTO));
    return 0;
}
