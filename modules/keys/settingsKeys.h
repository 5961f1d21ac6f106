#pragma once

// Keys of the main program's settings store (QOV_ztnv7::CSettings) and of the
// preferences file. Each header that includes this one holds its own copy of
// the texts; compare keys by text. The default of a value is given at each
// read; the k...Default constants below are those defaults where they are
// fixed numbers or texts.

namespace ApplicationSettingsKeys {

constexpr char kSettingsPanelSplitterState[] = "mw.settings_panel_size2"; // byte array
constexpr char kSettingsPanelWidth[] = "mw.settings_panel_width";         // int
constexpr int kSettingsPanelWidthDefault = 459;
constexpr char kPreviewBackground[] = "app.background"; // colour name "#rrggbb"
constexpr char kPreviewBackgroundDialogStart[] = "#202020";
constexpr char kBatchAddFilesFolder[] = "standalone.batch.dir.file.add";
constexpr char kBatchDestinationFolder[] = "standalone.batch.dir.dest";
constexpr char kPresetImportFolder[] = "ipd.start_folder";
constexpr char kRecentFiles[] = "recent-files";     // string list
constexpr char kRecentFolders[] = "recent-folders"; // string list
// True once the old documents folder has been moved into the data folder.
constexpr char kDocumentsFolderFilesMoved[] = "DocumentsFolderFilesMoved";
constexpr char kUseDefaultJpegQuality[] = "app.use_def_jpg";
constexpr bool kUseDefaultJpegQualityDefault = true;
constexpr char kUserJpegQuality[] = "app.user_jpg_quality";
constexpr int kUserJpegQualityDefault = 75;
constexpr char kShowPresetInfo[] = "app.show_preset_info";
constexpr bool kShowPresetInfoDefault = true;
constexpr char kShowHistoricalInfo[] = "app.show_historical_info";
constexpr bool kShowHistoricalInfoDefault = true;
constexpr char kShowFileBrowserSidebar[] = "app.show_FB_sidebar";
constexpr bool kShowFileBrowserSidebarDefault = true;
// Lowest correction-engine log level (1 debug to 4 error) that reaches the
// log file, and the console's; ints, defaults 4 and the file level.
constexpr char kEngineFileLogLevel[] = "Qov_FileLogLevel";
constexpr char kEngineConsoleLogLevel[] = "Qov_ConsoleLogLevel";

} // namespace ApplicationSettingsKeys

// Keys that the shared library and the print manager use as well.
namespace CommonSettingsKeys {

constexpr char kMainWindowScreenNumber[] = "app_mwScreenNumber";
constexpr int kMainWindowScreenNumberDefault = 0;
constexpr char kSceneBackgroundColor[] = "sceneBackgroundColor"; // grey level 0..255
constexpr int kSceneBackgroundColorDefault = 3;
constexpr char kPreviewWidgetStyleSheet[] = "QWidget#previewWidget{background:rgb(%1, %1, %1);border: none;}";
constexpr char kKeepImageSettingsWhenNavigating[] = "keepImgSettingsWhenNavigating";
constexpr bool kKeepImageSettingsWhenNavigatingDefault = true;
constexpr char kAutoApplyFilmSimulation[] = "automaticallyApplyFujiDigitalRendering";
constexpr bool kAutoApplyFilmSimulationDefault = true;
constexpr char kSeparateJpeg[] = "separateJPEG";
constexpr bool kSeparateJpegDefault = false;
constexpr char kClearDiskCache[] = "clearDiskCache";
constexpr bool kClearDiskCacheDefault = false;
// Text read as a boolean: true shows the crash-test menu entries.
constexpr char kCrashForceRegister[] = "crashForceRegisterKey";
constexpr char kShowImageSize[] = "showImageSize";
constexpr bool kShowImageSizeDefault = true;
// A dynamic property name, not a settings key (kept with these keys).
constexpr char kSettingsFocusNumber[] = "settingsFocusNumber";

} // namespace CommonSettingsKeys

namespace MainWindowSettingsKeys {

constexpr char kLastSaveDir[] = "LastSaveDir";
constexpr char kToolBarVisible[] = "ToolBarVisible";
constexpr bool kToolBarVisibleDefault = true;
constexpr char kShowPresetsInTwoColumns[] = "showPresetsIn2Columns";
constexpr bool kShowPresetsInTwoColumnsDefault = true;
constexpr char kHistogramVisible[] = "HistogramVisible";
constexpr bool kHistogramVisibleDefault = false;
constexpr char kNavigatorVisible[] = "NavigatorVisible";
constexpr bool kNavigatorVisibleDefault = false;
constexpr char kPreviousOpenedImagePath[] = "PreviousOpenedImagePath";
constexpr char kMainWindowIsMaximized[] = "MainWindowIsMaximized";
constexpr bool kMainWindowIsMaximizedDefault = true;
constexpr char kMainWindowRect[] = "MainWindowRect"; // rect; default a null rect
constexpr char kFileBrowserThumbnailSize[] = "fileBrowserVignetteSize";
constexpr int kFileBrowserThumbnailSizeDefault = 8;

} // namespace MainWindowSettingsKeys

namespace SaveDialogSettingsKeys {

constexpr char kJpegCompression[] = "appJPEGCompression";
constexpr char kTiffParams[] = "appTIFFParams";
// Values of kTiffParams: object names of the dialog's radio buttons.
constexpr char kTiff8BitCompressed[] = "rb8BitCompressed";
constexpr char kTiff8Bits[] = "rb8Bits";
constexpr char kTiff16Bits[] = "rb16Bits";
constexpr char kSaveFileSuffix[] = "PreferencesSaveFileTerminationSuffix";

} // namespace SaveDialogSettingsKeys

namespace FilmStripSettingsKeys {

constexpr char kSelectedPresetSort[] = "SelectedPresetSort";
constexpr int kSelectedPresetSortDefault = 1;
constexpr char kSelectedFilterTags[] = "SelectedFilterTags";
constexpr char kPresetInfoCreator[] = "SettingsNamePresetInfoWidgetCreator"; // default: tr("Me")
constexpr char kCustomAspectRatios[] = "CustomAspectRatioComboboxValues";    // settings array
constexpr char kCustomAspectRatioName[] = "Name";
constexpr char kCustomAspectRatioValue[] = "Value";

} // namespace FilmStripSettingsKeys

namespace CropSettingsKeys {

constexpr char kShowGrid[] = "crop.showGrid";
constexpr bool kShowGridDefault = true;
constexpr char kOpacity[] = "crop.opacity";
constexpr int kOpacityDefault = 39;
constexpr char kMaskOverlayColor[] = "maskOverlayColor"; // default: opaque red
constexpr char kMaskOverlayOpacity[] = "maskOverlayOpacity";
constexpr int kMaskOverlayOpacityDefault = 50;

} // namespace CropSettingsKeys

namespace FileBrowserSettingsKeys {

constexpr char kDiskCacheMaxItemsCount[] = "diskCacheMaxItemsCount";
constexpr int kDiskCacheMaxItemsCountDefault = 3000;
constexpr char kCacheLocation[] = "FileBrowserCacheLocation";
constexpr char kExifImagesCacheSize[] = "ExifImagesCacheSize";
constexpr long long kExifImagesCacheMinimumBytes = 67108864; // 64 MiB
constexpr char kHiResImagesCacheSize[] = "HiResImagesCacheSize";
constexpr long long kHiResImagesCacheMinimumBytes = 201326592; // 192 MiB
constexpr char kSortOrder[] = "SettingsNameFileBrowserSortOrder";
constexpr int kSortOrderDefault = 20;
constexpr char kStartFolder[] = "fsd.start_folder";

} // namespace FileBrowserSettingsKeys

namespace OnboardingSettingsKeys {

constexpr char kShowFrequency[] = "kOnboardingShowFrequencyKey";
constexpr int kShowFrequencyDefault = 0;
constexpr char kLastShownDate[] = "kOnboardingLastShownDateKey"; // default: today
// Holds the program version, so a new version shows the dialog again.
constexpr char kWasShownForThisVersion[] = "OnboardingWasShown7.11.0.566";

} // namespace OnboardingSettingsKeys

namespace UpdateCheckSettingsKeys {

constexpr char kGroup[] = "CheckForUpdate"; // holds the next three keys
constexpr char kIsAutoCheck[] = "isAutoCheck";
constexpr bool kIsAutoCheckDefault = true;
constexpr char kLastCheckDate[] = "lastCheckDate"; // ISO 8601 text
constexpr char kSkippedVersion[] = "skippedVersion";
constexpr char kCafDbUpdateEnabled[] = "CafDbCfuEnabled";
constexpr bool kCafDbUpdateEnabledDefault = true;
constexpr char kCafRequestToReplaceDb[] = "CafRequestToReplaceDb"; // "true" while a new database waits

} // namespace UpdateCheckSettingsKeys

// Keys read from the preferences file (text values).
namespace PreferencesFileKeys {

constexpr char kUpdateHostName[] = "CheckForUpdate/HostName";
constexpr char kUseHttps[] = "CheckForUpdate/UseHTTPS"; // any text but "0" selects HTTPS
constexpr char kUseHttpsUpdateCheckDefault[] = "0";
constexpr char kUseHttpsCafDatabaseDefault[] = "1";
constexpr char kPort[] = "CheckForUpdate/Port"; // empty: the transport's default port
// Found in older preferences files. The program never ignores TLS errors,
// whatever this key holds.
constexpr char kIgnoreSslErrors[] = "CheckForUpdate/IgnoreSSLErrors";

} // namespace PreferencesFileKeys
