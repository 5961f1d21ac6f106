// time_machine_pictures: renders the time machine's event pictures. For each
// line "<picture name>\t<test photo>\t<film>" of the list it opens the test
// photo in the document engine with the film preset of the catalogue, saves
// the result as <out dir>/<picture name> and a thumbnail beside it
// ("<name>-thumb.jpg", 160 pixels wide). Headless (offscreen).
//
//   time_machine_pictures <list> <photo dir> <engine data dir> <out dir>
//
// Exit codes: 0 all written, 1 a picture could not be made, 2 no engine, 3 bad arguments.

#include "engineStart.h"

#include <correctionEngine/CEEngine.h>
#include <processEngine/DocumentEngine.h>
#include <storageLocation/storageLocation.h>
#include <vqPresets/presetUtils.h>

#include <Qov/FileFormat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

constexpr int kThumbnailWidth = 160;
constexpr int kJpegQuality = 88;

bool renderOne(const QString& photo, const QString& film, const QString& output, QTextStream& err)
{
    const Qov::Dictionary preset = CPresetUtils::presetLibrary().dictionaryForPreset(film);
    if (preset.IsEmpty()) {
        err << "time_machine_pictures: the catalogue has no preset \"" << film << "\"\n";
        return false;
    }
    CDocumentEngine engine;
    engine.resetBeforeOpen();
    QString error;
    if (!engine.openFileForSaving(photo, preset, &error)) {
        err << "time_machine_pictures: cannot open " << photo << ": " << error << "\n";
        return false;
    }
    if (!engine.saveOpenedFileSync(output, kJpegQuality, false, false, Qov::kFileFormatJPEG, false)) {
        err << "time_machine_pictures: cannot save " << output << "\n";
        return false;
    }
    const QImage picture(output);
    const QString thumbnail =
        QFileInfo(output).dir().filePath(QFileInfo(output).completeBaseName() + QStringLiteral("-thumb.jpg"));
    if (picture.isNull()
        || !picture.scaledToWidth(kThumbnailWidth, Qt::SmoothTransformation).save(thumbnail, "JPG", kJpegQuality)) {
        err << "time_machine_pictures: cannot write the thumbnail " << thumbnail << "\n";
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 5) {
        err << "usage: time_machine_pictures <list> <photo dir> <engine data dir> <out dir>\n";
        return 3;
    }
    QFile list(args.at(1));
    if (!list.open(QIODevice::ReadOnly | QIODevice::Text)) {
        err << "time_machine_pictures: cannot read " << args.at(1) << "\n";
        return 3;
    }
    const QDir photos(args.at(2));
    const QDir out(args.at(4));
    if (!out.mkpath(QStringLiteral("."))) {
        err << "time_machine_pictures: cannot create " << out.path() << "\n";
        return 1;
    }
    // User presets must not take part, and the preset library needs a data folder: an empty one of our own.
    QTemporaryDir userData;
    QOV_ztnv7::CStorageLocation::setDataDirectory(userData.path());
    if (!QovTools::startEngine(args.at(3))) {
        err << "time_machine_pictures: the correction engine did not start with " << args.at(3) << "\n";
        return 2;
    }
    CPresetUtils::installPresetLibraryLookup();
    int status = 0;
    QTextStream lines(&list);
    while (!lines.atEnd()) {
        const QStringList fields = lines.readLine().split(QLatin1Char('\t'));
        if (fields.size() != 3)
            continue;
        if (!renderOne(photos.filePath(fields.at(1)), fields.at(2), out.filePath(fields.at(0)), err))
            status = 1;
    }
    CeUtils::releaseQovEngine();
    return status;
}
