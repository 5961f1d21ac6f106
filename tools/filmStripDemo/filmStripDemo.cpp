// film_strip_demo photo [--columns 1|2] [--search text] [--filter-menu] [--apply id] [--screenshot out.png]
//
// Opens the photo in the document engine and shows the film strip beside the
// after preview, the thumbnails rendered on the photo page by page as the
// main window will relay them. A click on a look applies it to the preview.
// With --screenshot it waits for the visible thumbnails, saves the screen and
// quits; it prints what it did and never judges the picture.

#include "engineStart.h"
#include "toolPaths.h"

#include <storageLocation/processStart.h>
#include <FilmStrip/FilmModel.h>
#include <FilmStrip/FilmView.h>
#include <FilmStrip/FilmWidget.h>
#include <FilmStrip/FilmsUniversalFilter.h>
#include <FilmStrip/FilmsUniversalFilterSelection.h>
#include <FilmStrip/filmRoles.h>
#include <linkButtons/vq5LinkButton.h>
#include <vqPresets/presetController.h>
#include <vqPresets/presetUtils.h>

#include <correctionEngine/CEEngine.h>
#include <keys/settingsKeys.h>
#include <processEngine/ProcessEngine.h>
#include <storageLocation/storageLocation.h>
#include <utilsWidgets/appSetup/sharedUtils.h>
#include <undo/UndoController.h>
#include <utilsDll/settings/settings.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QTranslator>

namespace {

// Runs the strip against a live document engine, either by hand or for one screenshot. The command
// line is parsed into a struct before the correction engine starts; a temporary data folder and
// the preset lookup follow. After that, signals carry the work: the first render hands the strip
// its picture, finished thumbnails go from the engine to the strip, and a click on a look replaces
// the engine's after parameters. The screenshot path pumps events itself and counts unfinished
// visible rows to decide when to grab the screen.
struct Options
{
    QString photo;
    int columns = 2;
    QString search;
    bool filterMenu = false;
    QString apply;
    QString screenshot;
};

// Fills options from the arguments after the program name and returns false with a message in
// error if something is off. Parsing goes on after a bad argument, so with several problems the
// last one found is reported.
bool parse(const QStringList& args, Options& options, QString& error)
{
    for (int i = 1; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        // An option that needs a value matches only when another argument follows. A trailing
        // "--search" therefore falls through to the final else and is reported as incomplete. The
        // value is taken as it stands, even if it begins with a dash.
        const bool hasValue = i + 1 < args.size();
        if (arg == QLatin1String("--columns") && hasValue)
            options.columns = args.at(++i).toInt();
        else if (arg == QLatin1String("--search") && hasValue)
            options.search = args.at(++i);
        else if (arg == QLatin1String("--apply") && hasValue)
            options.apply = args.at(++i);
        else if (arg == QLatin1String("--screenshot") && hasValue)
            options.screenshot = args.at(++i);
        else if (arg == QLatin1String("--filter-menu"))
            options.filterMenu = true;
        else if (!arg.startsWith(QLatin1Char('-')) && options.photo.isEmpty())
            options.photo = arg;
        else
            error = QStringLiteral("unknown or incomplete argument ") + arg;
    }
    if (options.photo.isEmpty())
        error = QStringLiteral("no photo given");
    // This also catches text that is no number: toInt() turns "two" into 0, which is neither 1 nor
    // 2.
    if (options.columns != 1 && options.columns != 2)
        error = QStringLiteral("--columns takes 1 or 2");
    return error.isEmpty();
}

// The visible rows whose thumbnail is not a real render yet.
int pendingVisible(const FilmView& view)
{
    // Counted afresh on each call, because scrolling or filtering changes which rows are in view.
    int pending = 0;
    const QAbstractItemModel* model = view.model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        // Header rows carry no film thumbnail to wait for, so they must not hold up the count.
        if (index.data(FilmRoles::kHeaderMarker).isValid())
            continue;
        // visualRect() is in viewport coordinates, so it can be compared with the viewport's own
        // rectangle. A row that is only partly in view counts too.
        if (view.viewport()->rect().intersects(view.visualRect(index)) && index.data(FilmRoles::kNoThumbnail).toBool())
            ++pending;
    }
    return pending;
}

} // namespace

// Returns 3 for bad arguments, 2 when the engine data, the engine or the photo cannot be used, and
// 1 when the process preparation or the saving of the screenshot fails.
int main(int argc, char** argv)
{
    if (!QOV_ztnv7::ProcessStart::prepare("film_strip_demo"))
        return 1;
    QApplication app(argc, argv);
    QTextStream out(stdout);
    Options options;
    QString error;
    if (!parse(app.arguments(), options, error)) {
        QTextStream(stderr) << "film_strip_demo: " << error << "\n"
                            << "usage: film_strip_demo photo [--columns 1|2] [--search text] [--filter-menu] "
                               "[--apply id] [--screenshot out.png]\n";
        return 3;
    }
    QString tried;
    const QString dataDir = QovTools::engineDataFolder(&tried);
    if (dataDir.isEmpty()) {
        QTextStream(stderr) << "film_strip_demo: no engine data in " << tried << "\n";
        return 2;
    }
    // Lives in main's scope because Qt keeps only a pointer to an installed translator. If the
    // file does not load, the texts stay as they are in the source.
    QTranslator english;
    if (english.load(QStringLiteral(":/translations/filmStrip_en.qm")))
        QCoreApplication::installTranslator(&english);

    // The user's own presets and settings stay out: a data folder of our own.
    QTemporaryDir userData;
    QOV_ztnv7::CStorageLocation::setDataDirectory(userData.path());
    // The column count reaches the strip through this setting alone, so it is written after the
    // data folder is redirected and before the strip is created.
    QOV_ztnv7::CSettings().setValue(QLatin1String(MainWindowSettingsKeys::kShowPresetsInTwoColumns),
                                    options.columns == 2);
    if (!QovTools::startEngine(dataDir)) {
        out << "The correction engine did not start\n";
        return 2;
    }
    CPresetUtils::installPresetLibraryLookup();

    int status = 0;
    {
        // Declared before the window, so it is destroyed after it: the widgets and their
        // connections go while the engine still exists.
        CProcessEngine engine;
        engine.resetBeforeOpen();
        CPresetController::instance().setProcessEngine(&engine);
        Singleton<CUndoController>::instance().setProcessEngine(&engine);

        QWidget window;
        window.setWindowTitle(QStringLiteral("film_strip_demo"));
        // The program's own style sheets, so the strip looks as it does in the editor.
        QOV_ztnv7::setCustomStyleSheet(&window, QOV_ztnv7::LoadBaseStyleSheets);
        auto* row = new QHBoxLayout(&window);
        auto* preview = new QLabel(&window);
        preview->setAlignment(Qt::AlignCenter);
        preview->setMinimumSize(640, 600);
        row->addWidget(preview, 1);
        auto* strip = new FilmWidget(&window);
        strip->setFixedWidth(459); // the editor's side panel width
        row->addWidget(strip);
        window.resize(1280, 860);

        QElapsedTimer clock;
        bool firstPreview = true;
        // The lambda holds references to locals of this block. With the window as context object,
        // the connection ends when the window is destroyed.
        QObject::connect(&engine, &CProcessEngine::loResImagesRendered, &window,
                         [&](const QPixmap& before, const QSize&, const QPixmap& after, const QSize&) {
                             // The picture is fitted to the label's size at this moment: 900 x 600
                             // in a 640 x 600 label becomes 640 x 426. Resizing the window does
                             // not rescale it until the next render.
                             if (!after.isNull())
                                 preview->setPixmap(
                                     after.scaled(preview->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
                             // Only the first before picture goes to the strip; renders that
                             // follow a click on a look leave it alone. The cleared flag also
                             // tells the screenshot loop below that a preview has arrived.
                             if (firstPreview && !before.isNull()) {
                                 firstPreview = false;
                                 out << "First preview after " << clock.elapsed() << " ms\n";
                                 strip->resetRotation();
                                 strip->setPreviewImage(before);
                             }
                         });
        QObject::connect(&engine, &CProcessEngine::thumbnailCreated, strip, &FilmWidget::setThumbnailImage);
        // A click applies the look to the preview (the settings panel's part until it exists).
        QObject::connect(strip, &FilmWidget::applyPreset, &engine, [&](const QString& id) {
            bool isColor = true;
            const Qov::Dictionary dictionary = CPresetUtils::presetDictionary(id, &isColor);
            // Clearing first makes a click replace the previous look; otherwise parameters that
            // the new look does not set could remain from the old one.
            engine.clearAfterImageParams(false);
            engine.addCEDictionaryParameters(dictionary);
            out << "Applied " << id << " (" << dictionary.Count() << " parameters)\n";
        });

        // Shown before the photo is opened, so the layout has sized the label by the time the
        // first picture is scaled to it.
        window.show();
        clock.start();
        QString openError;
        if (!engine.openFile(options.photo, false, Qov::Dictionary(), &openError)) {
            QTextStream(stderr) << "film_strip_demo: cannot open " << options.photo << ": " << openError << "\n";
            status = 2;
        } else {
            // The strip is filled only once the photo is open, and before the search text and the
            // look from the command line are applied to it.
            strip->fillFilmModel();
            if (!options.search.isEmpty())
                strip->universalFilter()->searchEdit()->setText(options.search);
            // A look that cannot be selected is only reported; the run goes on and the exit status
            // does not change.
            if (!options.apply.isEmpty() && !strip->selectPreset(options.apply))
                out << "No look " << options.apply << " in the strip\n";
            if (options.screenshot.isEmpty())
                return app.exec();

            // Wait for the visible thumbnails (or give up after a minute), then the shot.
            QElapsedTimer waited;
            waited.start();
            // The 2500 ms are a minimum, so an early count of zero does not end the wait. With
            // everything ready at 1400 ms the loop ends at about 2500, with the last thumbnail at
            // 4000 ms at about 4000, and otherwise at 60000. Events must be processed here, or no
            // render or thumbnail signal queued for this thread would be delivered.
            while (waited.elapsed() < 60000
                   && (firstPreview || pendingVisible(*strip->filmView()) > 0 || waited.elapsed() < 2500))
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            // Giving up is not a failure: the shot is still taken and this line tells which case
            // it was.
            out << "Visible thumbnails " << (pendingVisible(*strip->filmView()) == 0 ? "ready" : "still pending")
                << " after " << clock.elapsed() << " ms; " << strip->universalFilter()->selection()->countText()
                << " rows shown\n";
            if (options.filterMenu) {
                strip->universalFilter()->button(QStringLiteral("filterButton"))->click();
                QElapsedTimer settle;
                // Half a second of event processing gives the menu time to be laid out and painted
                // before the grab.
                settle.start();
                while (settle.elapsed() < 500)
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            }
            // Window id 0 grabs the whole screen the window is on, so a popup menu, which is a
            // top-level window of its own, is in the picture, along with whatever else is showing
            // there.
            const QPixmap shot = window.screen()->grabWindow(0);
            if (shot.save(options.screenshot))
                out << "Saved " << options.screenshot << " (" << shot.width() << " x " << shot.height() << ")\n";
            else
                status = 1;
        }
        // The controller is a singleton that outlives this block, so its pointer is cleared while
        // the engine still exists.
        CPresetController::instance().setProcessEngine(nullptr);
    }
    // Comes after the block, whose end has destroyed the window and then the process engine.
    CeUtils::releaseQovEngine();
    return status;
}
