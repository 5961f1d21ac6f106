// The crash watcher in child processes: the module state a run leaves, the
// dump, the crash sender's arguments and the exit code with consent, and
// nothing but the state without it.

#include <qovTestSupport.h>

#include <qovBuildTree.h>

#include <utilsDll/qovConstants.h>
#include <utilsDll/settings/settings.h>

#include <QProcess>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>

#include <csignal>

namespace {

constexpr int kChildWaitMs = 20000;

struct SChildRun
{
    QProcess::ExitStatus status = QProcess::NormalExit;
    int exitCode = -1;
    QString previousState;
    QString dumpPath;
};

} // namespace

class TestCrashWatcher : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void stateAfterRun_data();
    void stateAfterRun();
    void crashWithConsent_data();
    void crashWithConsent();
    void crashWithoutConsent_data();
    void crashWithoutConsent();
    void crashKeepsOtherSettings();
    void settingsWritesRacingTheStateLoseNothing();

private:
    // Runs the child to its end; `signalToSend` (0: none) is sent once it is ready.
    SChildRun runChild(const QString& action, const QString& consent, int signalToSend = 0);
    QString storedState() const;

    QString m_preferencesFile;
};

void TestCrashWatcher::initTestCase()
{
    // The children write the settings store that this test reads.
    qputenv("XDG_CONFIG_HOME",
            QFile::encodeName(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)));
    qputenv("XDG_DATA_HOME", QFile::encodeName(QovTest::scratchFolder(QStringLiteral("data"))));
}

void TestCrashWatcher::init()
{
    m_preferencesFile = QovTest::scratchFolder(QStringLiteral("prefs")) + QStringLiteral("/preferences.ini");
    QFile::remove(m_preferencesFile + QStringLiteral(".relay"));
    QOV_ztnv7::CSettings settings;
    settings.remove(QOV_ztnv7::kStandaloneCrashFlagKey);
    settings.sync();
}

SChildRun TestCrashWatcher::runChild(const QString& action, const QString& consent, int signalToSend)
{
    SChildRun run;
    QProcess child;
    // In a sanitizer build the sanitizer would take the crash signals first;
    // the child's own handler is what is tested, as in a release build.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       QString::fromLatin1(QovTest::sanitizerOptionsLeavingCrashSignals(
                           environment.value(QStringLiteral("ASAN_OPTIONS")).toLatin1())));
    child.setProcessEnvironment(environment);
    child.start(QovBuildTree::qPath(QOV_CRASH_WATCHER_CHILD), {action, m_preferencesFile, consent});
    if (!child.waitForStarted(kChildWaitMs))
        return run;
    if (signalToSend != 0) {
        while (!child.canReadLine() || !child.peek(4096).contains("ready")) {
            if (!child.waitForReadyRead(kChildWaitMs))
                return run;
        }
        ::kill(static_cast<pid_t>(child.processId()), signalToSend);
    }
    if (!child.waitForFinished(kChildWaitMs))
        return run;
    run.status = child.exitStatus();
    run.exitCode = child.exitCode();
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        if (line.startsWith("previous="))
            run.previousState = QString::fromUtf8(line.mid(9));
        else if (line.startsWith("dump="))
            run.dumpPath = QString::fromUtf8(line.mid(5));
    }
    return run;
}

QString TestCrashWatcher::storedState() const
{
    QOV_ztnv7::CSettings settings;
    settings.sync();
    return settings.value(QOV_ztnv7::kStandaloneCrashFlagKey).toString();
}

// Each way a run ends leaves its state, and the next start reports it.
void TestCrashWatcher::stateAfterRun_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("signalToSend");
    QTest::addColumn<QString>("state");
    QTest::newRow("normal end") << "exit" << 0 << "finished";
    QTest::newRow("SIGTERM") << "wait" << int(SIGTERM) << "finished";
    QTest::newRow("SIGINT") << "wait" << int(SIGINT) << "finished";
    QTest::newRow("killed from outside") << "killed" << 0 << "started";
    QTest::newRow("segmentation fault") << "segv" << 0 << "crashed";
    QTest::newRow("watcher switched off") << "disabledSegv" << 0 << "started";
}

void TestCrashWatcher::stateAfterRun()
{
    QFETCH(QString, action);
    QFETCH(int, signalToSend);
    QFETCH(QString, state);
    const SChildRun first = runChild(action, QStringLiteral("refuse"), signalToSend);
    QCOMPARE(first.previousState, QString());
    QCOMPARE(storedState(), state);
    const SChildRun next = runChild(QStringLiteral("exit"), QStringLiteral("refuse"));
    QCOMPARE(next.previousState, state);
    QCOMPARE(next.exitCode, 0);
    QCOMPARE(storedState(), QStringLiteral("finished"));
}

void TestCrashWatcher::crashWithConsent_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QByteArray>("reason");
    QTest::newRow("segmentation fault") << "segv" << QByteArray("reason: SIGSEGV\nsignal: 11\n");
    QTest::newRow("abort") << "abort" << QByteArray("reason: SIGABRT\nsignal: 6\n");
    QTest::newRow("floating point") << "fpe" << QByteArray("reason: SIGFPE\nsignal: 8\n");
    QTest::newRow("terminate") << "terminate" << QByteArray("reason: TERMINATE_CALL\nsignal: 0\n");
}

// With consent: a dump in the crash folder, "crashed", the crash sender with
// the preferences file, exit code 1.
void TestCrashWatcher::crashWithConsent()
{
    QFETCH(QString, action);
    QFETCH(QByteArray, reason);
    const SChildRun run = runChild(action, QStringLiteral("consent"));
    QCOMPARE(run.status, QProcess::NormalExit);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(storedState(), QStringLiteral("crashed"));

    QVERIFY2(run.dumpPath.endsWith(QLatin1String("/CrashReports/temp/Qov Tintora 7.dmp")), qPrintable(run.dumpPath));
    const QByteArray dump = QovTest::readFile(run.dumpPath);
    QVERIFY2(dump.startsWith("QovCrashDump 1\n" + reason), dump.constData());
    QVERIFY(dump.contains("\npid: "));
    QVERIFY(dump.contains("\nbacktrace:\n"));
    QVERIFY(dump.count('\n') > 8);
    QVERIFY(QFile::remove(run.dumpPath));

    // The sender runs on after the crashed program has gone.
    const QString relayRecord = m_preferencesFile + QStringLiteral(".relay");
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(relayRecord), kChildWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(QovTest::readFile(relayRecord),
                              "--preferencesFile\n" + QFile::encodeName(m_preferencesFile) + '\n', kChildWaitMs);
}

void TestCrashWatcher::crashWithoutConsent_data()
{
    QTest::addColumn<QString>("consent");
    QTest::newRow("refused") << "refuse";
    QTest::newRow("never asked") << "absent";
}

// Without consent the crash is only marked and handed on: the process dies
// of its signal, with no dump and no sender.
void TestCrashWatcher::crashWithoutConsent()
{
    QFETCH(QString, consent);
    const SChildRun run = runChild(QStringLiteral("segv"), consent);
    QCOMPARE(run.status, QProcess::CrashExit);
    QCOMPARE(storedState(), QStringLiteral("crashed"));
    QVERIFY(!run.dumpPath.isEmpty());
    QVERIFY(!QFile::exists(run.dumpPath));
    QTest::qWait(300);
    QVERIFY(!QFile::exists(m_preferencesFile + QStringLiteral(".relay")));
}

// The handler rewrites the settings file by hand: every other value survives.
void TestCrashWatcher::crashKeepsOtherSettings()
{
    {
        QOV_ztnv7::CSettings settings;
        settings.setValue(QStringLiteral("plain"), QStringLiteral("a = b; c"));
        settings.setValue(QStringLiteral("group/inner"), 42);
        settings.setValue(QStringLiteral("group/appStandaloneCrashFlag"), QStringLiteral("elsewhere"));
        settings.sync();
    }
    const SChildRun run = runChild(QStringLiteral("segv"), QStringLiteral("refuse"));
    QCOMPARE(run.status, QProcess::CrashExit);
    QOV_ztnv7::CSettings settings;
    settings.sync();
    QCOMPARE(settings.value(QOV_ztnv7::kStandaloneCrashFlagKey).toString(), QStringLiteral("crashed"));
    QCOMPARE(settings.value(QStringLiteral("plain")).toString(), QStringLiteral("a = b; c"));
    QCOMPARE(settings.value(QStringLiteral("group/inner")).toInt(), 42);
    QCOMPARE(settings.value(QStringLiteral("group/appStandaloneCrashFlag")).toString(), QStringLiteral("elsewhere"));
    QCOMPARE(settings.value(QStringLiteral("QovSentCrashReport")).toString(), QStringLiteral("0"));
}

// The programs share one settings file and the state is written beside the
// settings store's own code: 1,000 settings writes of this process racing the
// state writes of another lose nothing, and the state's last value stays.
void TestCrashWatcher::settingsWritesRacingTheStateLoseNothing()
{
    constexpr int kWrites = 1000;
    QProcess child;
    child.start(QovBuildTree::qPath(QOV_CRASH_WATCHER_CHILD), {QStringLiteral("race"), m_preferencesFile, "refuse"});
    QVERIFY(child.waitForStarted(kChildWaitMs));
    while (!child.readAllStandardOutput().contains("ready"))
        QVERIFY(child.waitForReadyRead(kChildWaitMs));
    for (int i = 0; i < kWrites; ++i) {
        QOV_ztnv7::CSettings settings;
        settings.setValue(QStringLiteral("race/%1").arg(i), i);
        settings.sync();
    }
    child.write("stop\n");
    QVERIFY(child.waitForFinished(kChildWaitMs));
    const QList<QByteArray> report = child.readAllStandardOutput().trimmed().split(' ');
    QCOMPARE(report.size(), 3);
    QVERIFY2(report.at(0).mid(7).toInt() > 1, report.at(0).constData()); // the race did happen
    QCOMPARE(report.at(1), QByteArray("failures=0"));
    const QByteArray last = report.at(2).mid(5);

    // The file itself: this process's settings store would answer from what
    // it wrote whether or not the file still holds it.
    const QString file = QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Qov Labs"),
                                   QStringLiteral("Qov Tintora 7"))
                             .fileName();
    QByteArray section;
    QSet<QByteArray> raced;
    QByteArray state;
    for (const QByteArray& line : QovTest::readFile(file).split('\n')) {
        if (line.startsWith('['))
            section = line;
        else if (section == "[race]")
            raced.insert(line);
        else if (section == "[General]" && line.startsWith("appStandaloneCrashFlag="))
            state = line.mid(23);
    }
    for (int i = 0; i < kWrites; ++i)
        QVERIFY2(raced.contains(QByteArray::number(i) + '=' + QByteArray::number(i)), qPrintable(QString::number(i)));
    QCOMPARE(state, last);
}

QOV_TEST_GUILESS_MAIN(TestCrashWatcher)
#include "tst_crashWatcher.moc"
