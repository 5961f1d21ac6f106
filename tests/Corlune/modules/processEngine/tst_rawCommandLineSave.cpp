// The command-line render of a camera raw (film_preset_render) reads the photo beside the
// catalogue and ends without the process teardown: the file it writes is, byte for byte, the one
// the document engine saves of the same raw and preset in a process that opens the photo plainly
// and goes on running; a run that cannot render still says why, with its exit code; and the tool,
// having no windows, loads neither Qt Widgets nor Qt Network. The benchmarks' film look end to end
// turns a photo its EXIF turns or mirrors as the program's save does.

#include "../../../modules/lrPresetScribe/rawProcess.h"

#include <imageComparison.h>
#include <loadedLibraries.h>
#include <orientationFixture.h>
#include <qovBuildTree.h>

#include <qovTestSupport.h>
#include <testFiles.h>

#include <correctionEngine/CEEngine.h>
#include <processEngine/ProcessEngine.h>
#include <storageLocation/storageLocation.h>
#include <vqPresets/presetUtils.h>

#include <Qov/FileFormat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QList>
#include <QTemporaryDir>

namespace {

// A film look with grain, so the saved file depends on the grain identity of the photo too.
const QString kPreset = QStringLiteral("KodakTriX400");
constexpr int kQuality = 90; // the tool's

QStringList rawPhotos()
{
    const QDir photos(QovTest::testDataDir() + QStringLiteral("/photos"));
    QStringList raws;
    for (const QString& name : photos.entryList({QStringLiteral("*.crw"), QStringLiteral("*.dng")}, QDir::Files))
        raws << photos.filePath(name);
    return raws;
}

// A program's run with standard error joined to its output.
QovTest::SRawRun runProgram(const std::string& program, const QStringList& arguments)
{
    QByteArray command = "exec '" + QByteArray::fromStdString(program) + "'";
    for (const QString& argument : arguments)
        command += " '" + QFile::encodeName(argument) + "'";
    return QovTest::runRaw(QByteArrayLiteral("/bin/sh"), {QByteArrayLiteral("-c"), command + " 2>&1"});
}

// The tool's run.
QovTest::SRawRun runTool(const QStringList& arguments)
{
    return runProgram(QovBuildTree::path(QOV_FILM_PRESET_RENDER), arguments);
}

} // namespace

class CRawCommandLineSaveTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The tool's runs first: child processes are started before the engine's threads exist.
        for (const QString& raw : rawPhotos())
            m_toolRuns.insert(raw, runTool({raw, kPreset, toolOutput(raw)}));
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("user")));
        QOV_ztnv7::CStorageLocation::setDataDirectory(m_dir.filePath(QStringLiteral("user")));
        QVERIFY(CeUtils::initializeQovEngine(CeUtils::engineResourcePathsIn(QovBuildTree::qPath(QOV_ENGINE_DATA_DIR))));
        CPresetUtils::installPresetLibraryLookup();
    }

    void cleanupTestCase() { CeUtils::releaseQovEngine(); }

    void savedFileIsTheEnginesSave_data()
    {
        QTest::addColumn<QString>("raw");
        const QStringList raws = rawPhotos();
        QVERIFY2(!raws.isEmpty(), "the test data hold no camera raw");
        for (const QString& raw : raws)
            QTest::newRow(qPrintable(QFileInfo(raw).fileName())) << raw;
    }

    void savedFileIsTheEnginesSave()
    {
        QFETCH(QString, raw);
        const QovTest::SRawRun run = m_toolRuns.value(raw);
        QVERIFY2(run.exitCode == 0, run.output.constData());
        QVERIFY2(run.output.contains("Saved "), run.output.constData());
        const QByteArray tool = QovTest::readFile(toolOutput(raw));
        QVERIFY(!tool.isEmpty());

        const Qov::Dictionary preset = CPresetUtils::presetLibrary().dictionaryForPreset(kPreset);
        QVERIFY(!preset.IsEmpty());
        const QString saved = m_dir.filePath(QFileInfo(raw).completeBaseName() + QStringLiteral("_engine.jpg"));
        {
            CProcessEngine engine;
            engine.resetBeforeOpen();
            QString error;
            QVERIFY2(engine.openFileForSaving(raw, preset, &error), qPrintable(error));
            QVERIFY(engine.saveOpenedFileSync(saved, kQuality, false, false, Qov::kFileFormatJPEG, false));
        }
        const QByteArray engine = QovTest::readFile(saved);
        QVERIFY2(
            tool == engine,
            qPrintable(QStringLiteral("the tool wrote %1 bytes, the engine %2").arg(tool.size()).arg(engine.size())));
    }

    // What the dynamic loader maps for the tool and for the benchmark that times the same
    // conversion (its list, printed instead of running the program): the program's foundation
    // with the codec layer's library, but neither Qt Gui nor any of the libraries only windows
    // and downloads need.
    void loadsNoWindowLibraries_data()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("film_preset_render") << QString::fromStdString(QovBuildTree::path(QOV_FILM_PRESET_RENDER));
#ifdef QOV_BENCH_RAW_TO_JPEG
        QTest::newRow("bench_rawToJpeg") << QString::fromStdString(QovBuildTree::path(QOV_BENCH_RAW_TO_JPEG));
#endif
    }
    void loadsNoWindowLibraries()
    {
        QFETCH(QString, program);
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
        // ThreadSanitizer's runtime fails its own check when a process with the engine's worker
        // threads starts another; the list is checked in the other builds.
        QSKIP("ThreadSanitizer cannot start a process from this one");
#endif
#endif
        const QByteArray list = QovTest::loaderList(program);
        QVERIFY2(list.contains("libUtilsDllztnv7") && list.contains("libQt6Core"), list.constData());
        QVERIFY2(list.contains("libQovCodecs.so => /"), list.constData());
        const QStringList unneeded =
            QovTest::windowLibrariesIn(list) + QovTest::librariesIn(list, {"libQt6Network"});
        QVERIFY2(unneeded.isEmpty(), qPrintable(unneeded.join(QLatin1Char('\n'))));
    }

    void failedRunSaysWhy_data()
    {
        QTest::addColumn<QString>("photo");
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QByteArray>("reason");
        const QString raw = rawPhotos().value(0);
        QTest::newRow("unknown preset") << raw << QStringLiteral("NoSuchFilm")
                                        << QByteArrayLiteral("the catalogue has no preset \"NoSuchFilm\"");
        QTest::newRow("missing photo") << m_dir.filePath(QStringLiteral("gone.crw")) << kPreset
                                       << QByteArrayLiteral("cannot open");
    }

    void failedRunSaysWhy()
    {
        QFETCH(QString, photo);
        QFETCH(QString, preset);
        QFETCH(QByteArray, reason);
        const QString output = m_dir.filePath(QStringLiteral("failed.jpg"));
        const QovTest::SRawRun run = runTool({photo, preset, output});
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.output.contains(reason), run.output.constData());
        QVERIFY(!QFileInfo::exists(output));
    }

    void filmLookEndToEndTurnsAsTheSave_data()
    {
#ifndef QOV_FILM_LOOK_END_TO_END
        QSKIP("the benchmarks are not built");
#else
        QTest::addColumn<QString>("photo");
        const QString photos = QovTest::testDataDir() + QStringLiteral("/photos/");
        const char* const kOrientations[] = {"upright (1)", "mirrored (2)", "turned half round (3)", "flipped (4)",
                                             "transposed (5)", "turned a quarter (6)", "transversed (7)",
                                             "turned a quarter back (8)"};
        for (int orientation = 1; orientation <= 8; ++orientation)
            QTest::newRow(kOrientations[orientation - 1]) << QovTest::writeOrientedPhoto(
                photos + QStringLiteral("fujifilm_finepix_f40fd.jpg"), m_dir.path(), orientation, QSize(240, 160));
        QTest::newRow("a camera's photo turned a quarter (6)") << photos + QStringLiteral("canon_eos_1000d_orient6.jpg");
        QTest::newRow("a camera's photo turned a quarter back (8)")
            << photos + QStringLiteral("canon_powershot_a85_orient8.jpg");
#endif
    }
    void filmLookEndToEndTurnsAsTheSave()
    {
        // Banded and whole, film_look_end_to_end writes the pixels of the program's save of the
        // same look (film_preset_render --film-look): the photo turned as its EXIF says, stored
        // upright with orientation 1.
#ifdef QOV_FILM_LOOK_END_TO_END
        QFETCH(QString, photo);
        QVERIFY(QFileInfo::exists(photo));
        const QString saved = m_dir.filePath(QStringLiteral("filmLookSaved.jpg"));
        const QovTest::SRawRun save = runTool({QStringLiteral("--film-look"), photo, QStringLiteral("filmLook"), saved});
        QVERIFY2(save.exitCode == 0, save.output.constData());
        const QImage expected(saved);
        QVERIFY(!expected.isNull());
        for (const QStringList& options : {QStringList(), QStringList{QStringLiteral("--whole")}}) {
            const QString written = m_dir.filePath(QStringLiteral("filmLookWritten.jpg"));
            const QovTest::SRawRun run =
                runProgram(QovBuildTree::path(QOV_FILM_LOOK_END_TO_END), options + QStringList{photo, written});
            QVERIFY2(run.exitCode == 0, run.output.constData());
            QImageReader reader(written);
            QCOMPARE(reader.transformation(), QImageIOHandler::TransformationNone);
            const QImage image = reader.read();
            // The pixels, not the colour profile: the save names sRGB, the benchmark writes none.
            QOV_COMPARE_IMAGES(image, expected, 0, 0);
        }
#endif
    }

private:
    QString toolOutput(const QString& raw) const
    {
        return m_dir.filePath(QFileInfo(raw).completeBaseName() + QStringLiteral("_tool.jpg"));
    }

    QTemporaryDir m_dir;
    QHash<QString, QovTest::SRawRun> m_toolRuns;
};

QOV_TEST_MAIN(CRawCommandLineSaveTest)
#include "tst_rawCommandLineSave.moc"
