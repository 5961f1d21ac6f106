// The calibration-module manager over a list and modules folder written by
// the test, and the open image's pool installing the chosen module.

#include <qovTestSupport.h>

#include <programSession.h>

#include <caf/CAFModulesManager.h>
#include <caf/CAFUtils.h>
#include <caf/CafNetworkDownloads.h>
#include <caf/CalibrationModuleLoader.h>
#include <caf/CalibrationModuleRef.h>
#include <processEngine/ProcessEngineJobsPool.h>
#include <processEngine/job/RenderSide.h>
#include <storageLocation/storageLocation.h>

#include <Qov/CAFList.h>
#include <Qov/CalibrationModule.h>
#include <Qov/Exif.h>
#include <Qov/Metadata.h>

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

const char* const kPhoto = "canon_eos_6d_linear.dng";

} // namespace

class CCafModulesManagerTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void stoppedManagerDoesNothing();
    void loadsTheOnlyInstalledCandidate();
    void leavesImageUncalibratedWhenModuleMissingOrAmbiguous();
    void withoutNetworkSideUsesInstalledModulesOnly();
    void remembersModuleOfAnImageUntilFolderChanges();
    void addsModulesWithoutReplacing();
    void poolInstallsModuleForItsImage();
    void loadsTheOnlyFittingModule_data();
    void loadsTheOnlyFittingModule();
    void everyProcessChoosesAlike_data();
    void everyProcessChoosesAlike();
    void startPutsTheShippedListAndModulesInPlace_data();
    void startPutsTheShippedListAndModulesInPlace();
    void startKeepsInstalledModules();

private:
    // Writes the list with the photo's camera and lens (id m_cid) plus the
    // extra entries; installs the modules named.
    void writeList(const std::vector<Qov::CAFList::Entry>& extra = {});
    void installModule(const Qov::CAFList::Entry& entry);
    // The entry's module one revision later (same family, camera and lens); an empty id when the
    // entry's id does not parse.
    static Qov::CAFList::Entry newerRevision(const Qov::CAFList::Entry& entry);
    // A module of another family (another number) for the same camera and lens.
    static Qov::CAFList::Entry otherFamily(const Qov::CAFList::Entry& entry);

    QTemporaryDir m_engineFolder;
    QovImageProxyPtr m_photo;
    Qov::CAFList::Entry m_entry;
};

void CCafModulesManagerTest::initTestCase()
{
    // As the program: the manager has its list updates and downloads.
    CCafNetworkDownloads::install();
    QOV_ztnv7::CStorageLocation::initializeFromPreferencesFile(
        QOV_ztnv7::CStorageLocation::getDefaultPreferencesFilePath());
    QVERIFY(QovTest::CProgramSession::startBareEngine(m_engineFolder.path()));
    m_photo = QovTest::CProgramSession::loadPhoto(kPhoto);
    QVERIFY(m_photo);
    const std::shared_ptr<Qov::Exif> exif = m_photo->currentMetadata()->GetExifRepresentation();
    QVERIFY(exif);
    QVERIFY(Qov::CAFList::EntryForCamera(exif->GetValue(Qov::Exif::kMetaDataMakeKey).AsString(),
                                         exif->GetValue(Qov::Exif::kMetaDataModelKey).AsString(),
                                         exif->GetValue(Qov::Exif::kMetaDataLensKey).AsString(), m_entry));
}

void CCafModulesManagerTest::init()
{
    QDir(QOV_ztnv7::CStorageLocation::getCafModulesPathCurrent()).removeRecursively();
    QVERIFY(QDir().mkpath(QOV_ztnv7::CStorageLocation::getCafModulesPathCurrent()));
}

void CCafModulesManagerTest::cleanup()
{
    CAFModulesManager::shutdown();
}

void CCafModulesManagerTest::writeList(const std::vector<Qov::CAFList::Entry>& extra)
{
    std::vector<Qov::CAFList::Entry> entries{m_entry};
    entries.insert(entries.end(), extra.begin(), extra.end());
    QVERIFY(Qov::CAFList::WriteDB(QOV_ztnv7::CStorageLocation::getCafDbFilePathCurrent().toStdString(), "1.0.0.0",
                                  entries));
}

void CCafModulesManagerTest::installModule(const Qov::CAFList::Entry& entry)
{
    const QString path = QOV_ztnv7::CStorageLocation::getCafModulesPathCurrent() + QString::fromStdString(entry.cid)
                         + ".caf";
    QVERIFY(Qov::CalibrationModule::WriteModuleFile(path.toStdString(), entry.cid, entry.maker, entry.model,
                                                    entry.lensMaker, entry.lens));
}

namespace {

// The entry with its id's number and revision moved on; an empty id when the entry's id does not parse.
Qov::CAFList::Entry movedOn(const Qov::CAFList::Entry& entry, unsigned numbers, unsigned revisions)
{
    Qov::CAFList::Entry moved = entry;
    unsigned number = 0;
    unsigned revision = 0;
    std::string text;
    moved.cid = Qov::CAFList::ParseCAFId(entry.cid, number, text, revision)
                    ? "L" + std::to_string(number + numbers) + text + "_" + std::to_string(revision + revisions)
                    : std::string();
    return moved;
}

} // namespace

Qov::CAFList::Entry CCafModulesManagerTest::newerRevision(const Qov::CAFList::Entry& entry)
{
    return movedOn(entry, 0, 1);
}

Qov::CAFList::Entry CCafModulesManagerTest::otherFamily(const Qov::CAFList::Entry& entry)
{
    return movedOn(entry, 1, 0);
}

void CCafModulesManagerTest::stoppedManagerDoesNothing()
{
    // Before init every operation is a no-op, even with a list and module in place.
    writeList();
    installModule(m_entry);
    CAFModulesManager& manager = CAFModulesManager::instance();
    QVERIFY(!CAFModulesManager::isInitialized());
    manager.setCurrentImage(m_photo);
    manager.applyCalibrationModule();
    QVERIFY(!manager.currentCalibrationModule());
    QVERIFY(manager.currentCafId().isEmpty());
    QVERIFY(manager.matchingModuleIds(m_photo->currentMetadata()).isEmpty());
}

void CCafModulesManagerTest::loadsTheOnlyInstalledCandidate()
{
    // The photo's one candidate is installed: it loads at once and is announced; a reset drops it.
    writeList({{"C99x_003", "Nikon", "D90", "Nikon", "Nikkor 50mm"}});
    installModule(m_entry);
    QVERIFY(CAFModulesManager::init());
    CAFModulesManager& manager = CAFModulesManager::instance();
    QCOMPARE(manager.matchingModuleIds(m_photo->currentMetadata()), QStringList{QString::fromStdString(m_entry.cid)});
    QSignalSpy loaded(&manager, &CAFModulesManager::arbitraryAvailableCalibrationModuleLoaded);
    manager.setCurrentImage(m_photo);
    manager.applyCalibrationModule();
    QVERIFY(manager.currentCalibrationModule());
    QCOMPARE(manager.currentCalibrationModule()->GetId(), m_entry.cid);
    QCOMPARE(manager.currentCafId(), QString::fromStdString(m_entry.cid));
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(loaded.first().first().toBool(), true);
    manager.resetCurrentModule();
    QVERIFY(!manager.currentCalibrationModule());
    QVERIFY(manager.currentCafId().isEmpty());
}

void CCafModulesManagerTest::leavesImageUncalibratedWhenModuleMissingOrAmbiguous()
{
    // Not installed, or two installed modules matching one image: nothing is loaded.
    const Qov::CAFList::Entry sibling = newerRevision(m_entry);
    QVERIFY(!sibling.cid.empty());
    writeList({sibling});
    QVERIFY(CAFModulesManager::init());
    CAFModulesManager& manager = CAFModulesManager::instance();
    manager.setCurrentImage(m_photo);
    manager.applyCalibrationModule();
    QVERIFY(!manager.currentCalibrationModule());

    installModule(m_entry);
    installModule(sibling);
    manager.setCurrentImage(m_photo);
    manager.applyCalibrationModule();
    QVERIFY(!manager.currentCalibrationModule());
    // An explicit id settles the choice.
    manager.applyCalibrationModule(QString::fromStdString(sibling.cid));
    QVERIFY(manager.currentCalibrationModule());
    QCOMPARE(manager.currentCafId(), QString::fromStdString(sibling.cid));
}

void CCafModulesManagerTest::withoutNetworkSideUsesInstalledModulesOnly()
{
    // A program that installs no network side (a save from the command line): an ambiguous or
    // missing module is neither asked about nor downloaded, an installed one still loads.
    CAFModulesManager::setNetworkSideFactory({});
    const auto reinstall = qScopeGuard([] { CCafNetworkDownloads::install(); });
    const Qov::CAFList::Entry sibling = newerRevision(m_entry);
    QVERIFY(!sibling.cid.empty());
    writeList({sibling});
    QVERIFY(CAFModulesManager::init());
    CAFModulesManager& manager = CAFModulesManager::instance();
    manager.setCurrentImage(m_photo);
    manager.applyCalibrationModule();
    QVERIFY(!manager.currentCalibrationModule());
    manager.applyCalibrationModule(QString::fromStdString(sibling.cid));
    QVERIFY(!manager.currentCalibrationModule());

    installModule(sibling);
    manager.setCurrentImage(m_photo);
    manager.applyCalibrationModule(QString::fromStdString(sibling.cid));
    QVERIFY(manager.currentCalibrationModule());
    QCOMPARE(manager.currentCafId(), QString::fromStdString(sibling.cid));
    manager.resetCurrentModule();
    QVERIFY(!manager.currentCalibrationModule());
}

void CCafModulesManagerTest::remembersModuleOfAnImageUntilFolderChanges()
{
    // The module used for an image is remembered; opening a file of another folder forgets it.
    writeList();
    installModule(m_entry);
    QVERIFY(CAFModulesManager::init());
    CAFModulesManager& manager = CAFModulesManager::instance();
    manager.setCurrentImage(m_photo);
    manager.applyCalibrationModule();
    QVERIFY(manager.currentCalibrationModule());
    const QString sameFolder = QFileInfo(m_photo->filePath()).absolutePath() + "/other.jpg";
    QVERIFY(!manager.clearCidCacheIfFolderChanged(sameFolder));
    QVERIFY(manager.clearCidCacheIfFolderChanged(QDir::tempPath() + "/elsewhere.jpg"));
    QVERIFY(!manager.clearCidCacheIfFolderChanged(QDir::tempPath() + "/elsewhere.jpg"));
}

void CCafModulesManagerTest::addsModulesWithoutReplacing()
{
    // Copying modules in: a missing folder is fine, an existing module is never replaced.
    CAFModulesManager& manager = CAFModulesManager::instance();
    QTemporaryDir source;
    QVERIFY(manager.addCafModules(source.filePath("missing")));
    QFile module(source.filePath("C1abc_001.CAF"));
    QVERIFY(module.open(QIODevice::WriteOnly) && module.write("x") == 1);
    module.close();
    QVERIFY(manager.addCafModules(source.path()));
    QVERIFY(QFileInfo::exists(QOV_ztnv7::CStorageLocation::getCafModulesPathCurrent() + "C1abc_001.CAF"));
    QVERIFY(!manager.addCafModules(source.path()));
    QVERIFY(!manager.addCafModule(source.filePath("absent.caf")));

    // A modules folder the preferences name without its last separator gets the module inside it.
    const QString modules = QOV_ztnv7::CStorageLocation::getCafModulesPathCurrent();
    const auto restore = qScopeGuard([modules] { QOV_ztnv7::CStorageLocation::setCafModulesPath(modules); });
    QTemporaryDir other;
    const QString bare = other.filePath("Modules");
    QVERIFY(QDir().mkdir(bare));
    QOV_ztnv7::CStorageLocation::setCafModulesPath(bare);
    QVERIFY(manager.addCafModule(module.fileName()));
    QVERIFY(QFileInfo::exists(bare + "/C1abc_001.CAF"));
    QVERIFY(!QFileInfo::exists(bare + "C1abc_001.CAF"));
}

void CCafModulesManagerTest::poolInstallsModuleForItsImage()
{
    // The pool of an opened image installs the image's module at construction and again on request;
    // with the manager stopped it installs nothing.
    writeList();
    installModule(m_entry);
    {
        CProcessEngineJobsPool pool(m_photo, nullptr, nullptr, Qov::Dictionary());
        QVERIFY(!pool.renderState().calibrationApplied());
        QVERIFY(!pool.installCafModule());
    }
    QVERIFY(CAFModulesManager::init());
    CProcessEngineJobsPool pool(m_photo, nullptr, nullptr, Qov::Dictionary());
    QVERIFY(pool.renderState().calibrationApplied());
    QVERIFY(CAFModulesManager::instance().currentCalibrationModule());
    QVERIFY(pool.removeCafModule());
    QVERIFY(!pool.renderState().calibrationApplied());
    QVERIFY(pool.installCafModule());
    QVERIFY(pool.renderState().calibrationApplied());
}

void CCafModulesManagerTest::loadsTheOnlyFittingModule_data()
{
    // Installed modules: the photo's, another revision of it, one of another lens.
    QTest::addColumn<bool>("photos");
    QTest::addColumn<bool>("revision");
    QTest::addColumn<bool>("otherLens");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<bool>("newest");
    QTest::newRow("none installed") << false << false << false << false << false;
    QTest::newRow("only another lens's") << false << false << true << false << false;
    QTest::newRow("the photo's") << true << false << false << true << false;
    QTest::newRow("the photo's beside another lens's") << true << false << true << true << false;
    QTest::newRow("two revisions that fit") << true << true << false << true << true;
}

void CCafModulesManagerTest::loadsTheOnlyFittingModule()
{
    // Without the window to ask which lens, a module that fits the photo is used: of two
    // revisions of it, the newer (as the window without a network side chooses).
    QFETCH(bool, photos);
    QFETCH(bool, revision);
    QFETCH(bool, otherLens);
    QFETCH(bool, loaded);
    QFETCH(bool, newest);
    Qov::CAFList::Entry sibling = m_entry;
    unsigned number = 0;
    unsigned revisionNumber = 0;
    std::string text;
    QVERIFY(Qov::CAFList::ParseCAFId(m_entry.cid, number, text, revisionNumber));
    sibling.cid = "L" + std::to_string(number) + text + "_" + std::to_string(revisionNumber + 1);
    Qov::CAFList::Entry other;
    QVERIFY(Qov::CAFList::EntryForCamera("Canon", "Canon EOS 6D", "EF70-200mm f/4L IS USM", other));
    if (photos)
        installModule(m_entry);
    if (revision)
        installModule(sibling);
    if (otherLens)
        installModule(other);
    const CalibrationModuleRef module =
        CalibrationModuleRef::adopt(CalibrationModuleLoader::loadOnlyFittingModule(m_photo));
    QCOMPARE(bool(module), loaded);
    if (loaded)
        QCOMPARE(module->GetId(), newest ? sibling.cid : m_entry.cid);
}

void CCafModulesManagerTest::everyProcessChoosesAlike_data()
{
    // The list's entries and the installed modules, by what they are to the photo's module.
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("chosen"); // an entry's name, or "the first id" of those installed
    QTest::newRow("two revisions of the photo's lens")
        << QStringList{"photo's", "newer"} << QStringList{"photo's", "newer"} << "newer";
    QTest::newRow("two lenses' modules fit") << QStringList{"photo's", "other family"}
                                             << QStringList{"photo's", "other family"} << "the first id";
    QTest::newRow("an older revision installed, the list names a newer")
        << QStringList{"newer"} << QStringList{"photo's"} << "photo's";
}

void CCafModulesManagerTest::everyProcessChoosesAlike()
{
    // Where no one can be asked which lens it is, the window's manager without a network side
    // and the saver's loader apply the same installed module: the photo renders alike in a save.
    CAFModulesManager::setNetworkSideFactory({});
    const auto reinstall = qScopeGuard([] { CCafNetworkDownloads::install(); });
    QFETCH(QStringList, listed);
    QFETCH(QStringList, installed);
    QFETCH(QString, chosen);
    const QMap<QString, Qov::CAFList::Entry> entries{
        {"photo's", m_entry}, {"newer", newerRevision(m_entry)}, {"other family", otherFamily(m_entry)}};
    std::vector<Qov::CAFList::Entry> list;
    for (const QString& name : listed)
        list.push_back(entries[name]);
    QVERIFY(Qov::CAFList::WriteDB(QOV_ztnv7::CStorageLocation::getCafDbFilePathCurrent().toStdString(), "1.0.0.0",
                                  list));
    for (const QString& name : installed)
        installModule(entries[name]);
    QString expected = QString::fromStdString(entries[chosen].cid);
    if (chosen == QLatin1String("the first id"))
        expected = std::min(QString::fromStdString(m_entry.cid), QString::fromStdString(otherFamily(m_entry).cid));
    QVERIFY(CAFModulesManager::init());
    CAFModulesManager& manager = CAFModulesManager::instance();
    manager.setCurrentImage(m_photo);
    manager.applyCalibrationModule();
    QCOMPARE(manager.currentCafId(), expected);
    const CalibrationModuleRef saved = CalibrationModuleRef::adopt(CalibrationModuleLoader::loadOnlyFittingModule(m_photo));
    QVERIFY(saved);
    QCOMPARE(QString::fromStdString(saved->GetId()), expected);
}

namespace {

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The modules installed with the program: the kit lenses of two common bodies.
std::vector<Qov::CAFList::Entry> builtInModules()
{
    std::vector<Qov::CAFList::Entry> modules(2);
    if (!Qov::CAFList::EntryForCamera("Nikon Corporation", "Nikon D750", "Nikon AF-S Nikkor 24-120mm f/4G ED VR",
                                      modules[0])
        || !Qov::CAFList::EntryForCamera("Sony", "ILCE-7M3", "FE 28-70mm f/3.5-5.6 OSS", modules[1]))
        return {};
    return modules;
}

QString installedModulePath(const Qov::CAFList::Entry& entry)
{
    return QOV_ztnv7::CStorageLocation::getCafModulesPathCurrent() + QString::fromStdString(entry.cid) + ".caf";
}

} // namespace

void CCafModulesManagerTest::startPutsTheShippedListAndModulesInPlace_data()
{
    // The user's list before the program starts ("none": no list yet; "shipped": the shipped
    // list's own version; "half": an older list cut to half its size; "folder": a folder in its
    // place), a copy of the shipped list left by a start that was cut short, and what the start
    // makes of it: the shipped list in its place, the user's unreadable list kept aside, and
    // calibration on or off.
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("leftoverCopy");
    QTest::addColumn<bool>("replaced");
    QTest::addColumn<bool>("keptAside");
    QTest::addColumn<bool>("calibrates");
    QTest::newRow("first start") << "none" << false << true << false << true;
    QTest::newRow("an older list") << "0.0.0.1" << false << true << false << true;
    QTest::newRow("the shipped version") << "shipped" << false << false << false << true;
    QTest::newRow("a newer list") << "99.0.0.0" << false << false << false << true;
    QTest::newRow("a version of three numbers") << "1.0.0" << false << true << true << true;
    QTest::newRow("a list cut to half its size") << "half" << false << true << true << true;
    QTest::newRow("a folder in its place") << "folder" << false << true << true << true;
    QTest::newRow("an older list and a leftover copy") << "0.0.0.1" << true << true << false << true;
}

void CCafModulesManagerTest::startPutsTheShippedListAndModulesInPlace()
{
    QFETCH(QString, version);
    QFETCH(bool, leftoverCopy);
    QFETCH(bool, replaced);
    QFETCH(bool, keptAside);
    QFETCH(bool, calibrates);
    const QString list = QOV_ztnv7::CStorageLocation::getCafDbFilePathCurrent();
    const QString aside = list + ".unreadable";
    const QByteArray shipped = fileBytes(CafFiles::builtInListPath());
    QVERIFY(!shipped.isEmpty());
    QVERIFY(CafFiles::removeFile(list));
    if (version == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(list));
    } else if (version != QLatin1String("none")) {
        QFile copy(QOV_ztnv7::CStorageLocation::getCafModulesPathCurrent() + "shipped.db");
        QVERIFY(copy.open(QIODevice::WriteOnly) && copy.write(shipped) == shipped.size());
        copy.close();
        const QString written = version == QLatin1String("shipped") ? CafFiles::listVersion(copy.fileName())
                                : version == QLatin1String("half")  ? QStringLiteral("0.0.0.1")
                                                                    : version;
        QVERIFY(!written.isEmpty());
        QVERIFY(copy.remove());
        QVERIFY(Qov::CAFList::WriteDB(list.toStdString(), written.toStdString(), {m_entry}));
        if (version == QLatin1String("half"))
            QVERIFY(QFile::resize(list, QFileInfo(list).size() / 2));
    }
    const QByteArray before = fileBytes(list);
    const QString leftover = QOV_ztnv7::CStorageLocation::getCafModulesPathCurrent() + "ResourceCAFList.db";
    if (leftoverCopy) {
        QFile copy(leftover);
        QVERIFY(copy.open(QIODevice::WriteOnly) && copy.write("cut short") == 9);
    }

    QVERIFY(CAFModulesManager::init(CAFModulesManager::ApplicationStartMode));
    CAFModulesManager& manager = CAFModulesManager::instance();
    manager.waitForCafList();
    if (replaced)
        QCOMPARE(fileBytes(list), shipped);
    else
        QCOMPARE(fileBytes(list), before);
    // The user's unreadable list is kept as it was, beside the list.
    QCOMPARE(QFileInfo::exists(aside), keptAside);
    if (keptAside)
        QCOMPARE(fileBytes(aside), before);
    // Nothing of the start's own files stays beside the list.
    for (const QString& path : {leftover, list + ".part", list + "backUp"})
        QVERIFY2(!QFileInfo::exists(path), qPrintable(path));
    QVERIFY(QDir(QOV_ztnv7::CStorageLocation::getCafModulesPathCurrent()).entryList({"*.part"}, QDir::Files).isEmpty());
    const std::vector<Qov::CAFList::Entry> builtIn = builtInModules();
    QCOMPARE(builtIn.size(), size_t(2));
    for (const Qov::CAFList::Entry& module : builtIn)
        QCOMPARE(QFileInfo::exists(installedModulePath(module)), calibrates);
    if (!replaced)
        QCOMPARE(manager.matchingModuleIds(m_photo->currentMetadata()).isEmpty(), !calibrates);

    // The next start finds a list it reads: nothing more is put aside or replaced.
    const QByteArray installed = fileBytes(list);
    CAFModulesManager::shutdown();
    QVERIFY(CAFModulesManager::init(CAFModulesManager::ApplicationStartMode));
    CAFModulesManager::instance().waitForCafList();
    QCOMPARE(fileBytes(list), installed);
    QVERIFY(!QFileInfo::exists(aside + "-2"));
}

void CCafModulesManagerTest::startKeepsInstalledModules()
{
    // A second start installs nothing over a module that is there, whatever it holds.
    QVERIFY(CafFiles::removeFile(QOV_ztnv7::CStorageLocation::getCafDbFilePathCurrent()));
    QVERIFY(CAFModulesManager::init(CAFModulesManager::ApplicationStartMode));
    CAFModulesManager::instance().waitForCafList();
    const std::vector<Qov::CAFList::Entry> builtIn = builtInModules();
    QCOMPARE(builtIn.size(), size_t(2));
    const Qov::CAFList::Entry& first = builtIn.front();
    QVERIFY(QFileInfo::exists(installedModulePath(first)));
    QVERIFY(QFile::remove(installedModulePath(first)));
    QVERIFY(Qov::CalibrationModule::WriteModuleFile(installedModulePath(first).toStdString(), first.cid, first.maker,
                                                    first.model, first.lensMaker, "another lens"));
    const QByteArray users = fileBytes(installedModulePath(first));
    CAFModulesManager::shutdown();
    QVERIFY(CAFModulesManager::init(CAFModulesManager::ApplicationStartMode));
    CAFModulesManager::instance().waitForCafList();
    QCOMPARE(fileBytes(installedModulePath(first)), users);
    QVERIFY(QFileInfo::exists(installedModulePath(builtIn.back())));
}

QOV_TEST_GUILESS_MAIN(CCafModulesManagerTest)
#include "tst_cafModulesManager.moc"
