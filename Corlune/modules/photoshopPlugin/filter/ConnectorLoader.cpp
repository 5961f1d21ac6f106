/*
 * Looks for the connector library in up to three folders, loads the first one that opens and binds
 * its functions into a table. load() drives the search through tryFolder, which leaves the handle
 * and the flag for the destructor. The returned table belongs to the loader and its functions live
 * in the library, so it must not be used after the loader is gone.
 */
#include "ConnectorLoader.h"

#include <support/PhotoshopPluginLogger.h>
#include <support/PluginFolders.h>

#include <dlfcn.h>

namespace QovPhotoshopPlugin {

namespace {

const char* const kConnectorFileName = "PhotoshopPlugin-connectorztnv7.so";

} // namespace

std::string filterLibraryFolder()
{
    Dl_info info = {};
    if (::dladdr(reinterpret_cast<const void*>(&filterLibraryFolder), &info) == 0 || info.dli_fname == nullptr
        || info.dli_fname[0] != '/')
        return std::string();
    return folderOf(info.dli_fname);
}

CConnectorLoader::CConnectorLoader(CPhotoshopPluginLogger& logger)
    : m_logger(logger)
{
}

CConnectorLoader::~CConnectorLoader()
{
    if (m_loadedHere && m_handle != nullptr)
        ::dlclose(m_handle);
}

bool CConnectorLoader::tryFolder(const std::string& folder, const char* label)
{
    // A name without a slash would send dlopen through its search paths; an absolute path names
    // exactly one file.
    if (folder.empty() || folder.front() != '/')
        return false;
    const std::string path = folder + (folder.back() == '/' ? "" : "/") + kConnectorFileName;
    m_logger.write(std::string("Filter plug-in: Filter dll path") + label + ": " + path);
    // Already in the host under that path: used, never unloaded by us.
    m_handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    if (m_handle == nullptr) {
        m_logger.write(std::string("Filter plug-in: Try to load plug-in from") + label + ": " + path);
        // RTLD_NOW makes unresolved functions fail here, while another folder can still be tried,
        // and not in a later call.
        m_handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        m_loadedHere = m_handle != nullptr;
    } else {
        // RTLD_NOLOAD took a reference of its own; give it back at the end.
        m_loadedHere = true;
    }
    return m_handle != nullptr;
}

const SConnectorFunctions* CConnectorLoader::load()
{
    const std::string installFolder = pluginDllDirFromSettings();
    if (installFolder.empty())
        m_logger.write("QovPSQtPlugInDllDir key not set in registry");
    const std::string ownFolder = filterLibraryFolder();
    const bool found = tryFolder(installFolder, "") || tryFolder(ownFolder, "(1)")
                       || (!ownFolder.empty() && tryFolder(folderOf(ownFolder), "(2)"));
    std::string error = "Couldn't load Qov Tintora 7 photoshop filter plug-in";
    if (found) {
        std::string missing;
        // A library that opened but lacks a function ends the search; the remaining folders are
        // not tried.
        if (bindConnectorFunctions(m_handle, m_functions, missing)) {
            m_logger.write("Photoshop filter plug-in started successfully.");
            return &m_functions;
        }
        error = "Couldn't find function " + missing;
    }
    m_logger.write("Error in Photoshop filter plug-in: " + error);
    // Closed and cleared here so that the destructor does not give the same reference back twice.
    if (m_loadedHere && m_handle != nullptr)
        ::dlclose(m_handle);
    m_handle = nullptr;
    m_loadedHere = false;
    return nullptr;
}

} // namespace QovPhotoshopPlugin
