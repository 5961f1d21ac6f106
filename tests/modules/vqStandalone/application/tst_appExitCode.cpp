#include <qovTestSupport.h>

#include <vqStandalone/application/appExitCode.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

class CAppExitCodeTest : public QObject
{
    Q_OBJECT
private slots:
    void mapsInitCodes_data();
    void mapsInitCodes();
    void xmlResultIsByteExactAndReplacesLongerFile();
    void bareResultHasNoLineBreak();
    void unwritableResultPathIsSkipped();
};

void CAppExitCodeTest::mapsInitCodes_data()
{
    QTest::addColumn<int>("initCode");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("2 batch dialog cancelled") << 2 << 0;
    QTest::newRow("10 about box") << 10 << 0;
    QTest::newRow("3 preset chosen") << 3 << 1;
    QTest::newRow("7 start failed") << 7 << -1;
    QTest::newRow("8 terminate-app") << 8 << 5;
    QTest::newRow("4 batch accepted") << 4 << 2;
    QTest::newRow("6 unlisted") << 6 << 2;
    QTest::newRow("9 mapped like any unlisted code") << 9 << 2;
    QTest::newRow("0") << 0 << 2;
    QTest::newRow("11") << 11 << 2;
    QTest::newRow("-1") << -1 << 2;
}

void CAppExitCodeTest::mapsInitCodes()
{
    // Every init code that does not run the event loop maps to the listed exit code.
    QFETCH(int, initCode);
    QFETCH(int, exitCode);
    QCOMPARE(exitCodeFromInitCode(initCode), exitCode);
}

void CAppExitCodeTest::xmlResultIsByteExactAndReplacesLongerFile()
{
    // An existing longer file holds exactly the new document afterwards; -1 keeps its sign.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("result.xml"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(500, 'x'));
    old.close();

    QVERIFY(writeExitCodeXml(path, -1));
    QCOMPARE(fileBytes(path),
             QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" ?><root><exitCode>-1</exitCode></root>"));
    QVERIFY(!writeExitCodeXml(QString(), 0));
}

void CAppExitCodeTest::bareResultHasNoLineBreak()
{
    // The bare file holds the decimal code and nothing else.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("code"));
    QVERIFY(writeExitCodeFile(path, 5));
    QCOMPARE(fileBytes(path), QByteArray("5"));
    QVERIFY(writeExitCodeFile(path, -1));
    QCOMPARE(fileBytes(path), QByteArray("-1"));
}

void CAppExitCodeTest::unwritableResultPathIsSkipped()
{
    // A path in a missing folder writes nothing and reports it.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("missing/code"));
    QVERIFY(!writeExitCodeFile(path, 5));
    QVERIFY(!QFile::exists(path));
}

QOV_TEST_GUILESS_MAIN(CAppExitCodeTest)
#include "tst_appExitCode.moc"
