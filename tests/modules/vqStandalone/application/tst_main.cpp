#include <qovTestSupport.h>

#include <qovBuildTree.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace {


// Runs the program; returns its exit code as the shell sees it (0..255).
int runProgram(const QStringList& arguments, const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
               QByteArray* errors = nullptr)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QovBuildTree::qPath(QOV_ZTNV7), arguments);
    if (!process.waitForFinished(30000)) {
        process.kill();
        return -1000;
    }
    if (errors)
        *errors = process.readAllStandardError();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2000;
}

// A preferences file that puts the data folder (and with it the log) at `dataFolder`.
QString writePreferences(const QString& path, const QString& dataFolder)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("[GlobalSettings]\nDataDirectory=" + dataFolder.toUtf8() + "\n");
    return path;
}

} // namespace

class CMainTest : public QObject
{
    Q_OBJECT
private slots:
    void programEndsWithMappedCodeAndResultFiles();
    void lastPreferencesFileArgumentWins();
    void refusesToStartWithoutHomeFolder_data();
    void refusesToStartWithoutHomeFolder();
};

void CMainTest::programEndsWithMappedCodeAndResultFiles()
{
    // terminate-app ends with 5 before the exit-code path is read, so no result file is written.
    // (Later starts need the correction engine; the start-up's codes are tested in-process.)
    QTemporaryDir dir;
    const QString codeFile = dir.filePath(QStringLiteral("code"));
    QCOMPARE(runProgram({QStringLiteral("--terminate-app=true"), QStringLiteral("--exit-code-file-path"), codeFile}),
             5);
    QVERIFY(!QFile::exists(codeFile));
    QCOMPARE(runProgram({QStringLiteral("--terminate-app=TRUE"), QStringLiteral("/no/such.jpg")}), 5);
}

void CMainTest::lastPreferencesFileArgumentWins()
{
    // "--preferences-file" twice: the later file is used; the one-argument form is not seen by main.
    QTemporaryDir dir;
    const QString first = writePreferences(dir.filePath(QStringLiteral("a.ini")),
                                           dir.filePath(QStringLiteral("dataA")));
    const QString second = writePreferences(dir.filePath(QStringLiteral("b.ini")),
                                            dir.filePath(QStringLiteral("dataB")));
    QCOMPARE(runProgram({QStringLiteral("--preferences-file"), first, QStringLiteral("--preferences-file"), second,
                         QStringLiteral("--terminate-app=true")}),
             5);
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("dataB/Logs/ztnv7.txt"))));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("dataA/Logs/ztnv7.txt"))));

    QCOMPARE(runProgram({QStringLiteral("--preferences-file=") + first, QStringLiteral("--terminate-app=true")}), 5);
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("dataA/Logs/ztnv7.txt"))));

    // Given as the last argument, the path is empty and the default file is used.
    QCOMPARE(runProgram({QStringLiteral("--terminate-app=true"), QStringLiteral("--preferences-file")}), 5);
}

void CMainTest::refusesToStartWithoutHomeFolder_data()
{
    QTest::addColumn<QString>("home");
    QTest::newRow("the root folder") << QStringLiteral("/");
    QTest::newRow("no such folder") << QStringLiteral("/no/such/home");
}

void CMainTest::refusesToStartWithoutHomeFolder()
{
    // A home folder that cannot be used ends the start with a line saying so, before anything is
    // written: neither the XDG folders nor the folders below HOME get a file.
    QFETCH(QString, home);
    QTemporaryDir xdg;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
        environment.insert(QString::fromLatin1(name), xdg.filePath(QString::fromLatin1(name)));
    QByteArray errors;
    QCOMPARE(runProgram({QStringLiteral("--terminate-app=true")}, environment, &errors), 255);
    QVERIFY2(errors.contains("ztnv7: cannot start without a home folder: HOME cannot be used"), errors.constData());
    QVERIFY2(errors.contains("Set HOME to your home folder."), errors.constData());
    QCOMPARE(QDir(xdg.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

QOV_TEST_GUILESS_MAIN(CMainTest)
#include "tst_main.moc"
