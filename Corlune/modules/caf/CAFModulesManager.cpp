#include "CAFModulesManager.h"

#include <loggerSupport/qovLog.h>
#include <storageLocation/storageLocation.h>

#include <Qov/CAFList.h>
#include <Qov/CalibrationModule.h>
#include <Qov/Exif.h>
#include <Qov/Metadata.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QReadLocker>
#include <QReadWriteLock>
#include <QWriteLocker>

namespace {

// Guards the started flag; readers are every dependent operation, writers
// init and shutdown.
QReadWriteLock& initializedLock()
{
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

QString nativePath(const QString& path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

} // namespace

class CAFModulesManagerPrivate
{
public:
    Qov::CAFList cafList;
    Qov::CalibrationModule* currentModule = nullptr; // one reference held
    mutable QReadWriteLock moduleLock;
    QovImageProxyPtr currentImage;
    QStringList candidateIds;
    QString currentCafId;
    // (module id, image path): the module used for an image, so reopening it
    // loads the same module.
    QList<QPair<QString, QString>> cidCache;
    bool matchingModulesFound = false;

    ~CAFModulesManagerPrivate() { replaceModule(nullptr); }

    // Makes module (its reference handed over, or null) the loaded one and
    // drops the reference of the one loaded before.
    void replaceModule(Qov::CalibrationModule* module)
    {
        QWriteLocker locker(&moduleLock);
        if (currentModule)
            currentModule->Release();
        currentModule = module;
    }
};

CAFModulesManager::CAFModulesManager() = default;
CAFModulesManager::~CAFModulesManager() = default;

bool CAFModulesManager::init(int mode)
{
    CAFModulesManager& manager = instance();
    setInitialized(false);
    manager.m_d = std::make_unique<CAFModulesManagerPrivate>();
    if (mode == ApplicationStartMode)
        QDir().mkpath(QOV_ztnv7::CStorageLocation::getCafModulesPathCurrent());
    manager.loadCafDb();
    setInitialized(true);
    return isInitialized();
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
    const QString path = QOV_ztnv7::CStorageLocation::getCafDbFilePathCurrent();
    if (!QFileInfo::exists(path)) {
        LOG_I("No calibration list at " << path << "; no image will get a calibration module");
        return;
    }
    if (!m_d->cafList.LoadDB(path.toStdString()))
        LOG_W("Cannot read the calibration list " << path);
}

void CAFModulesManager::setCurrentImage(const QovImageProxyPtr& image)
{
    if (!isInitialized())
        return;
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
    std::vector<std::string> found;
    m_d->cafList.GetMatchingModules(*exif, found);
    for (const std::string& id : found)
        ids << QString::fromStdString(id);
    return ids;
}

Qov::CalibrationModule* CAFModulesManager::currentCalibrationModule() const
{
    if (!isInitialized() || !m_d)
        return nullptr;
    QReadLocker locker(&m_d->moduleLock);
    return m_d->currentModule;
}

void CAFModulesManager::resetCurrentModule()
{
    if (!isInitialized() || !m_d)
        return;
    m_d->replaceModule(nullptr);
    m_d->currentImage.reset();
    m_d->candidateIds.clear();
    m_d->currentCafId.clear();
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

void CAFModulesManager::setMatchingModulesFound(bool found)
{
    if (m_d)
        m_d->matchingModulesFound = found;
}

QString CAFModulesManager::moduleFilePath(const QString& cid)
{
    return QOV_ztnv7::CStorageLocation::getCafModulesPathCurrent() + cid + ".caf";
}

bool CAFModulesManager::addCafModules(const QString& folder)
{
    const QFileInfo info(folder);
    if (!info.isDir() || !info.isReadable())
        return true;
    bool result = true;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files);
    for (const QFileInfo& entry : entries) {
        if (entry.suffix().compare(QLatin1String("caf"), Qt::CaseInsensitive) == 0)
            result = addCafModule(entry.absoluteFilePath()) && result;
    }
    return result;
}

bool CAFModulesManager::addCafModule(const QString& file)
{
    const QFileInfo info(file);
    if (!info.isFile() || !info.isReadable())
        return false;
    const QString modules = QOV_ztnv7::CStorageLocation::getCafModulesPathCurrent();
    QDir().mkpath(modules);
    // QFile::copy never replaces an existing module.
    return QFile::copy(file, modules + info.fileName());
}

void CAFModulesManager::applyCalibrationModule(const QString& cid)
{
    if (!isInitialized() || !m_d)
        return;
    const QStringList candidates = candidateModuleIds();
    if (candidates.isEmpty())
        return;
    const QString imagePath = m_d->currentImage ? m_d->currentImage->filePath() : QString();
    const QString remembered = cachedCafIdForImage(imagePath);
    if (!remembered.isEmpty()) {
        applyLocalModule(remembered);
        return;
    }
    const QStringList installed = installedModuleIds();
    QStringList installedCandidates;
    for (const QString& id : installed) {
        if (candidates.contains(id, Qt::CaseInsensitive))
            installedCandidates << id;
    }
    QString target;
    if (!cid.isEmpty())
        target = cid;
    else if (installedCandidates.size() == 1)
        target = installedCandidates.first();
    else if (candidates.size() == 1)
        target = candidates.first();
    if (target.isEmpty()) {
        LOG_I("Several calibration modules match " << imagePath << " (" << candidates.join(", ")
                                                   << "); none is applied");
        return;
    }
    if (!installedCandidates.contains(target)) {
        LOG_I("The calibration module " << target << " for " << imagePath << " is not installed");
        return;
    }
    applyLocalModule(target);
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
        if (cachedPath.compare(path, Qt::CaseInsensitive) == 0 && installed.contains(cid, Qt::CaseInsensitive))
            return cid;
    }
    return {};
}

void CAFModulesManager::applyLocalModule(const QString& cid)
{
    if (!m_d->currentImage || cid.isEmpty())
        return;
    const QString imagePath = m_d->currentImage->filePath();
    if (cachedCafIdForImage(imagePath).isEmpty())
        m_d->cidCache.append({cid, nativePath(imagePath)});
    const QString file = moduleFilePath(cid);
    auto* module = new Qov::CalibrationModule(file.toStdString());
    if (!module->Load()) {
        LOG_W("Cannot load the calibration module " << file);
        module->Release();
        return;
    }
    m_d->replaceModule(module);
    m_d->currentCafId = cid;
    emit arbitraryAvailableCalibrationModuleLoaded(true);
}
