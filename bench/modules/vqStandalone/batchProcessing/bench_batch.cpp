// Usage: bench_batch [folder of photos] [count] [rounds]
// The first `count` (50) *.jpg of the folder, by name (default: /tmp/peers/in/folder when it
// exists, else the peers' inputs beside the repository; make them with make_inputs.sh):
//  0. the batch dialog's preparation on the thread pool: one dictionary per photo from its metadata;
//  1. batch: batch commands to one background saver, as the batch dialog sends them (JPEG q90,
//     the B&W film look of film_look_end_to_end), each timed from the command to its last report;
//  2. file by file: film_look_end_to_end run on each photo in turn;
//  3. the peers' libvips program (QOV_VIPS_FILM, default /tmp/peers/bin/vips_film, built by the peers'
//     w1_film.sh) run as parallel processes over the same photos, as many at once as this program
//     has CPUs (what `xargs -P <cores>` does); skipped when it is not there.
// 1 and 2 are paired: the photos are split into `rounds` parts (by default up to 4, of at least two
// photos a CPU), and each part is written both
// ways one right after the other, the batch first in even rounds and file by file first in odd
// ones, so a change of the machine's speed during the run slows both alike. The saver starts once,
// in the first round, as it would for the first batch of a session.
// Prints both times, each round's ratio, the saver's peak resident memory (alone, and with its helpers) and the
// longest gap of a 1 ms timer in this program from the preparation to the batch's end (the GUI thread's longest
// stall). For a machine of 2 CPUs run it under `taskset -c 0,1`; the saver inherits the affinity.

#include "benchFilmLook.h"
#include "benchSaverProcess.h"

#include <qovBuildTree.h>

#include <vqStandalone/batchProcessing/batchDictionaryBuilder.h>
#include <vqStandalone/batchProcessing/standaloneBatchDlg.h>

#include <correctionEngine/CEEngine.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <functional>
#include <cstdio>

namespace {

// Runs `program input output` for every photo, `atOnce` processes at a time; the milliseconds it
// took, or -1 when a run failed.
qint64 runInParallel(const QString& program, const QStringList& inputs, const QString& outputFolder, int atOnce)
{
    QElapsedTimer clock;
    clock.start();
    QList<QProcess*> running;
    int next = 0;
    bool failed = false;
    QEventLoop loop;
    std::function<void()> startMore = [&] {
        while (running.size() < atOnce && next < inputs.size()) {
            auto* process = new QProcess;
            const QString input = inputs.at(next++);
            QObject::connect(process, &QProcess::finished, &loop, [&, process](int code, QProcess::ExitStatus status) {
                failed = failed || code != 0 || status != QProcess::NormalExit;
                running.removeOne(process);
                process->deleteLater();
                startMore();
                if (running.isEmpty() && next >= inputs.size())
                    loop.quit();
            });
            running.append(process);
            process->start(program, {input, outputFolder + QLatin1Char('/') + QFileInfo(input).fileName()});
        }
    };
    startMore();
    if (!running.isEmpty())
        loop.exec();
    return failed ? -1 : clock.elapsed();
}

QString defaultInputs()
{
    const QString local = QStringLiteral("/tmp/peers/in/folder");
    return QFileInfo(local).isDir() ? local : QovBuildTree::qPath(QOV_BENCH_INPUTS);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : defaultInputs();
    const int count = argc > 2 ? std::max(1, std::atoi(argv[2])) : 50;
    // A round's batch fills the cores only with a few photos a core: by default up to four rounds of
    // at least two photos a CPU.
    const int defaultRounds = std::clamp(count / (2 * std::max(1, QThread::idealThreadCount())), 1, 4);
    const int rounds = std::clamp(argc > 3 ? std::atoi(argv[3]) : defaultRounds, 1, count);
    QStringList photos = QDir(folder).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
    if (photos.size() < count) {
        std::fprintf(stderr, "bench_batch: %lld photos in %s, %d needed\n", static_cast<long long>(photos.size()),
                     qPrintable(folder), count);
        return 1;
    }
    photos = photos.mid(0, count);
    QTemporaryDir scratch;
    const QString batchOut = scratch.path() + QStringLiteral("/batch");
    const QString singleOut = scratch.path() + QStringLiteral("/single");
    QDir().mkpath(batchOut);
    QDir().mkpath(singleOut);

    if (!CeUtils::initializeQovEngine(CeUtils::engineResourcePathsIn(QovBuildTree::qPath(QOV_ENGINE_BIN)))) {
        std::fprintf(stderr, "bench_batch: the engine did not start\n");
        return 1;
    }
    ApplicationCommand::BatchFilesData batch;
    const Qov::Dictionary look = QovBench::filmLook();
    for (const QString& name : std::as_const(photos)) {
        batch.inputFiles << folder + QLatin1Char('/') + name;
        batch.outputFiles << batchOut + QLatin1Char('/') + name;
    }
    QovBench::CLoopGapWatch gaps;
    QElapsedTimer clock;
    clock.start();
    gaps.start();
    CBatchDictionaryBuilder builder;
    QEventLoop preparing;
    QObject::connect(&builder, &CBatchDictionaryBuilder::finished, &preparing, &QEventLoop::quit);
    builder.start(
        batch.inputFiles, [look](const QString& path) { return CStandaloneBatchDlg::dictionaryForFile(path, look); },
        std::max(1, QThread::idealThreadCount() / 2));
    preparing.exec();
    batch.dictionaries = builder.takeResults();
    const qint64 prepareMs = clock.elapsed();
    const qint64 prepareGapMs = gaps.longestGapMs();
    CeUtils::releaseQovEngine();

    CBackgroundSaver saver{QovBuildTree::qPath(QOV_SAVER_PROGRAM)};
    QovBench::CSaverTreeMemoryWatch treeMemory;
    treeMemory.start();
    const double cpuBefore = QovBench::endedChildrenCpuMs();
    int failed = 0;
    int singleFailed = 0;
    qint64 batchMs = 0;
    qint64 singleMs = 0;
    double singleCpuMs = 0;
    QStringList roundRatios;
    for (int round = 0; round < rounds; ++round) {
        const int first = round * count / rounds;
        const int end = (round + 1) * count / rounds;
        const auto runBatch = [&]() -> bool {
            ApplicationCommand::BatchFilesData part;
            part.inputFiles = batch.inputFiles.mid(first, end - first);
            part.outputFiles = batch.outputFiles.mid(first, end - first);
            part.dictionaries = batch.dictionaries.mid(first, end - first);
            QElapsedTimer partClock;
            partClock.start();
            saver.saveBatchAsJpeg(part, 90);
            if (!QovBench::waitForFiles(saver, end - first, failed, 3600000))
                return false;
            batchMs += partClock.elapsed();
            return true;
        };
        const auto runSingle = [&]() -> qint64 {
            // The saver is running: only the ended film_look_end_to_end processes count here. The
            // runs block this program's loop, so its stalls are watched only in the batch's rounds.
            gaps.stop();
            const double cpuBeforeSingle = QovBench::endedChildrenCpuMs();
            QElapsedTimer partClock;
            partClock.start();
            for (int i = first; i < end; ++i) {
                const int code = QProcess::execute(QovBuildTree::qPath(QOV_FILE_BY_FILE_PROGRAM),
                                                   {batch.inputFiles.at(i), singleOut + QLatin1Char('/') + photos.at(i)});
                singleFailed += code == 0 ? 0 : 1;
            }
            singleCpuMs += QovBench::endedChildrenCpuMs() - cpuBeforeSingle;
            const qint64 partMs = partClock.elapsed();
            gaps.start();
            return partMs;
        };
        const qint64 batchBefore = batchMs;
        qint64 partSingleMs = 0;
        if (round % 2 == 0) {
            if (!runBatch())
                break;
            partSingleMs = runSingle();
        } else {
            partSingleMs = runSingle();
            if (!runBatch())
                break;
        }
        singleMs += partSingleMs;
        const qint64 partBatchMs = batchMs - batchBefore;
        roundRatios << QString::number(partBatchMs > 0 ? double(partSingleMs) / double(partBatchMs) : 0.0, 'f', 2);
    }
    if (roundRatios.size() < rounds) {
        std::fprintf(stderr, "bench_batch: the batch did not end within an hour\n");
        return 1;
    }
    gaps.stop();
    treeMemory.stop();
    const double peakMiB = QovBench::saverPeakMiB();
    const QString saverPid = QovBench::saverPid();
    saver.closeDaemon();
    // The saver waits for its helpers and this program for the saver: then the batch's CPU time is
    // all in this program's ended children, beside the file-by-file processes'.
    const double batchCpuMs =
        QovBench::waitUntilGone(saverPid) ? QovBench::endedChildrenCpuMs() - cpuBefore - singleCpuMs : -1;

    const QString vips = qEnvironmentVariable("QOV_VIPS_FILM", QStringLiteral("/tmp/peers/bin/vips_film"));
    const QString vipsOut = scratch.path() + QStringLiteral("/vips");
    QDir().mkpath(vipsOut);
    const int cpus = QThread::idealThreadCount();
    const qint64 vipsMs = QFileInfo(vips).isExecutable() ? runInParallel(vips, batch.inputFiles, vipsOut, cpus) : -2;

    std::printf("photos: %d from %s, %d CPUs\n", count, qPrintable(folder), cpus);
    std::printf("dictionaries on the thread pool before the batch: %lld ms (%.1f ms a photo)\n",
                static_cast<long long>(prepareMs), double(prepareMs) / count);
    std::printf("batch through the saver: %lld ms (%.0f ms a photo), %d failed\n", static_cast<long long>(batchMs),
                double(batchMs) / count, failed);
    std::printf("film_look_end_to_end file by file: %lld ms (%.0f ms a photo), %d failed\n",
                static_cast<long long>(singleMs), double(singleMs) / count, singleFailed);
    std::printf("batch throughput / file by file: %.2fx (rounds of about %d photos, paired: %s)\n",
                batchMs > 0 ? double(singleMs) / double(batchMs) : 0.0, count / rounds,
                qPrintable(roundRatios.join(QStringLiteral(", "))));
    // The batch cannot end before its own CPU work, spread over every core, is done: the limit of
    // the ratio is file by file's time over that, and the share of it the batch reaches is how busy
    // it kept the cores (at most 100 %).
    if (singleCpuMs > 0 && batchCpuMs > 0) {
        const double limit = double(cpus) * double(singleMs) / batchCpuMs;
        std::printf("CPU a photo: %.0f ms in the batch, %.0f ms file by file; cores busy on average: %.1f in the "
                    "batch, %.1f file by file; the cores' limit of the ratio: %.2fx, the batch reaches %.0f %% of it\n",
                    batchCpuMs / count, singleCpuMs / count, batchMs > 0 ? batchCpuMs / double(batchMs) : 0.0,
                    singleCpuMs / double(singleMs), limit,
                    limit > 0 && batchMs > 0 ? 100.0 * (double(singleMs) / double(batchMs)) / limit : 0.0);
    }
    if (vipsMs >= 0)
        std::printf("libvips program, %d processes at once: %lld ms (%.0f ms a photo); batch time / its time: %.2fx\n",
                    cpus, static_cast<long long>(vipsMs), double(vipsMs) / count,
                    vipsMs > 0 ? double(batchMs) / double(vipsMs) : 0.0);
    else
        std::printf("libvips program: %s\n", vipsMs == -2 ? "not built (the peers' w1_film.sh builds it)" : "failed");
    std::printf("saver peak resident memory: %.0f MiB\n", peakMiB);
    std::printf("saver and its helpers together, sampled every 50 ms: at least %.0f MiB at the peak\n",
                treeMemory.peakMiB());
    std::printf("longest gap of the 1 ms timer during the preparation: %lld ms\n",
                static_cast<long long>(prepareGapMs));
    std::printf("longest gap of the 1 ms timer during preparation and batch: %lld ms\n",
                static_cast<long long>(gaps.longestGapMs()));
    return failed == 0 && singleFailed == 0 ? 0 : 1;
}
