// The update check against a loopback SOAP stub: manual and automatic
// checks, a skipped version, faults, the pages an offer may open, and the
// release notes the dialog shows.

#include <logCapture.h>
#include <loopbackTlsServer.h>
#include <modalAnswerer.h>
#include <qovTestSupport.h>
#include <stubHttpServer.h>

#include <keys/settingsKeys.h>
#include <onlineServices/checkForUpdateDialog.h>
#include <onlineServices/checkForUpdateManager.h>
#include <onlineServices/releaseNotes.h>
#include <storageLocation/storageLocation.h>
#include <utilsWidgets/appSetup/productVersion.h>
#include <utilsDll/settings/settings.h>

#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QSettings>
#include <QSslConfiguration>
#include <QWidget>

using namespace QOV_ztnv7;

namespace {

// These three keys carry the checker's memory from one check to the next, so init() removes them
// all before each case.
const QString kLastCheck = QStringLiteral("CheckForUpdate/lastCheckDate");
const QString kSkipped = QStringLiteral("CheckForUpdate/skippedVersion");
const QString kAutoCheck = QStringLiteral("CheckForUpdate/isAutoCheck");

// Wraps ready-made XML in a SOAP envelope. Nothing is escaped here, so callers must pass a
// well-formed body.
QByteArray envelope(const QByteArray& body)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
           "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
           + body + "</soap:Body></soap:Envelope>";
}

// The answer to a request that asks for the notes. Version and URL go in as they are, so an
// ampersand in the URL would have to be written as an entity; the notes are Base64 and may hold
// any markup.
QByteArray offerWithNotes(const QByteArray& version, const QByteArray& url, const QByteArray& notes = "<p>New</p>")
{
    return envelope("<FindUpdateWithNotesResponse xmlns=\"http://qovlabs.invalid/CheckForUpdates\">"
                    "<FindUpdateWithNotesResult>NoError</FindUpdateWithNotesResult><newVersion>"
                    + version + "</newVersion><downloadURL>" + url + "</downloadURL><releaseNotesB64>"
                    + notes.toBase64() + "</releaseNotesB64></FindUpdateWithNotesResponse>");
}

// The answer to a request without notes, the first step of an automatic check. Its update type
// decides whether a second request follows. The version is the one that the offers in these tests
// use, so both steps speak of the same update.
QByteArray plainAnswer(const QByteArray& result, const QByteArray& updateType)
{
    return envelope("<FindUpdateResponse xmlns=\"http://qovlabs.invalid/CheckForUpdates\"><FindUpdateResult>" + result
                    + "</FindUpdateResult><updateType>" + updateType
                    + "</updateType><newVersion>7.12.0</newVersion>"
                      "<downloadURL>https://127.0.0.1/get</downloadURL></FindUpdateResponse>");
}

QByteArray noUpdate()
{
    return envelope("<FindUpdateWithNotesResponse xmlns=\"http://qovlabs.invalid/CheckForUpdates\">"
                    "<FindUpdateWithNotesResult>NoUpdate</FindUpdateWithNotesResult></FindUpdateWithNotesResponse>");
}

// The fault text is not only logged: the manual check shows "service down" in its error box.
QByteArray fault()
{
    return envelope("<soap:Fault><faultcode>soap:Server</faultcode><faultstring>service down</faultstring>"
                    "</soap:Fault>");
}

QString tlsFile(const char* name)
{
    return QovTest::testDataDir() + QStringLiteral("/tls/") + QLatin1String(name);
}

} // namespace

// Each case queues the stub's answers, arms the modal answerer with what it expects to be shown,
// and starts a manual or automatic check. It then waits until no request runs and no expected
// dialog is outstanding, and compares requests, boxes, opened pages and stored settings.
class TestUpdateCheck : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { m_log.start(); }
    void init();

    void manualCheck_data();
    void manualCheck();
    void automaticCheckOncePerDay_data();
    void automaticCheckOncePerDay();
    void automaticAsksForNotesOnlyForAuto_data();
    void automaticAsksForNotesOnlyForAuto();
    void unconfiguredServiceSendsNothing_data();
    void unconfiguredServiceSendsNothing();
    void skippedVersion_data();
    void skippedVersion();
    void dialogAnswersAreRemembered_data();
    void dialogAnswersAreRemembered();
    void certificatesAreChecked_data();
    void certificatesAreChecked();
    void releaseNotesAreSanitised_data();
    void releaseNotesAreSanitised();

private:
    CCheckForUpdateManager* makeManager();

    std::unique_ptr<CStubHttpServer> m_stub;
    std::unique_ptr<QWidget> m_window;
    // The manager made last, for the cases that start a check straight on makeManager()'s result
    // and need the manager again afterwards.
    CCheckForUpdateManager* m_manager = nullptr;
    QList<QUrl> m_opened;
    QovTest::CLogCapture m_log{QStringLiteral("tst_updateCheck")};
};

void TestUpdateCheck::init()
{
    m_stub = std::make_unique<CStubHttpServer>();
    QVERIFY(m_stub->start());
    m_opened.clear();
    // A write the last case left under way lands before the keys go.
    CSettings::waitForBackgroundWrites();
    CSettings settings;
    for (const QString& key : {kLastCheck, kSkipped, kAutoCheck})
        settings.remove(key);
    m_window = std::make_unique<QWidget>();
}

// Needs the stub and the window that init() sets up. A case that wants another service sets its
// URL afterwards.
CCheckForUpdateManager* TestUpdateCheck::makeManager()
{
    m_manager = new CCheckForUpdateManager(m_window.get());
    m_manager->setServiceUrl(m_stub->url());
    // Collects the pages in m_opened, so no browser starts and a case can tell which page would
    // have been opened, if any.
    m_manager->setUrlOpener([this](const QUrl& url) { m_opened << url; });
    return m_manager;
}

void TestUpdateCheck::manualCheck_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("shown"); // "dialog" or a box's text
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QString>("logged"); // in the logged answer of the service
    // The download page is opened only for an https address on the update host, which is the
    // loopback host here. The three rows after this each break one condition, by host, scheme or
    // user info: the dialog still appears, but pressing the button opens nothing.
    QTest::newRow("offer on the update host")
        << 200 << offerWithNotes("7.12.0", "https://127.0.0.1/download?id=7") << "dialog"
        << "https://127.0.0.1/download?id=7" << ">7.12.0</newVersion>";
    QTest::newRow("offer elsewhere") << 200 << offerWithNotes("7.12.0", "https://downloads.example.com/x") << "dialog"
                                     << "" << "NoError";
    QTest::newRow("offer over plain http") << 200 << offerWithNotes("7.12.0", "http://127.0.0.1/download") << "dialog"
                                           << "" << "NoError";
    QTest::newRow("offer with user info") << 200 << offerWithNotes("7.12.0", "https://a@127.0.0.1/download") << "dialog"
                                          << "" << "NoError";
    QTest::newRow("latest version") << 200 << noUpdate() << "You are using the latest version of Qov Tintora 7."
                                    << "" << "NoUpdate";
    QTest::newRow("fault") << 500 << fault() << "Check for update error: service down"
                           << "" << "service down";
    QTest::newRow("not SOAP") << 404 << QByteArray("<html>gone</html>") << "Check for update error"
                              << "" << "Fault";
}

void TestUpdateCheck::manualCheck()
{
    QFETCH(int, status);
    QFETCH(QByteArray, answer);
    QFETCH(QString, shown);
    QFETCH(QString, opened);
    QFETCH(QString, logged);
    m_stub->enqueueReply(CStubHttpServer::Reply::soap(status, answer));
    // Marks the place in the log before the check starts, so answers logged by earlier rows do not
    // count below.
    const qsizetype logStart = m_log.mark();
    CCheckForUpdateManager& manager = *makeManager();
    QovTest::CModalAnswerer answerer;
    // The answerer is armed before the check starts because a modal dialog runs its own event
    // loop, and the code after the call could not reach it.
    if (shown == QLatin1String("dialog"))
        answerer.press(QStringLiteral("pbUpdate"));
    else
        answerer.accept(shown);
    manager.onForceCheckForUpdate();
    QTRY_VERIFY(!manager.isRequestRunning());
    // The request may be over before its dialog has been answered, so both are waited for.
    QTRY_COMPARE(answerer.pending(), 0);
    QVERIFY2(answerer.done(), qPrintable(answerer.problems()));

    QCOMPARE(m_stub->requests().size(), 1);
    const CStubHttpServer::Request request = m_stub->requests().first(); // a copy: requests() returns a temporary
    QVERIFY(request.header("SOAPAction").contains("/FindUpdateWithNotes"));
    QVERIFY(request.body.contains(">Linux</platform>"));
    // The dot demands more than the bare product version: a further part has to follow it.
    QVERIFY(request.body.contains(">" + productVersion().toLatin1() + '.'));
    QVERIFY(request.body.contains("</locale>"));
    QCOMPARE(m_opened, opened.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(opened)});
    // The date is written in the background, so a fresh CSettings could otherwise read the state
    // before the write.
    CSettings::waitForBackgroundWrites();
    // Holds for each row, the failed ones included: a manual check that ends in an error still
    // counts as done.
    QVERIFY(!CSettings().value(kLastCheck).toString().isEmpty());
    // The answer is in the log as the service gave it, for a look at what it said.
    const QString log = m_log.since(logStart);
    const QString line = QStringLiteral("Check for update server response:\n");
    QCOMPARE(log.count(line), 1);
    // Searches only from the response line on, so the same text earlier in the log cannot satisfy
    // the check.
    QVERIFY2(log.mid(log.indexOf(line)).contains(logged), qPrintable(log));
}

void TestUpdateCheck::automaticCheckOncePerDay_data()
{
    QTest::addColumn<int>("hoursAgo"); // -1: never checked
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("requests");
    QTest::newRow("never checked") << -1 << true << 1;
    // The limit lies at a full day: 23 hours are too few, and exactly 24 are enough.
    QTest::newRow("23 hours ago") << 23 << true << 0;
    QTest::newRow("24 hours ago") << 24 << true << 1;
    QTest::newRow("switched off") << -1 << false << 0;
}

void TestUpdateCheck::automaticCheckOncePerDay()
{
    QFETCH(int, hoursAgo);
    QFETCH(bool, enabled);
    QFETCH(int, requests);
    CSettings settings;
    // 24 hours become -86400 seconds. Some time passes before the check reads the date, so that
    // row always lies at or just past the limit and never short of it.
    const QString before = hoursAgo < 0 ? QString()
                                        : QDateTime::currentDateTime().addSecs(-3600 * hoursAgo).toString(Qt::ISODate);
    if (!before.isEmpty())
        settings.setValue(kLastCheck, before);
    CCheckForUpdateManager::setAutoCheck(enabled);
    // The type "Manual" asks for no follow-up, so one check is exactly one request.
    m_stub->setDefaultReply(CStubHttpServer::Reply::soap(200, plainAnswer("NoError", "Manual")));
    QovTest::CModalAnswerer answerer;
    makeManager()->onCheckForUpdate();
    if (requests > 0)
        QTRY_COMPARE(m_stub->requests().size(), requests);
    QTRY_VERIFY(!m_manager->isRequestRunning());
    // When no request is expected the waits above are over at once, so this pause is what would
    // bring a late one to light.
    QTest::qWait(100);
    QCOMPARE(m_stub->requests().size(), requests);
    QCOMPARE(answerer.texts(), QStringList());
    if (requests > 0) {
        const QByteArray action = m_stub->requests().first().header("SOAPAction");
        // "/FindUpdate" is also the beginning of "/FindUpdateWithNotes", so the second condition
        // is needed to tell the two actions apart.
        QVERIFY2(action.contains("/FindUpdate") && !action.contains("WithNotes"), action.constData());
        QVERIFY(settings.value(kLastCheck).toString() != before);
    } else {
        // A check that was not due must leave the date alone; moving it forward would put off the
        // next check each time.
        QCOMPARE(settings.value(kLastCheck).toString(), before);
    }
}

void TestUpdateCheck::automaticAsksForNotesOnlyForAuto_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("requests");
    QTest::newRow("Auto") << 200 << plainAnswer("NoError", "Auto") << 2;
    QTest::newRow("Manual") << 200 << plainAnswer("NoError", "Manual") << 1;
    QTest::newRow("fault: nothing shown") << 500 << fault() << 1;
    // The second request depends on the update type alone: "Auto" asks for the notes even though
    // the result is "NoUpdate", and the notes answer then shows nothing.
    QTest::newRow("no update: nothing shown") << 200 << plainAnswer("NoUpdate", "Auto") << 2;
}

// An automatic check asks for the notes only for an "Auto" update, and shows
// only an offer: never an error or a "latest version" box.
void TestUpdateCheck::automaticAsksForNotesOnlyForAuto()
{
    QFETCH(int, status);
    QFETCH(QByteArray, answer);
    QFETCH(int, requests);
    // Also true for the "Manual" row, so the dialog is expected only where two requests were made
    // as well.
    const bool offer = answer.contains("<FindUpdateResult>NoError");
    m_stub->enqueueReply(CStubHttpServer::Reply::soap(status, answer));
    // Queued for each row, though a row with one request never fetches it. A second request sent
    // by mistake would get a usable answer and be caught by the count.
    m_stub->enqueueReply(
        CStubHttpServer::Reply::soap(200, offer ? offerWithNotes("7.12.0", "https://127.0.0.1/get") : noUpdate()));
    QovTest::CModalAnswerer answerer;
    const bool dialog = offer && requests == 2;
    if (dialog)
        answerer.press(QStringLiteral("pbRemindMeLater"));
    makeManager()->onCheckForUpdate();
    QTRY_COMPARE(m_stub->requests().size(), requests);
    QTRY_VERIFY(!m_manager->isRequestRunning());
    QTRY_COMPARE(answerer.pending(), 0);
    QTest::qWait(100);
    QCOMPARE(m_stub->requests().size(), requests);
    QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
    // Counts everything that was shown, so an error or "latest version" box would raise the
    // number.
    QCOMPARE(answerer.texts().size(), dialog ? 1 : 0);
}

void TestUpdateCheck::unconfiguredServiceSendsNothing_data()
{
    QTest::addColumn<bool>("manual");
    QTest::newRow("manual: the user is told") << true;
    QTest::newRow("automatic: silent") << false;
}

// Without a configured service (the built-in host never resolves) nothing
// is sent, not even a name lookup.
void TestUpdateCheck::unconfiguredServiceSendsNothing()
{
    QFETCH(bool, manual);
    // Made directly and not by makeManager(), which would set the stub's URL and so configure a
    // service.
    CCheckForUpdateManager manager(m_window.get());
    QCOMPARE(CCheckForUpdateManager::configuredServiceUrl().host(), QStringLiteral("update.qovlabs.invalid"));
    QovTest::CModalAnswerer answerer;
    if (manual) {
        answerer.accept(QStringLiteral("no update service is configured"));
        // Nothing is waited for afterwards: the refusal comes during the call, and so does the
        // box, which the answerer closes before the call returns.
        manager.onForceCheckForUpdate();
    } else {
        manager.onCheckForUpdate();
    }
    QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
    QCOMPARE(answerer.texts().size(), manual ? 1 : 0);
    QVERIFY(!manager.isRequestRunning());
}

void TestUpdateCheck::skippedVersion_data()
{
    QTest::addColumn<bool>("manual");
    QTest::addColumn<QString>("skipped");
    QTest::addColumn<bool>("dialog");
    // The skipped version holds an update back only in an automatic check and only if it is the
    // one offered. A manual check shows it nevertheless.
    QTest::newRow("automatic, skipped") << false << "7.12.0" << false;
    QTest::newRow("automatic, other skipped") << false << "7.11.5" << true;
    QTest::newRow("manual, skipped") << true << "7.12.0" << true;
}

void TestUpdateCheck::skippedVersion()
{
    QFETCH(bool, manual);
    QFETCH(QString, skipped);
    QFETCH(bool, dialog);
    CSettings().setValue(kSkipped, skipped);
    // An automatic check takes two answers, the plain one and then the one with notes. A manual
    // check asks for the notes straight away, so queueing the plain answer there would hand it the
    // wrong one.
    if (!manual)
        m_stub->enqueueReply(CStubHttpServer::Reply::soap(200, plainAnswer("NoError", "Auto")));
    m_stub->enqueueReply(CStubHttpServer::Reply::soap(200, offerWithNotes("7.12.0", "https://127.0.0.1/get")));
    QovTest::CModalAnswerer answerer;
    if (dialog)
        answerer.press(QStringLiteral("pbUpdate"));
    if (manual)
        makeManager()->onForceCheckForUpdate();
    else
        makeManager()->onCheckForUpdate();
    // An automatic check makes both requests even for the skipped version, so the skip holds back
    // the dialog and not the question.
    QTRY_COMPARE(m_stub->requests().size(), manual ? 1 : 2);
    QTRY_VERIFY(!m_manager->isRequestRunning());
    QTRY_COMPARE(answerer.pending(), 0);
    QTest::qWait(100);
    QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
    QCOMPARE(answerer.texts().size(), dialog ? 1 : 0);
    QCOMPARE(m_opened.size(), dialog ? 1 : 0);
}

void TestUpdateCheck::dialogAnswersAreRemembered_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("skippedAfter");
    // The case starts with "7.10.0" skipped, so the three outcomes differ: skipping stores the
    // offered version, reminding later clears the entry, and closing the dialog leaves it as it
    // was.
    QTest::newRow("skip this update") << "skip"
                                      << "7.12.0";
    QTest::newRow("remind me later") << "remind"
                                     << "";
    QTest::newRow("closed") << "close"
                            << "7.10.0";
}

void TestUpdateCheck::dialogAnswersAreRemembered()
{
    QFETCH(QString, answer);
    QFETCH(QString, skippedAfter);
    CSettings().setValue(kSkipped, QStringLiteral("7.10.0"));
    m_stub->enqueueReply(CStubHttpServer::Reply::soap(200, offerWithNotes("7.12.0", "https://127.0.0.1/get")));
    QovTest::CModalAnswerer answerer;
    // Runs with the open dialog. Skipping is a link in a label and not a button, so its signal is
    // emitted directly, and closing is done by reject().
    answerer.handle([answer](QDialog* dialog) {
        if (answer == QLatin1String("skip"))
            emit dialog->findChild<QLabel*>(QStringLiteral("skipUpdate"))->linkActivated(QStringLiteral("x"));
        else if (answer == QLatin1String("remind"))
            QovTest::CModalAnswerer::clickButton(dialog, QStringLiteral("pbRemindMeLater"));
        else
            dialog->reject();
    });
    makeManager()->onForceCheckForUpdate();
    QTRY_COMPARE(answerer.pending(), 0);
    QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
    // The answer is stored in the background, so the write has to finish before the value is read
    // back.
    CSettings::waitForBackgroundWrites();
    QCOMPARE(CSettings().value(kSkipped).toString(), skippedAfter);
    QVERIFY(m_opened.isEmpty());
}

void TestUpdateCheck::certificatesAreChecked_data()
{
    // The base name of a pair of files: ".pem" is added for the certificate and ".key" for its
    // private key.
    QTest::addColumn<QString>("certificate");
    QTest::addColumn<bool>("trusted");
    QTest::newRow("signed by a trusted authority") << "loopbackServer" << true;
    QTest::newRow("self-signed, errors to be ignored") << "selfSigned" << false;
}

// Over https the certificate is checked whatever the preferences file says:
// an untrusted one ends the check with an error, never with the offer.
void TestUpdateCheck::certificatesAreChecked()
{
    QFETCH(QString, certificate);
    QFETCH(bool, trusted);
    const QString preferences = QovTest::scratchFolder(QStringLiteral("tls")) + QStringLiteral("/preferences.ini");
    {
        // The braces matter: QSettings writes its file at the latest when it is destroyed, and the
        // file must be complete before the storage location is set up from it.
        QSettings file(preferences, QSettings::IniFormat);
        // Both entries ask for less checking, and the self-signed row shows that they change
        // nothing.
        file.setValue(QStringLiteral("CheckForUpdate/IgnoreSSLErrors"), QStringLiteral("1"));
        file.setValue(QStringLiteral("CheckForUpdate/UseHTTPS"), QStringLiteral("0"));
    }
    CStorageLocation::initializeFromPreferencesFile(preferences);
    // The default configuration belongs to the whole process, so it is kept here and put back once
    // the check is over.
    const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = before;
    // Adds the test authority to the certificates already accepted. It makes the "loopbackServer"
    // certificate valid but does nothing for the self-signed one.
    trusting.addCaCertificates(tlsFile("testCa.pem"));
    // Has to happen before the manager connects, as a new connection takes its settings from the
    // default of that moment.
    QSslConfiguration::setDefaultConfiguration(trusting);

    CLoopbackTlsServer service;
    QVERIFY(service.start(tlsFile(qPrintable(certificate + ".pem")), tlsFile(qPrintable(certificate + ".key"))));
    const QByteArray offer = offerWithNotes("7.12.0", "https://127.0.0.1/get");
    service.setResponder([&offer](const QByteArray&, const QByteArray&) {
        return CLoopbackTlsServer::Answer{200, offer, "text/xml; charset=utf-8"};
    });
    CCheckForUpdateManager& manager = *makeManager();
    // Replaces the plain stub's URL from makeManager(), so the check goes over https to the TLS
    // server.
    manager.setServiceUrl(QUrl(QStringLiteral("https://127.0.0.1:%1").arg(service.port())));
    QovTest::CModalAnswerer answerer;
    if (trusted)
        answerer.press(QStringLiteral("pbRemindMeLater"));
    else
        answerer.accept(QStringLiteral("Check for update error"));
    manager.onForceCheckForUpdate();
    // The TLS handshake comes on top of the request, so this wait is given more than the macro's
    // usual five seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!manager.isRequestRunning(), 20000);
    QTRY_COMPARE(answerer.pending(), 0);
    // Restored before the checks below, since each of them leaves the function when it fails.
    QSslConfiguration::setDefaultConfiguration(before);
    QVERIFY2(answerer.done(), qPrintable(answerer.problems()));
    // With the self-signed certificate the handshake fails before any HTTP is spoken, so the
    // server never sees a path.
    QCOMPARE(service.requestedPaths().size(), trusted ? 1 : 0);
    if (trusted)
        QVERIFY(service.requestBodies().constFirst().contains("FindUpdateWithNotes"));
}

void TestUpdateCheck::releaseNotesAreSanitised_data()
{
    QTest::addColumn<QString>("notes");
    // "kept" lists texts that the result must contain exactly, and "gone" lists texts that may not
    // appear in any letter case.
    QTest::addColumn<QStringList>("kept");
    QTest::addColumn<QStringList>("gone");
    // The script's content goes along with its tags, so "alert" does not stay behind as visible
    // text. The class attribute is kept.
    QTest::newRow("script") << "<p class=\"title\">Fixes</p><script>alert(1)</script>"
                            << QStringList{"<p class=\"title\">Fixes</p>"} << QStringList{"script", "alert"};
    QTest::newRow("image and frame") << "<img src=\"file:///etc/passwd\"><iframe src=x></iframe><b>bold</b>"
                                     << QStringList{"<b>bold</b>"} << QStringList{"img", "passwd", "iframe"};
    // The paragraph survives without its attributes: unlike the class above, neither the handler
    // nor the inline style is kept.
    QTest::newRow("event handler") << "<p onclick=\"x()\" style=\"color:red\">t</p>" << QStringList{"<p>t</p>"}
                                   << QStringList{"onclick", "color:red"};
    // Only the address is taken from the second link. Its tag and text stay, so the reader loses
    // no words.
    QTest::newRow("links") << "<a href=\"https://qovlabs.com/n\">ok</a><a href=\"javascript:x()\">bad</a>"
                           << QStringList{"<a href=\"https://qovlabs.com/n\">ok</a>", "<a>bad</a>"}
                           << QStringList{"javascript"};
    // The style element stays but holds the text given by the caller and no longer the rules from
    // the notes.
    QTest::newRow("their style replaced")
        << "<style type=\"text/css\">p{color:red}</style><p>x</p>"
        << QStringList{"<style type=\"text/css\">STYLE</style>", "<p>x</p>"} << QStringList{"color:red"};
    // Brackets that form no tag come out as entities, so the text reads as it was written and
    // nothing after it is taken for markup.
    QTest::newRow("stray brackets") << "a < b > c" << QStringList{"a &lt; b &gt; c"} << QStringList{};
}

void TestUpdateCheck::releaseNotesAreSanitised()
{
    QFETCH(QString, notes);
    QFETCH(QStringList, kept);
    QFETCH(QStringList, gone);
    const QString result = sanitizeReleaseNotes(notes, QStringLiteral("STYLE"));
    // Looks for parts and not for the whole text, so the result may have more around them.
    for (const QString& part : kept)
        QVERIFY2(result.contains(part), qPrintable(result));
    for (const QString& part : gone)
        QVERIFY2(!result.contains(part, Qt::CaseInsensitive), qPrintable(result));
}

QOV_TEST_MAIN(TestUpdateCheck)
#include "tst_updateCheck.moc"
