// file_browser_demo folder [--select NAME] [--sort ORDER] [--rename NAME]
//                   [--recent [FILE...]] [--screenshot out.png]
//
// Shows the folder in the browser's thumbnail grid (CFileBrowserView), and
// with --recent the given files (none: an empty history) in the recent
// images' grid (CRecentFilesView) below it. --select selects that file of the
// folder; --sort then orders the grid anew (the bits of the sort order: 1
// shoot date, 2 modification date, 4 name, 8 type; 16 ascending, 32
// descending), which brings the selection into view. --rename opens the
// in-place rename of that file's cell (the grid brings the editor into view)
// once the thumbnails have settled. With --screenshot it
// waits until every cell on screen shows its thumbnail or the placeholder
// (at most a minute), saves the window and quits: 0 when every cell got
// there, 1 otherwise. It prints what it did and never judges the picture.

#include "engineStart.h"
#include "toolPaths.h"

#include <storageLocation/processStart.h>
#include <fileBrowser/FileBrowserModel.h>
#include <fileBrowser/FileBrowserTypes.h>
#include <fileBrowser/views/FileBrowserView.h>
#include <fileBrowser/views/RecentFilesView.h>

#include <correctionEngine/CEEngine.h>
#include <keys/settingsKeys.h>
#include <storageLocation/storageLocation.h>
#include <utilsWidgets/appSetup/sharedUtils.h>
#include <utilsDll/settings/settings.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QListView>
#include <QTemporaryDir>
#include <QTextStream>
#include <QVBoxLayout>

namespace {

struct Options
{
    QString folder;
    bool showRecent = false;
    QStringList recent;
    QString select;
    int sortOrder = 0;
    QString rename;
    QString screenshot;
};

bool parse(const QStringList& args, Options& options, QString& error)
{
    bool inRecent = false;
    for (int i = 1; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        if (arg == QLatin1String("--recent")) {
            inRecent = true;
            options.showRecent = true;
        } else if (arg == QLatin1String("--select") && i + 1 < args.size()) {
            options.select = args.at(++i);
            inRecent = false;
        } else if (arg == QLatin1String("--sort") && i + 1 < args.size()) {
            options.sortOrder = args.at(++i).toInt();
            inRecent = false;
        } else if (arg == QLatin1String("--rename") && i + 1 < args.size()) {
            options.rename = args.at(++i);
            inRecent = false;
        } else if (arg == QLatin1String("--screenshot") && i + 1 < args.size()) {
            options.screenshot = args.at(++i);
            inRecent = false;
        } else if (arg.startsWith(QLatin1Char('-'))) {
            error = QStringLiteral("unknown or incomplete argument ") + arg;
        } else if (inRecent) {
            options.recent.append(arg);
        } else if (options.folder.isEmpty()) {
            options.folder = arg;
        } else {
            error = QStringLiteral("more than one folder given");
        }
    }
    if (options.folder.isEmpty())
        error = QStringLiteral("no folder given");
    return error.isEmpty();
}

// Every cell on screen has its full thumbnail or the placeholder.
bool isSettled(const QListView& grid)
{
    const QAbstractItemModel& shown = *grid.model();
    for (int row = 0; row < shown.rowCount(); ++row) {
        const QModelIndex index = shown.index(row, 0);
        if (!grid.viewport()->rect().intersects(grid.visualRect(index)))
            continue;
        const int state = index.data(FileBrowser::ThumbnailStateRole).toInt();
        if (state != FileBrowser::Full && state != FileBrowser::Failed)
            return false;
    }
    return true;
}

// "name: state" for every row, in the order shown.
void describe(QTextStream& out, const char* title, const QAbstractItemModel& shown)
{
    static const char* const states[] = {"none",    "empty", "preview pending", "full pending",
                                         "preview", "full",  "failed",          "outdated"};
    out << title << ": " << shown.rowCount() << " rows\n";
    for (int row = 0; row < shown.rowCount(); ++row) {
        const QModelIndex index = shown.index(row, 0);
        const int state = index.data(FileBrowser::ThumbnailStateRole).toInt();
        out << "  " << index.data(FileBrowser::FileNameRole).toString()
            << index.data(FileBrowser::FormatLabelRole).toString() << ": "
            << states[state >= 0 && state < 8 ? state : 0];
        const QString error = index.data(FileBrowser::LoadErrorRole).toString();
        if (!error.isEmpty())
            out << " (" << error << ")";
        out << "\n";
    }
}

} // namespace

int main(int argc, char* argv[])
{
    if (!QOV_ztnv7::ProcessStart::prepare("file_browser_demo"))
        return 1;
    QApplication app(argc, argv);
    QTextStream out(stdout);
    Options options;
    QString error;
    if (!parse(app.arguments(), options, error)) {
        QTextStream(stderr) << "file_browser_demo: " << error << "\n"
                            << "usage: file_browser_demo folder [--select NAME] [--sort ORDER] [--rename NAME] "
                               "[--recent [FILE...]] [--screenshot out.png]\n";
        return 3;
    }
    QString tried;
    const QString dataDir = QovTools::engineDataFolder(&tried);
    if (dataDir.isEmpty()) {
        QTextStream(stderr) << "file_browser_demo: no engine data in " << tried << "\n";
        return 2;
    }
    // The user's own settings and thumbnail cache stay out: a data folder of our own.
    QTemporaryDir userData;
    QOV_ztnv7::CStorageLocation::setDataDirectory(userData.path());
    QOV_ztnv7::CSettings().setValue(FileBrowserSettingsKeys::kCacheLocation, userData.filePath("DiskCache"));
    if (!QovTools::startEngine(dataDir)) {
        out << "The correction engine did not start\n";
        return 2;
    }

    int status = 0;
    {
        QWidget window;
        window.setWindowTitle(QStringLiteral("file_browser_demo"));
        // The program's own style sheets, so the grids look as they do in the browser.
        QOV_ztnv7::setCustomStyleSheet(&window, QOV_ztnv7::LoadBaseStyleSheets);
        auto* layout = new QVBoxLayout(&window);
        auto* folderView = new CFileBrowserView(&window);
        layout->addWidget(new QLabel(QDir::toNativeSeparators(QDir(options.folder).absolutePath()), &window));
        layout->addWidget(folderView, 2);
        CRecentFilesView* recentView = nullptr;
        if (options.showRecent) {
            recentView = new CRecentFilesView(&window);
            layout->addWidget(new QLabel(QObject::tr("Recent images"), &window));
            layout->addWidget(recentView, 1);
        }
        window.resize(1000, options.showRecent ? 800 : 560);
        window.show();
        folderView->setColumnsCount(5);
        if (recentView)
            recentView->setColumnsCount(6);

        QElapsedTimer clock;
        clock.start();
        bool scanned = false;
        QObject::connect(folderView, &CFileBrowserView::dirScanFinished, &window, [&scanned] { scanned = true; });
        folderView->setDirectory(options.folder);
        if (recentView)
            recentView->setRecentFiles(options.recent);
        while (clock.elapsed() < 60000 && !scanned)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (!options.select.isEmpty()) {
            const QModelIndex chosen = folderView->indexOfFile(QFileInfo(QDir(options.folder), options.select));
            folderView->setCurrentIndex(chosen);
            out << (chosen.isValid() ? "Selected " : "Not found: ") << options.select << "\n";
        }
        if (options.sortOrder != 0)
            folderView->setSortOrder(options.sortOrder);
        if (options.screenshot.isEmpty())
            return app.exec();

        const auto settled = [&] { return isSettled(*folderView) && (!recentView || isSettled(*recentView)); };
        while (clock.elapsed() < 60000 && !settled())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        const bool done = settled();
        if (!options.rename.isEmpty()) {
            const QModelIndex renamed = folderView->indexOfFile(QFileInfo(QDir(options.folder), options.rename));
            if (renamed.isValid())
                folderView->edit(renamed);
            out << (renamed.isValid() ? "Renaming " : "Not found: ") << options.rename << "\n";
        }
        // A last moment for the grids to paint what arrived.
        QElapsedTimer paint;
        paint.start();
        while (paint.elapsed() < 300)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        out << (done ? "Every cell on screen settled" : "Cells still loading") << " after " << clock.elapsed()
            << " ms\n";
        describe(out, "Folder", *folderView->model());
        if (recentView)
            describe(out, "Recent", *recentView->model());
        const QPixmap shot = window.grab();
        const bool saved = shot.save(options.screenshot);
        if (saved)
            out << "Saved " << options.screenshot << " (" << shot.width() << " x " << shot.height() << ")\n";
        status = done && saved ? 0 : 1;
    }
    CeUtils::releaseQovEngine();
    return status;
}
