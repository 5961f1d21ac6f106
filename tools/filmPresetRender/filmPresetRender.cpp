// film_preset_render: opens a photograph (a camera raw by default) in the
// document engine, applies a film preset of the catalogue as the starting
// after parameters and saves the rendered image as a JPEG. It opens the photo
// only to save it, so no preview is rendered and the save is the one render.
// Headless (no GUI application). A tool for looking at what a film preset does to a
// real photo; it prints what it did and never judges the picture.
//
//   film_preset_render [--film-look] [photo] [preset id] [output.jpg]
//
// --film-look applies the benchmarks' B&W film look (film_look_end_to_end's) in place of a
// catalogue preset, so the program's save and that pipeline can be timed on one look.
//
// The engine data are read beside the program (toolPaths.h). Exit codes: 0 saved, 1 not saved,
// 2 nothing to render (no engine data, unknown preset, unreadable photo), 3 bad arguments.

#include "benchFilmLook.h"
#include "engineStart.h"
#include "processEnd.h"
#include "toolPaths.h"

#include <storageLocation/processStart.h>
#include <qovBuildTree.h>

#include <processEngine/DocumentEngine.h>
#include <storageLocation/storageLocation.h>
#include <vqPresets/presetUtils.h>

#include <Qov/FileFormat.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

// The quality the peers of the benchmarks that run this tool write.
constexpr int kJpegQuality = 90;

} // namespace

int main(int argc, char** argv)
{
    if (!QOV_ztnv7::ProcessStart::prepare("film_preset_render"))
        return 1;
    // A save renders no preview: no platform plug-in, no GUI application.
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);

    QStringList args = app.arguments();
    const bool filmLook = args.removeAll(QStringLiteral("--film-look")) > 0;
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        out << "usage: film_preset_render [--film-look] [photo] [preset id] [output.jpg]\n"
               "Opens the photo (default: a raw of the test data) in the document engine, applies the catalogue\n"
               "preset (default KodakTriX400) and saves the result as a JPEG (default <photo>_<preset>.jpg).\n"
               "--film-look: the benchmarks' B&W film look (film_look_end_to_end's) instead of the preset.\n";
        return 0;
    }
    for (int i = 1; i < args.size(); ++i) {
        if (args.at(i).startsWith(QLatin1Char('-'))) {
            QTextStream(stderr) << "film_preset_render: unknown option " << args.at(i) << " (see --help)\n";
            return 3;
        }
    }
    if (args.size() > 4) {
        QTextStream(stderr) << "film_preset_render: too many arguments (see --help)\n";
        return 3;
    }
    const QString photo = args.size() > 1 ? args.at(1) : QovBuildTree::qPath(QOV_DEFAULT_RAW);
    const QString presetId = args.size() > 2 ? args.at(2) : QStringLiteral("KodakTriX400");
    const QString output =
        args.size() > 3 ? args.at(3)
                        : QDir::current().filePath(QFileInfo(photo).completeBaseName() + "_" + presetId + ".jpg");

    QString tried;
    const QString dataDir = QovTools::engineDataFolder(&tried);
    if (dataDir.isEmpty()) {
        QTextStream(stderr) << "film_preset_render: no engine data (lsn.gpa, FilmLooks.lua) in " << tried << "\n";
        return 2;
    }
    // User presets must not take part, and the preset library needs a data folder: an empty one of our own.
    QTemporaryDir userData;
    QOV_ztnv7::CStorageLocation::setDataDirectory(userData.path());
    if (!QovTools::startEngine(dataDir)) {
        out << "The correction engine did not start\n";
        return 2;
    }

    // The photo is read and decoded on a worker thread while the catalogue is read for the preset.
    CDocumentEngine engine;
    engine.resetBeforeSaving();
    QElapsedTimer timer;
    timer.start();
    engine.prefetchFileForSaving(photo);

    CPresetUtils::installPresetLibraryLookup();
    const Qov::Dictionary preset = filmLook ? QovBench::filmLook()
                                            : CPresetUtils::presetLibrary().dictionaryForPreset(presetId);
    if (preset.IsEmpty()) {
        QTextStream(stderr) << "film_preset_render: the catalogue has no preset \"" << presetId << "\"\n";
        QovTools::endWithoutTeardown(2, &userData);
    }
    out << "Preset " << presetId << ": " << preset.Count() << " parameters\n";

    QString error;
    if (!engine.openFileForSaving(photo, preset, &error)) {
        out.flush();
        QTextStream(stderr) << "film_preset_render: cannot open " << photo << ": " << error << "\n";
        QovTools::endWithoutTeardown(2, &userData);
    }
    out << "Opened " << photo << " (" << engine.originalImageSize().width() << " x "
        << engine.originalImageSize().height() << ") in " << timer.elapsed() << " ms\n";

    timer.restart();
    const bool saved = engine.saveOpenedFileSync(output, kJpegQuality, false, false, Qov::kFileFormatJPEG, false);
    out << (saved ? "Saved " : "Could not save ") << output << " in " << timer.elapsed() << " ms\n";
    out.flush();
    // The saved file is in its place: the engine's teardown would only slow the exit.
    QovTools::endWithoutTeardown(saved ? 0 : 1, &userData);
}
