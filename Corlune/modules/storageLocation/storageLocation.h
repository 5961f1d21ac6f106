#pragma once

#include <utilsDll/utilsDllExport.h>

#include <QDir>
#include <QString>

namespace QOV_ztnv7 {

// Where every kind of file lives. Static only.
//
// Folders are joined with '/'. Per-user paths sit under the XDG data folder
// (~/.local/share/Qov_Labs/<name>/). The data folder comes from the
// preferences file read once at start-up; its sub-folders are created on
// first use, mode 0700, as is every missing folder above them. Folder
// results end with '/', file results with the file name.
//
// Getters of values that have not been set throw std::runtime_error with a
// fixed message ("Data directory is not set" and the like).
class UTILSDLL_EXPORT CStorageLocation
{
public:
    enum DataLocationGetFolderOptions
    {
        GetPathOnly = 0,
        CreateIfNotExists = 1,
    };

    // Start-up: sets the preferences file and reads the data folder and the
    // calibration-module paths from it.
    static void initializeFromPreferencesFile(const QString& preferencesFilePath);
    static QString getDefaultPreferencesFilePath();

    static void setPreferencesFilePath(const QString& path);
    static const QString& getCurrentPreferencesFilePath();

    static void setDataDirectory(const QString& path);
    static QString getCurrentDataDirectory();

    // <XDG data>/Qov_Labs/<name>/. Throws std::runtime_error "No home
    // folder: ..." when HOME names none and the password database neither.
    static QString dataLocationInUserFolder(const QString& name, bool create);
    // <data folder>/<subFolder>, no trailing separator.
    static QString dataLocation(const QString& subFolder, DataLocationGetFolderOptions option);

    // Sub-folders of the data folder, fixed at their first call.
    static const QString& diskCacheLocation();
    static const QString& packUserStoragePath();
    static const QString& favoritePresetPath();
    static const QString& customColorsPath();
    static const QString& getPresetDir();
    static const QString& loggerFilesPath();
    static const QString& crashFilesPath();
    static const QString& crashTempFilesPath();
    static const QString& commonLocation();

    static QString getSamplePicturesLocation();
    // Private per-user folder (mode 0700, the user's own) for single-instance
    // locks and sockets: the runtime folder, else a folder below the user's
    // cache; "" when neither is private (never the current folder).
    static QString sessionSingleAppDirectory();
    static QDir getTimeMachineImagesDir();

    // Files installed beside the program. With `check`, a missing file is
    // logged and the user is warned once per run; the path is returned anyway.
    static const QString& getExecutableDir();
    static const QString& lsnGPAPath(bool check);
    static const QString& featureTogglePath(bool check);
    static QString framePackPath(bool check);
    static QString texturesPackPath(bool check);
    static QString defectsPackPath();
    static const QString cameraModulesFolderPath();

    // Calibration-module database and folder.
    static QString getCafDbFileExtensionDefault();
    static QString getCafDbBaseNameDefault();
    static QString getCafDbFileNameDefault();
    static QString getCafDbFilePathDefault();
    static QString getCafModulesPathDefault();
    static void setCafDbFilePath(const QString& path);
    static void setCafModulesPath(const QString& path);
    static QString getCafDbFilePathCurrent();
    static const QString& getCafModulesPathCurrent();

    // Modules folder of the newest installed sister raw processor, or empty.
    static QString cafDataPathOfLensaroLatestVersion();

    // Logs the preferences file, data folder and calibration paths.
    static void logInformation();
};

} // namespace QOV_ztnv7
