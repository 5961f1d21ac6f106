#include <processUsage.h>
#include <qovTestSupport.h>
#include <stubHttpServer.h>

#include <storageLocation/storageLocation.h>
#include <utilsWidgets/crashReport/zipCrashReport.h>
#include <utilsDll/launchFlags.h>
#include <utilsWidgets/network/boundedNetworkAccessManager.h>
#include <utilsDll/qovConstants.h>
#include <utilsWidgets/soap/qtSoapHttpTransport.h>

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace QOV_ztnv7;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(CStubHttpServer::Reply)

namespace {

// Short waits, so a request that is never answered ends within the test.
const CReplyLimits kLimits{qint64(1) << 20, 1000ms, 3000ms};
// Longer than any limited request may take, and far shorter than an
// unlimited one would.
constexpr int kEndWaitMs = 15000;
// What a reply may add to the peak memory: the limit and some buffers, and
// the malloc arena of Qt's network thread (up to 64 MiB of it touched, so
// runs measured 60-70 MiB), never what the server sends: an unbounded client
// reads gigabytes from the endless stub within the request's time limit.
constexpr quint64 kMemoryGrowthBound = quint64(256) << 20;

QByteArray answer(const QByteArray& result)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
           "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
           "<ReportCrashResponse xmlns=\"http://tempuri.org/CollectDump\">"
           + result + "</ReportCrashResponse></soap:Body></soap:Envelope>";
}

} // namespace

class CUploadBoundsTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        CBoundedNetworkAccessManager::setDefaultReplyLimits(kLimits);
        m_preferences = QDir(m_folder.path()).filePath(QStringLiteral("Preferences.ini"));
        CStorageLocation::initializeFromPreferencesFile(m_preferences);
        QVERIFY(m_server.start());
        QSettings preferences(m_preferences, QSettings::IniFormat);
        preferences.setValue(kCrashReportHostPreferenceKey, QStringLiteral("127.0.0.1:%1").arg(m_server.port()));
        preferences.sync();
        allowCrashReportSending(true);
    }

    void init()
    {
        // Each report packs the dumps waiting in the crash folder.
        QVERIFY(QovTest::writeFile(CStorageLocation::crashTempFilesPath() + QStringLiteral("crash.dmp"), "dump"));
    }

    void hostileReplies_data()
    {
        QTest::addColumn<CStubHttpServer::Reply>("reply");
        QTest::addColumn<QString>("why");

        QTest::newRow("huge reply") << CStubHttpServer::Reply::streamed(qint64(1) << 30) << QStringLiteral("announces");
        QTest::newRow("endless reply") << CStubHttpServer::Reply::streamed(CStubHttpServer::Reply::kEndless)
                                       << QStringLiteral("larger than");
        QTest::newRow("silent server") << CStubHttpServer::Reply::silence() << QStringLiteral("nothing arrived");
        QTest::newRow("reply that trickles for ever")
            << CStubHttpServer::Reply::streamed(CStubHttpServer::Reply::kEndless, 100)
            << QStringLiteral("no complete reply");
    }

    // A server that answers too much, never stops or never answers ends the
    // SOAP request with a fault that says why, in bounded memory and time.
    void hostileReplies()
    {
        QFETCH(CStubHttpServer::Reply, reply);
        QFETCH(QString, why);
        m_server.enqueueReply(reply);
        QtSoapHttpTransport transport;
        transport.setHost(QStringLiteral("127.0.0.1"), int(m_server.port()));
        QSignalSpy ready(&transport, qOverload<>(&QtSoapHttpTransport::responseReady));
        const quint64 memoryBefore = QovTest::peakResidentBytes();

        QtSoapMessage request;
        request.setMethod(QStringLiteral("Echo"), QStringLiteral("urn:test"));
        transport.submitRequest(request, QStringLiteral("/svc"));
        QVERIFY(ready.wait(kEndWaitMs));

        QVERIFY(transport.getResponse().isFault());
        const QString fault = transport.getResponse().faultString().toString();
        QVERIFY2(fault.contains(why), qPrintable(fault));
        const quint64 growth = QovTest::peakResidentBytes() - memoryBefore;
        QVERIFY2(growth < kMemoryGrowthBound, qPrintable(QString::number(growth)));
    }

    // A reply within the limits is read as before.
    void replyWithinTheLimits()
    {
        m_server.enqueueReply(CStubHttpServer::Reply::soap(200, answer("<ReportCrashResult>NoError</ReportCrashResult>")
                                                                    + QByteArray(kLimits.maxReplyBytes / 2, ' ')));
        QtSoapHttpTransport transport;
        transport.setHost(QStringLiteral("127.0.0.1"), int(m_server.port()));
        QSignalSpy ready(&transport, qOverload<>(&QtSoapHttpTransport::responseReady));
        QtSoapMessage request;
        request.setMethod(QStringLiteral("Echo"), QStringLiteral("urn:test"));
        transport.submitRequest(request, QStringLiteral("/svc"));
        QVERIFY(ready.wait(kEndWaitMs));
        QVERIFY(!transport.getResponse().isFault());
        QCOMPARE(transport.getResponse().method()[QStringLiteral("ReportCrashResult")].toString(),
                 QStringLiteral("NoError"));
    }

    // The crash-report upload shares the limits: against an endless or a
    // silent server it reports failure.
    void crashReportUpload_data()
    {
        QTest::addColumn<CStubHttpServer::Reply>("reply");
        QTest::newRow("endless reply") << CStubHttpServer::Reply::streamed(CStubHttpServer::Reply::kEndless);
        QTest::newRow("silent server") << CStubHttpServer::Reply::silence();
    }

    void crashReportUpload()
    {
        QFETCH(CStubHttpServer::Reply, reply);
        m_server.enqueueReply(reply);
        const int requestsBefore = int(m_server.requests().size());
        CZipCrashReport report(QStringLiteral("P"), QString(), QString(), false);
        QSignalSpy result(&report, &CZipCrashReport::resultOfSend);
        const quint64 memoryBefore = QovTest::peakResidentBytes();
        report.sendZipToServer();
        QVERIFY(result.wait(kEndWaitMs));
        QCOMPARE(result.first().first().toBool(), false);
        QCOMPARE(int(m_server.requests().size()), requestsBefore + 1);
        const quint64 growth = QovTest::peakResidentBytes() - memoryBefore;
        QVERIFY2(growth < kMemoryGrowthBound, qPrintable(QString::number(growth)));
    }

private:
    QTemporaryDir m_folder;
    QString m_preferences;
    CStubHttpServer m_server;
};

QOV_TEST_GUILESS_MAIN(CUploadBoundsTest)
#include "tst_uploadBounds.moc"
