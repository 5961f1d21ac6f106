// The calibration-module downloader against loopback stubs: hostile answers
// install nothing and clear the download line, a good module is installed
// and offered, a slow body shows its progress, and TLS is checked.

#include "cafTestSupport.h"

#include <loopbackTlsServer.h>
#include <qovTestSupport.h>
#include <stubHttpServer.h>

#include <caf/CafDownloader.h>
#include <caf/CalibrationModuleLoader.h>
#include <utilsWidgets/network/boundedNetworkAccessManager.h>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSslConfiguration>

using namespace std::chrono_literals;

// Drives a CafDownloader against a plain HTTP stub, and in one test a TLS stub, and judges it by
// the moduleDownloaded signal, the files in the modules folder and the state of the notification
// bar. initTestCase() prepares what the rows share: the reply limits, the storage location, the
// server and two list entries. init() then rebuilds the folder, the preferences, the bar and the
// downloader for each row, and cleanup() takes them down in the opposite order. Since the HTTP
// stub outlives a row, the tests compare request counts with one taken beforehand.
Q_DECLARE_METATYPE(CStubHttpServer::Reply)

namespace {

// Waits longer than the test waits for a line to clear: an endless or
// oversized body must be stopped by the size cap, not by a timeout.
const QOV_ztnv7::CReplyLimits kLimits{qint64(4) << 20, 20000ms, 60000ms};

QString tlsFile(const char* name)
{
    return QovTest::testDataDir() + QStringLiteral("/tls/") + QLatin1String(name);
}

} // namespace

// QtTest runs the private slots in the order they are declared, with init() and cleanup() around
// each data row. A slot ending in _data only fills the table for the test of the same name.
class CCafDownloadsTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void hostileDownloadsInstallNothing_data();
    void hostileDownloadsInstallNothing();
    void cancelledDownloadLeavesNothing();
    void acceptedModuleIsInstalledAndOffered();
    void slowBodyShowsProgress();
    void tlsCertificatesAreChecked_data();
    void tlsCertificatesAreChecked();

private:
    // Answers probes with 200 and downloads with `download`.
    void serveDownload(const CStubHttpServer::Reply& download);
    int getRequests() const;
    QStringList modulesFolderFiles() const;

    QTemporaryDir m_folder;
    QString m_preferences;
    CStubHttpServer m_server;
    Qov::CAFList::Entry m_entry;
    // Shares the camera with m_entry but has another lens; it supplies the module whose names do
    // not fit the id that was asked for.
    Qov::CAFList::Entry m_otherEntry;
    // Declared before m_downloader, which is given a raw pointer to it. Members are destroyed in
    // reverse order, so the downloader goes first even if cleanup() did not run.
    std::unique_ptr<CafTest::CTestNotificationBar> m_bar;
    std::unique_ptr<CafDownloader> m_downloader;
};

void CCafDownloadsTest::initTestCase()
{
    // These are process-wide defaults, so they are set before init() creates the first downloader.
    // The size is 4 << 20, which is 4194304 bytes.
    QOV_ztnv7::CBoundedNetworkAccessManager::setDefaultReplyLimits(kLimits);
    m_preferences = m_folder.filePath(QStringLiteral("Preferences.ini"));
    // Has to come before the first use of CafTest::modulesFolder(), which asks CStorageLocation
    // for the path.
    QOV_ztnv7::CStorageLocation::initializeFromPreferencesFile(m_preferences);
    QVERIFY(m_server.start());
    QVERIFY(Qov::CAFList::EntryForCamera("Canon", "Canon EOS 6D", "Canon EF 24-105mm f/4L IS USM", m_entry));
    QVERIFY(Qov::CAFList::EntryForCamera("Canon", "Canon EOS 6D", "Canon EF 50mm f/1.8 II", m_otherEntry));
    // Guards the "module of another lens" row: if both lookups gave the same lens, that row would
    // serve an acceptable module and test nothing. A failure here makes QtTest skip the tests.
    QVERIFY(m_entry.lens != m_otherEntry.lens);
}

void CCafDownloadsTest::init()
{
    // Written again for each row because tlsCertificatesAreChecked() points the same keys at its
    // own server. The port is known only once the stub has started.
    CafTest::setPreferences(m_preferences, {{QStringLiteral("CheckForUpdate/CafModulesHostName"),
                                             QStringLiteral("127.0.0.1:%1").arg(m_server.port())},
                                            {QStringLiteral("CheckForUpdate/UseHTTPS"), QStringLiteral("0")},
                                            {QStringLiteral("CheckForUpdate/IgnoreSSLErrors"), QString()}});
    // Tests compare the folder's whole content, so a module installed by an earlier row must not
    // remain.
    QDir(CafTest::modulesFolder()).removeRecursively();
    QVERIFY(QDir().mkpath(CafTest::modulesFolder()));
    m_bar = std::make_unique<CafTest::CTestNotificationBar>();
    m_bar->show();
    m_downloader = std::make_unique<CafDownloader>();
    m_downloader->setNotifyInterface(m_bar.get());
    const Qov::CAFList::Entry expected = m_entry;
    // The check holds its own copy of the entry. It wants the requested id to be the entry's and
    // the file to fit that id, maker, model and lens; the lens maker is not passed on. The rows
    // with a foreign lens or a foreign id inside the file are meant to fail on the second half.
    m_downloader->setModuleCheck([expected](const QString& cid, const QString& path) {
        return cid == QString::fromStdString(expected.cid)
               && CalibrationModuleLoader::isModuleFor(path, cid, QString::fromStdString(expected.maker),
                                                       QString::fromStdString(expected.model),
                                                       QString::fromStdString(expected.lens));
    });
}

void CCafDownloadsTest::cleanup()
{
    // The downloader goes before the bar, because it was given a raw pointer to the bar and could
    // still use it while being destroyed.
    m_downloader.reset();
    m_bar.reset();
    m_server.setResponder({});
}

void CCafDownloadsTest::serveDownload(const CStubHttpServer::Reply& download)
{
    // The reply is captured by value since the responder outlives this call. HEAD gets an empty
    // 200 whatever the row serves, so the outcome depends on the answer to the GET that follows.
    m_server.setResponder([download](const CStubHttpServer::Request& request) {
        return request.method == "HEAD" ? CStubHttpServer::Reply::html(200, QByteArray()) : download;
    });
}

// Counts GET only: a download first sends a HEAD probe, which would otherwise look like the start
// of the body.
int CCafDownloadsTest::getRequests() const
{
    // Kept in a local so that both iterators below belong to one list.
    const QList<CStubHttpServer::Request> requests = m_server.requests();
    return int(std::count_if(requests.cbegin(), requests.cend(),
                             [](const CStubHttpServer::Request& request) { return request.method == "GET"; }));
}

QStringList CCafDownloadsTest::modulesFolderFiles() const
{
    // Hidden entries and subfolders are included, so comparing with an empty list also catches
    // partial or temporary files left behind.
    return QDir(CafTest::modulesFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

void CCafDownloadsTest::hostileDownloadsInstallNothing_data()
{
    QTest::addColumn<QString>("cid");
    // The column type works because Reply is declared as a metatype above; QtTest keeps table
    // values by their metatype.
    QTest::addColumn<CStubHttpServer::Reply>("download");
    QTest::addColumn<bool>("reachesServer");

    const QString cid = QString::fromStdString(m_entry.cid);
    CStubHttpServer::Reply dropped;
    dropped.dropConnection = true;
    QTest::newRow("not found") << cid << CStubHttpServer::Reply::html(404, "no such module") << true;
    QTest::newRow("no length, no end") << cid << CStubHttpServer::Reply::streamed(CStubHttpServer::Reply::kEndless)
                                       << true;
    // 2 << 20 is 2097152 bytes, half of what kLimits allows, so unlike the endless body this one
    // is not stopped by that default cap.
    QTest::newRow("oversize") << cid << CStubHttpServer::Reply::streamed(qint64(2) << 20) << true;
    QTest::newRow("connection dropped") << cid << dropped << true;
    QTest::newRow("not a module") << cid << CStubHttpServer::Reply::html(200, "<html>maintenance</html>") << true;
    // The file carries the requested id but the names of the other lens, so comparing ids alone
    // would accept it.
    QTest::newRow("module of another lens")
        << cid << CStubHttpServer::Reply::html(200, CafTest::moduleBytes(m_otherEntry, m_entry.cid)) << true;
    // The reverse case: the names are right, but the id written in the file is not the one
    // requested.
    QTest::newRow("module under another id")
        << cid << CStubHttpServer::Reply::html(200, CafTest::moduleBytes(m_entry, "C1x_001")) << true;
    // Used as they are, these ids would change the target: "../x" climbs out of a folder and
    // "a?b=1" starts a query. They must be refused before a request is made, hence false in the
    // last column.
    QTest::newRow("id with a path") << QStringLiteral("../x") << CStubHttpServer::Reply::html(200, "x") << false;
    QTest::newRow("id with a query") << QStringLiteral("a?b=1") << CStubHttpServer::Reply::html(200, "x") << false;
}

// Whatever the server answers, no file is installed, nothing is reported
// and the download line goes away.
void CCafDownloadsTest::hostileDownloadsInstallNothing()
{
    QFETCH(QString, cid);
    QFETCH(CStubHttpServer::Reply, download);
    QFETCH(bool, reachesServer);
    serveDownload(download);
    // Counts requests of all methods, so for a refused id even a HEAD probe would show up as a
    // difference.
    const qsizetype requestsBefore = m_server.requests().size();
    const int getsBefore = getRequests();
    QSignalSpy downloaded(m_downloader.get(), &CafDownloader::moduleDownloaded);

    m_downloader->download(cid, DownloadedModuleData::AutoDownload);
    if (reachesServer) {
        // A dropped connection is asked once more by the network layer.
        QTRY_VERIFY(getRequests() > getsBefore);
        QTRY_VERIFY_WITH_TIMEOUT(!m_bar->isVisible(), 10000);
    } else {
        // init() left the bar shown, so download() itself must have hidden it by the time it
        // returns.
        QVERIFY(!m_bar->isVisible());
        // Lets the event loop run, so that a request sent by mistake has time to reach the stub
        // before the counts are compared.
        QTest::qWait(200);
        QCOMPARE(m_server.requests().size(), requestsBefore);
    }
    QCOMPARE(downloaded.count(), 0);
    QCOMPARE(modulesFolderFiles(), QStringList());
}

// A download cut short by the user's next image leaves no file and no
// report; one stopped while running clears the line.
void CCafDownloadsTest::cancelledDownloadLeavesNothing()
{
    // The 512 << 10 = 524288 bytes are streamed rather than sent at once, because both downloads
    // below must still be running when they are interrupted.
    serveDownload(CStubHttpServer::Reply::streamed(qint64(512) << 10, 50));
    QSignalSpy downloaded(m_downloader.get(), &CafDownloader::moduleDownloaded);
    const int getsBefore = getRequests();
    m_downloader->download(QString::fromStdString(m_entry.cid), DownloadedModuleData::AutoDownload);
    // Waits for the GET, so that reset() interrupts the body and not the probe before it.
    QTRY_COMPARE(getRequests(), getsBefore + 1);
    m_downloader->reset();

    m_downloader->download(QString::fromStdString(m_entry.cid), DownloadedModuleData::AutoDownload);
    // One GET more than after the first download: the downloader must be usable again after
    // reset().
    QTRY_COMPARE(getRequests(), getsBefore + 2);
    QVERIFY(m_bar->isVisible());
    QCOMPARE(m_bar->widgetType(), int(CafDownloader::DownloadingTag));
    m_downloader->stopDownloading();
    QVERIFY(!m_bar->isVisible());
    // Gives a late signal or a late file write the chance to appear before both are ruled out.
    QTest::qWait(300);
    QCOMPARE(downloaded.count(), 0);
    QCOMPARE(modulesFolderFiles(), QStringList());
}

// The module the list names arrives: it is installed under its id, reported,
// and two seconds later offered; OK asks to apply it, Cancel only closes.
void CCafDownloadsTest::acceptedModuleIsInstalledAndOffered()
{
    const QString cid = QString::fromStdString(m_entry.cid);
    serveDownload(CStubHttpServer::Reply::html(200, CafTest::moduleBytes(m_entry, m_entry.cid)));
    QSignalSpy downloaded(m_downloader.get(), &CafDownloader::moduleDownloaded);
    QSignalSpy apply(m_downloader.get(), &CafDownloader::requestApplyModule);

    // Both rounds use one downloader and one server, and the second installs the same module
    // again, so the folder must still list a single file.
    for (const char* button : {"cafCancelButton", "cafApplyButton"}) {
        m_downloader->download(cid, DownloadedModuleData::Upgrade);
        QTRY_COMPARE(downloaded.count(), 1);
        // takeFirst() also empties the spy, so the wait for a count of 1 works again in the next
        // round.
        QCOMPARE(downloaded.takeFirst(), QVariantList({cid, QVariant::fromValue(DownloadedModuleData::Upgrade)}));
        QCOMPARE(modulesFolderFiles(), QStringList{cid + QStringLiteral(".caf")});
        // The offer comes after a delay, which the five seconds QTRY_COMPARE waits by default
        // leave room for.
        QTRY_COMPARE(m_bar->widgetType(), int(CafDownloader::ConfirmationTag));
        QVERIFY(m_bar->widget());
        QCOMPARE(CafTest::elidedLabelTexts(m_bar->widget()),
                 QStringList{"Tintora is now able to apply automated corrections to this picture."});
        auto* clicked = m_bar->widget()->findChild<QPushButton*>(QLatin1String(button));
        QVERIFY(clicked);
        clicked->click();
        QVERIFY(!m_bar->isVisible());
        // Closing the prompt hid the bar, and setWidget() of the test bar does not show it, so it
        // is shown again for the next round.
        m_bar->show();
    }
    // The spy covers both rounds, so the total is one: Cancel is expected to add nothing.
    QCOMPARE(apply.count(), 1);
    QCOMPARE(apply.first().first().toString(), cid);
}

// A body that trickles in moves the bar and its label through values between
// 0 and 100, never backwards; the filler it delivers is then refused.
void CCafDownloadsTest::slowBodyShowsProgress()
{
    // The network layer reports progress at most every 100 ms or so.
    serveDownload(CStubHttpServer::Reply::streamed(16 * 20, 60));
    m_downloader->download(QString::fromStdString(m_entry.cid), DownloadedModuleData::AutoDownload);
    // The bar and label exist only inside the downloading widget, so they can be looked up once
    // its tag is set.
    QTRY_COMPARE(m_bar->widgetType(), int(CafDownloader::DownloadingTag));
    auto* bar = m_bar->widget()->findChild<QProgressBar*>(QStringLiteral("cafDownloadingProgressBar"));
    auto* label = m_bar->widget()->findChild<QLabel*>(QStringLiteral("CafDownloadingProgressLabel"));
    QVERIFY(bar && label);
    QCOMPARE(CafTest::elidedLabelTexts(m_bar->widget()), QStringList{"Downloading automated corrections settings ..."});
    QList<int> values;
    QStringList texts;
    // Reads the label at the moment the bar changes, so the label has to be updated before the bar
    // for the pairs to match. The lambda refers to locals; its connection ends when closeWidget()
    // deletes the bar, which the wait below covers. Neither pointer may be used after that.
    connect(bar, &QProgressBar::valueChanged, this, [&](int value) {
        values << value;
        texts << label->text();
    });
    QTRY_VERIFY_WITH_TIMEOUT(!m_bar->isVisible(), 10000);
    // The end values are left out: a bar that jumped from 0 to 100 would give a count of 0 and
    // fail.
    const auto between = std::count_if(values.cbegin(), values.cend(),
                                       [](int value) { return value > 0 && value < 100; });
    QVERIFY2(between >= 3, qPrintable(QStringLiteral("bar values: %1").arg(values.size())));
    QVERIFY(std::is_sorted(values.cbegin(), values.cend()));
    // Pairs each value with the text seen at that moment: for 25 the pattern "%1%" gives "25%", as
    // the last percent sign is not a place marker.
    for (qsizetype i = 0; i < values.size(); ++i)
        QCOMPARE(texts.at(i), QStringLiteral("%1%").arg(values.at(i)));
    QCOMPARE(modulesFolderFiles(), QStringList());
}

void CCafDownloadsTest::tlsCertificatesAreChecked_data()
{
    QTest::addColumn<QString>("certificate");
    QTest::addColumn<bool>("installed");
    QTest::newRow("signed by the trusted test authority") << QStringLiteral("loopbackServer") << true;
    QTest::newRow("self-signed, errors to be ignored") << QStringLiteral("selfSigned") << false;
}

// Over TLS a module comes only from a server whose certificate chain is
// trusted; "IgnoreSSLErrors" in the preferences changes nothing.
void CCafDownloadsTest::tlsCertificatesAreChecked()
{
    QFETCH(QString, certificate);
    QFETCH(bool, installed);
    CLoopbackTlsServer server;
    // The qPrintable() buffers last until the end of the full expression, and tlsFile() has copied
    // them into a QString by then.
    QVERIFY(server.start(tlsFile(qPrintable(certificate + QStringLiteral(".pem"))),
                         tlsFile(qPrintable(certificate + QStringLiteral(".key")))));
    const QByteArray module = CafTest::moduleBytes(m_entry, m_entry.cid);
    server.setResponder([module](const QByteArray&, const QByteArray&) {
        return CLoopbackTlsServer::Answer{200, module, {}};
    });
    const QSslConfiguration original = QSslConfiguration::defaultConfiguration();
    // Adds the test authority to a copy of the default configuration. The default holds for the
    // whole process, so the original is kept to be put back at the end.
    QSslConfiguration trusting = original;
    trusting.addCaCertificates(CLoopbackTlsServer::certificates(tlsFile("testCa.pem")));
    QSslConfiguration::setDefaultConfiguration(trusting);
    // The downloader was created in init() while the preferences named the plain stub, so the test
    // relies on the new host being read by the time download() runs.
    CafTest::setPreferences(m_preferences, {{QStringLiteral("CheckForUpdate/CafModulesHostName"),
                                             QStringLiteral("127.0.0.1:%1").arg(server.port())},
                                            {QStringLiteral("CheckForUpdate/UseHTTPS"), QStringLiteral("0x")},
                                            {QStringLiteral("CheckForUpdate/IgnoreSSLErrors"), QStringLiteral("1")}});
    QSignalSpy downloaded(m_downloader.get(), &CafDownloader::moduleDownloaded);

    m_downloader->download(QString::fromStdString(m_entry.cid), DownloadedModuleData::AutoDownload);
    if (installed) {
        QTRY_COMPARE(downloaded.count(), 1);
        QCOMPARE(modulesFolderFiles(), QStringList{QString::fromStdString(m_entry.cid) + QStringLiteral(".caf")});
        QVERIFY(server.requestedPaths().contains("/Modules/" + QByteArray::fromStdString(m_entry.cid) + ".caf"));
    } else {
        // Waiting for the failed handshake first gives the checks below a meaning: before any
        // connection they would pass at once.
        QTRY_VERIFY(server.failedHandshakes() > 0);
        QTest::qWait(300);
        QCOMPARE(downloaded.count(), 0);
        // No path was seen, so the client gave up during the handshake, before sending an HTTP
        // request.
        QVERIFY(server.requestedPaths().isEmpty());
        QCOMPARE(modulesFolderFiles(), QStringList());
    }
    QSslConfiguration::setDefaultConfiguration(original);
}

// The .moc include that follows is needed because a class with Q_OBJECT is defined in this source
// file and not in a header.
QOV_TEST_MAIN(CCafDownloadsTest)
#include "tst_cafDownloads.moc"
