// image_views_demo: opens a photo in the document engine and shows it in the
// preview views as the main window wires them: single view, split compare or
// side by side, fitted or at a zoom, sharp regions requested 100 ms after the
// last zoom or scroll change. With --screenshot it waits for the sharp region,
// saves the window and quits. A tool for looking; it never judges the picture.
//
//   image_views_demo photo [--view single|split|side] [--zoom fit|<percent>]
//                    [--preset <catalogue id>] [--size <w>x<h>] [--screenshot out.png]
//
// Exit codes: 0 shown (and saved), 1 screenshot not saved, 2 nothing to show, 3 bad arguments.

#include "previewHarness.h"
#include "engineStart.h"
#include "toolPaths.h"

#include <storageLocation/processStart.h>
#include <previewViews/SplittedPicture.h>
#include <processEngine/ProcessEngine.h>
#include <storageLocation/storageLocation.h>
#include <utilsWidgets/appSetup/sharedUtils.h>
#include <vqPresets/presetUtils.h>
#include <vqZoomController/ZoomController.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

namespace {
// Shows one photo in the preview harness, for looking at or for a window picture taken once the
// sharp region is in. The view name is turned into a harness page, with -1 for an unknown name,
// and all values are checked before the correction engine starts. Page, zoom and size are set on
// the harness before the photo is opened, and the preset goes in with the open call. The
// screenshot path follows two engine signals in turn, first the preview and then the sharp region.
// Process engine and window live in an inner block, so both are gone before the correction engine
// is released.
int pageOf(const QString& view)
{
    if (view == QLatin1String("split")) {
        return CPreviewHarness::PageSplit;
    }
    if (view == QLatin1String("side")) {
        return CPreviewHarness::PageSideBySide;
    }
    return view == QLatin1String("single") ? CPreviewHarness::PageSingle : -1;
}

} // namespace

int main(int argc, char** argv)
{
    if (!QOV_ztnv7::ProcessStart::prepare("image_views_demo"))
        return 1;
    QApplication app(argc, argv);
    QTextStream out(stdout);
    // The program's fonts, for the captions and panel texts.
    QOV_ztnv7::addApplicationFonts();
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The preview views on a photo, through the document engine."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("photo"), QStringLiteral("The photo to open."));
    // The view, zoom and size options have defaults, so their values can be read without asking
    // whether they were given. The preset and screenshot options have none and are tested with
    // isSet().
    const QCommandLineOption viewOption(QStringLiteral("view"), QStringLiteral("single, split or side."),
                                        QStringLiteral("view"), QStringLiteral("single"));
    const QCommandLineOption zoomOption(QStringLiteral("zoom"), QStringLiteral("fit or a percentage."),
                                        QStringLiteral("zoom"), QStringLiteral("fit"));
    const QCommandLineOption presetOption(
        QStringLiteral("preset"), QStringLiteral("A catalogue preset for the after picture."), QStringLiteral("id"));
    const QCommandLineOption sizeOption(QStringLiteral("size"), QStringLiteral("Window size WxH."),
                                        QStringLiteral("size"), QStringLiteral("1280x800"));
    const QCommandLineOption shotOption(
        QStringLiteral("screenshot"), QStringLiteral("Save the window once sharp, then quit."), QStringLiteral("file"));
    parser.addOptions({viewOption, zoomOption, presetOption, sizeOption, shotOption});
    // Ends the program itself on --help or an unknown option, so the check below only deals with
    // the values and the number of photos.
    parser.process(app);

    const QStringList positional = parser.positionalArguments();
    const int page = pageOf(parser.value(viewOption));
    // "1280x800" splits into two parts; "1280" or "1x2x3" does not and is refused below.
    const QStringList size = parser.value(sizeOption).split(QLatin1Char('x'));
    // Tells a percentage from "fit": "150" gives true and 150, "fit" gives false and a zoom of 0
    // that is never used. "150%" is neither and counts as a bad argument.
    bool zoomIsNumber = false;
    const double zoom = parser.value(zoomOption).toDouble(&zoomIsNumber);
    if (positional.size() != 1 || page < 0 || size.size() != 2
        || (!zoomIsNumber && parser.value(zoomOption) != QLatin1String("fit"))) {
        err << "image_views_demo: bad arguments (see --help)\n";
        return 3;
    }

    QString tried;
    const QString dataDir = QovTools::engineDataFolder(&tried);
    if (dataDir.isEmpty()) {
        err << "image_views_demo: no engine data in " << tried << "\n";
        return 2;
    }
    // An empty data folder keeps the user's own presets and settings out. It is declared outside
    // the inner block, so it is removed only after the engine and the window are gone.
    QTemporaryDir userData;
    QOV_ztnv7::CStorageLocation::setDataDirectory(userData.path());
    if (!QovTools::startEngine(dataDir)) {
        err << "image_views_demo: the correction engine did not start\n";
        return 2;
    }
    CPresetUtils::installPresetLibraryLookup();
    // Stays empty without --preset, and the photo then opens with no look parameters.
    Qov::Dictionary preset;
    if (parser.isSet(presetOption)) {
        preset = CPresetUtils::presetLibrary().dictionaryForPreset(parser.value(presetOption));
        // An empty dictionary is taken to mean an unknown id. The correction engine is already
        // running here, so this early return has to release it.
        if (preset.IsEmpty()) {
            err << "image_views_demo: the catalogue has no preset \"" << parser.value(presetOption) << "\"\n";
            CeUtils::releaseQovEngine();
            return 2;
        }
    }

    int status = 0;
    {
        CProcessEngine engine;
        engine.resetBeforeOpen();
        // Declared after the engine it refers to, so it is destroyed first.
        CPreviewHarness window(engine);
        window.resize(size.at(0).toInt(), size.at(1).toInt());
        window.setPage(page);
        // With "fit" no zoom is requested and the harness keeps the state it starts with.
        if (zoomIsNumber) {
            window.setRequestedZoom(zoom);
        }
        window.show();

        // Both spies are connected before the photo is opened, so signals sent during the opening
        // are recorded too.
        QSignalSpy rendered(&engine, &CProcessEngine::loResImagesRendered);
        QSignalSpy sharp(&engine, &CProcessEngine::hiResAfterImageProcessed);
        QElapsedTimer timer;
        timer.start();
        QString error;
        if (!engine.openFile(positional.first(), false, preset, &error)) {
            err << "image_views_demo: cannot open " << positional.first() << ": " << error << "\n";
            status = 2;
        } else {
            out << "Opened " << positional.first() << " (" << engine.getOriginalImageSize().width() << " x "
                << engine.getOriginalImageSize().height() << ")\n";
            if (!parser.isSet(shotOption)) {
                status = app.exec();
            } else {
                // wait() runs an event loop for up to a minute. A timeout here or below is only
                // reported: the window is saved all the same, and the exit status depends on the
                // saving alone.
                if (!rendered.wait(60000)) {
                    out << "No preview arrived\n";
                }
                out << "Preview after " << timer.elapsed() << " ms, zoom " << CZoomController::instance().currentZoom()
                    << " %\n";
                // wait() reacts only to a signal that arrives after it is called. The sharp region
                // may have come while the preview was awaited, so the recorded signals are looked
                // at first; without that the program could sit out the full minute.
                if (sharp.isEmpty() && !sharp.wait(60000)) {
                    out << "No sharp region arrived\n";
                }
                // Let the views paint what arrived, past the split view's 300 ms.
                QTest::qWait(CSplittedPicture::kShowViewsDelayMs + 100);
                out << "Sharp region after " << timer.elapsed() << " ms\n";
                const QString file = parser.value(shotOption);
                // grab() paints the window's widgets into a pixmap instead of reading the screen,
                // so other windows lying over it do not show. The file name's extension selects
                // the image format.
                status = window.grab().save(file) ? 0 : 1;
                out << (status == 0 ? "Saved " : "Could not save ") << file << "\n";
            }
        }
        // Reached on each path through the block, since a failed open only sets the status.
        // Processing is cancelled while both objects exist; the closing brace then destroys the
        // window and after it the engine.
        engine.cancelImageProcessing();
        engine.waitUntilProcessingIsActive();
    }
    CeUtils::releaseQovEngine();
    return status;
}
