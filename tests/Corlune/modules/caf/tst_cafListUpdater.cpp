// The calibration list's daily update against a loopback stub: when a check
// is due, which downloaded lists are kept, and their replacing the current
// list at the next start.

#include "cafTestSupport.h"

#include <qovTestSupport.h>
#include <testFiles.h>
#include <stubHttpServer.h>

#include <caf/CAFModulesManager.h>
#include <caf/CafNetworkDownloads.h>
#include <caf/CAFUtils.h>
#include <caf/CafDbUpdater.h>
#include <keys/settingsKeys.h>
#include <utilsDll/settings/settings.h>

#include <QDateTime>
#include <QSignalSpy>

namespace {

// Tests the list update at two levels: a local CafDbUpdater for the check and the download, and
// CAFModulesManager for the exchange of lists at start. One stub plays both services, giving a
// SOAP answer to POST and the list bytes to other methods. The generated lists differ only in
// their version, so the version read back tells which list is in place. The state under test lives
// in files and settings, so init() puts back the list path, a list of this version and the unset
// keys before each row.
const char* const kCurrentVersion = "1.0.0.0";

// Must build the same key as the updater, product name included. Otherwise the stored times of
// checksAtMostDaily() would go unnoticed and the 23-hour row would fail.
QString lastCheckKey()
{
    return QStringLiteral("CafListLastCheckUpdateTime") + CafDbUpdater::productName();
}

// The arguments go into the XML as they are, without escaping, so they must not contain characters
// such as & or <.
QByteArray answer(const QByteArray& result, const QByteArray& version, const QByteArray& url)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
           "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
           "<FindUpdateResponse xmlns=\"http://tempuri.org/CheckForUpdates\"><FindUpdateResult>"
           + result + "</FindUpdateResult><newVersion>" + version + "</newVersion><downloadURL>" + url
           + "</downloadURL></FindUpdateResponse></soap:Body></soap:Envelope>";
}

// The single entry is the same for each list, which leaves the version as the only difference
// between two of them.
bool writeList(const QString& path, const std::string& version)
{
    const Qov::CAFList::Entry entry{"L7lf_001", "Canon", "Canon EOS 6D", "Canon", "Canon EF 50mm f/1.8 II"};
    return Qov::CAFList::WriteDB(path.toStdString(), version, {entry});
}

// WriteDB() writes to a path, so the bytes take a detour through a temporary folder. The result is
// empty on failure. The file is declared after the folder, so it is closed before the folder is
// removed.
QByteArray listBytes(const std::string& version)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.db"));
    if (!writeList(path, version))
        return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The manager is reached through static calls and outlives a test function, so cleanup() shuts it
// down. Only the last two tests start it; the others create their own updater.
class CCafListUpdaterTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void checksAtMostDaily_data();
    void checksAtMostDaily();
    void keepsOnlyTheAnnouncedList_data();
    void keepsOnlyTheAnnouncedList();
    void newListReplacesCurrentAtNextStart();
    void unusableDownloadKeepsCurrentList_data();
    void unusableDownloadKeepsCurrentList();

private:
    QString currentListVersion() const;

    QTemporaryDir m_folder;
    QString m_preferences;
    // Remembered because one row of unusableDownloadKeepsCurrentList() moves the list elsewhere;
    // init() uses it to go back.
    QString m_defaultListPath;
    CStubHttpServer m_server;
};

void CCafListUpdaterTest::initTestCase()
{
    // As the program: the manager has its list updates and downloads.
    CCafNetworkDownloads::install();
    m_preferences = m_folder.filePath(QStringLiteral("Preferences.ini"));
    QOV_ztnv7::CStorageLocation::initializeFromPreferencesFile(m_preferences);
    // Read after the storage is initialised and before a test can change the path.
    m_defaultListPath = QOV_ztnv7::CStorageLocation::getCafDbFilePathCurrent();
    QVERIFY(m_server.start());
    // Needs the port, so it follows start(). Once is enough here, since no test in this class
    // rewrites these preferences.
    CafTest::setPreferences(m_preferences, {{QStringLiteral("CheckForUpdate/HostName"), QStringLiteral("127.0.0.1")},
                                            {QStringLiteral("CheckForUpdate/Port"), QString::number(m_server.port())},
                                            {QStringLiteral("CheckForUpdate/UseHTTPS"), QStringLiteral("0")}});
}

void CCafListUpdaterTest::init()
{
    // Undoes the path change of the other-volume row, whose temporary folder is gone by now.
    QOV_ztnv7::CStorageLocation::setCafDbFilePath(m_defaultListPath);
    QDir(CafTest::modulesFolder()).removeRecursively();
    QVERIFY(QDir().mkpath(CafTest::modulesFolder()));
    QVERIFY(CafFiles::removeFile(m_defaultListPath));
    QVERIFY(writeList(m_defaultListPath, kCurrentVersion));
    QOV_ztnv7::CSettings settings;
    // A check time left by the previous row would be less than a day old and would suppress the
    // next check. A leftover replace request would make the manager act on it at its next start.
    settings.remove(lastCheckKey());
    settings.remove(QString::fromLatin1(UpdateCheckSettingsKeys::kCafRequestToReplaceDb));
}

void CCafListUpdaterTest::cleanup()
{
    // Runs after each row, including those that never started the manager, so shutdown() has to
    // cope with both.
    CAFModulesManager::shutdown();
    m_server.setResponder({});
}

// Asks for the path on each call and reads the version from that file, so it shows what is on disk
// and not what a manager has loaded.
QString CCafListUpdaterTest::currentListVersion() const
{
    return CafFiles::listVersion(QOV_ztnv7::CStorageLocation::getCafDbFilePathCurrent());
}

void CCafListUpdaterTest::checksAtMostDaily_data()
{
    QTest::addColumn<QString>("lastCheck");
    QTest::addColumn<bool>("asks");
    const QDateTime now = QDateTime::currentDateTime();
    // 23 * 3600 is 82800 seconds, an hour short of a day, so the time the tests take cannot make
    // this check due.
    QTest::newRow("23 hours ago") << now.addSecs(-23 * 3600).toString(Qt::ISODate) << false;
    // The extra 60 seconds give 86460 and put the time clearly past a day, although Qt::ISODate
    // drops the milliseconds.
    QTest::newRow("24 hours ago") << now.addSecs(-24 * 3600 - 60).toString(Qt::ISODate) << true;
    QTest::newRow("never") << QString() << true;
    QTest::newRow("unreadable time") << QStringLiteral("yesterday-ish") << true;
}

// A check asks the service for the product's list newer than the current
// version, at most once a day; a failed answer counts as a check.
void CCafListUpdaterTest::checksAtMostDaily()
{
    QFETCH(QString, lastCheck);
    QFETCH(bool, asks);
    // For the "never" row nothing is written, and init() has already removed the key.
    if (!lastCheck.isEmpty())
        QOV_ztnv7::CSettings().setValue(lastCheckKey(), lastCheck);
    m_server.setResponder([](const CStubHttpServer::Request&) { return CStubHttpServer::Reply::soap(500, "fault"); });
    const qsizetype before = m_server.requests().size();
    CafDbUpdater updater;
    QSignalSpy finished(&updater, &CafDbUpdater::cafDbVersionCheckFinished);
    updater.checkNewCafDbVersion(QString::fromLatin1(kCurrentVersion));
    if (!asks) {
        // Silence can only be shown by waiting: neither a request nor the finished signal may turn
        // up in this time.
        QTest::qWait(300);
        QCOMPARE(m_server.requests().size(), before);
        QCOMPARE(finished.count(), 0);
        return;
    }
    QTRY_COMPARE(finished.count(), 1);
    // Exactly one request: the failed answer is neither retried at once nor followed by a
    // download.
    QCOMPARE(m_server.requests().size(), before + 1);
    const CStubHttpServer::Request request = m_server.requests().last();
    QCOMPARE(request.path, QByteArray("/CheckForUpdates/WSCheckForUpdates.asmx"));
    QVERIFY(request.body.contains("FindUpdate"));
    // Matching from the closing bracket of the opening tag pins the whole value, whatever
    // attributes that tag carries.
    QVERIFY(request.body.contains(">1.0.0.0</version>"));
    QVERIFY(request.body.contains(">" + CafDbUpdater::productName().toLatin1() + "</product>"));
    const QDateTime stored = QDateTime::fromString(QOV_ztnv7::CSettings().value(lastCheckKey()).toString(),
                                                   Qt::ISODate);
    QVERIFY(qAbs(stored.secsTo(QDateTime::currentDateTime())) < 60);
}

void CCafListUpdaterTest::keepsOnlyTheAnnouncedList_data()
{
    QTest::addColumn<QByteArray>("announced");
    QTest::addColumn<QByteArray>("served");
    QTest::addColumn<bool>("newer");
    QTest::addColumn<bool>("kept");
    QTest::newRow("the announced version") << QByteArray("1.0.0.1") << listBytes("1.0.0.1") << true << true;
    QTest::newRow("another version") << QByteArray("1.0.0.1") << listBytes("1.0.0.2") << true << false;
    QTest::newRow("not a list") << QByteArray("1.0.0.1") << QByteArray("<html>moved</html>") << true << false;
    QTest::newRow("an older version announced") << QByteArray("0.9.0.0") << listBytes("0.9.0.0") << false << false;
    QTest::newRow("a version of another shape") << QByteArray("1.1") << listBytes("1.1.0.0") << false << false;
}

// Only a list that parses and carries the version the service announced
// is stored for the next start, and only a newer one is fetched at all.
void CCafListUpdaterTest::keepsOnlyTheAnnouncedList()
{
    QFETCH(QByteArray, announced);
    QFETCH(QByteArray, served);
    QFETCH(bool, newer);
    QFETCH(bool, kept);
    const QByteArray url = m_server.url(QStringLiteral("/lists/new.db")).toEncoded();
    // The responder refers to locals of this function, so it is only good while the function runs;
    // cleanup() replaces it.
    m_server.setResponder([&](const CStubHttpServer::Request& request) {
        return request.method == "POST" ? CStubHttpServer::Reply::soap(200, answer("NoError", announced, url))
                                        : CStubHttpServer::Reply::html(200, served);
    });
    CafDbUpdater updater;
    QSignalSpy detected(&updater, &CafDbUpdater::detectedNewCafListVersion);
    QSignalSpy downloaded(&updater, &CafDbUpdater::dbDownloaded);
    QSignalSpy failed(&updater, &CafDbUpdater::dbDownloadingError);
    QSignalSpy finished(&updater, &CafDbUpdater::cafDbVersionCheckFinished);
    const qsizetype before = m_server.requests().size();
    updater.checkNewCafDbVersion(QString::fromLatin1(kCurrentVersion));
    QTRY_COMPARE(finished.count(), 1);
    // Detection depends on the announced version alone, so it is also expected for the rows whose
    // download is refused later.
    QCOMPARE(detected.count(), newer ? 1 : 0);
    if (kept) {
        QTRY_COMPARE(downloaded.count(), 1);
        QCOMPARE(CafFiles::listVersion(CafFiles::downloadedListPath()), QString::fromLatin1(announced));
    } else if (newer) {
        QTRY_COMPARE(failed.count(), 1);
        // The transfer itself succeeds with 200 in these rows, so the error must be the one for
        // content and not one for the network.
        QCOMPARE(failed.first().first().value<CDowloadManager::DownloadError>(), CDowloadManager::ContentError);
    } else {
        QTest::qWait(300);
        // The one added request is the POST, so the announced list was not fetched.
        QCOMPARE(m_server.requests().size(), before + 1);
    }
    QCOMPARE(downloaded.count(), kept ? 1 : 0);
    QCOMPARE(QFileInfo::exists(CafFiles::downloadedListPath()), kept);
    // Holds for all rows: whether the list was kept, refused or not fetched, no partial file may
    // stay in the folder.
    QCOMPARE(QDir(CafTest::modulesFolder()).entryList({QStringLiteral("*.part")}, QDir::Files), QStringList());
    // Even a kept list leaves the current one untouched, because the exchange waits for the next
    // start.
    QCOMPARE(currentListVersion(), QString::fromLatin1(kCurrentVersion));
}

// The manager marks a downloaded list; it takes the current one's place at
// the next start, and the mark goes.
void CCafListUpdaterTest::newListReplacesCurrentAtNextStart()
{
    const QByteArray url = m_server.url(QStringLiteral("/lists/new.db")).toEncoded();
    const QByteArray served = listBytes("1.0.0.1");
    m_server.setResponder([&](const CStubHttpServer::Request& request) {
        return request.method == "POST" ? CStubHttpServer::Reply::soap(200, answer("NoError", "1.0.0.1", url))
                                        : CStubHttpServer::Reply::html(200, served);
    });
    QVERIFY(CAFModulesManager::init());
    CAFModulesManager& manager = CAFModulesManager::instance();
    // Connected before the wait below runs the event loop, so that the signal is not missed.
    QSignalSpy listDownloaded(&manager, &CAFModulesManager::cafDbDownloaded);
    QTRY_COMPARE(listDownloaded.count(), 1);
    // Between download and restart both facts must hold together: the request is recorded, and the
    // old list is still the one in place.
    QVERIFY(CafDbUpdater::isCafDbReplaceRequested());
    QCOMPARE(currentListVersion(), QString::fromLatin1(kCurrentVersion));

    // Shutting the manager down and starting it again plays the part of a program restart.
    CAFModulesManager::shutdown();
    QVERIFY(CAFModulesManager::init());
    manager.waitForCafList();
    QCOMPARE(currentListVersion(), QStringLiteral("1.0.0.1"));
    // The downloaded file must be gone as well as the mark, so that a later start finds nothing
    // pending.
    QVERIFY(!QFileInfo::exists(CafFiles::downloadedListPath()));
    QVERIFY(!CafDbUpdater::isCafDbReplaceRequested());
}

void CCafListUpdaterTest::unusableDownloadKeepsCurrentList_data()
{
    QTest::addColumn<QByteArray>("downloaded");
    QTest::addColumn<bool>("otherVolume");
    QTest::newRow("version without numbers") << QByteArray("CAFList = { version = \"x\", modules = {} }") << false;
    QTest::newRow("not a list") << QByteArray("\x01\x02garbage") << false;
    // This list is valid and newer than the current one, so only the failing move can keep it out.
    QTest::newRow("rename fails (list on another volume)") << listBytes("1.0.0.1") << true;
}

// A pending list that cannot be used, or cannot be moved in place, leaves
// the current list loaded; the request is not repeated at every start.
void CCafListUpdaterTest::unusableDownloadKeepsCurrentList()
{
    QFETCH(QByteArray, downloaded);
    QFETCH(bool, otherVolume);
    // On Linux /dev/shm is normally a memory file system of its own, and a rename cannot cross
    // from one file system to another. The folder is created for each row but required only for
    // the one that uses it.
    QTemporaryDir otherFolder(QStringLiteral("/dev/shm/cafListXXXXXX"));
    if (otherVolume) {
        QVERIFY(otherFolder.isValid());
        const QString path = otherFolder.filePath(QStringLiteral("CAFList.db"));
        // The current list has to exist at the new place too, since currentListVersion() reads it
        // from there afterwards.
        QVERIFY(writeList(path, kCurrentVersion));
        QOV_ztnv7::CStorageLocation::setCafDbFilePath(path);
    }
    // Writing the file and setting the mark by hand stands for a download finished in an earlier
    // run, so no server answer is needed.
    QVERIFY(QovTest::writeFile(CafFiles::downloadedListPath(), downloaded));
    CafDbUpdater::requestCafDbReplace();
    QVERIFY(CAFModulesManager::init());
    // Waits for the list before the checks, so that they see the state after the attempted
    // exchange.
    CAFModulesManager::instance().waitForCafList();
    QCOMPARE(currentListVersion(), QString::fromLatin1(kCurrentVersion));
    QVERIFY(!CafDbUpdater::isCafDbReplaceRequested());
}

QOV_TEST_MAIN(CCafListUpdaterTest)
#include "tst_cafListUpdater.moc"
