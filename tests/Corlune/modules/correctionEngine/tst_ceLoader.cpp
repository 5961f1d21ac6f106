/*
 * Exercises image loading in CeUtils with photos from the test data folder and small generated
 * JPEGs, while a fake runtime stands in for the engine. A typical test calls the loader, then
 * compares the returned image, the user text, the reported format, the log lines and the
 * parameters that reached the fake. The engine is restarted over a new fake before each data row,
 * so engine questions are counted from zero. The temporary folder and the log capture last for the
 * whole run, and processability dictionaries may outlive a single test, so checks on how often
 * they are made must allow for earlier tests.
 */
#include <logCapture.h>
#include <qovTestSupport.h>
#include "fakeEngineRuntime.h"

#include <correctionEngine/CEEngine.h>
#include <correctionEngine/CEImageUtils.h>
#include <correctionEngine/CELoader.h>
#include <correctionEngine/CEutils.h>
#include <keys/correctionEngineKeys.h>
#include <correctionEngine/commonTexts.h>

#include <Qov/FileFormat.h>
#include <Qov/Image.h>
#include <Qov/ImageLoading.h>

#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <thread>
#include <vector>

using CeUtils::LoadImageParams;

namespace {

// Lets a unique_ptr own an image that is given back through Release() instead of delete. The
// loader returns a raw pointer, so a successful load whose result is not wrapped in ImageRef would
// leak.
struct CImageRelease
{
    void operator()(Qov::Image* image) const
    {
        if (image)
            image->Release();
    }
};
using ImageRef = std::unique_ptr<Qov::Image, CImageRelease>;

QString photo(const char* name)
{
    return QovTest::testDataDir() + QStringLiteral("/photos/") + QLatin1String(name);
}

// A plain JPEG of the given size without EXIF.
bool writeJpeg(const QString& path, int width, int height)
{
    // No pixel values are set, because the tests that load these files look at size, format and
    // error text, not at picture content.
    const Qov::PixelData pixels(Qov::kSampleTypeUInt8, Qov::kSampleLayoutRGB, width, height);
    const ImageRef image(Qov::CreateImageFromPixelData(pixels));
    Qov::ImageStatus status;
    // A null image ends the expression before SaveDeduceFormat is reached. The status is dropped,
    // so a caller learns that writing failed but not why.
    return image && image->SaveDeduceFormat(path.toStdString(), Qov::Dictionary(), status);
}

// The engine's own start sequence over a fake engine, with the shipped toggles.
bool startFakeEngine(const std::shared_ptr<CFakeEngineRuntime>& runtime, const QString& togglesFolder)
{
    // The order matters: the running engine is released first, then the runtime is exchanged, and
    // only then is the engine started, so that the start picks up the new fake.
    CeUtils::releaseQovEngine();
    CeUtils::setCorrectionEngineRuntime(runtime);
    QFile toggles(togglesFolder + QStringLiteral("/HN7.lua"));
    // The file is written on the first call for a folder and reused afterwards, since exists()
    // ends the condition early. write() returns the number of bytes, 14 here, or -1 on failure, so
    // a result of 0 or less counts as failed.
    if (!toggles.exists() && (!toggles.open(QIODevice::WriteOnly) || toggles.write("settings = {}\n") <= 0))
        return false;
    // Closing flushes the buffered text, which has to be on disk before the engine is given the
    // path. When the file already existed it was never opened, and close() then does nothing.
    toggles.close();
    CeUtils::EngineResourcePaths paths;
    paths.featureToggles = toggles.fileName();
    return CeUtils::initializeQovEngine(paths);
}

} // namespace

// Qt runs initTestCase once, then init before every data row, or once for a test without rows. A
// test may therefore change m_runtime or release the engine without restoring anything, but files
// it leaves in m_dir stay visible to later tests.
class CCeLoaderTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        m_log.start();
        QVERIFY(m_dir.isValid());
        // The three sizes lie around the limit of 32 pixels: one is too narrow by a pixel, one too
        // low by a pixel, and one is exactly at the limit on both sides.
        QVERIFY(writeJpeg(m_dir.filePath(QStringLiteral("31x40.jpg")), 31, 40));
        QVERIFY(writeJpeg(m_dir.filePath(QStringLiteral("40x31.jpg")), 40, 31));
        QVERIFY(writeJpeg(m_dir.filePath(QStringLiteral("32x32.jpg")), 32, 32));
    }

    void init()
    {
        // A new fake starts with an empty askedParameters and default settings, so neither counts
        // nor a changed outputSize carry over from the previous row.
        m_runtime = std::make_shared<CFakeEngineRuntime>();
        QVERIFY(startFakeEngine(m_runtime, m_dir.path()));
        // Takes the lines written during the engine start out of the way, so that later counts see
        // just what the test itself causes.
        m_log.newLines();
    }

    void cleanupTestCase()
    {
        // The engine is released while its runtime is still set; the runtime is dropped
        // afterwards.
        CeUtils::releaseQovEngine();
        CeUtils::setCorrectionEngineRuntime(nullptr);
    }

    // Crosses five photos with load types 0 to 5, which gives 30 rows with names such as
    // "flower_rgb16_small.tif type 3".
    void loadsEachPhotoWithEachLoadType_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("loadType");
        QTest::addColumn<int>("fileFormat");
        QTest::addColumn<QSize>("size");

        struct Photo
        {
            const char* name;
            int format;
            QSize size;
        };
        const Photo photos[] = {
            {"canon_eos_6d_adobergb_small.jpg", Qov::kFileFormatJPEG, QSize(497, 331)},
            {"canon_powershot_a85_orient8.jpg", Qov::kFileFormatJPEG, QSize(1704, 2272)},
            {"olympus_c7070wz_rgb8.tif", Qov::kFileFormatTIFF, QSize(640, 480)},
            {"flower_rgb16_small.tif", Qov::kFileFormatTIFF, QSize(73, 43)},
            {"canon_eos_6d_linear.dng", Qov::kFileFormatDNG, QSize(1224, 816)},
        };
        for (const Photo& entry : photos)
            for (int loadType = 0; loadType <= 5; ++loadType)
                QTest::addRow("%s type %d", entry.name, loadType)
                    << photo(entry.name) << loadType << entry.format << entry.size;
    }

    // Every test photo loads with every load type; only the full loads ask the engine, only info loads lack pixels.
    void loadsEachPhotoWithEachLoadType()
    {
        QFETCH(QString, path);
        QFETCH(int, loadType);
        QFETCH(int, fileFormat);
        QFETCH(QSize, size);

        // The preset values prove that a successful load writes both outputs: the old text must be
        // cleared and -7 must be replaced by the real format.
        QString errorText = QStringLiteral("stale");
        int format = -7;
        LoadImageParams params;
        params.errorText = &errorText;
        params.fileFormat = &format;
        params.logFailure = true;
        const ImageRef image(CeUtils::loadQovImage(path, loadType, params));
        QVERIFY(image);
        QVERIFY(errorText.isEmpty());
        QCOMPARE(format, fileFormat);
        QCOMPARE(image->HasPixels(), loadType >= CeUtils::LoadSmall);
        const Qov::Size recorded = CeUtils::imageSize(image.get());
        QCOMPARE(QSize(recorded.Width(), recorded.Height()), size);
        // A full load asks the engine exactly once, the lighter loads not at all. The count is
        // compared before isProcessable runs, so whatever that call does cannot affect it.
        QCOMPARE(int(m_runtime->askedParameters.size()), loadType >= CeUtils::LoadFull ? 1 : 0);
        QVERIFY(CeUtils::isProcessable(image.get()));
    }

    void checksMinimalSize_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("loadType");
        QTest::addColumn<bool>("loads");

        for (int loadType = 0; loadType <= 5; ++loadType) {
            // Types 0 and 1 skip the size check and load even a 31-pixel side; types 2 to 5 refuse
            // it. For example, "31x40 type 1" loads and "31x40 type 2" does not.
            QTest::addRow("31x40 type %d", loadType) << "31x40.jpg" << loadType << (loadType <= 1);
            QTest::addRow("40x31 type %d", loadType) << "40x31.jpg" << loadType << (loadType <= 1);
            QTest::addRow("32x32 type %d", loadType) << "32x32.jpg" << loadType << true;
        }
    }

    // An image below 32 pixels on a side is refused by every checked load with the too-small text, its format still
    // reported.
    void checksMinimalSize()
    {
        QFETCH(QString, file);
        QFETCH(int, loadType);
        QFETCH(bool, loads);

        QString errorText;
        int format = -1;
        LoadImageParams params;
        params.errorText = &errorText;
        params.fileFormat = &format;
        const ImageRef image(CeUtils::loadQovImage(m_dir.filePath(file), loadType, params));
        QCOMPARE(bool(image), loads);
        QCOMPARE(errorText, loads ? QString() : commonTexts().imageTooSmall);
        // The format starts at -1, so finding JPEG here after a refusal shows that it is stored
        // before the size check rejects the image.
        QCOMPARE(format, int(Qov::kFileFormatJPEG));
        if (loadType >= CeUtils::LoadFull && !loads)
            QCOMPARE(int(m_runtime->askedParameters.size()), 0); // the size check comes first
    }

    void refusesWhatTheLoaderCannotRead_data()
    {
        QTest::addColumn<QString>("file");       // in the test folder; empty: an empty path
        // Null and empty differ here: QByteArray() means that no file is made, while
        // QByteArray("") makes a file of zero bytes. Replacing one with the other would swap the
        // "missing" and "zero bytes" cases.
        QTest::addColumn<QByteArray>("content"); // null: the file is not written
        QTest::addColumn<int>("readFailedLines");
        QTest::addColumn<QString>("expected");

        const CommonTexts& texts = commonTexts();
        // An empty path is refused without a "read failed" line; the other rows expect one line
        // per load.
        QTest::newRow("empty path") << QString() << QByteArray() << 0 << texts.unsupportedFileType;
        QTest::newRow("missing") << "missing.jpg" << QByteArray() << 1 << texts.fileNotFound;
        QTest::newRow("zero bytes") << "empty.jpg" << QByteArray("") << 1 << texts.emptyFile;
        QTest::newRow("not an image") << "notes.jpg" << QByteArray("just some text\n") << 1
                                      << texts.unsupportedFileType;
        // The length 10 is given because the data holds a zero byte: six escaped bytes and four
        // letters. Without it the array would end before that zero, after four bytes.
        QTest::newRow("truncated jpeg") << "cut.jpg" << QByteArray("\xff\xd8\xff\xe0\x00\x10JFIF", 10) << 1
                                        << texts.damagedFile;
    }

    // A file the loader refuses gives the text of the loader's reason, leaves the format alone and logs the reason
    // once.
    void refusesWhatTheLoaderCannotRead()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(int, readFailedLines);
        QFETCH(QString, expected);

        const QString path = file.isEmpty() ? QString() : m_dir.filePath(file);
        if (!content.isNull()) {
            // The inner scope closes the file, and so flushes it, before the first load reads it.
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(content);
        }
        for (int loadType = 0; loadType <= 5; ++loadType) {
            QString errorText;
            // 42 is a marker that must survive, in contrast to the too-small case, where the
            // format is reported despite the refusal.
            int format = 42;
            LoadImageParams params;
            params.errorText = &errorText;
            params.fileFormat = &format;
            params.logFailure = true;
            QVERIFY(!CeUtils::loadQovImage(path, loadType, params));
            QCOMPARE(errorText, expected);
            QCOMPARE(format, 42);
            // The count covers lines added since the previous look at the log, so the same number
            // is expected in each of the six rounds instead of a growing total.
            QCOMPARE(m_log.countNew(QStringLiteral("Error: [%1] read failed: ").arg(path)), readFailedLines);
        }
    }

    void failureTexts_data()
    {
        // The text depends on the status code and, for kImageStatusUnsupported, on the format as
        // well: TIFF gives the file type text, while raw and DNG give the camera text. A format of
        // -1 is used where no format was recognized.
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("fileFormat");
        QTest::addColumn<QString>("expected");
        const CommonTexts& texts = commonTexts();
        QTest::newRow("missing") << int(Qov::kImageStatusFileNotFound) << -1 << texts.fileNotFound;
        QTest::newRow("empty") << int(Qov::kImageStatusEmptyFile) << -1 << texts.emptyFile;
        QTest::newRow("not an image") << int(Qov::kImageStatusUnknownFormat) << -1 << texts.unsupportedFileType;
        QTest::newRow("damaged jpeg") << int(Qov::kImageStatusCorrupt) << int(Qov::kFileFormatJPEG)
                                      << texts.damagedFile;
        QTest::newRow("damaged raw") << int(Qov::kImageStatusCorrupt) << int(Qov::kFileFormatRaw) << texts.damagedFile;
        QTest::newRow("too large") << int(Qov::kImageStatusTooLarge) << int(Qov::kFileFormatTIFF)
                                   << texts.imageTooLarge;
        QTest::newRow("float tiff") << int(Qov::kImageStatusUnsupported) << int(Qov::kFileFormatTIFF)
                                    << texts.unsupportedFileType;
        QTest::newRow("raw of an unknown camera")
            << int(Qov::kImageStatusUnsupported) << int(Qov::kFileFormatRaw) << texts.unsupportedCamera;
        QTest::newRow("dng of an unknown camera")
            << int(Qov::kImageStatusUnsupported) << int(Qov::kFileFormatDNG) << texts.unsupportedCamera;
        QTest::newRow("blacklisted body")
            << int(Qov::kImageStatusBlacklisted) << int(Qov::kFileFormatRaw) << texts.unsupportedCamera;
        QTest::newRow("empty path") << int(Qov::kImageStatusInvalidArgument) << -1 << texts.unsupportedFileType;
    }

    // Each reason of the loader has the text that fits it.
    void failureTexts()
    {
        QFETCH(int, code);
        QFETCH(int, fileFormat);
        QFETCH(QString, expected);
        Qov::ImageStatus status;
        // The status is filled by hand, so reasons that no test photo produces, such as a
        // blacklisted body, can be checked without a matching file.
        status.Set(Qov::ImageStatusCode(code), "reason");
        QCOMPARE(CeUtils::loadFailureText(status, fileFormat), expected);
        // Guards against a match between two empty strings, which would pass the comparison above
        // while the user saw no message.
        QVERIFY(!expected.isEmpty());
    }

    // A load type outside 0 to 6 loads nothing and is logged.
    void refusesUnknownLoadTypes()
    {
        // Covers a negative value, the first value above the range and one far beyond it.
        for (const int loadType : {-1, 7, 1000}) {
            QString errorText;
            int format = 42;
            LoadImageParams params;
            params.errorText = &errorText;
            params.fileFormat = &format;
            QVERIFY(!CeUtils::loadQovImage(photo("canon_eos_6d_adobergb_small.jpg"), loadType, params));
            QCOMPARE(errorText, commonTexts().unsupportedFileType);
            QCOMPARE(format, 42);
            QCOMPARE(m_log.countNew(QStringLiteral("Unknown load type %1").arg(loadType)), 1);
        }
        // Both checks must accept a null image and answer false, so a caller can pass on the
        // result of a failed load.
        QVERIFY(!CeUtils::hasMinimalSize(nullptr));
        QVERIFY(!CeUtils::isProcessable(nullptr));
    }

    void refusesWhatTheEngineCannotRender_data()
    {
        QTest::addColumn<bool>("targetMade");
        QTest::addColumn<QSize>("outputSize");
        QTest::addColumn<bool>("processable");

        // The size of 100 x 100 would be large enough, so the refusal in this row can come only
        // from the missing target.
        QTest::newRow("no target") << false << QSize(100, 100) << false;
        QTest::newRow("31 wide") << true << QSize(31, 100) << false;
        QTest::newRow("empty") << true << QSize(0, 0) << false;
        QTest::newRow("32 x 32") << true << QSize(32, 32) << true;
    }

    // A full load is refused with the camera text when the engine cannot make a target of at least 32 x 32.
    void refusesWhatTheEngineCannotRender()
    {
        QFETCH(bool, targetMade);
        QFETCH(QSize, outputSize);
        QFETCH(bool, processable);

        // The fake is adjusted after init has started the engine, so these values have to take
        // effect at the time of the load.
        m_runtime->targetMade = targetMade;
        m_runtime->outputSize = Qov::Size(outputSize.width(), outputSize.height());
        for (const int loadType : {3, 4, 5}) {
            QString errorText;
            LoadImageParams params;
            params.errorText = &errorText;
            const ImageRef image(CeUtils::loadQovImage(photo("canon_eos_6d_adobergb_small.jpg"), loadType, params));
            QCOMPARE(bool(image), processable);
            QCOMPARE(errorText, processable ? QString() : commonTexts().unsupportedCamera);
        }
        // The small load checks only the size.
        const ImageRef small(CeUtils::loadQovImage(photo("canon_eos_6d_adobergb_small.jpg"), 2, {}));
        QVERIFY(small);
    }

    // Images of one kind share one processability dictionary, built once: {CropAuto: true} made ready for that kind.
    void buildsProcessabilityParametersOncePerKind()
    {
        const CeUtils::ImageKind notRaw{};
        // The address is kept as well as the content, because the test later checks that the same
        // object is handed out, not just an equal one.
        const Qov::Dictionary* first = &CeUtils::processabilityParameters(notRaw);
        // An earlier test may or may not have caused this dictionary to be made, so a possible log
        // line from the call above is discarded before counting.
        m_log.newLines();
        for (const char* name : {"canon_eos_6d_adobergb_small.jpg", "olympus_c7070wz_rgb8.tif"}) {
            // An info load asks the engine nothing, so the questions counted below come from
            // canBeProcessed alone: two images with two calls each make four.
            const ImageRef image(CeUtils::loadQovImage(photo(name), CeUtils::LoadInfo, {}));
            QVERIFY(CeUtils::canBeProcessed(image.get()));
            QVERIFY(CeUtils::canBeProcessed(image.get()));
        }
        QCOMPARE(&CeUtils::processabilityParameters(notRaw), first);
        QCOMPARE(m_log.countNew(QStringLiteral("Processability parameters made")), 0);

        // The expected dictionary is built here from the seed, independently of the shared one, so
        // a wrong but consistently reused dictionary would still be noticed.
        Qov::Dictionary seed;
        seed.SetValueForKey(CorrectionEngineKeys::kCropAuto.stdString(), Qov::Value(true));
        const Qov::Dictionary expected =
            CeUtils::enableVQCorrections(seed, notRaw, CeUtils::ImageFlags::kAutoNoiseAllowed, ImageOrientation(1));
        QVERIFY(*first == expected);
        QCOMPARE(int(m_runtime->askedParameters.size()), 4);
        for (const Qov::Dictionary& asked : m_runtime->askedParameters)
            QVERIFY(asked == expected);

        // A raw image is another kind, with optical corrections allowed as well.
        const ImageRef raw(CeUtils::loadQovImage(photo("canon_eos_6d_linear.dng"), CeUtils::LoadInfo, {}));
        const CeUtils::ImageKind rawKind = CeUtils::readRawInfo(raw.get());
        QVERIFY(rawKind.isRaw);
        QVERIFY(CeUtils::canBeProcessed(raw.get()));
        QVERIFY(CeUtils::canBeProcessed(raw.get()));
        // Either 0 or 1 is right: the full loads of this same DNG in another test may already have
        // had the dictionary made, whereas running this test alone makes it now. Two lines would
        // mean that the second call built it again.
        QVERIFY(m_log.countNew(QStringLiteral("Processability parameters made")) <= 1);
        const Qov::Dictionary rawExpected = CeUtils::enableVQCorrections(
            seed, rawKind, CeUtils::ImageFlags::kOpticsAllowed | CeUtils::ImageFlags::kAutoNoiseAllowed,
            ImageOrientation(1));
        QVERIFY(m_runtime->askedParameters.back() == rawExpected);
        // Makes sure that the raw and non-raw expectations really differ; otherwise the
        // comparisons could not tell whether the kinds are kept apart.
        QVERIFY(!(rawExpected == expected));
    }

    // Threads asking at once for a kind not seen before share one dictionary, made once.
    void buildsProcessabilityParametersOnceAcrossThreads()
    {
        // The exact count of one at the end holds only if nothing in this process has asked for
        // this kind before, so other tests must not use the same combination.
        const CeUtils::ImageKind makerKind2{true, true, true};
        m_log.newLines();
        // The vector has its full size before the threads start, so each thread writes its own
        // element and no lock or reallocation is involved. The index is captured by value because
        // the loop variable changes while the threads run.
        std::vector<const Qov::Dictionary*> seen(8, nullptr);
        std::vector<std::thread> threads;
        for (size_t index = 0; index < seen.size(); ++index)
            threads.emplace_back(
                [&seen, index, &makerKind2] { seen[index] = &CeUtils::processabilityParameters(makerKind2); });
        // Joining comes before any check, since a failing QCOMPARE returns from the function and
        // destroying a thread that is still joinable would end the program. It also makes the
        // written pointers visible to this thread.
        for (std::thread& thread : threads)
            thread.join();
        for (const Qov::Dictionary* dictionary : seen)
            QCOMPARE(dictionary, seen.front());
        QCOMPARE(m_log.countNew(QStringLiteral("Processability parameters made")), 1);
    }

    // Before the engine has started the support test answers false and logs instead of throwing; so does the render check.
    void refusesBeforeEngineStart()
    {
        // Undoes the start made by init; the fake runtime stays set, so the test can show that it
        // is not asked.
        CeUtils::releaseQovEngine();
        const QString jpeg = photo("canon_eos_6d_adobergb_small.jpg");
        QVERIFY(!CeUtils::isSupportedForLoading(jpeg, 1));
        QCOMPARE(m_log.countNew(QStringLiteral("Engine must be initialized to get supported images info")), 1);

        // Reading the image information works without an engine, which supplies a valid image for
        // the render check below.
        const ImageRef info(CeUtils::loadQovImage(jpeg, CeUtils::LoadInfo, {}));
        QVERIFY(info);
        QVERIFY(!CeUtils::canBeProcessed(info.get()));
        QString errorText;
        LoadImageParams params;
        params.errorText = &errorText;
        QVERIFY(!CeUtils::loadQovImage(jpeg, CeUtils::LoadFull, params));
        QCOMPARE(errorText, commonTexts().unsupportedCamera);
        // The refusals above happened without a question to the runtime.
        QCOMPARE(int(m_runtime->askedParameters.size()), 0);
    }

    void supportTest_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("logFlag");
        QTest::addColumn<bool>("supported");
        QTest::addColumn<int>("readFailedLines");

        QTest::newRow("jpeg") << photo("canon_eos_6d_adobergb_small.jpg") << 1 << true << 0;
        QTest::newRow("tiff") << photo("olympus_c7070wz_rgb8.tif") << 1 << true << 0;
        QTest::newRow("dng") << photo("canon_eos_6d_linear.dng") << 1 << true << 0;
        // The same unreadable file appears with the flag set and cleared, so the two rows differ
        // only in whether the reason is logged.
        QTest::newRow("readme, logged") << QovTest::testDataDir() + QStringLiteral("/README.md") << 1 << false << 1;
        QTest::newRow("readme, quiet") << QovTest::testDataDir() + QStringLiteral("/README.md") << 0 << false << 0;
        QTest::newRow("missing") << QStringLiteral("/nonexistent/a.jpg") << 1 << false << 1;
    }

    // A started engine answers the support test from the file's content, logging a refusal's reason only when asked.
    void supportTest()
    {
        QFETCH(QString, path);
        QFETCH(int, logFlag);
        QFETCH(bool, supported);
        QFETCH(int, readFailedLines);

        QCOMPARE(CeUtils::isSupportedForLoading(path, logFlag), supported);
        // The new lines are fetched once and kept, because both checks below need them and a
        // second fetch would not return them again.
        const QStringList lines = m_log.newLines();
        QCOMPARE(lines.filter(QStringLiteral("Error: [%1] read failed: ").arg(path)).size(), readFailedLines);
        // A supported file must leave no log line of any kind; if it does, the lines are shown in
        // the failure message.
        if (supported)
            QVERIFY2(lines.isEmpty(), qPrintable(lines.join(QLatin1Char('\n'))));
    }

    void probesFiles_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("fileFormat");
        QTest::addColumn<QString>("errorText");

        // An empty path gives -1 without a text, unlike loadQovImage, which reports an unsupported
        // file type for it.
        QTest::newRow("empty path") << QString() << -1 << QString();
        // The formats are plain numbers here, so the rows also pin the numeric values that callers
        // of the probe receive.
        QTest::newRow("jpeg") << photo("canon_powershot_a85_orient8.jpg") << 0 << QString();
        QTest::newRow("16-bit tiff") << photo("flower_rgb16_small.tif") << 1 << QString();
        QTest::newRow("dng") << photo("canon_eos_6d_linear.dng") << 3 << QString();
        QTest::newRow("31x40") << m_dir.filePath(QStringLiteral("31x40.jpg")) << -1 << commonTexts().imageTooSmall;
        // The loader's text is kept, not replaced by the size text.
        QTest::newRow("missing") << m_dir.filePath(QStringLiteral("gone.jpg")) << -1 << commonTexts().fileNotFound;
    }

    // The probe gives the format of a loadable image of at least 32 x 32 pixels, else -1 with a user text.
    void probesFiles()
    {
        QFETCH(QString, path);
        QFETCH(int, fileFormat);
        QFETCH(QString, errorText);

        QString error;
        QCOMPARE(CeUtils::probeImageFile(path, &error), fileFormat);
        QCOMPARE(error, errorText);
        // The text output is optional: passing null must not change the returned format.
        QCOMPARE(CeUtils::probeImageFile(path, nullptr), fileFormat);
    }

    // The file format comes from the content of a readable file and from the suffix of a missing one.
    void tellsFileFormat()
    {
        // JPEG content under a .tif name separates the two sources of the answer: deciding by
        // suffix would give TIFF here.
        const QString disguised = m_dir.filePath(QStringLiteral("jpeg.tif"));
        QVERIFY(QFile::copy(photo("canon_eos_6d_adobergb_small.jpg"), disguised));
        int format = 99;
        QVERIFY(CeUtils::imageFileFormat(disguised, format));
        QCOMPARE(format, int(Qov::kFileFormatJPEG));
        // The result is false because the file does not exist, yet the format is still set. The
        // variable held JPEG from the call above, so finding TIFF proves that it was overwritten
        // from the suffix.
        QVERIFY(!CeUtils::imageFileFormat(m_dir.filePath(QStringLiteral("out.tiff")), format));
        QCOMPARE(format, int(Qov::kFileFormatTIFF));
    }

private:
    QovTest::CLogCapture m_log{QStringLiteral("tst_ceLoader")};
    QTemporaryDir m_dir;
    // Shared with CeUtils, so a test can change the fake's answers and read askedParameters while
    // the engine uses the same object.
    std::shared_ptr<CFakeEngineRuntime> m_runtime;
};

// The moc include that follows is needed because a class with Q_OBJECT is defined in a .cpp file;
// without it the meta-object code for the slots would be missing at link time.
QOV_TEST_GUILESS_MAIN(CCeLoaderTest)
#include "tst_ceLoader.moc"
