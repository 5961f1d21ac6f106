/*
 * Picks and loads the calibration module that fits the open image. init starts a worker that puts
 * the list in place and reads it, while GUI-side methods wait for that result before they query
 * the list. setCurrentImage clears the previous state, then applyCalibrationModule narrows the
 * list's matches down to a remembered module, an installed one, a question to the user or a
 * download. applyLocalModule runs the loader, whose signal hands over the module that
 * currentCalibrationModule later lends out. This state sits in one private object, which init,
 * restart and shutdown drop as a whole.
 */
#include "CAFModulesManager.h"

#include "CafDbUpdater.h"
#include "CafInteractionWidget.h"
#include "CafNetworkSide.h"
#include "CalibrationModuleLoader.h"

#include <keys/settingsKeys.h>
#include <loggerSupport/qovLog.h>
#include <storageLocation/privateFolder.h>
#include <utilsDll/settings/settings.h>
#include <storageLocation/storageLocation.h>

#include <Qov/CAFList.h>
#include <Qov/CalibrationModule.h>
#include <Qov/Exif.h>
#include <Qov/Metadata.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QReadLocker>
#include <QPromise>
#include <QThreadPool>
#include <QTimer>
#include <QReadWriteLock>
#include <QWriteLocker>

namespace {

// Guards the started flag; readers are every dependent operation, writers
// init and shutdown.
QReadWriteLock& initializedLock()
{
    // Recursive, so a thread already holding the lock may take it again in the same mode. It
    // cannot turn a read lock into a write lock, so setInitialized must not be called while a
    // reader is held.
    static QReadWriteLock lock(QReadWriteLock::Recursive);
    return lock;
}

bool& initializedFlag()
{
    static bool initialized = false;
    return initialized;
}

void setInitialized(bool value)
{
    QWriteLocker locker(&initializedLock());
    initializedFlag() = value;
}

// cidCache stores paths in this form and cachedCafIdForImage compares in it, so a relative and an
// absolute spelling of one file count as the same image.
QString nativePath(const QString& path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

// The number alone decides the family; text and revision are looked at only between modules of one
// family.
struct CafIdParts
{
    unsigned number = 0;
    std::string text;
    unsigned revision = 0;
};

CafIdParts parseCafId(const QString& cid)
{
    CafIdParts parts;
    Qov::CAFList::ParseCAFId(cid.toStdString(), parts.number, parts.text, parts.revision);
    return parts;
}

// The newest id of list in the family (same number) of cid; empty when none.
QString newestOfSameFamily(const QString& cid, const QStringList& list)
{
    const unsigned family = parseCafId(cid).number;
    QString result;
    CafIdParts resultParts;
    for (const QString& entry : list) {
        const CafIdParts parts = parseCafId(entry);
        if (parts.number != family)
            continue;
        if (result.isEmpty() || resultParts.text < parts.text || resultParts.revision < parts.revision) {
            result = entry;
            resultParts = parts;
        }
    }
    return result;
}

// The first match in list order is returned, so the order of the candidates matters when several
// share the family. Empty input or no match gives an empty string.
QString candidateOfSameFamily(const QStringList& candidates, const QString& cid)
{
    if (candidates.isEmpty() || cid.isEmpty())
        return {};
    const unsigned family = parseCafId(cid).number;
    for (const QString& candidate : candidates) {
        if (parseCafId(candidate).number == family)
            return candidate;
    }
    return {};
}

QString infoText(const Qov::Dictionary& info, const char* key)
{
    return QString::fromStdString(info.GetValueForKey(key).AsString());
}

} // namespace

// Everything that lives from one init to the next restart or shutdown. Destroying it is how the
// manager stops, so pointers into it must not outlive m_d.
class CAFModulesManagerPrivate
{
public:
    // Declared ahead of the loader, so it is destroyed after it: the loader is given this object's
    // address in init.
    Qov::CAFList cafList;
    // The list is prepared and read on a worker thread; it is touched on the
    // GUI thread only after this finished (waitForCafList).
    QFuture<bool> listReady;
    QFutureWatcher<bool> listWatcher;
    CalibrationModuleLoader loader;
    Qov::CalibrationModule* currentModule = nullptr; // one reference held
    // Guards currentModule, the one member here that a thread other than the GUI thread reads
    // through currentCalibrationModule.
    mutable QReadWriteLock moduleLock;
    QovImageProxyPtr currentImage;
    // Computed for currentImage on first use by candidateModuleIds and emptied when the image
    // changes.
    QStringList candidateIds;
    QString currentCafId;
    // Null unless the program installed one (setNetworkSideFactory).
    std::unique_ptr<CCafNetworkSide> network;
    QPointer<CafInteractionWidget> notificationWidget;
    // (module id, image path): the module used for an image, so reopening it
    // loads the same module.
    QList<QPair<QString, QString>> cidCache;
    bool matchingModulesFound = false;

    ~CAFModulesManagerPrivate()
    {
        // The worker writes into cafList through a raw pointer. Without this wait a shutdown right
        // after init would free the list while it is still being filled.
        listReady.waitForFinished();
        if (network)
            network->reset();
        replaceModule(nullptr);
    }

    // Makes module (its reference handed over, or null) the loaded one and
    // drops the reference of the one loaded before.
    void replaceModule(Qov::CalibrationModule* module)
    {
        // The write lock spans both the release and the assignment, so a reader never sees a
        // pointer whose reference was just dropped.
        QWriteLocker locker(&moduleLock);
        if (currentModule)
            currentModule->Release();
        currentModule = module;
    }
};

CAFModulesManager::CAFModulesManager() = default;
// Defaulted here and not in the header, because destroying the unique_ptr needs the complete
// CAFModulesManagerPrivate.
CAFModulesManager::~CAFModulesManager() = default;

bool CAFModulesManager::init(int mode)
{
    CAFModulesManager& manager = instance();
    // The flag goes down before the data is destroyed, so calls starting from here on return
    // early. shutdown and restart keep the same order.
    setInitialized(false);
    manager.m_d.reset();
    // A restart skips this step, as the application start has already made the folder.
    if (mode == ApplicationStartMode
        && !QOV_ztnv7::makePrivateFolder(QOV_ztnv7::CStorageLocation::getCafModulesPathCurrent()))
        return false;
    manager.m_d = std::make_unique<CAFModulesManagerPrivate>();
    CAFModulesManagerPrivate& d = *manager.m_d;
    connect(&d.loader, &CalibrationModuleLoader::loaded, &manager, &CAFModulesManager::onCalibrationModuleLoaded);
    // The factory is asked once per init, so one installed later takes effect at the next init or
    // restart. A factory may also return null, hence the separate check below.
    if (networkSideFactory())
        d.network = networkSideFactory()();
    if (d.network) {
        CCafNetworkSide& network = *d.network;
        connect(&network, &CCafNetworkSide::detectedNewCafListVersion, &manager,
                &CAFModulesManager::detectedNewCafListVersion);
        connect(&network, &CCafNetworkSide::dbDownloaded, &manager, &CAFModulesManager::onDbDownloaded);
        connect(&network, &CCafNetworkSide::requestApplyModule, &manager, &CAFModulesManager::applyDownloadedModule);
        connect(&network, &CCafNetworkSide::moduleDownloaded, &manager, &CAFModulesManager::onModuleDownloaded);
        network.setModuleCheck(
            [&manager](const QString& cid, const QString& path) { return manager.isListedModule(cid, path); });
    }
    d.loader.setCafList(&d.cafList);
    // Connected before setFuture, so the signal is not missed even when the worker finishes first.
    connect(&d.listWatcher, &QFutureWatcher<bool>::finished, &manager, &CAFModulesManager::onCafListReady);
    // Reading a list of every camera takes a good part of a second: the
    // window comes up meanwhile, and the first photo waits for the rest.
    const QString path = QOV_ztnv7::CStorageLocation::getCafDbFilePathCurrent();
    Qov::CAFList* list = &d.cafList;
    // QPromise can only be moved; the shared pointer lets the lambda capture it by copy and keeps
    // it alive until the worker is done.
    auto promise = std::make_shared<QPromise<bool>>();
    d.listReady = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, mode, path, list] {
        bool ready = true;
        if (mode == ApplicationStartMode) {
            CafDbUpdater::replaceDownloadedCafDb();
            ready = CafFiles::copyCafListToUserStorage();
            if (!ready)
                LOG_E("Cannot initialize CAFModulesManager: the calibration list cannot be put in place");
            else
                copyBuiltInModules();
        }
        // A result is added on failure too, because onCafListReady reads it. When the list could
        // not be put in place, the short circuit skips reading it and the result is false.
        promise->addResult(ready && loadCafDbFile(*list, path));
        promise->finish();
    });
    d.listWatcher.setFuture(d.listReady);
    // Raised while the worker may still be reading: being initialized does not mean the list is in
    // memory, which is why list users also call waitForCafList.
    setInitialized(true);
    return isInitialized();
}

void CAFModulesManager::onCafListReady()
{
    // The update check needs the version of a list that was really read, so a failed load ends
    // here.
    if (!m_d || !m_d->listReady.result())
        return;
    if (QOV_ztnv7::CSettings()
            .value(QString::fromLatin1(UpdateCheckSettingsKeys::kCafDbUpdateEnabled),
                   UpdateCheckSettingsKeys::kCafDbUpdateEnabledDefault)
            .toBool()) {
        if (m_d->network)
            m_d->network->checkNewCafDbVersion(QString::fromStdString(m_d->cafList.GetVersion()));
    } else {
        LOG_D("CafDb check for update is disabled");
    }
}

void CAFModulesManager::waitForCafList() const
{
    if (m_d)
        m_d->listReady.waitForFinished();
}

void CAFModulesManager::copyBuiltInModules()
{
    const QString modules = QOV_ztnv7::CStorageLocation::getCafModulesPathCurrent();
    if (!QFileInfo(modules).isDir())
        return;
    const QString resources = QStringLiteral(":/calibration/caf/");
    const QStringList builtIn = QDir(resources).entryList(QDir::Files);
    for (const QString& name : builtIn) {
        // Installed under the id the module names; an installed file is never replaced.
        const QString staged = QDir(modules).filePath(name + QStringLiteral(".part"));
        // Clears what an interrupted start may have left, since QFile::copy refuses an existing
        // target. The .part ending also keeps the staged file out of installedModuleIds, which
        // looks for *.caf.
        CafFiles::removeFile(staged);
        if (!QFile::copy(resources + name, staged))
            continue;
        // Files copied out of Qt resources come out read-only; the owner gets write access back.
        QFile::setPermissions(staged, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        auto* module = new Qov::CalibrationModule(QFile::encodeName(staged).toStdString());
        const QString cid = module->Load() ? QString::fromStdString(module->GetId()) : QString();
        module->Release();
        // A module that does not load leaves cid empty, which gives an empty target, and the
        // staged copy is removed. The same happens when the target exists or the rename fails, so
        // no .part file is kept on purpose.
        const QString target = CafFiles::moduleFilePath(cid);
        if (target.isEmpty() || QFileInfo::exists(target) || !QFile::rename(staged, target))
            CafFiles::removeFile(staged);
    }
}

void CAFModulesManager::setNetworkSideFactory(NetworkSideFactory factory)
{
    networkSideFactory() = std::move(factory);
}

CAFModulesManager::NetworkSideFactory& CAFModulesManager::networkSideFactory()
{
    // A function-local static, so the factory can be set before the first init and survives
    // restarts.
    static NetworkSideFactory factory;
    return factory;
}

bool CAFModulesManager::isInitialized()
{
    QReadLocker locker(&initializedLock());
    return initializedFlag();
}

void CAFModulesManager::shutdown()
{
    CAFModulesManager& manager = instance();
    setInitialized(false);
    manager.m_d.reset();
}

void CAFModulesManager::loadCafDb()
{
    ASSERT_X_RETURN(m_d, "Data is not initialized");
    // The worker may still be filling the same list object; loading into it at the same time would
    // be a data race.
    waitForCafList();
    loadCafDbFile(m_d->cafList, QOV_ztnv7::CStorageLocation::getCafDbFilePathCurrent());
}

bool CAFModulesManager::loadCafDbFile(Qov::CAFList& list, const QString& path)
{
    if (!QFileInfo::exists(path)) {
        LOG_I("No calibration list at " << path << "; no image will get a calibration module");
        return false;
    }
    if (!list.LoadDB(QFile::encodeName(path).toStdString())) {
        LOG_W("Cannot read the calibration list " << path);
        return false;
    }
    return true;
}

void CAFModulesManager::restart()
{
    // Copied out first, because m_d.reset() destroys the original. The new data starts without a
    // widget, image or remembered pairs, and the widget alone is carried over, which also connects
    // it to the new network side.
    const QPointer<CafInteractionWidget> widget = m_d ? m_d->notificationWidget : nullptr;
    ASSERT_X_RETURN(widget, "Bug!!!");
    setInitialized(false);
    m_d.reset();
    init(RestartMode);
    ASSERT_X_RETURN(m_d, "Bug!!!");
    setNotificationWidget(widget);
}

void CAFModulesManager::setCurrentImage(const QovImageProxyPtr& image)
{
    if (!isInitialized())
        return;
    // This may restart the manager and replace m_d, so m_d must be read afresh afterwards; a
    // reference taken before this call would dangle.
    resetCurrentModule();
    if (image)
        m_d->currentImage = image;
}

QStringList CAFModulesManager::matchingModuleIds(const Qov::Metadata::Metadata* metadata) const
{
    QStringList ids;
    if (!isInitialized() || !m_d || !metadata)
        return ids;
    const std::shared_ptr<Qov::Exif> exif = metadata->GetExifRepresentation();
    if (!exif)
        return ids;
    // Waits only after the cheap checks, so an image without Exif data does not block on the list.
    waitForCafList();
    std::vector<std::string> found;
    m_d->cafList.GetMatchingModules(*exif, found);
    for (const std::string& id : found)
        ids << QString::fromStdString(id);
    return ids;
}

CalibrationModuleRef CAFModulesManager::currentCalibrationModule() const
{
    if (!isInitialized() || !m_d)
        return {};
    // The reference is taken while the lock is held. Otherwise replaceModule could release the
    // module between reading the pointer and retaining it.
    QReadLocker locker(&m_d->moduleLock);
    return CalibrationModuleRef::retain(m_d->currentModule);
}

void CAFModulesManager::resetCurrentModule()
{
    if (!isInitialized() || !m_d)
        return;
    if (m_d->network)
        m_d->network->reset();
    {
        // Signals the loader may emit during its reset are held back, so they do not reach
        // onCalibrationModuleLoaded; the module is dropped explicitly below.
        const QSignalBlocker blocker(&m_d->loader);
        m_d->loader.reset();
    }
    m_d->replaceModule(nullptr);
    m_d->currentImage.reset();
    m_d->candidateIds.clear();
    m_d->currentCafId.clear();
    // Must stay last, since restart replaces m_d. cidCache is not cleared above, so without a
    // restart a reopened image still finds its module.
    if (CafDbUpdater::isCafDbReplaceRequested() && m_d->notificationWidget)
        restart();
}

// Takes over the reference that comes with module. If the private data is already gone, the
// reference is released here so that it does not leak.
void CAFModulesManager::onCalibrationModuleLoaded(Qov::CalibrationModule* module)
{
    if (m_d)
        m_d->replaceModule(module);
    else if (module)
        module->Release();
}

QString CAFModulesManager::currentCafId() const
{
    if (!isInitialized() || !m_d)
        return {};
    return m_d->currentCafId;
}

bool CAFModulesManager::clearCidCacheIfFolderChanged(const QString& path)
{
    if (!isInitialized() || !m_d || m_d->cidCache.isEmpty())
        return false;
    const QString folder = QDir::toNativeSeparators(QFileInfo(path).absolutePath());
    // Only the first remembered path is compared. With /photos/a/1.jpg first, a path in /photos/b
    // empties the cache and returns true, while /photos/a/2.jpg leaves it and returns false.
    const QString cachedFolder = QDir::toNativeSeparators(QFileInfo(m_d->cidCache.first().second).absolutePath());
    if (folder == cachedFolder)
        return false;
    m_d->cidCache.clear();
    return true;
}

bool CAFModulesManager::matchingModulesFound() const
{
    return m_d && m_d->matchingModulesFound;
}

// The flag lives in the private data, so a restart or a new init puts it back to false.
void CAFModulesManager::setMatchingModulesFound(bool found)
{
    if (m_d)
        m_d->matchingModulesFound = found;
}

QString CAFModulesManager::moduleFilePath(const QString& cid)
{
    return CafFiles::moduleFilePath(cid);
}

void CAFModulesManager::setNotificationWidget(const QPointer<CafInteractionWidget>& widget)
{
    if (!isInitialized() || !m_d)
        return;
    ASSERT_X_RETURN(widget, "Bug!!!");
    m_d->notificationWidget = widget;
    if (m_d->network)
        m_d->network->setNotifyInterface(widget);
}

QString CAFModulesManager::lensOfModule(const QString& cid) const
{
    if (!isInitialized() || !m_d || cid.isEmpty())
        return {};
    waitForCafList();
    const Qov::Dictionary info = m_d->cafList.GetModuleInfo(cid.toStdString());
    ASSERT_X(!infoText(info, "maker").isEmpty(), "Maker is not valid");
    ASSERT_X(!infoText(info, "model").isEmpty(), "Model is not valid");
    return infoText(info, "lens");
}

// Given to the network side in init as its check of a module file. The expected maker, model and
// lens come from the list entry for cid.
bool CAFModulesManager::isListedModule(const QString& cid, const QString& path) const
{
    if (!m_d)
        return false;
    waitForCafList();
    const Qov::Dictionary info = m_d->cafList.GetModuleInfo(cid.toStdString());
    return CalibrationModuleLoader::isModuleFor(path, cid, infoText(info, "maker"), infoText(info, "model"),
                                                infoText(info, "lens"));
}

bool CAFModulesManager::addCafModules(const QString& folder)
{
    const QFileInfo info(folder);
    if (!info.isDir() || !info.isReadable())
        return true;
    bool result = true;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files);
    for (const QFileInfo& entry : entries) {
        // The call stands left of && so that later files are still copied after one fails; a
        // single failure keeps the overall result false.
        if (entry.suffix().compare(QLatin1String("caf"), Qt::CaseInsensitive) == 0)
            result = addCafModule(entry.absoluteFilePath()) && result;
    }
    return result;
}

// Returns false as well when a file of that name is already in the modules folder, so adding the
// same file twice gives true and then false.
bool CAFModulesManager::addCafModule(const QString& file)
{
    const QFileInfo info(file);
    if (!info.isFile() || !info.isReadable())
        return false;
    const QString modules = QOV_ztnv7::CStorageLocation::getCafModulesPathCurrent();
    QOV_ztnv7::makePrivateFolder(modules);
    // QFile::copy never replaces an existing module. The folder a preferences
    // file names may lack its last separator.
    return QFile::copy(file, QDir(modules).filePath(info.fileName()));
}

void CAFModulesManager::applyCalibrationModule(const QString& cid)
{
    if (!isInitialized() || !m_d)
        return;
    const QStringList candidates = candidateModuleIds();
    if (candidates.isEmpty())
        return;
    const QString imagePath = m_d->currentImage ? m_d->currentImage->filePath() : QString();
    // A remembered module wins even over a cid passed in, and skips the lens question.
    const QString remembered = cachedCafIdForImage(imagePath);
    if (!remembered.isEmpty()) {
        applyLocalModule(remembered);
        return;
    }
    QStringList installedMatching = installedMatchingIds(candidates);
    const QStringList newest = newestInstalledPerCandidate(candidates);
    // May add a listed id that is not installed to installedMatching. When it returns true, newest
    // and installedMatching hold one entry each, so the case below counts as unambiguous and
    // newest.first() is valid.
    const bool upgrade = attemptToFindOldModule(installedMatching, newest, candidates);
    // Two installed families are ambiguous even with a cid. Two candidates with one of them
    // installed give newest 1 and matching 1, so that one is taken. Two candidates with none
    // installed give 0, 0 and 2, which is ambiguous unless a cid was given.
    const bool unambiguous = newest.size() <= 1
                             && (!cid.isEmpty() || installedMatching.size() == 1 || candidates.size() == 1);
    if (!unambiguous) {
        if (m_d->network) {
            m_d->network->showAmbiguityWidget(buildAmbiguityChoices(candidates, newest));
            return;
        }
        // No one can be asked which lens it is: the installed module any
        // process chooses (the saver for a batch file too), so that the photo
        // renders alike wherever it is rendered.
        const QString chosen = installedMatching.contains(cid) ? cid : CalibrationModuleLoader::chooseAmong(newest);
        if (chosen.isEmpty()) {
            LOG_I("Several lenses fit the image, none of their modules is installed: no calibration module");
            return;
        }
        LOG_I("Several lenses fit the image and no one can be asked which: " << chosen << " is applied");
        applyLocalModule(chosen);
        return;
    }
    // Without a network side an upgrade cannot be fetched: the installed module serves.
    if (upgrade && !m_d->network) {
        applyLocalModule(newest.first());
        return;
    }
    QString target = cid;
    if (target.isEmpty())
        target = installedMatching.size() == 1 ? installedMatching.first() : candidates.first();
    // The upgrade test is needed because installedMatching then names the newer, not yet installed
    // module; without it a file that is not there would be loaded instead of downloaded.
    if (!upgrade && installedMatching.contains(target))
        applyLocalModule(target);
    else if (m_d->network)
        m_d->network->download(target, DownloadedModuleData::AutoDownload);
    else
        LOG_I("The calibration module " << target << " is not installed and this program does not download");
}

QStringList CAFModulesManager::newestInstalledPerCandidate(const QStringList& candidates) const
{
    const QStringList installed = installedModuleIds();
    QStringList newest;
    for (const QString& candidate : candidates) {
        const QString found = newestOfSameFamily(candidate, installed);
        if (!found.isEmpty())
            newest << found;
    }
    // Candidates of one family share their installed module: one lens, not a choice.
    newest.removeDuplicates();
    return newest;
}

// Compares without regard to case but returns the spelling of the installed file. An installed
// older module of the same family does not count here; attemptToFindOldModule deals with that.
QStringList CAFModulesManager::installedMatchingIds(const QStringList& candidates) const
{
    QStringList matching;
    for (const QString& id : installedModuleIds()) {
        if (candidates.contains(id, Qt::CaseInsensitive))
            matching << id;
    }
    return matching;
}

bool CAFModulesManager::attemptToFindOldModule(QStringList& installedMatching, const QStringList& newest,
                                               const QStringList& candidates) const
{
    if (!installedMatching.isEmpty() || newest.size() != 1)
        return false;
    // An older module of the image's family is installed; the list names a newer one.
    const QString candidate = candidateOfSameFamily(candidates, newest.first());
    ASSERT_X_RETURN_VALUE(!candidate.isEmpty(), "Bug!!!", false);
    installedMatching << candidate;
    return true;
}

QList<CafAmbiguityStructure> CAFModulesManager::buildAmbiguityChoices(const QStringList& candidates,
                                                                      const QStringList& newest) const
{
    QList<CafAmbiguityStructure> choices;
    // The third value is empty when no module of the candidate's family is installed.
    for (const QString& candidate : candidates)
        choices << CafAmbiguityStructure{candidate, lensOfModule(candidate), newestOfSameFamily(candidate, newest)};
    std::sort(choices.begin(), choices.end());
    return choices;
}

void CAFModulesManager::applyDownloadedModule(const QString& cid)
{
    // Loaded before the signal goes out, so receivers can already fetch the module through
    // currentCalibrationModule.
    applyLocalModule(cid);
    ASSERT_X_RETURN(currentCalibrationModule(), "Bug!!!");
    emit requestApplyModule(cid);
}

void CAFModulesManager::onModuleDownloaded(const QString& cid, DownloadedModuleData::DownloadingMethod method)
{
    if (!m_d)
        return;
    waitForCafList();
    const Qov::Dictionary info = m_d->cafList.GetModuleInfo(cid.toStdString());
    DownloadedModuleData data;
    data.cid = cid;
    data.maker = infoText(info, "maker");
    data.model = infoText(info, "model");
    data.lens = infoText(info, "lens");
    data.method = method;
    emit moduleDownloaded(data);
}

void CAFModulesManager::onDbDownloaded()
{
    CafDbUpdater::requestCafDbReplace();
    // Later: the updater that reports the download goes with the restart.
    if (m_d && !m_d->currentImage && m_d->notificationWidget)
        QTimer::singleShot(0, this, [this] {
            // Checked again because an image may be opened, or the manager stopped, before the
            // timer fires. With an image open the restart is left to resetCurrentModule.
            if (m_d && !m_d->currentImage && m_d->notificationWidget)
                restart();
        });
    emit cafDbDownloaded();
}

void CAFModulesManager::clearCidCache()
{
    if (isInitialized() && m_d)
        m_d->cidCache.clear();
}

QStringList CAFModulesManager::candidateModuleIds()
{
    if (!isInitialized() || !m_d)
        return {};
    // An empty result is not remembered, so an image without matches is looked up again on each
    // call.
    if (!m_d->candidateIds.isEmpty())
        return m_d->candidateIds;
    if (!m_d->currentImage)
        return {};
    const QStringList matching = matchingModuleIds(m_d->currentImage->currentMetadata());
    for (const QString& id : matching) {
        const Qov::Dictionary info = m_d->cafList.GetModuleInfo(id.toStdString());
        const QString cid = QString::fromStdString(info.GetValueForKey("cid").AsString());
        if (cid.isEmpty())
            LOG_W(QString("Unable to get CID information of %1 CAF module").arg(id));
        m_d->candidateIds << cid;
    }
    m_d->candidateIds.removeDuplicates();
    return m_d->candidateIds;
}

QStringList CAFModulesManager::installedModuleIds() const
{
    QStringList ids;
    const QStringList files = QDir(QOV_ztnv7::CStorageLocation::getCafModulesPathCurrent())
                                  .entryList({QStringLiteral("*.caf")}, QDir::Files | QDir::NoDotAndDotDot);
    for (const QString& file : files)
        ids << file.left(file.size() - 4);
    return ids;
}

QString CAFModulesManager::cachedCafIdForImage(const QString& imagePath) const
{
    if (!isInitialized() || !m_d || imagePath.isEmpty())
        return {};
    const QString path = nativePath(imagePath);
    const QStringList installed = installedModuleIds();
    for (const auto& [cid, cachedPath] : m_d->cidCache) {
        // A remembered module that is no longer installed is passed over, so the choice is made
        // anew instead of loading a missing file.
        if (cachedPath.compare(path, Qt::CaseInsensitive) == 0 && installed.contains(cid, Qt::CaseInsensitive))
            return cid;
    }
    return {};
}

void CAFModulesManager::applyLocalModule(const QString& cid)
{
    if (!m_d || !m_d->currentImage || cid.isEmpty())
        return;
    const QString imagePath = m_d->currentImage->filePath();
    if (cachedCafIdForImage(imagePath).isEmpty())
        m_d->cidCache.append({cid, nativePath(imagePath)});
    m_d->loader.setImage(m_d->currentImage);
    m_d->loader.setCid(cid);
    m_d->loader.runEx(); // hands the module to onCalibrationModuleLoaded
    // Relies on runEx having delivered the module by the time it returns. The id is stored and the
    // signal sent only past this check.
    if (!currentCalibrationModule()) {
        LOG_W("Cannot load the calibration module " << cid << " for " << imagePath);
        return;
    }
    m_d->currentCafId = cid;
    emit arbitraryAvailableCalibrationModuleLoaded(true);
}

#include "moc_CAFModulesManager.cpp"
