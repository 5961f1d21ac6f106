// Usage statistics against a loopback stub: nothing without consent, the
// events and their properties as the service decodes them, the session
// start that waits for the hardware facts, and a quit that a silent service
// cannot hold up.

#include <logCapture.h>
#include <qovTestSupport.h>
#include <stubHttpServer.h>
#include <usageEvents.h>

#include <interfaces/IApplication.h>
#include <keys/correctionEngineKeys.h>
#include <onlineServices/statisticHandler.h>
#include <photoshopRecord/PhotoshopClientDataStructure.h>
#include <photoshopRecord/PhotoshopDataStructure.h>
#include <storageLocation/storageLocation.h>
#include <utilsDll/launchFlags.h>
#include <utilsDll/settings/settings.h>

#include <Qov/Dictionary.h>
#include <Qov/Metadata.h>

#include <QElapsedTimer>

using namespace QOV_ztnv7;

namespace {

// Plays the program for the handler, which is given a pointer to it in makeHandler(). The fields
// are public so that a case can set mode, previousState or the exchange record before it asks for
// a report.
class CFakeApplication final : public IApplication
{
public:
    LaunchMode launchMode() const override { return mode; }
    QString launchedInstanceName() const override { return QStringLiteral("Standalone"); }
    // Hands out the address of the fake's own record, so a version written there by a case is what
    // the handler reads. The pointer holds as long as the fake itself.
    PhotoshopClientDataStructure* photoshopData() override { return &record; }
    QDateTime startTime() const override { return started; }
    QWidget* mainWindow() const override { return nullptr; }
    bool launchedWithFiles() const override { return withFiles; }
    QList<QByteArray> windowStateForPhotoshop() const override { return {}; }
    QString previousSessionState() const override { return previousState; }
    void enableCrashWatcher(bool) override {}

    LaunchMode mode = LaunchMode::Standalone;
    // Three seconds back, so the run already has a start in the past when a handler is made.
    QDateTime started = QDateTime::currentDateTime().addSecs(-3);
    bool withFiles = false;
    // A clean end is the default because "crashed" and "started" each add an "Abnormal
    // termination" event to the session start, which would upset the cases that count exactly one
    // request.
    QString previousState = QStringLiteral("finished");
    PhotoshopClientDataStructure record;
};

using SEvent = QovTest::SUsageEvent;

// Fixed facts whose reported form the tests know. Only the number of displays varies, and the
// second one, index 1, is the only high-resolution one, so a case needs at least two displays to
// see that switch set.
ComputerData sampleHardware(int displays)
{
    ComputerData data;
    data.platform = QStringLiteral("Linux");
    data.version = QStringLiteral("Debian GNU/Linux 12 (bookworm)");
    // The ampersand is there to be escaped: it separates fields in a form-encoded text, and the
    // model must come out of the decoded event whole.
    data.cpuModel = QStringLiteral("Test CPU & Co");
    data.cpuSpeed = 3.6f;
    data.cpuCount = 8;
    // In megabytes: 16384 / 1024 gives the "16.0" that the session start is expected to carry.
    data.memorySize = 16384;
    data.swapSize = 2048;
    for (int i = 0; i < displays; ++i)
        data.displays << DisplayInfo{QStringLiteral("Screen %1").arg(i + 1), 1920, 1080, 96.f, i == 1};
    return data;
}

// The settings of a saved picture: "key=value" texts, "true" and "false" as
// switches.
Qov::Dictionary savedSettings(const QStringList& entries)
{
    Qov::Dictionary settings;
    for (const QString& entry : entries) {
        // Only the first "=" separates, since the value is everything after it: "a=b=c" gives key
        // "a" and value "b=c". An entry without "=" gets an empty text as its value.
        const QString key = entry.section(QLatin1Char('='), 0, 0);
        const QString value = entry.section(QLatin1Char('='), 1);
        // Switches must be stored as a bool and not as the text "true", because Qov::Value keeps
        // the type it was built from.
        if (value == QLatin1String("true") || value == QLatin1String("false"))
            settings.SetValueForKey(key.toStdString(), Qov::Value(value == QLatin1String("true")));
        else
            settings.SetValueForKey(key.toStdString(), Qov::Value(value.toStdString()));
    }
    return settings;
}

// Used twice: as the file the host's record points to, and as the source of the camera maker that
// the resulting event is compared with.
QString photoPath()
{
    return QovTest::testDataDir() + QStringLiteral("/photos/canon_eos_6d_adobergb_small.jpg");
}

// What the program reports, by name: each runs one report through the
// interface the program reaches the handler by.
void report(IUsageStatistics& statistics, const QString& trigger)
{
    using namespace CorrectionEngineKeys;
    if (trigger == QLatin1String("saved")) {
        // 6000 x 4000 is 24,000,000 pixels, reported as "24.0" megapixels.
        const SSavedImageFacts facts{QStringLiteral("JPG"),   QStringLiteral("TIFF"),   QSize(6000, 4000),
                                     QStringLiteral("Warm"),  QStringLiteral("Canon"), QStringLiteral("EOS 6D"),
                                     QStringLiteral("24-105")};
        statistics.imageSaved(facts, savedSettings({kBlackAndWhiteActive.qString() + QStringLiteral("=true"),
                                                    kColorRenderingType.qString() + QStringLiteral("=Film")}));
    } else if (trigger == QLatin1String("savedBare")) {
        // 4000 x 3001 is 12,004,000 pixels, which the one decimal place brings to "12.0". The
        // empty camera, lens and preset texts and the empty dictionary show what is told when
        // nothing is known.
        statistics.imageSaved({QStringLiteral("RAW"), QStringLiteral("JPG"), QSize(4000, 3001), {}, {}, {}, {}},
                              Qov::Dictionary());
    } else if (trigger == QLatin1String("savedBwPreset")) {
        // The black-and-white switch is off while the preset type is "bwpreset", and "is BW=true"
        // is expected: the preset type alone is enough. The 100 pixels come out as "0.0"
        // megapixels, not as an empty text.
        statistics.imageSaved({QStringLiteral("JPG"), QStringLiteral("JPG"), QSize(10, 10), {}, {}, {}, {}},
                              savedSettings({kBlackAndWhiteActive.qString() + QStringLiteral("=false"),
                                             kPresetType.qString() + QStringLiteral("=bwpreset")}));
    } else if (trigger.startsWith(QLatin1String("host"))) {
        // Covers both "host" and "hostMissing", which differ only in the path they record.
        PhotoshopDataStructure record;
        record.setString("originalImageFilePath",
                         trigger == QLatin1String("hostMissing") ? std::string("/nonexistent/photo.jpg")
                                                                 : photoPath().toStdString());
        // The size comes from the record and not from the photo file: 600 x 400 is 240,000 pixels,
        // so "0.2" megapixels are expected.
        record.setInt32("width", 600);
        record.setInt32("height", 400);
        statistics.imageHandedToHost(record, Qov::Dictionary(), QStringLiteral("Warm"));
    } else if (trigger == QLatin1String("batch")) {
        // The order is aborted, items, processed items, errors. The three counts all differ, so a
        // mix-up of two of them would show in the event.
        statistics.batchDone(false, 3, 2, 1, QStringLiteral("Warm"));
    }
}

// Everything but the fetching method is fixed, as the method alone decides whether an event is
// sent and what its "Method" says.
DownloadedModuleData fetchedModule(DownloadedModuleData::DownloadingMethod method)
{
    return {QStringLiteral("C33759b_023"), QStringLiteral("Canon"), QStringLiteral("Canon EOS 6D"),
            QStringLiteral("EF24-105mm f/4L IS USM"), method};
}

} // namespace

// Each case sets up the fake application and the consent, makes one handler that talks to the
// loopback stub, and then judges the handler by the requests the stub received. QtTest runs init()
// before each data row, so rows share no handler, stub or application state.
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
    void sessionStartGivesUpWaitingForHardware();
    void sessionStartNamesTheHostVersion_data();
    void sessionStartNamesTheHostVersion();
    void eventsAndTheirProperties_data();
    void eventsAndTheirProperties();
    void reportsFromTheProgram_data();
    void reportsFromTheProgram();
    void quitWithSilentServiceIsBounded();
    void refusedAddresses_data();
    void refusedAddresses();

private:
    // The result stays owned by m_handler and is valid until the next makeHandler() or init().
    CStatisticHandler* makeHandler();
    QList<SEvent> events() const;

    // The stub and the application are declared before the handler because members are destroyed
    // in reverse order: the handler goes first, while what it points to still exists.
    std::unique_ptr<CStubHttpServer> m_stub;
    CFakeApplication m_application;
    std::unique_ptr<CStatisticHandler> m_handler;
    QovTest::CLogCapture m_log{QStringLiteral("tst_statistics")};
};

void TestStatistics::initTestCase()
{
    m_log.start();
    // Runs before any case reads or writes settings, so the consent that the cases switch on, off
    // or remove lands in a scratch preferences file.
    CStorageLocation::initializeFromPreferencesFile(QovTest::scratchFolder(QStringLiteral("prefs"))
                                                    + QStringLiteral("/preferences.ini"));
}

void TestStatistics::init()
{
    // The handler has to go before the stub and the application are replaced below, since it holds
    // a pointer to the one and sends to the other.
    m_handler.reset();
    m_stub = std::make_unique<CStubHttpServer>();
    QVERIFY(m_stub->start());
    // Answers each request that a case has not arranged otherwise, so sends complete at once. Only
    // the quit case puts silence in its place.
    m_stub->setDefaultReply(CStubHttpServer::Reply::html(200, "1"));
    // Assigns over the same object, so its address stays and only the fields return to their
    // defaults.
    m_application = CFakeApplication();
    // Consent is stored in the settings and outlives a case, so it has to be given again after the
    // rows that refuse or remove it.
    allowStatisticSending(true);
}

CStatisticHandler* TestStatistics::makeHandler()
{
    m_handler = std::make_unique<CStatisticHandler>(&m_application);
    // Set before the handler sends anything, so the first event already goes to the stub. The stub
    // must be running by then, because its URL depends on the started server.
    m_handler->setServiceUrl(m_stub->url());
    return m_handler.get();
}

// Decodes afresh on each call, so a later call also sees events that arrived in between. The
// entries are in the order of the stub's requests, which lets the cases use first() and last().
QList<SEvent> TestStatistics::events() const
{
    return QovTest::decodeUsageEvents(*m_stub);
}

void TestStatistics::noConsentNoRequest_data()
{
    QTest::addColumn<bool>("stored");
    QTest::newRow("refused") << true;
    // Consent that was never stored has to count as a refusal, not as a default yes.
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
    // With consent this state would add a second event to the session start, so it gives the
    // handler one more thing that it must hold back.
    m_application.previousState = QStringLiteral("crashed");
    CStatisticHandler& handler = *makeHandler();
    const ComputerData hardware = sampleHardware(1);
    // The facts come first, so the session start has nothing left to wait for and its absence can
    // only be due to the consent.
    handler.receiveHardwareData(&hardware);
    handler.sendSessionStartedStatistics();
    handler.sendFeatureUsedStatistics(QStringLiteral("HSL was used"));
    handler.sendBatchStatistics(false, 3, 3, 0, QStringLiteral("Warm"));
    handler.sendAbnormalTerminationStatistics(QStringLiteral("ZUDuvi"), QStringLiteral("Crashed"));
    handler.sendSessionEndStatistic(120);
    for (const char* trigger : {"saved", "host", "batch"})
        report(handler, QLatin1String(trigger));
    handler.sendNewModuleInstalledStatistics(fetchedModule(DownloadedModuleData::AutoDownload));
    handler.onAppAboutToQuit();
    // Sending is asynchronous, so a count taken right away would be zero even if a request were
    // under way.
    QTest::qWait(300);
    QCOMPARE(m_stub->requests().size(), 0);
    // The sender is not even created. With consent it exists after the first event, as
    // refusedAddresses() checks.
    QVERIFY(!handler.sender());
}

void TestStatistics::sessionStartCarriesHardwareAndPreviousEnd_data()
{
    QTest::addColumn<QString>("previousState");
    QTest::addColumn<QString>("reason");
    // The state the last run left behind decides: "crashed" becomes "Crashed", and "started", a
    // run that never noted its end, becomes "Hangout". An empty reason means that only the session
    // start is sent.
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
    // Three displays are one more than the event describes: "Display count" says 3 while there are
    // no "Display3" properties.
    const ComputerData hardware = sampleHardware(3);
    handler.receiveHardwareData(&hardware);
    handler.sendSessionStartedStatistics();
    handler.sendSessionStartedStatistics(); // once per run
    const int expected = reason.isEmpty() ? 1 : 2;
    QTRY_COMPARE(m_stub->requests().size(), expected);
    // A surplus request from the second call would arrive after the expected number was reached,
    // so the count is taken again a little later.
    QTest::qWait(100);
    QCOMPARE(m_stub->requests().size(), expected);

    const QList<SEvent> sent = events();
    // The order matters too: the session start comes first and the report on the previous run
    // second.
    QCOMPARE(sent[0].name, CStatisticHandler::sessionStartedEventName());
    QVERIFY(!sent[0].rawBase64Characters);
    const QJsonObject& start = sent[0].properties;
    QCOMPARE(start.value("Method").toString(), QStringLiteral("Direct launch"));
    QCOMPARE(start.value("CPU model").toString(), QStringLiteral("Test CPU & Co"));
    // Numbers travel as texts with one decimal place, so the float 3.6f is compared as "3.6" and
    // no rounding error shows.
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
    // Long enough for tries by the retry timer, none of which may send while the facts are still
    // out.
    QTest::qWait(700);
    QCOMPARE(m_stub->requests().size(), 0);
    const ComputerData hardware = sampleHardware(1);
    handler.receiveHardwareData(&hardware);
    QTRY_COMPARE(m_stub->requests().size(), 1);
    // A retry still scheduled after the facts arrived would show up here as a second request.
    QTest::qWait(700);
    QCOMPARE(m_stub->requests().size(), 1);
    QCOMPARE(events().first().properties.value("Display1 model").toString(), QStringLiteral("Screen 1"));
}

// Hardware facts that never come hold the session start back only so long:
// then it goes out without them, once, and the log says they were missing.
void TestStatistics::sessionStartGivesUpWaitingForHardware()
{
    CStatisticHandler& handler = *makeHandler();
    // The result is dropped on purpose: this call moves the log's reading position, so that the
    // next newLines() returns only what this case logged.
    m_log.newLines();
    // Each try that finds no facts counts, the retry timer's as these.
    for (int i = 0; i < 40 && m_stub->requests().isEmpty(); ++i) {
        // Calling directly uses up the permitted tries without waiting for the timer. The loop may
        // call a few times more before the stub has seen the request, which does no harm because
        // the start is sent once per run.
        handler.sendSessionStartedStatistics();
        QCoreApplication::processEvents();
    }
    QTRY_COMPARE(m_stub->requests().size(), 1);
    const QJsonObject start = events().constFirst().properties;
    QVERIFY(start.contains("Method"));
    // Only the hardware properties are left out. "Method", which comes from the launch, is still
    // there.
    QVERIFY(!start.contains("CPU model"));
    QVERIFY(!start.contains("Display count"));
    const QStringList missing = m_log.newLines().filter(QStringLiteral("ASSERT in"));
    // One line for the whole wait, not one for each try that found no facts.
    QCOMPARE(missing.size(), 1);
    QVERIFY2(missing.constFirst().contains(QStringLiteral("sessionStartedParams"))
                 && missing.constFirst().contains(QStringLiteral("statisticHandler.cpp")),
             qPrintable(missing.constFirst()));
    // Giving up counts as having sent the start, so a later call must not send it again.
    handler.sendSessionStartedStatistics();
    QTest::qWait(100);
    QCOMPARE(m_stub->requests().size(), 1);
}

void TestStatistics::sessionStartNamesTheHostVersion_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("recorded"); // the host's version in the exchange record
    QTest::addColumn<QString>("sent");     // empty: no "Host app version"
    QTest::addColumn<QString>("method");

    // The enum travels through the int column and is cast back in the test.
    const int photoHost = int(LaunchMode::Photoshop);
    QTest::newRow("photo host, three parts") << photoHost << "25.0.5" << "25.0" << "Plugin";
    QTest::newRow("photo host, four parts") << photoHost << "6.25.0.5" << "6.25" << "Plugin";
    QTest::newRow("photo host, two parts") << photoHost << "26.1" << "26.1" << "Plugin";
    QTest::newRow("photo host, none recorded") << photoHost << "" << "" << "Plugin";
    // The record holds a version here as well, but without a host it must not be reported.
    QTest::newRow("stand-alone") << int(LaunchMode::Standalone) << "25.0.5" << "" << "Direct launch";
    // No catalogue host runs here: its program file tells no version.
    QTest::newRow("catalogue host") << int(LaunchMode::Lightroom) << "25.0.5" << "" << "Plugin";
}

// The session start names the host's major and minor version, as far as
// the launch has a host that tells it.
void TestStatistics::sessionStartNamesTheHostVersion()
{
    QFETCH(int, mode);
    QFETCH(QString, recorded);
    QFETCH(QString, sent);
    QFETCH(QString, method);
    m_application.mode = LaunchMode(mode);
    // An empty cell leaves the key out of the record altogether, which is not the same as
    // recording an empty version.
    if (!recorded.isEmpty())
        m_application.record.setString("HostAppVersion", recorded.toStdString());
    CStatisticHandler& handler = *makeHandler();
    const ComputerData hardware = sampleHardware(1);
    handler.receiveHardwareData(&hardware);

    handler.sendSessionStartedStatistics();

    QTRY_COMPARE(m_stub->requests().size(), 1);
    const QJsonObject start = events().first().properties;
    QCOMPARE(start.value("Method").toString(), method);
    QCOMPARE(start.value("Host app version").toString(), sent);
    // value() gives an empty text both for an absent property and for an empty one, so only this
    // check proves that the property is left out.
    QCOMPARE(start.contains("Host app version"), !sent.isEmpty());
}

void TestStatistics::eventsAndTheirProperties_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("value");
    // For a feature the event's name is also the name of its property, and the value is always
    // "1".
    QTest::newRow("feature") << "feature"
                             << "Split Toning color added"
                             << "Split Toning color added"
                             << "1";
    // The preset is passed as an identifier in braces, and "Custom" is sent in its place. The next
    // row has only the opening brace, so it counts as an ordinary name and goes out as it is.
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
    // The duration is passed in seconds and reported in minutes: 150 / 60 is 2.5.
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
        // The session end is tested after a session start. Waiting for the start to arrive first
        // makes sure that the end is the last event the stub holds.
        handler.sendSessionStartedStatistics();
        QTRY_COMPARE(m_stub->requests().size(), 1);
        handler.sendSessionEndStatistic(150);
    }
    // The name is part of the condition because in the session-end row a request is already there:
    // waiting for just any request would look at the start instead.
    QTRY_VERIFY(!m_stub->requests().isEmpty() && events().last().name == event);
    QCOMPARE(events().last().properties.value(property).toString(), value);
    QCOMPARE(events().last().properties.value("Instance").toString(), QStringLiteral("Standalone"));
}

void TestStatistics::reportsFromTheProgram_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<QString>("event"); // empty: nothing is sent
    // Each entry is "name=value". Nothing after the "=" means that the property is present but
    // empty, as with "CAF ID=".
    QTest::addColumn<QStringList>("properties");
    QTest::newRow("picture saved") << "saved"
                                   << "Image saved"
                                   << QStringList{"Input format=JPG",    "Input megapixels=24.0", "Body maker=Canon",
                                                  "Body model=EOS 6D",   "Lens=24-105",           "is BW=true",
                                                  "Color Rendering=Film", "Output format=TIFF",   "CAF ID=",
                                                  "Preset name=Warm"};
    QTest::newRow("picture saved, nothing set") << "savedBare"
                                                << "Image saved"
                                                << QStringList{"Input format=RAW", "Input megapixels=12.0",
                                                               "is BW=false", "Color Rendering=None",
                                                               "Preset name=None", "Lens="};
    QTest::newRow("black-and-white preset") << "savedBwPreset"
                                            << "Image saved" << QStringList{"is BW=true", "Input megapixels=0.0"};
    QTest::newRow("host took its picture") << "host"
                                           << "Image saved"
                                           << QStringList{"Input format=JPG", "Output format=Buffer",
                                                          "Input megapixels=0.2", "Preset name=Warm"};
    // The picture the record names cannot be read, so no event goes out, not even one with the
    // size that the record does hold.
    QTest::newRow("host document unreadable") << "hostMissing" << "" << QStringList{};
    QTest::newRow("batch done") << "batch"
                                << "Batch processing done"
                                << QStringList{"Aborted=false", "Number of items=3", "Number of processed items=2",
                                               "Number of errors=1", "Preset name=Warm"};
    QTest::newRow("module fetched") << "moduleAuto"
                                    << "New module installed"
                                    << QStringList{"CAF ID=C33759b_023", "Body maker=Canon", "Body model=Canon EOS 6D",
                                                   "Lens=EF24-105mm f/4L IS USM", "Method=Auto download"};
    QTest::newRow("module for the chosen lens") << "moduleChosen"
                                                << "New module installed" << QStringList{"Method=With ambiguity"};
    // An upgrade is no new installation and an unknown way cannot be named, so neither is
    // reported.
    QTest::newRow("module upgraded") << "moduleUpgrade" << "" << QStringList{};
    QTest::newRow("module fetched an unknown way") << "moduleUnknown" << "" << QStringList{};
}

// Each report of the program gives exactly one event with its properties,
// or none where nothing is to be told.
void TestStatistics::reportsFromTheProgram()
{
    QFETCH(QString, trigger);
    QFETCH(QString, event);
    QFETCH(QStringList, properties);
    CStatisticHandler& handler = *makeHandler();
    const ComputerData hardware = sampleHardware(1);
    handler.receiveHardwareData(&hardware);
    // Only module triggers are in this table. A trigger not found here goes through report().
    const QHash<QString, DownloadedModuleData::DownloadingMethod> modules{
        {QStringLiteral("moduleAuto"), DownloadedModuleData::AutoDownload},
        {QStringLiteral("moduleChosen"), DownloadedModuleData::WithAmbiguity},
        {QStringLiteral("moduleUpgrade"), DownloadedModuleData::Upgrade},
        {QStringLiteral("moduleUnknown"), DownloadedModuleData::Unknown}};
    if (modules.contains(trigger))
        handler.sendNewModuleInstalledStatistics(fetchedModule(modules.value(trigger)));
    else
        report(handler, trigger);

    const int expected = event.isEmpty() ? 0 : 1;
    if (expected)
        QTRY_COMPARE(m_stub->requests().size(), 1);
    // Gives an unexpected request time to arrive. For the rows that expect none, this wait is the
    // whole of the check.
    QTest::qWait(200);
    QCOMPARE(m_stub->requests().size(), expected);
    // There is no event to look at, and first() needs a list that is not empty.
    if (!expected)
        return;
    const SEvent sent = events().first();
    QCOMPARE(sent.name, event);
    for (const QString& property : properties) {
        const QString name = property.section(QLatin1Char('='), 0, 0);
        // Checked apart from the value, because an absent property reads as an empty text and
        // would pass for an expected empty one such as "Lens=".
        QVERIFY2(sent.properties.contains(name), qPrintable(name));
        QCOMPARE(sent.properties.value(name).toString(), property.section(QLatin1Char('='), 1));
    }
    if (trigger == QLatin1String("host")) {
        // The camera as the host's document records it.
        Qov::ImageStatus status;
        const auto metadata = Qov::Metadata::LoadMetadata(photoPath().toStdString(), status);
        QVERIFY(metadata);
        const auto maker = metadata->GetTagItem(Qov::Metadata::kTagMake);
        QVERIFY(maker && std::holds_alternative<std::string>(*maker));
        // An empty maker here would make the comparison below pass even for an event without one.
        QVERIFY(!std::get<std::string>(*maker).empty());
        QCOMPARE(sent.properties.value("Body maker").toString(), QString::fromStdString(std::get<std::string>(*maker)));
    }
}

// A service that never answers holds the quit for at most the quit wait;
// the request is cancelled, not left behind.
void TestStatistics::quitWithSilentServiceIsBounded()
{
    // Replaces the default reply before anything is sent, so the only request of this case never
    // gets an answer.
    m_stub->setDefaultReply(CStubHttpServer::Reply::silence());
    CStatisticHandler& handler = *makeHandler();
    handler.sendFeatureUsedStatistics(QStringLiteral("Frame was used"));
    // The request must have reached the stub before the quit begins; otherwise the quit might find
    // nothing under way and return at once.
    QTRY_COMPARE(m_stub->requests().size(), 1);
    QCOMPARE(handler.sender()->pendingCount(), 1);
    QElapsedTimer clock;
    clock.start();
    handler.onAppAboutToQuit();
    // Read right after the call returns, so the checks that follow do not count as waiting.
    const qint64 waited = clock.elapsed();
    // onAppAboutToQuit() has to clear the request itself: no event loop runs between its return
    // and this check.
    QCOMPARE(handler.sender()->pendingCount(), 0);
    // Bounded: the wait ends at its limit, not when the service gives up.
    QVERIFY2(waited < CStatisticHandler::kQuitWaitMs + 3000, qPrintable(QString::number(waited)));
}

void TestStatistics::refusedAddresses_data()
{
    QTest::addColumn<QUrl>("service");
    QTest::newRow("plain http, not loopback") << QUrl(QStringLiteral("http://192.0.2.1:8080"));
    QTest::newRow("built-in host") << CStatisticSender::configuredServiceUrl();
    // The host is loopback, but without a scheme the address is refused all the same.
    QTest::newRow("no scheme") << QUrl(QStringLiteral("//127.0.0.1:1"));
}

// Plain http goes only to loopback, and the built-in host (no service
// configured) is never contacted: no request is even started.
void TestStatistics::refusedAddresses()
{
    QFETCH(QUrl, service);
    // Guards the "built-in host" row: in a build with a configured service that row would hold an
    // address that may be contacted.
    QVERIFY(CStatisticSender::configuredServiceUrl().host().endsWith(QLatin1String(".invalid")));
    CStatisticHandler& handler = *makeHandler();
    // Replaces the stub's URL that makeHandler() has just set.
    handler.setServiceUrl(service);
    handler.sendFeatureUsedStatistics(QStringLiteral("Texture was used"));
    // The sender exists, so consent was not the obstacle and the empty queue below is due to the
    // address.
    QVERIFY(handler.sender());
    // Read at once, with no event loop in between, so a request that was started and then failed
    // would still be counted.
    QCOMPARE(handler.sender()->pendingCount(), 0);
}

// Supplies main(). The .moc file has to be included below because the Q_OBJECT class is defined in
// this source file; without it the class's meta-object code would not be linked.
QOV_TEST_MAIN(TestStatistics)
#include "tst_statistics.moc"
