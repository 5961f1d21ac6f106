/*
 * Routes reads and writes of settings to one of two stores: an installed CTemporarySettings, or
 * the QSettings that the CSettings instance opened when it was built. The user's store file is
 * chosen once a run, after its size and kind are checked, and later instances share that choice.
 * Writes announce their key through one shared notificator, and batches can go through a
 * single-threaded pool. Preferences files take a separate route: they are opened per read and
 * never touch the instance's store. guardQtSettingsFile fixes the store's choice before it
 * redirects Qt's own settings folder.
 */
#include "settings.h"

#include <loggerSupport/qovLog.h>
#include <storageLocation/privateFolder.h>
#include <storageLocation/storageLocation.h>
#include <utilsDll/qovConstants.h>

#include <utilsDll/platform/boundedFile.h>
#include <utilsDll/settings/boundedSettingsFormat.h>

#include <QFileInfo>
#include <QLibraryInfo>
#include <QMetaObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThreadPool>

#include <atomic>
#include <stdexcept>

namespace QOV_ztnv7 {

namespace {

// One thread: the writes keep their order. Its end at exit waits for them.
QThreadPool& backgroundWriter()
{
    static QThreadPool pool;
    // The static's initialiser runs the lambda exactly once, even when several threads arrive
    // together, so the limit is set before any caller gets the pool.
    static const bool oneThread = [] {
        pool.setMaxThreadCount(1);
        return true;
    }();
    Q_UNUSED(oneThread);
    return pool;
}

const QString kReplacementSuffix = QStringLiteral(".replacement.conf");

QString userConfigFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

// Only these two results turn a file away. Other results of the check pass, a missing file among
// them, since a store can still be created there.
bool isRefused(BoundedFile::ERefusal why)
{
    return why == BoundedFile::ERefusal::NotRegular || why == BoundedFile::ERefusal::TooLarge;
}

// A file of this run only, for settings that have no usable file on disk.
QString sessionStoreFile(const QString& name)
{
    // Made on first use and shared by later callers in the process; QTemporaryDir removes it when
    // the statics are destroyed. The result is empty when the folder could not be made.
    static QTemporaryDir folder;
    return folder.isValid() ? folder.filePath(name) : QString();
}

// Where the user's store lives, decided once a run: Qt's own store with its
// fall-backs (the organisation's file, the machine's) while every one of them
// may be read, else the one file that may be.
struct SUserStore
{
    // True only while the user's own file and each fall-back passed the check; one refused file is
    // enough to clear it.
    bool withFallbacks = true;
    QString file;
};

const SUserStore& userStore()
{
    static const SUserStore store = [] {
        SUserStore chosen;
        const QString own = userConfigFolder() + QLatin1Char('/') + kOrganizationName + QLatin1Char('/')
                            + kApplicationName + QStringLiteral(".conf");
        chosen.file = CSettings::usableStoreFile(own);
        // usableStoreFile hands back the same path when it accepts the file, so a different path
        // means a replacement. Qt would derive the original name again from organisation and
        // application, hence such a store must be opened by file name.
        chosen.withFallbacks = chosen.file == own;
        QStringList fallbacks{userConfigFolder() + QLatin1Char('/') + kOrganizationName + QStringLiteral(".conf")};
        // The first standard location is the user's own folder, already covered above, so mid(1)
        // drops it. With one further location and Qt's settings path there are two machine
        // folders, giving 1 + 2 * 2 = 5 fall-backs to check.
        QStringList machineFolders = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation).mid(1);
        machineFolders.prepend(QLibraryInfo::path(QLibraryInfo::SettingsPath));
        for (const QString& folder : machineFolders)
            fallbacks << folder + QLatin1Char('/') + kOrganizationName + QLatin1Char('/') + kApplicationName
                             + QStringLiteral(".conf")
                      << folder + QLatin1Char('/') + kOrganizationName + QStringLiteral(".conf");
        // The loop goes on after a refusal so that each refused file gets its own log entry.
        // QSettings cannot skip a single fall-back, so one refusal gives up all of them.
        for (const QString& fallback : fallbacks) {
            const BoundedFile::ERefusal why = BoundedFile::check(fallback, BoundedFile::kSettingsMaxBytes);
            if (!isRefused(why))
                continue;
            BoundedFile::logSkipped(QStringLiteral("settings"), fallback, why, BoundedFile::kSettingsMaxBytes,
                                    QStringLiteral("its defaults are left out"));
            chosen.withFallbacks = false;
        }
        return chosen;
    }();
    return store;
}

// Qt's settings of the user's were sent elsewhere: the store names its file.
std::atomic<bool> g_qtSettingsMoved{false};

// Opening by organisation and application lets Qt search the fall-backs. Opening by file name
// reads that file alone and does not depend on QSettings::setPath, which is why it is also used
// once Qt's folder has been moved.
std::unique_ptr<QSettings> openUserStore()
{
    const SUserStore& store = userStore();
    if (store.withFallbacks && !g_qtSettingsMoved.load())
        return std::make_unique<QSettings>(boundedSettingsFormat(), QSettings::UserScope, kOrganizationName,
                                           kApplicationName);
    return std::make_unique<QSettings>(store.file, boundedSettingsFormat());
}

} // namespace

SettingsChangeNotificator CSettings::m_notificator;
QPointer<CTemporarySettings> CSettings::m_tempSettings;

CSettings::CSettings(QObject* parent, bool persistent)
    : QObject(parent)
    , m_settings(openUserStore())
    , m_persistent(persistent)
{
    connectSlots();
}

// Native and INI formats are both replaced by the bounded format, so a file named by the caller is
// held to the same size limit; another format is passed through unchanged.
CSettings::CSettings(const QString& fileName, QSettings::Format format, QObject* parent)
    : QObject(parent)
    , m_settings(std::make_unique<QSettings>(fileName, format == QSettings::NativeFormat || format == QSettings::IniFormat
                                                           ? boundedSettingsFormat()
                                                           : format))
    , m_persistent(false)
{
    connectSlots();
}

CSettings::~CSettings() = default;

// Asked again on each access, so an instance that is already alive changes store as soon as a
// temporary one is installed or goes away. The QPointer turns null by itself when the store is
// destroyed. A persistent instance gets null here and stays with its own QSettings.
CTemporarySettings* CSettings::temporaryStore() const
{
    return m_persistent ? nullptr : m_tempSettings.data();
}

bool CSettings::usingTemporarySettings() const
{
    return temporaryStore() != nullptr;
}

// With the group "view" the key "size" becomes "view/size"; without a group it stays "size". Only
// the temporary path needs this, because QSettings adds its own groups.
QString CSettings::localKey(const QString& key) const
{
    if (m_group.isEmpty())
        return key;
    return QStringLiteral("%1/%2").arg(m_group).arg(key);
}

QVariant CSettings::value(const QString& key, const QVariant& defaultValue) const
{
    if (CTemporarySettings* store = temporaryStore())
        return store->value(localKey(key), defaultValue);
    return m_settings->value(key, defaultValue);
}

// The announced key is the one the caller passed, without the group, whichever store took the
// value.
void CSettings::setValue(const QString& key, const QVariant& value)
{
    if (CTemporarySettings* store = temporaryStore())
        store->setValue(localKey(key), value);
    else
        m_settings->setValue(key, value);

    // Emitted at once on the main thread, queued from any other thread.
    QMetaObject::invokeMethod(&m_notificator, "settingsValueChanged", Qt::AutoConnection, Q_ARG(QString, key));
}

bool CSettings::contains(const QString& key) const
{
    if (CTemporarySettings* store = temporaryStore())
        return store->contains(localKey(key));
    return m_settings->contains(key);
}

void CSettings::remove(const QString& key)
{
    if (CTemporarySettings* store = temporaryStore())
        store->remove(localKey(key));
    else
        m_settings->remove(key);
}

// The group is held in m_group or inside QSettings, depending on the store in use at this moment.
// The matching endGroup must therefore run while the same store is in use.
void CSettings::beginGroup(const QString& prefix)
{
    if (usingTemporarySettings())
        m_group = prefix;
    else
        m_settings->beginGroup(prefix);
}

void CSettings::endGroup()
{
    if (usingTemporarySettings())
        m_group.clear();
    else
        m_settings->endGroup();
}

QString CSettings::group() const
{
    return usingTemporarySettings() ? m_group : m_settings->group();
}

int CSettings::beginReadArray(const QString& prefix)
{
    if (CTemporarySettings* store = temporaryStore())
        return store->beginReadArray(prefix);
    return m_settings->beginReadArray(prefix);
}

void CSettings::beginWriteArray(const QString& prefix, int size)
{
    if (CTemporarySettings* store = temporaryStore())
        store->beginWriteArray(prefix, size);
    else
        m_settings->beginWriteArray(prefix, size);
}

void CSettings::endArray()
{
    if (CTemporarySettings* store = temporaryStore())
        store->endArray();
    else
        m_settings->endArray();
}

void CSettings::setArrayIndex(int i)
{
    if (CTemporarySettings* store = temporaryStore())
        store->setArrayIndex(i);
    else
        m_settings->setArrayIndex(i);
}

QSettings::Status CSettings::status() const
{
    if (CTemporarySettings* store = temporaryStore())
        return store->status();
    return m_settings->status();
}

void CSettings::sync()
{
    if (CTemporarySettings* store = temporaryStore())
        store->sync();
    else
        m_settings->sync();
}

void CSettings::setValuesInBackground(const QList<QPair<QString, QVariant>>& values)
{
    // A throwaway, non-persistent instance shows whether a temporary store would take the writes.
    if (CSettings().usingTemporarySettings()) {
        CSettings settings;
        for (const auto& [key, value] : values)
            settings.setValue(key, value);
        return;
    }
    // The list is captured by value, so the caller's copy may go away before the task runs.
    backgroundWriter().start([values] {
        // Persistent, so that a temporary store installed after the task was queued does not
        // receive values meant for the user's file.
        CSettings settings(nullptr, true);
        for (const auto& [key, value] : values)
            settings.setValue(key, value);
        // Flushes inside the task, so that the end of the task, which waitForBackgroundWrites
        // waits for, also means the write to the file has been attempted.
        settings.sync();
    });
}

// Must not be called from a task on the writer itself, which would then wait for its own end.
void CSettings::waitForBackgroundWrites()
{
    backgroundWriter().waitForDone();
}

void CSettings::setTemporarySettings(CTemporarySettings& store)
{
    setTemporarySettings(&store);
}

// Null uninstalls the store and sends non-persistent instances back to their own QSettings.
void CSettings::setTemporarySettings(CTemporarySettings* store)
{
    m_tempSettings = store;
    if (store)
        LOG_D("Info: settings are now stored in file: " << store->tempSettingsPath());
    else
        LOG_D("Info: settings are now stored in system");
}

// Only a store installed when this instance is built gets connected. With this instance as the
// receiver, Qt drops the connection when either side is destroyed.
void CSettings::connectSlots()
{
    if (CTemporarySettings* store = m_tempSettings.data())
        connect(store, &QObject::destroyed, this, &CSettings::logWhenTempSettingsDeleted);
}

// The destroyed signal arrives after QPointers to the store were cleared, so the path comes from
// the process-wide record and not from the store.
void CSettings::logWhenTempSettingsDeleted()
{
    LOG_D("Temporary settings file is to be destoyed: " << CTemporarySettings::lastTemporarySettingsFilePath());
    LOG_D("Persistent settings will be used");
}

QObject* CSettings::getNotificator()
{
    return &m_notificator;
}

QVariant CSettings::getValueFromIniFile(const QString& filePath, const QString& key, const QVariant& defaultValue)
{
    if (filePath.isEmpty()) {
        ASSERT(!filePath.isEmpty());
        return defaultValue;
    }
    // Checked before QSettings opens the file, so that a refusal is logged and answered with the
    // default. A missing file passes and also gives the default, as the key is not found.
    const BoundedFile::ERefusal why = BoundedFile::check(filePath, BoundedFile::kSettingsMaxBytes);
    if (isRefused(why)) {
        BoundedFile::logSkipped(QStringLiteral("preferences"), filePath, why, BoundedFile::kSettingsMaxBytes,
                                QStringLiteral("its defaults are used"));
        return defaultValue;
    }
    const QSettings ini(filePath, boundedSettingsFormat());
    return ini.value(key, defaultValue);
}

QString CSettings::usableStoreFile(const QString& path)
{
    // The folder first, so that it is made the user's alone.
    makePrivateFolder(QFileInfo(path).absolutePath());
    // The check comes before makePrivateFile, so a refused file is left untouched.
    const BoundedFile::ERefusal why = BoundedFile::check(path, BoundedFile::kSettingsMaxBytes);
    if (!isRefused(why)) {
        BoundedFile::makePrivateFile(path);
        return path;
    }
    // Only the last suffix is cut: "my.app.conf" gives "my.app", then "my.app.replacement.conf"
    // beside it. If that is refused too, the session folder gets "my.app.conf".
    const QString name = QFileInfo(path).completeBaseName();
    QString beside = QFileInfo(path).absolutePath() + QLatin1Char('/') + name + kReplacementSuffix;
    if (isRefused(BoundedFile::check(beside, BoundedFile::kSettingsMaxBytes)))
        beside = sessionStoreFile(name + QStringLiteral(".conf"));
    // Logged only once the final place is known, so that the entry names the file really used.
    BoundedFile::logSkipped(QStringLiteral("settings"), path, why, BoundedFile::kSettingsMaxBytes,
                            QStringLiteral("the settings are kept in %1 while it is there").arg(beside));
    BoundedFile::makePrivateFile(beside);
    return beside;
}

QString CSettings::storeFilePath()
{
    return userStore().file;
}

void CSettings::guardQtSettingsFile()
{
    const QString path = userConfigFolder() + QStringLiteral("/QtProject.conf");
    const BoundedFile::ERefusal why = BoundedFile::check(path, BoundedFile::kSettingsMaxBytes);
    if (!isRefused(why)) {
        makePrivateFolder(userConfigFolder());
        BoundedFile::makePrivateFile(path);
        return;
    }
    userStore(); // decided before Qt's folder moves
    // Only the folder is wanted here; the file name just serves to ask for it.
    const QString folder = QFileInfo(sessionStoreFile(QStringLiteral("QtProject.conf"))).absolutePath();
    BoundedFile::logSkipped(QStringLiteral("settings"), path, why, BoundedFile::kSettingsMaxBytes,
                            QStringLiteral("the file dialogs keep their history in %1 in this run").arg(folder));
    // Set before setPath, so that a store opened from now on goes by its file name and does not
    // look in the moved folder.
    g_qtSettingsMoved.store(true);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
}

void CSettings::addPreferencesFileOption(QCommandLineParser& parser)
{
    // The same constant is the option's name and its value name; a value name that is not empty
    // makes the parser expect a value.
    parser.addOption(QCommandLineOption(kPreferencesFileOption, QString(), kPreferencesFileOption, QString()));
}

QString CSettings::preferencesFilePathCommandLineOption()
{
    return kPreferencesFileOption;
}

QString CSettings::getPreferencesFilePathFromCommandLine(const QCommandLineParser& parser, const QString& defaultPath)
{
    // isSet separates an absent option from one given with an empty value; the latter is returned
    // as empty, not replaced by the default.
    if (parser.isSet(kPreferencesFileOption))
        return parser.value(kPreferencesFileOption);
    return defaultPath;
}

namespace {
// Throws when no preferences file has been chosen yet.
const QString& currentPreferencesFilePath()
{
    return CStorageLocation::getCurrentPreferencesFilePath();
}
} // namespace

QString CSettings::getStringFromPreferencesFile(const QString& key, const QString& defaultValue)
{
    const QString text = getValueFromIniFile(currentPreferencesFilePath(), key, QVariant(defaultValue)).toString();
    // A key that is present but empty counts as missing, so the default applies.
    return text.isEmpty() ? defaultValue : text;
}

bool CSettings::getBoolFromPreferencesFile(const QString& key, bool defaultValue)
{
    // QVariant's text rules apply: an empty text, "0" and "false" in any case read as false, any
    // other text as true.
    return getValueFromIniFile(currentPreferencesFilePath(), key, QVariant(defaultValue)).toBool();
}

int CSettings::getIntFromPreferencesFile(const QString& key, int defaultValue)
{
    // The default covers a missing key only; text that is no number, such as "abc", converts to 0.
    return getValueFromIniFile(currentPreferencesFilePath(), key, QVariant(defaultValue)).toInt();
}

bool CSettings::getBool(const QString& key, bool defaultValue)
{
    return getBoolFromPreferencesFile(key, defaultValue);
}

} // namespace QOV_ztnv7
