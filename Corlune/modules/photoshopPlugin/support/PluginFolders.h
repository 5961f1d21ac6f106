#pragma once

// Where the plug-in libraries find the user's data and settings and the
// machine-wide install folder. Plain C++ without Qt: the libraries run inside
// the host's process and link nothing of ours but these sources.

#include <string>

namespace QovPhotoshopPlugin {

// $XDG_DATA_HOME, else $HOME/.local/share; empty when neither is known.
std::string userDataRoot();
// <user data root>/Qov_Labs/Qov Tintora 7; empty when the root is unknown.
std::string productDataFolder();
// The product data folder's "Logs"; empty when the root is unknown.
std::string logsFolder();
// The user's settings file the main program writes
// ($XDG_CONFIG_HOME or $HOME/.config, then "Qov Labs/Qov Tintora 7.conf").
std::string userSettingsFile();
// The machine-wide settings file: the first folder of $XDG_CONFIG_DIRS
// (/etc/xdg by default), then "Qov Labs/Qov Tintora 7.conf".
std::string machineSettingsFile();
// The install folder the installer stores machine-wide ("QovPSQtPlugInDllDir");
// empty when it is not set.
std::string pluginDllDirFromSettings();

// The folder part of a path ("/a/b/c.so" gives "/a/b"); "." without a slash.
std::string folderOf(const std::string& path);

} // namespace QovPhotoshopPlugin
