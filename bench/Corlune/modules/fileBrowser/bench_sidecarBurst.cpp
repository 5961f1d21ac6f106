// bench_sidecarBurst [count]: a shown folder's grid while another program
// copies `count` (default 300) XMP sidecars into the folder, on the real
// engine, with the grid's own file watcher. Prints, for the time from the
// first copy until the watcher's reports have been handled and no file is
// awaited any more:
//   - the largest gap of a 1 ms timer on the GUI thread (a stall) and how
//     the gaps spread (how many pass 8, 16 and 33 ms);
//   - how many files the model still awaited at the most, and how long
//     until it awaited none.
// Run it under `taskset -c 0,1` for two cores. It never passes or fails.

#include "benchGuiGaps.h"
#include "engineStart.h"

#include <qovBuildTree.h>

#include <fileBrowser/FileBrowserModel.h>
#include <fileBrowser/FileBrowserTypes.h>
#include <fileBrowser/views/FileBrowserView.h>
#include <keys/settingsKeys.h>
#include <storageLocation/storageLocation.h>
#include <utilsDll/settings/settings.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <atomic>
#include <thread>

namespace {

QTextStream out(stdout);
constexpr qint64 kQuietMs = 2000;

// Runs events until `done` holds or `limitMs` passed; the milliseconds it took.
template <typename Done>
qint64 runUntil(qint64 limitMs, Done done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    return clock.elapsed();
}

QByteArray sidecar(int i)
{
    // A sidecar of a few kilobytes, as a raw converter writes them.
    QByteArray text = "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
                      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                      "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">";
    text += QByteArray("<rdf:Description rdf:about=\"\" xmp:Rating=\"") + QByteArray::number(i % 6) + "\"/>";
    text += QByteArray(3000, ' ');
    return text + "</rdf:RDF></x:xmpmeta>\n<?xpacket end=\"w\"?>\n";
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 300;
    QTemporaryDir userData;
    QTemporaryDir folder;
    QOV_ztnv7::CStorageLocation::setDataDirectory(userData.path());
    QOV_ztnv7::CSettings().setValue(FileBrowserSettingsKeys::kCacheLocation, userData.filePath("DiskCache"));
    if (!QovTools::startEngine(QovBuildTree::qPath(QOV_ENGINE_DATA_DIR))) {
        out << "The correction engine did not start\n";
        return 2;
    }
    // A few photos, so that the grid paints thumbnails meanwhile.
    QImage photo(1600, 1200, QImage::Format_RGB32);
    photo.fill(QColor(90, 120, 160));
    for (int i = 0; i < 12; ++i)
        photo.save(folder.filePath(QStringLiteral("IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0'))), "JPEG", 90);

    {
        CFileBrowserView view;
        view.resize(1200, 800);
        view.show();
        bool scanned = false;
        QObject::connect(&view, &CFileBrowserView::dirScanFinished, &view, [&scanned] { scanned = true; });
        view.setDirectory(folder.path());
        runUntil(20000, [&] { return scanned; });
        // The photos' thumbnails all in (full decodes and their pixmaps), so
        // that the figures below are the sidecars' alone.
        const auto settled = [&view] {
            for (int row = 0; row < view.model()->rowCount(); ++row) {
                const int state = view.model()->index(row, 0).data(FileBrowser::ThumbnailStateRole).toInt();
                if (state != FileBrowser::Full && state != FileBrowser::Failed)
                    return false;
            }
            return true;
        };
        runUntil(60000, settled);
        runUntil(1000, [] { return false; });

        CFileBrowserModel* model = view.folderModel();
        int mostAwaited = 0;
        qint64 settledMs = -1;
        std::atomic<bool> copied = false;
        QElapsedTimer clock;
        const SGaps gaps = recordGaps([&] {
            clock.start();
            // Another program copying: written from another thread, each
            // file created, written and closed.
            std::thread copier([&] {
                for (int i = 0; i < count; ++i) {
                    QFile file(folder.filePath(QStringLiteral("IMG_%1.xmp").arg(i, 4, 10, QLatin1Char('0'))));
                    if (file.open(QIODevice::WriteOnly))
                        file.write(sidecar(i));
                }
                copied = true;
            });
            // Until the copies are done, the watcher's reports (told once
            // they are half a second old) are in and handled, and nothing is
            // awaited: two quiet seconds.
            QElapsedTimer quiet;
            quiet.start();
            runUntil(120000, [&] {
                mostAwaited = std::max(mostAwaited, model->awaitedFileCount());
                if (!copied || model->awaitedFileCount() > 0)
                    quiet.restart();
                return quiet.elapsed() > kQuietMs;
            });
            copier.join();
            settledMs = clock.elapsed() - kQuietMs;
        });
        out << count << " sidecars copied into the shown folder of " << model->rowCount() << " photos\n";
        out << "GUI thread: largest gap " << gaps.largestMs() << " ms; gaps over 8 ms: " << gaps.countOver(8)
            << ", over 16 ms: " << gaps.countOver(16) << ", over 33 ms: " << gaps.countOver(33) << "; 99th percentile "
            << gaps.percentileMs(0.99) << " ms\n";
        out << "Files awaited at the most: " << mostAwaited << "; all settled after " << settledMs << " ms\n";
        if (model->rowCount() != 12)
            out << "Unexpected: " << model->rowCount() << " rows\n";
    }
    CeUtils::releaseQovEngine();
    return 0;
}
