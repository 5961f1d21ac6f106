// film_preset_render: opens a photograph (a camera raw by default) in the
// document engine, applies a film preset of the catalogue as the starting
// after parameters, waits for the previews and saves the rendered image as a
// JPEG. Headless (offscreen). A tool for looking at what a film preset does
// to a real photo; it prints what it did and never judges the picture.
//
//   film_preset_render [photo] [preset id] [output.jpg]

#include <correctionEngine/CEEngine.h>
#include <processEngine/ProcessEngine.h>
#include <vqPresets/presetUtils.h>

#include <Qov/FileFormat.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);

    const QStringList args = app.arguments();
    const QString photo = args.size() > 1 ? args.at(1) : QStringLiteral(QOV_DEFAULT_RAW);
    const QString presetId = args.size() > 2 ? args.at(2) : QStringLiteral("KodakTriX400");
    const QString output =
        args.size() > 3 ? args.at(3)
                        : QDir::current().filePath(QFileInfo(photo).completeBaseName() + "_" + presetId + ".jpg");

    const QString dataDir = QStringLiteral(QOV_ENGINE_DATA_DIR);
    CeUtils::EngineResourcePaths paths;
    paths.grainData = dataDir + "/lsn.gpa";
    paths.texturesPack = dataDir + "/Resources/Textures.lua";
    paths.defectsPack = dataDir + "/Resources/Defects.lua";
    paths.framesPack = dataDir + "/Resources/Frames.lua";
    paths.featureToggles = dataDir + "/HN7.lua";
    if (!CeUtils::initializeQovEngine(paths)) {
        out << "The correction engine did not start\n";
        return 2;
    }

    CPresetUtils::installPresetLibraryLookup();
    const Qov::Dictionary preset = CPresetUtils::presetLibrary().dictionaryForPreset(presetId);
    if (preset.IsEmpty()) {
        out << "No preset " << presetId << " in the catalogue\n";
        return 2;
    }
    out << "Preset " << presetId << ": " << preset.Count() << " parameters\n";

    int status = 0;
    {
        CProcessEngine engine;
        engine.resetBeforeOpen();
        QSignalSpy rendered(&engine, &CProcessEngine::loResImagesRendered);
        QElapsedTimer timer;
        timer.start();
        QString error;
        if (!engine.openFile(photo, false, preset, &error)) {
            out << "Cannot open " << photo << ": " << error << "\n";
            return 2;
        }
        out << "Opened " << photo << " (" << engine.getOriginalImageSize().width() << " x "
            << engine.getOriginalImageSize().height() << ") in " << timer.elapsed() << " ms\n";
        if (!rendered.wait(60000))
            out << "No preview arrived\n";
        engine.waitUntilProcessingIsActive();
        out << "Previews: " << rendered.count() << ", processed size " << engine.getSizeOfProcessedAfterImage().width()
            << " x " << engine.getSizeOfProcessedAfterImage().height() << "\n";

        timer.restart();
        const bool saved = engine.saveOpenedFileSync(output, 92, false, false, Qov::kFileFormatJPEG, false);
        out << (saved ? "Saved " : "Could not save ") << output << " in " << timer.elapsed() << " ms\n";
        status = saved ? 0 : 1;
    }
    CeUtils::releaseQovEngine();
    return status;
}
