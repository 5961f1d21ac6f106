// Usage: bench_backgroundSave [photo.jpg] [output folder]
// Prints: the first save with the saver's start, the median of 3 further
// single saves, a batch of 4 queued at once, the saver's peak resident
// memory, and the longest gap of a 1 ms timer in this program meanwhile.

#include "benchFilmLook.h"
#include "benchSaverProcess.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QString photo = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(QOV_BENCH_PHOTO);
    if (!QFile::exists(photo)) {
        std::fprintf(stderr, "bench_backgroundSave: no photo at %s\n", qPrintable(photo));
        return 1;
    }
    QTemporaryDir scratch;
    const QString outFolder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : scratch.path();

    QovBench::CLoopGapWatch gaps;
    CBackgroundSaver saver{QStringLiteral(QOV_SAVER_PROGRAM)};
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
    saver.saveImage(photo, outFolder + QStringLiteral("/first.jpg"), look, 90, false, false, QString());
    if (!QovBench::waitForFiles(saver, 1, failed))
        return 1;
    const qint64 firstMs = clock.elapsed();

    QList<qint64> singles;
    for (int i = 0; i < 3; ++i) {
        clock.restart();
        saver.saveImage(photo, outFolder + QStringLiteral("/single%1.jpg").arg(i), look, 90, false, false, QString());
        if (!QovBench::waitForFiles(saver, 1, failed))
            return 1;
        singles << clock.elapsed();
    }
    std::sort(singles.begin(), singles.end());

    clock.restart();
    for (int i = 0; i < 4; ++i)
        saver.saveImage(photo, outFolder + QStringLiteral("/batch%1.jpg").arg(i), look, 90, false, false, QString());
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
    std::printf("failed files: %d\n", failed);
    saver.closeDaemon();
    return failed == 0 ? 0 : 1;
}
