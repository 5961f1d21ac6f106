#include "presetPackManager.h"

#include <loggerSupport/qovLog.h>
#include <storageLocation/storageLocation.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

const char kPackSuffix[] = "presetpack";

} // namespace

PresetImportResult& PresetImportResult::operator+=(const PresetImportResult& other)
{
    importedFiles += other.importedFiles;
    failedFiles += other.failedFiles;
    alreadyAvailableFiles += other.alreadyAvailableFiles;
    versionFailure = versionFailure || other.versionFailure;
    importedCount += other.importedCount;
    packImport = packImport || other.packImport;
    return *this;
}

PresetPackManager::PresetPackManager(QObject* parent)
    : QObject(parent)
{
    qRegisterMetaType<PresetPack>();
    CPresetUtils::setPresetPackLookup(this);
}

PresetPackManager::~PresetPackManager()
{
    if (CPresetUtils::presetPackLookup() == this)
        CPresetUtils::setPresetPackLookup(nullptr);
}

QString PresetPackManager::copyPackToUserStorage(const QString& sourcePath, bool* alreadyThere)
{
    if (alreadyThere)
        *alreadyThere = false;
    const QFileInfo source(sourcePath);
    ASSERT_X_RETURN_VALUE(source.suffix() == QLatin1String(kPackSuffix), "It is not preset pack!!!", QString());
    const QString destination = CPresetUtils::joinPath(QOV_ztnv7::CStorageLocation::packUserStoragePath(),
                                                       source.fileName());
    if (QFileInfo::exists(destination)) {
        if (alreadyThere)
            *alreadyThere = true;
        return QString();
    }
    if (!QFile::copy(sourcePath, destination)) {
        LOG_W("Cannot copy the preset pack " << sourcePath << " to " << destination);
        return QString();
    }
    return destination;
}

PresetImportResult PresetPackManager::loadPresetPack(const QString& storedPath, const QString& sourcePath,
                                                     PresetReaderCallback* callback, FailedPack failed)
{
    PresetImportResult result;
    const QString cleanPath = QDir::cleanPath(storedPath);
    PresetPack pack(cleanPath);
    const bool opened = pack.open(callback);
    QWriteLocker locker(&m_lock);
    const bool known = !pack.id().isEmpty()
                       && std::any_of(m_packs.cbegin(), m_packs.cend(),
                                      [&pack](const PresetPack& loaded) { return loaded.id() == pack.id(); });
    if (opened && !known) {
        result.importedCount = static_cast<int>(pack.items().size());
        for (int i = 0; i < result.importedCount; ++i)
            result.importedFiles.append(QString());
        m_packs.append(pack);
        locker.unlock();
        emit presetPackLoaded(pack);
        return result;
    }
    locker.unlock();

    if (failed == FailedPack::Remove) {
        QFile::remove(cleanPath);
    } else if (!opened) {
        LOG_W("The stored preset pack " << cleanPath << " cannot be opened; it is kept. Invalid entries: "
                                        << pack.invalidFiles().join(QStringLiteral(", ")));
    } else {
        LOG_W("The stored preset pack " << cleanPath << " repeats the installed pack " << pack.id()
                                        << "; it is kept but not loaded");
    }
    result.failedFiles.append(sourcePath);
    result.importedFiles.append(sourcePath);
    if (known)
        result.alreadyAvailableFiles.append(sourcePath);
    return result;
}

QStringList PresetPackManager::loadPresetPacks(PresetReaderCallback* callback)
{
    const QString folder = QOV_ztnv7::CStorageLocation::packUserStoragePath();
    const QStringList names = QDir(folder).entryList({QStringLiteral("*.") + QLatin1String(kPackSuffix)}, QDir::Files,
                                                     QDir::Unsorted);
    QStringList failedPacks;
    for (const QString& name : names) {
        const QString path = CPresetUtils::joinPath(folder, name);
        const PresetImportResult result = loadPresetPack(path, path, callback, FailedPack::Keep);
        failedPacks += result.failedFiles;
    }
    return failedPacks;
}

bool PresetPackManager::containsPack(const QString& packId) const
{
    QReadLocker locker(&m_lock);
    return std::any_of(m_packs.cbegin(), m_packs.cend(),
                       [&packId](const PresetPack& pack) { return pack.id() == packId; });
}

bool PresetPackManager::containsPreset(const QString& id) const
{
    QReadLocker locker(&m_lock);
    return std::any_of(m_packs.cbegin(), m_packs.cend(),
                       [&id](const PresetPack& pack) { return pack.containsPreset(id); });
}

StringsMap PresetPackManager::findPresetParams(const QString& id) const
{
    QReadLocker locker(&m_lock);
    for (const PresetPack& pack : m_packs) {
        if (pack.containsPreset(id))
            return pack.presetParams(id);
    }
    return {};
}

QList<PresetPack> PresetPackManager::packs() const
{
    QReadLocker locker(&m_lock);
    return m_packs;
}
