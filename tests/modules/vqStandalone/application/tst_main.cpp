#include <qovTestSupport.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Runs the program; returns its exit code as the shell sees it (0..255).
int runProgram(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(QOV_ZTNV7), arguments);
    if (!process.waitForFinished(30000)) {
        process.kill();
        return -1000;
    }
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
};

void CMainTest::programEndsWithMappedCodeAndResultFiles()
{
    // terminate-app ends with 5 and no result file; a failed start writes -1 to both files in the Lightroom mode.
    QTemporaryDir dir;
    const QString codeFile = dir.filePath(QStringLiteral("code"));
    const QString xmlFile = dir.filePath(QStringLiteral("result.xml"));

    QCOMPARE(runProgram({QStringLiteral("--terminate-app=true"), QStringLiteral("--exit-code-file-path"), codeFile}), 5);
    QVERIFY(!QFile::exists(codeFile));

    // Without a main window the stand-alone start fails: -1, which the shell sees as 255.
    QCOMPARE(runProgram({QStringLiteral("--exit-code-file-path"), codeFile}), 255);
    QCOMPARE(fileBytes(codeFile), QByteArray("-1"));

    QVERIFY(QFile::remove(codeFile));
    QCOMPARE(runProgram({QStringLiteral("--plugin-name=lightroom"), QStringLiteral("--app-result-xml-file-path"),
                         xmlFile, QStringLiteral("--exit-code-file-path=") + codeFile}),
             255);
    QCOMPARE(fileBytes(xmlFile),
             QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" ?><root><exitCode>-1</exitCode></root>"));
    QCOMPARE(fileBytes(codeFile), QByteArray("-1"));

    // The XML path is only taken in the Lightroom mode.
    QVERIFY(QFile::remove(xmlFile));
    QCOMPARE(runProgram({QStringLiteral("--app-result-xml-file-path"), xmlFile}), 255);
    QVERIFY(!QFile::exists(xmlFile));
}

void CMainTest::lastPreferencesFileArgumentWins()
{
    // "--preferences-file" twice: the later file is used; the one-argument form is not seen by main.
    QTemporaryDir dir;
    const QString first = writePreferences(dir.filePath(QStringLiteral("a.ini")), dir.filePath(QStringLiteral("dataA")));
    const QString second = writePreferences(dir.filePath(QStringLiteral("b.ini")), dir.filePath(QStringLiteral("dataB")));
    QCOMPARE(runProgram({QStringLiteral("--preferences-file"), first, QStringLiteral("--preferences-file"), second,
                         QStringLiteral("--terminate-app")}),
             5);
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("dataB/Logs/ztnv7.txt"))));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("dataA/Logs/ztnv7.txt"))));

    QCOMPARE(runProgram({QStringLiteral("--preferences-file=") + first, QStringLiteral("--terminate-app")}), 5);
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("dataA/Logs/ztnv7.txt"))));

    // Given as the last argument, the path is empty and the default file is used.
    QCOMPARE(runProgram({QStringLiteral("--terminate-app"), QStringLiteral("--preferences-file")}), 5);
}

QOV_TEST_GUILESS_MAIN(CMainTest)
#include "tst_main.moc"
