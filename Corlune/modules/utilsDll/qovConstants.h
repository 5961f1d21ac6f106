#pragma once

// Constants shared by the library and the programs that link it. Built once
// when the library is loaded.

#include <utilsDll/utilsDllExport.h>

#include <QString>
#include <QUuid>

#include <string>

namespace QOV_ztnv7 {

// Built-in snapshots.
UTILSDLL_EXPORT extern const QUuid kNoCorrectionSnapshotId;  // "No correction"
UTILSDLL_EXPORT extern const QUuid kAutoCorrectedSnapshotId; // "Auto-corrected"

// Product identity.
UTILSDLL_EXPORT extern const QString kProductNameQ;
UTILSDLL_EXPORT extern const std::string kProductNameStd;
UTILSDLL_EXPORT extern const QString kApplicationName;
UTILSDLL_EXPORT extern const QString kOrganizationName;
UTILSDLL_EXPORT extern const QString kMakerFolderName;
UTILSDLL_EXPORT extern const std::string kHorizontalOrientationName;

// Launch modes as stored under "app_launchMode".
UTILSDLL_EXPORT extern const QString kLaunchModeStandalone;
UTILSDLL_EXPORT extern const QString kLaunchModeLightroom;
UTILSDLL_EXPORT extern const QString kLaunchModePhotoshop;

// Crash flags: one key per launch mode, three states.
UTILSDLL_EXPORT extern const QString kStandaloneCrashFlagKey;
UTILSDLL_EXPORT extern const QString kPhotoshopCrashFlagKey;
UTILSDLL_EXPORT extern const QString kLightroomCrashFlagKey;
UTILSDLL_EXPORT extern const QString kCrashFlagStarted;
UTILSDLL_EXPORT extern const QString kCrashFlagCrashed;
UTILSDLL_EXPORT extern const QString kCrashFlagFinished;

// Viewer and application settings keys.
UTILSDLL_EXPORT extern const QString kMainWindowScreenNumberKey;
UTILSDLL_EXPORT extern const QString kSceneBackgroundColorKey;
UTILSDLL_EXPORT extern const QString kKeepImageSettingsWhenNavigatingKey;
UTILSDLL_EXPORT extern const QString kAutoApplyDigitalRenderingKey;
UTILSDLL_EXPORT extern const QString kSeparateJpegKey;
UTILSDLL_EXPORT extern const QString kClearDiskCacheKey;
UTILSDLL_EXPORT extern const QString kGridOverlayCompositionModeKey;
UTILSDLL_EXPORT extern const QString kGridOverlayColorKey;
UTILSDLL_EXPORT extern const QString kGridOverlaySizeKey;
UTILSDLL_EXPORT extern const QString kNaturalIntensityKey;
UTILSDLL_EXPORT extern const QString kShowImageSizeKey;
UTILSDLL_EXPORT extern const QString kImageSizeUnitsKey;
UTILSDLL_EXPORT extern const QString kSettingsFocusNumberKey;

// Launch bookkeeping keys.
UTILSDLL_EXPORT extern const QString kAppLaunchedKey;
UTILSDLL_EXPORT extern const QString kAppLaunchModeKey;
UTILSDLL_EXPORT extern const QString kPresetsMigratedKey;

// The user identifier shared by the maker's products. The registry path is
// the Windows name of the store; see launchFlags.cpp for where it lives here.
UTILSDLL_EXPORT extern const QString kUserIdRegistryPath;
UTILSDLL_EXPORT extern const QString kUserIdValueName;

// Preferences file: command-line option and keys.
UTILSDLL_EXPORT extern const QString kPreferencesFileOption;
UTILSDLL_EXPORT extern const QString kDataDirectoryPreferenceKey;
UTILSDLL_EXPORT extern const QString kCafDbFilePathPreferenceKey;
UTILSDLL_EXPORT extern const QString kCafModulesPathPreferenceKey;

// Settings push button serialised state.
UTILSDLL_EXPORT extern const QString kSettingsPushButtonIsVisibleKey;
UTILSDLL_EXPORT extern const QString kSettingsPushButtonIsCheckedKey;

// Crash-report upload service.
UTILSDLL_EXPORT extern const QString kCrashReportSoapAction;
UTILSDLL_EXPORT extern const QString kCrashReportRequestPath;
UTILSDLL_EXPORT extern const QString kCrashReportNamespace;
UTILSDLL_EXPORT extern const QString kCrashReportHostPreferenceKey;

// About-box page pieces.
UTILSDLL_EXPORT extern const QString kAboutPageHead;
UTILSDLL_EXPORT extern const QString kAboutPageTail;
UTILSDLL_EXPORT extern const QString kAboutPageSeparator;
UTILSDLL_EXPORT extern const QString kAboutPageAcknowledgements;

// Keys of the record exchanged with the photo-editing host.
namespace PhotoshopKeys {
UTILSDLL_EXPORT extern const std::string kBatchMode;
UTILSDLL_EXPORT extern const std::string kHostAppName;
UTILSDLL_EXPORT extern const std::string kHostAppVersion;
UTILSDLL_EXPORT extern const std::string kWidth;
UTILSDLL_EXPORT extern const std::string kHeight;
UTILSDLL_EXPORT extern const std::string kDepth;
UTILSDLL_EXPORT extern const std::string kPluginData;
UTILSDLL_EXPORT extern const std::string kExitCode;
UTILSDLL_EXPORT extern const std::string kExif;
UTILSDLL_EXPORT extern const std::string kIccProfile;
UTILSDLL_EXPORT extern const std::string kShowUI;
UTILSDLL_EXPORT extern const std::string kOriginalImageFilePath;
UTILSDLL_EXPORT extern const std::string kServerPID;
} // namespace PhotoshopKeys

} // namespace QOV_ztnv7
