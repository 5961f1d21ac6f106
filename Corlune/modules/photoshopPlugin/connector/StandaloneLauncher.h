#pragma once

// Starts the main program for one hand-over and waits for it to end. The
// program is "ztnv7" in the connector library's own folder; it gets an
// argument vector (no shell, no quoting), /dev/null for its three standard
// streams and no other descriptor of the host.

#include <string>
#include <vector>

namespace QovPhotoshopPlugin {

class CPhotoshopPluginLogger;

enum class ELaunchOutcome
{
    Ended,         // the program ran and has exited (by any way)
    BadArguments,  // no folder, or a record path that is not UTF-8
    NotStarted,    // the program could not be started
    LauncherError, // anything else went wrong in the launcher
};

// The folder of the library file that holds this code; empty when unknown.
std::string connectorLibraryFolder();
// { <folder>/ztnv7, --plugin-name, photoshop [, --process-image, <record>] };
// empty when the folder is empty or the record path is not valid UTF-8.
std::vector<std::string> buildStandaloneCommandLine(const std::string& programFolder, const std::string& recordPath);
bool isValidUtf8(const std::string& text);
// Starts argv[0] with argv and waits without a time-out.
ELaunchOutcome runProcessAndWait(const std::vector<std::string>& arguments, CPhotoshopPluginLogger& logger);
// Both steps; never throws.
ELaunchOutcome launchStandalone(const std::string& programFolder, const std::string& recordPath,
                                CPhotoshopPluginLogger& logger) noexcept;

} // namespace QovPhotoshopPlugin
