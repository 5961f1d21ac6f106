#pragma once

// The about box is the main program's: the filter starts "ztnv7
// --show-about=true" from the install folder and does not wait for it.

#include <string>

namespace QovPhotoshopPlugin {

class CPhotoshopPluginLogger;

// Empty on success, else the message to show the user.
std::string launchApplicationToShowAboutDialog(CPhotoshopPluginLogger& logger);
// Starts the program detached (no zombie left in the host, no descriptor
// inherited, /dev/null streams); 0 or the errno of the failed start.
int startDetached(const std::string& program, const std::string& argument);

} // namespace QovPhotoshopPlugin
