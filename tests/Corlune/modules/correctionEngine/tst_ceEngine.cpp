/*
 * Drives the start, release and message forwarding of the correction engine against a fake
 * runtime, which counts the initialise and finalise calls and keeps the configuration it was
 * given. The tests read results back from that fake, from the CeUtils state functions, from the
 * camera body black list and from captured log lines. Engine, black list, log levels and settings
 * outlive a single test, so init() resets them in a fixed order before each test or data row. Log
 * checks look at new lines, so a test that cares about one step drops the earlier lines first.
 */
#include <logCapture.h>
#include <qovTestSupport.h>
#include "fakeEngineRuntime.h"

#include <qovBuildTree.h>

#include <correctionEngine/CEEngine.h>
#include <keys/settingsKeys.h>
#include <storageLocation/storageLocation.h>
#include <utilsDll/settings/settings.h>

#include <Qov/CameraBlacklist.h>
#include <Qov/LuaSerializer.h>
#include <Qov/SaveRecord.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using CeUtils::EngineResourcePaths;

namespace {

// Initialised before main() runs, so it must not depend on a QCoreApplication;
// storageNamesProgramFiles() asks for the application's directory inside the test instead.
const QString kProgramDir = QovBuildTree::qPath(QOV_PROGRAM_DIR);

// Shared by the configured paths and by the tests that read or copy the file, so both sides of a
// comparison use the same file.
QString shippedFeatureToggles()
{
    return kProgramDir + QStringLiteral("/HN7.lua");
}

// The resources the build puts beside the program.
EngineResourcePaths installedResources()
{
    // Tests of a failing start take this full set and replace one path, which ties the failure to
    // that path.
    EngineResourcePaths paths;
    paths.grainData = kProgramDir + QStringLiteral("/lsn.gpa");
    paths.defectsPack = kProgramDir + QStringLiteral("/Resources/Defects.lua");
    paths.framesPack = kProgramDir + QStringLiteral("/Resources/Frames.lua");
    paths.texturesPack = kProgramDir + QStringLiteral("/Resources/Textures.lua");
    paths.cameraModulesFolder = kProgramDir + QStringLiteral("/CameraModules");
    paths.featureToggles = shippedFeatureToggles();
    return paths;
}

// True at the first registered body, false when none is registered or the list is empty. It shows
// whether registration ran, not whether it covered the whole list.
bool anyBodyBlacklisted()
{
    for (const uint32_t body : CeUtils::cameraBodyBlacklist())
        if (Qov::IsCameraBodyRawBlacklisted(body))
            return true;
    return false;
}

} // namespace

class CCeEngineTest : public QObject
{
    Q_OBJECT
private slots:
    // Capturing starts once for the whole class, so lines of one test would still be there in the
    // next if init() did not drop them.
    void initTestCase() { m_log.start(); }

    // Qt Test calls this before each test function and again before each data row, so rows do not
    // see each other's engine, counters or settings.
    void init()
    {
        // A test may leave the engine started, and a start on a started engine repeats nothing.
        // The release comes before the runtime is replaced, so the old engine is let go first.
        CeUtils::releaseQovEngine();
        // A new object per test, so call counts, results and the recorded configuration do not
        // carry over.
        m_runtime = std::make_shared<CFakeEngineRuntime>();
        CeUtils::setCorrectionEngineRuntime(m_runtime);
        Qov::ClearCameraBodyBlackList();
        QOV_ztnv7::CSettings settings;
        // Rows of engineMessagesReachLogByLevel() store these two keys; the rows that expect
        // defaults need them absent.
        settings.remove(QString::fromLatin1(ApplicationSettingsKeys::kEngineFileLogLevel));
        settings.remove(QString::fromLatin1(ApplicationSettingsKeys::kEngineConsoleLogLevel));
        CeUtils::setEngineFileLogLevel(Qov::kLogLevelError);
        // One above the error level on purpose: the default rows expect 4 for both levels, so a
        // start that left the console level alone would show.
        CeUtils::setEngineConsoleLogLevel(Qov::kLogLevelError + 1);
        // Comes last, so that lines written by the release and the resets above are not counted by
        // the test.
        m_log.newLines();
    }

    void cleanupTestCase()
    {
        // The last test can leave the engine started, so it is released while its runtime is still
        // set.
        CeUtils::releaseQovEngine();
        CeUtils::setCorrectionEngineRuntime(nullptr);
    }

    // The installed resources and the shipped toggles start the engine with the configured values, once.
    void startsOnceWithInstalledResources()
    {
        // A status other than 0 shows that the engine's own answer is passed on by engineStatus(),
        // and that a start succeeds with 7 as well as with the 0 used in
        // failedEngineStartIsRetried().
        m_runtime->initializeStatus = 7;
        QVERIFY(CeUtils::initializeQovEngine(installedResources()));
        QVERIFY(CeUtils::isQovEngineStarted());
        QCOMPARE(CeUtils::engineStatus(), 7);
        QCOMPARE(m_runtime->initializeCalls, 1);

        // A reference into the fake, not a copy, so it is read before anything starts the engine
        // again.
        const CeUtils::EngineConfiguration& configuration = m_runtime->lastConfiguration;
        QCOMPARE(configuration.mode, 3);
        QCOMPARE(configuration.numericOption, 0);
        // fromStdString() decodes UTF-8, the encoding in which the paths are handed to the engine.
        QCOMPARE(QString::fromStdString(configuration.grainDataPath), installedResources().grainData);
        QCOMPARE(QString::fromStdString(configuration.defectsPackPath), installedResources().defectsPack);
        QCOMPARE(QString::fromStdString(configuration.framesPackPath), installedResources().framesPack);
        QCOMPARE(QString::fromStdString(configuration.texturesPackPath), installedResources().texturesPack);
        QCOMPARE(QString::fromStdString(configuration.cameraModulesPath), installedResources().cameraModulesFolder);

        // The toggles are the shipped file's "settings" table.
        const QByteArray shipped = QovTest::readTextFile(shippedFeatureToggles()).toUtf8();
        Qov::LuaSerializer serializer;
        // The string_view does not own its bytes, so the file content is kept in a named variable
        // for as long as it is read.
        const auto expected = serializer.Read("settings", std::string_view(shipped.constData(), shipped.size()));
        QVERIFY(expected);
        // Without this check two empty dictionaries would pass the comparison below.
        QVERIFY(!configuration.featureToggles.IsEmpty());
        QVERIFY(configuration.featureToggles == expected->AsDictionary());

        // The ids are written out instead of taken from cameraBodyBlacklist(), so dropping one of
        // them from that list fails here.
        for (const uint32_t body : {13015u, 13016u, 13017u, 1103u})
            QVERIFY(Qov::IsCameraBodyRawBlacklisted(body));
        // Saves note their partial files in the data folder, for a later start to clear.
        const QString record = QOV_ztnv7::CStorageLocation::dataLocation(QStringLiteral("PendingSaves"),
                                                                         QOV_ztnv7::CStorageLocation::GetPathOnly);
        QCOMPARE(QString::fromStdString(Qov::GetSaveRecordFolder()), record);
        QVERIFY(QFileInfo(record).isDir());

        // A second start repeats nothing: no engine call, no toggle read, no black-list registration.
        Qov::ClearCameraBodyBlackList();
        m_log.newLines();
        QVERIFY(CeUtils::initializeQovEngine(installedResources()));
        // On a started engine the call without paths succeeds too, and the count below stays at 1
        // for all three calls.
        QVERIFY(CeUtils::initializeQovEngine());
        QCOMPARE(m_runtime->initializeCalls, 1);
        QVERIFY(!anyBodyBlacklisted());
        QCOMPARE(m_log.countNew(QStringLiteral("GOT data from ft")), 0);
    }

    // Resource files that do not exist do not stop the start; their paths reach the engine as UTF-8.
    void startsWithMissingResourceFiles()
    {
        QTemporaryDir dir;
        // The accented letters take two bytes each in UTF-8 (U+00E9 becomes C3 A9), so a path
        // converted to a one-byte encoding would not match.
        const QString folder = dir.path() + QStringLiteral("/Fotos \u00e9t\u00e9");
        QVERIFY(QDir().mkpath(folder));
        EngineResourcePaths paths;
        paths.grainData = folder + QStringLiteral("/lsn.gpa");
        paths.defectsPack = folder + QStringLiteral("/Resources/Defects.lua");
        paths.framesPack = folder + QStringLiteral("/Resources/Frames.lua");
        paths.texturesPack = folder + QStringLiteral("/Resources/Textures.lua");
        paths.cameraModulesFolder = folder + QStringLiteral("/CameraModules");
        paths.featureToggles = folder + QStringLiteral("/HN7.lua");
        // The toggles file is the one resource that has to exist;
        // refusesUnreadableFeatureToggles() shows the start failing without it.
        QVERIFY(QFile::copy(shippedFeatureToggles(), paths.featureToggles));

        QVERIFY(CeUtils::initializeQovEngine(paths));
        QCOMPARE(m_runtime->initializeCalls, 1);
        // Compares raw bytes rather than QStrings, so the encoding itself is checked.
        QCOMPARE(m_runtime->lastConfiguration.grainDataPath, paths.grainData.toUtf8().toStdString());
        QCOMPARE(m_runtime->lastConfiguration.cameraModulesPath, paths.cameraModulesFolder.toUtf8().toStdString());
    }

    void refusesUnreadableFeatureToggles_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("content"); // null: nothing is written
        QTest::addColumn<QString>("message");

        // Two messages tell the causes apart: the file could not be opened, or it was opened but
        // gave no usable "settings" table.
        const QString cannotOpen = QStringLiteral("Feature toggles file cannot be opened: ");
        const QString notRead = QStringLiteral("Feature toggles data not read from : ");
        QTest::newRow("missing") << "HN7.lua" << QByteArray() << cannotOpen;
        QTest::newRow("a folder") << "folder" << QByteArray() << cannotOpen;
        // QByteArray("") is empty but not null, so this row writes a file of zero bytes, while the
        // two rows above write nothing.
        QTest::newRow("empty") << "HN7.lua" << QByteArray("") << notRead;
        QTest::newRow("no settings") << "HN7.lua" << QByteArray("toggles = { A = true }\n") << notRead;
        QTest::newRow("not a table") << "HN7.lua" << QByteArray("settings = 3\n") << notRead;
        QTest::newRow("nil") << "HN7.lua" << QByteArray("settings = nil\n") << notRead;
        // A function call where a table is expected; the row wants the same refusal as for other
        // values that are not a table.
        QTest::newRow("code") << "HN7.lua" << QByteArray("settings = os.execute('true')\n") << notRead;
    }

    // A feature-toggle file without a readable "settings" table fails the start before the engine is asked.
    void refusesUnreadableFeatureToggles()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, content);
        QFETCH(QString, message);

        QTemporaryDir dir;
        EngineResourcePaths paths = installedResources();
        paths.featureToggles = dir.filePath(fileName);
        // The folder is created under the path meant for the file, so the path exists but cannot
        // be opened as a file.
        if (fileName == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(paths.featureToggles));
        // Tests for null, not for empty: isEmpty() here would skip the "empty" row's file and turn
        // that row into a second "missing".
        if (!content.isNull())
            QVERIFY(QovTest::writeFile(paths.featureToggles, content));

        QVERIFY(!CeUtils::initializeQovEngine(paths));
        QVERIFY(!CeUtils::isQovEngineStarted());
        QCOMPARE(m_runtime->initializeCalls, 0);
        // The line must name the path as well as the cause, and appear exactly once.
        QCOMPARE(m_log.countNew(message + paths.featureToggles), 1);
    }

    // An engine that answers "not started" fails the start; a release then does nothing and a new start runs again.
    void failedEngineStartIsRetried()
    {
        m_runtime->initializeStatus = CeUtils::kEngineNotStarted;
        QVERIFY(!CeUtils::initializeQovEngine(installedResources()));
        QVERIFY(!CeUtils::isQovEngineStarted());
        QVERIFY(!CeUtils::startedEngineRuntime());
        // A failed start leaves the black list as init() cleared it; the check at the end shows it
        // filled after the successful start.
        QVERIFY(!anyBodyBlacklisted());
        QCOMPARE(m_log.countNew(QStringLiteral("Qov::Engine was not correctly initialized!")), 1);

        CeUtils::releaseQovEngine();
        // The engine never started, so there is nothing to finalise.
        QCOMPARE(m_runtime->finalizeCalls, 0);

        m_runtime->initializeStatus = 0;
        QVERIFY(CeUtils::initializeQovEngine(installedResources()));
        // The count includes the failed attempt, so 2 means that the retry really asked the engine
        // again.
        QCOMPARE(m_runtime->initializeCalls, 2);
        QVERIFY(anyBodyBlacklisted());
        // Compares the pointers: the started runtime is the very object set in init(), and the
        // same call gave null after the failed start.
        QCOMPARE(CeUtils::startedEngineRuntime().get(), m_runtime.get());
    }

    void releaseStopsEngineAndLogBridge_data()
    {
        QTest::addColumn<bool>("finalizes");
        QTest::newRow("finalized") << true;
        QTest::newRow("finalizing fails") << false;
    }

    // A release finalises once, stops forwarding engine messages and leaves the engine not started, even when finalising fails.
    void releaseStopsEngineAndLogBridge()
    {
        QFETCH(bool, finalizes);
        m_runtime->finalizeResult = finalizes;
        QVERIFY(CeUtils::initializeQovEngine(installedResources()));
        // Proves that forwarding works before the release; otherwise the missing line afterwards
        // would show nothing.
        Qov::Log("test", Qov::kLogLevelError, "%s", "before release");
        QCOMPARE(m_log.countNew(QStringLiteral("CE ERROR: before release")), 1);

        CeUtils::releaseQovEngine();
        // The second release must not finalise again, even in the row where the first one reported
        // a failure.
        CeUtils::releaseQovEngine();
        QCOMPARE(m_runtime->finalizeCalls, 1);
        QVERIFY(!CeUtils::isQovEngineStarted());
        QVERIFY(!CeUtils::startedEngineRuntime());
        Qov::Log("test", Qov::kLogLevelError, "%s", "after release");
        // Taken once and kept, because both filters below need the same lines.
        const QStringList lines = m_log.newLines();
        QCOMPARE(lines.filter(QStringLiteral("after release")).size(), 0);
        QCOMPARE(lines.filter(QStringLiteral("Error finalizing engine")).size(), finalizes ? 0 : 1);
    }

    void engineMessagesReachLogByLevel_data()
    {
        QTest::addColumn<QVariant>("fileSetting");    // invalid: absent
        QTest::addColumn<QVariant>("consoleSetting"); // invalid: absent
        QTest::addColumn<int>("fileLevel");
        QTest::addColumn<int>("consoleLevel");
        QTest::addColumn<int>("messageLevel");
        QTest::addColumn<QString>("expected"); // the logged text and level, empty when dropped

        const QVariant absent;
        QTest::newRow("defaults drop warnings") << absent << absent << 4 << 4 << 3 << QString();
        QTest::newRow("defaults log errors") << absent << absent << 4 << 4 << 4 << "ERROR CE ERROR: message 42";
        // With the console setting absent the console level follows the file setting, here 2,
        // instead of falling back to 4.
        QTest::newRow("file 2 logs info") << QVariant(2) << absent << 2 << 2 << 2 << "INFO CE INFO: message 42";
        QTest::newRow("file 2 drops debug") << QVariant(2) << absent << 2 << 2 << 1 << QString();
        // The lower of 1 and 3 is 1, so a debug message of level 1 passes and, with the file level
        // also 1, is logged.
        QTest::newRow("file 1 logs debug") << QVariant(1) << QVariant(3) << 1 << 3 << 1 << "DEBUG CE DEBUG: message 42";
        QTest::newRow("file 3 warns") << QVariant(3) << QVariant(1) << 3 << 1 << 3 << "WARN CE WARNING: message 42";
        // The minimum of 3 and 1 lets level 1 through, but the file level 3 still keeps it out of
        // the log. The row above passes because its message level is 3.
        QTest::newRow("console below file drops") << QVariant(3) << QVariant(1) << 3 << 1 << 1 << QString();
        // Level 9 is above both limits but has no name to log it under, so it is dropped.
        QTest::newRow("unknown level") << QVariant(1) << absent << 1 << 1 << 9 << QString();
        // A setting that is no number counts as absent and gives the default 4.
        QTest::newRow("not a number") << QVariant(QStringLiteral("loud")) << absent << 4 << 4 << 4
                                      << "ERROR CE ERROR: message 42";
    }

    // The settings choose the engine's levels; a message is logged with its level's name and letter, or dropped.
    void engineMessagesReachLogByLevel()
    {
        QFETCH(QVariant, fileSetting);
        QFETCH(QVariant, consoleSetting);
        QFETCH(int, fileLevel);
        QFETCH(int, consoleLevel);
        QFETCH(int, messageLevel);
        QFETCH(QString, expected);

        {
            // The block ends the settings object before the start reads the stored values.
            QOV_ztnv7::CSettings settings;
            if (fileSetting.isValid())
                settings.setValue(QString::fromLatin1(ApplicationSettingsKeys::kEngineFileLogLevel), fileSetting);
            if (consoleSetting.isValid())
                settings.setValue(QString::fromLatin1(ApplicationSettingsKeys::kEngineConsoleLogLevel), consoleSetting);
        }
        QVERIFY(CeUtils::initializeQovEngine(installedResources()));
        QCOMPARE(CeUtils::engineFileLogLevel(), fileLevel);
        QCOMPARE(CeUtils::engineConsoleLogLevel(), consoleLevel);
        QCOMPARE(CeUtils::engineLogMinimumLevel(), std::min(fileLevel, consoleLevel));
        // Drops the lines of the start itself, so only the message sent next is looked at.
        m_log.newLines();

        Qov::Log("test", Qov::LogLevel(messageLevel), "%s %d", "message", 42);
        const QStringList lines = m_log.newLines().filter(QStringLiteral("message 42"));
        if (expected.isEmpty()) {
            QVERIFY2(lines.isEmpty(), qPrintable(lines.join(QLatin1Char('\n'))));
        } else {
            QCOMPARE(lines.size(), 1);
            // "INFO CE INFO: message 42" splits at the first space into the level "INFO" and the
            // text "CE INFO: message 42".
            const QString level = expected.section(QLatin1Char(' '), 0, 0);
            const QString text = expected.section(QLatin1Char(' '), 1);
            // The spaces on both sides pick out the level column: in the text the level name is
            // followed by a colon, so "CE INFO:" cannot match " INFO ".
            QVERIFY2(lines.first().contains(QLatin1Char(' ') + level + QLatin1Char(' ')), qPrintable(lines.first()));
            // Forwarded without a function name in front.
            QVERIFY2(lines.first().endsWith(QStringLiteral("- ") + text), qPrintable(lines.first()));
        }
    }

    // An engine message longer than 4999 bytes reaches the log cut at 4999 bytes.
    void longEngineMessageIsCut()
    {
        QVERIFY(CeUtils::initializeQovEngine(installedResources()));
        const std::string longText(6000, 'x');
        Qov::Log("test", Qov::kLogLevelError, "%s", longText.c_str());
        const QStringList lines = m_log.newLines().filter(QStringLiteral("CE ERROR: xxx"));
        QCOMPARE(lines.size(), 1);
        // The prefix is part of the expected ending, so the run must be exactly 4999 characters
        // long with nothing added after the cut.
        QVERIFY(lines.first().endsWith(QStringLiteral("CE ERROR: ") + QString(4999, QLatin1Char('x'))));
        QVERIFY(!lines.first().contains(QString(5000, QLatin1Char('x'))));
    }

    // The storage locations name the files beside the program.
    void storageNamesProgramFiles()
    {
        // Compared with the directory of the running test, not with kProgramDir, and only as text:
        // the files need not exist there.
        const EngineResourcePaths paths = CeUtils::engineResourcePathsFromStorage();
        const QString dir = QCoreApplication::applicationDirPath();
        QCOMPARE(paths.grainData, dir + QStringLiteral("/lsn.gpa"));
        QCOMPARE(paths.texturesPack, dir + QStringLiteral("/Resources/Textures.lua"));
        QCOMPARE(paths.featureToggles, dir + QStringLiteral("/HN7.lua"));
    }

private:
    QovTest::CLogCapture m_log{QStringLiteral("tst_ceEngine")};
    // Shared with the code under test through setCorrectionEngineRuntime(), so tests can set its
    // answers before a start and read its counters after it.
    std::shared_ptr<CFakeEngineRuntime> m_runtime;
};

QOV_TEST_GUILESS_MAIN(CCeEngineTest)
#include "tst_ceEngine.moc"
