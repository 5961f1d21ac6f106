#include <fileSizeLimit.h>
#include <qovTestSupport.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

class CTestFilesTest : public QObject
{
    Q_OBJECT
private slots:
    // Writing makes the missing folders; reading a missing file gives nothing.
    void writeAndRead()
    {
        QTemporaryDir root;
        const QString path = root.filePath(QStringLiteral("a/b/c.bin"));
        const QByteArray bytes("\x00\x01text\xff", 7);
        QVERIFY(QovTest::writeFile(path, bytes));
        QCOMPARE(QovTest::readFile(path), bytes);
        QVERIFY(QovTest::writeFile(path, "short"));
        QCOMPARE(QovTest::readTextFile(path), QStringLiteral("short"));
        QCOMPARE(QovTest::readFile(root.filePath(QStringLiteral("missing"))), QByteArray());
        QVERIFY(!QovTest::writeFile(root.filePath(QStringLiteral("a/b/c.bin/below")), "x"));
    }

    // A tree written from a table reads back as its relative paths, hidden files and empty ones included.
    void treeAndListing()
    {
        QTemporaryDir root;
        const QMap<QString, QByteArray> files{{QStringLiteral("b.txt"), "bee"},
                                              {QStringLiteral("A.txt"), ""},
                                              {QStringLiteral("sub/deeper/d.bin"), "d"},
                                              {QStringLiteral(".hidden"), "h"},
                                              {QStringLiteral("sub/.hidden2"), "h"}};
        QVERIFY(QovTest::makeTree(root.path(), files));
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("emptyFolder")));
        QCOMPARE(QovTest::filesBelow(root.path()),
                 (QStringList{QStringLiteral(".hidden"), QStringLiteral("A.txt"), QStringLiteral("b.txt"),
                              QStringLiteral("sub/.hidden2"), QStringLiteral("sub/deeper/d.bin")}));
        QCOMPARE(QovTest::readFile(root.filePath(QStringLiteral("sub/deeper/d.bin"))), QByteArray("d"));
    }

    // A scratch folder lies below the private HOME and is empty on every call.
    void scratchFolderStartsEmpty()
    {
        const QString folder = QovTest::scratchFolder(QStringLiteral("drop"));
        QVERIFY(folder.startsWith(QDir::homePath() + QLatin1Char('/')));
        QVERIFY(QDir(folder).isEmpty());
        QVERIFY(QovTest::writeFile(folder + QStringLiteral("/left/over.txt"), "x"));
        QCOMPARE(QovTest::scratchFolder(QStringLiteral("drop")), folder);
        QVERIFY(QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    }

    // While the limit lives a file cannot grow past it, and the process carries on; afterwards it can.
    void fileSizeLimitActsLikeAFullDisk()
    {
        QTemporaryDir root;
        const QString path = root.filePath(QStringLiteral("big.bin"));
        const QByteArray big(4096, 'x');
        {
            const QovTest::CFileSizeLimit fullDisk(64);
            QVERIFY(fullDisk.isActive());
            QVERIFY(!QovTest::writeFile(path, big));
            QVERIFY(QFile(path).size() <= 64);
            QVERIFY(QovTest::writeFile(root.filePath(QStringLiteral("small.bin")), QByteArray(64, 'y')));
        }
        QVERIFY(QovTest::writeFile(path, big));
        QCOMPARE(QFile(path).size(), qint64(big.size()));
    }
};

QOV_TEST_GUILESS_MAIN(CTestFilesTest)
#include "tst_testFiles.moc"
