#pragma once

// Start and release of the correction engine: resource files, the feature
// toggles of "HN7.lua", the engine's log levels and the bridge of its log
// messages into the program log, and the camera bodies whose raw files the
// engine refuses.
//
// The start and the release run on the main thread (the start before any
// worker exists, the release after the event loop has ended). The engine
// status and the log levels may be read on any thread.

#include <correctionEngine/CorrectionEngineRuntime.h>

#include <Qov/Logging.h>

#include <QString>

#include <cstdarg>
#include <cstdint>
#include <memory>
#include <vector>

namespace CeUtils {

// Where the engine's resources are. Every path is handed to the engine as
// it is; only the feature-toggle file must exist for the start to succeed.
struct EngineResourcePaths
{
    QString grainData;
    QString defectsPack;
    QString framesPack;
    QString texturesPack;
    QString cameraModulesFolder;
    QString featureToggles;
};

// The installed locations beside the program ("lsn.gpa", "Resources/...",
// "CameraModules", "HN7.lua"). A missing file is logged and the user warned
// by the storage locations themselves; the path is returned anyway.
EngineResourcePaths engineResourcePathsFromStorage();
// The same files in one data folder (a build's bin/): "lsn.gpa",
// "Resources/Textures.lua", "Resources/Defects.lua", "Resources/Frames.lua"
// and "HN7.lua"; no camera modules.
EngineResourcePaths engineResourcePathsIn(const QString& folder);

// Starts the engine through the installed runtime with the installed
// resources. True when the engine runs after the call (started now or
// before); false when the start failed, which the program treats as a
// failed start-up.
bool initializeQovEngine();
// The same with the given resources.
bool initializeQovEngine(const EngineResourcePaths& paths);
// Stops a started engine; nothing when it is not started.
void releaseQovEngine();

// The status the engine's start returned: kEngineNotStarted (1) until a
// successful start and after the release.
int engineStatus();
bool isQovEngineStarted();
// The runtime of the started engine; null while the engine is not started.
std::shared_ptr<ICorrectionEngineRuntime> startedEngineRuntime();

// Engine log levels (Qov::LogLevel: 1 debug to 4 error). Messages below the
// file level never reach the program log; the engine itself is told the
// lower of the two levels. Initially 4 (file) and 5 (console), so only engine
// errors are logged. Read from the settings "Qov_FileLogLevel" and
// "Qov_ConsoleLogLevel" at the start.
int engineFileLogLevel();
int engineConsoleLogLevel();
int engineLogMinimumLevel();
void setEngineFileLogLevel(int level);
void setEngineConsoleLogLevel(int level);

// The framework's log sink while the engine runs: formats the message (cut
// at 4999 bytes) and writes "CE DEBUG: ", "CE INFO: ", "CE WARNING: " or
// "CE ERROR: " and the text into the program log at the matching level.
// Messages below the levels, and levels outside 1 to 4, are dropped. Any
// thread, concurrently.
void engineLogCallback(const char* source, Qov::LogLevel level, const char* format, va_list arguments);

// Camera bodies (engine body ids) whose raw files the engine refuses.
const std::vector<uint32_t>& cameraBodyBlacklist();

} // namespace CeUtils
