#pragma once

// Finds and loads the connector library for one start call, by absolute path
// only: the install folder of the machine-wide settings, then the filter's
// own folder, then the folder above it. Nothing of the host's process
// (current folder, search paths) is changed. A library that was already
// loaded under that path stays loaded when the call ends.

#include <connector/PhotoshopConnectorInterface.h>

#include <string>

namespace QovPhotoshopPlugin {

class CPhotoshopPluginLogger;

class CConnectorLoader
{
public:
    explicit CConnectorLoader(CPhotoshopPluginLogger& logger);
    ~CConnectorLoader(); // unloads what this object loaded
    CConnectorLoader(const CConnectorLoader&) = delete;
    CConnectorLoader& operator=(const CConnectorLoader&) = delete;

    // The bound table, or null (logged) when no connector can be used.
    const SConnectorFunctions* load();

private:
    bool tryFolder(const std::string& folder, const char* label);

    CPhotoshopPluginLogger& m_logger;
    void* m_handle = nullptr;
    bool m_loadedHere = false;
    SConnectorFunctions m_functions;
};

// The folder of the filter library's file; empty when unknown.
std::string filterLibraryFolder();

} // namespace QovPhotoshopPlugin
