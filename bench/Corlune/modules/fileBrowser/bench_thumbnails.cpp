// bench_thumbnails [folder] [--list N]
//
// The folder model on a folder of photos (default: the 200 x 24-megapixel
// JPEGs of the shared benchmark inputs, else /tmp/peers/in/folder), asking
// for every row's thumbnail as a view showing all rows would. It reports:
//   - with an empty disk cache, from setDirectory until every file's
//     preview has reached the model;
//   - until every file has been rendered whole once (after the grace time);
//   - with the disk cache filled, from setDirectory until every file's
//     thumbnail has reached the model again;
//   - the listing of N small files (default 10,000): from setDirectory
//     until all rows are in the model and sorted by name;
//   - the loader threads and the peak resident memory.
// Run it under `taskset -c 0,1` for two cores. It prints figures and never
// passes or fails.

#include "engineStart.h"

#include <qovBuildTree.h>

#include <fileBrowser/FileBrowserModel.h>
#include <fileBrowser/FileBrowserProxyModel.h>
#include <fileBrowser/FileBrowserTypes.h>
#include <fileBrowser/IFileBrowserThumbnailList.h>
#include <fileBrowser/tasks/DirectoryScanTask.h>

#include <keys/settingsKeys.h>
#include <storageLocation/storageLocation.h>
#include <utilsDll/settings/settings.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <sys/resource.h>

using namespace FileBrowser;

namespace {

QTextStream out(stdout);

// Waits (running events) until the test holds or the time is up; the
// milliseconds waited, -1 when it never held.
template <typename Test>
qint64 waitFor(const QElapsedTimer& clock, qint64 limitMs, Test test)
{
    // Sleeps between events instead of spinning, which would take a core
    // from the loaders; the tick looks again at least every 5 ms.
    QTimer tick;
    tick.start(5);
    while (!test()) {
        if (clock.elapsed() > limitMs)
            return -1;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return clock.elapsed();
}

// Asks every row for its picture, as a view showing all rows does.
void askAll(CFileBrowserModel& model)
{
    for (int row = 0; row < model.rowCount(); ++row)
        model.index(row, 0).data(Qt::DecorationRole);
}

bool allInStates(const CFileBrowserModel& model, std::initializer_list<int> states)
{
    for (int row = 0; row < model.rowCount(); ++row) {
        const int state = model.index(row, 0).data(ThumbnailStateRole).toInt();
        if (std::find(states.begin(), states.end(), state) == states.end())
            return false;
    }
    return true;
}

// Shows the folder with a view's requests; the ms until every row has a
// preview (or better), -1 on time-out.
qint64 previewsOf(const QString& folder, int& rows)
{
    CFileBrowserModel model;
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, &model,
                     [&model](const QModelIndex&, int first, int last) {
                         for (int row = first; row <= last; ++row)
                             model.index(row, 0).data(Qt::DecorationRole);
                     });
    QElapsedTimer clock;
    clock.start();
    model.setDirectory(folder);
    const qint64 ms = waitFor(clock, 120000, [&] {
        return model.isScanFinished() && model.rowCount() > 0
               && allInStates(model, {Preview, FullPending, Full, Failed});
    });
    rows = model.rowCount();
    return ms;
}

QByteArray smallJpeg()
{
    QImage image(64, 48, QImage::Format_RGB888);
    image.fill(QColor(90, 120, 150));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 80);
    return bytes;
}

long peakResidentKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    QString folder = QovBuildTree::qPath(QOV_BENCH_FOLDER);
    if (!QDir(folder).exists())
        folder = QStringLiteral("/tmp/peers/in/folder");
    int listCount = 10000;
    for (int i = 1; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--list") && i + 1 < args.size())
            listCount = args.at(++i).toInt();
        else
            folder = args.at(i);
    }
    QTemporaryDir userData;
    QOV_ztnv7::CStorageLocation::setDataDirectory(userData.path());
    QOV_ztnv7::CSettings().setValue(FileBrowserSettingsKeys::kCacheLocation, userData.filePath("DiskCache"));
    if (!QovTools::startEngine(QovBuildTree::qPath(QOV_ENGINE_DATA_DIR))) {
        out << "The correction engine did not start\n";
        return 2;
    }
    out << "Folder " << folder << "; loader threads " << QThread::idealThreadCount() << "\n";

    {
        // Empty disk cache: previews, then whole renders.
        CFileBrowserModel model;
        QElapsedTimer clock;
        clock.start();
        model.setDirectory(folder);
        const qint64 listed = waitFor(clock, 60000, [&] { return model.isScanFinished(); });
        askAll(model);
        QObject::connect(&model, &CFileBrowserModelBase::decorationRoleChanged, &model,
                         [](const QModelIndex& index) { index.data(Qt::DecorationRole); });
        const qint64 previews = waitFor(clock, 120000, [&] {
            return allInStates(model, {Preview, FullPending, Full, Failed});
        });
        out << "Empty cache: " << model.rowCount() << " rows listed after " << listed
            << " ms; every preview in the model after " << previews << " ms\n";
        out.flush();
        // Rendered once is enough: the memory cache of renderings need not
        // hold every row's at the same time.
        QSet<int> rendered;
        const auto noteRendered = [&] {
            for (int row = 0; row < model.rowCount(); ++row) {
                const int state = model.index(row, 0).data(ThumbnailStateRole).toInt();
                if (state == Full || state == Failed)
                    rendered.insert(row);
            }
            return rendered.size() == model.rowCount();
        };
        askAll(model);
        const qint64 renderedMs = waitFor(clock, 600000, [&] {
            askAll(model);
            return noteRendered();
        });
        out << "Every file rendered whole after " << renderedMs << " ms (a " << 500 << " ms grace included)\n";
        out << "Peak resident memory " << peakResidentKiB() / 1024 << " MiB\n";
        out.flush();
    }
    {
        int rows = 0;
        const qint64 cached = previewsOf(folder, rows);
        out << "Disk cache filled: every thumbnail of " << rows << " rows in the model after " << cached << " ms\n";
        out.flush();
    }
    if (listCount > 0) {
        QTemporaryDir many;
        const QByteArray jpeg = smallJpeg();
        for (int i = 0; i < listCount; ++i) {
            QFile file(many.filePath(QStringLiteral("img_%1.jpg").arg(i, 5, 10, QLatin1Char('0'))));
            if (!file.open(QIODevice::WriteOnly) || file.write(jpeg) != jpeg.size())
                return 2;
        }
        {
            // The scan alone, on this thread, into a list that only counts.
            struct CCounter : IFileBrowserThumbnailList
            {
                int count = 0;
                bool addLine(const QFileInfo&, int, bool) override { return ++count > 0; }
            } counter;
            CDirectoryScanTask scan(QDir(many.path()), true, &counter);
            QElapsedTimer scanClock;
            scanClock.start();
            scan.run();
            out << "The scan alone: " << counter.count << " files in " << scanClock.elapsed() << " ms\n";
        }
        CFileBrowserModel model;
        CFileBrowserProxyModel proxy;
        proxy.setSortOrder(CFileBrowserProxyModel::ByName | CFileBrowserProxyModel::Ascending);
        proxy.setSourceModel(&model);
        proxy.sort(0, Qt::AscendingOrder);
        QElapsedTimer clock;
        clock.start();
        model.setDirectory(many.path());
        const qint64 scanned = waitFor(clock, 60000, [&] { return model.isScanFinished(); });
        const qint64 listed = waitFor(clock, 60000,
                                      [&] { return model.isScanFinished() && proxy.rowCount() == listCount; });
        out << listCount << " files listed and sorted by name after " << listed << " ms (scan ended after " << scanned
            << " ms)\n";
    }
    out << "Peak resident memory " << peakResidentKiB() / 1024 << " MiB\n";
    CeUtils::releaseQovEngine();
    return 0;
}
