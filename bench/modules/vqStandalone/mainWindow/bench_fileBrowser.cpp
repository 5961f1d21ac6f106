// bench_fileBrowser [folder of JPEGs]: the file browser page in the real
// window on the real engine, at 1920 x 1080, over a folder of 10,000 hard
// links to 24-megapixel JPEGs (the shared inputs), with an empty disk cache.
// Prints:
//   - the time from choosing the folder to all rows listed, and to the first
//     screen of thumbnails painted;
//   - scrolling from top to bottom at 60 Hz while thumbnails load, in an
//     event loop as the program runs one: the
//     largest gap of a 1 ms timer (a GUI stall) and how the gaps spread
//     (how many pass 8, 16 and 33 ms); with QOV_BENCH_GAP_LOG set, each gap
//     over 8 ms with its CLOCK_MONOTONIC start and end, to line it up with
//     `perf record -k CLOCK_MONOTONIC` samples of the GUI thread;
//   - the time until a file copied into the shown folder has its row;
//   - the peak resident memory.
// Run under xvfb-run (offscreen works too); it never judges the figures.
// The links are made in a temporary folder and removed at the end.

#include "benchGuiGaps.h"
#include "benchWindowEngines.h"

#include <qovBuildTree.h>

#include <fileBrowser/FileBrowserModel.h>
#include <fileBrowser/FileBrowserTypes.h>
#include <fileBrowser/views/FileBrowserView.h>
#include <keys/settingsKeys.h>
#include <mainWindow/FileBrowserPage.h>
#include <utilsDll/settings/settings.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

constexpr int kFiles = 10000;
constexpr int kGiveUpMs = 300000;

// Hard links (the scan skips symbolic links) named img_00000.jpg ... to the JPEGs of `source`.
int makeLinks(const QString& source, const QString& target)
{
    const QStringList inputs = QDir(source).entryList({"*.jpg"}, QDir::Files, QDir::Name);
    if (inputs.isEmpty())
        return 0;
    int made = 0;
    for (int i = 0; i < kFiles; ++i) {
        const QString from = source + "/" + inputs.at(i % inputs.size());
        const QString to = target + QString("/img_%1.jpg").arg(i, 5, 10, QLatin1Char('0'));
        made += ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
    }
    return made;
}

// The view's rows whose cells are in the viewport.
QList<QModelIndex> visibleRows(CFileBrowserView& view)
{
    QList<QModelIndex> rows;
    const QRect area = view.viewport()->rect();
    for (int row = 0; row < view.model()->rowCount(); ++row) {
        const QModelIndex index = view.model()->index(row, 0);
        const QRect cell = view.visualRect(index);
        if (cell.top() > area.bottom())
            break;
        if (cell.intersects(area))
            rows << index;
    }
    return rows;
}

bool hasThumbnail(const QModelIndex& index)
{
    const int state = index.data(FileBrowser::ThumbnailStateRole).toInt();
    return state == FileBrowser::Preview || state == FileBrowser::Full || state == FileBrowser::Failed;
}

// Counts the grid's paint events.
class CPaintCounter : public QObject
{
public:
    explicit CPaintCounter(QWidget* target)
        : m_target(target)
    {
        target->installEventFilter(this);
    }
    ~CPaintCounter() override { m_target->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        paints += watched == m_target && event->type() == QEvent::Paint;
        return false;
    }

    int paints = 0;

private:
    QWidget* m_target;
};

double peakResidentMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

void benchBrowser(QTextStream& out, CMainWindow& window, CFileBrowserPage& page, const QString& folder)
{
    CFileBrowserView& view = *page.folderView();
    QElapsedTimer clock;
    clock.start();
    window.switchToFilesBrowser(true, folder);
    if (!QovBench::runUntil([&] { return view.folderModel()->isScanFinished() && view.model()->rowCount() == kFiles; },
                            kGiveUpMs)) {
        out << "The folder was not listed (" << view.model()->rowCount() << " rows)\n";
        return;
    }
    const double listedMs = double(clock.nsecsElapsed()) / 1e6;
    CPaintCounter paints(view.viewport());
    if (!QovBench::runUntil([&] {
            const QList<QModelIndex> rows = visibleRows(view);
            return !rows.isEmpty() && std::all_of(rows.begin(), rows.end(), hasThumbnail);
        })) {
        out << "The first screen of thumbnails did not come\n";
        return;
    }
    const int paintsBefore = paints.paints;
    QovBench::runUntil([&] { return paints.paints > paintsBefore; });
    const double firstScreenMs = double(clock.nsecsElapsed()) / 1e6;
    out << "Folder of " << kFiles << " files chosen -> all rows listed: " << listedMs << " ms\n";
    out << "Folder chosen -> first screen of thumbnails (" << visibleRows(view).size()
        << " cells) painted: " << firstScreenMs << " ms\n";
    out.flush();

    // Scrolling top to bottom at 60 Hz while thumbnails load.
    QScrollBar* bar = view.verticalScrollBar();
    bar->setValue(0);
    QTimer frames;
    frames.setTimerType(Qt::PreciseTimer);
    frames.setInterval(16);
    // About 20 s from top to bottom.
    const int step = std::max(1, bar->maximum() / (20 * 60));
    // In an event loop of its own, as the program's: the GUI thread sleeps
    // between events rather than polling for them, so the scheduler treats
    // it as the program's thread, not as a thread that never yields.
    QEventLoop scrolling;
    QObject::connect(&frames, &QTimer::timeout, [&] {
        bar->setValue(bar->value() + step);
        if (bar->value() >= bar->maximum())
            scrolling.quit();
    });
    QTimer::singleShot(kGiveUpMs, &scrolling, &QEventLoop::quit);
    QElapsedTimer scrollClock;
    scrollClock.start();
    const SGaps gaps = recordGaps([&] {
        frames.start();
        scrolling.exec();
        frames.stop();
    });
    out << "Scrolling top to bottom at 60 Hz (" << scrollClock.elapsed() << " ms, " << paints.paints
        << " paints in all): largest GUI gap " << gaps.largestMs() << " ms\n";
    out << "  gaps of the 1 ms timer: " << gaps.all.size() << " in all, 99th percentile " << gaps.percentileMs(0.99)
        << " ms, 99.9th " << gaps.percentileMs(0.999) << " ms; over 8 ms: " << gaps.countOver(8)
        << ", over 16 ms: " << gaps.countOver(16) << ", over 33 ms: " << gaps.countOver(33) << "\n";
    if (qEnvironmentVariableIsSet("QOV_BENCH_GAP_LOG"))
        for (const SGaps::SGap& gap : gaps.all)
            if (gap.ms() > 8)
                out << "  gap " << gap.ms() << " ms, " << double(gap.startNs - gaps.all.front().startNs) / 1e6
                    << " ms into the scroll: monotonic " << gap.startNs << " .. " << gap.endNs << " ns\n";
    out.flush();

    // A file copied into the shown folder.
    const QString copied = folder + "/copied.jpg";
    const QString source = view.model()->index(0, 0).data(FileBrowser::FilePathRole).toString();
    clock.restart();
    if (!QFile::copy(source, copied)) {
        out << "The copy failed\n";
        return;
    }
    const bool appeared = QovBench::runUntil([&] { return view.model()->rowCount() == kFiles + 1; });
    out << "A file copied into the folder -> its row: "
        << (appeared ? QString::number(double(clock.nsecsElapsed()) / 1e6) + " ms" : QString("never")) << "\n";
    out << "Peak resident memory: " << peakResidentMiB() << " MiB\n";
    out.flush();
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/.cache")).toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    const QString source = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QovBuildTree::qPath(QOV_BENCH_FOLDER);
    // Beside the inputs: hard links cannot cross file systems.
    QTemporaryDir links(QDir(source).absoluteFilePath("../fileBrowserBench-XXXXXX"));
    const QString folder = links.path() + "/Photos";
    if (!links.isValid() || !QDir().mkpath(folder) || makeLinks(source, folder) != kFiles) {
        out << "Could not link " << kFiles << " files to the JPEGs of " << source << "\n";
        return 0;
    }
    QOV_ztnv7::CSettings().setValue(FileBrowserSettingsKeys::kCacheLocation, home.path() + "/thumbnailCache");

    QovBench::CBenchEditorWindow session(home.path(), QovBuildTree::qPath(QOV_ENGINE_BIN));
    if (!session.isStarted()) {
        out << "The correction engine did not start\n";
        return 0;
    }
    auto page = std::make_unique<CFileBrowserPage>();
    CFileBrowserPage& browser = *page;
    session.window().setFileBrowserPage(std::move(page));
    session.window().resize(1920, 1080);
    session.window().show();
    QCoreApplication::processEvents();
    benchBrowser(out, session.window(), browser, folder);
    return 0;
}
