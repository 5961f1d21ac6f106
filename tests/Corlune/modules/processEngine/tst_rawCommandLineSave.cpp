// The command-line render of a camera raw (film_preset_render) reads the photo beside the
// catalogue and ends without the process teardown: the file it writes is, byte for byte, the one
// the document engine saves of the same raw and preset in a process that opens the photo plainly
// and goes on running; a run that cannot render still says why, with its exit code; and the tool,
// having no windows, loads neither Qt Widgets nor Qt Network.

#include "../../../modules/lrPresetScribe/rawProcess.h"

#include <loadedLibraries.h>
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

// The tool's run with standard error joined to its output.
QovTest::SRawRun runTool(const QStringList& arguments)
{
    QByteArray command = "exec '" + QByteArray::fromStdString(QovBuildTree::path(QOV_FILM_PRESET_RENDER)) + "'";
    for (const QString& argument : arguments)
        command += " '" + QFile::encodeName(argument) + "'";
    return QovTest::runRaw(QByteArrayLiteral("/bin/sh"), {QByteArrayLiteral("-c"), command + " 2>&1"});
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
