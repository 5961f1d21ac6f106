/*
 * Builds paths as plain strings from the environment; no folder is created or checked here. An
 * unknown root travels on as an empty string through productDataFolder() and logsFolder(), so
 * callers must test for empty before using a result. Just pluginDllDirFromSettings() goes to the
 * disk, to read the machine-wide file.
 */
#include "PluginFolders.h"

#include "SettingsIniReader.h"

#include <cstdlib>

namespace QovPhotoshopPlugin {

namespace {

const char* const kMakerDataFolder = "Qov_Labs";
const char* const kProductFolder = "Qov Tintora 7";
const char* const kSettingsFile = "Qov Labs/Qov Tintora 7.conf";

std::string environment(const char* name)
{
    // getenv gives null for an unset variable; from here on, unset and empty look the same.
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

// An XDG base folder: the variable when it holds an absolute path, else the
// fallback below $HOME.
std::string xdgFolder(const char* variable, const char* homeFallback)
{
    const std::string value = environment(variable);
    // A relative value is ignored, as the XDG rules ask, and the fallback applies.
    if (!value.empty() && value.front() == '/')
        return value;
    const std::string home = environment("HOME");
    return home.empty() ? std::string() : home + "/" + homeFallback;
}

} // namespace

std::string userDataRoot()
{
    return xdgFolder("XDG_DATA_HOME", ".local/share");
}

std::string productDataFolder()
{
    const std::string root = userDataRoot();
    return root.empty() ? std::string() : root + "/" + kMakerDataFolder + "/" + kProductFolder;
}

std::string logsFolder()
{
    const std::string product = productDataFolder();
    return product.empty() ? std::string() : product + "/Logs";
}

std::string userSettingsFile()
{
    const std::string root = xdgFolder("XDG_CONFIG_HOME", ".config");
    return root.empty() ? std::string() : root + "/" + kSettingsFile;
}

std::string machineSettingsFile()
{
    std::string first = environment("XDG_CONFIG_DIRS");
    // Without a colon find gives npos and the whole value stays; "/a:/b" becomes "/a".
    first = first.substr(0, first.find(':'));
    if (first.empty() || first.front() != '/')
        first = "/etc/xdg";
    return first + "/" + kSettingsFile;
}

std::string pluginDllDirFromSettings()
{
    return readIniValue(machineSettingsFile(), "QovPSQtPlugInDllDir").text;
}

std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    // For "/c.so" the slash is at 0, and cutting there would leave nothing.
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

} // namespace QovPhotoshopPlugin
