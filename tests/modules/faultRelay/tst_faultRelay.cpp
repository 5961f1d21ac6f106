// FaultRelay: which preferences paths it takes, that nothing is packed or
// sent without the user's consent to crash reports, and that with consent
// the window's e-mail and comment reach a loopback stub of the upload
// service inside the packed report, with the dump and the log.

#include "faultRelay.h"
#include "faultRelayDialog.h"

#include <qovBuildTree.h>

#include <qovTestSupport.h>
#include <stubHttpServer.h>

#include <storageLocation/storageLocation.h>
#include <utilsWidgets/crashReport/zipCrashReport.h>
#include <utilsDll/qovConstants.h>
#include <utilsDll/settings/settings.h>
#include <utilsWidgets/soap/qtSoapMessage.h>
#include <utilsDll/zip/unZipMod.h>

#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextEdit>

using namespace QOV_ztnv7;

namespace {

// Tests set or remove this key themselves before starting a relay, so none depends on the answer
// left by an earlier one.
const QString kConsentKey = QStringLiteral("QovSentCrashReport");

// A canned success reply in the form the upload service uses: the result is NoError and the report
// gets identifier 7.
QByteArray soapAnswer()
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
           "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
           "<ReportCrashResponse xmlns=\"http://tempuri.org/CollectDump\">"
           "<ReportCrashResult>NoError</ReportCrashResult><identifier>7</identifier>"
           "</ReportCrashResponse></soap:Body></soap:Envelope>";
}

} // namespace

// One stub server and one preferences file serve all the tests. Requests pile up in the server, so
// each test compares the request count with the one it noted at its start, not with zero.
class TestFaultRelay : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void preferencesArgument_data();
    void preferencesArgument();
    void programRefusesBadPreferencesPath();
    void nothingSentWithoutConsent_data();
    void nothingSentWithoutConsent();
    void consentSendsTheReport();
    void declinedInTheWindow();

private:
    // Reads the folder afresh on each call; an empty list after a run means that no packed report
    // was left there.
    QStringList crashArchives() const
    {
        return QDir(CStorageLocation::crashFilesPath()).entryList({QStringLiteral("*.zip")}, QDir::Files);
    }

    // Holds the preferences file as well as the uploaded archive and its unpacked content.
    QTemporaryDir m_folder;
    QString m_preferences;
    CStubHttpServer m_server;
};

// The order matters: the port is known only once the server runs, and the host must be in the
// preferences file before the storage location is initialised from it.
void TestFaultRelay::initTestCase()
{
    QVERIFY(m_folder.isValid());
    m_preferences = QDir(m_folder.path()).filePath(QStringLiteral("Preferences.ini"));
    QVERIFY(m_server.start());
    QSettings preferences(m_preferences, QSettings::IniFormat);
    preferences.setValue(kCrashReportHostPreferenceKey, QStringLiteral("127.0.0.1:%1").arg(m_server.port()));
    // The settings object is still alive when the file is read below, so its content has to be
    // written out now.
    preferences.sync();
    CStorageLocation::initializeFromPreferencesFile(m_preferences);
}

// Runs before every test and every data row, so each starts with no archives, a fresh dump and a
// known log.
void TestFaultRelay::init()
{
    // File names are appended to these paths directly, so the paths have to end with a separator.
    for (const QString& folder : {CStorageLocation::crashFilesPath(), CStorageLocation::crashTempFilesPath()})
        for (const QString& file : QDir(folder).entryList(QDir::Files))
            QFile::remove(folder + file);
    QVERIFY(QovTest::writeFile(CStorageLocation::crashTempFilesPath() + "crash.dmp", "dump bytes"));
    QVERIFY(QovTest::writeFile(CStorageLocation::loggerFilesPath() + "ztnv7.log", "main log"));
}

// The reason column holds a piece of the expected error text and stays empty for accepted rows.
// Each argument list begins with the program name, as the arguments of a real process do.
void TestFaultRelay::preferencesArgument_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("reason");
    const QString folder = QovTest::scratchFolder(QStringLiteral("preferences"));
    const QString existing = folder + QStringLiteral("/Preferences.ini");
    QVERIFY(QovTest::writeFile(existing, "[General]\n"));
    QTest::newRow("existing file") << QStringList{"FaultRelay", "--preferencesFile", existing} << true << QString();
    // New.ini is never created: the existing folder is enough for the path to be accepted.
    QTest::newRow("not yet written, in an existing folder")
        << QStringList{"FaultRelay", "--preferencesFile", folder + "/New.ini"} << true << QString();
    QTest::newRow("no option") << QStringList{"FaultRelay"} << false << QStringLiteral("no --preferencesFile");
    QTest::newRow("option without value")
        << QStringList{"FaultRelay", "--preferencesFile"} << false << QStringLiteral("needs the path");
    // A word that itself looks like an option is not taken as the path, so this row expects the
    // same message as a missing value.
    QTest::newRow("another option for value")
        << QStringList{"FaultRelay", "--preferencesFile", "--other"} << false << QStringLiteral("needs the path");
    QTest::newRow("a folder") << QStringList{"FaultRelay", "--preferencesFile", folder} << false
                              << QStringLiteral("is a folder");
    QTest::newRow("missing folder") << QStringList{"FaultRelay", "--preferencesFile", folder + "/gone/P.ini"} << false
                                    << QStringLiteral("does not exist");
}

void TestFaultRelay::preferencesArgument()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, accepted);
    QFETCH(QString, reason);
    QString error;
    const std::optional<QString> path = preferencesFileFromArguments(arguments, &error);
    QCOMPARE(path.has_value(), accepted);
    // Accepted rows have three arguments, so at(2) is the given path; the result must be its
    // absolute form.
    if (accepted)
        QCOMPARE(*path, QFileInfo(arguments.at(2)).absoluteFilePath());
    else
        QVERIFY2(error.contains(reason), qPrintable(error));
}

// The program itself: a bad path is said on the error output, with the
// path, and nothing is sent.
void TestFaultRelay::programRefusesBadPreferencesPath()
{
    const int requestsBefore = int(m_server.requests().size());
    const QString bad = m_folder.path() + QStringLiteral("/missing/Preferences.ini");
    QProcess relay;
    relay.start(QovBuildTree::qPath(QOV_FAULT_RELAY_PROGRAM), {QStringLiteral("--preferencesFile"), bad});
    QVERIFY(relay.waitForFinished(30000));
    // Checked before the exit code, which means nothing after a crash.
    QCOMPARE(relay.exitStatus(), QProcess::NormalExit);
    // Exit code 2 is how the program reports a preferences path it refuses.
    QCOMPARE(relay.exitCode(), 2);
    const QString said = QString::fromLocal8Bit(relay.readAllStandardError());
    QVERIFY2(said.contains(bad) && said.contains(QLatin1String("does not exist")), qPrintable(said));
    QCOMPARE(int(m_server.requests().size()), requestsBefore);
}

void TestFaultRelay::nothingSentWithoutConsent_data()
{
    // A QVariant column can tell a missing answer, as an invalid value, from a stored "0".
    QTest::addColumn<QVariant>("consent");
    QTest::newRow("never asked") << QVariant();
    QTest::newRow("refused") << QVariant(QStringLiteral("0"));
}

void TestFaultRelay::nothingSentWithoutConsent()
{
    QFETCH(QVariant, consent);
    CSettings settings;
    // Removed first so that the "never asked" row really runs without the key, whatever an earlier
    // test stored.
    settings.remove(kConsentKey);
    if (consent.isValid())
        settings.setValue(kConsentKey, consent);
    settings.sync();
    const int requestsBefore = int(m_server.requests().size());

    CFaultRelay relay;
    QSignalSpy finished(&relay, &CFaultRelay::finished);
    relay.start();
    // No event loop has run since start(), so without consent the signal must come from within
    // that call.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().first().value<CFaultRelay::EOutcome>(), CFaultRelay::EOutcome::NoConsent);
    QVERIFY(!relay.dialog());
    // Lets events run for a moment, so that a request sent late would still reach the stub and be
    // counted.
    QTest::qWait(200);
    QCOMPARE(int(m_server.requests().size()), requestsBefore);
    QVERIFY(crashArchives().isEmpty());
}

void TestFaultRelay::consentSendsTheReport()
{
    CSettings().setValue(kConsentKey, QStringLiteral("1"));
    // Queued before the click, so that the answer is ready when the upload arrives.
    m_server.enqueueReply(CStubHttpServer::Reply::soap(200, soapAnswer()));
    const int requestsBefore = int(m_server.requests().size());

    CFaultRelay relay;
    QSignalSpy finished(&relay, &CFaultRelay::finished);
    relay.start();
    // With consent, start() opens the window and leaves the rest to the user. This check also
    // guards the uses of the pointer below.
    QVERIFY(relay.dialog());
    QVERIFY(relay.dialog()->isVisible());
    QCOMPARE(relay.dialog()->objectName(), QStringLiteral("faultRelayDialog"));
    QTest::keyClicks(relay.dialog()->emailEdit(), QStringLiteral("me@example.org"));
    relay.dialog()->commentEdit()->setPlainText(QStringLiteral("It closed while I <saved>"));
    QTest::mouseClick(relay.dialog()->sendButton(), Qt::LeftButton);
    // The upload goes on after the click. wait() counts only signals that arrive once it has been
    // called, and gives up after 20 seconds.
    QVERIFY(finished.wait(20000));
    QCOMPARE(finished.first().first().value<CFaultRelay::EOutcome>(), CFaultRelay::EOutcome::Sent);
    QCOMPARE(int(m_server.requests().size()), requestsBefore + 1);

    // The uploaded archive holds the dump, the log and the report with what
    // the user wrote.
    QtSoapMessage sent;
    // The request is parsed as a SOAP message whose "data" argument carries the zip archive in
    // base64.
    QVERIFY(sent.setContent(m_server.requests().last().body));
    const QByteArray zip = QByteArray::fromBase64(sent.method()[QStringLiteral("data")].toString().toLatin1());
    QVERIFY(!zip.isEmpty());
    const QString archive = m_folder.path() + QStringLiteral("/uploaded.zip");
    QVERIFY(QovTest::writeFile(archive, zip));
    const QString unpacked = m_folder.path() + QStringLiteral("/unpacked/");
    // Starts from an empty folder, so the files found below can only come from this archive.
    QDir(unpacked).removeRecursively();
    // Unpacks under the limits the crash report code itself defines, so an archive that exceeds
    // them fails here.
    QVERIFY(UnZipMod::extractZipArchive(unpacked, archive, QString(), {}, CZipCrashReport::archiveLimits()));
    QCOMPARE(QovTest::readFile(unpacked + "crash.dmp"), QByteArray("dump bytes"));
    const QStringList files = QovTest::filesBelow(unpacked, Qt::CaseInsensitive);
    // Exactly one path may contain the log's name; the folder it has inside the archive is left
    // open.
    QVERIFY2(files.filter(QStringLiteral("ztnv7.log")).size() == 1, qPrintable(files.join(' ')));
    const QByteArray report = QovTest::readFile(unpacked + "report.xml");
    QVERIFY2(report.contains("<Email>me@example.org</Email>"), report.constData());
    // The angle brackets typed in the comment must be escaped, so <saved> reads &lt;saved&gt; in
    // the XML.
    QVERIFY2(report.contains("It closed while I &lt;saved&gt;"), report.constData());
}

void TestFaultRelay::declinedInTheWindow()
{
    CSettings().setValue(kConsentKey, QStringLiteral("1"));
    const int requestsBefore = int(m_server.requests().size());
    CFaultRelay relay;
    QSignalSpy finished(&relay, &CFaultRelay::finished);
    relay.start();
    QVERIFY(relay.dialog());
    QTest::mouseClick(relay.dialog()->dontSendButton(), Qt::LeftButton);
    // Declining must finish the relay during the click itself, since nothing is waited for in
    // between.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().first().value<CFaultRelay::EOutcome>(), CFaultRelay::EOutcome::Declined);
    QTest::qWait(200);
    QCOMPARE(int(m_server.requests().size()), requestsBefore);
    // Consent alone leaves no archive behind: after a refusal in the window the crash folder must
    // hold no zip file.
    QVERIFY(crashArchives().isEmpty());
}

QOV_TEST_MAIN(TestFaultRelay)
#include "tst_faultRelay.moc"
