/*
 * Installs pack files into the pack storage folder, reads the stored ones at start-up and answers
 * preset queries from memory. Both ways in run PresetPack::open and end in keepPack, which refuses
 * a repeated identifier and announces the pack. The loaded list is the state shared between
 * threads: m_lock guards it, and the signals are emitted with the lock released. Packs are
 * appended and not removed, so a preset once found stays available for the manager's lifetime.
 */
#include "presetPackManager.h"

#include <loggerSupport/qovLog.h>
#include <storageLocation/storageLocation.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>

namespace {

const char kPackSuffix[] = "presetpack";
// Hidden folders of the pack storage in which an install checks its copy.
const char kStagingPrefix[] = ".installing-";

} // namespace

PresetImportResult& PresetImportResult::operator+=(const PresetImportResult& other)
{
    // Lists are joined and keep duplicates, counts add up and flags stay set once set: 2 imported
    // merged with 3 gives 5.
    importedFiles += other.importedFiles;
    failedFiles += other.failedFiles;
    alreadyAvailableFiles += other.alreadyAvailableFiles;
    refusedPresets += other.refusedPresets;
    versionFailure = versionFailure || other.versionFailure;
    importedCount += other.importedCount;
    packImport = packImport || other.packImport;
    return *this;
}

PresetPackManager::PresetPackManager(QObject* parent)
    : QObject(parent)
{
    // Registration lets queued connections carry a PresetPack by value to a receiver in another
    // thread.
    qRegisterMetaType<PresetPack>();
    CPresetUtils::setPresetPackLookup(this);
}

PresetPackManager::~PresetPackManager()
{
    // Another manager may have registered itself since; its registration must survive this
    // destructor.
    if (CPresetUtils::presetPackLookup() == this)
        CPresetUtils::setPresetPackLookup(nullptr);
}

bool PresetPackManager::keepPack(const PresetPack& pack)
{
    // The search and the append share one write lock, so two threads cannot both find an
    // identifier new and add it twice.
    QWriteLocker locker(&m_lock);
    const bool known = std::any_of(m_packs.cbegin(), m_packs.cend(),
                                   [&pack](const PresetPack& loaded) { return loaded.id() == pack.id(); });
    if (known)
        return false;
    m_packs.append(pack);
    // The lock is not recursive: a directly connected slot that calls containsPack or packs would
    // deadlock if it were still held.
    locker.unlock();
    emit presetPackLoaded(pack);
    return true;
}

PresetImportResult PresetPackManager::installPack(const QString& sourcePath, PresetReaderCallback* callback)
{
    PresetImportResult failed;
    // A failed install lists its source in importedFiles as well as in failedFiles; alreadyThere
    // adds a third entry in alreadyAvailableFiles.
    failed.importedFiles.append(sourcePath);
    failed.failedFiles.append(sourcePath);
    const QFileInfo source(sourcePath);
    ASSERT_X_RETURN_VALUE(source.suffix() == QLatin1String(kPackSuffix), "It is not preset pack!!!", failed);

    const QString storage = QOV_ztnv7::CStorageLocation::packUserStoragePath();
    const QString destination = CPresetUtils::joinPath(storage, source.fileName());
    PresetImportResult alreadyThere = failed;
    alreadyThere.alreadyAvailableFiles.append(sourcePath);
    if (QFileInfo::exists(destination))
        return alreadyThere;
    // A pack larger than all it may hold is refused before it takes room.
    if (source.size() > qint64(PresetPack::extractLimits().maxTotalSize)) {
        LOG_W("The preset pack " << sourcePath << " is larger than a preset pack may be");
        return failed;
    }

    // The staging copy, not the source, is what gets checked, so what is
    // installed is what was checked.
    const QTemporaryDir staging(CPresetUtils::joinPath(storage, QLatin1String(kStagingPrefix))
                                + QStringLiteral("XXXXXX"));
    const QString staged = staging.filePath(source.fileName());
    if (!staging.isValid() || !QFile::copy(sourcePath, staged)) {
        LOG_W("Cannot copy the preset pack " << sourcePath << " to the pack storage");
        return failed;
    }
    // open runs on the staged copy, whose folder disappears when staging goes out of scope,
    // whichever return is taken.
    PresetPack pack(staged);
    if (!pack.open(callback)) {
        LOG_W("The preset pack " << sourcePath << " is not installed: it cannot be opened. Invalid entries: "
                                 << pack.invalidFiles().join(QStringLiteral(", ")));
        return failed;
    }
    if (containsPack(pack.id()))
        return alreadyThere;
    // Never replaces a stored file: a pack of this name may have arrived
    // meanwhile.
    if (!QFile::rename(staged, destination)) {
        LOG_W("Cannot put the preset pack " << sourcePath << " into " << destination);
        return failed;
    }
    // Without this the pack would keep pointing into the staging folder, which is about to be
    // deleted.
    pack.movedTo(destination);
    // Another install may have added the same identifier since containsPack was asked; the file
    // just moved in is then taken out again.
    if (!keepPack(pack)) {
        QFile::remove(destination);
        return alreadyThere;
    }
    emit presetPackInstalled(pack);
    PresetImportResult result;
    result.refusedPresets = pack.refusedEntries();
    result.importedCount = static_cast<int>(pack.items().size());
    // A pack of 3 presets gives an importedCount of 3 and three empty entries.
    for (int i = 0; i < result.importedCount; ++i)
        result.importedFiles.append(QString());
    return result;
}

QStringList PresetPackManager::loadPresetPacks(PresetReaderCallback* callback)
{
    const QString folder = QOV_ztnv7::CStorageLocation::packUserStoragePath();
    // The staging folders' names begin with a dot, so QDir::Hidden is needed to list them. This
    // must not run during an install, whose staging folder would be deleted too.
    const QStringList leftovers = QDir(folder).entryList({QLatin1String(kStagingPrefix) + QLatin1Char('*')},
                                                         QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& name : leftovers)
        QDir(CPresetUtils::joinPath(folder, name)).removeRecursively();

    // The listing is unsorted, so which of two stored packs with one identifier gets loaded is not
    // fixed. A second call would report the packs already loaded as repeats.
    const QStringList names = QDir(folder).entryList({QStringLiteral("*.") + QLatin1String(kPackSuffix)}, QDir::Files,
                                                     QDir::Unsorted);
    QStringList failedPacks;
    for (const QString& name : names) {
        const QString path = CPresetUtils::joinPath(folder, name);
        PresetPack pack(path);
        if (!pack.open(callback)) {
            LOG_W("The stored preset pack " << path << " cannot be opened; it is kept. Invalid entries: "
                                            << pack.invalidFiles().join(QStringLiteral(", ")));
            failedPacks.append(path);
        } else if (!keepPack(pack)) {
            LOG_W("The stored preset pack " << path << " repeats the installed pack " << pack.id()
                                            << "; it is kept but not loaded");
            failedPacks.append(path);
        }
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
    // When several packs hold the identifier, the one loaded first answers.
    QReadLocker locker(&m_lock);
    for (const PresetPack& pack : m_packs) {
        if (pack.containsPreset(id))
            return pack.presetParams(id);
    }
    return {};
}

QList<PresetPack> PresetPackManager::packs() const
{
    // The copy is made under the lock, so the caller can walk it while other packs are being
    // added.
    QReadLocker locker(&m_lock);
    return m_packs;
}

#include "moc_presetPackManager.cpp"
