// Every camera raw of the test data, opened in the document engine with the neutral preset and
// saved, comes out as bright as LibRaw's own default conversion (dcraw_emu -w) of the same file,
// counting a DNG's baseline exposure, and clips no more channels than it.

#include <programSession.h>

#include <qovTestSupport.h>

#include <processEngine/ProcessEngine.h>
#include <vqPresets/presetUtils.h>

#include <Qov/FileFormat.h>
#include <Qov/Image.h>
#include <Qov/ImageLoading.h>
#include <Qov/ImageStatus.h>
#include <Qov/Rect.h>

#include <QDir>
#include <QHash>
#include <QFile>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QSignalSpy>

#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

namespace {

constexpr int kWaitMs = 60000;
// In stops, so a ratio of mean light from about 0.81 to 1.23 passes, since 2 to the power 0.3 is
// about 1.23.
constexpr double kToleranceEv = 0.3;
// A channel at 254 or 255 of 255 counts as clipped.
constexpr double kClipLevel = 254.0 / 255.0;

// Takes a coded value from 0 to 1 and undoes the sRGB curve: a straight line near black, a power
// above it. For example, 254/255 becomes about 0.991.
double srgbToLinear(double v)
{
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

// The weights add up to 1, so white (1, 1, 1) gives 1. The inputs must already be linear; coded
// values would give a wrong mean.
double luminance(double r, double g, double b)
{
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

// Both sides of the comparison are reduced to these figures. They are relative to full scale and
// to the number of values, so a 16-bit PPM and a saved TIFF can be set side by side.
struct CPictureFigures
{
    double meanLuminance = 0; // linear
    double clippedShare = 0;  // of all channel values
    QSize size;
};

// Output of a tool the test cannot do without: fails (never skips) when it is missing.
// Started with posix_spawn and its output taken from files: the thread checker
// cannot follow the clone() that QProcess forks with.
QByteArray runTool(const QString& program, const QStringList& arguments, QString& failure)
{
    // The directory and both files vanish when this object goes out of scope, so the output has to
    // be read into memory before returning.
    QTemporaryDir outputs;
    const QByteArray outPath = QFile::encodeName(outputs.filePath(QStringLiteral("out")));
    const QByteArray errPath = QFile::encodeName(outputs.filePath(QStringLiteral("err")));
    // This vector owns the bytes that argv points into, so it has to stay alive and unchanged
    // until the child has been spawned.
    std::vector<QByteArray> words{program.toLocal8Bit()};
    for (const QString& argument : arguments)
        words.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    // The spawned program finds the end of its arguments by this null pointer.
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Output and error messages go to separate files, so a warning from the tool cannot get mixed
    // into the picture bytes. Standard input is empty, so a tool that reads it meets the end at
    // once instead of waiting.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number itself rather than setting errno, so any value but
    // zero means there is no child to wait for.
    if (spawned != 0) {
        failure = program + QStringLiteral(" cannot be started (install libraw-bin, see tools/setup.sh)");
        return {};
    }
    int status = 0;
    // A signal can interrupt the wait before the child has ended; only that case is tried again.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    QFile out(QFile::decodeName(outPath));
    QFile err(QFile::decodeName(errPath));
    // A child ended by a signal has no exit code, so it takes the "failed" branch along with the
    // non-zero codes other than 127, and the message carries what the tool wrote to standard
    // error.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        // 127: the shell convention for a program that was not found.
        failure = program
                  + (WIFEXITED(status) && WEXITSTATUS(status) == 127
                         ? QStringLiteral(" cannot be started (install libraw-bin, see tools/setup.sh)")
                         : QStringLiteral(" failed: ")
                               + (err.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(err.readAll()) : QString()));
        return {};
    }
    if (!out.open(QIODevice::ReadOnly)) {
        failure = program + QStringLiteral(" wrote no output");
        return {};
    }
    return out.readAll();
}

// LibRaw's default conversion of `path` (camera white balance, automatic brightening), written
// linear and 16-bit so the figures need no decoding of a curve.
bool referenceFigures(const QString& path, CPictureFigures& figures, QString& failure)
{
    // "-Z -" sends the picture to standard output, so what runTool returns is the PPM itself.
    const QByteArray ppm =
        runTool(QStringLiteral("dcraw_emu"),
                {QStringLiteral("-w"), QStringLiteral("-6"), QStringLiteral("-g"), QStringLiteral("1"),
                 QStringLiteral("1"), QStringLiteral("-Z"), QStringLiteral("-"), path},
                failure);
    if (ppm.isEmpty())
        return false;
    // "P6 <width> <height> 65535" and one white-space character, then big-endian samples.
    const QRegularExpression header(QStringLiteral("^P6\\s+(\\d+)\\s+(\\d+)\\s+65535\\s"));
    // Latin-1 maps each byte to one character, so the length of the match is also the byte offset
    // of the first sample. "P6", "4000 3000" and "65535", each followed by a line feed, give 19.
    // The pattern takes a single white-space character at the end because the first sample byte
    // may look like one too.
    const QRegularExpressionMatch match = header.match(QString::fromLatin1(ppm.left(64)));
    if (!match.hasMatch()) {
        failure = QStringLiteral("dcraw_emu wrote no 16-bit PPM");
        return false;
    }
    const int width = match.captured(1).toInt();
    const int height = match.captured(2).toInt();
    const qsizetype start = match.capturedLength(0);
    // Widened before multiplying, so a large picture does not overflow int. 4000 by 3000 gives
    // 36,000,000 values, which need twice as many bytes.
    const qsizetype values = qsizetype(width) * height * 3;
    if (ppm.size() - start < values * 2) {
        failure = QStringLiteral("dcraw_emu's PPM is shorter than its size");
        return false;
    }
    const auto* bytes = reinterpret_cast<const uchar*>(ppm.constData() + start);
    // These samples are linear, so the coded clip level is converted once to about 0.991 and
    // compared directly.
    const double clipLinear = srgbToLinear(kClipLevel);
    double sum = 0;
    qsizetype clipped = 0;
    for (qsizetype i = 0; i < values; i += 3) {
        double rgb[3];
        for (int c = 0; c < 3; ++c) {
            // i counts channel values in steps of one pixel, and each value takes two bytes, high
            // byte first: 0x12 0x34 is 4660, or about 0.071 of full scale.
            const qsizetype at = (i + c) * 2;
            rgb[c] = double((bytes[at] << 8) | bytes[at + 1]) / 65535.0;
            clipped += rgb[c] >= clipLinear ? 1 : 0;
        }
        sum += luminance(rgb[0], rgb[1], rgb[2]);
    }
    figures.size = QSize(width, height);
    figures.meanLuminance = sum / double(values / 3);
    figures.clippedShare = double(clipped) / double(values);
    return true;
}

// The file's baseline exposure in EV as LibRaw reads it (0 when it has none).
double baselineExposure(const QString& path, QString& failure)
{
    // When the tool fails, the text is empty and the result is 0, just as for a file without the
    // entry. Only the failure text tells the two apart, so the caller has to look at it.
    const QByteArray text = runTool(QStringLiteral("raw-identify"), {QStringLiteral("-v"), path}, failure);
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("Baseline exposure:\\s*(-?[0-9.]+)")).match(QString::fromLatin1(text));
    return match.hasMatch() ? match.captured(1).toDouble() : 0.0;
}

// Figures of a saved 8-bit sRGB file, read through the framework as the program reads it.
bool savedFigures(const QString& path, CPictureFigures& figures)
{
    Qov::ImageStatus status;
    Qov::Image* image = Qov::LoadFullImage(path.toStdString(), Qov::Dictionary(), status);
    if (!image)
        return false;
    const int width = image->Width();
    const int height = image->Height();
    // Three 16-bit channels per pixel without padding, which is why the row stride passed below is
    // width times 6 bytes.
    std::vector<uint16_t> pixels(size_t(width) * height * 3);
    const bool read = image->ReadPixels(Qov::Rect(0, 0, width, height), Qov::PixelFormat::RGB16, pixels.data(),
                                        size_t(width) * 6);
    // Released before the result of the read is looked at, so both ways out give the image back.
    image->Release();
    if (!read)
        return false;
    double sum = 0;
    size_t clipped = 0;
    // 254/255 of 65535 is 65278, which is also 254 times 257, the 16-bit form of the 8-bit value
    // 254. Rounding keeps a product that lands just under the whole number from being cut to
    // 65277.
    const uint16_t clipCode = uint16_t(std::lround(kClipLevel * 65535));
    for (size_t i = 0; i < pixels.size(); i += 3) {
        // Each channel is made linear before it is averaged, because the mean of coded values is
        // not the mean of the light.
        sum += luminance(srgbToLinear(pixels[i] / 65535.0), srgbToLinear(pixels[i + 1] / 65535.0),
                         srgbToLinear(pixels[i + 2] / 65535.0));
        clipped += (pixels[i] >= clipCode) + (pixels[i + 1] >= clipCode) + (pixels[i + 2] >= clipCode);
    }
    figures.size = QSize(width, height);
    figures.meanLuminance = sum / (double(width) * height);
    figures.clippedShare = double(clipped) / double(pixels.size());
    return true;
}

} // namespace

// The reference figures are gathered once for all photos and kept by path. Each data row then
// renders one photo in the engine, measures the saved TIFF and compares it with the stored entry.
class CRawBrightnessTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // LibRaw's figures first: the reference tools run as child processes,
        // started before the engine's threads exist (a fork beside running
        // threads is what thread checkers handle worst).
        for (const QString& path : rawPhotos()) {
            // Looking up a new path creates its entry, so a photo whose conversion failed still
            // keeps its reason for the row that reports it.
            CReference& reference = m_references[path];
            reference.found = referenceFigures(path, reference.figures, reference.failure);
            if (reference.found)
                reference.baselineEv = baselineExposure(path, reference.failure);
        }
        QVERIFY(QovTest::CProgramSession::startBareEngine(m_dir.path()));
        CPresetUtils::installPresetLibraryLookup();
    }

    // Each row's CProcessEngine is local to its test function, so it is gone before the shared
    // engine is released here.
    void cleanupTestCase() { CeUtils::releaseQovEngine(); }

    void neutralRenderMatchesLibRaw_data()
    {
        QTest::addColumn<QString>("path");
        const QStringList raws = rawPhotos();
        // An empty list fails here, rather than leaving the comparison with no file to check.
        QVERIFY2(!raws.isEmpty(), "the test data hold no camera raw");
        for (const QString& path : raws)
            QTest::newRow(qPrintable(QFileInfo(path).fileName())) << path;
    }

    void neutralRenderMatchesLibRaw()
    {
        QFETCH(QString, path);
        const CReference& known = m_references[path];
        // Both conditions are needed: a failed baseline reading leaves found true and shows only
        // in the failure text.
        QVERIFY2(known.found && known.failure.isEmpty(), qPrintable(known.failure));
        const CPictureFigures& reference = known.figures;
        const double baselineEv = known.baselineEv;

        const Qov::Dictionary neutral =
            CPresetUtils::presetLibrary().dictionaryForPreset(QStringLiteral("noCorrection"));
        QVERIFY(!neutral.IsEmpty());
        CProcessEngine engine;
        engine.resetBeforeOpen();
        QSignalSpy rendered(&engine, &CProcessEngine::loResImagesRendered);
        QString error;
        QVERIFY2(engine.openFile(path, false, neutral, &error), qPrintable(error));
        // Runs the event loop until the signal arrives, and fails the row if 60 seconds pass
        // without it.
        QVERIFY(rendered.wait(kWaitMs));
        engine.waitUntilProcessingIsActive();
        const QString saved = m_dir.filePath(QFileInfo(path).completeBaseName() + QStringLiteral(".tif"));
        QVERIFY(engine.saveOpenedFileSync(saved, 90, false, true, Qov::kFileFormatTIFF, false));
        CPictureFigures ours;
        QVERIFY(savedFigures(saved, ours));
        // Checked before the brightness, since means over differently cropped areas would not be
        // comparable.
        QCOMPARE(ours.size, reference.size);

        // Doubling the light is 1 EV. A mean of 0.20 against 0.10 with a baseline of 1 EV leaves 0
        // and passes; with a baseline of 0.5 EV it leaves 0.5 and fails.
        const double differenceEv = std::log2(ours.meanLuminance / reference.meanLuminance) - baselineEv;
        const QString figures = QStringLiteral("mean linear luminance %1 against %2 (baseline %3 EV): %4 EV; "
                                               "clipped channels %5 % against %6 %")
                                    .arg(ours.meanLuminance, 0, 'f', 4)
                                    .arg(reference.meanLuminance, 0, 'f', 4)
                                    .arg(baselineEv, 0, 'f', 2)
                                    .arg(differenceEv, 0, 'f', 2)
                                    .arg(ours.clippedShare * 100, 0, 'f', 2)
                                    .arg(reference.clippedShare * 100, 0, 'f', 2);
        // Logged before the checks, so passing rows show their figures too.
        qInfo().noquote() << QFileInfo(path).fileName() << figures;
        QVERIFY2(std::abs(differenceEv) <= kToleranceEv, qPrintable(figures));
        // One-sided, unlike the brightness check: clipping less than the reference is fine, and
        // there is no tolerance for clipping more.
        QVERIFY2(ours.clippedShare <= reference.clippedShare, qPrintable(figures));
    }

private:
    struct CReference
    {
        bool found = false;
        CPictureFigures figures;
        double baselineEv = 0;
        QString failure;
    };

    // Both the gathering of references and the data rows call this, and the path strings it builds
    // are the keys that join them.
    static QStringList rawPhotos()
    {
        QStringList filters;
        // The patterns come from the engine's own list of raw extensions, so the test follows
        // whatever raw formats it declares.
        for (const std::string& extension : Qov::OrderedExtensionsForLoading({Qov::kLoadingTypeRaw}))
            filters << QStringLiteral("*.") + QString::fromStdString(extension);
        const QDir photos(QovTest::testDataDir() + QStringLiteral("/photos"));
        QStringList paths;
        for (const QString& name : photos.entryList(filters, QDir::Files, QDir::Name | QDir::IgnoreCase))
            paths << photos.filePath(name);
        return paths;
    }

    // Holds the engine's data directory and the saved TIFFs, and removes them when the test object
    // is destroyed.
    QTemporaryDir m_dir;
    QHash<QString, CReference> m_references;
};

QOV_TEST_MAIN(CRawBrightnessTest)
#include "tst_rawBrightness.moc"
