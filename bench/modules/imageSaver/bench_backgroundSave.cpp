// Usage: bench_backgroundSave [photo.jpg] [output folder]
// Prints: the first save with the saver's start, the median of 3 further
// single saves, a batch of 4 queued at once, the saver's peak resident
// memory, and the longest gap of a 1 ms timer in this program meanwhile;
// then a batch of 8 written one file at a time and with several files at
// once (QOV_SAVER_FILES_AT_ONCE, default 3), each by a fresh saver, with the
// peak resident memory of the saver and its helper processes together. With
// QOV_SAVER_MEMORY_CAP_MIB set, the saver takes that cap instead of its own.

#include "benchFilmLook.h"
#include "benchSaverProcess.h"

#include <qovBuildTree.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

// Resident memory of the process and its children, in KiB.
qint64 treeResidentKiB(qint64 pid)
{
    qint64 total = 0;
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmRSS:"))
                total += line.mid(6).trimmed().split(' ').first().toLongLong();
    QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(pid));
    if (children.open(QIODevice::ReadOnly))
        for (const QByteArray& child : children.readAll().split(' '))
            if (child.trimmed().toLongLong() > 0)
                total += treeResidentKiB(child.trimmed().toLongLong());
    return total;
}

qint64 saverPid()
{
    QFile pidFile(IPC::saverPidFilePath());
    return pidFile.open(QIODevice::ReadOnly) ? pidFile.readAll().trimmed().toLongLong() : 0;
}

// A batch of `count` copies of the photo written by a fresh saver with
// `filesAtOnce`; the time to the last file and the peak memory of the saver
// with its helpers. False when a file is not reported in time.
bool runBatch(CBackgroundSaver& saver, const QString& photo, const QString& outFolder, const Qov::Dictionary& look,
              int count, const QByteArray& filesAtOnce, qint64& elapsedMs, double& peakMiB, int& failed)
{
    saver.closeDaemon();
    QElapsedTimer wait;
    wait.start();
    while (saver.isSaverRunning() && wait.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    qputenv("QOV_SAVER_FILES_AT_ONCE", filesAtOnce);
    ApplicationCommand::BatchFilesData files;
    for (int i = 0; i < count; ++i) {
        files.inputFiles << photo;
        files.outputFiles << outFolder + QStringLiteral("/batch%1-%2.jpg").arg(QString::fromLatin1(filesAtOnce)).arg(i);
        files.dictionaries << look;
        QFile::remove(files.outputFiles.last());
    }
    qint64 peakKiB = 0;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] { peakKiB = std::max(peakKiB, treeResidentKiB(saverPid())); });
    sampler.start(20);
    QElapsedTimer clock;
    clock.start();
    saver.saveBatchAsJpeg(files, 90);
    const bool done = QovBench::waitForFiles(saver, count, failed);
    elapsedMs = clock.elapsed();
    sampler.stop();
    peakMiB = peakKiB / 1024.0;
    return done;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QString photo = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QovBuildTree::qPath(QOV_BENCH_PHOTO);
    if (!QFile::exists(photo)) {
        std::fprintf(stderr, "bench_backgroundSave: no photo at %s\n", qPrintable(photo));
        return 1;
    }
    QTemporaryDir scratch;
    const QString outFolder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : scratch.path();

    QovBench::CLoopGapWatch gaps;
    CBackgroundSaver saver{QovBuildTree::qPath(QOV_SAVER_PROGRAM)};
    const Qov::Dictionary look = QovBench::filmLook();
    int failed = 0;
    gaps.start();

    QElapsedTimer clock;
    clock.start();
    qint64 startedMs = -1;
    QObject::connect(&saver, &CBackgroundSaver::imageSaveStarted, [&] {
        if (startedMs < 0)
            startedMs = clock.elapsed();
    });
    // The record of the photo as the window would have read it.
    const std::optional<Qov::CSourceIdentity> read = Qov::sourceIdentityOf(photo.toStdString());
    if (!read)
        return 1;
    saver.saveImage(photo, outFolder + QStringLiteral("/first.jpg"), look, 90, false, false, QString(), *read);
    if (!QovBench::waitForFiles(saver, 1, failed))
        return 1;
    const qint64 firstMs = clock.elapsed();

    QList<qint64> singles;
    for (int i = 0; i < 3; ++i) {
        clock.restart();
        saver.saveImage(photo, outFolder + QStringLiteral("/single%1.jpg").arg(i), look, 90, false, false, QString(),
                        *read);
        if (!QovBench::waitForFiles(saver, 1, failed))
            return 1;
        singles << clock.elapsed();
    }
    std::sort(singles.begin(), singles.end());

    clock.restart();
    for (int i = 0; i < 4; ++i)
        saver.saveImage(photo, outFolder + QStringLiteral("/batch%1.jpg").arg(i), look, 90, false, false, QString(),
                        *read);
    if (!QovBench::waitForFiles(saver, 4, failed))
        return 1;
    const qint64 batchMs = clock.elapsed();
    const double peakMiB = QovBench::saverPeakMiB();
    gaps.stop();

    std::printf("first save, with the saver's start: %lld ms (the saver's first file started after %lld ms)\n",
                static_cast<long long>(firstMs), static_cast<long long>(startedMs));
    std::printf("single save, median of 3: %lld ms\n", static_cast<long long>(singles.at(1)));
    std::printf("4 saves queued at once: %lld ms (%.0f ms a file)\n", static_cast<long long>(batchMs), batchMs / 4.0);
    std::printf("saver peak resident memory: %.0f MiB\n", peakMiB);
    std::printf("longest gap of the 1 ms timer: %lld ms\n", static_cast<long long>(gaps.longestGapMs()));

    const QByteArray severalAtOnce =
        qEnvironmentVariableIsSet("QOV_SAVER_FILES_AT_ONCE") ? qgetenv("QOV_SAVER_FILES_AT_ONCE") : QByteArray("3");
    for (const QByteArray& atOnce : {QByteArray("1"), severalAtOnce}) {
        qint64 elapsedMs = 0;
        double peak = 0;
        if (!runBatch(saver, photo, outFolder, look, 8, atOnce, elapsedMs, peak, failed))
            return 1;
        std::printf("batch of 8, %s at once at most: %lld ms (%.0f ms a file), saver and helpers peak %.0f MiB\n",
                    atOnce.constData(), static_cast<long long>(elapsedMs), elapsedMs / 8.0, peak);
    }
    std::printf("failed files: %d\n", failed);
    saver.closeDaemon();
    return failed == 0 ? 0 : 1;
}
