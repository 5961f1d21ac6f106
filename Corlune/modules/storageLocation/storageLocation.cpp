/*
 * Works out, creates and remembers the folders and files the program uses. Start-up fills one
 * shared set of current values from the preferences file, and the data folder in it is the base
 * for most per-user paths. The accessors for its sub-folders build their path at the first call
 * and keep it, so the data directory must be set before any of them is used. Installed files are
 * found relative to the executable instead, and checked for readability. Creating a folder goes
 * through makePrivateFolder, and a failure there is logged while the path is still returned.
 */
#include "storageLocation.h"

#include "privateFolder.h"
#include "processStart.h"
#include "programFileWarning.h"

#include <loggerSupport/qovLog.h>
#include <utilsDll/qovConstants.h>
#include <utilsDll/settings/settings.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <stdexcept>

#include <unistd.h>

namespace QOV_ztnv7 {

namespace {

const QString kSeparator = QStringLiteral("/");

// An empty string means "not set yet"; the getters for the current values throw on it.
struct CCurrentValues
{
    QString preferencesFilePath;
    QString dataDirectory;
    QString cafDbFilePath;
    QString cafModulesPath;
};

CCurrentValues& current()
{
    // Built at the first call, so it does not depend on the order in which other static objects
    // are initialised.
    static CCurrentValues values;
    return values;
}

void createPathIfNotExists(const QString& path)
{
    ASSERT(!path.isEmpty());
    // The caller is not told of a failure, so a returned path is no proof that the folder exists.
    if (!path.isEmpty() && !QDir().exists(path) && !makePrivateFolder(QDir(path).absolutePath()))
        LOG_E("Cannot create the folder " << path);
}

QString withTrailingSeparator(const QString& path)
{
    return path.endsWith(kSeparator) ? path : path + kSeparator;
}

// A data-folder sub-folder fixed at its first call.
QString cachedSubFolder(const QString& name)
{
    // The accessors below keep this result in a static. A setDataDirectory() after their first
    // call therefore does not move them.
    return withTrailingSeparator(CStorageLocation::dataLocation(name, CStorageLocation::CreateIfNotExists));
}

// A file below the program folder, in clean form.
QString programFilePath(const QString& relativePath)
{
    return QDir::cleanPath(CStorageLocation::getExecutableDir() + kSeparator + relativePath);
}

// Logs where a program file is expected and, when asked, warns if it is not
// readable (once per file per run, so repeated lookups do not nag).
void checkProgramFile(const QString& path, const char* debugText, const char* errorText, bool check, bool readable)
{
    // The debug line is written whatever `check` says; only the error and the warning depend on
    // it.
    LOG_D(debugText << path);
    if (check && !readable) {
        const QString message = QString::fromUtf8(errorText) + path;
        LOG_E(message);
        warnAboutProgramFileOnce(path, message);
    }
}

bool isReadableFile(const QString& path)
{
    return QFileInfo(path).isReadable();
}

// Whether `path` (absolute) is the user's to fill: inside the home folder, or
// elsewhere in a folder the user owns (the folder, or the nearest one above
// it that exists, when it is still to be made). Never the root folder.
bool isUsersFolder(const QString& path)
{
    const QString clean = QDir::cleanPath(path);
    const QString home = QDir::cleanPath(QDir::homePath());
    if (clean == QLatin1String("/"))
        return false;
    // The added slash keeps neighbours out: with the home /home/ann, /home/ann/data matches but
    // /home/annex does not. A home that is the root folder is skipped, as every absolute path
    // would lie inside it.
    if (home != QLatin1String("/") && (clean == home || clean.startsWith(home + QLatin1Char('/'))))
        return true;
    QString existing = clean;
    // Climbs to the nearest folder that exists: for /data/new/sub with only /data present it stops
    // at /data, whose owner then decides. Reaching the root folder means refusal.
    while (!QFileInfo::exists(existing) && existing != QLatin1String("/"))
        existing = QFileInfo(existing).path();
    return existing != QLatin1String("/") && QFileInfo(existing).ownerId() == ::geteuid();
}

// The data folder named by the preferences file is used only when it is an
// absolute folder of the user's that exists or can be created; otherwise the
// default.
QString acceptedDataDirectory(const QString& configured, const QString& fallback)
{
    // The default is taken as it stands, without the ownership test or an attempt to create it
    // here.
    if (configured == fallback)
        return configured;
    // The order matters: ownership is tested before makePrivateFolder, so nothing is created in a
    // place that is then refused.
    if (QDir::isAbsolutePath(configured) && isUsersFolder(configured)
        && (QFileInfo(configured).isDir() || makePrivateFolder(QDir::cleanPath(configured))))
        return configured;
    LOG_E("Data directory refused (not an absolute folder of the user's that exists or can be created): "
          << configured << "; using " << fallback);
    return fallback;
}

// An absolute, clean preferences-file path; symbolic links resolved when the
// file exists. An empty path stays empty.
QString canonicalPreferencesFilePath(const QString& path)
{
    if (path.isEmpty())
        return path;
    const QFileInfo info(path);
    // canonicalFilePath() is empty for a file that does not exist, as on a first start; the
    // cleaned absolute path is used then.
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// A folder of the current user's that nobody else may enter.
bool isPrivateFolder(const QString& path)
{
    const QFileInfo info(path);
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // isDir() follows symbolic links, so a link to a folder has to be ruled out separately. Mode
    // 0700 passes, while 0750 fails on the group's read and enter bits.
    return info.isDir() && !info.isSymLink() && info.ownerId() == ::geteuid() && !(info.permissions() & others);
}

} // namespace

// The data directory has to be set before the calibration paths, because their defaults are built
// through dataLocation(), which throws while it is unset. Those defaults are worked out as
// arguments even when the preferences name other paths, so the "Modules" folder is created below
// the data directory in either case.
void CStorageLocation::initializeFromPreferencesFile(const QString& preferencesFilePath)
{
    setPreferencesFilePath(canonicalPreferencesFilePath(preferencesFilePath));
    const QString defaultDataFolder = dataLocationInUserFolder(kProductNameQ, true);

    const QString dataDirectory = CSettings::getStringFromPreferencesFile(kDataDirectoryPreferenceKey,
                                                                          defaultDataFolder);
    setDataDirectory(acceptedDataDirectory(dataDirectory, defaultDataFolder));

    setCafDbFilePath(CSettings::getStringFromPreferencesFile(kCafDbFilePathPreferenceKey, getCafDbFilePathDefault()));
    setCafModulesPath(
        CSettings::getStringFromPreferencesFile(kCafModulesPathPreferenceKey, getCafModulesPathDefault()));
}

QString CStorageLocation::getDefaultPreferencesFilePath()
{
    return QDir(dataLocationInUserFolder(kProductNameQ, true)).absoluteFilePath(QStringLiteral("Preferences.ini"));
}

void CStorageLocation::setPreferencesFilePath(const QString& path)
{
    LOG_D("Preferences file path is set to " << path);
    current().preferencesFilePath = path;
}

// Returns a reference into the shared values, so a later setPreferencesFilePath() changes what the
// caller sees. Copy it to keep the old path.
const QString& CStorageLocation::getCurrentPreferencesFilePath()
{
    if (current().preferencesFilePath.isEmpty())
        throw std::runtime_error("Preferences file path not set");
    return current().preferencesFilePath;
}

void CStorageLocation::setDataDirectory(const QString& path)
{
    LOG_D("Data directory path is set to " << path);
    // cleanPath() drops a trailing slash, so exactly one is left after the append: both "/data/x"
    // and "/data/x/" give "/data/x/".
    current().dataDirectory = QDir::cleanPath(path) + kSeparator;
}

QString CStorageLocation::getCurrentDataDirectory()
{
    if (current().dataDirectory.isEmpty())
        throw std::runtime_error("Data directory is not set");
    return current().dataDirectory;
}

QString CStorageLocation::dataLocationInUserFolder(const QString& name, bool create)
{
    // Without a home folder the user's folders would be made below the root
    // folder. Every program settles HOME first; one that did not is stopped here.
    QString noHome;
    if (!ProcessStart::settleHomeFolder(&noHome))
        throw std::runtime_error("No home folder: " + noHome.toStdString());
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString composed = base.isEmpty() ? QString() : base + kSeparator + kMakerFolderName + kSeparator + name;
    // The separator goes on last, because cleanPath() would strip it again.
    const QString result = withTrailingSeparator(QDir::cleanPath(QDir(composed).absolutePath()));
    if (create)
        createPathIfNotExists(result);
    return result;
}

QString CStorageLocation::dataLocation(const QString& subFolder, DataLocationGetFolderOptions option)
{
    const QString dataDirectory = getCurrentDataDirectory();
    ASSERT(!subFolder.isEmpty());
    // No separator is needed between the two, since setDataDirectory() stores the folder with its
    // trailing slash.
    const QString result = dataDirectory + subFolder;
    if (option == CreateIfNotExists)
        createPathIfNotExists(result);
    return result;
}

const QString& CStorageLocation::diskCacheLocation()
{
    // Initialised once, even when several threads make the first call together. If the data
    // directory is not set yet the exception passes through, and the next call tries again.
    static const QString path = cachedSubFolder(QStringLiteral("DiskCache"));
    return path;
}

const QString& CStorageLocation::packUserStoragePath()
{
    static const QString path = cachedSubFolder(QStringLiteral("PresetPack"));
    return path;
}

const QString& CStorageLocation::favoritePresetPath()
{
    static const QString path = cachedSubFolder(QStringLiteral("Favorite"));
    return path;
}

const QString& CStorageLocation::customColorsPath()
{
    static const QString path = cachedSubFolder(QStringLiteral("CustomColors"));
    return path;
}

const QString& CStorageLocation::getPresetDir()
{
    static const QString path = cachedSubFolder(QStringLiteral("Presets"));
    // Repeated at each call, so a presets folder deleted while the program runs is made again; a
    // path only fixed in a static would not bring it back.
    createPathIfNotExists(path);
    return path;
}

const QString& CStorageLocation::loggerFilesPath()
{
    static const QString path = cachedSubFolder(QStringLiteral("Logs"));
    return path;
}

const QString& CStorageLocation::crashFilesPath()
{
    static const QString path = cachedSubFolder(QStringLiteral("CrashReports"));
    return path;
}

const QString& CStorageLocation::crashTempFilesPath()
{
    // Relies on crashFilesPath() ending with a separator: ".../CrashReports/" becomes
    // ".../CrashReports/temp/".
    static const QString path = crashFilesPath() + QStringLiteral("temp") + kSeparator;
    createPathIfNotExists(path);
    return path;
}

const QString& CStorageLocation::commonLocation()
{
    // Lies below the user's documents folder, not the data folder, and is returned without a
    // trailing separator.
    static const QString path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + kSeparator
                                + kProductNameQ;
    createPathIfNotExists(path);
    return path;
}

QString CStorageLocation::getSamplePicturesLocation()
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // Without this check an empty location would turn into "/" and place the samples directly
    // below the root folder.
    if (pictures.isEmpty())
        return {};
    return withTrailingSeparator(pictures) + kProductNameQ + QStringLiteral(" Samples") + kSeparator;
}

QString CStorageLocation::sessionSingleAppDirectory()
{
    // Qt creates the runtime folder with mode 0700. Without XDG_RUNTIME_DIR
    // it falls back to a folder in the temporary folder, and gives nothing
    // when that one belongs to somebody else; an empty path would then mean
    // the current folder, so a folder below the user's cache is used instead.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // Qt's answer is checked again here, so a runtime folder that is a link, has another owner or
    // is open to others is passed over.
    if (!runtime.isEmpty() && isPrivateFolder(runtime))
        return QDir(runtime).absolutePath();
    const QString own = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation))
                            .absoluteFilePath(kProductNameQ + QStringLiteral("/runtime"));
    makePrivateFolder(own);
    // makePrivateFolder() leaves an existing folder's mode alone, so one that was made wider is
    // narrowed here. Neither result is looked at, because isPrivateFolder() judges the outcome of
    // both steps.
    QFile::setPermissions(own, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (isPrivateFolder(own))
        return own;
    LOG_E("No private folder for the single-instance lock: neither " << runtime << " nor " << own);
    // Callers must treat the empty result as "no folder" and not join a file name to it.
    return QString();
}

QDir CStorageLocation::getTimeMachineImagesDir()
{
    return QDir(QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/TimeMachine/images")));
}

const QString& CStorageLocation::getExecutableDir()
{
    // applicationDirPath() needs the QCoreApplication object and the result is kept for good, so
    // the first call must come after that object is created.
    static const QString path = QDir::cleanPath(QCoreApplication::applicationDirPath());
    return path;
}

const QString& CStorageLocation::lsnGPAPath(bool check)
{
    static const QString path = programFilePath(QStringLiteral("lsn.gpa"));
    // The path is fixed but the file is tested at each call, so one that disappears later is still
    // logged. The path is returned even when the file cannot be read.
    checkProgramFile(path, "Grain data path: ", "Error opening lsn.gpa file at path: ", check, isReadableFile(path));
    return path;
}

const QString& CStorageLocation::featureTogglePath(bool check)
{
    static const QString path = programFilePath(QStringLiteral("HN7.lua"));
    checkProgramFile(path, "Feature Toggle file path: ", "Error opening HN7.lua file at path: ", check,
                     isReadableFile(path));
    return path;
}

QString CStorageLocation::framePackPath(bool check)
{
    static const QString path = programFilePath(QStringLiteral("Resources/Frames.lua"));
    checkProgramFile(path, "Frames data path: ", "Error opening Frames.lua file at path: ", check,
                     isReadableFile(path));
    return path;
}

QString CStorageLocation::texturesPackPath(bool check)
{
    static const QString path = programFilePath(QStringLiteral("Resources/Textures.lua"));
    checkProgramFile(path, "Textures data path: ", "Error opening Textures.lua file at path: ", check,
                     isReadableFile(path));
    return path;
}

QString CStorageLocation::defectsPackPath()
{
    static const QString path = programFilePath(QStringLiteral("Resources/Defects.lua"));
    QFile file(path);
    // Readability is tested by really opening the file, not by looking at its permissions. The
    // result is kept before close(), and the check is made at every call since there is no `check`
    // parameter.
    const bool opened = file.open(QIODevice::ReadOnly);
    file.close();
    checkProgramFile(path, "Defects data path: ", "Error opening Defects.lua file at path: ", true, opened);
    return path;
}

const QString CStorageLocation::cameraModulesFolderPath()
{
    static const QString sCameraModulesPath = programFilePath(QStringLiteral("CameraModules"));
    // Unlike the getters for program files above, this one returns an empty string when the folder
    // cannot be read, so callers have to test for it.
    if (QFileInfo(sCameraModulesPath).isReadable()) {
        LOG_D("Camera modules path: " << sCameraModulesPath);
        return sCameraModulesPath;
    }
    // Nothing this program ships goes there: the engine takes each camera's
    // data from its raw decoder, so a missing folder is the normal state.
    LOG_I("No camera modules folder at " << sCameraModulesPath << "; the engine uses its decoders' camera data");
    return {};
}

QString CStorageLocation::getCafDbFileExtensionDefault()
{
    return QStringLiteral(".db");
}

QString CStorageLocation::getCafDbBaseNameDefault()
{
    return QStringLiteral("CAFList");
}

QString CStorageLocation::getCafDbFileNameDefault()
{
    return getCafDbBaseNameDefault() + getCafDbFileExtensionDefault();
}

QString CStorageLocation::getCafDbFilePathDefault()
{
    // The folder already ends with a separator, so the name is simply appended, giving
    // ".../Modules/CAFList.db".
    return getCafModulesPathDefault() + getCafDbFileNameDefault();
}

QString CStorageLocation::getCafModulesPathDefault()
{
    // dataLocation() returns no trailing separator, and getCafDbFilePathDefault() depends on the
    // one added here. Even asking for the default creates the folder.
    return withTrailingSeparator(dataLocation(QStringLiteral("Modules"), CreateIfNotExists));
}

void CStorageLocation::setCafDbFilePath(const QString& path)
{
    LOG_D("CafDb file path is set to " << path);
    current().cafDbFilePath = path;
}

void CStorageLocation::setCafModulesPath(const QString& path)
{
    LOG_D("Caf modules path is set to " << path);
    current().cafModulesPath = path;
}

QString CStorageLocation::getCafDbFilePathCurrent()
{
    if (current().cafDbFilePath.isEmpty())
        throw std::runtime_error("CafDb file path not set");
    return current().cafDbFilePath;
}

const QString& CStorageLocation::getCafModulesPathCurrent()
{
    if (current().cafModulesPath.isEmpty())
        throw std::runtime_error("CafData path not set");
    return current().cafModulesPath;
}

QString CStorageLocation::cafDataPathOfLensaroLatestVersion()
{
    // Ordered from the newest version down, as the first readable folder wins: with 11 and 9
    // installed, the folder of 11 is returned.
    const QStringList candidates = {
        QStringLiteral("Qov Lensaro %1").arg(11),
        QStringLiteral("Qov Lensaro %1").arg(10),
        QStringLiteral("Qov Lens Aro %1").arg(9),
    };
    for (const QString& product : candidates) {
        // Passing false keeps the search from creating folders for products that are not
        // installed.
        const QString modules = dataLocationInUserFolder(product, false) + QStringLiteral("Modules") + kSeparator;
        if (QDir(modules).isReadable())
            return modules;
    }
    return {};
}

void CStorageLocation::logInformation()
{
    // Reads the values directly because the getters throw on an unset one; here it is logged as
    // empty.
    LOG_D("Preferences file path: " << current().preferencesFilePath);
    LOG_D("Data directory: " << current().dataDirectory);
    LOG_D("CafDb file path: " << current().cafDbFilePath);
    LOG_D("Caf modules path: " << current().cafModulesPath);
}

} // namespace QOV_ztnv7
