// file_browser_demo folder [--recent FILE...] [--screenshot out.png]
//
// Shows the folder's images through the browser's folder model, sorting
// proxy and thumbnail delegate in a list view, and with --recent the given
// files through the recent-images model below it. With --screenshot it waits
// until every row shows its thumbnail or the placeholder (at most a minute),
// saves the window and quits: 0 when every row got there, 1 otherwise. It
// prints what it did and never judges the picture.

#include "engineStart.h"
#include "toolPaths.h"

#include <fileBrowser/FileBrowserDelegate.h>
#include <fileBrowser/FileBrowserModel.h>
#include <fileBrowser/FileBrowserProxyModel.h>
#include <fileBrowser/FileBrowserTypes.h>
#include <fileBrowser/RecentFilesModel.h>

#include <correctionEngine/CEEngine.h>
#include <keys/settingsKeys.h>
#include <storageLocation/storageLocation.h>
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
    QStringList recent;
    QString screenshot;
};

bool parse(const QStringList& args, Options& options, QString& error)
{
    bool inRecent = false;
    for (int i = 1; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        if (arg == QLatin1String("--recent")) {
            inRecent = true;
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

QListView* makeList(QWidget* parent, QAbstractItemModel* model)
{
    auto* view = new QListView(parent);
    view->setViewMode(QListView::IconMode);
    view->setResizeMode(QListView::Adjust);
    view->setMovement(QListView::Static);
    view->setUniformItemSizes(true);
    view->setSpacing(4);
    view->setItemDelegate(new FileBrowserDelegate(view));
    view->setModel(model);
    return view;
}

// Every shown row has its full thumbnail or the placeholder.
bool isSettled(const QAbstractItemModel& shown)
{
    for (int row = 0; row < shown.rowCount(); ++row) {
        const int state = shown.index(row, 0).data(FileBrowser::ThumbnailStateRole).toInt();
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
    QApplication app(argc, argv);
    QTextStream out(stdout);
    Options options;
    QString error;
    if (!parse(app.arguments(), options, error)) {
        QTextStream(stderr) << "file_browser_demo: " << error << "\n"
                            << "usage: file_browser_demo folder [--recent FILE...] [--screenshot out.png]\n";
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
        auto* layout = new QVBoxLayout(&window);
        CFileBrowserModel folderModel;
        CFileBrowserProxyModel folderProxy;
        folderProxy.setSourceModel(&folderModel);
        folderProxy.setDynamicSortFilter(true);
        folderProxy.sort(0, Qt::AscendingOrder);
        layout->addWidget(new QLabel(QDir::toNativeSeparators(QDir(options.folder).absolutePath()), &window));
        layout->addWidget(makeList(&window, &folderProxy), 2);

        CRecentFilesModel recentModel;
        CFileBrowserProxyModel recentProxy;
        if (!options.recent.isEmpty()) {
            recentProxy.setSourceModel(&recentModel);
            layout->addWidget(new QLabel(QObject::tr("Recent images"), &window));
            layout->addWidget(makeList(&window, &recentProxy), 1);
        }
        QObject::connect(&folderModel, &CFileBrowserModelBase::renameRefused, &window,
                         [&out](const QString& text) { out << "Rename refused: " << text << "\n"; });
        window.resize(1000, options.recent.isEmpty() ? 560 : 800);
        window.show();

        QElapsedTimer clock;
        clock.start();
        folderModel.setDirectory(options.folder);
        recentModel.setFiles(options.recent);
        if (options.screenshot.isEmpty())
            return app.exec();

        const auto settled = [&] {
            return folderModel.isScanFinished() && isSettled(folderProxy)
                   && (options.recent.isEmpty() || isSettled(recentProxy));
        };
        while (clock.elapsed() < 60000 && !settled())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        const bool done = settled();
        // A last moment for the view to paint what arrived.
        QElapsedTimer paint;
        paint.start();
        while (paint.elapsed() < 300)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        out << (done ? "Every row settled" : "Rows still loading") << " after " << clock.elapsed() << " ms\n";
        describe(out, "Folder", folderProxy);
        if (!options.recent.isEmpty())
            describe(out, "Recent", recentProxy);
        const QPixmap shot = window.grab();
        const bool saved = shot.save(options.screenshot);
        if (saved)
            out << "Saved " << options.screenshot << " (" << shot.width() << " x " << shot.height() << ")\n";
        status = done && saved ? 0 : 1;
    }
    CeUtils::releaseQovEngine();
    return status;
}
