#pragma once

// Command-line option names, launch-mode names, the single-instance message
// separator and the crash-flag keys and states.

#include <array>
#include <string_view>

// Option names, written on the command line as "--name value" or
// "--name=value".
namespace CommandLineOptions {

constexpr char kBatchMode[] = "batch-mode";
constexpr char kSession[] = "session";
constexpr char kAppResultXmlFilePath[] = "app-result-xml-file-path";
constexpr char kSelectPreset[] = "select-preset";
constexpr char kProcessImage[] = "process-image";
constexpr char kNoSaveDialog[] = "no-save-dialog";
constexpr char kSaveImage[] = "save-image";
constexpr char kTouchImage[] = "touch-image";
constexpr char kPluginName[] = "plugin-name";
constexpr char kPerformanceFolder[] = "perfomance-folder"; // spelt so
constexpr char kScript[] = "script";
constexpr char kScriptTimeout[] = "script-timeout";
constexpr char kMakeCrashMenu[] = "mkcrm";
constexpr char kExitCodeFilePath[] = "exit-code-file-path";
constexpr char kTerminateApp[] = "terminate-app";
constexpr char kPreferencesFile[] = "preferences-file";
constexpr char kShowAbout[] = "show-about";

// Every accepted option name; any other "--" argument is unknown.
constexpr std::array<std::string_view, 17> kAll = {
    kBatchMode,     kSession,          kAppResultXmlFilePath, kSelectPreset,      kProcessImage, kNoSaveDialog,
    kSaveImage,     kTouchImage,       kPluginName,           kPerformanceFolder, kScript,       kScriptTimeout,
    kMakeCrashMenu, kExitCodeFilePath, kTerminateApp,         kPreferencesFile,   kShowAbout};

// Values of kPluginName.
constexpr char kPluginLightroom[] = "lightroom";
constexpr char kPluginPhotoshop[] = "photoshop";

} // namespace CommandLineOptions

// Texts stored under the settings key "app_launchMode".
namespace LaunchModeNames {

constexpr char kStandalone[] = "Standalone";
constexpr char kLightroom[] = "LR";
constexpr char kPhotoshop[] = "PS";

} // namespace LaunchModeNames

// Joins a second launch's arguments into the one message sent to the running
// instance, which splits it at the same character.
constexpr char kSingleInstanceMessageSeparator = ',';

// Settings keys under which each process's crash watcher keeps the state of
// the current session, and the three states.
namespace CrashFlagKeys {

constexpr char kStandalone[] = "appStandaloneCrashFlag";
constexpr char kPhotoshop[] = "appPSCrashFlag";
constexpr char kLightroom[] = "appLRCrashFlag";
constexpr char kImageSaver[] = "imageSaverCrashKey";
// Appended to kStandalone for the print manager's key.
constexpr char kPrintManagerSuffix[] = "PrintManager";

constexpr char kStarted[] = "started";   // still there next time: the session hung or was killed
constexpr char kCrashed[] = "crashed";   // a crash was caught
constexpr char kFinished[] = "finished"; // normal end

// Instance names reported for an abnormal end of the helper processes.
constexpr char kImageSaverInstanceName[] = "ZUDuvi";
constexpr char kPrintManagerInstanceName[] = "Print Module";

} // namespace CrashFlagKeys
