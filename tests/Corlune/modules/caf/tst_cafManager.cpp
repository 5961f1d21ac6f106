// How the calibration-module manager chooses a module for a photo: loaded
// from the modules folder, fetched from a loopback stub (also in place of an
// older module of the family), or asked for by lens; and the reference a
// reader of the loaded module holds.

#include "cafTestSupport.h"
#include <programSession.h>

#include <qovTestSupport.h>
#include <stubHttpServer.h>

#include <caf/CAFModulesManager.h>
#include <caf/CafNetworkDownloads.h>
#include <caf/CafDownloader.h>
#include <keys/settingsKeys.h>
#include <utilsDll/settings/settings.h>

#include <Qov/Exif.h>
#include <Qov/Metadata.h>

#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>

namespace {

const char* const kPhoto = "canon_eos_6d_linear.dng";

// What the manager is expected to do straight after applyCalibrationModule: have the module
// loaded, fetch it and offer it in the bar, or ask for the lens. The switch in
// choosesModuleForPhoto holds the checks for each case.
enum class Outcome
{
    LoadedFromFolder,
    Downloaded,
    LensChoice
};

// "<id family>_<revision>" with another revision.
std::string withRevision(const std::string& cid, unsigned revision)
{
    unsigned number = 0;
    unsigned oldRevision = 0;
    std::string text;
    Qov::CAFList::ParseCAFId(cid, number, text, oldRevision);
    // Eight bytes hold the underscore, up to six digits and the terminator; snprintf would cut a
    // longer revision short.
    char suffix[8];
    std::snprintf(suffix, sizeof(suffix), "_%03u", revision);
    // The leading letter is copied from the id and the number is printed again without padding, so
    // "L42lf_001" with revision 0 becomes "L42lf_000": same family, other revision.
    return cid.substr(0, 1) + std::to_string(number) + text + suffix;
}

} // namespace

// Lets QVariant carry an Outcome, which the data table's column and QFETCH rely on. It specialises
// a Qt template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Outcome)

class CCafManagerTest : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs initTestCase once, but init and cleanup around every test and every data row,
    // so the server and photo are shared while the folder, bar and manager start afresh.
    void initTestCase();
    void init();
    void cleanup();
    void choosesModuleForPhoto_data();
    void choosesModuleForPhoto();
    void readerKeepsModuleAcrossReset();

private:
    QTemporaryDir m_folder;
    QString m_preferences;
    // Its record of requests spans the rows, so a test compares against a count taken beforehand.
    CStubHttpServer m_server;
    QovImageProxyPtr m_photo;
    // The photo's camera and lens as the lens database names them, and as
    // the photo's own EXIF names them under an id of another family.
    Qov::CAFList::Entry m_entry;
    Qov::CAFList::Entry m_exifNamed;
    std::unique_ptr<CafTest::CTestNotificationBar> m_bar;
};

void CCafManagerTest::initTestCase()
{
    // As the program: the manager has its list updates and downloads.
    CCafNetworkDownloads::install();
    m_preferences = m_folder.filePath(QStringLiteral("Preferences.ini"));
    QOV_ztnv7::CStorageLocation::initializeFromPreferencesFile(m_preferences);
    // The server has to be listening before the preferences are written, because they name the
    // port it was given.
    QVERIFY(m_server.start());
    CafTest::setPreferences(m_preferences, {{QStringLiteral("CheckForUpdate/CafModulesHostName"),
                                             QStringLiteral("127.0.0.1:%1").arg(m_server.port())},
                                            {QStringLiteral("CheckForUpdate/UseHTTPS"), QStringLiteral("0")}});
    // The row with an installed module expects no request at all, so the list's own update is
    // switched off.
    QOV_ztnv7::CSettings().setValue(QString::fromLatin1(UpdateCheckSettingsKeys::kCafDbUpdateEnabled), false);
    QVERIFY(QovTest::CProgramSession::startBareEngine(m_folder.path()));
    m_photo = QovTest::CProgramSession::loadPhoto(kPhoto);
    QVERIFY(m_photo);
    const std::shared_ptr<Qov::Exif> exif = m_photo->currentMetadata()->GetExifRepresentation();
    QVERIFY(exif);
    const std::string make = exif->GetValue(Qov::Exif::kMetaDataMakeKey).AsString();
    const std::string model = exif->GetValue(Qov::Exif::kMetaDataModelKey).AsString();
    const std::string lens = exif->GetValue(Qov::Exif::kMetaDataLensKey).AsString();
    QVERIFY(Qov::CAFList::EntryForCamera(make, model, lens, m_entry));
    // Same camera and lens text as the EXIF, with the camera's make also standing as the lens
    // maker. The differing id family is what makes the choice ambiguous when both entries are
    // listed.
    m_exifNamed = Qov::CAFList::Entry{"L42lf_001", make, model, make, lens};
}

void CCafManagerTest::init()
{
    // Clears modules that an earlier row installed or downloaded. The folder itself goes too,
    // hence the mkpath that follows.
    QDir(CafTest::modulesFolder()).removeRecursively();
    QVERIFY(QDir().mkpath(CafTest::modulesFolder()));
    m_bar = std::make_unique<CafTest::CTestNotificationBar>();
}

void CCafManagerTest::cleanup()
{
    // The manager was handed a plain pointer to the bar, so it is shut down before the bar is
    // destroyed.
    CAFModulesManager::shutdown();
    m_bar.reset();
    m_server.setResponder({});
}

void CCafManagerTest::choosesModuleForPhoto_data()
{
    QTest::addColumn<QStringList>("listed");    // "database", "exif": entries of the list
    QTest::addColumn<QStringList>("installed"); // "database", "older": modules in the folder
    QTest::addColumn<Outcome>("outcome");

    QTest::newRow("its one module installed")
        << QStringList{"database"} << QStringList{"database"} << Outcome::LoadedFromFolder;
    QTest::newRow("its module missing") << QStringList{"database"} << QStringList{} << Outcome::Downloaded;
    QTest::newRow("an older module of its family installed")
        << QStringList{"database"} << QStringList{"older"} << Outcome::Downloaded;
    QTest::newRow("two families listed, none installed")
        << QStringList{"database", "exif"} << QStringList{} << Outcome::LensChoice;
}

void CCafManagerTest::choosesModuleForPhoto()
{
    QFETCH(QStringList, listed);
    QFETCH(QStringList, installed);
    QFETCH(Outcome, outcome);
    Qov::CAFList::Entry older = m_entry;
    older.cid = withRevision(m_entry.cid, 0);
    // Were the database's id itself at revision 0, "older" would be the very module wanted and its
    // row would prove nothing.
    QVERIFY(older.cid != m_entry.cid);
    std::vector<Qov::CAFList::Entry> entries;
    for (const QString& name : listed)
        entries.push_back(name == QLatin1String("database") ? m_entry : m_exifNamed);
    QVERIFY(Qov::CAFList::WriteDB(QOV_ztnv7::CStorageLocation::getCafDbFilePathCurrent().toStdString(), "1.0.0.0",
                                  entries));
    for (const QString& name : installed)
        QVERIFY(CafTest::installModule(name == QLatin1String("older") ? older : m_entry));
    const QByteArray module = CafTest::moduleBytes(m_entry, m_entry.cid);
    // Any path gets the module, and a HEAD request gets the status without a body; the requested
    // path is therefore checked separately below. The bytes are captured by value, so the
    // responder doesn't depend on this function's locals.
    m_server.setResponder([module](const CStubHttpServer::Request& request) {
        return CStubHttpServer::Reply::html(200, request.method == "HEAD" ? QByteArray() : module);
    });
    const qsizetype requestsBefore = m_server.requests().size();

    QVERIFY(CAFModulesManager::init(CAFModulesManager::RestartMode));
    CAFModulesManager& manager = CAFModulesManager::instance();
    manager.setNotificationWidget(m_bar.get());
    // Both spies are attached before the module is applied, so that a signal emitted during that
    // call is counted too.
    QSignalSpy applyRequests(&manager, &CAFModulesManager::requestApplyModule);
    QSignalSpy downloads(&manager, &CAFModulesManager::moduleDownloaded);
    manager.setCurrentImage(m_photo);
    manager.applyCalibrationModule();
    const QString cid = QString::fromStdString(m_entry.cid);

    switch (outcome) {
    case Outcome::LoadedFromFolder:
        QCOMPARE(manager.currentCafId(), cid);
        QVERIFY(manager.currentCalibrationModule());
        // A request that should not happen can't be waited for; this gives a late one 100 ms to
        // show up before the counts are compared.
        QTest::qWait(100);
        QCOMPARE(m_server.requests().size(), requestsBefore);
        break;
    case Outcome::Downloaded: {
        // Holds for the row with an older module as well: the installed revision isn't loaded in
        // the meantime.
        QVERIFY(!manager.currentCalibrationModule());
        QTRY_COMPARE(downloads.count(), 1);
        const auto data = downloads.first().first().value<DownloadedModuleData>();
        QCOMPARE(data.cid, cid);
        QCOMPARE(data.method, DownloadedModuleData::AutoDownload);
        QCOMPARE(data.lens, QString::fromStdString(m_entry.lens));
        QCOMPARE(m_server.requests().last().path, "/Modules/" + cid.toLatin1() + ".caf");
        // The download alone doesn't change the current module. The bar asks first, and only the
        // click on its button applies the module.
        QTRY_COMPARE(m_bar->widgetType(), int(CafDownloader::ConfirmationTag));
        m_bar->widget()->findChild<QPushButton*>(QStringLiteral("cafApplyButton"))->click();
        // Checked without waiting: the request and the loaded module must be there as soon as
        // click() returns.
        QCOMPARE(applyRequests.count(), 1);
        QCOMPARE(applyRequests.first().first().toString(), cid);
        QCOMPARE(manager.currentCafId(), cid);
        QCOMPARE(QString::fromStdString(manager.currentCalibrationModule()->GetId()), cid);
        break;
    }
    case Outcome::LensChoice: {
        QVERIFY(!manager.currentCalibrationModule());
        QCOMPARE(m_bar->widgetType(), int(CafDownloader::AmbiguityTag));
        QCOMPARE(CafTest::elidedLabelTexts(m_bar->widget()), QStringList{"With which lens was this picture taken?"});
        auto* lenses = qobject_cast<CElidedComboBox*>(m_bar->widget()->findChild<QComboBox*>());
        QVERIFY(lenses);
        QStringList names;
        QStringList cids;
        for (int i = 0; i < lenses->count(); ++i) {
            names << lenses->itemText(i);
            cids << lenses->itemData(i).value<CafAmbiguityStructure>().cid;
        }
        // The lenses must be offered in alphabetical order regardless of case, so the names are
        // compared with a sorted copy of themselves.
        QStringList sortedNames = names;
        std::sort(sortedNames.begin(), sortedNames.end(),
                  [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        QCOMPARE(names, sortedNames);
        QStringList expected{QString::fromStdString(m_exifNamed.cid), cid};
        // The box is ordered by lens name, which says nothing about the order of ids, so both id
        // lists are sorted before comparing.
        cids.sort();
        expected.sort();
        QCOMPARE(cids, expected);
        // The lens the database names: its module is fetched as the user's choice.
        lenses->setCurrentIndex(lenses->findText(QString::fromStdString(m_entry.lens)));
        m_bar->widget()->findChild<QPushButton*>()->click();
        QTRY_COMPARE(downloads.count(), 1);
        // The method tells this fetch, made after the user picked a lens, from the AutoDownload of
        // the rows with a single candidate.
        QCOMPARE(downloads.first().first().value<DownloadedModuleData>().method, DownloadedModuleData::WithAmbiguity);
        break;
    }
    }
}

// A reader's reference keeps the module alive after the manager drops it.
void CCafManagerTest::readerKeepsModuleAcrossReset()
{
    QVERIFY(Qov::CAFList::WriteDB(QOV_ztnv7::CStorageLocation::getCafDbFilePathCurrent().toStdString(), "1.0.0.0",
                                  {m_entry}));
    QVERIFY(CafTest::installModule(m_entry));
    QVERIFY(CAFModulesManager::init(CAFModulesManager::RestartMode));
    CAFModulesManager& manager = CAFModulesManager::instance();
    manager.setCurrentImage(m_photo);
    manager.applyCalibrationModule();
    CalibrationModuleRef held = manager.currentCalibrationModule();
    QVERIFY(held);
    // One reference is the manager's and one is held here; the reset below must release exactly
    // the manager's, leaving 1.
    QCOMPARE(held->RetainCount(), 2);
    manager.resetCurrentModule();
    QVERIFY(!manager.currentCalibrationModule());
    QCOMPARE(held->RetainCount(), 1);
    // Reads through the held reference after the reset, to show that the module's content is still
    // there.
    QCOMPARE(held->GetId(), m_entry.cid);
}

// The notification bar and its buttons are widgets, so this test needs the main with a GUI
// application.
QOV_TEST_MAIN(CCafManagerTest)
#include "tst_cafManager.moc"
