// Raw -> JPEG q90 through the document engine beside LibRaw's own tool piped into libjpeg-turbo's
// encoder (dcraw_emu -Z - raw | cjpeg -quality 90), both timed as whole processes in the same run,
// the runs of the two paired one after the other so a busy machine slows both alike.
//
//   bench_rawToJpeg [runs] [raw files...]      (default: 5 runs of every raw of the test data and
//                                               of /usr/share/doc/rawtran/IMG_5952.CR2 when installed)
//   bench_rawToJpeg --convert in.raw out.jpg   (one conversion: what the benchmark times; its stages'
//                                               times go to standard error)
//
// The conversion opens the raw in CProcessEngine with the neutral preset of the catalogue and saves
// it as a JPEG of quality 90, as the program's save does.

#include "benchMedian.h"

#include <correctionEngine/CEEngine.h>
#include <processEngine/ProcessEngine.h>
#include <storageLocation/storageLocation.h>
#include <vqPresets/presetUtils.h>

#include <Qov/FileFormat.h>

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

int convert(const QString& raw, const QString& jpeg)
{
    const auto start = std::chrono::steady_clock::now();
    QTemporaryDir userData;
    QOV_ztnv7::CStorageLocation::setDataDirectory(userData.path());
    QFile toggles(userData.filePath(QStringLiteral("HN7.lua")));
    if (!toggles.open(QIODevice::WriteOnly) || toggles.write("settings = {}\n") <= 0)
        return 2;
    toggles.close();
    CeUtils::EngineResourcePaths paths;
    paths.featureToggles = toggles.fileName();
    if (!CeUtils::initializeQovEngine(paths))
        return 2;
    const double engineMs = msSince(start);
    CPresetUtils::installPresetLibraryLookup();
    const Qov::Dictionary neutral = CPresetUtils::presetLibrary().dictionaryForPreset(QStringLiteral("noCorrection"));
    const double catalogueMs = msSince(start);
    int status = 1;
    double openedMs = 0;
    double savedMs = 0;
    {
        CProcessEngine engine;
        engine.resetBeforeOpen();
        QString error;
        if (!engine.openFileForSaving(raw, neutral, &error)) {
            std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(raw), qPrintable(error));
            status = 2;
        } else {
            openedMs = msSince(start);
            if (engine.saveOpenedFileSync(jpeg, 90, false, false, Qov::kFileFormatJPEG, false))
                status = 0;
            savedMs = msSince(start);
        }
    }
    CeUtils::releaseQovEngine();
    if (status == 0)
        std::fprintf(
            stderr, "engine start %.0f ms, catalogue %.0f ms, open (decode) %.0f ms, save %.0f ms, close %.0f ms\n",
            engineMs, catalogueMs - engineMs, openedMs - catalogueMs, savedMs - openedMs, msSince(start) - savedMs);
    return status;
}

// Wall time of one command run by the shell (output to /dev/null), or -1 when it fails.
double runMs(const std::string& command)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ms : -1;
}

std::string quoted(const QString& text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return ("'" + escaped + "'").toStdString();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args.at(1) == QLatin1String("--convert"))
        return convert(args.at(2), args.at(3));

    int runs = 5;
    QStringList raws;
    for (int i = 1; i < args.size(); ++i) {
        bool number = false;
        const int value = args.at(i).toInt(&number);
        if (number && value > 0)
            runs = value;
        else
            raws << args.at(i);
    }
    if (raws.isEmpty()) {
        const QDir photos(QStringLiteral(QOV_BENCH_DATA_DIR "/photos"));
        for (const QString& name : photos.entryList({QStringLiteral("*.crw"), QStringLiteral("*.dng")}, QDir::Files))
            raws << photos.filePath(name);
        if (QFileInfo::exists(QStringLiteral("/usr/share/doc/rawtran/IMG_5952.CR2")))
            raws << QStringLiteral("/usr/share/doc/rawtran/IMG_5952.CR2");
    }
    QTemporaryDir out;
    const std::string self = quoted(QCoreApplication::applicationFilePath());
    std::printf("%-28s %10s %18s %7s   (median of %d paired runs, whole processes)\n", "raw -> JPEG q90", "ours ms",
                "dcraw_emu|cjpeg ms", "ratio", runs);
    for (const QString& raw : raws) {
        const std::string in = quoted(raw);
        // A new file each time, as an export writes it (replacing a picture also syncs it to the disk).
        const std::string oursJpeg = quoted(out.filePath(QStringLiteral("ours.jpg")));
        const std::string ours = "rm -f " + oursJpeg + " && exec " + self + " --convert " + in + " " + oursJpeg
                                 + " >/dev/null 2>&1";
        const std::string peer = "dcraw_emu -Z - " + in + " 2>/dev/null | cjpeg -quality 90 > "
                                 + quoted(out.filePath(QStringLiteral("peer.jpg")));
        std::vector<double> oursMs, peerMs;
        for (int run = 0; run < runs; ++run) {
            oursMs.push_back(runMs(ours));
            peerMs.push_back(runMs(peer));
        }
        const double a = QovBench::median(oursMs);
        const double b = QovBench::median(peerMs);
        if (a < 0 || b < 0) {
            std::printf("%-28s failed (ours %.0f, peer %.0f; is libraw-bin / libjpeg-turbo-progs installed?)\n",
                        qPrintable(QFileInfo(raw).fileName()), a, b);
            continue;
        }
        std::printf("%-28s %10.0f %18.0f %7.2f\n", qPrintable(QFileInfo(raw).fileName()), a, b, a / b);
    }
    return 0;
}
