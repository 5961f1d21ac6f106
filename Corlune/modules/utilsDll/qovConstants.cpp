/*
 * Defines the fixed texts and ids that the library and its programs share: product identity,
 * settings and preference keys, stored state values, crash-report request parts and About-box
 * HTML. The header has to be included here, because a const object at namespace scope is private
 * to its source file unless an extern declaration comes first. The objects are initialised from
 * top to bottom, and the acknowledgements text reads the separator defined above it. Initialisers
 * of static objects in other source files have no such order to rely on.
 */
#include "qovConstants.h"

namespace QOV_ztnv7 {

// QUuid parses the braced text at run time. A mistyped id would still compile and give a null id,
// so keep the 8-4-4-4-12 digit form, and keep the two ids different.
const QUuid kNoCorrectionSnapshotId(QStringLiteral("{77A27C3C-BE20-49EA-A3EB-FFA7CD92A0D4}"));
const QUuid kAutoCorrectedSnapshotId(QStringLiteral("{4A2623FD-B877-46C4-9AAB-152CA86E2A64}"));

// The QString and std::string forms are separate literals with the same text, and so is the
// application name below. A change to one has to be made in the others by hand.
const QString kProductNameQ = QStringLiteral("Qov Tintora 7");
const std::string kProductNameStd = "Qov Tintora 7";
const QString kApplicationName = QStringLiteral("Qov Tintora 7");
const QString kOrganizationName = QStringLiteral("Qov Labs");
// Spelled with an underscore where the organization name has a space. Neither is derived from the
// other.
const QString kMakerFolderName = QStringLiteral("Qov_Labs");
const std::string kHorizontalOrientationName = "Horizontal";

// These texts are the stored values, so a launch mode written under an old spelling would no
// longer compare equal after a change here.
const QString kLaunchModeStandalone = QStringLiteral("Standalone");
const QString kLaunchModeLightroom = QStringLiteral("LR");
const QString kLaunchModePhotoshop = QStringLiteral("PS");

const QString kStandaloneCrashFlagKey = QStringLiteral("appStandaloneCrashFlag");
const QString kPhotoshopCrashFlagKey = QStringLiteral("appPSCrashFlag");
const QString kLightroomCrashFlagKey = QStringLiteral("appLRCrashFlag");
// The same three values serve the three keys above. For example, "appPSCrashFlag" holding
// "started" describes a Photoshop launch, and the standalone and Lightroom flags are not touched
// by it.
const QString kCrashFlagStarted = QStringLiteral("started");
const QString kCrashFlagCrashed = QStringLiteral("crashed");
const QString kCrashFlagFinished = QStringLiteral("finished");

// The literal, not the constant's name, is what identifies a stored setting. Renaming a literal
// leaves the user's existing value behind under the old key, so the mixed spelling styles have to
// stay as they are.
const QString kMainWindowScreenNumberKey = QStringLiteral("app_mwScreenNumber");
const QString kSceneBackgroundColorKey = QStringLiteral("sceneBackgroundColor");
const QString kKeepImageSettingsWhenNavigatingKey = QStringLiteral("keepImgSettingsWhenNavigating");
const QString kAutoApplyDigitalRenderingKey = QStringLiteral("automaticallyApplyFujiDigitalRendering");
const QString kSeparateJpegKey = QStringLiteral("separateJPEG");
const QString kClearDiskCacheKey = QStringLiteral("clearDiskCache");
// The dot is an ordinary character in a QSettings key; only a slash makes a group. The three grid
// keys are therefore flat keys that share a prefix.
const QString kGridOverlayCompositionModeKey = QStringLiteral("gridOverlay.compositionMode");
const QString kGridOverlayColorKey = QStringLiteral("gridOverlay.color");
const QString kGridOverlaySizeKey = QStringLiteral("gridOverlay.size");
const QString kNaturalIntensityKey = QStringLiteral("natural.intensity");
const QString kShowImageSizeKey = QStringLiteral("showImageSize");
const QString kImageSizeUnitsKey = QStringLiteral("imageSizeUnits");
const QString kSettingsFocusNumberKey = QStringLiteral("settingsFocusNumber");

const QString kAppLaunchedKey = QStringLiteral("app_launched");
const QString kAppLaunchModeKey = QStringLiteral("app_launchMode");
const QString kPresetsMigratedKey = QStringLiteral("presets_migrated");

// Each doubled backslash is one character in the resulting text, which also ends in a backslash.
const QString kUserIdRegistryPath = QStringLiteral("HKEY_CURRENT_USER\\Software\\QovLabs\\");
const QString kUserIdValueName = QStringLiteral("UserID");

const QString kPreferencesFileOption = QStringLiteral("preferencesFile");
// The slash separates group from key in QSettings. In an INI file this one is the entry
// DataDirectory in the section [GlobalSettings], and the two below share the section [CAF].
const QString kDataDirectoryPreferenceKey = QStringLiteral("GlobalSettings/DataDirectory");
const QString kCafDbFilePathPreferenceKey = QStringLiteral("CAF/CafDbFilePath");
const QString kCafModulesPathPreferenceKey = QStringLiteral("CAF/CafModulesPath");

const QString kSettingsPushButtonIsVisibleKey = QStringLiteral("SettingsPushButtonSerializePropIsVisible");
const QString kSettingsPushButtonIsCheckedKey = QStringLiteral("SettingsPushButtonSerializePropIsChecked");

// The namespace and action are identifiers of the service contract, not
// addresses; the upload host comes from the preferences file.
const QString kCrashReportSoapAction = QStringLiteral("http://tempuri.org/CollectDump/ReportCrash");
const QString kCrashReportRequestPath = QStringLiteral("/CollectDumpInfo/WSCollectDump.asmx");
// The SOAP action above is this text followed by "/ReportCrash", written out in full, so the two
// have to be changed together.
const QString kCrashReportNamespace = QStringLiteral("http://tempuri.org/CollectDump");
const QString kCrashReportHostPreferenceKey = QStringLiteral("FaultRelay/HostName");

// Leaves html, body and div open for the page's content; kAboutPageTail closes them. The compiler
// joins the adjacent literals into one string without adding spaces or line breaks between them.
const QString kAboutPageHead = QStringLiteral(
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\" \"http://www.w3.org/TR/html4/strict.dtd\">"
    "<html><head><title></title>"
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">"
    "<style type=\"text/css\">"
    "body{scrollbar-face-color:#5c5c5c;scrollbar-shadow-color:#3c3c3c;scrollbar-highlight-color:#6c6c6c;"
    "scrollbar-3dlight-color:#5c5c5c;scrollbar-darkshadow-color:#3c3c3c;scrollbar-track-color:#3c3c3c;"
    "scrollbar-arrow-color:#2c2c2c;}"
    "*{font-family:'Roboto Light',arial,verdana,sans-serif;color:#999999;font-size:13px;}"
    "a{color:#a33f12;text-decoration:underline;font-size:13px;}"
    "a:hover{text-decoration:none;font-size:13px;}"
    "p{margin:0px;font-size:6px;}"
    "span{color:#999999;}"
    "</style></head><body><div><p><hr title=\"invisible text for adjustment\"></p>");
// Closes the elements in the reverse of the order in which the head opened them, so it has to come
// last on the page.
const QString kAboutPageTail = QStringLiteral("</div></body></html>");
// Has to stay above the acknowledgements, whose initialiser copies this text. Defined below them,
// it would still be unconstructed when read.
const QString kAboutPageSeparator =
    QStringLiteral("<br>******************************************************<br><br>");
// One arg() call replaces both %1 marks, since QString::arg fills each occurrence of the
// lowest-numbered mark. A literal percent sign followed by a digit in this text would be taken for
// a mark too. The long runs of spaces collapse to one when shown as HTML.
const QString kAboutPageAcknowledgements =
    QStringLiteral("Acknowledgments<br>"
                   "                 This software may use material of other authors, "
                   "which is acknowledged below.<br>"
                   "                 %1"
                   "                 All product names used here are trademarks of their "
                   "respective owners, who are not associated with the maker of this software."
                   "                  They are used only to identify the products whose films "
                   "were studied while this software was developed.<br>"
                   "                 %1")
        .arg(kAboutPageSeparator);

namespace PhotoshopKeys {
// Key texts are compared by exact spelling, and their case is not uniform: "HostAppName" and
// "IccProfile" start with a capital, "exif" and "width" do not. Both sides of the exchange need
// the same spelling.
const std::string kBatchMode = "batchMode";
const std::string kHostAppName = "HostAppName";
const std::string kHostAppVersion = "HostAppVersion";
const std::string kWidth = "width";
const std::string kHeight = "height";
const std::string kDepth = "depth";
// The text has a leading "p" that the constant's name lacks.
const std::string kPluginData = "pPluginData";
const std::string kExitCode = "exitCode";
const std::string kExif = "exif";
const std::string kIccProfile = "IccProfile";
const std::string kShowUI = "showUI";
const std::string kOriginalImageFilePath = "originalImageFilePath";
const std::string kServerPID = "serverPID";
} // namespace PhotoshopKeys

} // namespace QOV_ztnv7
