/*
 * Runs crash report packing and upload end to end against a local stub HTTP server and a storage
 * folder that lives in a temporary directory. Storage and server are set up once; before every
 * test the consent, the host, one dump and two logs are put back. Packing tests unpack the archive
 * and compare its contents, while upload tests queue a reply first, then send and watch
 * resultOfSend. Server and preferences are shared by the tests, so request counts are compared
 * with a count taken earlier in the same test.
 */
#include <qovTestSupport.h>
#include <stubHttpServer.h>

#include <storageLocation/storageLocation.h>
#include <utilsWidgets/crashReport/zipCrashReport.h>
#include <utilsDll/launchFlags.h>
#include <utilsDll/qovConstants.h>
#include <utilsWidgets/soap/qtSoapMessage.h>
#include <utilsDll/zip/compressDir.h>

#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace QOV_ztnv7;

namespace {

// Case-insensitive, as a file manager lists them.
QStringList filesBelow(const QString& folder)
{
    // Ignoring case gives the order crash.dmp, report.xml, Saver.log, ztnv7.log that the expected
    // lists below rely on; a comparison by character code would put Saver.log first.
    return QovTest::filesBelow(folder, Qt::CaseInsensitive);
}

// The names are relative to the folder and are joined to it without a separator, so the path
// passed in must end in a slash.
void clearFolder(const QString& folder)
{
    // The list is complete before the first removal, so deleting files cannot disturb the listing.
    for (const QString& file : filesBelow(folder))
        QFile::remove(folder + file);
}

// Both arguments are pasted in unescaped, so they must be whole XML elements; an empty one leaves
// that element out of the response.
QByteArray answer(const QByteArray& result, const QByteArray& identifier)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
           "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
           "<ReportCrashResponse xmlns=\"http://tempuri.org/CollectDump\">"
           + result + identifier + "</ReportCrashResponse></soap:Body></soap:Envelope>";
}

} // namespace

// The fourth constructor argument of the report decides its ownership: with false the test owns
// the object, often on the stack, and with true the report deletes itself after sending, so it
// must come from new.
class CZipCrashReportTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        m_preferences = QDir(m_folder.path()).filePath(QStringLiteral("Preferences.ini"));
        CStorageLocation::initializeFromPreferencesFile(m_preferences);
        // The paths are asked for only after the storage has been tied to the temporary
        // preferences file, so that clearing them in init does not touch real crash files.
        m_crashDir = CStorageLocation::crashFilesPath();
        m_tempDir = CStorageLocation::crashTempFilesPath();
        m_logDir = CStorageLocation::loggerFilesPath();
        QVERIFY(m_server.start());
    }

    // Qt Test calls this before each test function and again before each data row, so every row
    // starts with a fresh dump to pack.
    void init()
    {
        // Needed again each time because noConsent switches it off and the setting would carry
        // over to the next test.
        allowCrashReportSending(true);
        // uploadUrl and the refused row of uploadAnswers write other hosts, so the stub's address
        // has to be put back.
        setHost(QStringLiteral("127.0.0.1:%1").arg(m_server.port()));
        clearFolder(m_tempDir);
        clearFolder(m_logDir);
        // Only files directly in the crash folder are removed; this also clears archives of
        // earlier tests, which would otherwise change the count in pruning.
        for (const QString& file : QDir(m_crashDir).entryList(QDir::Files))
            QFile::remove(m_crashDir + file);
        QVERIFY(QovTest::writeFile(m_logDir + "ztnv7.log", "main log"));
        QVERIFY(QovTest::writeFile(m_logDir + "Saver.log", "saver log"));
        QVERIFY(QovTest::writeFile(m_tempDir + "crash.dmp", "dump bytes"));
    }

    // report.xml keeps its nine CR LF lines with escaped values; the archive holds dump, logs and report.
    void reportAndArchive()
    {
        // The mode set here is what the Config element of report.xml is expected to contain.
        setLastLaunchMode(QStringLiteral("Standalone"));
        QVERIFY(CZipCrashReport::isCrashDumpCreated());
        // Packing happens in the constructor, so the launch mode and the waiting files must be in
        // place before this line.
        CZipCrashReport report(QStringLiteral("Prod <7> & co"), QStringLiteral("a&b@example.org"),
                               QStringLiteral("it said </Comments>"), false);
        const QString archive = report.getZipFilePath();
        QVERIFY(QFileInfo(archive).isFile());
        // absolutePath returns no trailing slash, while the stored crash folder path has one.
        QCOMPARE(QFileInfo(archive).absolutePath() + "/", m_crashDir);
        // The pattern is anchored at both ends: exactly 14 digits and nothing else may stand
        // between the prefix and the extension.
        QVERIFY(QRegularExpression(QStringLiteral("^CrashReport_\\d{14}\\.zip$"))
                    .match(QFileInfo(archive).fileName())
                    .hasMatch());
        // Packing takes the dump out of the temporary folder and leaves no log copies or
        // report.xml behind, which is why isCrashDumpCreated turns from true to false.
        QCOMPARE(filesBelow(m_tempDir), QStringList());
        QVERIFY(!CZipCrashReport::isCrashDumpCreated());

        QTemporaryDir unpacked;
        QVERIFY(
            DecompressFiles(QFileInfo(archive), QDir(unpacked.path()), QString(), CZipCrashReport::archiveLimits()));
        QCOMPARE(filesBelow(unpacked.path()), QStringList({"crash.dmp", "report.xml", "Saver.log", "ztnv7.log"}));
        QCOMPARE(QovTest::readFile(unpacked.filePath("ztnv7.log")), QByteArray("main log"));
        QCOMPARE(QovTest::readFile(unpacked.filePath("crash.dmp")), QByteArray("dump bytes"));

        // The comparison is byte for byte, so line ends and element order count. The user id
        // differs between machines and is therefore asked for, not written out. Escaping covers
        // the closing bracket too: "Prod <7> & co" becomes "Prod &lt;7&gt; &amp; co".
        const QByteArray expected = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n"
                                    "<QovCrashReport>\r\n"
                                    "<Product>Prod &lt;7&gt; &amp; co</Product>\r\n"
                                    "<Version>7.11.0.566</Version>\r\n"
                                    "<Config>Standalone</Config>\r\n"
                                    "<UserId>"
                                    + getUserID().toUtf8()
                                    + "</UserId>\r\n"
                                      "<Email>a&amp;b@example.org</Email>\r\n"
                                      "<Comments>it said &lt;/Comments&gt;</Comments>\r\n"
                                      "</QovCrashReport>\r\n";
        QCOMPARE(QovTest::readFile(unpacked.filePath("report.xml")), expected);
    }

    // A log copy left behind by an earlier failed packing is replaced by the current log.
    void staleLogCopyReplaced()
    {
        // init has already put "main log" in the log folder, so two different files named
        // ztnv7.log now compete for one place in the archive.
        QVERIFY(QovTest::writeFile(m_tempDir + "ztnv7.log", "stale copy"));
        CZipCrashReport report(QStringLiteral("P"), QString(), QString(), false);
        QTemporaryDir unpacked;
        QVERIFY(DecompressFiles(QFileInfo(report.getZipFilePath()), QDir(unpacked.path()), QString(),
                                CZipCrashReport::archiveLimits()));
        QCOMPARE(QovTest::readFile(unpacked.filePath("ztnv7.log")), QByteArray("main log"));
    }

    // Without the user's consent nothing is packed, nothing is sent.
    void noConsent()
    {
        // Must come before the construction, because the constructor already packs.
        allowCrashReportSending(false);
        const int requestsBefore = int(m_server.requests().size());
        CZipCrashReport report(QStringLiteral("P"), QString(), QString(), false);
        QVERIFY(!QFileInfo::exists(report.getZipFilePath()));
        // The dump stays where it was, and neither logs nor a report.xml were added next to it.
        QCOMPARE(filesBelow(m_tempDir), QStringList({"crash.dmp"}));
        QSignalSpy result(&report, &CZipCrashReport::resultOfSend);
        report.sendZipToServer();
        // There is no wait before this check: the refusal has to be signalled from within
        // sendZipToServer, so the spy must be attached before the call.
        QCOMPARE(result.count(), 1);
        QCOMPARE(result.first().first().toBool(), false);
        // Runs the event loop for a moment, so that a request started by mistake would reach the
        // stub before the count is compared.
        QTest::qWait(50);
        QCOMPARE(int(m_server.requests().size()), requestsBefore);
    }

    // Two reports within one second get two archives; repack keeps the name and changes report.xml.
    void distinctNamesAndRepack()
    {
        CZipCrashReport first(QStringLiteral("P"), QString(), QString(), false);
        // The first report has used up the dump from init, so the second needs one of its own.
        QVERIFY(QovTest::writeFile(m_tempDir + "second.dmp", "2"));
        CZipCrashReport second(QStringLiteral("P"), QString(), QString(), false);
        QVERIFY(first.getZipFilePath() != second.getZipFilePath());
        QVERIFY(QFileInfo(first.getZipFilePath()).size() > 0);
        QVERIFY(QFileInfo(second.getZipFilePath()).size() > 0);

        first.repack(QStringLiteral("me@example.org"), QStringLiteral("after"));
        QTemporaryDir unpacked;
        QVERIFY(DecompressFiles(QFileInfo(first.getZipFilePath()), QDir(unpacked.path()), QString(),
                                CZipCrashReport::archiveLimits()));
        // The repacked archive still holds the dump of the first report and has not picked up
        // second.dmp.
        QCOMPARE(filesBelow(unpacked.path()), QStringList({"crash.dmp", "report.xml", "Saver.log", "ztnv7.log"}));
        const QByteArray report = QovTest::readFile(unpacked.filePath("report.xml"));
        QVERIFY(report.contains("<Email>me@example.org</Email>\r\n<Comments>after</Comments>"));
        // Repacking must also leave the temporary folder empty, or its files would end up in the
        // next report.
        QCOMPARE(filesBelow(m_tempDir), QStringList());
    }

    // Destruction keeps the ten newest report archives and leaves other files alone.
    void pruning()
    {
        // The counter is padded to two digits to complete the 14: i = 7 gives
        // CrashReport_20000101000007.zip. The names begin with the year 2000, so they sort before
        // the report made below.
        for (int i = 0; i < 12; ++i)
            QVERIFY(QovTest::writeFile(
                m_crashDir + QStringLiteral("CrashReport_200001010000%1.zip").arg(i, 2, 10, QLatin1Char('0')), "z"));
        QVERIFY(QovTest::writeFile(m_crashDir + "keep.zip", "foreign"));
        // Shares the prefix and extension of a report but lacks the 14 digits, so pruning must not
        // count or remove it.
        QVERIFY(QovTest::writeFile(m_crashDir + "CrashReport_notes.zip", "foreign"));
        QString own;
        {
            // The inner scope ends the report's life before the checks, since its destructor does
            // the pruning.
            CZipCrashReport report(QStringLiteral("P"), QString(), QString(), false);
            own = report.getZipFilePath();
        }
        QVERIFY(QFileInfo::exists(own));
        QVERIFY(QFileInfo::exists(m_crashDir + "keep.zip"));
        QVERIFY(QFileInfo::exists(m_crashDir + "CrashReport_notes.zip"));
        for (int i = 0; i < 12; ++i) {
            const QString name = m_crashDir
                                 + QStringLiteral("CrashReport_200001010000%1.zip").arg(i, 2, 10, QLatin1Char('0'));
            // Twelve planted archives and the new one make 13. Keeping ten means the new one and
            // the nine latest planted ones, 3 to 11, so 0, 1 and 2 go.
            QCOMPARE(QFileInfo::exists(name), i >= 3);
        }
    }

    // Where the upload goes for each FaultRelay/HostName value.
    void uploadUrl_data()
    {
        QTest::addColumn<QString>("hostValue");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty: built-in host")
            << ""
            << "https://faultrelay.qovlabs.invalid:443/CollectDumpInfo/WSCollectDump.asmx";
        QTest::newRow("remote host") << "reports.example.org"
                                     << "https://reports.example.org:443/CollectDumpInfo/WSCollectDump.asmx";
        // A loopback host is reached over plain http on the port given, or on 80 when none is
        // given; the remote host gets https on 443.
        QTest::newRow("loopback with port") << "127.0.0.1:8080"
                                            << "http://127.0.0.1:8080/CollectDumpInfo/WSCollectDump.asmx";
        QTest::newRow("localhost") << "localhost"
                                   << "http://localhost:80/CollectDumpInfo/WSCollectDump.asmx";
    }
    void uploadUrl()
    {
        QFETCH(QString, hostValue);
        QFETCH(QString, expected);
        setHost(hostValue);
        const QUrl url = CZipCrashReport::uploadUrl();
        // QUrl::port returns -1 when a URL names no port, so the expected :443 and :80 match only
        // if uploadUrl writes the port out.
        QCOMPARE(QStringLiteral("%1://%2:%3%4").arg(url.scheme(), url.host()).arg(url.port()).arg(url.path()),
                 expected);
    }

    // The upload request: SOAP method, its four arguments and the HTTP target.
    void uploadRequest()
    {
        // The reply is queued before anything is sent, so the stub has it ready when the request
        // arrives.
        m_server.enqueueReply(CStubHttpServer::Reply::soap(
            200, answer("<ReportCrashResult>NoError</ReportCrashResult>", "<identifier>42</identifier>")));
        CZipCrashReport report(QStringLiteral("P"), QString(), QString(), false);
        QSignalSpy result(&report, &CZipCrashReport::resultOfSend);
        report.sendZipToServer();
        QVERIFY(result.wait(10000));
        QCOMPARE(result.first().first().toBool(), true);

        // Earlier tests may have left requests in the list, so the last one is the one sent here.
        const CStubHttpServer::Request request = m_server.requests().last();
        QCOMPARE(request.path, QByteArray("/CollectDumpInfo/WSCollectDump.asmx"));
        QCOMPARE(request.header("SOAPAction"), kCrashReportSoapAction.toLatin1());
        QtSoapMessage sent;
        QVERIFY(sent.setContent(request.body));
        const QtSoapType& method = sent.method();
        QCOMPARE(method.name().name(), QStringLiteral("ReportCrash"));
        QCOMPARE(method.name().uri(), kCrashReportNamespace);
        QStringList names;
        // Collecting the names by index checks the order of the arguments as well as their
        // presence.
        for (int i = 0; i < method.count(); ++i)
            names << method[i].name().name();
        QCOMPARE(names, QStringList({"platform", "product", "version", "data"}));
        QCOMPARE(method[QStringLiteral("platform")].toString(), QStringLiteral("Linux"));
        // The product sent is a fixed name, not the "P" passed to the constructor.
        QCOMPARE(method[QStringLiteral("product")].toString(), QStringLiteral("Qov Tintora 7"));
        QCOMPARE(method[QStringLiteral("version")].toString(), QStringLiteral("7.11.0.566"));
        // The data argument is the archive in Base64; comparing it with the file also shows that
        // the archive survives a successful upload.
        QCOMPARE(QByteArray::fromBase64(method[QStringLiteral("data")].toString().toLatin1()),
                 QovTest::readFile(report.getZipFilePath()));
    }

    // The service's answers and failures map to the result of the upload; the object deletes itself after.
    void uploadAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<bool>("expected");
        // Success depends on the result text alone, matched with its case: the identifier may be
        // missing, but an identifier without a result is a failure.
        QTest::newRow("NoError with id") << 200
                                         << answer("<ReportCrashResult>NoError</ReportCrashResult>",
                                                   "<identifier>abc</identifier>")
                                         << false << true;
        QTest::newRow("NoError without id")
            << 200 << answer("<ReportCrashResult>NoError</ReportCrashResult>", "") << false << true;
        QTest::newRow("other case") << 200 << answer("<ReportCrashResult>noerror</ReportCrashResult>", "") << false
                                    << false;
        QTest::newRow("no result") << 200 << answer("", "<identifier>abc</identifier>") << false << false;
        QTest::newRow("SOAP fault in 500")
            << 500
            << QByteArray("<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                          "<soap:Fault><faultcode>soap:Server</faultcode><faultstring>down</faultstring>"
                          "</soap:Fault></soap:Body></soap:Envelope>")
            << false << false;
        QTest::newRow("404 page") << 404 << QByteArray("<html>nope</html>") << false << false;
        // Status and body are unused in this row, because no server answers.
        QTest::newRow("refused") << 0 << QByteArray() << true << false;
    }
    void uploadAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, refused);
        QFETCH(bool, expected);
        // No reply is queued for the refused row; it would stay in the queue and answer the
        // request of a later test.
        if (refused)
            setHost(QStringLiteral("127.0.0.1:%1").arg(CStubHttpServer::refusingPort()));
        else
            m_server.enqueueReply(CStubHttpServer::Reply::soap(status, body));

        // The QPointer turns null when the report deletes itself, which lets the test observe the
        // deletion without touching a dead object.
        QPointer<CZipCrashReport> report = new CZipCrashReport(QStringLiteral("P"), QString(), QString(), true);
        QSignalSpy result(report.data(), &CZipCrashReport::resultOfSend);
        report->sendZipToServer();
        QVERIFY(result.wait(10000));
        QCOMPARE(result.first().first().toBool(), expected);
        // The deletion may come after the signal, once the event loop runs again, so the check is
        // repeated until it holds or times out.
        QTRY_VERIFY(report.isNull());
    }

    // A report destroyed while its upload is under way abandons it quietly.
    void destroyedWhileUploading()
    {
        m_server.enqueueReply(
            CStubHttpServer::Reply::soap(200, answer("<ReportCrashResult>NoError</ReportCrashResult>", ""), 300));
        // Created without self-deletion, so the delete below is the only one.
        auto* report = new CZipCrashReport(QStringLiteral("P"), QString(), QString(), false);
        QSignalSpy result(report, &CZipCrashReport::resultOfSend);
        const int requestsBefore = int(m_server.requests().size());
        report->sendZipToServer();
        // Waits until the request has reached the stub, so the report is destroyed in mid-upload
        // and not before it began.
        QTRY_COMPARE(int(m_server.requests().size()), requestsBefore + 1);
        delete report;
        // Outlasts the 300 given to the stub's reply, so a late answer would still be noticed by
        // the spy.
        QTest::qWait(400);
        QCOMPARE(result.count(), 0);
    }

    // An archive that is gone fails at once, and a self-deleting report still deletes itself.
    void missingArchive()
    {
        QPointer<CZipCrashReport> report = new CZipCrashReport(QStringLiteral("P"), QString(), QString(), true);
        // The archive is removed after packing and before sending, so the failure arises in
        // sendZipToServer itself.
        QVERIFY(QFile::remove(report->getZipFilePath()));
        QSignalSpy result(report.data(), &CZipCrashReport::resultOfSend);
        report->sendZipToServer();
        // The failure is signalled before sendZipToServer returns; only the deletion is given
        // time.
        QCOMPARE(result.count(), 1);
        QCOMPARE(result.first().first().toBool(), false);
        QTRY_VERIFY(report.isNull());
    }

private:
    // Writes the value straight into the preferences file; sync puts it on disk at once, so that a
    // reader opening the file afterwards finds it.
    void setHost(const QString& value)
    {
        QSettings preferences(m_preferences, QSettings::IniFormat);
        preferences.setValue(kCrashReportHostPreferenceKey, value);
        preferences.sync();
    }

    // Members are destroyed in reverse order, so the server goes first and the folder is removed
    // last.
    QTemporaryDir m_folder;
    QString m_preferences;
    QString m_crashDir;
    QString m_tempDir;
    QString m_logDir;
    CStubHttpServer m_server;
};

// The tests need an event loop but no widgets. The .moc file is included below because the
// Q_OBJECT class is defined in this source file.
QOV_TEST_GUILESS_MAIN(CZipCrashReportTest)
#include "tst_zipCrashReport.moc"
