// "Show in File Manager": the D-Bus call names the files as URLs, and a
// missing file manager leads to the folder being opened instead.

#include <fileBrowser/views/showInFileManager.h>
#include <qovTestSupport.h>
#include <testFiles.h>

#include <QDesktopServices>
#include <QDir>
#include <QUrl>
#include <QtTest>

// Checks the D-Bus message by building it without sending it, and the fallback by running the real
// function over a connection that failed. The test object registers itself as the handler for file
// URLs, so a folder that would open on the desktop lands in m_opened instead. That list outlives a
// data row, so each row clears it before the call.
class CShowInFileManagerTest final : public QObject
{
    Q_OBJECT

public slots:
    // Takes the URLs the desktop services would open.
    void openUrl(const QUrl& url) { m_opened << url; }

private slots:
    void callNamesTheFilesAsUrls();
    void withoutAFileManagerTheFolderOpens_data();
    void withoutAFileManagerTheFolderOpens();

private:
    QList<QUrl> m_opened;
};

void CShowInFileManagerTest::callNamesTheFilesAsUrls()
{
    const QDBusMessage call = FileBrowser::showItemsCall({"/photos/a b#1.jpg", "/photos/c.crw"});

    QCOMPARE(call.type(), QDBusMessage::MethodCallMessage);
    QCOMPARE(call.service(), QStringLiteral("org.freedesktop.FileManager1"));
    QCOMPARE(call.path(), QStringLiteral("/org/freedesktop/FileManager1"));
    QCOMPARE(call.interface(), QStringLiteral("org.freedesktop.FileManager1"));
    QCOMPARE(call.member(), QStringLiteral("ShowItems"));
    // ShowItems takes the URIs and a startup id, so both must be present.
    QCOMPARE(call.arguments().size(), 2);
    // A bare # would start a URL fragment and cut the path short, hence %23.
    QCOMPARE(call.arguments().at(0).toStringList(),
             (QStringList{"file:///photos/a%20b%231.jpg", "file:///photos/c.crw"}));
    QCOMPARE(call.arguments().at(1).toString(), QString());
}

void CShowInFileManagerTest::withoutAFileManagerTheFolderOpens_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("opened");
    QTest::newRow("a file: its folder") << "Photos/img.jpg"
                                        << "Photos";
    QTest::newRow("a folder: itself") << "Photos/sub"
                                      << "Photos/sub";
}

void CShowInFileManagerTest::withoutAFileManagerTheFolderOpens()
{
    QFETCH(QString, shown);
    QFETCH(QString, opened);
    const QString root = QDir(QovTest::scratchFolder("shown")).canonicalPath();
    QVERIFY(QDir().mkpath(root + "/Photos/sub"));
    QVERIFY(QovTest::writeFile(root + "/Photos/img.jpg", "picture"));
    // Qt finds the handler by its name, so openUrl must stay a slot; being public keeps QtTest
    // from running it as a test.
    QDesktopServices::setUrlHandler("file", this, "openUrl");
    m_opened.clear();
    // A bus that cannot be reached stands for a desktop without a file manager.
    const QDBusConnection noBus = QDBusConnection::connectToBus("unix:path=/nonexistent/bus", "noBus");
    QVERIFY(!noBus.isConnected());

    FileBrowser::showInFileManager({root + "/" + shown}, noBus);

    // Unset before the comparison, because a failing QCOMPARE returns at once and would leave the
    // handler registered.
    QDesktopServices::unsetUrlHandler("file");
    QCOMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile(root + "/" + opened)});
}

QOV_TEST_MAIN(CShowInFileManagerTest)
#include "tst_showInFileManager.moc"
