// Raw -> JPEG q90 through the document engine beside LibRaw's own tool piped into libjpeg-turbo's
// encoder (dcraw_emu -Z - raw | cjpeg -quality 90), both timed as whole processes in the same run,
// the runs of the two paired one after the other so a busy machine slows both alike.
//
//   bench_rawToJpeg [runs] [raw files or folders...]   (default: 5 runs of every raw of the test
//                                                       data, of a Kodak C330 raw made from a test
//                                                       photo and of /usr/share/doc/rawtran/IMG_5952.CR2
//                                                       when installed; a folder gives its raws)
//   bench_rawToJpeg --convert in.raw out.jpg           (one conversion: what the benchmark times; the
//                                                       times its stages end at go to standard error)
//
// The conversion opens the raw in CDocumentEngine with the neutral preset of the catalogue and saves
// it as a JPEG of quality 90, as the program's save does, and as film_preset_render does: the raw
// decodes on a worker thread while the catalogue is read, and the process ends without its
// teardown once the file is in its place. Each raw gets its row with its size and the ratio it is
// held to (1.0 above 1.5 megapixels, 1.2 at or below); after the paired runs one more conversion
// of each raw prints where its whole-process time goes.

#include "benchMedian.h"
#include "processEnd.h"


#include <qovBuildTree.h>

#include <correctionEngine/CEEngine.h>
#include <processEngine/DocumentEngine.h>
#include <storageLocation/storageLocation.h>
#include <vqPresets/presetUtils.h>

#include <Qov/FileFormat.h>
#include <Qov/ImageLoading.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Milliseconds on the clock every process of the machine shares, so a child's marks line up with
// its parent's.
double clockMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The stages' end times, on standard error in one line the budget run reads back.
void printMarks(const std::vector<std::pair<const char*, double>>& marks)
{
    std::string line = "marks";
    for (const auto& [name, ms] : marks)
        line += " " + std::string(name) + "=" + std::to_string(ms);
    std::fprintf(stderr, "%s\n", line.c_str());
}

[[noreturn]] void convert(const QString& raw, const QString& jpeg, double mainMs, double appMs)
{
    std::vector<std::pair<const char*, double>> marks{{"main", mainMs}, {"app", appMs}};
    QTemporaryDir userData;
    QOV_ztnv7::CStorageLocation::setDataDirectory(userData.path());
    QFile toggles(userData.filePath(QStringLiteral("HN7.lua")));
    if (!toggles.open(QIODevice::WriteOnly) || toggles.write("settings = {}\n") <= 0)
        QovTools::endWithoutTeardown(2, &userData);
    toggles.close();
    CeUtils::EngineResourcePaths paths;
    paths.featureToggles = toggles.fileName();
    if (!CeUtils::initializeQovEngine(paths))
        QovTools::endWithoutTeardown(2, &userData);
    marks.emplace_back("engine", clockMs());
    CDocumentEngine engine;
    engine.resetBeforeSaving();
    engine.prefetchFile(raw);
    CPresetUtils::installPresetLibraryLookup();
    const Qov::Dictionary neutral = CPresetUtils::presetLibrary().dictionaryForPreset(QStringLiteral("noCorrection"));
    marks.emplace_back("catalogue", clockMs());
    QString error;
    if (!engine.openFileForSaving(raw, neutral, &error)) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(raw), qPrintable(error));
        QovTools::endWithoutTeardown(2, &userData);
    }
    marks.emplace_back("decode", clockMs());
    const bool saved = engine.saveOpenedFileSync(jpeg, 90, false, false, Qov::kFileFormatJPEG, false);
    marks.emplace_back("save", clockMs());
    printMarks(marks);
    QovTools::endWithoutTeardown(saved ? 0 : 1, &userData);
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

// The "name=ms" marks of a conversion's standard error.
std::map<std::string, double> readMarks(const std::string& path)
{
    std::ifstream file(path);
    std::string line;
    std::map<std::string, double> marks;
    while (std::getline(file, line)) {
        if (line.rfind("marks ", 0) != 0)
            continue;
        std::istringstream words(line.substr(6));
        std::string word;
        while (words >> word) {
            const size_t equals = word.find('=');
            if (equals != std::string::npos)
                marks[word.substr(0, equals)] = std::atof(word.c_str() + equals + 1);
        }
    }
    return marks;
}

// One more conversion whose stages are timed from the fork to the parent's wait: start-up to
// main (libraries, their relocations and static initialisers), the application object, the engine,
// the catalogue (beside the decode), the rest of the decode, the render and encode, and the exit.
void printBudget(const std::string& convertCommand, const std::string& marksPath)
{
    const double start = clockMs();
    if (runMs(convertCommand + " >/dev/null 2>" + marksPath) < 0)
        return;
    const double end = clockMs();
    std::map<std::string, double> m = readMarks(marksPath);
    const char* order[] = {"main", "app", "engine", "catalogue", "decode", "save"};
    for (const char* name : order) {
        if (!m.count(name))
            return;
    }
    std::printf("    budget ms: start-up %.0f, application %.0f, engine %.0f, catalogue %.0f (decode running), "
                "decode %.0f, render+encode %.0f, exit %.0f\n",
                m["main"] - start, m["app"] - m["main"], m["engine"] - m["app"], m["catalogue"] - m["engine"],
                m["decode"] - m["catalogue"], m["save"] - m["decode"], end - m["save"]);
}

// Megapixels of a raw as the framework reads its size; 0 when it cannot.
double megapixels(const QString& raw)
{
    Qov::ImageStatus status;
    Qov::Image* image = Qov::LoadInfoImage(raw.toStdString(), Qov::Dictionary(), status);
    if (!image)
        return 0;
    const Qov::Size size = image->Size();
    image->Release();
    return double(size.Width()) * double(size.Height()) / 1e6;
}

// The raws of `path`: the file itself, or the raw files of a folder by name.
QStringList rawsIn(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isDir())
        return {path};
    QStringList patterns;
    for (const std::string& extension : Qov::ListExtensionsForLoading({Qov::kLoadingTypeRaw}))
        patterns << QStringLiteral("*.") + QString::fromStdString(extension);
    QStringList raws;
    const QDir folder(path);
    for (const QString& name : folder.entryList(patterns, QDir::Files, QDir::Name | QDir::IgnoreCase))
        raws << folder.filePath(name);
    return raws;
}

} // namespace

int main(int argc, char** argv)
{
    const double mainMs = clockMs();
    // As film_preset_render: a save renders no preview, so no GUI application.
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args.at(1) == QLatin1String("--convert"))
        convert(args.at(2), args.at(3), mainMs, clockMs());

    int runs = 5;
    QStringList raws;
    for (int i = 1; i < args.size(); ++i) {
        bool number = false;
        const int value = args.at(i).toInt(&number);
        if (number && value > 0)
            runs = value;
        else
            raws << rawsIn(args.at(i));
    }
    QTemporaryDir out;
    if (raws.isEmpty()) {
        raws << rawsIn(QovBuildTree::qPath(QOV_BENCH_DATA_DIR) + QStringLiteral("/photos"));
        // A Kodak C330 raw (rows of luma and chroma, no white balance recorded), made from a test
        // photo when the benchmark was built.
        const QString kodak = QovBuildTree::qPath(QOV_BENCH_KODAK_RAW);
        if (QFileInfo::exists(kodak))
            raws << kodak;
        if (QFileInfo::exists(QStringLiteral("/usr/share/doc/rawtran/IMG_5952.CR2")))
            raws << QStringLiteral("/usr/share/doc/rawtran/IMG_5952.CR2");
    }
    const std::string self = quoted(QCoreApplication::applicationFilePath());
    std::printf("%-28s %6s %10s %18s %7s %7s   (median of %d paired runs, whole processes)\n", "raw -> JPEG q90",
                "MP", "ours ms", "dcraw_emu|cjpeg ms", "ratio", "held to", runs);
    for (const QString& raw : raws) {
        const std::string in = quoted(raw);
        // A new file each time, as an export writes it (synced to the disk, as every save is): the
        // last one is removed before the clock starts, since removing it is not the save's work.
        const QString oursPath = out.filePath(QStringLiteral("ours.jpg"));
        const std::string oursJpeg = quoted(oursPath);
        const std::string convert = "exec " + self + " --convert " + in + " " + oursJpeg;
        const std::string ours = convert + " >/dev/null 2>&1";
        const std::string peer = "dcraw_emu -Z - " + in + " 2>/dev/null | cjpeg -quality 90 > "
                                 + quoted(out.filePath(QStringLiteral("peer.jpg")));
        std::vector<double> oursMs, peerMs;
        for (int run = 0; run < runs; ++run) {
            QFile::remove(oursPath);
            oursMs.push_back(runMs(ours));
            peerMs.push_back(runMs(peer));
        }
        const double a = QovBench::median(oursMs);
        const double b = QovBench::median(peerMs);
        const double mp = megapixels(raw);
        const double heldTo = mp > 1.5 ? 1.0 : 1.2;
        if (a < 0 || b < 0) {
            std::printf("%-28s %6.1f failed (ours %.0f, peer %.0f; is libraw-bin / libjpeg-turbo-progs installed?)\n",
                        qPrintable(QFileInfo(raw).fileName()), mp, a, b);
            continue;
        }
        std::printf("%-28s %6.1f %10.0f %18.0f %7.2f %7.1f\n", qPrintable(QFileInfo(raw).fileName()), mp, a, b, a / b,
                    heldTo);
        QFile::remove(oursPath);
        printBudget(convert, out.filePath(QStringLiteral("marks.txt")).toStdString());
    }
    return 0;
}
