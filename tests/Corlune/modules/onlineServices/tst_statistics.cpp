// Usage statistics against a loopback stub: nothing without consent, the
// events and their properties as the service decodes them, the session
// start that waits for the hardware facts, and a quit that a silent service
// cannot hold up.

#include <qovTestSupport.h>
#include <stubHttpServer.h>

#include <interfaces/IApplication.h>
#include <onlineServices/statisticHandler.h>
#include <storageLocation/storageLocation.h>
#include <utilsDll/launchFlags.h>
#include <utilsDll/settings/settings.h>

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

using namespace QOV_ztnv7;

namespace {

class CFakeApplication final : public IApplication
{
public:
    LaunchMode launchMode() const override { return mode; }
    QString launchedInstanceName() const override { return QStringLiteral("Standalone"); }
    PhotoshopClientDataStructure* photoshopData() override { return nullptr; }
    QDateTime startTime() const override { return started; }
    QWidget* mainWindow() const override { return nullptr; }
    bool launchedWithFiles() const override { return withFiles; }
    QList<QByteArray> windowStateForPhotoshop() const override { return {}; }
    QString previousSessionState() const override { return previousState; }
    void enableCrashWatcher(bool) override {}

    LaunchMode mode = LaunchMode::Standalone;
    QDateTime started = QDateTime::currentDateTime().addSecs(-3);
    bool withFiles = false;
    QString previousState = QStringLiteral("finished");
};

struct SEvent
{
    QString name;
    QJsonObject properties;
    // The payload left "+", "/" and "=" of its Base64 text unencoded.
    bool rawBase64Characters = false;
};

// What the service reads from one request.
SEvent decode(const CStubHttpServer::Request& request)
{
    const QUrl url(QString::fromLatin1(request.path));
    const QUrlQuery query(url);
    SEvent event;
    if (url.path() != QLatin1String("/track/") || query.queryItemValue(QStringLiteral("ip")) != QLatin1String("0"))
        return event;
    const QByteArray encoded = query.queryItemValue(QStringLiteral("data"), QUrl::FullyEncoded).toLatin1();
    event.rawBase64Characters = encoded.contains('+') || encoded.contains('/') || encoded.contains('=');
    const QByteArray base64 = QUrl::fromPercentEncoding(encoded).toLatin1();
    const QJsonObject root = QJsonDocument::fromJson(QByteArray::fromBase64(base64)).object();
    event.name = root.value(QStringLiteral("event")).toString();
    event.properties = root.value(QStringLiteral("properties")).toObject();
    return event;
}

ComputerData sampleHardware(int displays)
{
    ComputerData data;
    data.platform = QStringLiteral("Linux");
    data.version = QStringLiteral("Debian GNU/Linux 12 (bookworm)");
    data.cpuModel = QStringLiteral("Test CPU & Co");
    data.cpuSpeed = 3.6f;
    data.cpuCount = 8;
    data.memorySize = 16384;
    data.swapSize = 2048;
    for (int i = 0; i < displays; ++i)
        data.displays << DisplayInfo{QStringLiteral("Screen %1").arg(i + 1), 1920, 1080, 96.f, i == 1};
    return data;
}

} // namespace

class TestStatistics : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void noConsentNoRequest_data();
    void noConsentNoRequest();
    void sessionStartCarriesHardwareAndPreviousEnd_data();
    void sessionStartCarriesHardwareAndPreviousEnd();
    void sessionStartWaitsForHardware();
    void eventsAndTheirProperties_data();
    void eventsAndTheirProperties();
    void quitWithSilentServiceIsBounded();
    void refusedAddresses_data();
    void refusedAddresses();

private:
    CStatisticHandler* makeHandler();
    QList<SEvent> events() const;

    std::unique_ptr<CStubHttpServer> m_stub;
    CFakeApplication m_application;
    std::unique_ptr<CStatisticHandler> m_handler;
};

void TestStatistics::initTestCase()
{
    CStorageLocation::initializeFromPreferencesFile(QovTest::scratchFolder(QStringLiteral("prefs"))
                                                    + QStringLiteral("/preferences.ini"));
}

void TestStatistics::init()
{
    m_handler.reset();
    m_stub = std::make_unique<CStubHttpServer>();
    QVERIFY(m_stub->start());
    m_stub->setDefaultReply(CStubHttpServer::Reply::html(200, "1"));
    m_application = CFakeApplication();
    allowStatisticSending(true);
}

CStatisticHandler* TestStatistics::makeHandler()
{
    m_handler = std::make_unique<CStatisticHandler>(&m_application);
    m_handler->setServiceUrl(m_stub->url());
    return m_handler.get();
}

QList<SEvent> TestStatistics::events() const
{
    QList<SEvent> decoded;
    for (const CStubHttpServer::Request& request : m_stub->requests())
        decoded << decode(request);
    return decoded;
}

void TestStatistics::noConsentNoRequest_data()
{
    QTest::addColumn<bool>("stored");
    QTest::newRow("refused") << true;
    QTest::newRow("never asked") << false;
}

// Without consent no event of any kind leaves, and nothing waits to.
void TestStatistics::noConsentNoRequest()
{
    QFETCH(bool, stored);
    if (stored)
        allowStatisticSending(false);
    else
        CSettings().remove(QStringLiteral("QovSendStat"));
    m_application.previousState = QStringLiteral("crashed");
    CStatisticHandler& handler = *makeHandler();
    const ComputerData hardware = sampleHardware(1);
    handler.receiveHardwareData(&hardware);
    handler.sendSessionStartedStatistics();
    handler.sendFeatureUsedStatistics(QStringLiteral("HSL was used"));
    handler.sendBatchStatistics(false, 3, 3, 0, QStringLiteral("Warm"));
    handler.sendAbnormalTerminationStatistics(QStringLiteral("ZUDuvi"), QStringLiteral("Crashed"));
    handler.sendSessionEndStatistic(120);
    handler.onAppAboutToQuit();
    QTest::qWait(300);
    QCOMPARE(m_stub->requests().size(), 0);
    QVERIFY(!handler.sender());
}

void TestStatistics::sessionStartCarriesHardwareAndPreviousEnd_data()
{
    QTest::addColumn<QString>("previousState");
    QTest::addColumn<QString>("reason");
    QTest::newRow("crashed") << "crashed"
                             << "Crashed";
    QTest::newRow("ended from outside") << "started"
                                        << "Hangout";
    QTest::newRow("finished") << "finished"
                              << "";
    QTest::newRow("first run") << ""
                               << "";
}

void TestStatistics::sessionStartCarriesHardwareAndPreviousEnd()
{
    QFETCH(QString, previousState);
    QFETCH(QString, reason);
    m_application.previousState = previousState;
    CStatisticHandler& handler = *makeHandler();
    const ComputerData hardware = sampleHardware(3);
    handler.receiveHardwareData(&hardware);
    handler.sendSessionStartedStatistics();
    handler.sendSessionStartedStatistics(); // once per run
    const int expected = reason.isEmpty() ? 1 : 2;
    QTRY_COMPARE(m_stub->requests().size(), expected);
    QTest::qWait(100);
    QCOMPARE(m_stub->requests().size(), expected);

    const QList<SEvent> sent = events();
    QCOMPARE(sent[0].name, CStatisticHandler::sessionStartedEventName());
    QVERIFY(!sent[0].rawBase64Characters);
    const QJsonObject& start = sent[0].properties;
    QCOMPARE(start.value("Method").toString(), QStringLiteral("Direct launch"));
    QCOMPARE(start.value("CPU model").toString(), QStringLiteral("Test CPU & Co"));
    QCOMPARE(start.value("CPU speed").toString(), QStringLiteral("3.6"));
    QCOMPARE(start.value("Memory size").toString(), QStringLiteral("16.0"));
    QCOMPARE(start.value("Display count").toString(), QStringLiteral("3"));
    QCOMPARE(start.value("Display2 hires").toString(), QStringLiteral("true"));
    QVERIFY(!start.contains("Display3 model"));
    QCOMPARE(start.value("Platform").toString(), QStringLiteral("Linux"));
    QCOMPARE(start.value("Qov User ID").toString(), getUserID());
    QCOMPARE(start.value("distinct_id").toString(), getUserID());
    QVERIFY(start.value("time").toDouble() > 0);
    if (!reason.isEmpty()) {
        QCOMPARE(sent[1].name, QStringLiteral("Abnormal termination"));
        QCOMPARE(sent[1].properties.value("Reason").toString(), reason);
        QCOMPARE(sent[1].properties.value("Process").toString(), QStringLiteral("Main app"));
    }
}

// Requested before the hardware facts arrive, the session start goes out
// once they do, and only once.
void TestStatistics::sessionStartWaitsForHardware()
{
    CStatisticHandler& handler = *makeHandler();
    handler.sendSessionStartedStatistics();
    QTest::qWait(700);
    QCOMPARE(m_stub->requests().size(), 0);
    const ComputerData hardware = sampleHardware(1);
    handler.receiveHardwareData(&hardware);
    QTRY_COMPARE(m_stub->requests().size(), 1);
    QTest::qWait(700);
    QCOMPARE(m_stub->requests().size(), 1);
    QCOMPARE(events().first().properties.value("Display1 model").toString(), QStringLiteral("Screen 1"));
}

void TestStatistics::eventsAndTheirProperties_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("value");
    QTest::newRow("feature") << "feature"
                             << "Split Toning color added"
                             << "Split Toning color added"
                             << "1";
    QTest::newRow("batch, user preset") << "batchUser"
                                        << "Batch processing done"
                                        << "Preset name"
                                        << "Custom";
    QTest::newRow("batch, half a brace") << "batchBrace"
                                         << "Batch processing done"
                                         << "Preset name"
                                         << "{Warm";
    QTest::newRow("batch counts") << "batchUser"
                                  << "Batch processing done"
                                  << "Number of errors"
                                  << "2";
    QTest::newRow("saver crash") << "saver"
                                 << "Abnormal termination"
                                 << "Process"
                                 << "ZUDuvi";
    QTest::newRow("session end") << "end"
                                 << "Session ended"
                                 << "Session duration"
                                 << "2.5";
}

void TestStatistics::eventsAndTheirProperties()
{
    QFETCH(QString, call);
    QFETCH(QString, event);
    QFETCH(QString, property);
    QFETCH(QString, value);
    CStatisticHandler& handler = *makeHandler();
    const ComputerData hardware = sampleHardware(1);
    handler.receiveHardwareData(&hardware);
    if (call == QLatin1String("feature")) {
        handler.sendFeatureUsedStatistics(event);
    } else if (call == QLatin1String("batchUser")) {
        handler.sendBatchStatistics(true, 5, 4, 2, QStringLiteral("{8d0c7e1a-0000-4000-8000-000000000001}"));
    } else if (call == QLatin1String("batchBrace")) {
        handler.sendBatchStatistics(false, 1, 1, 0, QStringLiteral("{Warm"));
    } else if (call == QLatin1String("saver")) {
        handler.sendAbnormalTerminationStatistics(QStringLiteral("ZUDuvi"), QStringLiteral("Crashed"));
    } else {
        handler.sendSessionStartedStatistics();
        QTRY_COMPARE(m_stub->requests().size(), 1);
        handler.sendSessionEndStatistic(150);
    }
    QTRY_VERIFY(!m_stub->requests().isEmpty() && events().last().name == event);
    QCOMPARE(events().last().properties.value(property).toString(), value);
    QCOMPARE(events().last().properties.value("Instance").toString(), QStringLiteral("Standalone"));
}

// A service that never answers holds the quit for at most the quit wait;
// the request is cancelled, not left behind.
void TestStatistics::quitWithSilentServiceIsBounded()
{
    m_stub->setDefaultReply(CStubHttpServer::Reply::silence());
    CStatisticHandler& handler = *makeHandler();
    handler.sendFeatureUsedStatistics(QStringLiteral("Frame was used"));
    QTRY_COMPARE(m_stub->requests().size(), 1);
    QCOMPARE(handler.sender()->pendingCount(), 1);
    QElapsedTimer clock;
    clock.start();
    handler.onAppAboutToQuit();
    const qint64 waited = clock.elapsed();
    QCOMPARE(handler.sender()->pendingCount(), 0);
    // Bounded: the wait ends at its limit, not when the service gives up.
    QVERIFY2(waited < CStatisticHandler::kQuitWaitMs + 3000, qPrintable(QString::number(waited)));
}

void TestStatistics::refusedAddresses_data()
{
    QTest::addColumn<QUrl>("service");
    QTest::newRow("plain http, not loopback") << QUrl(QStringLiteral("http://192.0.2.1:8080"));
    QTest::newRow("built-in host") << CStatisticSender::configuredServiceUrl();
    QTest::newRow("no scheme") << QUrl(QStringLiteral("//127.0.0.1:1"));
}

// Plain http goes only to loopback, and the built-in host (no service
// configured) is never contacted: no request is even started.
void TestStatistics::refusedAddresses()
{
    QFETCH(QUrl, service);
    QVERIFY(CStatisticSender::configuredServiceUrl().host().endsWith(QLatin1String(".invalid")));
    CStatisticHandler& handler = *makeHandler();
    handler.setServiceUrl(service);
    handler.sendFeatureUsedStatistics(QStringLiteral("Texture was used"));
    QVERIFY(handler.sender());
    QCOMPARE(handler.sender()->pendingCount(), 0);
}

QOV_TEST_MAIN(TestStatistics)
#include "tst_statistics.moc"
